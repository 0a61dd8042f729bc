// resource_compiler.cpp - reading resource files for the build, their checks, and the generated
// texts.
#include "resources/compiler/resource_compiler.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace bravik::resource_compiler {

namespace {

struct KindInfo {
    Kind kind;
    std::string_view element;
    std::string_view title;  // of its group in an ids header
};

// In the order of the groups of an ids header.
constexpr std::array<KindInfo, 6> kKinds{{
    {Kind::String, "string", "Strings"},
    {Kind::Menu, "menu", "Menus"},
    {Kind::Item, "item", "Menu commands"},
    {Kind::Dialog, "dialog", "Dialogs"},
    {Kind::Control, "control", "Dialog controls"},
    {Kind::Picture, "picture", "Pictures"},
}};

const KindInfo& infoOf(Kind kind) {
    return *std::find_if(kKinds.begin(), kKinds.end(),
                         [kind](const KindInfo& info) { return info.kind == kind; });
}

std::optional<Kind> kindOfElement(std::string_view element) {
    for (const auto& info : kKinds) {
        if (info.element == element) {
            return info.kind;
        }
    }
    return std::nullopt;
}

// A command in two menus, or a control in two dialogs, is one entry.
bool mayRepeat(Kind kind) {
    return kind == Kind::Item || kind == Kind::Control;
}

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& what) {
    throw Refused(path.string() + ": " + what);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLowerHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}
bool isAlphanumeric(char c) {
    return isDigit(c) || isUpper(c) || (c >= 'a' && c <= 'z');
}

// Decimal digits only; leading zeros allowed ("040" is 40).
std::optional<unsigned> parseId(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) {
        return std::nullopt;
    }
    unsigned long value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 0xFFFF) {
            return std::nullopt;
        }
    }
    return static_cast<unsigned>(value);
}

bool isUpperCamelCase(std::string_view name) {
    return !name.empty() && isUpper(name.front()) &&
           std::all_of(name.begin(), name.end(), isAlphanumeric);
}

// The start tag of an element as the file might spell it, for messages.
std::string startTag(const pugi::xml_node& node) {
    std::string tag = "<" + std::string(node.name());
    for (const auto& attribute : node.attributes()) {
        tag += " " + std::string(attribute.name()) + "=\"" + attribute.value() + "\"";
    }
    return tag + ">";
}

}  // namespace

std::string readFile(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        refuse(path, "cannot be read");
    }
    std::string text;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        refuse(path, "cannot be read");
    }
    return text;
}

namespace {

std::string idConstants(const std::vector<Entry>& entries) {
    std::string text;
    for (const auto& info : kKinds) {
        std::string lines;
        for (const auto& entry : entries) {
            if (entry.kind == info.kind) {
                lines += "inline constexpr unsigned k" + entry.name + " = " +
                         std::to_string(entry.id) + ";\n";
            }
        }
        if (!lines.empty()) {
            text += "\n// " + std::string(info.title) + "\n" + lines;
        }
    }
    return text;
}

// The bytes as the lines of a C++ initializer list, 16 to a line, with a 0 after the last byte so
// that an empty file still makes a valid array.
std::string byteList(std::string_view bytes) {
    std::string text = "    ";
    char hex[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02x,", static_cast<unsigned char>(bytes[i]));
        text += hex;
        text += (i % 16 == 15) ? "\n    " : " ";
    }
    return text + "0x00";
}

// The text of a C++ string literal.
std::string cppLiteral(std::string_view text) {
    std::string literal = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            literal += '\\';
        }
        literal += c;
    }
    return literal + "\"";
}

}  // namespace

std::string describe(const Entry& entry) {
    return "<" + std::string(infoOf(entry.kind).element) + " id=\"" + std::to_string(entry.id) +
           "\">";
}

