// device_journal.cpp - appending to and reading the simulated device's journal.
#include "device/sim/device_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "common/file_descriptor.h"
#include "device/clock.h"
#include "platform/file_system.h"

namespace bravik::device {
namespace {

template <typename Number>
bool parseNumber(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// At most four fields: the argument is the rest of the line, tabs and all.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto tab = fields.size() == 3 ? std::string_view::npos : line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

}  // namespace

DeviceJournal::DeviceJournal(std::string path) : m_path(std::move(path)) {}

void DeviceJournal::record(std::string_view event, std::string_view argument) const {
    std::string line = std::to_string(timeSinceProcessStart().count()) + '\t' +
                       std::to_string(getpid()) + '\t' + std::string(event);
    if (!argument.empty()) {
        line += '\t';
        line += argument;
    }
    line += '\n';
    try {
        platform::createFolderWithParents(files::folderOf(m_path));
    } catch (const faults::IFaultBase&) {
        return;
    }
    // open(2): with O_APPEND "the file offset is positioned at the end of the file ... and the
    // modification of the file offset and the write operation are performed as a single atomic
    // step", so one write() is one whole line, whoever else appends.
    files::FileDescriptor fd(open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        return;
    }
    while (write(fd.get(), line.data(), line.size()) < 0 && errno == EINTR) {
    }
}

std::vector<JournalEntry> readDeviceJournal(const std::string& path) {
    if (platform::queryAttributes(path) == ENOENT) {
        return {};
    }
    const std::string content = files::readFile(path, 64 * files::kDefaultReadLimit);
    std::vector<JournalEntry> entries;
    std::string_view rest = content;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        if (newline == std::string_view::npos) {
            throw faults::Fault(path + ": unterminated line: " + std::string(rest));
        }
        const std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline + 1);
        const auto fields = splitFields(line);
        JournalEntry entry;
        long long milliseconds = 0;
        if ((fields.size() != 3 && fields.size() != 4) || !parseNumber(fields[0], milliseconds) ||
            !parseNumber(fields[1], entry.processId) || fields[2].empty()) {
            throw faults::Fault(path + ": bad line: " + std::string(line));
        }
        entry.time = std::chrono::milliseconds(milliseconds);
        entry.event = fields[2];
        if (fields.size() == 4) {
            entry.argument = fields[3];
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace bravik::device
