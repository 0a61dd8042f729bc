// test_alarm.h - an alarm rung once as a test, while the caller goes on.
#pragma once

#include <optional>
#include <string>

#include "common/settings.h"
#include "platform/child_process.h"
#include "platform/temporary_folder.h"
#include "taskdoc/task_document.h"

namespace bravik::editing {

// Shows the alarm of document as it will ring, without Snooze: writes it as "<name>.task" into a
// private folder of its own in the temporary-files folder (so that the reminder's window bears
// the alarm's name), and starts the reminder with "-ns" and that path as the caller's child. The
// caller watches endDescriptor() and calls finished() when it becomes readable; the object is
// dropped after that. Dropping it earlier ends the reminder. The file and its folder go with the
// object.
class TestAlarm {
public:
    // Throws faults when the file cannot be written or the reminder cannot be started; nothing
    // is left behind then.
    TestAlarm(const taskdoc::TaskDocument& document, const std::string& name,
              const settings::Reader& settings);

    // The path of the copy the reminder rings.
    const std::string& taskPath() const { return m_taskPath; }
    pid_t reminderPid() const { return m_reminder->pid(); }
    // Readable once the reminder has ended.
    int endDescriptor() const { return m_reminder->endDescriptor(); }
    // True once the reminder has ended; it has been reaped then.
    bool finished() { return m_reminder->reap().has_value(); }
    // Waits until the reminder has ended.
    void wait() { m_reminder->wait(); }

private:
    // Declared first, so that it goes last: the reminder has ended before its file goes.
    platform::TemporaryFolder m_folder;
    std::string m_taskPath;
    std::optional<platform::ChildProcess> m_reminder;
};

// The file name of the test copy of the alarm called name: the name and ".task", or "test.task"
// for a name that cannot be a file's (empty, a "/" or a NUL in it) or is too long for one.
std::string testAlarmFileName(const std::string& name);

}  // namespace bravik::editing
