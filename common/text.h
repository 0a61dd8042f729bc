// text.h - conversions between the narrow (UTF-8) and wide (UTF-16) forms of text, and small
// comparisons.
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

// The code point that starts at offset in utf8, moving offset past it; none for an ill-formed
// sequence (a surrogate, an overlong form, a cut sequence), which offset then moves past.
// offset must be below utf8.size().
std::optional<char32_t> nextCodePoint(std::string_view utf8, std::size_t& offset);

// Length in UTF-16 code units, the unit in which file-name suffixes and the
// scheduler's task order are defined. Ill-formed sequences count one unit each.
std::size_t utf16Length(std::string_view utf8);

// Whether a and b are equal when ASCII letters are compared without regard to case; every other
// byte must be equal as it is.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
// Whether text ends with suffix, compared as equalsIgnoringAsciiCase does.
bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);

// Simple case folding, code point by code point (Unicode CaseFolding.txt, statuses C and S):
// "A" and "a" fold alike, but "STRASSE" and "straße" do not, because "ß" has no one-character
// fold. Bytes that are not UTF-8 are kept as they are.
std::string foldCaseSimple(std::string_view utf8);
// Whether a and b fold alike under foldCaseSimple.
bool equalsIgnoringCaseSimple(std::string_view a, std::string_view b);

// Every line break ("\r\n" or a lone "\n") becomes one space; a lone "\r" stays.
std::string joinLines(std::string_view text);

}  // namespace bravik::text
