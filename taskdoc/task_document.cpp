// task_document.cpp - reading and writing task documents.
#include "taskdoc/task_document.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <string>
#include <utility>

#include "common/faults.h"
#include "platform/file_system.h"
#include "resources/shared_ids.h"
#include "taskdoc/schedule_fields.h"

namespace bravik::taskdoc {

namespace {

using resources::ids::shared::kCommandLineNotStorable;
using resources::ids::shared::kMessageNotStorable;
using resources::ids::shared::kProgramNameNotStorable;
using resources::ids::shared::kSoundNotStorable;
using xml::XmlElement;

constexpr std::string_view kTask = "task";
constexpr std::string_view kAppName = "appname";
constexpr std::string_view kCommandLine = "cmd";
constexpr std::string_view kSchedules = "schedules";
constexpr std::string_view kSchedule = "schedule";
constexpr std::string_view kReminder = "reminder";
constexpr std::string_view kMessage = "message";
constexpr std::string_view kSound = "sound";
constexpr std::string_view kVolume = "volume";
constexpr std::string_view kVibrate = "vibrate";
constexpr std::string_view kSystemOverride = "sysoverride";

// XML 1.0 cannot hold every character (most control characters, U+FFFE, bytes that are not
// UTF-8), and a conforming reader rejects a file that has one. A value is refused when it is set,
// so that a saved task always loads, rather than cut or changed behind the user's back. refusal:
// the shared string that names the value, with the character as %1.
void checkStorable(std::string_view value, unsigned refusal) {
    if (auto bad = xml::findDisallowedCharacter(value)) {
        throw faults::MessageFault(refusal, {std::move(*bad)});
    }
}

void checkReminder(const Reminder& reminder) {
    checkStorable(reminder.message, kMessageNotStorable);
    if (reminder.sound) {
        checkStorable(*reminder.sound, kSoundNotStorable);
    }
}

XmlElement taskElement(const xml::XmlDocument& document) {
    const auto task = document.selectSingleElement("./task");
    if (!task) {
        throw Task::InvalidFormatException(Task::kNoTaskElement);
    }
    return *task;
}

Task::Schedules readSchedules(const XmlElement& task) {
    Task::Schedules schedules;
    for (const XmlElement& element : task.selectElements("schedules/schedule")) {
        auto schedule = std::make_shared<Schedule>();
        // Years first: when several values are wrong, the years decide the error code.
        const auto& fields = scheduleFields();
        for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
            if (const auto text = element.findAttribute(field->name)) {
                setField(*schedule, *field, *text);
            }
        }
        schedules.push_back(std::move(schedule));
    }
    return schedules;
}

Task readTaskElement(const XmlElement& task) {
    std::string appName = task.attribute(kAppName);
    std::string commandLine = task.attribute(kCommandLine);
    if (appName.empty() && commandLine.empty()) {
        throw Task::InvalidFormatException(Task::kNoProgram);
    }
    return Task(std::move(appName), std::move(commandLine), readSchedules(task));
}

void writeSchedule(const Schedule& schedule, XmlElement element) {
    const unsigned kinds = fieldKinds(schedule);
    for (const auto& field : scheduleFields()) {
        if (fieldKind(kinds, field.shift) != kEveryValue) {
            element.setAttribute(field.name, field.print(schedule));
        }
    }
}

// Puts fresh, just built at the end of task, in the place of task's first child of the same name;
// with none it stays at the end. Further children of that name, which a hand-made file may
// hold, are removed: the reader takes the schedules of every "schedules" element, so one left
// behind would keep schedules the user has deleted.
void replaceOrKeepAtEnd(XmlElement task, XmlElement fresh) {
    bool replaced = false;
    for (const XmlElement& old : task.childElements(fresh.name())) {
        if (old == fresh) {
            continue;
        }
        if (replaced) {
            task.removeChild(old);
        } else {
            task.replaceChild(fresh, old);
            replaced = true;
        }
    }
}

}  // namespace

Task loadTask(const std::string& path) {
    return readTask(xml::XmlDocument::load(path));
}

Task readTask(const xml::XmlDocument& document) {
    return readTaskElement(taskElement(document));
}

