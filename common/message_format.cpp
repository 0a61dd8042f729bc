// message_format.cpp - the message formatter: inserts, escapes and printf-style insert formats.
#include "common/message_format.h"

#include <unicode/utf8.h>

#include <cstdio>
#include <limits>

#include "common/text.h"

namespace bravik::resources {
namespace {

// Larger widths and precisions are refused: they only serve to make a message huge.
constexpr int kMaxFieldSize = 1024;

// A validated "!spec!" of an insert.
struct InsertSpec {
    std::string flags;  // each of "-+ #0" at most once
    int width = -1;     // -1: none
    int precision = -1;
    char conversion = 's';

    bool has(char flag) const { return flags.find(flag) != std::string::npos; }
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number of at most kMaxFieldSize at text[i], or nothing when there are no
// digits; false when the number is too large.
bool readNumber(std::string_view text, std::size_t& i, int& number) {
    number = -1;
    while (i < text.size() && isDigit(text[i])) {
        number = (number < 0 ? 0 : number * 10) + (text[i] - '0');
        if (number > kMaxFieldSize) {
            return false;
        }
        ++i;
    }
    return true;
}

std::optional<InsertSpec> parseSpec(std::string_view text) {
    InsertSpec spec;
    std::size_t i = 0;
    while (i < text.size() && std::string_view("-+ #0").find(text[i]) != std::string_view::npos) {
        if (!spec.has(text[i])) {
            spec.flags += text[i];
        }
        ++i;
    }
    if (!readNumber(text, i, spec.width)) {
        return std::nullopt;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!readNumber(text, i, spec.precision)) {
            return std::nullopt;
        }
        if (spec.precision < 0) {
            spec.precision = 0;  // "%.s" means precision 0, as in printf
        }
    }
    const std::string_view rest = text.substr(i);
    for (const std::string_view length : {"I64", "ll", "l", "h"}) {
        if (rest.starts_with(length)) {
            i += length.size();
            break;
        }
    }
    if (i + 1 != text.size() ||
        std::string_view("diuxXocs").find(text[i]) == std::string_view::npos) {
        return std::nullopt;
    }
    spec.conversion = text[i];
    return spec;
}

// Pads to the width and cuts to the precision, both counted in UTF-16 code units as the
// message's original wide form would count them; a character is never split.
std::string alignText(std::string_view text, const InsertSpec& spec) {
    std::size_t end = text.size();
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t start = offset;
        // An ill-formed sequence counts as one unit, as U+FFFD would.
        const auto c = text::nextCodePoint(text, offset);
        const std::size_t next = units + (c && *c > 0xFFFF ? 2 : 1);
        if (spec.precision >= 0 && next > static_cast<std::size_t>(spec.precision)) {
            end = start;
            break;
        }
        units = next;
    }
    std::string aligned(text.substr(0, end));
    if (spec.width > 0 && units < static_cast<std::size_t>(spec.width)) {
        const std::string padding(static_cast<std::size_t>(spec.width) - units, ' ');
        aligned = spec.has('-') ? aligned + padding : padding + aligned;
    }
    return aligned;
}

// The character with the code point, or nothing for a number that is not a character.
std::optional<std::string> characterText(std::uint64_t codePoint) {
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(codePoint), error);
    if (error) {
        return std::nullopt;
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

// printf of one integer. Only called with a validated spec and a conversion of "diuxXo", and the
// argument always matches the length modifier "ll" written here.
std::string printInteger(const InsertSpec& spec, bool isSigned, std::int64_t signedValue,
                         std::uint64_t unsignedValue) {
    std::string format = "%";
    for (const char flag : spec.flags) {
        // printf leaves "#" undefined for decimal conversions; it means nothing there anyway.
        if (flag == '#' && spec.conversion != 'x' && spec.conversion != 'X' &&
            spec.conversion != 'o') {
            continue;
        }
        format += flag;
    }
    if (spec.width >= 0) {
        format += std::to_string(spec.width);
    }
    if (spec.precision >= 0) {
        format += '.';
        format += std::to_string(spec.precision);
    }
    format += "ll";
    format += spec.conversion;

    std::string result;
    const auto print = [&](auto value) {
        const int size = std::snprintf(nullptr, 0, format.c_str(), value);
        if (size > 0) {
            result.resize(static_cast<std::size_t>(size) + 1);
            std::snprintf(result.data(), result.size(), format.c_str(), value);
            result.resize(static_cast<std::size_t>(size));
        }
    };
    if (isSigned) {
        print(static_cast<long long>(signedValue));
    } else {
        print(static_cast<unsigned long long>(unsignedValue));
    }
    return result;
}

// One insert formatted by its spec; nothing when the conversion does not fit the insert.
std::optional<std::string> formatInsert(const MessageInsert& insert, const InsertSpec& spec) {
    const auto& value = insert.value();
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (spec.conversion != 's') {
            return std::nullopt;
        }
        return alignText(*text, spec);
    }
    if (spec.conversion == 's') {
        return std::nullopt;
    }
    const auto* signedValue = std::get_if<std::int64_t>(&value);
    const std::uint64_t bits =
        signedValue ? static_cast<std::uint64_t>(*signedValue) : std::get<std::uint64_t>(value);
    if (spec.conversion == 'c') {
        if (signedValue && *signedValue < 0) {
            return std::nullopt;
        }
        const auto character = characterText(bits);
        if (!character) {
            return std::nullopt;
        }
        InsertSpec padOnly = spec;
        padOnly.precision = -1;
        return alignText(*character, padOnly);
    }
    if (spec.conversion == 'd' || spec.conversion == 'i') {
        if (signedValue) {
            return printInteger(spec, true, *signedValue, 0);
        }
        if (bits <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return printInteger(spec, true, static_cast<std::int64_t>(bits), 0);
        }
        // Above the signed range the value is printed as it is, unsigned; "+" has no effect then.
        InsertSpec asUnsigned = spec;
        asUnsigned.conversion = 'u';
        return printInteger(asUnsigned, false, 0, bits);
    }
    // "uxXo" of a negative number print its 64-bit two's complement.
    return printInteger(spec, false, 0, bits);
}

std::string plainInsert(const MessageInsert& insert) {
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
                return value;
            } else {
                return std::to_string(value);
            }
        },
        insert.value());
}

}  // namespace

