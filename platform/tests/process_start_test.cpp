// process_start_test.cpp - starting an executable with and without waiting: its arguments, what
// it inherits, its exit status and the errors of a failed start.
#include "platform/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/faults.h"
#include "testsupport/fault_code.h"
#include "testsupport/temp_home.h"

namespace bravik::platform {
namespace {

// Drives startExecutable and runExecutable with a reporting shell script, /bin/sh and several
// paths that cannot be started, then checks what the child received and what came back to the
// caller. The Starter table lets one test body run both functions, while the fixture puts the
// script into a temporary home. The script renames its finished report into place, waitForFile
// polls for that name and readFile loads the text, so the same checks serve a start that waits and
// one that does not.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The file a started program writes last; startExecutable does not wait for it.
std::string waitForFile(const std::string& path) {
    // A steady clock keeps the limit independent of wall clock changes. On a timeout the missing
    // file reads as an empty string, so a test that inspects the report fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return readFile(path);
}

struct Starter {
    const char* name;
    std::function<void(const std::string&, const std::vector<std::string>&)> start;
};

// The lambdas drop what the functions return, so that both fit the one void signature; the exit
// status has its own test below.
const Starter kStarters[] = {
    {"startExecutable", [](const std::string& path,
                           const std::vector<std::string>& args) { startExecutable(path, args); }},
    {"runExecutable", [](const std::string& path,
                         const std::vector<std::string>& args) { runExecutable(path, args); }},
};

// A shell script that reports what it got into the file named by its first argument, written
// whole by a rename so that a reader never sees half of it.
constexpr const char* kReporter = R"(#!/bin/sh
out="$1"
shift
{
    for word in "$@"; do printf '[%s]' "$word"; done; echo
    [ -e /proc/$$/fd/57 ] && echo "fd 57 open" || echo "fd 57 closed"
    # Builtins only: the shell blocks signals around each fork, so a forked reader could see
    # the shell's own mask instead of the one it started with.
    while IFS= read -r line; do
        case $line in Sig[BI][lg][kn]:*) echo "$line" ;; esac
    done < /proc/$$/status
} > "$out.part" && mv "$out.part" "$out"
)";

// Skips the field name plus colon and tab (8 characters for SigBlk) and parses hexadecimal digits
// up to the line end. A missing field yields all bits set, so a check for a clear bit fails on an
// incomplete report.
std::uint64_t maskOf(const std::string& report, const std::string& field) {
    const auto at = report.find(field + ":\t");
    return at == std::string::npos ? ~0ull
                                   : std::stoull(report.substr(at + field.size() + 2), nullptr, 16);
}

class ProcessStartTest : public testing::Test {
protected:
    ProcessStartTest() {
        m_home.write("reporter", kReporter);
        std::filesystem::permissions(m_home.file("reporter"), std::filesystem::perms::owner_all);
    }

    testsupport::TempHome m_home;
};

TEST_F(ProcessStartTest, TheProgramGetsItsArgumentsAndNothingElseOfTheCaller) {
    // A descriptor that would leak into a child, and signals a caller may block or ignore.
    const int leaked = open("/dev/null", O_RDONLY);
    // The number is fixed because the script looks for /proc/$$/fd/57. dup2 leaves close-on-exec
    // off on the copy, so it would survive exec unless the starter deals with it.
    ASSERT_EQ(dup2(leaked, 57), 57);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    sigset_t previousMask;
    sigprocmask(SIG_BLOCK, &blocked, &previousMask);
    struct sigaction ignore {};
    // An ignored signal stays ignored across exec, whereas a handler is reset to the default, so
    // SIG_IGN is the disposition that could reach the child.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction {};
    sigaction(SIGUSR1, &ignore, &previousAction);

    for (const auto& starter : kStarters) {
        SCOPED_TRACE(starter.name);
        const std::string out = m_home.file(std::string(starter.name) + ".out");
        // The script shifts off the report path and prints the other three. A space, an empty word
        // and quotes would be changed if the arguments were joined and split again.
        starter.start(m_home.file("reporter"), {out, "a b", "", "\"q\""});
        const std::string report = waitForFile(out);
        EXPECT_EQ(report.substr(0, report.find('\n')), "[a b][][\"q\"]");
        EXPECT_NE(report.find("fd 57 closed"), std::string::npos) << report;
        // Signal n is bit n - 1 of the mask: where SIGUSR2 is 12, the tested bit is 0x800.
        EXPECT_EQ(maskOf(report, "SigBlk") & (1ull << (SIGUSR2 - 1)), 0u) << report;
        EXPECT_EQ(maskOf(report, "SigIgn") & (1ull << (SIGUSR1 - 1)), 0u) << report;
    }

    sigaction(SIGUSR1, &previousAction, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    close(57);
    close(leaked);
}

TEST_F(ProcessStartTest, RunExecutableWaitsAndReturnsTheExitStatus) {
    const struct {
        const char* script;
        int status;
    } kCases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -TERM $$", -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        // A shell that kills itself has no exit status, and -1 stands for that, apart from any
        // status from 0 to 255.
        EXPECT_EQ(runExecutable("/bin/sh", std::vector<std::string>{"-c", c.script}), c.status);
    }
}

TEST_F(ProcessStartTest, StartExecutableLeavesNoChildToReap) {
    const std::string out = m_home.file("out");
    startExecutable(m_home.file("reporter"), std::vector<std::string>{out});
    waitForFile(out);
    errno = 0;
    // With WNOHANG this gives 0 for a child still running and a process id for one waiting to be
    // reaped; -1 with ECHILD means there is no child at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProcessStartTest, AFailedStartThrowsTheSystemError) {
    m_home.write("plain", "#!/bin/sh\n");
    m_home.write("no-interpreter", "#!/nonexistent/interpreter\n");
    std::filesystem::permissions(m_home.file("no-interpreter"), std::filesystem::perms::owner_all);
    // "plain" keeps the permissions it was written with, so it lacks the execute bit that the
    // fixture gives the reporter. The home folder can be searched but is not a regular file, which
    // exec also refuses with EACCES.
    const struct {
        std::string path;
        int error;
    } kCases[] = {
        {m_home.file("missing"), ENOENT},
        {m_home.file("plain"), EACCES},
        {m_home.path(), EACCES},
        // Found and executable, but exec fails: reported from the started process.
        {m_home.file("no-interpreter"), ENOENT},
    };
    for (const auto& starter : kStarters) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(starter.name) + " " + c.path);
            EXPECT_EQ(testsupport::faultCodeOf([&] { starter.start(c.path, {}); }),
                      faults::codeFromSystemError(c.error));
        }
    }
}

}  // namespace
}  // namespace bravik::platform
