// console_strings.h - the console's strings as bravikctl uses them: its messages and the words of
// its schedule descriptions.
#pragma once

#include <memory>
#include <string>

#include "common/resource_module.h"
#include "common/settings.h"
#include "editing/schedule_description.h"

namespace bravik::ctl {

// Where the console would be: bravikctl is installed beside it, and the console's language
// satellites are named after its path.
std::string consoleModulePath();

// The console's strings in the language the console starts in (the "langid" setting, else the
// user's), English without a satellite for it.
std::unique_ptr<resources::ResourceModule> openConsoleStrings(const settings::Reader& settings);

// The fault's text as the console shows it: the task library's refusals in the console's words.
std::string consoleFaultText(const settings::Reader& settings, const faults::IFaultBase& fault);

// The locales of the console's descriptions for strings: its language's and the user's.
editing::DescriptionLocales consoleDescriptionLocales(const resources::ResourceModule& strings);

// A console message with one insert.
std::string consoleMessage(const resources::ResourceModule& strings, unsigned id,
                           const std::string& insert);

}  // namespace bravik::ctl
