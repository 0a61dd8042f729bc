// settings.cpp - typed values and the reading rules of the settings store.
#include "common/settings.h"

#include <algorithm>

#include "common/text.h"

namespace bravik::settings {

// Turns typed settings into a type number with raw bytes and back, and reads them through a Reader
// supplied by the caller. The read functions fetch one value and then check it, so an absent value
// and one of the wrong type or size both come out as nullopt, and the caller picks the default.
// Splitting a key path into hive and key stands apart from this and touches no store.
Value Value::string(std::string_view text) {
    return Value{static_cast<std::uint32_t>(ValueType::String),
                 std::vector<std::uint8_t>(text.begin(), text.end())};
}

Value Value::dword(std::uint32_t number) {
    // Lowest byte first, whatever the machine's byte order: 0x0407 is stored as 07 04 00 00.
    // asDword() puts the bytes together in the same order.
    return Value{
        static_cast<std::uint32_t>(ValueType::Dword),
        {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
         static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

Value Value::binary(std::vector<std::uint8_t> bytes) {
    return Value{static_cast<std::uint32_t>(ValueType::Binary), std::move(bytes)};
}

std::optional<std::uint32_t> Value::asDword() const {
    // The size is checked as well as the type, because the four indexed reads below need exactly 4
    // bytes.
    if (type != static_cast<std::uint32_t>(ValueType::Dword) || data.size() != 4) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

std::optional<std::uint32_t> readDword(const Reader& reader, Hive hive, std::string_view key,
                                       std::string_view name) {
    const auto value = reader.read(hive, key, name);
    return value ? value->asDword() : std::nullopt;
}

std::optional<std::string> readString(const Reader& reader, Hive hive, std::string_view key,
                                      std::string_view name, std::size_t bufferBytes,
                                      TypeRule rule) {
    const auto value = reader.read(hive, key, name);
    if (!value) {
        return std::nullopt;
    }
    if (rule == TypeRule::MustBeString &&
        value->type != static_cast<std::uint32_t>(ValueType::String)) {
        return std::nullopt;
    }
    std::string result(value->data.begin(), value->data.end());
    // The whole stored value must fit the buffer, even when a NUL ends the text early: a reader
    // with a fixed buffer cannot take a longer value at all.
    if ((text::utf16Length(result) + 1) * 2 > bufferBytes) {
        return std::nullopt;
    }
    // Without a NUL find() gives npos and min() keeps the full size; "ab", NUL, "c" is cut to
    // "ab".
    result.resize(std::min(result.size(), result.find('\0')));
    return result;
}

namespace {

std::optional<Hive> parseHive(std::string_view name) {
    if (text::equalsIgnoringAsciiCase(name, "HKLM") ||
        text::equalsIgnoringAsciiCase(name, "HKEY_LOCAL_MACHINE")) {
        return Hive::LocalMachine;
    }
    if (text::equalsIgnoringAsciiCase(name, "HKCU") ||
        text::equalsIgnoringAsciiCase(name, "HKEY_CURRENT_USER")) {
        return Hive::CurrentUser;
    }
    return std::nullopt;
}

}  // namespace

std::optional<KeyPath> parseKeyPath(std::string_view text) {
    const auto separator = text.find('\\');
    // Without a backslash separator is npos and the whole text is taken as the hive, so "HKLM"
    // alone is valid and gives an empty key.
    const auto hive = parseHive(text.substr(0, separator));
    if (!hive) {
        return std::nullopt;
    }
    std::string key;
    if (separator != std::string_view::npos) {
        key = text.substr(separator + 1);
        // Trailing backslashes go, so "HKCU\Software\" and "HKCU\Software" give the same key; one
        // right after the hive leaves it empty.
        while (!key.empty() && key.back() == '\\') {
            key.pop_back();
        }
    }
    return KeyPath{*hive, std::move(key)};
}

}  // namespace bravik::settings
