// reg_command.cpp - "bravikctl reg": the settings store from the command line.
#include "ctl/reg_command.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "common/settings.h"
#include "ctl/command.h"
#include "platform/settings_store.h"

namespace bravik::ctl {
namespace {

using settings::Value;
using settings::ValueType;

// Parses one store command, carries it out and maps its outcome to an exit code. runRegCommand
// answers help requests, then calls run, which checks the argument count, parses the key and any
// value, and only then touches the store. Values travel through parseValue on the way in and
// printed on the way out, so what get shows for a dword, sz or binary value uses the type words
// set accepts. Errors come back as exceptions: BadArguments for the words given, faults for the
// store, and a missing key or value is looked up once more to name which one it was.
constexpr std::string_view kUsage = R"(Usage: bravikctl reg set KEY NAME dword N
       bravikctl reg set KEY NAME sz TEXT
       bravikctl reg set KEY NAME binary HEX
       bravikctl reg get KEY NAME
       bravikctl reg delete KEY [NAME]
       bravikctl reg list KEY

Lists, reads, writes and deletes values of the settings store.

KEY    a hive and a key path: HKLM\... or HKCU\... (also HKEY_LOCAL_MACHINE\... and
       HKEY_CURRENT_USER\...), for example 'HKLM\Software\Lumgate\Bravik'. Quote it, so that
       the shell keeps the backslashes. Key and value names are not case-sensitive.
N      a decimal number, or 0x and hexadecimal digits; at most 4294967295 (0xffffffff).
TEXT   the string, stored as it is given.
HEX    the bytes as an even number of hexadecimal digits, for example 0011aabb; may be empty.

set     writes the value, creating the key and its parents as needed.
get     prints the value's type and data on one line: "dword 0x00000407", "sz TEXT" or
        "binary 0011aabb"; a value of another type prints as "type N" and its bytes in hex.
delete  deletes the value NAME, or without NAME the key with all its subkeys and values.
list    prints one line per value of the key: its name, type and data, separated by tabs.

Exit status: 0 on success; 1 when the key or value does not exist or the store fails;
2 for bad arguments.
)";

// Arguments the command cannot take; reported with exit code 2.
class BadArguments : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Splits the text into hive and key, refusing anything without a known hive. An empty key passes,
// since it names the hive itself.
settings::KeyPath parseKey(std::string_view text) {
    auto path = settings::parseKeyPath(text);
    if (!path) {
        throw BadArguments("bad key " + quoted(text) +
                           ": it must begin with HKLM\\ or HKCU\\ (or HKEY_LOCAL_MACHINE\\, "
                           "HKEY_CURRENT_USER\\)");
    }
    // The store refuses empty key names too, but with a store failure's exit code.
    const std::string& key = path->key;
    // A leading backslash or two in a row means an empty name between separators, as in
    // HKLM\Software\\Bravik.
    if (!key.empty() && (key.front() == '\\' || key.find("\\\\") != std::string::npos)) {
        throw BadArguments("bad key " + quoted(text) + ": it has an empty key name");
    }
    return std::move(*path);
}

// Reads the number into 64 bits so that values just past the limit are seen and refused instead of
// wrapped: 4294967296 parses, then fails the comparison with 0xFFFFFFFF. A bare "0x" is too short
// to count as hexadecimal, so it is read as decimal and refused at the x.
std::uint32_t parseDword(std::string_view text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = hex ? text.substr(2) : text;
    std::uint64_t number = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number, hex ? 16 : 10);
    // from_chars stops quietly at the first character it cannot use, so "12abc" would yield 12;
    // comparing end with the end of the text refuses it. A minus sign is refused too, as the
    // target is unsigned.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        number > 0xFFFFFFFFu) {
        throw BadArguments("bad number " + quoted(text) +
                           ": give a decimal number or 0x and hexadecimal digits, at most "
                           "0xffffffff");
    }
    return static_cast<std::uint32_t>(number);
}

// Returns the digit's value from 0 to 15, or -1 for any other character, which parseHex tests
// before combining two digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The loop just stops at a bad pair or a lone last digit, and the length check after it catches
// both: "0011a" gives 2 bytes, and 4 is not 5. Empty text gives no bytes and passes.
std::vector<std::uint8_t> parseHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // Written as i + 1 < size because size() - 1 would wrap around for empty text.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            break;
        }
        // The first digit is the high half: "1a" gives 1 << 4 | 10, which is 26.
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    if (bytes.size() * 2 != text.size()) {
        throw BadArguments("bad hex " + quoted(text) +
                           ": give an even number of hexadecimal digits, such as 0011aabb");
    }
    return bytes;
}

// Type words are matched exactly, in lower case only. The data is checked by the parser of its
// type; sz text is taken unchecked, so it may be empty.
Value parseValue(std::string_view type, std::string_view data) {
    if (type == "dword") {
        return Value::dword(parseDword(data));
    }
    if (type == "sz") {
        return Value::string(data);
    }
    if (type == "binary") {
        return Value::binary(parseHex(data));
    }
    throw BadArguments("bad type " + quoted(type) + ": give dword, sz or binary");
}

