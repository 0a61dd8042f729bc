// resource_satellite_fuzz.cpp - the bytes of a language satellite. A module loads it or keeps its
// own resources; either way every lookup answers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/resource_module.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace bravik::resources;

// The program's own resources: one of each kind, for the satellite to replace.
constexpr std::string_view kOwn = R"(<resources>
  <string id="1" name="Greeting">Hello %1</string>
  <menu id="100" name="Main"><popup text="Menu"><item id="40001" name="Edit" text="Edit"/>
    <separator/></popup></menu>
  <dialog id="200" name="Edit" caption="Edit"><control id="1001" name="Label" text="Name:"/>
  </dialog>
  <version><field name="FileVersion">0.1.0</field></version>
</resources>)";

// Adds up the text lengths of a whole menu tree, so that each item's text is reached at every
// depth. The recursion ends at an item whose own list is empty.
std::size_t walk(const std::vector<MenuItem>& items) {
    std::size_t length = 0;
    for (const MenuItem& item : items) {
        length += item.text.size() + walk(item.items);
    }
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string modulePath = bravik::fuzz::scratchFolder() + "/program";
    // The satellite is looked for beside modulePath: the module's name, then the language as four
    // hex digits, so 0x0407 gives "program.0407.mui". It has to be written before loadSatellite
    // runs.
    ResourceModule module(ResourceData{kOwn, {}}, modulePath, SatelliteTag::LanguageIdHex);
    bravik::fuzz::writeScratchFile(
        "program.0407.mui", std::string_view(reinterpret_cast<const char*>(data), size));
    const bool loaded = module.loadSatellite(0x0407);
    // A refused satellite must leave the module at 1033 (0x0409), the language of its own
    // resources.
    bravik::fuzz::check(module.languageId() == (loaded ? 0x0407 : 1033),
                        "the language does not follow the load");
    // Ids 1, 100 and 200 exist in kOwn, and 1001 and 40001 belong there to a control and a menu
    // item. 0 and 65535 are the ends of the 16-bit range.
    for (unsigned id : {0u, 1u, 2u, 100u, 200u, 300u, 1001u, 40001u, 65535u}) {
        module.string(id);
        if (const Menu* menu = module.menu(id)) {
            walk(menu->items);
        }
        if (const Dialog* dialog = module.dialog(id)) {
            dialog->controlText(1001);
        }
        module.picture(id);
    }
    module.versionField("FileVersion");
    return 0;
}
