// resource_module_test.cpp - own resources, language satellites, loadString and the start-up
// language. The programs' own resources are tested in resources/tests/.
#include "common/resource_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/faults.h"
#include "testsupport/temp_home.h"

namespace bravik::resources {
namespace {

// The two ids lie on either side of the built-in 0x0409, which the tests for ascending order of
// languages rely on.
constexpr locale::LangId kGerman = 0x0407;
constexpr locale::LangId kFrench = 0x040c;

// Every kind of entry, most with the names that the build reads.
constexpr std::string_view kOwnXml = R"(<?xml version="1.0"?>
<resources>
  <string id="1" name="One">One</string>
  <string id="2">Two</string>
  <menu id="100" name="Main">
    <popup text="Menu">
      <item id="40001" name="Edit" text="Edit"/>
      <separator/>
      <popup text="More"><item id="40002" text="Deeper"/></popup>
    </popup>
  </menu>
  <dialog id="200" name="EditTask" caption="Edit Task">
    <control id="1001" name="NameLabel" text="Name:"/>
  </dialog>
  <version>
    <field name="FileDescription">Sample</field>
    <field name="FileVersion">0.1.0</field>
  </version>
  <picture id="130" name="Alarm" file="alarm.png"/>
</resources>
)";
// The trailing zero byte belongs to the picture, so its length has to travel with it; treating the
// data as a C string would cut it off.
const unsigned char kAlarmPicture[] = {0x89, 'P', 'N', 'G', 0};
// The name must match the file attribute of picture 130 in the XML above. A picture whose file is
// not in this list makes the module's constructor throw.
const EmbeddedFile kOwnFiles[] = {{"alarm.png", kAlarmPicture}};
const ResourceData kOwn{kOwnXml, kOwnFiles};

// A German satellite holding a subset: string 1, the menu, one version field, the picture.
constexpr const char* kGermanXml = R"(<?xml version="1.0"?>
<resources>
  <string id="1">Eins</string>
  <menu id="100"><popup text="Menü"><item id="40001" text="Bearbeiten"/></popup></menu>
  <version><field name="FileDescription">Beispiel</field></version>
  <picture id="130" file="pics/wecker.png"/>
</resources>
)";

// std::span has no operator==, so the tests copy the bytes into vectors to compare their contents.
std::vector<unsigned char> bytesOf(std::span<const unsigned char> span) {
    return {span.begin(), span.end()};
}

// GoogleTest builds a new fixture object for each test, so each one has its own m_home and must
// write the satellites it needs.
class ResourceModuleTest : public ::testing::Test {
protected:
    // The fake program's file; its satellites are written next to it.
    std::string modulePath() const { return m_home.file("app/prog"); }
    // The tag goes between the program's file name and ".mui", giving for example "prog.0407.mui".
    // Tests pass the tag as text, so the file names here do not depend on satellitePath.
    void writeSatellite(const std::string& tag, const std::string& content) const {
        m_home.write("app/prog." + tag + ".mui", content);
    }

    testsupport::TempHome m_home;
};

