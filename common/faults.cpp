// faults.cpp - texts of the fault family; nothing here throws.
#include "common/faults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/text.h"

namespace bravik::faults {

const std::u16string& noMessageText() {
    static const std::u16string marker = u"No error message is available.";
    return marker;
}

const std::string& noMessageNarrowText() {
    static const std::string marker = "No error message is available.";
    return marker;
}

std::string ErrorMessage::toString() const {
    try {
        const auto narrow = text::toNarrow(m_fault->text());
        return narrow ? text::joinLines(*narrow) : noMessageNarrowText();
    } catch (...) {
        return noMessageNarrowText();
    }
}

const char* Fault::what() const noexcept {
    return narrowText().c_str();
}

const std::string& Fault::narrowText() const noexcept {
    if (!m_narrowText.empty()) {
        return m_narrowText;
    }
    try {
        // text() is virtual, so a system fault's looked-up message is converted as well.
        const std::u16string& wide = text();
        if (&wide == &noMessageText() || wide.empty()) {
            return noMessageNarrowText();
        }
        auto narrow = text::toNarrow(wide);
        if (!narrow) {
            return noMessageNarrowText();
        }
        m_narrowText = std::move(*narrow);
        return m_narrowText;
    } catch (...) {
        return noMessageNarrowText();
    }
}

const std::u16string& Fault::text() const noexcept {
    if (!m_text.empty()) {
        return m_text;
    }
    if (m_narrowText.empty()) {
        return noMessageText();
    }
    try {
        auto wide = text::toWide(m_narrowText);
        if (!wide) {
            return noMessageText();
        }
        m_text = std::move(*wide);
        return m_text;
    } catch (...) {
        return noMessageText();
    }
}

W32Fault W32Fault::lastError() {
    return fromSystemError(errno);
}

namespace {

// The system errors whose codes the task store and the theme raise as the system they were first
// written for numbered them, each with the errno of its meaning. Their low bits are no errno (3
// would read ESRCH, "No such process"; 161 and 234 are none); no errno is ever wrapped as these
// codes, since none of our calls can fail with ESRCH.
constexpr struct {
    FaultCode code;
    int error;
} kForeignSystemErrors[] = {
    {0x80070003, ENOENT},        // path not found
    {0x800700A1, EINVAL},        // bad path name
    {0x800700EA, ENAMETOOLONG},  // more data: a path longer than its buffer
};

}  // namespace

int W32Fault::systemError() const noexcept {
    const FaultCode code = storedCode();
    for (const auto& foreign : kForeignSystemErrors) {
        if (foreign.code == code) {
            return foreign.error;
        }
    }
    return ((code >> 16) & 0x1FFF) == kSystemFacility ? static_cast<int>(code & 0xFFFF) : 0;
}

const std::u16string& W32Fault::text() const noexcept {
    if (!m_text.empty() || !m_narrowText.empty()) {
        return Fault::text();
    }
    return systemText();
}

const std::u16string& W32Fault::systemText() const noexcept {
    if (!m_lookedUp) {
        m_lookedUp = true;
        try {
            const int error = systemError();
            // Only wrapped system errors have a system text; strerrorname_np() tells a known
            // errno from one that strerror would call "Unknown error".
            if (error > 0 && strerrorname_np(error) != nullptr) {
                char buffer[256];
                const char* message = strerror_r(error, buffer, sizeof buffer);
                if (auto wide = text::toWide(message)) {
                    m_text = std::move(*wide);
                    m_hasSystemText = !m_text.empty();
                }
            }
        } catch (...) {
            m_hasSystemText = false;
        }
    }
    return m_hasSystemText ? m_text : noMessageText();
}

const std::u16string& COMFault::text() const noexcept {
    if (!m_text.empty() || !m_narrowText.empty() || m_description.empty()) {
        return W32Fault::text();
    }
    try {
        const std::string joined =
            m_source.empty() ? m_description : m_source + " : " + m_description;
        auto wide = text::toWide(joined);
        if (!wide || wide->empty()) {
            return noMessageText();
        }
        m_text = std::move(*wide);
        return m_text;
    } catch (...) {
        return noMessageText();
    }
}

std::string faultText(const IFaultBase& fault, const Wording& wording) {
    const auto* refusal = dynamic_cast<const MessageFault*>(&fault);
    if (refusal && wording) {
        return text::joinLines(wording(refusal->message(), refusal->inserts()));
    }
    if (&fault.text() != &noMessageText()) {
        return fault.errorMessage().toString();
    }
    FaultCode code = fault.code();
    if (((code >> 16) & 0x1FFF) == kSystemFacility) {
        code &= 0xFFFF;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", code);
    return hex;
}

std::string currentExceptionText(TextRule rule, std::string_view unexpected,
                                 const Wording& wording) {
    try {
        throw;
    } catch (const W32Fault& fault) {
        return faultText(fault);
    } catch (const IFaultBase& fault) {
        if (rule != TextRule::SystemFaultsOnly) {
            return faultText(fault, wording);
        }
    } catch (const std::exception& error) {
        if (rule == TextRule::AnyException) {
            return error.what();
        }
    } catch (...) {
    }
    return std::string(unexpected);
}

}  // namespace bravik::faults
