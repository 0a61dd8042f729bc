// editor_context.h - what every editor dialog of the console needs from the program.
#pragma once

#include <functional>

#include "common/resource_module.h"
#include "editing/schedule_description.h"
#include "editing/schedule_presets.h"
#include "taskdoc/time_value.h"

namespace bravik::taskdoc {
class TaskStore;
}
namespace bravik::platform {
class SettingsStore;
}

namespace bravik::console {

// The rules of changing tasks, which the console shares with bravikctl.
using namespace editing;

// Built by the console's main window from what main() made; every reference must outlive the
// editors.
struct EditorContext {
    // The console's strings: the editors' texts and the schedule descriptions.
    const resources::ResourceModule& strings;
    // The interface language's locale and the user's (descriptions, names, pickers).
    DescriptionLocales locales;
    // Asked whether a name is taken; the editors never change the tasks folder themselves (Done
    // runs the model's write step, TaskModel::write).
    taskdoc::TaskStore& store;
    // The sound chooser remembers its folder here.
    platform::SettingsStore& settings;
    // The local wall-clock time: the time of "Add Schedule" and of a new time picker, the date
    // the Once page proposes, and whether a schedule still has a time ahead. The system clock
    // when empty.
    std::function<taskdoc::TimeValue()> now{};
};

// The context's time now.
inline taskdoc::TimeValue currentTime(const EditorContext& context) {
    return context.now ? context.now() : taskdoc::localTimeNow();
}

}  // namespace bravik::console
