// xml_document.cpp - the XML document service on pugixml.
#include "common/xml_document.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <utility>

#include <pugixml.hpp>

#include "common/file_descriptor.h"
#include "common/text.h"

namespace bravik::xml {

namespace detail {

// Turns handles into pugixml nodes and back; only this file knows both.
struct Access {
    static pugi::xml_node node(const XmlElement& element) { return pugi::xml_node(element.m_node); }
    static XmlElement element(const pugi::xml_node& node) {
        assert(node.type() == pugi::node_element);
        return XmlElement(node.internal_object());
    }
};

}  // namespace detail

namespace {

// Comments, processing instructions and the declaration are kept, so that a document rewritten
// by the console keeps what a person wrote into it. pugixml never reads a DTD or an external
// entity, so a document cannot make the parser fetch or expand anything.
//
// As a fragment, so that text beside the root element becomes a node that checkWellFormed can
// refuse (pugixml drops it otherwise); checkWellFormed then requires exactly one root element.
constexpr unsigned kParseOptions = pugi::parse_full | pugi::parse_fragment;

constexpr std::string_view kSpaces = " \t\r\n";

[[noreturn]] void throwLibraryFailure(std::string description) {
    throw faults::COMFault(kXmlFailure, kFaultSource, std::move(description));
}

void check(bool ok, std::string_view what) {
    if (!ok) {
        throwLibraryFailure(std::string(what));
    }
}

std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

bool allDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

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

// The document is always written as UTF-8 XML 1.0, so its declaration must say no other
// encoding; one is added when the document has none.
void normaliseDeclaration(pugi::xml_document& document) {
    pugi::xml_node declaration = document.first_child();
    if (declaration.type() != pugi::node_declaration) {
        declaration = document.prepend_child(pugi::node_declaration);
        check(declaration, "The declaration cannot be added.");
    }
    pugi::xml_attribute version = declaration.attribute("version");
    if (!version) {
        version = declaration.prepend_attribute("version");
    }
    version.set_value("1.0");
    declaration.remove_attribute("encoding");
}

bool isText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// The next node after node in document order that lies below top, or an empty node; children
// are visited only when descend. A walk by links, not by recursion, so that no depth of nesting
// can exhaust the stack.
pugi::xml_node nextBelow(const pugi::xml_node& node, const pugi::xml_node& top, bool descend,
                         std::size_t& depth) {
    if (descend && node.first_child()) {
        ++depth;
        return node.first_child();
    }
    for (pugi::xml_node current = node; current && current != top; current = current.parent()) {
        if (current.next_sibling()) {
            return current.next_sibling();
        }
        --depth;
    }
    return {};
}

void appendTextBelow(const pugi::xml_node& top, std::string& text) {
    std::size_t depth = 0;
    for (pugi::xml_node node = top.first_child(); node;
         node = nextBelow(node, top, node.type() == pugi::node_element, depth)) {
        if (isText(node)) {
            text += node.value();
        }
    }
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

void checkValue(std::string_view value, std::string_view what) {
    if (const auto bad = findBadCharacter(value)) {
        throwLibraryFailure(std::string(what) + " holds " + bad->second +
                            ", which an XML document cannot hold.");
    }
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

// The encoding a document declares: the value of "encoding" in an `<?xml ...?>` at the very
// start, which XML requires to be ASCII; empty when there is none.
std::string declaredEncoding(std::string_view content) {
    if (!content.starts_with("<?xml") || content.size() < 6 ||
        std::string_view(" \t\r\n").find(content[5]) == std::string_view::npos) {
        return {};
    }
    const std::string_view declaration = content.substr(0, content.find("?>"));
    // The pseudo-attribute itself, not a name that ends in "encoding": the parser reads the
    // declaration's attributes by name, and saving removes only "encoding", so a document read
    // in the encoding of "xencoding" would be saved as UTF-8 still naming it, and read wrongly.
    std::size_t at = declaration.find("encoding");
    while (at != std::string_view::npos &&
           std::string_view(" \t\r\n").find(declaration[at - 1]) == std::string_view::npos) {
        at = declaration.find("encoding", at + 1);
    }
    if (at == std::string_view::npos) {
        return {};
    }
    std::string_view rest = trimSpaces(declaration.substr(at + 8));
    if (!rest.starts_with('=')) {
        return {};
    }
    rest = trimSpaces(rest.substr(1));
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
        throwParseFailure("No document element found",
                          kXmlParseFailureBase + pugi::status_no_document_element);
    }
    std::size_t roots = 0;
    std::size_t depth = 0;
    std::unordered_set<std::string_view> names;
    for (pugi::xml_node node = document.first_child(); node;
         node = nextBelow(node, document, true, depth)) {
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

std::size_t maximumDepth(const pugi::xml_node& top) {
    std::size_t deepest = 0;
    std::size_t depth = 0;
    for (pugi::xml_node node = top.first_child(); node; node = nextBelow(node, top, true, depth)) {
        deepest = std::max(deepest, depth + 1);
    }
    return deepest;
}

XmlElement asElement(const pugi::xpath_node& selected, std::string_view xpath) {
    // An attribute comes back with an empty node().
    const pugi::xml_node node = selected.node();
    if (selected.attribute() || node.type() != pugi::node_element) {
        throwLibraryFailure("The expression \"" + std::string(xpath) +
                            "\" selects a node that is not an element.");
    }
    return detail::Access::element(node);
}

pugi::xpath_query compile(std::string_view xpath, pugi::xpath_variable_set* variables = nullptr) {
    try {
        return pugi::xpath_query(std::string(xpath).c_str(), variables);
    } catch (const pugi::xpath_exception& e) {
        throwLibraryFailure(std::string(e.what()) + " in \"" + std::string(xpath) + "\"");
    }
}

std::optional<XmlElement> selectSingle(const pugi::xml_node& context, std::string_view xpath,
                                       const pugi::xpath_query& query) {
    try {
        const pugi::xpath_node selected = context.select_node(query);
        if (!selected) {
            return std::nullopt;
        }
        return asElement(selected, xpath);
    } catch (const pugi::xpath_exception& e) {
        throwLibraryFailure(std::string(e.what()) + " in \"" + std::string(xpath) + "\"");
    }
}

std::optional<XmlElement> selectSingle(const pugi::xml_node& context, std::string_view xpath) {
    return selectSingle(context, xpath, compile(xpath));
}

std::vector<XmlElement> selectAll(const pugi::xml_node& context, std::string_view xpath) {
    const pugi::xpath_query query = compile(xpath);
    try {
        pugi::xpath_node_set nodes = context.select_nodes(query);
        // A node set may come back in any order; the callers rely on document order.
        nodes.sort();
        std::vector<XmlElement> elements;
        elements.reserve(nodes.size());
        for (const pugi::xpath_node& node : nodes) {
            elements.push_back(asElement(node, xpath));
        }
        return elements;
    } catch (const pugi::xpath_exception& e) {
        throwLibraryFailure(std::string(e.what()) + " in \"" + std::string(xpath) + "\"");
    }
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// A reader turns a carriage return written as it is into a line feed (XML's end-of-line
// handling), so one in a text node must be written as "&#13;", as pugixml writes it in attribute
// values but not in text. pugixml cannot be told to; the text nodes of a copy of the document get
// this byte in its place instead, and the written text gets the reference for it. The byte is
// never part of UTF-8, and every value of a document is UTF-8.
constexpr char kCarriageReturnMark = '\xFF';

bool isTextNode(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata;
}

bool textHoldsCarriageReturn(const pugi::xml_node& node) {
    return isTextNode(node) && std::string_view(node.value()).find('\r') != std::string_view::npos;
}

bool anyTextHoldsCarriageReturn(const pugi::xml_document& document) {
    std::size_t depth = 0;
    for (pugi::xml_node node = document.first_child(); node;
         node = nextBelow(node, document, true, depth)) {
        if (textHoldsCarriageReturn(node)) {
            return true;
        }
    }
    return false;
}

void markCarriageReturnsInText(pugi::xml_document& document) {
    std::size_t depth = 0;
    for (pugi::xml_node node = document.first_child(); node;
         node = nextBelow(node, document, true, depth)) {
        if (textHoldsCarriageReturn(node)) {
            std::string value = node.value();
            std::replace(value.begin(), value.end(), '\r', kCarriageReturnMark);
            node.set_value(value.c_str());
        }
    }
}

std::string replaceMarks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == kCarriageReturnMark) {
            result += "&#13;";
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

std::optional<std::uint32_t> toUInt32(std::string_view text) {
    const std::string_view digits = trimSpaces(text);
    if (!allDigits(digits)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<bool> toBool(std::string_view text) {
    std::string_view word = trimSpaces(text);
    if (text::equalsIgnoringAsciiCase(word, "true")) {
        return true;
    }
    if (text::equalsIgnoringAsciiCase(word, "false")) {
        return false;
    }
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) {
        word.remove_prefix(1);
    }
    if (!allDigits(word)) {
        return std::nullopt;
    }
    return word.find_first_not_of('0') != std::string_view::npos;
}

std::optional<std::string> findDisallowedCharacter(std::string_view text) {
    auto bad = findBadCharacter(text);
    if (!bad) {
        return std::nullopt;
    }
    return std::move(bad->second);
}

std::string XmlElement::name() const {
    return pugi::xml_node(m_node).name();
}

std::string XmlElement::attribute(std::string_view name) const {
    return pugi::xml_node(m_node).attribute(std::string(name).c_str()).value();
}

std::optional<std::string> XmlElement::findAttribute(std::string_view name) const {
    const pugi::xml_attribute attribute =
        pugi::xml_node(m_node).attribute(std::string(name).c_str());
    if (!attribute) {
        return std::nullopt;
    }
    return std::string(attribute.value());
}

bool XmlElement::hasAttribute(std::string_view name) const {
    return static_cast<bool>(pugi::xml_node(m_node).attribute(std::string(name).c_str()));
}

void XmlElement::setAttribute(std::string_view name, std::string_view value) {
    const std::string key(name);
    checkValue(value, "The value of \"" + key + "\"");
    pugi::xml_node node(m_node);
    pugi::xml_attribute attribute = node.attribute(key.c_str());
    if (!attribute) {
        attribute = node.append_attribute(key.c_str());
        check(attribute, "The attribute \"" + key + "\" cannot be added.");
    }
    check(attribute.set_value(value.data(), value.size()),
          "The attribute \"" + key + "\" cannot be set.");
}

void XmlElement::removeAttribute(std::string_view name) {
    pugi::xml_node(m_node).remove_attribute(std::string(name).c_str());
}

std::optional<std::uint32_t> XmlElement::attributeAsUInt32(std::string_view name) const {
    const auto value = findAttribute(name);
    return value ? toUInt32(*value) : std::nullopt;
}

std::optional<bool> XmlElement::attributeAsBool(std::string_view name) const {
    const auto value = findAttribute(name);
    return value ? toBool(*value) : std::nullopt;
}

std::string XmlElement::text() const {
    std::string text;
    appendTextBelow(pugi::xml_node(m_node), text);
    return text;
}

void XmlElement::setText(std::string_view text) {
    checkValue(text, "The text");
    pugi::xml_node node(m_node);
    while (node.first_child()) {
        node.remove_child(node.first_child());
    }
    if (!text.empty()) {
        appendText(text);
    }
}

std::optional<XmlElement> XmlElement::selectSingleElement(std::string_view xpath) const {
    return selectSingle(pugi::xml_node(m_node), xpath);
}

std::vector<XmlElement> XmlElement::selectElements(std::string_view xpath) const {
    return selectAll(pugi::xml_node(m_node), xpath);
}

std::optional<XmlElement> XmlElement::selectElementByAttribute(std::string_view path,
                                                               std::string_view attribute,
                                                               std::string_view value) const {
    pugi::xpath_variable_set variables;
    variables.set("value", std::string(value).c_str());
    const std::string xpath = std::string(path) + "[@" + std::string(attribute) + "=$value]";
    return selectSingle(pugi::xml_node(m_node), xpath, compile(xpath, &variables));
}

std::vector<XmlElement> XmlElement::childElements(std::string_view name) const {
    // The range keeps only a pointer to the name, so the name must outlive the loop.
    const std::string key(name);
    std::vector<XmlElement> elements;
    for (const pugi::xml_node& child : pugi::xml_node(m_node).children(key.c_str())) {
        elements.push_back(detail::Access::element(child));
    }
    return elements;
}

std::vector<std::string> XmlElement::childNodeNames() const {
    std::vector<std::string> names;
    for (const pugi::xml_node& child : pugi::xml_node(m_node).children()) {
        switch (child.type()) {
            case pugi::node_pcdata:
                names.emplace_back("#text");
                break;
            case pugi::node_cdata:
                names.emplace_back("#cdata-section");
                break;
            case pugi::node_comment:
                names.emplace_back("#comment");
                break;
            default:
                names.emplace_back(child.name());
                break;
        }
    }
    return names;
}

XmlElement XmlElement::appendElement(std::string_view name) {
    const pugi::xml_node child = pugi::xml_node(m_node).append_child(std::string(name).c_str());
    check(child, "The element \"" + std::string(name) + "\" cannot be added.");
    return detail::Access::element(child);
}

void XmlElement::appendText(std::string_view text) {
    checkValue(text, "The text");
    pugi::xml_node child = pugi::xml_node(m_node).append_child(pugi::node_pcdata);
    check(child, "The text cannot be added.");
    check(child.set_value(text.data(), text.size()), "The text cannot be set.");
}

XmlElement XmlElement::replaceChild(XmlElement newChild, XmlElement oldChild) {
    pugi::xml_node node(m_node);
    const pugi::xml_node oldNode(oldChild.m_node);
    check(oldNode.parent() == node, "The element to replace is not a child.");
    if (newChild == oldChild) {
        return newChild;
    }
    check(node.insert_move_before(pugi::xml_node(newChild.m_node), oldNode),
          "The new element cannot take the old one's place.");
    node.remove_child(oldNode);
    return newChild;
}

void XmlElement::removeChild(XmlElement child) {
    check(pugi::xml_node(m_node).remove_child(pugi::xml_node(child.m_node)),
          "The element to remove is not a child.");
}

XmlDocument::XmlDocument(std::unique_ptr<pugi::xml_document> document)
    : m_document(std::move(document)) {}

XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlDocument XmlDocument::create() {
    auto document = std::make_unique<pugi::xml_document>();
    normaliseDeclaration(*document);
    return XmlDocument(std::move(document));
}

XmlDocument XmlDocument::load(const std::string& path) {
    return parse(files::readFile(path));
}

XmlDocument XmlDocument::parse(std::string_view content) {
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
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
        throwParseFailure(parseFailureText(result, utf8),
                          kXmlParseFailureBase + static_cast<faults::FaultCode>(result.status));
    }
    checkWellFormed(*document);
    normaliseDeclaration(*document);
    return XmlDocument(std::move(document));
}

std::optional<XmlElement> XmlDocument::documentElement() const {
    const pugi::xml_node root = m_document->document_element();
    if (!root) {
        return std::nullopt;
    }
    return detail::Access::element(root);
}

XmlElement XmlDocument::appendDocumentElement(std::string_view name) {
    check(!m_document->document_element(), "The document has a root element already.");
    const pugi::xml_node root = m_document->append_child(std::string(name).c_str());
    check(root, "The element \"" + std::string(name) + "\" cannot be added.");
    return detail::Access::element(root);
}

std::optional<XmlElement> XmlDocument::selectSingleElement(std::string_view xpath) const {
    return selectSingle(*m_document, xpath);
}

std::vector<XmlElement> XmlDocument::selectElements(std::string_view xpath) const {
    return selectAll(*m_document, xpath);
}

std::string XmlDocument::serialize() const {
    StringWriter writer;
    // The declaration node is part of every document (create and parse see to that); pugixml
    // writes `<?xml version="1.0"?>` itself should it ever be missing. Indentation grows with
    // the depth, so a deeply nested document is written without it.
    const bool indent = maximumDepth(*m_document) <= kMaxIndentedDepth;
    const unsigned format = indent ? pugi::format_default : pugi::format_raw;
    if (!anyTextHoldsCarriageReturn(*m_document)) {
        m_document->save(writer, "\t", format, pugi::encoding_utf8);
        return std::move(writer.text);
    }
    pugi::xml_document marked;
    marked.reset(*m_document);
    markCarriageReturnsInText(marked);
    marked.save(writer, "\t", format, pugi::encoding_utf8);
    return replaceMarks(writer.text);
}

}  // namespace bravik::xml
