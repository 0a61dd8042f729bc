// task_commit.cpp - the checks of the editors' Done, and the task editor's own.
#include "console/editors/task_commit.h"

#include "common/message_format.h"
#include "platform/file_system.h"
#include "platform/process_start.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task_name.h"
#include "taskdoc/task_store.h"

namespace bravik::console {
namespace {

using namespace resources::ids::bravikmc;

// Checks what the user entered in an editor and writes it into the model when nothing is refused.
// commitTask packs what is particular to a task, its question text, field checks and setters, into
// a DocumentFields and hands it to commitEdits, which runs the common order: name, taken name,
// fields, schedules, then the writes. A refusal names the field to focus. The checks work on a
// copy of the flags, so a refusal leaves both the model and the caller's flags untouched.
std::string formatted(const resources::ResourceModule& strings, unsigned id,
                      const std::string& insert) {
    const std::string& format = strings.string(id);
    // When the formatting yields nothing, the raw string is used, so the question can still be
    // asked.
    return resources::formatMessage(format, {insert}).value_or(format);
}

}  // namespace

std::string trimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    // For "  a b " first is 2 and the last non-space is at 4, so 3 characters, "a b", are kept.
    // The second search cannot fail, since the first found something.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool applicationExists(const std::string& application) {
    if (platform::queryAttributes(application) == 0) {
        return true;
    }
    // Just a bare name is looked up in PATH; "bin/tool" has to exist as a path.
    return application.find('/') == std::string::npos && !platform::findInPath(application).empty();
}

CommitOutcome commitEdits(TaskModel& model, const std::string& name, const ScheduleList& schedules,
                          EditorFlags& flags, taskdoc::TaskStore& store, EditorPrompts& prompts,
                          const resources::ResourceModule& strings, const DocumentFields& fields) {
    const auto refuse = [&](unsigned message, EditorField focus) {
        prompts.warn(strings.string(message));
        return CommitOutcome{false, focus};
    };

    // The store refuses "/" and NUL too, but only when the file is written, after the editor has
    // closed; here the user can still correct them.
    switch (taskdoc::checkTaskName(name)) {
        case taskdoc::TaskNameFault::Empty:
            return refuse(kEmptyTaskName, EditorField::Name);
        case taskdoc::TaskNameFault::HoldsSlash:
            return refuse(resources::ids::shared::kBadTaskName, EditorField::Name);
        case taskdoc::TaskNameFault::HoldsNul:
            return refuse(resources::ids::shared::kTaskNameWithNul, EditorField::Name);
        case taskdoc::TaskNameFault::None:
            break;
    }
    const bool renamed = !taskdoc::sameTaskName(name, model.name);
    if (renamed && !store.isTaskNameFree(name) &&
        !prompts.ask(formatted(strings, fields.nameTakenQuestion, store.existingTaskName(name)))) {
        return {false, EditorField::Name};
    }

    EditorFlags result = flags;
    // A new task counts as changed, so its fields and schedules are checked even if the user
    // touched nothing.
    if (model.isNew) {
        result.add(EditorFlags::FieldsChanged);
    }
    if (result.has(EditorFlags::FieldsChanged)) {
        if (const EditorField failed = fields.check(); failed != EditorField::None) {
            return {false, failed};
        }
        // Changed fields pull the schedules in: editing just the command line of a task with no
        // schedule is refused below, while a mere rename skips both checks.
        result.add(EditorFlags::SchedulesChanged);
    }
    if (result.has(EditorFlags::SchedulesChanged) && schedules.empty()) {
        return refuse(kNoSchedule, EditorField::Occurs);
    }

    if (result.has(EditorFlags::FieldsChanged)) {
        fields.write(model.document);
    }
    if (result.has(EditorFlags::SchedulesChanged)) {
        model.document.replaceSchedules(schedules.entries());
        // Added after fields.write had its turn, so a change to the schedules alone does not
        // rewrite fields that were not checked.
        result.add(EditorFlags::FieldsChanged);
    }
    if (renamed) {
        model.name = name;
        result.add(EditorFlags::NameChanged);
    }
    flags = result;
    return {true, EditorField::None};
}

CommitOutcome commitTask(TaskModel& model, const TaskFields& fields, const ScheduleList& schedules,
                         EditorFlags& flags, taskdoc::TaskStore& store, EditorPrompts& prompts,
                         const resources::ResourceModule& strings) {
    DocumentFields task;
    task.nameTakenQuestion = kTaskExists;
    // Both callbacks capture by reference, which holds because commitEdits calls them before it
    // returns.
    task.check = [&] {
        if (fields.application.empty()) {
            prompts.warn(strings.string(kEmptyApplication));
            return EditorField::Application;
        }
        if (!applicationExists(fields.application) &&
            !prompts.ask(formatted(strings, kApplicationMissing, fields.application))) {
            return EditorField::Application;
        }
        return EditorField::None;
    };
    task.write = [&](taskdoc::TaskDocument& document) {
        document.setAppName(fields.application);
        document.setCommandLine(fields.commandLine);
    };
    return commitEdits(model, fields.name, schedules, flags, store, prompts, strings, task);
}

}  // namespace bravik::console
