// console_strings.cpp - the console's strings beside bravikctl.
#include "ctl/console_strings.h"

#include <string_view>

#include "common/locale.h"
#include "common/message_format.h"
#include "platform/user_folders.h"
#include "resources/bravikmc_resources.h"

namespace bravik::ctl {
namespace {

// Loads the strings of the neighbouring console program in its startup language and words faults
// and messages with them. consoleFaultText opens a module for each call, while the last two
// functions work on one the caller already holds.
constexpr std::string_view kConsoleProgram = "bravikmc";

}  // namespace

std::string consoleModulePath() {
    const std::string self = platform::modulePath();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the bare program name is left;
    // "/usr/bin/bravikctl" becomes "/usr/bin/bravikmc".
    return self.substr(0, self.rfind('/') + 1) + std::string(kConsoleProgram);
}

std::unique_ptr<resources::ResourceModule> openConsoleStrings(const settings::Reader& settings) {
    auto strings = std::make_unique<resources::ResourceModule>(
        resources::bravikmcResources(), consoleModulePath(),
        resources::SatelliteTag::LanguageIdHex);
    strings->loadSatellite(resources::selectStartupLanguage(settings));
    return strings;
}

std::string consoleFaultText(const settings::Reader& settings, const faults::IFaultBase& fault) {
    const auto strings = openConsoleStrings(settings);
    return faults::faultText(fault, resources::wordingOf(*strings));
}

editing::DescriptionLocales consoleDescriptionLocales(const resources::ResourceModule& strings) {
    return {locale::localeOf(strings.languageId()), locale::userDefaultLocale()};
}

std::string consoleMessage(const resources::ResourceModule& strings, unsigned id,
                           const std::string& insert) {
    const std::string& format = strings.string(id);
    // When the format cannot be filled in, the caller gets it as it stands, without the insert.
    return resources::formatMessage(format, {insert}).value_or(format);
}

}  // namespace bravik::ctl
