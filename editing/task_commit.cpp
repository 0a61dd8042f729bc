// task_commit.cpp - the checks of the editors' Done, and the task editor's own.
#include "editing/task_commit.h"

#include "common/faults.h"
#include "common/message_format.h"
#include "editing/task_changes.h"
#include "platform/file_system.h"
#include "platform/process_start.h"
#include "resources/bravikmc_ids.h"
#include "taskdoc/task_store.h"

namespace bravik::editing {
namespace {

using namespace resources::ids::bravikmc;

// When formatMessage yields no value, the raw pattern is shown, "%1" included, so the user is
// still asked something.
std::string formatted(const resources::ResourceModule& strings, unsigned id,
                      const std::string& insert) {
    const std::string& format = strings.string(id);
    return resources::formatMessage(format, {insert}).value_or(format);
}

}  // namespace

// "  a b " has its first other character at 2 and its last at 4, so 4 - 2 + 1 = 3 characters are
// kept: "a b".
std::string trimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Empty text and text of spaces only both end here, so the search from the end below always
    // finds a character.
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool applicationExists(const std::string& application) {
    if (platform::queryAttributes(application) == 0) {
        return true;
    }
    // A name with a "/" is a path and the test above was final for it; only a bare name is looked
    // up in PATH.
    return application.find('/') == std::string::npos && !platform::findInPath(application).empty();
}

CommitOutcome commitEdits(TaskModel& model, const std::string& name, const ScheduleList& schedules,
                          EditorFlags& flags, taskdoc::TaskStore& store, EditorPrompts& prompts,
                          const resources::ResourceModule& strings, const DocumentFields& fields) {
    const auto refuse = [&](unsigned message, EditorField focus) {
        prompts.warn(strings.string(message));
        return CommitOutcome{false, focus};
    };

    // A name that stays as it was is not checked again: a task copied in by hand may have one
    // that a new task could not be given, and its other fields can still be edited.
    const bool renamed = model.isNew || name != model.name;
    if (renamed) {
        if (const NameCheck check = checkNewTaskName(store, name); !check) {
            prompts.warn(faults::faultText(nameRefusal(check), resources::wordingOf(strings)));
            return {false, EditorField::Name};
        }
        // A change of letter case only leaves the task itself among those of the name.
        std::vector<std::string> taken = store.sameNameTasks(name);
        // A new model has no file of its own, so a task spelled exactly like its preset name must
        // stay in the list and raise the question.
        if (!model.isNew) {
            std::erase(taken, model.name);
        }
        if (!taken.empty() &&
            !prompts.ask(formatted(strings, fields.nameTakenQuestion, taken.front()))) {
            return {false, EditorField::Name};
        }
    }

    // The checks work on a copy, so a refusal leaves the caller's flags as they were.
    EditorFlags result = flags;
    if (model.isNew) {
        result.add(EditorFlags::FieldsChanged);
    }
    if (result.has(EditorFlags::FieldsChanged)) {
        if (const EditorField failed = fields.check(); failed != EditorField::None) {
            return {false, failed};
        }
        result.add(EditorFlags::SchedulesChanged);
    }
    // A change of the name alone sets neither flag and passes even with an empty list.
    if (result.has(EditorFlags::SchedulesChanged) && schedules.empty()) {
        return refuse(kNoSchedule, EditorField::Occurs);
    }

    if (result.has(EditorFlags::FieldsChanged)) {
        fields.write(model.document);
    }
    // FieldsChanged is added after the test above, so a change of the schedules alone reports a
    // changed document without running fields.write.
    if (result.has(EditorFlags::SchedulesChanged)) {
        model.document.replaceSchedules(schedules.entries());
        result.add(EditorFlags::FieldsChanged);
    }
    // The names are compared again because renamed is true for every new model; one that keeps its
    // preset name does not get NameChanged.
    if (name != model.name) {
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
    // The lambdas hold references to this call's parameters; that is enough because commitEdits
    // runs them before this method returns.
    task.check = [&] {
        if (fields.application.empty()) {
            prompts.warn(strings.string(kEmptyApplication));
            return EditorField::Application;
        }
        // A missing program is only a question: Yes keeps it, and the check passes. An empty one
        // was refused above without a choice.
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

}  // namespace bravik::editing
