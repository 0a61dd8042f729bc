// theme_scheme_fuzz.cpp - a home scheme and a colour scheme, separated by the first NUL byte.
// Schemes that load answer every question the task list and the alarm window ask of them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/faults.h"
#include "common/settings.h"
#include "fuzz/fuzz_check.h"
#include "ui/theme_scheme.h"

namespace {

using namespace bravik::ui;

// No settings at all: the picture path comes from the schemes.
class NoSettings : public bravik::settings::Reader {
public:
    std::optional<bravik::settings::Value> read(bravik::settings::Hive, std::string_view,
                                                std::string_view) const override {
        return std::nullopt;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string homePath = bravik::fuzz::writeScratchFile("home.xml", input.substr(0, split));
    std::string colorsPath;
    if (split != std::string_view::npos) {
        colorsPath = bravik::fuzz::writeScratchFile("colors.xml", input.substr(split + 1));
    }
    std::optional<ThemeScheme> scheme;
    try {
        scheme = ThemeScheme::loadFiles(homePath, colorsPath);
    } catch (const bravik::faults::IFaultBase&) {
        return 0;
    }
    for (const char* name : {"COLOR_HOMETEXT", "COLOR_HOMEHIGHLIGHT", "transparent", ""}) {
        scheme->namedColor(name);
    }
    for (const ItemState state : {ItemState::Unselected, ItemState::Selected}) {
        scheme->formatColor("default", "fgcolor", state);
        scheme->formatColor("background", "bgcolor", state);
    }
    scheme->backgroundColor();
    scheme->itemBackgroundColor();
    scheme->textColor();
    scheme->selectedTextColor();
    scheme->selectionColor();
    for (const int width : {0, 1, 240, 100000}) {
        const FontDescription font = scheme->font({"DejaVu Sans", -12, 400, false}, width);
        bravik::fuzz::check(font.weight >= 0 && font.weight <= 1000, "a font weight out of range");
    }
    try {
        scheme->backgroundImagePath(NoSettings());
    } catch (const bravik::faults::IFaultBase&) {
    }
    return 0;
}
