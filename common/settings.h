// settings.h - typed values of the settings store and the rules for reading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::settings {

enum class Hive { LocalMachine, CurrentUser };

// Value types, numbered as the settings store numbers them.
enum class ValueType : std::uint32_t { String = 1, Binary = 3, Dword = 4 };

// A value as stored: its type and its bytes. A String holds UTF-8 text without a terminator;
// a Dword holds 4 bytes, least significant first.
struct Value {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;

    static Value string(std::string_view text);
    static Value dword(std::uint32_t number);
    static Value binary(std::vector<std::uint8_t> bytes);

    // The number a Dword holds; none when the type is not Dword or the size is not 4 bytes.
    std::optional<std::uint32_t> asDword() const;

    friend bool operator==(const Value&, const Value&) = default;
};

// The key every Bravik program keeps its settings under, in either hive.
inline constexpr std::string_view kBravikKey = "Software\\Lumgate\\Bravik";

// Names of the values under kBravikKey.
inline constexpr std::string_view kScheduledTime = "Scheduled time";
inline constexpr std::string_view kCoveredTime = "Covered time";
inline constexpr std::string_view kTasksFolder = "Bravik Tasks";
inline constexpr std::string_view kLanguageId = "langid";
inline constexpr std::string_view kDefaultBackground = "DefaultBackground";
inline constexpr std::string_view kSchedulerPath = "bravikm";
inline constexpr std::string_view kReminderPath = "reminder";
inline constexpr std::string_view kSnoozeTimeout = "Snooze Timeout";
inline constexpr std::string_view kActivityTimeout = "Activity Timeout";

// What a program reads from the settings store. The store itself lives in platform/.
class Reader {
public:
    virtual ~Reader() = default;
    // The value, or nothing when the key or the value does not exist or cannot be read.
    virtual std::optional<Value> read(Hive hive, std::string_view key,
                                      std::string_view name) const = 0;
};

// A 32-bit number; present only when its type is Dword and its size is 4 bytes.
std::optional<std::uint32_t> readDword(const Reader& reader, Hive hive, std::string_view key,
                                       std::string_view name);

enum class TypeRule { MustBeString, IgnoreType };

// A string that fits a buffer of bufferBytes bytes as the original platform sized it: UTF-16
// code units plus a terminator, two bytes each. A longer value, or one of another type under
// TypeRule::MustBeString, reads as absent. Under TypeRule::IgnoreType the bytes are taken as
// text whatever the type, up to the first NUL.
std::optional<std::string> readString(const Reader& reader, Hive hive, std::string_view key,
                                      std::string_view name, std::size_t bufferBytes,
                                      TypeRule rule = TypeRule::MustBeString);

// "HKLM\Software\X" or "HKEY_CURRENT_USER\Y" (hive names without regard to case) into the
// hive and the key path below it; nothing for an unknown hive.
struct KeyPath {
    Hive hive;
    std::string key;
};
std::optional<KeyPath> parseKeyPath(std::string_view text);

}  // namespace bravik::settings
