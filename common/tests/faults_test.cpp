// faults_test.cpp - the fault family's texts, codes and display text.
#include "common/faults.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace bravik {

using namespace bravik::faults;

namespace {

// A fault whose text is given by the test, to drive the display text directly.
class FixedTextFault : public Fault {
public:
    // Only the UTF-16 form is handed to Fault, so a narrow text for this class has to come from
    // conversion.
    explicit FixedTextFault(std::u16string text) : Fault(std::move(text)) {}
};

}  // namespace

// A positive system error keeps its low 16 bits under the prefix 0x8007: 2 becomes 0x80070002, and
// 0x12345 loses its leading 1 and becomes 0x80072345. Zero and negative numbers skip the prefix,
// so -5 stays as its 32-bit two's complement, 0xFFFFFFFB.
TEST(FaultTest, CodesOfEachKind) {
    const struct {
        const char* name;
        FaultCode code;
        FaultCode expected;
    } kCases[] = {
        {"plain Fault", Fault().code(), 0x80000008},
        {"FaultEx keeps its code", FaultEx("parse error", 0xC00CE502).code(), 0xC00CE502},
        {"system error 2", W32Fault::fromSystemError(2).code(), 0x80070002},
        {"system error above 16 bits keeps the low 16", W32Fault::fromSystemError(0x12345).code(),
         0x80072345},
        {"zero is kept as it is", W32Fault::fromSystemError(0).code(), 0},
        {"negative is kept as it is", W32Fault::fromSystemError(-5).code(), 0xFFFFFFFB},
        {"COMFault keeps its HRESULT", COMFault(0x80004005).code(), 0x80004005},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.code, c.expected);
    }
}

TEST(FaultTest, LastErrorTakesErrno) {
    // errno is set directly before lastError() reads it, because a library call in between could
    // overwrite it.
    errno = ENOENT;
    const W32Fault fault = W32Fault::lastError();
    EXPECT_EQ(fault.code(), 0x80070002u);
    EXPECT_EQ(faultText(fault), "No such file or directory");
}

// The rows fix an order of fallbacks: the fault's own text, then the system's text for a wrapped
// errno, then the code in hex. 4000 has no system text, so the prefix is dropped and the number is
// printed as 0x00000fa0, while 0x80004005 has no 0x8007 prefix and keeps its bits.
TEST(FaultTest, DisplayTextTable) {
    const struct {
        const char* name;
        // Binding a temporary to a reference member in brace initialization extends its life to
        // that of the array, so the faults still exist in the loop. Giving this struct a
        // constructor that takes the reference would end that and leave it dangling.
        const IFaultBase& fault;
        const char* expected;
    } kCases[] = {
        {"plain Fault without text", Fault(), "0x80000008"},
        {"narrow text", Fault("Can't open"), "Can't open"},
        {"wide text", Fault(u"Gr\u00fc\u00dfe"), "Gr\u00fc\u00dfe"},
        {"line breaks become spaces", Fault("one\r\ntwo\nthree\n"), "one two three "},
        {"a lone CR stays", Fault("one\rtwo"), "one\rtwo"},
        {"system error with a system text", W32Fault::fromSystemError(ENOENT),
         "No such file or directory"},
        {"unknown system error shows its low 16 bits", W32Fault::fromSystemError(4000),
         "0x00000fa0"},
        {"non-system code has no text and keeps all bits", W32Fault(0x80004005), "0x80004005"},
        {"component fault: source and description", COMFault(0x80004005, "SQLite", "disk full"),
         "SQLite : disk full"},
        {"component fault without source", COMFault(0x80004005, "", "disk full"), "disk full"},
        {"component fault without description falls back to the code",
         COMFault(0x80070002, "SQLite", ""), "No such file or directory"},
        {"FaultEx with its own text", FaultEx("Unexpected end of file", 0xC00CE502),
         "Unexpected end of file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faultText(c.fault), c.expected);
    }
}

// The codes the task store and the theme raise with the numbers of another system: each reads as
// the errno of its meaning, not as the errno of its low bits.
TEST(FaultTest, ForeignSystemCodesCarryTheErrnoOfTheirMeaning) {
    const struct {
        FaultCode code;
        int error;
        const char* text;
    } kCases[] = {
        {0x80070003, ENOENT, "No such file or directory"},  // path not found, not ESRCH
        {0x800700A1, EINVAL, "Invalid argument"},           // bad path name
        {0x800700EA, ENAMETOOLONG, "File name too long"},   // more data
        {0x80070002, ENOENT, "No such file or directory"},  // a wrapped errno stays itself
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.code);
        const W32Fault fault(c.code);
        // Translation touches systemError() and the text only; code() still returns the number the
        // fault was built with.
        EXPECT_EQ(fault.code(), c.code);
        EXPECT_EQ(fault.systemError(), c.error);
        EXPECT_EQ(faultText(fault), c.text);
    }
}

