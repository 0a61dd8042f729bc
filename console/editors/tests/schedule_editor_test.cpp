// schedule_editor_test.cpp - the schedule editor's pages, the value list and the schedule list.
#include "console/editors/schedule_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>

#include "console/editors/schedule_pages.h"
#include "console/editors/schedule_select_dialog.h"
#include "console/editors/selector_label.h"
#include "console/editors/tests/editor_test_fixture.h"
#include "console/editors/value_select_dialog.h"
#include "resources/bravikmc_ids.h"
#include "testsupport/schedule_text.h"

namespace bravik::console {
namespace {

using testsupport::scheduleOf;

class ScheduleEditorTest : public testing::EditorTest {};

TEST_F(ScheduleEditorTest, EachPresetOpensItsPageAndDoneGivesTheScheduleBack) {
    const struct {
        const char* schedule;
        Preset preset;
    } kCases[] = {
        {"minutes=30 hours=7", Preset::Daily},
        {"minutes=30 hours=7 daysOfWeek=1-5", Preset::Weekdays},
        {"minutes=0 hours=9 daysOfWeek=0,6", Preset::Weekends},
        {"minutes=0 hours=9 daysOfWeek=1,3", Preset::Weekly},
        {"minutes=0 hours=9 daysOfWeek=0", Preset::Weekly},
        {"minutes=0 hours=9 days=1,15", Preset::Monthly},
        {"minutes=0 hours=9 days=1 daysOfWeek=1", Preset::Monthly},
        {"minutes=0 hours=10 days=1 months=5 years=2009", Preset::Once},
        {"minutes=0 hours=9 days=1,15 months=1,6", Preset::Custom},
        {"minutes=0 hours=10 days=1 months=5 years=2009-2010", Preset::Custom},
        {"minutes=0,30 hours=7 daysOfWeek=2", Preset::Custom},
        {"", Preset::Custom},
        {"minutes=5 hours=1-3 years=2012,2008-2010", Preset::Custom},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.schedule);
        const taskdoc::Schedule schedule = scheduleOf(c.schedule);
        ScheduleEditor editor(nullptr, context, schedule);
        editor.show();
        EXPECT_EQ(editor.preset(), c.preset);
        EXPECT_EQ(
            editor.presetList().currentText().toStdString(),
            m_strings.module().string(std::array{
                resources::ids::bravikmc::kPresetOnce, resources::ids::bravikmc::kPresetDaily,
                resources::ids::bravikmc::kPresetWeekdays,
                resources::ids::bravikmc::kPresetWeekends, resources::ids::bravikmc::kPresetWeekly,
                resources::ids::bravikmc::kPresetMonthly,
                resources::ids::bravikmc::kPresetCustom}[static_cast<std::size_t>(c.preset)]));
        editor.runCommand(kDoneCommand);
        EXPECT_EQ(editor.result(), schedule);
        EXPECT_EQ(editor.QDialog::result(), QDialog::Accepted);
    }
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(ScheduleEditorTest, PagesBuildTheirSchedulesFromTheirControls) {
    const taskdoc::Schedule start = scheduleOf("minutes=30 hours=7");
    const struct {
        Preset preset;
        const char* expected;
    } kCases[] = {
        {Preset::Daily, "minutes=15 hours=21"},
        {Preset::Weekdays, "minutes=15 hours=21 daysOfWeek=1-5"},
        {Preset::Weekends, "minutes=15 hours=21 daysOfWeek=0,6"},
        // A page made by switching shows its own defaults: no day of the month chosen.
        {Preset::Monthly, "minutes=15 hours=21"},
        {Preset::Once, "minutes=15 hours=21 days=24 months=12 years=2030"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        ScheduleEditor editor(nullptr, context, start);
        editor.show();
        editor.selectPreset(c.preset);
        // The pickers of a page start at the time of the schedule being edited.
        EXPECT_EQ(editor.currentPage()->timePicker()->time(), QTime(7, 30));
        editor.currentPage()->timePicker()->setTime(QTime(21, 15));
        if (auto* once = dynamic_cast<OncePage*>(editor.currentPage())) {
            once->datePicker().setDate(QDate(2030, 12, 24));
        }
        editor.runCommand(kDoneCommand);
        EXPECT_EQ(editor.result(), scheduleOf(c.expected));
    }
}

TEST_F(ScheduleEditorTest, TimePickerShowsNoSeconds) {
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=30 hours=7"));
    const QString format = editor.currentPage()->timePicker()->displayFormat();
    EXPECT_FALSE(format.contains('s')) << format.toStdString();
    EXPECT_EQ(editor.currentPage()->timePicker()->text(), "7:30 AM");
    EXPECT_EQ(ScheduleEditor::pickerTimeFormat("de_DE"), "HH:mm");
}

TEST_F(ScheduleEditorTest, WeeklyBoxesFollowTheWeekAndOneIsNeeded) {
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=0 hours=9 daysOfWeek=1,3"));
    editor.show();
    auto& weekly = dynamic_cast<WeeklyPage&>(*editor.currentPage());
    // The US week starts on Sunday.
    EXPECT_EQ(weekly.dayBox(0).text(), "Sunday");
    EXPECT_FALSE(weekly.dayBox(0).isChecked());
    EXPECT_TRUE(weekly.dayBox(1).isChecked());
    EXPECT_TRUE(weekly.dayBox(3).isChecked());
    weekly.dayBox(1).setChecked(false);
    weekly.dayBox(3).setChecked(false);
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Please, specify at least one day of week."}));
    EXPECT_TRUE(editor.isVisible());
    weekly.dayBox(6).setChecked(true);
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), scheduleOf("minutes=0 hours=9 daysOfWeek=6"));

