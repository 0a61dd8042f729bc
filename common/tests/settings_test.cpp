// settings_test.cpp - the reading rules for numbers and strings, and key paths.
#include "common/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bravik {

using settings::Hive;
using settings::TypeRule;
using settings::Value;

namespace {

// Holds one value, "v" under HKEY_LOCAL_MACHINE\K.
class OneValueReader : public settings::Reader {
public:
    // Passing std::nullopt sets up a reader whose value is missing, so one class serves the found
    // and the not-found cases.
    explicit OneValueReader(std::optional<Value> value) : m_value(std::move(value)) {}
    std::optional<Value> read(Hive hive, std::string_view key,
                              std::string_view name) const override {
        // A lookup under another hive, key or name ends as a missing value. A read function that
        // swapped or altered its arguments would then fail the tests instead of finding the value
        // by accident.
        if (hive != Hive::LocalMachine || key != "K" || name != "v") {
            return std::nullopt;
        }
        return m_value;
    }

private:
    std::optional<Value> m_value;
};

// Builds a value straight from a type number and raw bytes, past the named factories. The view
// carries its own length, so the data may contain a NUL.
Value bytes(std::uint32_t type, std::string_view data) {
    return Value{type, std::vector<std::uint8_t>(data.begin(), data.end())};
}

}  // namespace

TEST(SettingsTest, ValuesHoldTheirBytes) {
    // A dword is kept low byte first, so 0x04030201 becomes 1, 2, 3, 4 under type 4. A string is
    // kept without a terminator: "ab" is two bytes.
    EXPECT_EQ(Value::dword(0x04030201), (Value{4, {1, 2, 3, 4}}));
    EXPECT_EQ(Value::string("ab"), (Value{1, {'a', 'b'}}));
    EXPECT_EQ(Value::binary({0, 9}), (Value{3, {0, 9}}));
}