ResourceFile readResourceFile(const std::filesystem::path& path) {
    const std::string text = readFile(path);
    pugi::xml_document document;
    const auto parsed = document.load_buffer(text.data(), text.size(), pugi::parse_default,
                                             pugi::encoding_utf8);
    if (!parsed) {
        refuse(path, std::string("not well-formed: ") + parsed.description() + " at offset " +
                         std::to_string(parsed.offset));
    }
    ResourceFile file{path, {}, {}};
    // Document order: an element before its children, children in order.
    std::vector<pugi::xml_node> pending{document.document_element()};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        for (auto child = node.last_child(); child; child = child.previous_sibling()) {
            if (child.type() == pugi::node_element) {
                pending.push_back(child);
            }
        }
        const auto kind = kindOfElement(node.name());
        if (!kind) {
            continue;
        }
        const auto id = parseId(node.attribute("id").value());
        if (!id) {
            refuse(path, "<" + std::string(node.name()) + "> has no id from 0 to 65535: " +
                             startTag(node));
        }
        Entry entry{*kind, *id, node.attribute("name").value()};
        if (!entry.name.empty() && !isUpperCamelCase(entry.name)) {
            refuse(path, describe(entry) + ": the name \"" + entry.name +
                             "\" is not UpperCamelCase");
        }
        file.entries.push_back(std::move(entry));
        const std::string picture = node.attribute("file").value();
        if (*kind == Kind::Picture && !picture.empty() &&
            std::find(file.pictures.begin(), file.pictures.end(), picture) ==
                file.pictures.end()) {
            file.pictures.push_back(picture);
        }
    }
    return file;
}

Table::Table(const ResourceFile& file) : m_path(file.path) {
    for (const auto& entry : file.entries) {
        if (entry.name.empty()) {
            refuse(m_path, describe(entry) + " has no name");
        }
        if (const Entry* named = findName(entry.name)) {
            if (!mayRepeat(entry.kind) || named->kind != entry.kind || named->id != entry.id) {
                refuse(m_path, "the name \"" + entry.name + "\" of " + describe(entry) +
                                   " is already the name of " + describe(*named));
            }
            continue;
        }
        if (const Entry* numbered = find(entry.kind, entry.id)) {
            if (mayRepeat(entry.kind)) {
                refuse(m_path, describe(entry) + " is named both \"" + numbered->name +
                                   "\" and \"" + entry.name + "\"");
            }
            refuse(m_path, describe(entry) + " is there twice, as \"" + numbered->name +
                               "\" and as \"" + entry.name + "\"");
        }
        m_entries.push_back(entry);
    }
}

const Entry* Table::find(Kind kind, unsigned id) const {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.kind == kind && entry.id == id;
    });
    return found == m_entries.end() ? nullptr : &*found;
}

const Entry* Table::findName(std::string_view name) const {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry& entry) { return entry.name == name; });
    return found == m_entries.end() ? nullptr : &*found;
}

Table sharedTable(const ResourceFile& file) {
    for (const auto& entry : file.entries) {
        if (entry.kind != Kind::String) {
            refuse(file.path, "the shared table holds strings only, not " + describe(entry));
        }
    }
    return Table(file);
}

void checkAgainstShared(const Table& own, const Table& shared) {
    for (const auto& entry : shared.entries()) {
        const std::string sharedId = std::to_string(entry.id);
        if (const Entry* collision = own.find(Kind::String, entry.id)) {
            refuse(own.path(), "string " + sharedId + " (\"" + collision->name +
                                   "\") collides with the shared string " + sharedId + " (\"" +
                                   entry.name + "\") of " + shared.path().string());
        }
        if (const Entry* named = own.findName(entry.name)) {
            refuse(own.path(), "the name \"" + entry.name + "\" of " + describe(*named) +
                                   " is also the name of the shared string " + sharedId + " in " +
                                   shared.path().string());
        }
    }
}

