// resource_module.h - a program's strings, menus, dialogs, version fields and pictures, with the
// language satellite that may replace any of them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "common/locale.h"
#include "common/settings.h"

namespace bravik::resources {

// A file compiled into a program next to its resource text, named as the resource text names it.
struct EmbeddedFile {
    std::string_view name;
    std::span<const unsigned char> bytes;
};

// What bravik_add_resources() compiles into a program: its resource file and every picture file
// that names. The data is static and outlives every ResourceModule.
struct ResourceData {
    std::string_view xml;
    std::span<const EmbeddedFile> files;
};

// A resource file (the program's own, or a satellite of the same format):
//
//   <resources>
//     <string id="300" name="UnexpectedError">Unexpected error.</string>
//     <menu id="100" name="MainMenu">
//       <popup text="Menu"><item id="40001" name="Edit" text="Edit"/><separator/></popup>
//     </menu>
//     <dialog id="200" name="EditTask" caption="Edit Task">
//       <control id="1001" name="NameLabel" text="Name:"/>
//     </dialog>
//     <version><field name="FileVersion">0.1.0</field></version>
//     <picture id="130" name="AlarmPicture" file="alarm.png"/>
//   </resources>
//
// Ids are decimal numbers 0-65535, unique per kind. Unknown elements or attributes, a missing
// id and a repeated id make the whole file invalid. A picture's file is relative to the folder
// of the resource file (for the program's own file: the embedded file of that name). The name of
// an entry is the build's business (the resource compiler, resources/compiler/, makes the ids
// header from it and checks it); the module accepts it and does not look at it.
//
// A satellite is named after the program's module path: "<module>.<tag>.mui". The tag is the
// language id in 4 lowercase hex digits ("bravikmc.0407.mui"), the abbreviated language name in
// 3 capital letters ("bravikm.DEU.mui"), or both in that order ("shared.0407.DEU.mui"); a file
// with both serves the programs that look for either, which is how the shared strings' satellites
// are named. A program looks for the one tag that its SatelliteTag gives.

struct MenuItem {
    enum class Kind { Command, Popup, Separator };
    Kind kind = Kind::Command;
    unsigned id = 0;              // Command
    std::string text;             // Command, Popup
    std::vector<MenuItem> items;  // Popup
};

struct Menu {
    std::vector<MenuItem> items;
};

struct DialogControl {
    unsigned id = 0;
    std::string text;
};

struct Dialog {
    std::string caption;
    std::vector<DialogControl> controls;

    // The control's text, or nullptr when the dialog has no control with that id.
    const std::string* controlText(unsigned id) const;
};

// How a program names its satellites after its module path.
enum class SatelliteTag {
    LanguageIdHex,            // "<module>.0407.mui": the id in 4 lowercase hex digits
    AbbreviatedLanguageName,  // "<module>.DEU.mui": locale::abbreviatedLanguageName()
};

// A language id as the files named after it carry it: 4 lowercase hex digits ("0407"), as in
// satellites of SatelliteTag::LanguageIdHex and the console's help pages.
std::string languageIdTag(locale::LangId id);

// The text of every lookup that finds nothing.
inline constexpr std::string_view kResourceNotFound = "<resource not found>";

class ResourceCatalogue;

// A program's resources: its own, compiled in, and at most one current language satellite, which
// is looked at first. A satellite may hold any subset; a menu, dialog or picture it holds replaces
// the program's own as a whole. The programs are single-threaded, and so is the module.
//
// What a lookup returns from the own resources stays valid as long as the module. What it returns
// from the satellite stays valid until the next loadSatellite() that changes the language: the
// replaced satellite is freed then, so callers copy a text they keep.
class ResourceModule {
public:
    // modulePath: the program's file (platform::modulePath()); satellites are named after it.
    // An empty path means no satellite is ever found. Throws faults::COMFault when own is not a
    // valid resource file.
    ResourceModule(const ResourceData& own, std::string modulePath, SatelliteTag tag);
    ~ResourceModule();
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    // Makes the satellite of the language current and frees the one it replaces. True when it is
    // current afterwards, at once when id is already the current language (1033 at first, which
    // the own resources are). False when its file cannot be read or is not a valid resource
    // file; nothing changes then.
    // With SatelliteTag::AbbreviatedLanguageName, throws faults::W32Fault when the language has
    // no abbreviated name.
    bool loadSatellite(locale::LangId id);

    // modulePath + "." + tag + ".mui".
    std::string satellitePath(locale::LangId id) const;

    // The languages whose satellites are among fileNames, the names of the files (not folders)
    // in the folder of the module path: each name that satellitePath() gives a language, and
    // 1033, the own resources' language; ascending, without duplicates. Only the language id
    // leads back from a name to a language: a module of SatelliteTag::AbbreviatedLanguageName,
    // like one without a module path, finds 1033 alone.
    std::vector<locale::LangId> satelliteLanguages(std::span<const std::string> fileNames) const;

    locale::LangId languageId() const { return m_languageId; }
    const std::string& modulePath() const { return m_modulePath; }

    // Satellite first, then the own resources; kResourceNotFound when neither has it.
    const std::string& string(unsigned id) const;
    // Satellite first, then the own resources; nullptr when neither has it.
    const Menu* menu(unsigned id) const;
    const Dialog* dialog(unsigned id) const;
    const std::string* versionField(std::string_view name) const;
    // The picture file's bytes; empty when neither has the picture.
    std::span<const unsigned char> picture(unsigned id) const;

    // The module that loadString() uses. A program's main() builds its module and installs it
    // before anything loads a string; nothing is installed until then, and no module is made on
    // first use. Returns the one installed before; the caller keeps the module alive while it is
    // installed (a module that goes uninstalls itself).
    static ResourceModule* install(ResourceModule* module);
    static ResourceModule* current();

private:
    std::unique_ptr<const ResourceCatalogue> m_own;
    std::string m_modulePath;
    SatelliteTag m_tag;
    std::unique_ptr<const ResourceCatalogue> m_satellite;  // the current language's, if any
    locale::LangId m_languageId = locale::kEnglishUnitedStates;
};

// A module that is installed for its lifetime, as tests use it; the one installed before is
// installed again afterwards.
class ScopedResourceModule {
public:
    explicit ScopedResourceModule(const ResourceData& own, std::string modulePath = {},
                                  SatelliteTag tag = SatelliteTag::LanguageIdHex);
    ~ScopedResourceModule();
    ScopedResourceModule(const ScopedResourceModule&) = delete;
    ScopedResourceModule& operator=(const ScopedResourceModule&) = delete;

    ResourceModule& module() { return m_module; }

private:
    ResourceModule m_module;
    ResourceModule* m_previous;
};

// The string of the installed module; kResourceNotFound when none is installed. The reference
// is valid as long as ResourceModule::string()'s.
const std::string& loadString(unsigned id);

// Words a faults::MessageFault with the strings of module, which must outlive the wording: its
// message formatted with its inserts, or the message as it stands when they do not fit it.
faults::Wording wordingOf(const ResourceModule& module);

// The interface language of the console and the reminder: the low 16 bits of "langid"
// (a DWORD under HKEY_LOCAL_MACHINE kBravikKey), or the user's default language when the value
// is absent, not a DWORD, or 0.
locale::LangId selectStartupLanguage(const settings::Reader& reader);

}  // namespace bravik::resources
