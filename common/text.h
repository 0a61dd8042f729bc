// text.h - conversions between the narrow (UTF-8) and wide (UTF-16) forms of text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bravik::text {

// Nothing when the input is not well-formed UTF-8.
std::optional<std::u16string> toWide(std::string_view utf8);

// Nothing when the input holds an unpaired surrogate.
std::optional<std::string> toNarrow(std::u16string_view utf16);

// Length in UTF-16 code units, the unit in which file-name suffixes and the
// scheduler's task order are defined. Ill-formed sequences count one unit each.
std::size_t utf16Length(std::string_view utf8);

// Every line break ("\r\n" or a lone "\n") becomes one space; a lone "\r" stays.
std::string joinLines(std::string_view text);

}  // namespace bravik::text