TEST(FaultTest, MarkerIsRecognisedByIdentityNotByCharacters) {
    // A fault whose own text reads like the marker still has a text of its own.
    const FixedTextFault lookalike(u"No error message is available.");
    // The addresses are compared because the characters are equal here. A fault without text
    // returns a reference to the one shared marker string, so code that copies the marker before
    // comparing loses the distinction.
    EXPECT_NE(&lookalike.text(), &noMessageText());
    EXPECT_EQ(faultText(lookalike), "No error message is available.");

    const Fault empty;
    EXPECT_EQ(&empty.text(), &noMessageText());
    EXPECT_EQ(&empty.narrowText(), &noMessageNarrowText());
    EXPECT_STREQ(empty.what(), "No error message is available.");
}

TEST(FaultTest, ConversionsHappenOnceAndAreKept) {
    const Fault narrowOnly("Stra\u00dfe");
    const std::u16string& first = narrowOnly.text();
    EXPECT_EQ(first, u"Stra\u00dfe");
    // The same address on the second call means the converted string is kept inside the fault.
    // References handed out earlier therefore stay good while the fault lives.
    EXPECT_EQ(&narrowOnly.text(), &first);

    const Fault wideOnly(u"Stra\u00dfe");
    EXPECT_STREQ(wideOnly.what(), "Stra\u00dfe");
    EXPECT_EQ(&wideOnly.narrowText(), &wideOnly.narrowText());

    // A system fault starts without a text of its own; the first text() looks it up, and later
    // calls return that same string.
    const W32Fault system = W32Fault::fromSystemError(ENOENT);
    const std::u16string& looked = system.text();
    EXPECT_EQ(&system.text(), &looked);
    EXPECT_STREQ(system.what(), "No such file or directory");
}

TEST(FaultTest, TextThatCannotBeConvertedReadsAsNoText) {
    // The byte 0xFF occurs nowhere in valid UTF-8, so the conversion fails. text() then gives the
    // marker instead of throwing, and the display falls back to the plain fault's code.
    const Fault broken(std::string("\xff\xfe broken"));
    EXPECT_EQ(&broken.text(), &noMessageText());
    EXPECT_EQ(faultText(broken), "0x80000008");
}

TEST(FaultTest, CaughtAsTheFamilyAndAsStandardException) {
    try {
        throw COMFault(0x80004005, "XML", "bad path");
    } catch (const W32Fault& fault) {
        // Catching by reference keeps the COMFault whole; a W32Fault caught by value would be
        // sliced and lose the source and description.
        EXPECT_EQ(faultText(fault), "XML : bad path");
    }
    try {
        throw W32Fault::fromSystemError(EEXIST);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "File exists");
    }
}

TEST(FaultTest, MessageFaultIsWordedByTheProgramThatShowsIt) {
    // The fault carries a message number and its inserts but no words, so showing it needs a
    // Wording from the caller.
    const MessageFault refusal(273, {"x/y"});
    EXPECT_EQ(refusal.code(), kFaultCode);
    const Wording german = [](unsigned message, const std::vector<std::string>& inserts) {
        return "Meldung " + std::to_string(message) + ":\n" + inserts.at(0);
    };
    // The line break in the wording becomes a space, just as in a fault's own text: "Meldung
    // 273:\nx/y" is shown as "Meldung 273: x/y".
    EXPECT_EQ(faultText(refusal, german), "Meldung 273: x/y");
    // Without words it reads as a fault without text.
    EXPECT_EQ(faultText(refusal), "0x80000008");
    try {
        throw refusal;
    } catch (...) {
        // currentExceptionText takes no exception argument and works on the one being handled, so
        // it belongs inside a catch block.
        EXPECT_EQ(currentExceptionText(TextRule::AnyFault, "unexpected", german),
                  "Meldung 273: x/y");
        // A MessageFault does not count as a system fault, so under this rule the caller's
        // fallback is shown even though a wording is given.
        EXPECT_EQ(currentExceptionText(TextRule::SystemFaultsOnly, "unexpected", german),
                  "unexpected");
    }
}

}  // namespace bravik