std::optional<std::string> formatMessage(std::string_view format,
                                         const std::vector<MessageInsert>& inserts) {
    std::string result;
    result.reserve(format.size());
    std::size_t i = 0;
    while (i < format.size()) {
        const std::size_t percent = format.find('%', i);
        result.append(format.substr(i, percent - i));
        if (percent == std::string_view::npos) {
            break;
        }
        i = percent + 1;
        if (i == format.size()) {
            return std::nullopt;
        }
        const char c = format[i++];
        if (c == '0') {
            return result;
        }
        if (c == 'n') {
            result += '\n';
            continue;
        }
        if (c < '1' || c > '9') {
            result += c;
            continue;
        }
        std::size_t number = static_cast<std::size_t>(c - '0');
        if (i < format.size() && isDigit(format[i])) {
            number = number * 10 + static_cast<std::size_t>(format[i++] - '0');
        }
        if (number > inserts.size()) {
            return std::nullopt;
        }
        const MessageInsert& insert = inserts[number - 1];
        if (i < format.size() && format[i] == '!') {
            const std::size_t close = format.find('!', i + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            const auto spec = parseSpec(format.substr(i + 1, close - i - 1));
            if (!spec) {
                return std::nullopt;
            }
            const auto formatted = formatInsert(insert, *spec);
            if (!formatted) {
                return std::nullopt;
            }
            result += *formatted;
            i = close + 1;
        } else {
            result += plainInsert(insert);
        }
    }
    return result;
}

}  // namespace bravik::resources