TEST_F(ResourceModuleTest, OwnResourcesWithoutSatellite) {
    ResourceModule module(kOwn, modulePath(), SatelliteTag::LanguageIdHex);
    EXPECT_EQ(module.languageId(), locale::kEnglishUnitedStates);
    EXPECT_EQ(module.string(1), "One");
    // A missing string yields a visible placeholder, while a missing menu, dialog or version field
    // yields a null pointer and a missing picture an empty span. Only string() results can be used
    // without a check.
    EXPECT_EQ(module.string(999), "<resource not found>");

    const Menu* menu = module.menu(100);
    ASSERT_NE(menu, nullptr);
    // The sizes are asserted before indexing, so a wrong count ends the test instead of reading
    // past the vector.
    ASSERT_EQ(menu->items.size(), 1u);
    const MenuItem& popup = menu->items[0];
    EXPECT_EQ(popup.kind, MenuItem::Kind::Popup);
    EXPECT_EQ(popup.text, "Menu");
    ASSERT_EQ(popup.items.size(), 3u);
    EXPECT_EQ(popup.items[0].kind, MenuItem::Kind::Command);
    EXPECT_EQ(popup.items[0].id, 40001u);
    EXPECT_EQ(popup.items[0].text, "Edit");
    EXPECT_EQ(popup.items[1].kind, MenuItem::Kind::Separator);
    // The third entry is the nested popup: items keep the order of the XML, and the separator
    // takes up a place of its own.
    ASSERT_EQ(popup.items[2].items.size(), 1u);
    EXPECT_EQ(popup.items[2].items[0].id, 40002u);
    EXPECT_EQ(module.menu(101), nullptr);

    const Dialog* dialog = module.dialog(200);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Edit Task");
    ASSERT_NE(dialog->controlText(1001), nullptr);
    EXPECT_EQ(*dialog->controlText(1001), "Name:");
    EXPECT_EQ(dialog->controlText(1002), nullptr);

    ASSERT_NE(module.versionField("FileVersion"), nullptr);
    EXPECT_EQ(*module.versionField("FileVersion"), "0.1.0");
    EXPECT_EQ(module.versionField("Translated"), nullptr);
    EXPECT_EQ(bytesOf(module.picture(130)), bytesOf(kAlarmPicture));
    EXPECT_TRUE(module.picture(131).empty());
}

// The lookup falls back per entry, and for version data per field. The satellite has string 1 but
// not 2, and FileDescription but not FileVersion, so one language switch leaves a mixture of
// German and built-in texts.
TEST_F(ResourceModuleTest, SatelliteIsPreferredAndOwnResourcesFillTheGaps) {
    writeSatellite("0407", kGermanXml);
    // The length 7 keeps the zero byte after WECKER; without it the string constructor would stop
    // at six characters.
    m_home.write("app/pics/wecker.png", std::string("WECKER\0", 7));
    ResourceModule module(kOwn, modulePath(), SatelliteTag::LanguageIdHex);

    ASSERT_TRUE(module.loadSatellite(kGerman));
    EXPECT_EQ(module.languageId(), kGerman);
    EXPECT_EQ(module.string(1), "Eins");
    EXPECT_EQ(module.string(2), "Two");
    // The placeholder appears only after both the satellite and the own resources have been
    // searched.
    EXPECT_EQ(module.string(999), "<resource not found>");
    ASSERT_NE(module.menu(100), nullptr);
    EXPECT_EQ(module.menu(100)->items.at(0).text, "Menü");
    ASSERT_NE(module.dialog(200), nullptr);
    EXPECT_EQ(module.dialog(200)->caption, "Edit Task");
    EXPECT_EQ(*module.versionField("FileDescription"), "Beispiel");
    EXPECT_EQ(*module.versionField("FileVersion"), "0.1.0");
    // The satellite's picture file is found relative to the satellite's folder.
    const std::string wecker("WECKER\0", 7);
    EXPECT_EQ(bytesOf(module.picture(130)),
              std::vector<unsigned char>(wecker.begin(), wecker.end()));

    // Asking again for the current language reads nothing, even when the file has gone.
    std::filesystem::remove(modulePath() + ".0407.mui");
    EXPECT_TRUE(module.loadSatellite(kGerman));
    EXPECT_EQ(module.string(1), "Eins");
}

TEST_F(ResourceModuleTest, ReplacedSatelliteIsNotKept) {
    writeSatellite("0407", "<resources><string id=\"1\">Eins</string></resources>");
    writeSatellite("040c", "<resources><string id=\"1\">Un</string></resources>");
    ResourceModule module(kOwn, modulePath(), SatelliteTag::LanguageIdHex);
    // The reference is taken from the own resources before any satellite is loaded and is read
    // again at the end. A text that comes from a satellite must not be held this way, since that
    // satellite is let go when another replaces it.
    const std::string& own = module.string(2);
    ASSERT_TRUE(module.loadSatellite(kGerman));
    EXPECT_EQ(module.string(1), "Eins");

    // A successful load replaces the German satellite completely; the lookup does not run through
    // a chain of the languages loaded so far.
    ASSERT_TRUE(module.loadSatellite(kFrench));
    EXPECT_EQ(module.languageId(), kFrench);
    EXPECT_EQ(module.string(1), "Un");
    // Going back reads the file again: the German satellite was let go, not cached.
    writeSatellite("0407", "<resources><string id=\"1\">Eins!</string></resources>");
    ASSERT_TRUE(module.loadSatellite(kGerman));
    EXPECT_EQ(module.string(1), "Eins!");
    // Texts of the own resources stay valid across satellites.
    EXPECT_EQ(own, "Two");
}

