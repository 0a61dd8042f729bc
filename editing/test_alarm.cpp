// test_alarm.cpp - the test copy of an alarm and its reminder.
#include "editing/test_alarm.h"

#include <string_view>
#include <vector>

#include "editing/companion_launch.h"
#include "taskdoc/task_name.h"

namespace bravik::editing {
namespace {

constexpr std::string_view kNoSnoozeOption = "-ns";
constexpr std::string_view kTaskExtension = ".task";
constexpr std::string_view kFallbackName = "test";
// The longest file name in bytes on the file systems a temporary folder lives on.
constexpr std::size_t kNameMax = 255;

}  // namespace

std::string testAlarmFileName(const std::string& name) {
    // A name the editor would refuse on Done (empty, a "/" or a NUL in it) can still be tested.
    const bool usable = taskdoc::checkTaskName(name) == taskdoc::TaskNameFault::None &&
                        name.size() + kTaskExtension.size() <= kNameMax;
    const std::string_view base = usable ? std::string_view(name) : kFallbackName;
    return std::string(base) + std::string(kTaskExtension);
}

TestAlarm::TestAlarm(const taskdoc::TaskDocument& document, const std::string& name,
                     const settings::Reader& settings)
    : m_folder("bravik-test-"), m_taskPath(m_folder.path() + "/" + testAlarmFileName(name)) {
    const std::string reminder = reminderProgramPath(settings);
    document.save(m_taskPath);
    // The path is one argument, spaces and all: the reminder takes the words after its options
    // as the task path.
    const std::vector<std::string> arguments{std::string(kNoSnoozeOption), m_taskPath};
    m_reminder.emplace(reminder, arguments);
}

}  // namespace bravik::editing
