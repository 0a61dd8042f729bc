// strict_xml.h - reads a saved document with a conforming XML parser (expat), which refuses
// what a lenient one lets through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bravik::testsupport {

// The parser's complaint about bytes, with its line and column; none when they are a
// well-formed XML 1.0 document in the encoding they declare.
std::optional<std::string> strictXmlError(std::string_view bytes);

// The same for the file at path; a file that cannot be read is a complaint too.
std::optional<std::string> strictXmlFileError(const std::string& path);

}  // namespace bravik::testsupport
