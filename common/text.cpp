// text.cpp - UTF-8 and UTF-16 conversions through ICU.
#include "common/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace bravik::text {

// Converts in one pass into a buffer big enough for the worst case and then cuts it down, so no
// measuring call is needed first.
std::optional<std::u16string> toWide(std::string_view utf8) {
    if (utf8.empty()) {
        return std::u16string();
    }
    std::u16string wide(utf8.size(), u'\0');  // UTF-16 never needs more units than UTF-8 bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    // ASCII input such as "abc" fills the buffer exactly, leaving no room for a terminator. ICU
    // reports that as a warning, which U_FAILURE does not count.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // Drops the unused tail: "é" is two bytes but one unit, so the string shrinks from 2 to 1.
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

std::optional<std::string> toNarrow(std::u16string_view utf16) {
    if (utf16.empty()) {
        return std::string();
    }
    std::string narrow(utf16.size() * 3, '\0');  // each unit needs at most three bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(narrow.data(), static_cast<int32_t>(narrow.size()), &length, utf16.data(),
                static_cast<int32_t>(utf16.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // A surrogate pair takes four bytes of the six set aside for its two units, so the tail is cut
    // here too.
    narrow.resize(static_cast<std::size_t>(length));
    return narrow;
}

std::optional<char32_t> nextCodePoint(std::string_view utf8, std::size_t& offset) {
    // U8_NEXT works on int32_t offsets; no text here comes near 2 GiB (files are read with a
    // limit of a few megabytes).
    auto i = static_cast<int32_t>(offset);
    UChar32 c = 0;
    // ICU's macro narrows int to uint8_t inside; the bytes it reads are bytes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
    U8_NEXT(utf8.data(), i, static_cast<int32_t>(utf8.size()), c);
#pragma GCC diagnostic pop
    // Written back before the error test, so the loops in utf16Length and foldCaseSimple move on
    // past an ill-formed sequence instead of running forever.
    offset = static_cast<std::size_t>(i);
    // U8_NEXT signals an ill-formed sequence with a negative value; zero is the valid code point
    // U+0000.
    if (c < 0) {
        return std::nullopt;
    }
    return static_cast<char32_t>(c);
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = nextCodePoint(utf8, i);
        // Code points above 0xFFFF need a surrogate pair: "a" followed by U+1F600 gives 1 + 2 = 3.
        units += (c && *c > 0xFFFF) ? 2 : 1;
    }
    return units;
}

namespace {

// Tests the range itself instead of calling tolower, so the locale has no influence and the bytes
// of multi-byte characters pass through unchanged.
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Lowering ASCII letters keeps the length, so different sizes settle the answer; the loop also
    // relies on equal sizes when it indexes b.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
    // The size test must come first, or the subtraction would wrap around. An empty suffix matches
    // every text.
    return text.size() >= suffix.size() &&
           equalsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string foldCaseSimple(std::string_view utf8) {
    std::string folded;
    // Only a starting size, as a fold can be longer: U+023A takes two bytes, its fold U+2C65
    // three.
    folded.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const auto c = nextCodePoint(utf8, i);
        if (!c) {
            folded.append(utf8.substr(start, i - start));
            continue;
        }
        const UChar32 f = u_foldCase(static_cast<UChar32>(*c), U_FOLD_CASE_DEFAULT);
        char bytes[U8_MAX_LENGTH];
        int32_t size = 0;
        // This macro does no bounds check; U8_MAX_LENGTH leaves room for the longest encoding of
        // one code point.
        U8_APPEND_UNSAFE(bytes, size, f);
        folded.append(bytes, static_cast<std::size_t>(size));
    }
    return folded;
}

bool equalsIgnoringCaseSimple(std::string_view a, std::string_view b) {
    return foldCaseSimple(a) == foldCaseSimple(b);
}

std::string joinLines(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // "a\r\nb" gives "a b". The bound test keeps a "\r" at the very end from reading past the
        // text.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;  // the "\n" that follows makes the one space
        }
        joined += (c == '\n') ? ' ' : c;
    }
    return joined;
}

}  // namespace bravik::text
