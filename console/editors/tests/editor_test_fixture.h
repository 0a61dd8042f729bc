// editor_test_fixture.h - a fresh device, the console's strings and scripted message boxes for the
// editor widget tests, and a way to act on a dialog that runs modally.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

#include "console/editors/editor_context.h"
#include "platform/settings_store.h"
#include "resources/bravikmc_resources.h"
#include "taskdoc/task_store.h"
#include "testsupport/temp_home.h"
#include "ui/message_boxes.h"
#include "ui/testing/scripted_message_boxes.h"

namespace bravik::console::testing {

class EditorTest : public ::testing::Test {
protected:
    EditorTest()
        : m_strings(resources::bravikmcResources()),
          m_settings(platform::SettingsStore::openDefault()),
          m_store(m_settings),
          m_scopedBoxes(m_boxes),
          context{m_strings.module(), {"en_US", "en_US"}, m_store, m_settings, [] {
                      return localTime(2026, 12, 15, 6, 45);
                  }} {
        m_store.ensureTasksFolder();
    }

    // A local wall-clock time for the context's clock.
    static taskdoc::TimeValue localTime(int year, int month, int day, int hour, int minute,
                                        int second = 0) {
        return taskdoc::toTimeValue({year, month, day, hour, minute, second});
    }

    // Runs act on the modal dialog that the next step opens, once its loop runs.
    template <typename Dialog>
    void whenModal(std::function<void(Dialog&)> act) {
        QTimer::singleShot(0, [act = std::move(act)] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no such dialog runs";
            act(*dialog);
        });
    }

    std::vector<std::string> boxTexts() const { return m_boxes.texts(); }
    void answer(ui::MessageAnswer next) { m_boxes.answer(next); }
    const std::vector<ui::testing::ScriptedMessageBoxes::Shown>& shown() const {
        return m_boxes.shown();
    }
    void clearBoxes() { m_boxes.clear(); }

    testsupport::TempHome m_home;
    resources::ScopedResourceModule m_strings;
    platform::SettingsStore m_settings;
    taskdoc::TaskStore m_store;
    ui::testing::ScriptedMessageBoxes m_boxes;
    ui::ScopedMessageBoxes m_scopedBoxes;
    EditorContext context;
};

}  // namespace bravik::console::testing