Reminder readReminder(const XmlElement& element) {
    Reminder reminder;
    if (const auto message = element.selectSingleElement(kMessage)) {
        reminder.message = message->text();
    }
    reminder.sound = element.findAttribute(kSound);
    if (const auto volume = element.attributeAsUInt32(kVolume)) {
        reminder.volume = std::min<unsigned>(*volume, Reminder::kMaximumVolume);
    }
    // A number wins over the boolean reading, so "0" means "vibrate and ring at once", not "no".
    if (const auto seconds = element.attributeAsUInt32(kVibrate)) {
        reminder.vibration = Reminder::Vibration::VibrateThenRing;
        reminder.ringDelay = std::chrono::seconds(*seconds);
    } else if (element.attributeAsBool(kVibrate).value_or(false)) {
        reminder.vibration = Reminder::Vibration::VibrateOnly;
    }
    reminder.systemOverride = element.attributeAsBool(kSystemOverride).value_or(false);
    return reminder;
}

void writeReminder(const Reminder& reminder, XmlElement element) {
    checkReminder(reminder);
    switch (reminder.vibration) {
        case Reminder::Vibration::None:
            break;
        case Reminder::Vibration::VibrateOnly:
            element.setAttribute(kVibrate, "true");
            break;
        case Reminder::Vibration::VibrateThenRing:
            assert(reminder.ringDelay.count() >= 0);
            element.setAttribute(kVibrate, std::to_string(reminder.ringDelay.count()));
            break;
    }
    if (reminder.sound) {
        element.setAttribute(kSound, *reminder.sound);
        element.setAttribute(kVolume, std::to_string(reminder.volume));
        if (reminder.systemOverride) {
            element.setAttribute(kSystemOverride, "true");
        }
    }
    if (!reminder.message.empty()) {
        element.appendElement(kMessage).appendText(reminder.message);
    }
}

TaskDocument::TaskDocument(xml::XmlDocument document, XmlElement task)
    : m_document(std::move(document)), m_task(task) {}

TaskDocument TaskDocument::create() {
    xml::XmlDocument document = xml::XmlDocument::create();
    const XmlElement task = document.appendDocumentElement(kTask);
    return TaskDocument(std::move(document), task);
}

TaskDocument TaskDocument::open(const std::string& path) {
    xml::XmlDocument document = xml::XmlDocument::load(path);
    const XmlElement task = taskElement(document);
    readTaskElement(task);
    return TaskDocument(std::move(document), task);
}

Task TaskDocument::task() const {
    return readTaskElement(m_task);
}

std::string TaskDocument::appName() const {
    return m_task.attribute(kAppName);
}

std::string TaskDocument::commandLine() const {
    return m_task.attribute(kCommandLine);
}

Task::Schedules TaskDocument::schedules() const {
    return readSchedules(m_task);
}

void TaskDocument::setAppName(std::string_view appName) {
    checkStorable(appName, kProgramNameNotStorable);
    // "appname" comes before "cmd"; a new attribute would land after it.
    const auto commandLine = m_task.findAttribute(kCommandLine);
    if (commandLine && !m_task.hasAttribute(kAppName)) {
        m_task.removeAttribute(kCommandLine);
        m_task.setAttribute(kAppName, appName);
        m_task.setAttribute(kCommandLine, *commandLine);
        return;
    }
    m_task.setAttribute(kAppName, appName);
}

void TaskDocument::setCommandLine(std::string_view commandLine) {
    checkStorable(commandLine, kCommandLineNotStorable);
    if (commandLine.empty()) {
        m_task.removeAttribute(kCommandLine);
    } else {
        m_task.setAttribute(kCommandLine, commandLine);
    }
}

void TaskDocument::replaceSchedules(const Task::Schedules& schedules) {
    XmlElement fresh = m_task.appendElement(kSchedules);
    for (const auto& schedule : schedules) {
        assert(schedule);
        writeSchedule(*schedule, fresh.appendElement(kSchedule));
    }
    replaceOrKeepAtEnd(m_task, fresh);
}

bool TaskDocument::hasReminder() const {
    return m_task.selectSingleElement(kReminder).has_value();
}

std::optional<Reminder> TaskDocument::reminder() const {
    const auto element = m_task.selectSingleElement(kReminder);
    if (!element) {
        return std::nullopt;
    }
    return readReminder(*element);
}

void TaskDocument::replaceReminder(const Reminder& reminder) {
    checkReminder(reminder);  // before the new element is added
    XmlElement fresh = m_task.appendElement(kReminder);
    writeReminder(reminder, fresh);
    replaceOrKeepAtEnd(m_task, fresh);
}

void TaskDocument::save(const std::string& path) const {
    platform::replaceFile(path, m_document.serialize());
}

}  // namespace bravik::taskdoc