void checkSatellite(const ResourceFile& satellite, const Table& table) {
    std::vector<const Entry*> seen;
    for (const auto& entry : satellite.entries) {
        const Entry* own = table.find(entry.kind, entry.id);
        if (!own) {
            refuse(satellite.path,
                   describe(entry) + " is not in " + table.path().string());
        }
        if (!entry.name.empty() && entry.name != own->name) {
            refuse(satellite.path, describe(entry) + " is named \"" + own->name + "\" in " +
                                       table.path().string() + ", not \"" + entry.name + "\"");
        }
        if (!mayRepeat(entry.kind)) {
            if (std::find(seen.begin(), seen.end(), own) != seen.end()) {
                refuse(satellite.path, describe(entry) + " is there twice");
            }
            seen.push_back(own);
        }
    }
}

bool SatelliteTag::sameLanguage(const SatelliteTag& other) const {
    const auto agree = [](const std::string& a, const std::string& b) {
        return a.empty() || b.empty() || a == b;
    };
    return agree(languageHex, other.languageHex) && agree(abbreviation, other.abbreviation);
}

std::optional<SatelliteTag> satelliteTag(std::string_view fileName, std::string_view module) {
    constexpr std::string_view kSuffix = ".mui";
    if (fileName.size() <= module.size() + 1 + kSuffix.size() || !fileName.starts_with(module) ||
        fileName[module.size()] != '.' || !fileName.ends_with(kSuffix)) {
        return std::nullopt;
    }
    std::string_view tag = fileName.substr(module.size() + 1);
    tag.remove_suffix(kSuffix.size());
    SatelliteTag result;
    if (tag.size() >= 4 && std::all_of(tag.begin(), tag.begin() + 4, isLowerHexDigit) &&
        (tag.size() == 4 || tag[4] == '.')) {
        result.languageHex = tag.substr(0, 4);
        if (tag.size() == 4) {
            return result;
        }
        tag.remove_prefix(5);
    }
    if (tag.size() == 3 && std::all_of(tag.begin(), tag.end(), isUpper)) {
        result.abbreviation = tag;
        return result;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> findSatellites(const std::filesystem::path& folder,
                                                  std::string_view module, bool bothParts) {
    const std::string prefix = std::string(module) + ".";
    std::vector<std::filesystem::path> satellites;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::string name = file.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".mui")) {
            continue;
        }
        const auto tag = satelliteTag(name, module);
        if (!tag || (bothParts && (tag->languageHex.empty() || tag->abbreviation.empty()))) {
            refuse(file.path(), bothParts ? "a shared satellite is named " + prefix +
                                                "<id in 4 lowercase hex digits>.<abbreviation>.mui"
                                          : "a satellite is named " + prefix +
                                                "<tag>.mui, the tag being the language id in 4 "
                                                "lowercase hex digits, the abbreviated language "
                                                "name in 3 capital letters, or both");
        }
        satellites.push_back(file.path());
    }
    std::sort(satellites.begin(), satellites.end());
    return satellites;
}

std::string sharedIdsHeader(const Table& shared) {
    return "// shared_ids.h - generated by bravik_add_shared_resources() from shared.xml: the "
           "numbers of the\n"
           "// strings that every program holds.\n"
           "#pragma once\n"
           "\n"
           "namespace bravik::resources::ids::shared {\n" +
           idConstants(shared.entries()) +
           "\n"
           "}  // namespace bravik::resources::ids::shared\n";
}

std::string programIdsHeader(std::string_view program, const Table& own, const Table& shared) {
    std::string name(program);
    std::string space(program);
    std::replace_if(
        space.begin(), space.end(), [](char c) { return !isAlphanumeric(c) && c != '_'; }, '_');
    std::string sharedNames;
    for (const auto& entry : shared.entries()) {
        sharedNames += "using shared::k" + entry.name + ";\n";
    }
    return "// " + name + "_ids.h - generated by bravik_add_resources() from " + name +
           ".xml: the numbers of\n"
           "// " + name + "'s resources, with the shared strings that it holds too.\n"
           "#pragma once\n"
           "\n"
           "#include \"resources/shared_ids.h\"\n"
           "\n"
           "namespace bravik::resources::ids::" + space + " {\n"
           "\n"
           "// Shared strings\n" +
           sharedNames + idConstants(own.entries()) +
           "\n"
           "}  // namespace bravik::resources::ids::" + space + "\n";
}