    context.locales.interfaceLocale = "de_DE";
    ScheduleEditor german(nullptr, context, scheduleOf("minutes=0 hours=9 daysOfWeek=1"));
    auto& woche = dynamic_cast<WeeklyPage&>(*german.currentPage());
    EXPECT_EQ(woche.dayBox(0).text(), "Montag");
    EXPECT_TRUE(woche.dayBox(0).isChecked());
    EXPECT_EQ(woche.dayBox(6).text(), "Sonntag");
}

TEST_F(ScheduleEditorTest, CustomYearsAreCheckedAndTheFieldShowsEveryYearWhenEmpty) {
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=0,30 hours=8"));
    editor.show();
    auto& custom = dynamic_cast<CustomPage&>(*editor.currentPage());
    QLineEdit& years = custom.yearsField();
    EXPECT_EQ(years.text(), "every year");
    EXPECT_EQ(custom.selector(ValueKind::Minutes).text(), "0 and 30");
    EXPECT_EQ(custom.selector(ValueKind::Hours).text(), "8 AM");

    years.setText("20x8");
    editor.runCommand(kDoneCommand);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "The specified years has an invalid format.");
    EXPECT_EQ(shown()[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(editor.focusWidget(), &years);

    years.setText("2012,2008-2010");
    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), scheduleOf("minutes=0,30 hours=8 years=2008-2010,2012"));

    // Focus in clears "every year", focus out of an empty field puts it back.
    ScheduleEditor other(nullptr, context, scheduleOf("minutes=0,30"));
    other.show();
    QApplication::setActiveWindow(&other);
    auto& page = dynamic_cast<CustomPage&>(*other.currentPage());
    page.yearsField().setFocus();
    QApplication::processEvents();
    EXPECT_EQ(page.yearsField().text(), "");
    other.presetList().setFocus();
    QApplication::processEvents();
    EXPECT_EQ(page.yearsField().text(), "every year");
}

TEST_F(ScheduleEditorTest, AFocusedFieldIsScrolledIntoViewAlsoAfterTheYearsWarning) {
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=0,30 hours=8"));
    editor.resize(240, 268);
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    auto& custom = dynamic_cast<CustomPage&>(*editor.currentPage());
    auto* area = editor.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    const auto inView = [&](const QWidget& field) {
        const QRect shown(field.mapTo(area->viewport(), QPoint(0, 0)), field.size());
        return area->viewport()->rect().contains(shown);
    };
    ASSERT_FALSE(inView(custom.yearsField())) << "the page must be taller than the dialog";

    // Tab from the preset list down to the years field.
    editor.presetList().setFocus();
    for (int i = 0; i < 10 && QApplication::focusWidget() != &custom.yearsField(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), &custom.yearsField());
    EXPECT_TRUE(inView(custom.yearsField()));

    // Back at the top; the warning of Done puts the focus on the field, which comes into view.
    editor.presetList().setFocus();
    area->verticalScrollBar()->setValue(0);
    custom.yearsField().setText("20x8");
    editor.runCommand(kDoneCommand);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), &custom.yearsField());
    EXPECT_TRUE(inView(custom.yearsField()));
}

