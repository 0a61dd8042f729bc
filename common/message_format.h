// message_format.h - message texts with numbered inserts: "%1", "%n", "%1!04x!".
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace bravik::resources {

// One insert of a message: a UTF-8 text or an integer. Integers keep their signedness, so
// "%1!u!" of an unsigned 64-bit value and "%1!d!" of a negative one both print the true value.
class MessageInsert {
public:
    using Value = std::variant<std::string, std::int64_t, std::uint64_t>;

    MessageInsert(const char* text) : m_value(std::string(text ? text : "")) {}
    MessageInsert(std::string text) : m_value(std::move(text)) {}
    MessageInsert(std::string_view text) : m_value(std::string(text)) {}

    // Any integer but bool and the character types, whose meaning as an insert is unclear.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
             !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>)
        MessageInsert(T number) {
        if constexpr (std::is_signed_v<T>) {
            m_value = static_cast<std::int64_t>(number);
        } else {
            m_value = static_cast<std::uint64_t>(number);
        }
    }

    const Value& value() const { return m_value; }

private:
    Value m_value;
};

// Formats a message text, UTF-8 in and out. Nothing when the format is malformed or does not fit
// its inserts; a failure never reads past the inserts given.
//
// Grammar, after the text is copied up to each "%":
//   "%1" .. "%99"   insert n (at most two digits: "%100" is insert 10, then "0");
//                   a text as it is, an integer in decimal
//   "%n!spec!"      insert n formatted by spec = [flags] [width] ["." precision] [length] conv,
//                   flags from "-+ #0", width and precision decimal (at most 1024), length
//                   "h", "l", "ll" or "I64" (accepted and ignored), conv one of "d i u x X o c"
//                   for an integer insert (c: the Unicode character of that number) or "s" for a
//                   text insert; width and precision of "s" and "c" count UTF-16 code units
//   "%n"            a line break ("\n")
//   "%%"            a percent sign
//   "%0"            ends the message; the rest of the format is ignored
//   "%" + other     that character ("%." is ".", "%!" is "!")
// A "%" at the very end, an unterminated "!spec", "*" widths, unknown conversions, an insert
// number above the number of inserts, and a conversion that does not fit the insert's kind
// ("%1!i!" of a text, "%1!s!" of a number) make the whole message fail.
std::optional<std::string> formatMessage(std::string_view format,
                                         const std::vector<MessageInsert>& inserts);

}  // namespace bravik::resources
