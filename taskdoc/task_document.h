// task_document.h - load, edit and save a task document, and its alarm settings.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/xml_document.h"
#include "taskdoc/schedule.h"
#include "taskdoc/task.h"

namespace bravik::taskdoc {

// A task document:
//
//   <?xml version="1.0"?>
//   <task appname="/usr/bin/reminder" cmd="-t $(Time) $(Taskpath)">
//     <schedules>
//       <schedule minutes="0" hours="8" daysOfWeek="1-5"/>
//     </schedules>
//     <reminder sound="/usr/share/sounds/alarm.oga" volume="100">
//       <message>Wake up</message>
//     </reminder>
//   </task>
//
// "appname" and "cmd" may each be absent, but not both; a "schedule" attribute that is absent or
// blank allows every value of its field; "reminder" makes the task an alarm.

// Reads the task document at path. Every call reads the file again. Throws faults for a file that
// cannot be read or is not well-formed XML, and Task::InvalidFormatException for a document
// without a "task" root (1), without a program or command line (2), or with a schedule
// attribute that does not parse (the field's code).
Task loadTask(const std::string& path);
// The same for a document already in memory.
Task readTask(const xml::XmlDocument& document);

// The alarm settings of a "reminder" element.
struct Reminder {
    enum class Vibration {
        None,
        // "vibrate" is "true": vibrate; a sound, if any, rings at once.
        VibrateOnly,
        // "vibrate" is a number of seconds: vibrate, and ring after ringDelay (0: at once).
        VibrateThenRing,
    };

    static constexpr unsigned kMaximumVolume = 100;
    static constexpr unsigned kIncreasingVolume = 0;

    // The alarm text; empty when there is none.
    std::string message{};
    // The sound file. Absent: nothing rings. Present but blank: the volume is set, nothing plays.
    std::optional<std::string> sound{};
    // Percent of the device volume, 0-100; kIncreasingVolume rises from 10 % to the full volume.
    unsigned volume = kMaximumVolume;
    Vibration vibration = Vibration::None;
    std::chrono::seconds ringDelay{0};
    // The alarm rings at the device's maximum volume whatever its sound settings say.
    bool systemOverride = false;

    friend bool operator==(const Reminder&, const Reminder&) = default;
};

// Reads a "reminder" element. Nothing in it is required: a missing or unusable part reads as its
// default (a volume that is absent, not a number or above 100 reads as 100).
Reminder readReminder(const xml::XmlElement& element);
// Writes reminder into element, which should be a new, empty "reminder" element, as the console
// writes alarms: "vibrate", "sound", "volume", "sysoverride", then a "message" child. The volume
// and the override are written only with a sound (without one they change nothing), the override
// only when set, the message only when not empty. A message or sound with a character that an XML
// document cannot hold (xml::findDisallowedCharacter: NUL, U+0001, ...) raises a
// faults::MessageFault that names the part and the character, before anything is written.
void writeReminder(const Reminder& reminder, xml::XmlElement element);

// A task document opened for editing. It keeps the whole document, so that what the editors do
// not touch (comments, elements of later versions) survives a save.
class TaskDocument {
public:
    // The declaration and an empty "task" element.
    static TaskDocument create();
    // Loads and checks the document as loadTask does.
    static TaskDocument open(const std::string& path);

    // The task as loadTask would read it from the saved document; throws as loadTask does.
    Task task() const;
    // The parts of task(), each without the checks of the others: an editor reads the
    // schedules of a new document before it has a program.
    std::string appName() const;
    std::string commandLine() const;
    Task::Schedules schedules() const;

    // Both setters, and replaceReminder, refuse a value with a character that an XML document
    // cannot hold, as writeReminder does; the document is unchanged then.
    void setAppName(std::string_view appName);
    // An empty command line removes "cmd".
    void setCommandLine(std::string_view commandLine);
    // Writes a new "schedules" element with one "schedule" per entry, in place of the existing
    // one, or at the end of "task" when there is none. Each schedule gets an attribute only for a
    // field that is restricted, in the order minutes, hours, daysOfWeek, days, months, years.
    void replaceSchedules(const Task::Schedules& schedules);

    // An alarm is a task document with a "reminder" element.
    bool hasReminder() const;
    std::optional<Reminder> reminder() const;
    // Writes a new "reminder" element in place of the existing one, or at the end of "task".
    void replaceReminder(const Reminder& reminder);

    std::string serialize() const { return m_document.serialize(); }
    // Replaces the file at path atomically: a reader sees the old document or the new one.
    void save(const std::string& path) const;

    const xml::XmlDocument& document() const { return m_document; }

private:
    TaskDocument(xml::XmlDocument document, xml::XmlElement task);

    xml::XmlDocument m_document;
    xml::XmlElement m_task;
};

}  // namespace bravik::taskdoc