// The inverse of parseHex: two lower-case digits per byte, high half first, so the output can be
// given back to set.
std::string hexText(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// The type word and the data as get and list print them. A DWORD of another size than 4 does
// not count as a number, so it shows as an unknown type with its bytes.
struct Printed {
    std::string type;
    std::string data;
};

Printed printed(const Value& value) {
    if (value.type == static_cast<std::uint32_t>(ValueType::String)) {
        return {"sz", std::string(value.data.begin(), value.data.end())};
    }
    if (value.type == static_cast<std::uint32_t>(ValueType::Binary)) {
        return {"binary", hexText(value.data)};
    }
    // asDword yields nothing when the value is not a proper number; such a value falls through to
    // the last return, which shows its type number and raw bytes.
    if (const auto number = value.asDword()) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", *number);
        return {"dword", text};
    }
    return {"type " + std::to_string(value.type), hexText(value.data)};
}

// The counts include the command word itself, so set needs 5: set, KEY, NAME, the type and the
// data. args must not be empty, as the message reads args[0].
void expectCount(std::span<const std::string> args, std::size_t least, std::size_t most) {
    if (args.size() < least || args.size() > most) {
        throw BadArguments("wrong number of arguments for " + quoted(args[0]));
    }
}

// What the command names, for messages: the key as given, and the value's name.
std::string subject(std::span<const std::string> args) {
    // Copes with short argument lists, because the error handlers call it whatever the command
    // was.
    std::string text = args.size() > 1 ? args[1] : std::string();
    if (args.size() > 2) {
        text += ": " + quoted(args[2]);
    }
    return text;
}

// What get, delete or list found missing, in words: the store says only "No such file or
// directory".
std::string missingText(std::span<const std::string> args, Session& session) {
    // The key parsed once already, since the store is reached only after parseKey, so args[1]
    // exists and is valid here.
    const auto path = parseKey(args[1]);
    if (args.size() > 2) {
        try {
            // Listing the key tells the two cases apart: if it succeeds, the key is there and only
            // the value is missing; if it fails with ENOENT, the key itself is missing and control
            // drops to the last return.
            session.settings().values(path.hive, path.key);
            return "the key " + args[1] + " has no value " + quoted(args[2]);
        } catch (const faults::W32Fault& fault) {
            if (fault.systemError() != ENOENT) {
                throw;
            }
        }
    }
    return "the key " + args[1] + " does not exist";
}

// Each branch checks the count before indexing args and parses everything before calling the
// store, so a bad argument leaves the store untouched.
int run(std::span<const std::string> args, Session& session) {
    std::ostream& out = session.out();
    const std::string_view verb = args[0];
    if (verb == "set") {
        expectCount(args, 5, 5);
        const auto path = parseKey(args[1]);
        const Value value = parseValue(args[3], args[4]);
        session.settings().write(path.hive, path.key, args[2], value);
    } else if (verb == "get") {
        expectCount(args, 3, 3);
        const auto path = parseKey(args[1]);
        const auto shown = printed(session.settings().value(path.hive, path.key, args[2]));
        // The separating space is left out for empty data, so an empty string prints as just "sz".
        // list keeps its tab in that case, so its columns stay fixed.
        out << shown.type << (shown.data.empty() ? "" : " ") << shown.data << '\n';
    } else if (verb == "delete") {
        expectCount(args, 2, 3);
        const auto path = parseKey(args[1]);
        if (args.size() == 3) {
            session.settings().deleteValue(path.hive, path.key, args[2]);
        } else {
            session.settings().deleteKey(path.hive, path.key);
        }
    } else if (verb == "list") {
        expectCount(args, 2, 2);
        const auto path = parseKey(args[1]);
        for (const auto& [name, value] : session.settings().values(path.hive, path.key)) {
            const auto shown = printed(value);
            out << name << '\t' << shown.type << '\t' << shown.data << '\n';
        }
    } else {
        throw BadArguments("unknown command " + quoted(verb));
    }
    return kExitSuccess;
}

}  // namespace

// Bad arguments exit with kExitBadArguments, store faults with kExitFailure. With no arguments
// BadArguments is thrown before run, so the fault handlers can rely on args[0].
int runRegCommand(std::span<const std::string> args, Session& session) {
    std::ostream& err = session.err();
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        session.out() << kUsage;
        return kExitSuccess;
    }
    try {
        if (args.empty()) {
            throw BadArguments("missing command: give set, get, delete or list");
        }
        return run(args, session);
    } catch (const BadArguments& error) {
        err << "bravikctl reg: " << error.what() << "\nTry 'bravikctl reg --help'.\n";
        return kExitBadArguments;
    } catch (const faults::W32Fault& fault) {
        // ENOENT means a missing key or value for get, delete and list. set creates what is
        // missing, so for it the same error is reported as a plain store fault.
        if (fault.systemError() == ENOENT && args[0] != "set") {
            err << "bravikctl reg: " << missingText(args, session) << '\n';
        } else {
            err << "bravikctl reg: " << subject(args) << ": " << faults::faultText(fault) << '\n';
        }
        return kExitFailure;
    } catch (const faults::Fault& fault) {
        err << "bravikctl reg: " << subject(args) << ": " << faults::faultText(fault) << '\n';
        return kExitFailure;
    }
}

}  // namespace bravik::ctl