TEST_F(ScheduleEditorTest, AScheduleThatNeverOccursIsRefusedByDone) {
    // A date that does not exist, a date on a weekday it is not, a day no month has.
    for (const char* fields : {"minutes=0 hours=8 days=31 months=4 years=2011",
                               "minutes=0 hours=8 days=15 months=12 years=2026 daysOfWeek=1",
                               "minutes=0 hours=8 days=30 months=2"}) {
        clearBoxes();
        const taskdoc::Schedule never = scheduleOf(fields);
        ScheduleEditor editor(nullptr, context, never);
        editor.show();
        EXPECT_EQ(editor.preset(), Preset::Custom) << fields;
        editor.runCommand(kDoneCommand);
        EXPECT_EQ(
            boxTexts(),
            (std::vector<std::string>{"The schedule never occurs: no date and time match it."}))
            << fields;
        EXPECT_TRUE(editor.isVisible()) << fields;
        EXPECT_EQ(editor.result(), never) << fields;
    }
}

TEST_F(ScheduleEditorTest, ValueListChoosesTheSetOfAField) {
    ScheduleEditor editor(nullptr, context, scheduleOf("minutes=0,30 hours=8"));
    editor.show();
    auto& custom = dynamic_cast<CustomPage&>(*editor.currentPage());

    // All 60 minutes checked and none checked both mean every minute.
    whenModal<ValueSelectDialog>([](ValueSelectDialog& values) {
        EXPECT_EQ(values.list().item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(values.list().item(1)->checkState(), Qt::Unchecked);
        values.runCommand(resources::ids::bravikmc::kSelectAll);
        values.runCommand(kDoneCommand);
    });
    QTest::keyClick(&custom.selector(ValueKind::Minutes), Qt::Key_Return);
    EXPECT_EQ(custom.selector(ValueKind::Minutes).text(), "every minute");

    whenModal<ValueSelectDialog>([](ValueSelectDialog& values) {
        values.list().item(0)->setCheckState(Qt::Checked);
        values.list().item(6)->setCheckState(Qt::Checked);
        values.runCommand(kDoneCommand);
    });
    QTest::keyClick(&custom.selector(ValueKind::DaysOfWeek), Qt::Key_Right);
    // The US list starts on Sunday: the first and last items are the weekend.
    EXPECT_EQ(custom.selector(ValueKind::DaysOfWeek).text(), "at weekends");

    whenModal<ValueSelectDialog>([](ValueSelectDialog& values) {
        values.runCommand(resources::ids::bravikmc::kDisable);
        values.runCommand(kDoneCommand);
    });
    QTest::keyClick(&custom.selector(ValueKind::Hours), Qt::Key_Return);
    EXPECT_EQ(custom.selector(ValueKind::Hours).text(), "every hour");

    whenModal<ValueSelectDialog>([](ValueSelectDialog& values) {
        values.list().item(2)->setCheckState(Qt::Checked);
        values.runCommand(kCancelCommand);
    });
    QTest::keyClick(&custom.selector(ValueKind::Months), Qt::Key_Return);
    EXPECT_EQ(custom.selector(ValueKind::Months).text(), "every month");

    editor.runCommand(kDoneCommand);
    EXPECT_EQ(editor.result(), scheduleOf("daysOfWeek=0,6"));
}

TEST_F(ScheduleEditorTest, ScheduleListAddsDeletesAndSelects) {
    ScheduleList list;
    list.append(scheduleOf("minutes=0 hours=9"));
    list.append(scheduleOf("minutes=0 hours=10"));
    ScheduleSelectDialog select(nullptr, context, list);
    select.show();
    EXPECT_EQ(select.view().item(1)->text(), "10:00 AM");
    EXPECT_EQ(select.view().currentRow(), 0);

    whenModal<ScheduleEditor>([](ScheduleEditor& editor) { editor.runCommand(kDoneCommand); });
    select.runCommand(resources::ids::bravikmc::kAddSchedule);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.at(2), scheduleOf("minutes=0 hours=8"));
    EXPECT_EQ(select.view().currentRow(), 2);

    select.runCommand(resources::ids::bravikmc::kDelete);  // the last: the new last is selected
    EXPECT_EQ(select.view().currentRow(), 1);
    select.runCommand(resources::ids::bravikmc::kDelete);
    select.runCommand(resources::ids::bravikmc::kDelete);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(select.changed());
    select.runCommand(kDoneCommand);
    EXPECT_EQ(select.QDialog::result(), QDialog::Rejected);
    EXPECT_FALSE(select.chosen());
}

}  // namespace
}  // namespace bravik::console
