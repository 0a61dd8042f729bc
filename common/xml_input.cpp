// xml_input.cpp - reading XML text into a pugixml tree, with the checks pugixml leaves out.
#include "common/xml_input.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <utility>

#include <pugixml.hpp>

#include "common/text.h"
#include "common/xml_walk.h"

namespace bravik::xml {

namespace {

// Comments, processing instructions and the declaration are kept, so that a document rewritten
// by the console keeps what a person wrote into it. pugixml never reads a DTD or an external
// entity, so a document cannot make the parser fetch or expand anything.
//
// As a fragment, so that text beside the root element becomes a node that checkWellFormed can
// refuse (pugixml drops it otherwise); checkWellFormed then requires exactly one root element.
constexpr unsigned kParseOptions = pugi::parse_full | pugi::parse_fragment;

constexpr std::string_view kSpaces = " \t\r\n";

// "reason (line L, column C)", the column counted in characters. The position is given only
// for UTF-8 input, where the parser's offset counts bytes of the input itself.
// The content is the UTF-8 text that was parsed, after any conversion.
std::string positionText(std::string_view content, std::size_t offset) {
    offset = std::min(offset, content.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(content[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++column;
        }
    }
    return " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
}

std::string parseFailureText(const pugi::xml_parse_result& result, std::string_view content) {
    std::string text = result.description();
    if (result.offset >= 0) {
        text += positionText(content, static_cast<std::size_t>(result.offset));
    }
    return text;
}

[[noreturn]] void throwParseFailure(std::string reason, faults::FaultCode code) {
    throw faults::FaultEx(std::move(reason), code);
}

// A failure the parser itself reports carries its status number above the base.
[[noreturn]] void throwParserStatus(std::string reason, pugi::xml_parse_status status) {
    throwParseFailure(std::move(reason),
                      kXmlParseFailureBase + static_cast<faults::FaultCode>(status));
}

std::string describe(char32_t c) {
    if (c == 0) {
        return "NUL";
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

bool isXmlCharacter(char32_t c) {
    // XML 1.0, production Char.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The offset and description of the first character XML cannot hold.
std::optional<std::pair<std::size_t, std::string>> findBadCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const auto c = text::nextCodePoint(text, i);
        if (!c) {
            return std::pair{start, std::string("an invalid UTF-8 sequence")};
        }
        if (!isXmlCharacter(*c)) {
            return std::pair{start, describe(*c)};
        }
    }
    return std::nullopt;
}

// A reference to the character 0 ("&#0;", "&#x00;"): pugixml decodes it into a NUL that ends
// the value early, so the parsed nodes no longer show it.
std::optional<std::size_t> findNulReference(std::string_view text) {
    for (auto at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        std::size_t i = at + 2;
        if (i < text.size() && text[i] == 'x') {
            ++i;
        }
        const std::size_t digits = i;
        while (i < text.size() && text[i] == '0') {
            ++i;
        }
        if (i > digits && i < text.size() && text[i] == ';') {
            return at;
        }
    }
    return std::nullopt;
}

std::string_view skipSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(kSpaces);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// The encoding a document declares: the value of "encoding" in an `<?xml ...?>` at the very
// start, which XML requires to be ASCII; empty when there is none.
std::string declaredEncoding(std::string_view content) {
    if (!content.starts_with("<?xml") || content.size() < 6 ||
        kSpaces.find(content[5]) == std::string_view::npos) {
        return {};
    }
    const std::string_view declaration = content.substr(0, content.find("?>"));
    // The pseudo-attribute itself, not a name that ends in "encoding": the parser reads the
    // declaration's attributes by name, and saving removes only "encoding", so a document read
    // in the encoding of "xencoding" would be saved as UTF-8 still naming it, and read wrongly.
    std::size_t at = declaration.find("encoding");
    while (at != std::string_view::npos &&
           kSpaces.find(declaration[at - 1]) == std::string_view::npos) {
        at = declaration.find("encoding", at + 1);
    }
    if (at == std::string_view::npos) {
        return {};
    }
    std::string_view rest = skipSpaces(declaration.substr(at + 8));
    if (!rest.starts_with('=')) {
        return {};
    }
    rest = skipSpaces(rest.substr(1));
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) {
        return {};
    }
    const auto close = rest.find(rest.front(), 1);
    return close == std::string_view::npos ? std::string() : std::string(rest.substr(1, close - 1));
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// The content converted from encoding to UTF-8 by ICU; a byte that is not valid in the encoding
// fails, rather than being replaced, so no text changes silently.
std::string convertToUtf8(std::string_view content, const std::string& encoding) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> converter(
        ucnv_open(encoding.c_str(), &status));
    if (U_FAILURE(status) || !converter) {
        throwParseFailure("The document's encoding \"" + encoding + "\" is not known.",
                          kXmlBadEncoding);
    }
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    std::u16string wide(content.size() * 2 + 2, u'\0');
    const int32_t length =
        ucnv_toUChars(converter.get(), wide.data(), static_cast<int32_t>(wide.size()),
                      content.data(), static_cast<int32_t>(content.size()), &status);
    if (U_FAILURE(status)) {
        throwParseFailure("The document is not valid " + encoding + " text.", kXmlBadEncoding);
    }
    wide.resize(static_cast<std::size_t>(length));
    auto narrow = text::toNarrow(wide);
    if (!narrow) {
        throwParseFailure("The document is not valid " + encoding + " text.", kXmlBadEncoding);
    }
    return std::move(*narrow);
}

// The content as UTF-8 without a byte-order mark. A byte-order mark decides the encoding, else
// the declaration does; pugixml decodes only the Unicode encodings and Latin-1, and would read
// any other as raw bytes, so every conversion is left to ICU.
std::string toUtf8(std::string_view content) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t signatureLength = 0;
    const char* signature = ucnv_detectUnicodeSignature(
        content.data(), static_cast<int32_t>(content.size()), &signatureLength, &status);
    if (U_SUCCESS(status) && signature) {
        const std::string_view rest = content.substr(static_cast<std::size_t>(signatureLength));
        if (text::equalsIgnoringAsciiCase(signature, "UTF-8")) {
            return std::string(rest);
        }
        return convertToUtf8(rest, signature);
    }
    // UTF-16 without a byte-order mark still starts with "<" (XML 1.0, appendix F).
    if (content.starts_with(std::string_view("<\0", 2))) {
        return convertToUtf8(content, "UTF-16LE");
    }
    if (content.starts_with(std::string_view("\0<", 2))) {
        return convertToUtf8(content, "UTF-16BE");
    }
    const std::string encoding = declaredEncoding(content);
    if (encoding.empty() || text::equalsIgnoringAsciiCase(encoding, "UTF-8") ||
        text::equalsIgnoringAsciiCase(encoding, "UTF8")) {
        return std::string(content);
    }
    return convertToUtf8(content, encoding);
}

// What pugixml lets through: it accepts a second root element, text beside the root and an
// attribute given twice, and passes any bytes through. The walk goes by links, not recursion.
void checkWellFormed(const pugi::xml_document& document) {
    if (!document.document_element()) {
        throwParserStatus("No document element found", pugi::status_no_document_element);
    }
    std::size_t roots = 0;
    std::size_t depth = 0;
    std::unordered_set<std::string_view> names;
    for (pugi::xml_node node = document.first_child(); node;
         node = detail::nextBelow(node, document, true, depth)) {
        const bool atTop = depth == 0;
        switch (node.type()) {
            case pugi::node_element:
                // The root element is at depth 0.
                if (depth >= kMaxDepth) {
                    throwParseFailure("The elements are nested more than " +
                                          std::to_string(kMaxDepth) + " levels deep.",
                                      kXmlTooDeep);
                }
                if (atTop && ++roots > 1) {
                    throwParseFailure("The document has more than one root element.",
                                      kXmlNotWellFormed);
                }
                names.clear();
                for (const pugi::xml_attribute& attribute : node.attributes()) {
                    if (!names.insert(attribute.name()).second) {
                        throwParseFailure("The element \"" + std::string(node.name()) +
                                              "\" has the attribute \"" + attribute.name() +
                                              "\" more than once.",
                                          kXmlNotWellFormed);
                    }
                    if (const auto bad = findBadCharacter(attribute.value())) {
                        throwParseFailure("The attribute \"" + std::string(attribute.name()) +
                                              "\" holds " + bad->second + ".",
                                          kXmlBadCharacter);
                    }
                }
                break;
            case pugi::node_pcdata:
            case pugi::node_cdata:
                if (atTop) {
                    throwParseFailure("The document has text outside its root element.",
                                      kXmlNotWellFormed);
                }
                [[fallthrough]];
            default:
                if (const auto bad = findBadCharacter(node.value())) {
                    throwParseFailure("The document holds " + bad->second + ".", kXmlBadCharacter);
                }
                break;
        }
    }
}

}  // namespace

std::optional<std::string> findDisallowedCharacter(std::string_view text) {
    auto bad = findBadCharacter(text);
    if (!bad) {
        return std::nullopt;
    }
    return std::move(bad->second);
}

namespace detail {

void parseInput(std::string_view content, pugi::xml_document& document) {
    const std::string utf8 = toUtf8(content);
    // Raw bytes are checked before parsing, so that the position of a bad byte can be told;
    // characters written as references are checked on the parsed nodes.
    if (const auto bad = findBadCharacter(utf8)) {
        throwParseFailure("The document holds " + bad->second + positionText(utf8, bad->first),
                          kXmlBadCharacter);
    }
    if (const auto at = findNulReference(utf8)) {
        throwParseFailure("The document holds NUL" + positionText(utf8, *at), kXmlBadCharacter);
    }
    const pugi::xml_parse_result result =
        document.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
        throwParserStatus(parseFailureText(result, utf8), result.status);
    }
    checkWellFormed(document);
}

}  // namespace detail

}  // namespace bravik::xml
