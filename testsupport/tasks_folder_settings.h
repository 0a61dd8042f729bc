// tasks_folder_settings.h - settings that hold only the tasks folder, for tests of the task store
// and of what changes tasks through it.
#pragma once

#include <optional>
#include <string_view>

#include "common/settings.h"

namespace bravik::testsupport {

// Only the tasks-folder value, as the settings store would give it; none by default, which
// makes the store use its default folder.
class TasksFolderSettings : public settings::Reader {
public:
    std::optional<settings::Value> tasksFolder;

    std::optional<settings::Value> read(settings::Hive hive, std::string_view key,
                                        std::string_view name) const override {
        if (hive == settings::Hive::LocalMachine && key == settings::kBravikKey &&
            name == settings::kTasksFolder) {
            return tasksFolder;
        }
        return std::nullopt;
    }
};

}  // namespace bravik::testsupport