std::string identifier(std::string_view program) {
    std::string result;
    bool startOfPart = false;
    for (const char c : program) {
        if (!isAlphanumeric(c)) {
            startOfPart = true;
            continue;
        }
        if (startOfPart && !result.empty() && c >= 'a' && c <= 'z') {
            result += static_cast<char>(c - 'a' + 'A');
        } else {
            result += c;
        }
        startOfPart = false;
    }
    return result;
}

std::string resourcesHeader(std::string_view program) {
    const std::string name(program);
    return "// " + name + "_resources.h - generated by bravik_add_resources(): the resources compiled "
           "into\n"
           "// " + name + ", for its ResourceModule.\n"
           "#pragma once\n"
           "\n"
           "#include \"common/resource_module.h\"\n"
           "\n"
           "namespace bravik::resources {\n"
           "\n"
           "const ResourceData& " + identifier(program) + "Resources();\n"
           "\n"
           "}  // namespace bravik::resources\n";
}

std::vector<EmbeddedFile> readPictures(const ResourceFile& file,
                                       const std::filesystem::path& folder) {
    std::vector<EmbeddedFile> pictures;
    for (const auto& picture : file.pictures) {
        const std::filesystem::path path =
            std::filesystem::path(picture).is_absolute() ? std::filesystem::path(picture)
                                                         : folder / picture;
        if (!std::filesystem::is_regular_file(path)) {
            refuse(file.path, "picture file \"" + picture + "\" not found");
        }
        const std::string bytes = readFile(path);
        pictures.push_back({picture, path, {bytes.begin(), bytes.end()}});
    }
    return pictures;
}

std::string embeddedSource(std::string_view program, const std::filesystem::path& xmlPath,
                           std::string_view xml, std::span<const EmbeddedFile> files) {
    std::string source = "// Generated by bravik_add_resources() from " + xmlPath.string() +
                         "; do not edit.\n";
    source += "#include \"resources/" + std::string(program) + "_resources.h\"\n\nnamespace {\n\n";
    source += "const unsigned char kXml[] = {\n" + byteList(xml) + "\n};\n\n";
    std::string entries;
    for (std::size_t index = 0; index < files.size(); ++index) {
        const auto& file = files[index];
        const std::string array = "kFile" + std::to_string(index);
        const std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()),
                                     file.bytes.size());
        source += "const unsigned char " + array + "[] = {\n" + byteList(bytes) + "\n};\n\n";
        entries += "    {" + cppLiteral(file.name) + ", std::span<const unsigned char>(" + array +
                   ", " + std::to_string(file.bytes.size()) + ")},\n";
    }
    std::string fileSpan = "std::span<const bravik::resources::EmbeddedFile>()";
    if (!files.empty()) {
        source += "const bravik::resources::EmbeddedFile kFiles[] = {\n" + entries + "};\n\n";
        fileSpan = "kFiles";
    }
    source += "const bravik::resources::ResourceData kData{\n"
              "    std::string_view(reinterpret_cast<const char*>(kXml), " +
              std::to_string(xml.size()) + "), " + fileSpan +
              "};\n\n"
              "}  // namespace\n\n"
              "namespace bravik::resources {\n\n"
              "const ResourceData& " +
              identifier(program) +
              "Resources() {\n"
              "    return kData;\n"
              "}\n\n"
              "}  // namespace bravik::resources\n";
    return source;
}

