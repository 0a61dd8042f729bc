// resource_compiler.h - the build's checks of resource files and the files it makes of them: the
// ids headers, the resource files merged with the shared table, and the embedded source.
//
// A host tool of the build: it uses pugixml and the standard library only, so that it can be
// built before anything of ours. The resource format is common/resource_module.h's; the naming
// rules that the build adds are these. Every string, menu, menu item, dialog, dialog control and
// picture of a program's own resource file carries a name next to its number:
//
//     <string id="300" name="UnexpectedError">Unexpected error.</string>
//
// The name is UpperCamelCase and becomes the constant kUnexpectedError. A name is used once per
// program, except that a menu item or a dialog control may appear again with the same number. An
// id is used once per kind, except by those. Satellites refer to entries by number; a name there
// is optional and must then be the own one.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bravik::resource_compiler {

// Why the build refuses a resource file. The message starts with the path of the file.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Kind { String, Menu, Item, Dialog, Control, Picture };

// A numbered element of a resource file; the name is empty when the element has none.
struct Entry {
    Kind kind = Kind::String;
    unsigned id = 0;
    std::string name;

    bool operator==(const Entry&) const = default;
};

// "<string id=\"300\">", as messages show an entry.
std::string describe(const Entry& entry);

// The bytes of a file; throws Refused when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// What the build reads of a resource file: its numbered elements in document order (the items of
// a menu and the controls of a dialog among them) and the picture files it names, in order and
// without repeats.
struct ResourceFile {
    std::filesystem::path path;
    std::vector<Entry> entries;
    std::vector<std::string> pictures;
};

// Throws Refused when the file cannot be read, is not well-formed, or holds an entry whose id is
// not a number from 0 to 65535 or whose name is not UpperCamelCase.
ResourceFile readResourceFile(const std::filesystem::path& path);

// The own entries of a resource file, each named, names and ids used once (see above).
class Table {
public:
    // Throws Refused when an entry has no name or repeats a name or an id.
    explicit Table(const ResourceFile& file);

    const std::filesystem::path& path() const { return m_path; }
    // Distinct entries in document order.
    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* find(Kind kind, unsigned id) const;
    const Entry* findName(std::string_view name) const;

private:
    std::filesystem::path m_path;
    std::vector<Entry> m_entries;
};

// The shared table: strings only. Throws Refused otherwise.
Table sharedTable(const ResourceFile& file);

// Throws Refused when the program's table uses a number or a name of a shared string.
void checkAgainstShared(const Table& own, const Table& shared);

// Throws Refused when a satellite holds an entry that the table lacks, names one differently from
// the table, or repeats an id.
void checkSatellite(const ResourceFile& satellite, const Table& table);

// The language tag of a satellite file name "<module>.<tag>.mui": the language id in 4 lowercase
// hex digits, the abbreviated language name in 3 capital letters, or both, in this order.
struct SatelliteTag {
    std::string languageHex;   // "0407", or empty
    std::string abbreviation;  // "DEU", or empty

    // Whether a satellite of this tag serves a program that looks for the other: each part that
    // both give is the same.
    bool sameLanguage(const SatelliteTag& other) const;
};

// The tag of <module>.<tag>.mui; nothing when the name is not of that form.
std::optional<SatelliteTag> satelliteTag(std::string_view fileName, std::string_view module);

// The satellites of a module in a folder, sorted by name. Throws Refused when a file named
// <module>.*.mui does not follow the satellite rule, or, with bothParts, gives only one part.
std::vector<std::filesystem::path> findSatellites(const std::filesystem::path& folder,
                                                  std::string_view module, bool bothParts);

// The text of the ids headers.
std::string sharedIdsHeader(const Table& shared);
std::string programIdsHeader(std::string_view program, const Table& own, const Table& shared);

// The header that declares <identifier>Resources() for a program.
std::string resourcesHeader(std::string_view program);

// A file compiled in next to a resource text.
struct EmbeddedFile {
    std::string name;  // as the resource text names it
    std::filesystem::path path;
    std::vector<unsigned char> bytes;
};

// The picture files that a resource file names, read from folder unless their name is absolute.
// Throws Refused when one is not there.
std::vector<EmbeddedFile> readPictures(const ResourceFile& file,
                                       const std::filesystem::path& folder);

// The C++ source that defines <identifier>Resources() for a program; xmlPath is what its comment
// names.
std::string embeddedSource(std::string_view program, const std::filesystem::path& xmlPath,
                           std::string_view xml, std::span<const EmbeddedFile> files);

// What the build makes of the shared table or of a program's resources.
struct Compilation {
    // The files to write, by their path relative to the folder of generated files.
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    // The files that go next to the programs: "satellite <name>" (among files, in satellites/)
    // and "picture <file>" (a picture it names, relative to the resource folder).
    std::vector<std::string> besideProgram;
    std::vector<std::string> warnings;
};

// Checks <sharedFolder>/shared.xml and its satellites; makes resources/shared_ids.h and
// resources/shared_resources.h. Throws Refused.
Compilation compileShared(const std::filesystem::path& sharedFolder);

// Checks <folder>/<program>.xml against the shared table and the program's satellites against
// it; makes resources/<program>_ids.h, resources/<program>_resources.h, resources/<program>.xml
// with the shared strings, and satellites/<satellite> with the shared strings of its language.
// Throws Refused.
Compilation compileProgram(const std::string& program, const std::filesystem::path& folder,
                           const std::filesystem::path& sharedFolder);

// "bravik-notifyd" -> "bravikNotifyd".
std::string identifier(std::string_view program);

}  // namespace bravik::resource_compiler
