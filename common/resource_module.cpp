// resource_module.cpp - reading resource files, and the satellite-then-own lookups.
#include "common/resource_module.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "common/faults.h"
#include "common/file_descriptor.h"
#include "common/message_format.h"

namespace bravik::resources {

// One parsed resource file.
class ResourceCatalogue {
public:
    // Holds either its own bytes or a view of embedded ones. For an embedded file owned stays
    // empty and bytes points at the program's static data. For a satellite's file bytes must point
    // into owned of the same object, so copying a Picture leaves the copy's bytes on the source's
    // buffer; parseCatalogue() therefore sets bytes once the picture is in the map.
    struct Picture {
        std::vector<unsigned char> owned;      // a satellite's picture, read from its file
        std::span<const unsigned char> bytes;  // owned, or the embedded file
    };

    // Each kind has its own map, so string 100 and menu 100 can exist side by side.
    std::unordered_map<unsigned, std::string> strings;
    std::unordered_map<unsigned, Menu> menus;
    std::unordered_map<unsigned, Dialog> dialogs;
    // The transparent std::less<> lets versionField() search with a string_view without building a
    // std::string first.
    std::map<std::string, std::string, std::less<>> version;
    // A picture element whose file the source could not supply has no entry here, which is what
    // lets picture() go on to the own resources.
    std::unordered_map<unsigned, Picture> pictures;
};

const std::string* Dialog::controlText(unsigned id) const {
    // The first match is the only one in a parsed dialog, since readDialog() refuses a repeated
    // control id. The pointer goes into this Dialog and lives no longer than its controls.
    for (const auto& control : controls) {
        if (control.id == id) {
            return &control.text;
        }
    }
    return nullptr;
}

namespace {

// A function-local constant, so that a lookup during static initialisation finds it built.
const std::string& notFound() {
    static const std::string text(kResourceNotFound);
    return text;
}

// Not owned. It is constant-initialised, so it is already null when other static objects are
// built, and loadString() then answers with notFound().
ResourceModule* g_installed = nullptr;

// Why a resource file was refused.
struct Invalid {
    std::string reason;
};

// Where a picture's bytes come from: the embedded files, or the satellite's folder. Nothing when
// the file is not there.
using PictureSource = std::function<std::optional<ResourceCatalogue::Picture>(std::string_view)>;

// Ends the parse from any depth by throwing, so the readers below need no error results. The
// element's name leads the message: an item without an id gives "<item>: no id".
[[noreturn]] void refuse(const pugi::xml_node& node, const std::string& what) {
    throw Invalid{"<" + std::string(node.name()) + ">: " + what};
}

// The only attributes an element may carry.
void checkAttributes(const pugi::xml_node& node, std::initializer_list<std::string_view> allowed) {
    // An empty list allows no attribute at all, as for a separator. Required attributes are not
    // checked here but by readId() and readRequired().
    for (const auto& attribute : node.attributes()) {
        if (std::find(allowed.begin(), allowed.end(), std::string_view(attribute.name())) ==
            allowed.end()) {
            refuse(node, "unknown attribute \"" + std::string(attribute.name()) + "\"");
        }
    }
}

unsigned readId(const pugi::xml_node& node) {
    const auto attribute = node.attribute("id");
    if (!attribute) {
        refuse(node, "no id");
    }
    const std::string_view text = attribute.value();
    unsigned id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // from_chars() takes no sign, space or base prefix, and stops at the first character that is
    // not a digit, so "12x" is caught by end falling short of the text. 65535 passes, 65536 fails
    // the range test, and a number too large for unsigned fails through error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || id > 0xFFFF) {
        refuse(node, "bad id \"" + std::string(text) + "\"");
    }
    return id;
}

std::string readRequired(const pugi::xml_node& node, const char* name) {
    // Only a missing attribute is refused; text="" is accepted and gives an empty string.
    const auto attribute = node.attribute(name);
    if (!attribute) {
        refuse(node, std::string("no ") + name);
    }
    return attribute.value();
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The text content of an element that holds nothing else.
std::string readText(const pugi::xml_node& node) {
    std::string text;
    // Text comes in several nodes when a CDATA section or a comment splits it, so the pieces are
    // joined in document order. An element with no children gives an empty string.
    for (const auto& child : node.children()) {
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) {
            refuse(node, "holds an element");
        }
        text += child.value();
    }
    return text;
}

// The element children of a container; text in it other than layout white space is refused.
std::vector<pugi::xml_node> elementChildren(const pugi::xml_node& node) {
    std::vector<pugi::xml_node> elements;
    for (const auto& child : node.children()) {
        if (child.type() == pugi::node_element) {
            elements.push_back(child);
        } else if (!isBlank(child.value())) {
            // The blank test above is still needed although the parser drops most layout white
            // space: an element holding nothing but white space keeps it as a text node, as
            // parseCatalogue() asks of the parser.
            refuse(node, "holds text");
        }
    }
    return elements;
}

void requireEmpty(const pugi::xml_node& node) {
    // Goes through elementChildren(), so stray text is refused as well as elements; white space
    // between the tags is accepted.
    if (!elementChildren(node).empty()) {
        refuse(node, "holds an element");
    }
}

// Calls itself for each popup, so the nesting of the items follows that of the elements, and order
// is kept. The first bad element at any level refuses the whole file. Item ids are not compared
// with one another, so one command may appear in several places.
std::vector<MenuItem> readMenuItems(const pugi::xml_node& node) {
    std::vector<MenuItem> items;
    for (const auto& child : elementChildren(node)) {
        const std::string_view name = child.name();
        MenuItem item;
        if (name == "item") {
            // The name is accepted here but not read; the same holds for the other elements that
            // may carry one.
            checkAttributes(child, {"id", "name", "text"});
            item.kind = MenuItem::Kind::Command;
            item.id = readId(child);
            item.text = readRequired(child, "text");
            requireEmpty(child);
        } else if (name == "popup") {
            checkAttributes(child, {"text"});
            item.kind = MenuItem::Kind::Popup;
            item.text = readRequired(child, "text");
            item.items = readMenuItems(child);
        } else if (name == "separator") {
            checkAttributes(child, {});
            item.kind = MenuItem::Kind::Separator;
            requireEmpty(child);
        } else {
            refuse(child, "unknown in a menu");
        }
        items.push_back(std::move(item));
    }
    return items;
}

Dialog readDialog(const pugi::xml_node& node) {
    Dialog dialog;
    // pugixml gives an empty string for an absent attribute, so a dialog without a caption is
    // valid. The same goes for a control without text below, while a control's id is required.
    dialog.caption = node.attribute("caption").value();
    // Made anew for each dialog, so control ids have to be unique within one dialog only and two
    // dialogs can share them.
    std::set<unsigned> ids;
    for (const auto& child : elementChildren(node)) {
        if (std::string_view(child.name()) != "control") {
            refuse(child, "unknown in a dialog");
        }
        checkAttributes(child, {"id", "name", "text"});
        DialogControl control{readId(child), child.attribute("text").value()};
        if (!ids.insert(control.id).second) {
            refuse(child, "repeated id " + std::to_string(control.id));
        }
        dialog.controls.push_back(std::move(control));
    }
    return dialog;
}

template <typename Map, typename Value>
void insertUnique(Map& map, unsigned id, Value&& value, const pugi::xml_node& node) {
    // emplace() keeps the first entry when the id is taken. The throw that follows discards the
    // whole catalogue, so no half-filled one is ever looked up.
    if (!map.emplace(id, std::forward<Value>(value)).second) {
        refuse(node, "repeated id " + std::to_string(id));
    }
}

// Parses a resource file; throws Invalid.
std::unique_ptr<ResourceCatalogue> parseCatalogue(std::string_view xml,
                                                  const PictureSource& pictures) {
    // Lives only for this call: the readers copy every text into strings of the catalogue, so
    // nothing there points back into the document.
    pugi::xml_document document;
    // parse_ws_pcdata_single keeps white space that is an element's sole content, so a string that
    // is just one space survives, while the indentation between elements is dropped.
    const auto result = document.load_buffer(xml.data(), xml.size(),
                                             pugi::parse_default | pugi::parse_ws_pcdata_single,
                                             pugi::encoding_utf8);
    if (!result) {
        throw Invalid{std::string(result.description()) + " at offset " +
                      std::to_string(result.offset)};
    }
    const auto root = document.document_element();
    if (std::string_view(root.name()) != "resources") {
        throw Invalid{"the root element is not <resources>"};
    }
    checkAttributes(root, {});

    auto catalogue = std::make_unique<ResourceCatalogue>();
    // A flag rather than a test for an empty map, because an empty version element leaves the map
    // empty and a second one must still be refused.
    bool hasVersion = false;
    // Kept apart from catalogue->pictures, which gets no entry when a file is missing: two
    // pictures with id 130 are refused even if neither file can be read.
    std::set<unsigned> pictureIds;
    for (const auto& node : elementChildren(root)) {
        const std::string_view name = node.name();
        if (name == "string") {
            checkAttributes(node, {"id", "name"});
            insertUnique(catalogue->strings, readId(node), readText(node), node);
        } else if (name == "menu") {
            checkAttributes(node, {"id", "name"});
            insertUnique(catalogue->menus, readId(node), Menu{readMenuItems(node)}, node);
        } else if (name == "dialog") {
            checkAttributes(node, {"id", "name", "caption"});
            insertUnique(catalogue->dialogs, readId(node), readDialog(node), node);
        } else if (name == "version") {
            checkAttributes(node, {});
            if (hasVersion) {
                refuse(node, "repeated");
            }
            hasVersion = true;
            for (const auto& field : elementChildren(node)) {
                if (std::string_view(field.name()) != "field") {
                    refuse(field, "unknown in a version");
                }
                checkAttributes(field, {"name"});
                std::string fieldName = readRequired(field, "name");
                // The name is copied into the map, not moved, because the message below still
                // needs it.
                if (!catalogue->version.emplace(fieldName, readText(field)).second) {
                    refuse(field, "repeated name \"" + fieldName + "\"");
                }
            }
        } else if (name == "picture") {
            checkAttributes(node, {"id", "name", "file"});
            const unsigned id = readId(node);
            const std::string file = readRequired(node, "file");
            if (file.empty()) {
                refuse(node, "empty file");
            }
            requireEmpty(node);
            if (!pictureIds.insert(id).second) {
                refuse(node, "repeated id " + std::to_string(id));
            }
            // Asked last, after the element's checks, so no file is read for a picture that is
            // refused. An empty answer skips the picture without making the file invalid; a source
            // that wants it to be invalid throws Invalid itself.
            if (auto picture = pictures(file)) {
                auto& stored = catalogue->pictures[id] = std::move(*picture);
                // An owned picture's span must point at the copy in the map.
                if (!stored.owned.empty()) {
                    stored.bytes = stored.owned;
                }
            }
        } else {
            refuse(node, "unknown resource");
        }
    }
    return catalogue;
}

// A satellite or picture file that cannot be read, is not a regular file or is too large reads
// as missing: the program's own resources stand in for it.
std::optional<std::string> readWholeFile(const std::string& path) {
    try {
        return files::readFile(path);
    } catch (const faults::IFaultBase&) {
        return std::nullopt;
    }
}

// The pointer to member picks the kind, so one search serves strings, menus, dialogs and pictures.
// A null catalogue, as m_satellite is before the first satellite is loaded, simply finds nothing.
// The result points into the catalogue and dies with it.
template <typename Map>
auto findIn(const ResourceCatalogue* catalogue, const Map ResourceCatalogue::*member,
            const typename Map::key_type& key) -> const typename Map::mapped_type* {
    if (!catalogue) {
        return nullptr;
    }
    const auto& map = catalogue->*member;
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// A satellite is named after its module: "<module>.<tag>.mui". satelliteName writes the name and
// tagOfSatelliteName reads it back.
constexpr std::string_view kSatelliteSuffix = ".mui";

std::string satelliteName(std::string_view module, std::string_view tag) {
    return std::string(module) + "." + std::string(tag) + std::string(kSatelliteSuffix);
}

// The tag of a satellite's file name; nothing for a name that is not one of module's.
std::optional<std::string_view> tagOfSatelliteName(std::string_view name, std::string_view module) {
    const std::size_t around = module.size() + 1 + kSatelliteSuffix.size();
    // The length test comes first: it guarantees a tag of at least one character, keeps
    // name[module.size()] in range, and stops the dot and the suffix from overlapping. With module
    // "bravikmc" around is 8 + 1 + 4 = 13, so the 17 characters of "bravikmc.0407.mui" leave a tag
    // of 4, starting at 9: "0407".
    if (name.size() <= around || !name.starts_with(module) || name[module.size()] != '.' ||
        !name.ends_with(kSatelliteSuffix)) {
        return std::nullopt;
    }
    return name.substr(module.size() + 1, name.size() - around);
}

std::string satelliteTag(locale::LangId id, SatelliteTag form) {
    return form == SatelliteTag::AbbreviatedLanguageName ? locale::abbreviatedLanguageName(id)
                                                         : languageIdTag(id);
}

// The last part of a path: "prog" for "/usr/lib/bravik/prog".
std::string_view fileNameOf(std::string_view path) {
    // Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    // A path that ends in a slash gives an empty name.
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

std::string languageIdTag(locale::LangId id) {
    char hex[8];
    // Pads with zeros to 4 digits: 1031 is 0x407 and gives "0407". The padding matters because
    // satelliteLanguages() compares whole file names with this form.
    std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(id));
    return hex;
}

ResourceModule::ResourceModule(const ResourceData& own, std::string modulePath, SatelliteTag tag)
    : m_modulePath(std::move(modulePath)), m_tag(tag) {
    // Returns views, not copies, which is sound because the embedded data is static. The reference
    // to own is used only while the constructor runs.
    const PictureSource embedded = [&own](std::string_view file) {
        for (const auto& candidate : own.files) {
            if (candidate.name == file) {
                return std::optional<ResourceCatalogue::Picture>({{}, candidate.bytes});
            }
        }
        return std::optional<ResourceCatalogue::Picture>();
    };
    try {
        m_own = parseCatalogue(own.xml, [&](std::string_view file) {
            auto picture = embedded(file);
            if (!picture) {
                // Stricter than for a satellite: nothing stands behind the own resources, so a
                // picture that is not embedded makes them invalid instead of being skipped.
                throw Invalid{"picture file \"" + std::string(file) + "\" is not embedded"};
            }
            return picture;
        });
    } catch (const Invalid& invalid) {
        // Invalid is private to this source file, so it is turned into a fault that callers can
        // catch.
        throw faults::COMFault(faults::kGenericFailure, "resources",
                               "The program's resources are invalid: " + invalid.reason);
    }
}

ResourceModule::~ResourceModule() {
    // Only the installed module clears the pointer; destroying another one leaves the installation
    // as it is.
    if (g_installed == this) {
        g_installed = nullptr;
    }
}

std::string ResourceModule::satellitePath(locale::LangId id) const {
    return satelliteName(m_modulePath, satelliteTag(id, m_tag));
}

std::vector<locale::LangId> ResourceModule::satelliteLanguages(
    std::span<const std::string> fileNames) const {
    // Starts with 1033, which needs no satellite. The set sorts the ids and drops duplicates, so
    // the order of fileNames has no effect.
    std::set<locale::LangId> ids{locale::kEnglishUnitedStates};
    const std::string_view module = fileNameOf(m_modulePath);
    if (m_tag != SatelliteTag::LanguageIdHex || module.empty()) {
        return {ids.begin(), ids.end()};
    }
    for (const std::string& name : fileNames) {
        const auto tag = tagOfSatelliteName(name, module);
        if (!tag) {
            continue;
        }
        unsigned id = 0;
        // Where the number ended is not checked here; the comparison of the rebuilt name below
        // rejects whatever follows it. Base 16 also reads capitals, so "040C" gives 1036, whose
        // rebuilt tag is "040c" and does not match.
        const auto read = std::from_chars(tag->data(), tag->data() + tag->size(), id, 16);
        // Only the one name that satellitePath() gives the language: "0407", not "407", "040C"
        // or "0407.DEU", which loadSatellite() would not look for.
        if (read.ec == std::errc() && id <= 0xffff &&
            satelliteName(module, satelliteTag(static_cast<locale::LangId>(id), m_tag)) == name) {
            ids.insert(static_cast<locale::LangId>(id));
        }
    }
    return {ids.begin(), ids.end()};
}

bool ResourceModule::loadSatellite(locale::LangId id) {
    // At first this answers for 1033 without touching a file. Once another language is current,
    // 1033 has no special place and needs a satellite file of its own like any other.
    if (id == m_languageId) {
        return true;
    }
    // Without this, an empty path would give a name such as ".0407.mui", looked for in the working
    // directory.
    if (m_modulePath.empty()) {
        return false;
    }
    const std::string path = satellitePath(id);
    const auto content = readWholeFile(path);
    if (!content) {
        return false;
    }
    const std::string folder = files::folderOf(path);
    // Parsed into a local first, so a refused file leaves the current satellite and every
    // reference into it untouched.
    std::unique_ptr<const ResourceCatalogue> catalogue;
    try {
        catalogue = parseCatalogue(*content, [&folder](std::string_view file) {
            // A relative name is taken from the satellite's folder, not from the working
            // directory; an absolute one is used as it stands.
            const std::string picturePath =
                file.starts_with('/') ? std::string(file) : folder + "/" + std::string(file);
            // A picture the satellite cannot supply is left to the program's own resources.
            auto bytes = readWholeFile(picturePath);
            if (!bytes) {
                return std::optional<ResourceCatalogue::Picture>();
            }
            ResourceCatalogue::Picture picture;
            picture.owned.assign(bytes->begin(), bytes->end());
            return std::optional<ResourceCatalogue::Picture>(std::move(picture));
        });
    } catch (const Invalid&) {
        return false;
    }
    // Frees the old satellite, so texts, menus and pictures got from it dangle from here on. The
    // language id changes together with it, and only after everything that can fail.
    m_satellite = std::move(catalogue);
    m_languageId = id;
    return true;
}

const std::string& ResourceModule::string(unsigned id) const {
    // The test is for an entry, not for text: an empty string in the satellite still hides the
    // program's own.
    if (const auto* text = findIn(m_satellite.get(), &ResourceCatalogue::strings, id)) {
        return *text;
    }
    if (const auto* text = findIn(m_own.get(), &ResourceCatalogue::strings, id)) {
        return *text;
    }
    return notFound();
}

const Menu* ResourceModule::menu(unsigned id) const {
    const auto* menu = findIn(m_satellite.get(), &ResourceCatalogue::menus, id);
    return menu ? menu : findIn(m_own.get(), &ResourceCatalogue::menus, id);
}

const Dialog* ResourceModule::dialog(unsigned id) const {
    const auto* dialog = findIn(m_satellite.get(), &ResourceCatalogue::dialogs, id);
    return dialog ? dialog : findIn(m_own.get(), &ResourceCatalogue::dialogs, id);
}

const std::string* ResourceModule::versionField(std::string_view name) const {
    // Falls back field by field, unlike a menu or dialog: a satellite that holds only FileVersion
    // leaves the other fields to the own resources.
    for (const ResourceCatalogue* catalogue : {m_satellite.get(), m_own.get()}) {
        if (catalogue) {
            const auto found = catalogue->version.find(name);
            if (found != catalogue->version.end()) {
                return &found->second;
            }
        }
    }
    return nullptr;
}

std::span<const unsigned char> ResourceModule::picture(unsigned id) const {
    // A picture that the satellite names but could not read has no entry, so the own one is found
    // instead. The span returned does not own its bytes: a satellite's go when that satellite is
    // replaced.
    const auto* picture = findIn(m_satellite.get(), &ResourceCatalogue::pictures, id);
    if (!picture) {
        picture = findIn(m_own.get(), &ResourceCatalogue::pictures, id);
    }
    return picture ? picture->bytes : std::span<const unsigned char>();
}

ResourceModule* ResourceModule::install(ResourceModule* module) {
    // Null is accepted and leaves no module installed. The caller can hand the returned pointer
    // back later to restore the earlier state, as ScopedResourceModule does.
    return std::exchange(g_installed, module);
}

ResourceModule* ResourceModule::current() {
    return g_installed;
}

ScopedResourceModule::ScopedResourceModule(const ResourceData& own, std::string modulePath,
                                           SatelliteTag tag)
    : m_module(own, std::move(modulePath), tag), m_previous(ResourceModule::install(&m_module)) {}

ScopedResourceModule::~ScopedResourceModule() {
    // Runs before m_module is destroyed, so that module is no longer the installed one when its
    // own destructor checks. Nested scopes must end in reverse order, or a pointer to a module
    // that is gone would be put back.
    ResourceModule::install(m_previous);
}

const std::string& loadString(unsigned id) {
    const ResourceModule* module = ResourceModule::current();
    return module ? module->string(id) : notFound();
}

faults::Wording wordingOf(const ResourceModule& module) {
    // The string is looked up each time a fault is worded, so a satellite loaded after this call
    // is used too. The result is a new string and does not depend on the satellite afterwards.
    return [&module](unsigned message, const std::vector<std::string>& inserts) {
        const std::string& format = module.string(message);
        return formatMessage(format, {inserts.begin(), inserts.end()}).value_or(format);
    };
}

locale::LangId selectStartupLanguage(const settings::Reader& reader) {
    const auto value = settings::readDword(reader, settings::Hive::LocalMachine,
                                           settings::kBravikKey, settings::kLanguageId);
    // The mask comes before the test for 0: 0x10407 selects 0x0407, while 0x10000 is reduced to 0
    // and gives the user's default language.
    const auto id = static_cast<locale::LangId>(value.value_or(0) & 0xFFFF);
    return id != 0 ? id : locale::userDefaultLanguage();
}

}  // namespace bravik::resources
