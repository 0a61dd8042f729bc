// task_document_fuzz.cpp - a task document's bytes. One that loads must save as text that loads
// to the same task and alarm and saves the same again, and the editors' rewrite of its schedules
// and alarm must keep them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/faults.h"
#include "fuzz/fuzz_check.h"
#include "taskdoc/task_document.h"

namespace {

using bravik::fuzz::check;
using namespace bravik::taskdoc;

bool sameSchedules(const Task::Schedules& a, const Task::Schedules& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(*a[i] == *b[i])) {
            return false;
        }
    }
    return true;
}

void checkSameTask(const TaskDocument& original, const TaskDocument& copy, const char* what) {
    const Task a = original.task();
    const Task b = copy.task();
    check(a.appName() == b.appName() && a.commandLine() == b.commandLine(), what);
    check(sameSchedules(a.schedules(), b.schedules()), what);
}

// The alarm as it acts: without a sound, the volume and the override change nothing, and the
// console does not write them.
std::optional<Reminder> effective(std::optional<Reminder> reminder) {
    if (reminder && !reminder->sound) {
        reminder->volume = Reminder::kMaximumVolume;
        reminder->systemOverride = false;
    }
    return reminder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = bravik::fuzz::writeScratchFile(
        "input.task", std::string_view(reinterpret_cast<const char*>(data), size));
    std::optional<TaskDocument> document;
    try {
        document = TaskDocument::open(path);
    } catch (const bravik::faults::IFaultBase&) {
        return 0;
    } catch (const Task::InvalidFormatException&) {
        return 0;
    }

    const std::string savedPath = bravik::fuzz::scratchFolder() + "/saved.task";
    document->save(savedPath);
    const TaskDocument saved = TaskDocument::open(savedPath);
    checkSameTask(*document, saved, "a saved document loads as another task");
    check(saved.reminder() == document->reminder(), "a saved document loads as another alarm");
    check(saved.serialize() == document->serialize(), "a saved document saves differently");

    // What the editors do on OK: every part written anew from what was read.
    TaskDocument edited = TaskDocument::open(savedPath);
    edited.replaceSchedules(edited.schedules());
    if (const auto reminder = edited.reminder()) {
        edited.replaceReminder(*reminder);
    }
    edited.save(savedPath);
    const TaskDocument rewritten = TaskDocument::open(savedPath);
    checkSameTask(*document, rewritten, "a rewritten document changed its task");
    check(effective(rewritten.reminder()) == effective(document->reminder()),
          "a rewritten document changed its alarm");
    return 0;
}
