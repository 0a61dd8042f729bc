// bravikm_options_test.cpp - asking bravikm for its usage or version runs no pass.
#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/program_run.h"
#include "testsupport/temp_home.h"

namespace bravik::scheduler {

TEST(BravikmOptionsTest, HelpAndVersionPrintAndRunNoPass) {
    const testsupport::TempHome home;
    // A pass opens the settings store, which makes it.
    const std::string store = home.file(".config/bravik/registry.db");
    const struct {
        const char* option;
        const char* start;
    } kCases[] = {
        {"--help", "Usage: bravikm"},
        {"-h", "Usage: bravikm"},
        {"--version", "bravikm (Bravik) "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.option);
        const auto run = testsupport::runProgram(BRAVIKM_PATH, {c.option}, home.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.starts_with(c.start)) << run.out;
        EXPECT_FALSE(std::filesystem::exists(store)) << "a pass ran";
    }
    EXPECT_EQ(testsupport::runProgram(BRAVIKM_PATH, {}, home.path()).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(store)) << "without an option a pass runs";
}

}  // namespace bravik::scheduler
