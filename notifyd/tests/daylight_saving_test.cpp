// daylight_saving_test.cpp - the scheduler and the notification service as real processes in
// Europe/Berlin, with the clock set by libfaketime just before each change of the clocks: the
// task runs once and the next wake-up stays registered.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "notifyd/tests/service_process.h"
#include "platform/notification_client.h"
#include "platform/notification_socket.h"
#include "platform/wall_clock.h"
#include "testsupport/eventually.h"
#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

extern char** environ;

namespace bravik {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class DaylightSavingTest : public testing::Test {
protected:
    void SetUp() override {
        if (access(kFakeTime, R_OK) != 0) {
            GTEST_SKIP() << "libfaketime is not installed";
        }
    }

    ~DaylightSavingTest() override {
        if (m_service > 0) {
            kill(m_service, SIGTERM);
            waitpid(m_service, nullptr, 0);
        }
    }

    // The environment of both programs: Berlin, and a clock that reads the UTC time given
    // (fields) now and runs on from there.
    void setClock(const platform::LocalDateTime& utc) {
        const std::time_t offset = platform::fieldsAsUtc(utc) - std::time(nullptr);
        m_environment = {
            "TZ=Europe/Berlin",
            "LD_PRELOAD=" + std::string(kFakeTime),
            "FAKETIME=" + std::string(offset < 0 ? "" : "+") + std::to_string(offset),
            "BRAVIK_RECORD_FILE=" + m_home.file("record"),
            "BRAVIK_NOTIFYD=" NOTIFYD_PATH,
            // The sanitizer runtime wants to come first; libfaketime only wraps clock calls.
            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0",
        };
    }

    void writeTask(const std::string& schedule) {
        m_home.write(".local/share/Bravik Tasks/Half past.task",
                     "<?xml version=\"1.0\"?>\n<task appname=\"" RECORDER_PATH
                     "\" cmd=\"ran\"><schedules>" +
                         schedule + "</schedules></task>\n");
    }

    void startService() {
        // The test's own variables come first: a lookup takes the first of a name, and the
        // inherited environment may hold another ASAN_OPTIONS.
        std::vector<std::string> variables = m_environment;
        for (char** variable = environ; *variable; ++variable) {
            variables.emplace_back(*variable);
        }
        std::vector<char*> envp;
        for (auto& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        m_service = notifyd::startServiceProcess(m_home.file("notifyd.log"), envp.data());
        ASSERT_GT(m_service, 0);
        ASSERT_TRUE(
            testsupport::eventually([&] { return countOf(serviceLog(), " started; ") > 0; }, 8s))
            << serviceLog();
    }

    // A pass as the console starts one.
    void runPass() {
        EXPECT_EQ(testsupport::runProgram(BRAVIKM_PATH, {}, m_home.path(), m_environment).exitCode,
                  0);
    }

    std::string serviceLog() const { return contents(m_home.file("notifyd.log")); }
    std::size_t runs() const { return countOf(contents(m_home.file("record")), "ran\n"); }
    std::size_t passes() const { return countOf(serviceLog(), "(" BRAVIKM_PATH ")"); }

    // Runs the case: the clock at startUtc, the task due once within seconds; then the time
    // entry left is for nextLocal.
    void expectOneRun(const platform::LocalDateTime& startUtc,
                      const platform::LocalDateTime& nextLocal) {
        writeTask(R"(<schedule minutes="30"/>)");
        setClock(startUtc);
        startService();
        runPass();
        ASSERT_TRUE(testsupport::eventually([&] { return runs() >= 1; }, 30s)) << serviceLog();
        // Time for a second run or a loop of passes to show itself.
        std::this_thread::sleep_for(3s);
        EXPECT_EQ(runs(), 1u) << serviceLog();
        EXPECT_LE(passes(), 2u) << "the wake-up that ran the task, at most one more\n"
                                << serviceLog();
        std::vector<platform::LocalDateTime> times;
        for (const auto& entry : platform::NotificationClient().list()) {
            if (entry.trigger == platform::TriggerType::Time) {
                EXPECT_EQ(entry.program, BRAVIKM_PATH);
                times.push_back(entry.start);
            }
        }
        EXPECT_EQ(times, std::vector<platform::LocalDateTime>{nextLocal}) << serviceLog();
    }

    testsupport::TempHome m_home;
    std::vector<std::string> m_environment;
    pid_t m_service = 0;
};

}  // namespace

TEST_F(DaylightSavingTest, InTheSecondInstanceOfTheRepeatedHourTheTaskRunsOnceAtItsTime) {
    // 02:29:50 CET (UTC+1) on 2027-10-31, the second time the clock reads 02:29:50 that night:
    // the pass registers 02:30, which is the one ten seconds ahead, not the one an hour ago.
    expectOneRun({2027, 10, 31, 1, 29, 50}, {2027, 10, 31, 3, 30, 0});
}

TEST_F(DaylightSavingTest, AnOccurrenceInTheGapRunsOnceWhenTheGapEnds) {
    // 01:59:50 CET on 2027-03-28, when the clocks go from 02:00 to 03:00: 02:30 never comes,
    // and the task runs at 03:00 CEST for it.
    expectOneRun({2027, 3, 28, 0, 59, 50}, {2027, 3, 28, 3, 30, 0});
}

}  // namespace bravik