TEST(SettingsTest, ReadDwordOnlyFromFourByteDwords) {
    // Type and size both have to fit. The binary 7, 4, 0, 0 has the size of a dword but type 3,
    // and type 4 with two, eight or no bytes is refused rather than padded or cut.
    const struct {
        const char* name;
        std::optional<Value> stored;
        std::optional<std::uint32_t> expected;
    } kCases[] = {
        {"dword", Value::dword(0x80000407), 0x80000407},
        {"zero", Value::dword(0), 0},
        {"missing", std::nullopt, std::nullopt},
        {"binary of four bytes", Value::binary({7, 4, 0, 0}), std::nullopt},
        {"string", Value::string("1031"), std::nullopt},
        {"dword of two bytes", Value{4, {7, 4}}, std::nullopt},
        {"dword of eight bytes", Value{4, {7, 4, 0, 0, 0, 0, 0, 0}}, std::nullopt},
        {"dword without bytes", Value{4, {}}, std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const OneValueReader reader(c.stored);
        EXPECT_EQ(settings::readDword(reader, Hive::LocalMachine, "K", "v"), c.expected);
        // A missing value leaves no Value to ask; for a stored one, asDword has to agree with
        // readDword.
        if (c.stored) {
            EXPECT_EQ(c.stored->asDword(), c.expected);
        }
    }
    // The value exists under LocalMachine, so asking for CurrentUser shows that the hive reaches
    // the reader.
    const OneValueReader reader(Value::dword(1));
    EXPECT_EQ(settings::readDword(reader, Hive::CurrentUser, "K", "v"), std::nullopt);
}

TEST(SettingsTest, ReadStringFitsTheBufferInUtf16) {
    const std::string a274(274, 'a');
    // The size needed is (UTF-16 units + 1) * 2 bytes and may equal bufferBytes. For "a" that is
    // 4, so 3 is too small. "ab\0cd" needs (5 + 1) * 2 = 12, so 8 refuses it although the "ab"
    // before the NUL would need 6.
    const struct {
        const char* name;
        Value stored;
        std::size_t bufferBytes;
        TypeRule rule;
        std::optional<std::string> expected;
    } kCases[] = {
        // 550 bytes hold 275 UTF-16 units: 274 characters and the terminator.
        {"274 characters fill 550 bytes", Value::string(a274), 550, TypeRule::MustBeString, a274},
        {"275 characters do not", Value::string(a274 + "a"), 550, TypeRule::MustBeString,
         std::nullopt},
        {"empty string", Value::string(""), 2, TypeRule::MustBeString, ""},
        {"no room for the terminator", Value::string("a"), 3, TypeRule::MustBeString, std::nullopt},
        // "ä" is two UTF-8 bytes but one UTF-16 unit; the clef U+1D11E is four and two.
        {"two-byte character counts one unit", Value::string("\xc3\xa4\xc3\xa4"), 6,
         TypeRule::MustBeString, "\xc3\xa4\xc3\xa4"},
        {"surrogate pair counts two units", Value::string("\xf0\x9d\x84\x9e"), 6,
         TypeRule::MustBeString, "\xf0\x9d\x84\x9e"},
        {"surrogate pair does not fit four bytes", Value::string("\xf0\x9d\x84\x9e"), 4,
         TypeRule::MustBeString, std::nullopt},
        {"text ends at a NUL", bytes(1, std::string_view("ab\0cd", 5)), 550, TypeRule::MustBeString,
         "ab"},
        {"the whole value must fit, also after a NUL", bytes(1, std::string_view("ab\0cd", 5)), 8,
         TypeRule::MustBeString, std::nullopt},
        {"binary is not a string", bytes(3, "/x"), 550, TypeRule::MustBeString, std::nullopt},
        {"dword is not a string", Value::dword(0x41), 550, TypeRule::MustBeString, std::nullopt},
        {"binary read whatever its type", bytes(3, "/x"), 550, TypeRule::IgnoreType, "/x"},
        {"dword read whatever its type", Value::dword(0x41), 550, TypeRule::IgnoreType, "A"},
        {"type ignored, size still counts", bytes(3, "abc"), 6, TypeRule::IgnoreType, std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const OneValueReader reader(c.stored);
        // IgnoreType drops the type check and nothing else. The dword 0x41 is stored as 41 00 00
        // 00, and its text ends at the first NUL, which gives "A".
        EXPECT_EQ(settings::readString(reader, Hive::LocalMachine, "K", "v", c.bufferBytes, c.rule),
                  c.expected);
    }
    // Ignoring the type does not turn a missing value into an empty string.
    const OneValueReader missing(std::nullopt);
    EXPECT_EQ(
        settings::readString(missing, Hive::LocalMachine, "K", "v", 550, TypeRule::IgnoreType),
        std::nullopt);
}

TEST(SettingsTest, ParsesKeyPaths) {
    // The hive name matches in either case, while the key keeps its spelling and loses trailing
    // backslashes. A hive alone means an empty key.
    const struct {
        const char* text;
        Hive hive;
        const char* key;
    } kCases[] = {
        {"HKLM\\Software\\Lumgate\\Bravik", Hive::LocalMachine, "Software\\Lumgate\\Bravik"},
        {"HKCU\\ControlPanel\\Home", Hive::CurrentUser, "ControlPanel\\Home"},
        {"HKEY_LOCAL_MACHINE\\Software", Hive::LocalMachine, "Software"},
        {"hkey_current_user\\Software", Hive::CurrentUser, "Software"},
        {"hklm\\a", Hive::LocalMachine, "a"},
        {"HKCU", Hive::CurrentUser, ""},
        {"HKCU\\", Hive::CurrentUser, ""},
        {"HKLM\\Software\\\\", Hive::LocalMachine, "Software"},
        {"HKLM\\Dir With Spaces\\x", Hive::LocalMachine, "Dir With Spaces\\x"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        const auto path = settings::parseKeyPath(c.text);
        // An ASSERT ends the test here, because the next lines dereference path.
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->hive, c.hive);
        EXPECT_EQ(path->key, c.key);
    }
    // The hive name has to start the text and be followed by a backslash or the end. "HKLMX" shows
    // that a matching prefix is not enough, and a leading space is not skipped.
    for (const char* text : {"", "\\Software", "HKXX\\Software", "HKLMX\\Software", "HKLM/Software",
                             "Software\\Lumgate", "HKEY_CLASSES_ROOT\\x", " HKLM\\x"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(settings::parseKeyPath(text), std::nullopt);
    }
}

}  // namespace bravik
