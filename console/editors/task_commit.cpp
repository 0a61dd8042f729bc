// task_commit.cpp - the checks of the task editor's Done.
#include "console/editors/task_commit.h"

#include "common/locale.h"
#include "common/message_format.h"
#include "platform/file_system.h"
#include "platform/process_start.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task_store.h"

namespace bravik::console {
namespace {

using namespace resources::ids::bravikmc;

std::string formatted(const resources::ResourceModule& strings, unsigned id,
                      const std::string& insert) {
    const std::string& format = strings.string(id);
    return resources::formatMessage(format, {insert}).value_or(format);
}

}  // namespace

std::string trimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool applicationExists(const std::string& application) {
    if (platform::queryAttributes(application) == 0) {
        return true;
    }
    return application.find('/') == std::string::npos && !platform::findInPath(application).empty();
}

CommitOutcome commitTask(TaskModel& model, const TaskFields& fields, const ScheduleList& schedules,
                         EditorFlags& flags, taskdoc::TaskStore& store, EditorPrompts& prompts,
                         const resources::ResourceModule& strings) {
    const auto refuse = [&](unsigned message, TaskField focus) {
        prompts.warn(strings.string(message));
        return CommitOutcome{false, focus};
    };

    if (fields.name.empty()) {
        return refuse(kEmptyTaskName, TaskField::Name);
    }
    // The store refuses these names too, but only when the file is written, after the editor has
    // closed; here the user can still correct them.
    if (fields.name.find('/') != std::string::npos) {
        return refuse(resources::ids::shared::kBadTaskName, TaskField::Name);
    }
    if (fields.name.find('\0') != std::string::npos) {
        return refuse(resources::ids::shared::kTaskNameWithNul, TaskField::Name);
    }
    const bool renamed = !locale::equalsIgnoreCase(fields.name, model.name);
    if (renamed && !store.isTaskNameFree(fields.name) &&
        !prompts.ask(formatted(strings, kTaskExists, fields.name))) {
        return {false, TaskField::Name};
    }

    EditorFlags result = flags;
    if (result.has(EditorFlags::FieldsChanged)) {
        if (fields.application.empty()) {
            return refuse(kEmptyApplication, TaskField::Application);
        }
        if (!applicationExists(fields.application) &&
            !prompts.ask(formatted(strings, kApplicationMissing, fields.application))) {
            return {false, TaskField::Application};
        }
        result.add(EditorFlags::SchedulesChanged);
    }
    if (result.has(EditorFlags::SchedulesChanged) && schedules.empty()) {
        return refuse(kNoSchedule, TaskField::Occurs);
    }

    if (result.has(EditorFlags::FieldsChanged)) {
        model.document.setAppName(fields.application);
        model.document.setCommandLine(fields.commandLine);
    }
    if (result.has(EditorFlags::SchedulesChanged)) {
        model.document.replaceSchedules(schedules.entries());
        result.add(EditorFlags::FieldsChanged);
    }
    if (renamed) {
        model.name = fields.name;
        result.add(EditorFlags::NameChanged);
    }
    flags = result;
    return {true, TaskField::None};
}

}  // namespace bravik::console
