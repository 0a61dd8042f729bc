// xml_input.h - reading XML text: its encoding, its characters, well-formedness and depth.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/faults.h"

namespace pugi {
class xml_document;
}  // namespace pugi

namespace bravik::xml {

// A document that is not well-formed fails with FaultEx(reason, kXmlParseFailureBase + the
// parser's status number), so the code is never 0 and reads as a failure.
inline constexpr faults::FaultCode kXmlParseFailureBase = 0xC00CE500;
// The checks this service adds to the parser's fail in the same way, with these codes:
// markup the parser lets through (two root elements, text outside the root, an attribute given
// twice),
inline constexpr faults::FaultCode kXmlNotWellFormed = kXmlParseFailureBase + 0x80;
// bytes that are not UTF-8 (after conversion from the declared encoding), or a character that
// XML 1.0 does not allow (a control character, U+FFFE, U+FFFF), also one written as a reference,
inline constexpr faults::FaultCode kXmlBadCharacter = kXmlParseFailureBase + 0x81;
// elements nested deeper than kMaxDepth,
inline constexpr faults::FaultCode kXmlTooDeep = kXmlParseFailureBase + 0x82;
// a declared encoding that is unknown, or bytes that are not valid in it.
inline constexpr faults::FaultCode kXmlBadEncoding = kXmlParseFailureBase + 0x83;

// The deepest nesting of elements a document may have; the root element is at depth 1. Real
// documents are a few levels deep; a deeper one is a mistake or an attack on whatever walks it.
inline constexpr std::size_t kMaxDepth = 256;

// Describes the first character of text that an XML 1.0 document cannot hold ("U+0001", "NUL",
// "an invalid UTF-8 sequence"); none when every character is allowed. Tab, line feed and
// carriage return are allowed.
std::optional<std::string> findDisallowedCharacter(std::string_view text);

namespace detail {

// Parses content, a whole document as read from a file, into document, replacing what it held.
// A byte-order mark, or else the declaration's encoding, tells how the bytes are encoded; without
// either they are UTF-8, and any other encoding is converted to UTF-8 first.
//
// When it returns, document holds exactly one root element with no text beside it, no element
// nested deeper than kMaxDepth, no element with an attribute given twice, and only characters
// that findDisallowedCharacter allows, also where the text wrote them as references. Every value
// is UTF-8. Comments, processing instructions, a document type declaration (never read) and the
// XML declaration are kept as written; the XML declaration may still name the encoding the bytes
// had.
//
// Otherwise it raises FaultEx with a reason and a code from kXmlParseFailureBase. When the
// parser or the check of raw bytes found the fault, the reason gives its line and column in the
// text after any conversion to UTF-8. document is then left in no particular state.
void parseInput(std::string_view content, pugi::xml_document& document);

}  // namespace detail

}  // namespace bravik::xml
