// strict_xml.cpp - strict re-reading of saved documents with expat.
#include "testsupport/strict_xml.h"

#include <expat.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace bravik::testsupport {
namespace {

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

std::optional<std::string> strictXmlError(std::string_view bytes) {
    // No encoding given: expat takes the byte-order mark or the declaration, and refuses an
    // encoding it does not know.
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        return "expat could not be started";
    }
    if (XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) ==
        XML_STATUS_OK) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << XML_ErrorString(XML_GetErrorCode(parser.get())) << " (line "
         << XML_GetCurrentLineNumber(parser.get()) << ", column "
         << XML_GetCurrentColumnNumber(parser.get()) << ")";
    return text.str();
}

std::optional<std::string> strictXmlFileError(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "\"" + path + "\" cannot be read";
    }
    std::ostringstream content;
    content << file.rdbuf();
    return strictXmlError(content.str());
}

}  // namespace bravik::testsupport
