// resources_test.cpp - the programs' compiled-in resources, their ids, the shared strings in every
// program and its German satellite, and the embedding of resource files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/resource_module.h"
#include "resources/bravikm_ids.h"
#include "resources/bravikm_resources.h"
#include "resources/bravikmc_ids.h"
#include "resources/bravikmc_resources.h"
#include "resources/resource-sample_ids.h"
#include "resources/resource-sample_resources.h"
#include "resources/shared_ids.h"
#include "resources/shared_resources.h"

namespace bravik::resources {
namespace {

// The tests open resource modules on the data compiled into the programs, into the sample and into
// the shared table, and compare what a module returns with texts, ids and bytes written out here.
// kSharedStrings and programCases() supply the expected English texts, which the English and the
// German tests both walk, so a string added there is checked in both. An empty module path goes
// with the compiled-in checks; the German test passes a real path and loads a satellite first.
// insertMarkers() lets that test compare a translation with its English text without knowing the
// wording.
constexpr locale::LangId kGerman = 0x0407;

// Copies the view into a vector because std::span has no operator== for EXPECT_EQ to use.
std::vector<unsigned char> bytesOf(std::span<const unsigned char> span) {
    return {span.begin(), span.end()};
}

// The insert markers of a message ("%1", "%2!i!", "%n"), sorted, to compare translations.
std::vector<std::string> insertMarkers(const std::string& text) {
    // The bounds check lets callers ask about a position past the end. The cast is needed because
    // std::isdigit is undefined for negative values, which the bytes of UTF-8 text can be as plain
    // char.
    const auto isDigitAt = [&text](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    std::vector<std::string> markers;
    for (std::size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i)) {
        // A marker takes two characters, or one when the percent sign ends the text. "%%" is thus
        // one marker, and its second sign does not start another.
        std::size_t end = std::min(i + 2, text.size());
        if (isDigitAt(i + 1)) {
            // A second digit belongs to the number, so "%12" is one marker and not "%1" followed
            // by text.
            end += isDigitAt(end) ? 1 : 0;
            if (end < text.size() && text[end] == '!') {
                // Takes the format up to its closing mark: in "%2!i!" end is 2, the closing mark
                // is at 4, and end becomes 5. Without a closing mark find gives npos, and the
                // minimum makes the marker run to the end of the text.
                end = std::min(text.find('!', end + 1), text.size() - 1) + 1;
            }
        }
        markers.push_back(text.substr(i, end - i));
        i = end;
    }
    // A translation may put its inserts in another order, so order is dropped but repeats are
    // kept: "%1%n%2%n" gives "%1", "%2", "%n", "%n".
    std::sort(markers.begin(), markers.end());
    return markers;
}

// The strings that every program holds, by their generated names.
const std::vector<std::pair<unsigned, const char*>> kSharedStrings = {
    {ids::shared::kNoDocumentsFolder, "The common repository for documents was not found"},
    {ids::shared::kTemplates, "Templates"},
    {ids::shared::kBadTaskName, "A task name can't contain '/'."},
    {ids::shared::kTaskNameWithNul, "A task name can't contain a NUL character."},
    {ids::shared::kProgramNameNotStorable,
     "The program name holds %1, a character that a task file cannot hold."},
    {ids::shared::kCommandLineNotStorable,
     "The command line holds %1, a character that a task file cannot hold."},
    {ids::shared::kMessageNotStorable,
     "The message holds %1, a character that a task file cannot hold."},
    {ids::shared::kSoundNotStorable,
     "The sound holds %1, a character that a task file cannot hold."},
};

// What the tests expect of one program. The field tag selects the form of satellite name the
// module looks for, and satelliteTag spells out the tag expected in the file name; the two must
// agree.
struct ProgramCase {
    const char* program;
    const ResourceData& (*resources)();
    SatelliteTag tag;
    const char* satelliteTag;
    std::vector<std::pair<unsigned, const char*>> strings;  // the program's own
};

std::vector<ProgramCase> programCases() {
    namespace m = ids::bravikm;
    namespace mc = ids::bravikmc;
    return {
        {"bravikm",
         bravikmResources,
         SatelliteTag::AbbreviatedLanguageName,
         "DEU",
         {{m::kUnexpectedError, "Unexpected error."},
          {m::kExecutionFailed, "Application execution failed %1"},
          {m::kCannotLoadTask, "Can't load task '%1', %2"},
          {m::kCannotRemoveNotification, "Can't remove previous user notification %1"},
          {m::kCannotExecuteTask, "Can't execute task '%1'%nappname: %2%ncmdline: %3%n%4"},
          {m::kStoreSetAside, "Damaged database '%1' was set aside as '%2' and made anew, %3"}}},
        {"bravikmc",
         bravikmcResources,
         SatelliteTag::LanguageIdHex,
         "0407",
         {{mc::kAlarmNameFormat, "Alarm %1!i!"}, {mc::kTaskNameFormat, "Task %1!i!"}}},
    };
}

// Compares generated constants with literal numbers, since checks that go through the names would
// still pass after a renumbering.
TEST(ProgramResourcesTest, IdsKeepTheirNumbers) {
    // Numbers that the scheduler log and the task store show users and tests refer to.
    EXPECT_EQ(ids::bravikm::kUnexpectedError, 300u);
    EXPECT_EQ(ids::bravikmc::kAlarmNameFormat, 270u);
    EXPECT_EQ(ids::shared::kNoDocumentsFolder, 144u);
    EXPECT_EQ(ids::shared::kTemplates, 255u);
    EXPECT_EQ(ids::shared::kBadTaskName, 273u);
    EXPECT_EQ(ids::shared::kTaskNameWithNul, 274u);
    // A program's ids name the shared strings too.
    EXPECT_EQ(ids::bravikm::kBadTaskName, ids::shared::kBadTaskName);
    EXPECT_EQ(ids::resource_sample::kTemplates, ids::shared::kTemplates);
}

TEST(ProgramResourcesTest, IdsOfEveryKindFindTheirEntries) {
    namespace sample = ids::resource_sample;
    ResourceModule module(resourceSampleResources(), "", SatelliteTag::LanguageIdHex);
    const Menu* main = module.menu(sample::kMainMenu);
    const Menu* context = module.menu(sample::kContextMenu);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(context, nullptr);
    // The assertions on emptiness must come before the indexing, which is undefined on an empty
    // vector.
    ASSERT_FALSE(main->items.empty());
    ASSERT_FALSE(main->items[0].items.empty());
    EXPECT_EQ(main->items[0].items[0].id, sample::kEdit);
    EXPECT_EQ(main->items[0].items[0].text, "Edit >");
    ASSERT_FALSE(context->items.empty());
    // The same constant is found in both menus: an item that appears again keeps its number.
    EXPECT_EQ(context->items[0].id, sample::kEdit);
    const Dialog* dialog = module.dialog(sample::kEditTask);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->controlText(sample::kNameLabel), nullptr);
    EXPECT_EQ(*dialog->controlText(sample::kNameLabel), "Name:");
}

TEST(ProgramResourcesTest, CompiledInStringsSharedStringsAndVersion) {
    for (const auto& c : programCases()) {
        SCOPED_TRACE(c.program);
        ResourceModule module(c.resources(), "", c.tag);
        // The braces copy both vectors into a list that lives as long as the loop.
        for (const auto& strings : {c.strings, kSharedStrings}) {
            for (const auto& [id, text] : strings) {
                SCOPED_TRACE(id);
                EXPECT_EQ(module.string(id), text);
            }
        }
        // The field comes back as a pointer, so null must end the test before it is dereferenced.
        // The expected version is a literal and has to change with the program's version.
        ASSERT_NE(module.versionField("FileVersion"), nullptr);
        EXPECT_EQ(*module.versionField("FileVersion"), "0.1.0");
    }
}

TEST(ProgramResourcesTest, SharedTableAloneHoldsTheSharedStrings) {
    ResourceModule module(sharedResources(), "", SatelliteTag::LanguageIdHex);
    for (const auto& [id, text] : kSharedStrings) {
        SCOPED_TRACE(id);
        EXPECT_EQ(module.string(id), text);
    }
    // An id from a program's own table must be missing here, and string() reports that with
    // kResourceNotFound.
    EXPECT_EQ(module.string(ids::bravikm::kUnexpectedError), kResourceNotFound);
}

// The build copies the satellites next to the programs, where the tests run too.
TEST(ProgramResourcesTest, GermanSatellitesTranslateEveryStringAndKeepItsInserts) {
    // Resolves the running test binary through Linux's /proc, so the folder does not depend on the
    // working directory.
    const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (const auto& c : programCases()) {
        SCOPED_TRACE(c.program);
        const std::string modulePath = bin + "/" + c.program;
        ResourceModule module(c.resources(), modulePath, c.tag);
        // For bravikm this expects the module path followed by ".DEU.mui", for bravikmc
        // ".0407.mui".
        EXPECT_EQ(module.satellitePath(kGerman), modulePath + "." + c.satelliteTag + ".mui");
        ASSERT_TRUE(module.loadSatellite(kGerman));
        for (const auto& strings : {c.strings, kSharedStrings}) {
            for (const auto& [id, text] : strings) {
                SCOPED_TRACE(id);
                // Fails when the English text comes back, so a translation spelled exactly like
                // the English fails too.
                EXPECT_NE(module.string(id), text);
                // Needed besides the check above, because the not-found text also differs from the
                // English one.
                EXPECT_NE(module.string(id), kResourceNotFound);
                EXPECT_EQ(insertMarkers(module.string(id)), insertMarkers(text));
            }
        }
        EXPECT_EQ(module.string(ids::shared::kTaskNameWithNul),
                  "Ein Aufgabenname darf kein NUL-Zeichen enthalten.");
    }
}

TEST(ProgramResourcesTest, EmbeddedFilesKeepEveryByte) {
    namespace sample = ids::resource_sample;
    ResourceModule module(resourceSampleResources(), "", SatelliteTag::LanguageIdHex);
    EXPECT_EQ(module.string(sample::kSpecialCharacters), "Größe & \"Maß\" <%1>");
    // Holds the values 0 to 255 once each, so a zero byte that ended the data early or a high byte
    // that changed would show.
    std::vector<unsigned char> everyByte(256);
    for (std::size_t i = 0; i < everyByte.size(); ++i) {
        everyByte[i] = static_cast<unsigned char>(i);
    }
    EXPECT_EQ(bytesOf(module.picture(sample::kBytes)), everyByte);
    EXPECT_EQ(bytesOf(module.picture(sample::kSameBytes)), everyByte);
    EXPECT_TRUE(module.picture(2).empty());  // only named in a comment
}

}  // namespace
}  // namespace bravik::resources