namespace {

Table readShared(const std::filesystem::path& sharedFolder) {
    return sharedTable(readResourceFile(sharedFolder / "shared.xml"));
}

// A resource file's text with the body of <resources> of another one added before its closing
// tag, byte for byte, or unchanged when there is none. The text is not parsed again: comments
// and layout stay as they were written.
std::string merged(const std::filesystem::path& base, const std::filesystem::path* addition) {
    const std::string text = readFile(base);
    if (!addition) {
        return text;
    }
    const std::string extra = readFile(*addition);
    constexpr std::string_view kOpen = "<resources>";
    constexpr std::string_view kClose = "</resources>";
    const auto close = text.rfind(kClose);
    if (close == std::string::npos) {
        refuse(base, "no </resources>");
    }
    const auto open = extra.find(kOpen);
    const auto extraClose = extra.rfind(kClose);
    if (open == std::string::npos || extraClose == std::string::npos ||
        extraClose < open + kOpen.size()) {
        refuse(*addition, "the root element must be a plain <resources>");
    }
    const auto bodyStart = open + kOpen.size();
    return text.substr(0, close) + "  <!-- from " + addition->filename().string() + " -->" +
           extra.substr(bodyStart, extraClose - bodyStart) + text.substr(close);
}

}  // namespace

Compilation compileShared(const std::filesystem::path& sharedFolder) {
    const Table shared = readShared(sharedFolder);
    for (const auto& satellite : findSatellites(sharedFolder, "shared", true)) {
        checkSatellite(readResourceFile(satellite), shared);
    }
    Compilation compilation;
    compilation.files.emplace_back("resources/shared_ids.h", sharedIdsHeader(shared));
    compilation.files.emplace_back("resources/shared_resources.h", resourcesHeader("shared"));
    return compilation;
}

Compilation compileProgram(const std::string& program, const std::filesystem::path& folder,
                           const std::filesystem::path& sharedFolder) {
    const std::filesystem::path xml = folder / (program + ".xml");
    const Table own(readResourceFile(xml));
    const Table shared = readShared(sharedFolder);
    checkAgainstShared(own, shared);
    Compilation compilation;
    auto& files = compilation.files;
    files.emplace_back("resources/" + program + "_ids.h", programIdsHeader(program, own, shared));
    files.emplace_back("resources/" + program + "_resources.h", resourcesHeader(program));
    const std::filesystem::path sharedXml = sharedFolder / "shared.xml";
    files.emplace_back("resources/" + program + ".xml", merged(xml, &sharedXml));

    const auto sharedSatellites = findSatellites(sharedFolder, "shared", true);
    std::vector<SatelliteTag> tags;
    for (const auto& path : findSatellites(folder, program, false)) {
        const std::string name = path.filename().string();
        const ResourceFile satellite = readResourceFile(path);
        checkSatellite(satellite, own);
        const SatelliteTag tag = *satelliteTag(name, program);
        tags.push_back(tag);
        const std::filesystem::path* addition = nullptr;
        for (const auto& candidate : sharedSatellites) {
            if (satelliteTag(candidate.filename().string(), "shared")->sameLanguage(tag)) {
                addition = &candidate;
            }
        }
        files.emplace_back("satellites/" + name, merged(path, addition));
        compilation.besideProgram.push_back("satellite " + name);
        for (const auto& picture : satellite.pictures) {
            if (!std::filesystem::path(picture).is_absolute()) {
                compilation.besideProgram.push_back("picture " + picture);
            }
        }
    }
    // A language that the shared table speaks and the program does not: its shared strings would
    // show in English.
    for (const auto& candidate : sharedSatellites) {
        const SatelliteTag sharedTag = *satelliteTag(candidate.filename().string(), "shared");
        if (std::none_of(tags.begin(), tags.end(),
                         [&](const SatelliteTag& tag) { return tag.sameLanguage(sharedTag); })) {
            compilation.warnings.push_back(program + " has no satellite for the language of " +
                                           candidate.filename().string());
        }
    }
    return compilation;
}

}  // namespace bravik::resource_compiler
