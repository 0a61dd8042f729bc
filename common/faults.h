// faults.h - the exception family every operation throws, and the one-line text shown for a fault.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::faults {

// HRESULT-style 32-bit code: severity bit 31, facility bits 16-28, code bits 0-15.
using FaultCode = std::uint32_t;

inline constexpr FaultCode kFaultCode = 0x80000008;       // the code of a plain Fault
inline constexpr FaultCode kUnexpected = 0x8000FFFF;      // E_UNEXPECTED
inline constexpr FaultCode kGenericFailure = 0x80004005;  // E_FAIL
inline constexpr FaultCode kSystemFacility = 7;           // system errors wrapped as HRESULTs

// The system error e wrapped as an HRESULT: 0x80070000 | (e & 0xFFFF) when e > 0, e otherwise.
constexpr FaultCode codeFromSystemError(int e) {
    return e > 0 ? (0x80070000u | (static_cast<FaultCode>(e) & 0xFFFFu))
                 : static_cast<FaultCode>(e);
}

// The marker texts that say a fault has no text. They are recognised by address, so a fault whose
// own text happens to read the same is still shown with its text.
const std::u16string& noMessageText();
const std::string& noMessageNarrowText();

// Refers to a fault and gives its text as one line. It must not outlive the fault.
class ErrorMessage {
public:
    // The interface of every fault; it carries no data.
    class IFaultBase : public std::exception {
    public:
        // The UTF-8 text, converted from the wide text once when only that was given;
        // noMessageNarrowText() when the fault has none.
        virtual const std::string& narrowText() const noexcept = 0;
        // The wide text, converted from the narrow text once when only that was given;
        // noMessageText() when the fault has none.
        virtual const std::u16string& text() const noexcept = 0;
        virtual ErrorMessage errorMessage() const noexcept = 0;
        virtual FaultCode code() const noexcept = 0;
    };

    explicit ErrorMessage(const IFaultBase& fault) noexcept : m_fault(&fault) {}

    // The fault's text with every line break replaced by a space, in UTF-8.
    std::string toString() const;

private:
    const IFaultBase* m_fault;
};

using IFaultBase = ErrorMessage::IFaultBase;

// A failure with a text, or without one (then its code 0x80000008 is shown).
class Fault : public IFaultBase {
public:
    Fault() = default;
    explicit Fault(std::u16string text) : m_text(std::move(text)) {}
    explicit Fault(std::string narrowText) : m_narrowText(std::move(narrowText)) {}
    explicit Fault(const char* narrowText) : m_narrowText(narrowText) {}

    const char* what() const noexcept override;
    const std::string& narrowText() const noexcept override;
    const std::u16string& text() const noexcept override;
    ErrorMessage errorMessage() const noexcept override { return ErrorMessage(*this); }
    FaultCode code() const noexcept override { return kFaultCode; }

protected:
    // Both are filled lazily from each other, so const operations may set them.
    mutable std::u16string m_text;
    mutable std::string m_narrowText;
};

// A fault with its own code, such as an XML parse error with the parser's code.
class FaultEx : public Fault {
public:
    FaultEx(std::u16string text, FaultCode code) : Fault(std::move(text)), m_code(code) {}
    FaultEx(std::string text, FaultCode code) : Fault(std::move(text)), m_code(code) {}

    FaultCode code() const noexcept override { return storedCode(); }
    virtual FaultCode storedCode() const noexcept { return m_code; }

protected:
    explicit FaultEx(FaultCode code) : m_code(code) {}

private:
    FaultCode m_code;
};

// A failed system call. Its text is the system's description of the error, looked up once.
class W32Fault : public FaultEx {
public:
    explicit W32Fault(FaultCode code) : FaultEx(code) {}

    // From the system error e (an errno value).
    static W32Fault fromSystemError(int e) { return W32Fault(codeFromSystemError(e)); }
    // From the calling thread's errno.
    static W32Fault lastError();

    // The system error (errno) this fault wraps; 0 when its code is not a wrapped system error
    // (a COMFault of a library component, for one).
    int systemError() const noexcept;

    const std::u16string& text() const noexcept override;

protected:
    const std::u16string& systemText() const noexcept;

private:
    mutable bool m_lookedUp = false;
    mutable bool m_hasSystemText = false;
};

// A failure of a library component (the XML library, SQLite, the media player): its error
// information names the component (source) and says what went wrong (description).
class COMFault : public W32Fault {
public:
    explicit COMFault(FaultCode code) : W32Fault(code) {}
    COMFault(FaultCode code, std::string source, std::string description)
        : W32Fault(code), m_source(std::move(source)), m_description(std::move(description)) {}

    const std::string& source() const noexcept { return m_source; }
    const std::string& description() const noexcept { return m_description; }
    const std::u16string& text() const noexcept override;

private:
    std::string m_source;
    std::string m_description;
};

// A refusal of a library that has no words of its own (the task library serves programs in
// different languages): it names the message that words it, a shared string id, and the
// message's inserts. The program that shows it chooses the words through a Wording; shown
// without one it has no text, like Fault(). Its code is a plain Fault's.
class MessageFault : public Fault {
public:
    explicit MessageFault(unsigned message, std::vector<std::string> inserts = {})
        : m_message(message), m_inserts(std::move(inserts)) {}

    unsigned message() const noexcept { return m_message; }
    const std::vector<std::string>& inserts() const noexcept { return m_inserts; }

private:
    unsigned m_message;
    std::vector<std::string> m_inserts;
};

// The text of a MessageFault's message with its inserts, in the showing program's language
// (resources::wordingOf gives one for a program's strings).
using Wording =
    std::function<std::string(unsigned message, const std::vector<std::string>& inserts)>;

// The display text of a fault, one line of UTF-8: its text with line breaks made spaces, or,
// when it has none, "0x" and its code in 8 hex digits (a wrapped system error shows only its
// low 16 bits, so error 2 reads 0x00000002). A MessageFault reads as wording words it.
std::string faultText(const IFaultBase& fault, const Wording& wording = {});

// Which exceptions show their own text at a top-level catch site; the rest show the site's text
// for an unexpected error.
enum class TextRule {
    // The scheduler pass: only a system-error fault (W32Fault, COMFault included).
    SystemFaultsOnly,
    // User actions of the console and the reminder: any fault of the family.
    AnyFault,
    // The command-line tool: any fault, and what() of any other standard exception.
    AnyException,
};

// The text to show for the exception being handled, by rule; call it only inside a catch block.
// unexpected is the text for everything the rule does not let speak for itself; wording words a
// MessageFault.
std::string currentExceptionText(TextRule rule, std::string_view unexpected,
                                 const Wording& wording = {});

}  // namespace bravik::faults