// Loading is all or nothing. Several rows hold a readable string 1 before or beside the mistake,
// and a loader that took over entries while parsing would show "Eins". The id 65536 is refused
// because it is one more than 16 bits can hold.
TEST_F(ResourceModuleTest, UnusableSatelliteChangesNothing) {
    const struct {
        const char* name;
        const char* content;  // nullptr: no file
    } kCases[] = {
        {"missing", nullptr},
        {"not XML", "<resources><string id=\"1\">Eins</resources>"},
        {"empty file", ""},
        {"other root", "<strings><string id=\"1\">Eins</string></strings>"},
        {"unknown element",
         "<resources><string id=\"1\">Eins</string><icon id=\"1\"/></resources>"},
        {"unknown attribute", "<resources><string id=\"1\" lang=\"de\">Eins</string></resources>"},
        {"repeated id",
         "<resources><string id=\"1\">Eins</string><string id=\"1\">1</string></resources>"},
        {"id not a number", "<resources><string id=\"x1\">Eins</string></resources>"},
        {"id too large", "<resources><string id=\"65536\">Eins</string></resources>"},
        {"no id", "<resources><string>Eins</string></resources>"},
        {"element in a string", "<resources><string id=\"1\">Ei<b>ns</b></string></resources>"},
        {"item without text", "<resources><menu id=\"100\"><item id=\"1\"/></menu></resources>"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A loaded French satellite must survive the failed attempt untouched.
        writeSatellite("040c", "<resources><string id=\"2\">Deux</string></resources>");
        // The folder is shared by the rows of this test, so the previous row's file has to go.
        // filesystem::remove returns false for a file that does not exist and does not throw,
        // which covers the first row.
        std::filesystem::remove(modulePath() + ".0407.mui");
        if (c.content) {
            writeSatellite("0407", c.content);
        }
        // A new module for each row keeps a satellite loaded in one row from affecting the next.
        ResourceModule module(kOwn, modulePath(), SatelliteTag::LanguageIdHex);
        ASSERT_TRUE(module.loadSatellite(kFrench));

        EXPECT_FALSE(module.loadSatellite(kGerman));
        EXPECT_EQ(module.languageId(), kFrench);
        // String 1 is absent from the French satellite, so "One" proves that nothing of the
        // rejected German file came through.
        EXPECT_EQ(module.string(1), "One");
        EXPECT_EQ(module.string(2), "Deux");
    }
}

TEST_F(ResourceModuleTest, BuiltInLanguageLoadsNoSatellite) {
    // This file is valid and correctly named, so "Wrong" would appear if the module opened it.
    // Asking for the built-in language succeeds without looking for a file.
    writeSatellite("0409", "<resources><string id=\"1\">Wrong</string></resources>");
    ResourceModule module(kOwn, modulePath(), SatelliteTag::LanguageIdHex);
    EXPECT_TRUE(module.loadSatellite(locale::kEnglishUnitedStates));
    EXPECT_EQ(module.string(1), "One");
}

// The tag style is fixed when the module is built. French 0x040c is padded to four lowercase hex
// digits, while the other style takes the abbreviated language name, so German 0x0407 becomes
// "DEU".
TEST_F(ResourceModuleTest, SatelliteNamesFollowTheProgramsTag) {
    ResourceModule console(kOwn, modulePath(), SatelliteTag::LanguageIdHex);
    EXPECT_EQ(console.satellitePath(kFrench), modulePath() + ".040c.mui");

    writeSatellite("DEU", "<resources><string id=\"1\">Eins</string></resources>");
    ResourceModule scheduler(kOwn, modulePath(), SatelliteTag::AbbreviatedLanguageName);
    EXPECT_EQ(scheduler.satellitePath(kGerman), modulePath() + ".DEU.mui");
    ASSERT_TRUE(scheduler.loadSatellite(kGerman));
    EXPECT_EQ(scheduler.string(1), "Eins");

    // Without a module path there is nowhere to look.
    ResourceModule pathless(kOwn, "", SatelliteTag::LanguageIdHex);
    // With an empty path the load fails by returning false; the module itself remains usable with
    // its own resources.
    EXPECT_FALSE(pathless.loadSatellite(kGerman));
}

TEST_F(ResourceModuleTest, SatelliteLanguagesAreReadFromTheNamesSatellitePathGives) {
    const ResourceModule console(kOwn, modulePath(), SatelliteTag::LanguageIdHex);
    const struct {
        const char* name;
        std::optional<locale::LangId> language;  // none: not a satellite of this program
    } kCases[] = {
        {"prog.0407.mui", kGerman},  // the id in 4 lowercase hex digits
        {"prog.040c.mui", kFrench},  // with a letter
        {"prog.ffff.mui", 0xffff},   // the highest id
        {"prog.407.mui", {}},        // three digits
        {"prog.0x407.mui", {}},      // a prefix
        {"prog.04100.mui", {}},      // five digits
        {"prog.041g.mui", {}},       // not hex
        {"prog.040C.mui", {}},       // capitals: satellitePath writes lowercase
        {"prog.0407.DEU.mui", {}},   // both parts: this program looks for the id alone
        {"prog.DEU.mui", {}},        // the other tag
        {"prog.0413.txt", {}},       // not a satellite
        {"prog.0413.mui.bak", {}},   // a copy
        {"prog..mui", {}},           // no tag
        {"other.0413.mui", {}},      // another program's
        {"xprog.0413.mui", {}},      // a program whose name ends like this one's
        {"prog.0413.mui/", {}},      // not a file name
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The built-in language is expected in each row, even when the name is not a satellite's.
        std::vector<locale::LangId> expected{locale::kEnglishUnitedStates};
        if (c.language) {
            expected.push_back(*c.language);
            // Sorting matters because German 0x0407 belongs before the built-in 0x0409, while
            // 0x040c and 0xffff come after it.
            std::sort(expected.begin(), expected.end());
            // The rule is satellitePath's, read backwards.
            EXPECT_EQ(console.satellitePath(*c.language), m_home.file("app/") + c.name);
        }
        // The function works on the names it is given and needs no files, as none are written in
        // this test.
        EXPECT_EQ(console.satelliteLanguages(std::vector<std::string>{c.name}), expected);
    }

    // Ascending, each once, the own language always among them.
    const std::vector<std::string> names{"prog.040c.mui", "prog.0409.mui", "prog.0407.mui",
                                         "prog.040c.mui"};
    // Four names give three languages: 040c is listed twice, and 0409 is already present as the
    // built-in language.
    EXPECT_EQ(console.satelliteLanguages(names),
              (std::vector<locale::LangId>{kGerman, locale::kEnglishUnitedStates, kFrench}));
    EXPECT_EQ(console.satelliteLanguages({}),
              std::vector<locale::LangId>{locale::kEnglishUnitedStates});

    // The abbreviated names do not lead back to an id; without a path nothing is a satellite.
    const ResourceModule scheduler(kOwn, modulePath(), SatelliteTag::AbbreviatedLanguageName);
    const ResourceModule pathless(kOwn, "", SatelliteTag::LanguageIdHex);
    // ".0407.mui" is what an empty module path followed by a tag would spell. The pathless module
    // must refuse it nevertheless, so an empty path needs its own check.
    const std::vector<std::string> both{"prog.DEU.mui", "prog.0407.mui", ".0407.mui"};
    for (const ResourceModule* module : {&scheduler, &pathless}) {
        EXPECT_EQ(module->satelliteLanguages(both),
                  std::vector<locale::LangId>{locale::kEnglishUnitedStates});
    }
}

// Faulty own resources throw, whereas a faulty satellite only makes loadSatellite return false: a
// module can do without a satellite but has nothing below its own resources. The first case is
// broken XML; the second is well formed but names a picture file that is not in the list.
TEST(ResourceModuleOwnTest, InvalidOwnResourcesThrow) {
    const ResourceData kCases[] = {
        {"<resources><string id=\"1\">One</resources>", {}},
        {"<resources><picture id=\"1\" file=\"absent.png\"/></resources>", {}},
    };
    for (const auto& own : kCases) {
        SCOPED_TRACE(own.xml);
        EXPECT_THROW(ResourceModule(own, "", SatelliteTag::LanguageIdHex), faults::COMFault);
    }
}

TEST(LoadStringTest, UsesTheInstalledModule) {
    // The current module is global state. The checks below hold only if no earlier test has left
    // one installed.
    ASSERT_EQ(ResourceModule::current(), nullptr);
    EXPECT_EQ(loadString(1), "<resource not found>");
    {
        // Scoped modules nest like a stack: the end of a scope brings back the module that was
        // current before it, so they must end in the reverse order of their creation.
        ScopedResourceModule outer(kOwn);
        EXPECT_EQ(ResourceModule::current(), &outer.module());
        EXPECT_EQ(loadString(1), "One");
        {
            ScopedResourceModule inner(
                ResourceData{"<resources><string id=\"300\">Oops</string>"
                             "</resources>",
                             {}});
            EXPECT_EQ(loadString(300), "Oops");
            // The inner module hides the outer one completely. String 1 exists in the outer
            // module, but lookups do not pass through to it.
            EXPECT_EQ(loadString(1), "<resource not found>");
        }
        EXPECT_EQ(loadString(1), "One");
    }
    EXPECT_EQ(ResourceModule::current(), nullptr);
    EXPECT_EQ(loadString(1), "<resource not found>");

    // A module that goes while installed uninstalls itself.
    {
        ResourceModule module(kOwn, "", SatelliteTag::LanguageIdHex);
        // install() takes a plain pointer and the caller keeps ownership. Because the module
        // clears the current pointer when it is destroyed, loadString is not left with a dangling
        // one.
        ResourceModule::install(&module);
        EXPECT_EQ(loadString(1), "One");
    }
    EXPECT_EQ(ResourceModule::current(), nullptr);
}

// Holds "langid" only, as the settings store would, under the Bravik key of the machine hive.
class LangIdReader : public settings::Reader {
public:
    explicit LangIdReader(std::optional<settings::Value> value) : m_value(std::move(value)) {}
    std::optional<settings::Value> read(settings::Hive hive, std::string_view key,
                                        std::string_view name) const override {
        // Only this exact combination of hive, key and name is answered. If the start-up code
        // asked elsewhere, it would find nothing and the rows expecting German would turn out
        // French.
        if (hive != settings::Hive::LocalMachine || key != settings::kBravikKey ||
            name != settings::kLanguageId) {
            return std::nullopt;
        }
        return m_value;
    }

private:
    std::optional<settings::Value> m_value;
};

// Only the low 16 bits count: 0x00090407 gives 0x0407, while 0x00010000 gives 0 and so falls back
// to the user's default. The type must be Dword as well. The text "1031" and the bytes 07 04 00 00
// would both spell 0x0407 but are refused.
TEST(StartupLanguageTest, LangIdOrTheUsersDefault) {
    // The default is set to French, which no stored value in the table names, so a fallback can be
    // told apart from a value that was read.
    testsupport::ScopedEnvironment language("LC_ALL", "fr_FR.UTF-8");  // default: 0x040c
    const struct {
        const char* name;
        std::optional<settings::Value> value;
        locale::LangId expected;
    } kCases[] = {
        {"absent", std::nullopt, kFrench},
        {"German", settings::Value::dword(0x0407), kGerman},
        {"high bits ignored", settings::Value::dword(0x00090407), kGerman},
        {"zero", settings::Value::dword(0), kFrench},
        {"zero in the low bits", settings::Value::dword(0x00010000), kFrench},
        {"stored as a string", settings::Value::string("1031"), kFrench},
        {"binary of four bytes", settings::Value::binary({0x07, 0x04, 0, 0}), kFrench},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectStartupLanguage(LangIdReader(c.value)), c.expected);
    }
}

}  // namespace
}  // namespace bravik::resources
