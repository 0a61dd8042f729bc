// xml_document.cpp - the XML document service on pugixml.
#include "common/xml_document.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "common/files.h"

namespace bravik::xml {
namespace {

// Comments, processing instructions and the declaration are kept, so that a document rewritten
// by the console keeps what a person wrote into it. pugixml never reads a DTD or an external
// entity, so a document cannot make the parser fetch or expand anything.
constexpr unsigned kParseOptions = pugi::parse_full;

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

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != lowerCase[i]) {
            return false;
        }
    }
    return true;
}

// "reason (line L, column C)", the column counted in characters. The position is given only
// for UTF-8 input, where the parser's offset counts bytes of the input itself.
std::string parseFailureText(const pugi::xml_parse_result& result, std::string_view content) {
    std::string text = result.description();
    if (result.encoding != pugi::encoding_utf8 || result.offset < 0) {
        return text;
    }
    const auto offset = std::min(static_cast<std::size_t>(result.offset), content.size());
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
    text += " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    return text;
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

void appendTextBelow(const pugi::xml_node& node, std::string& text) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (isText(child)) {
            text += child.value();
        } else if (child.type() == pugi::node_element) {
            appendTextBelow(child, text);
        }
    }
}

XmlElement asElement(const pugi::xpath_node& selected, std::string_view xpath) {
    // An attribute comes back with an empty node().
    const pugi::xml_node node = selected.node();
    if (selected.attribute() || node.type() != pugi::node_element) {
        throwLibraryFailure("The expression \"" + std::string(xpath) +
                            "\" selects a node that is not an element.");
    }
    return XmlElement(node);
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
    if (equalsIgnoringCase(word, "true")) {
        return true;
    }
    if (equalsIgnoringCase(word, "false")) {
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

XmlElement::XmlElement(pugi::xml_node node) : m_node(node) {
    assert(node.type() == pugi::node_element);
}

std::string XmlElement::name() const {
    return m_node.name();
}

std::string XmlElement::attribute(std::string_view name) const {
    return m_node.attribute(std::string(name).c_str()).value();
}

std::optional<std::string> XmlElement::findAttribute(std::string_view name) const {
    const pugi::xml_attribute attribute = m_node.attribute(std::string(name).c_str());
    if (!attribute) {
        return std::nullopt;
    }
    return std::string(attribute.value());
}

bool XmlElement::hasAttribute(std::string_view name) const {
    return static_cast<bool>(m_node.attribute(std::string(name).c_str()));
}

void XmlElement::setAttribute(std::string_view name, std::string_view value) {
    const std::string key(name);
    pugi::xml_attribute attribute = m_node.attribute(key.c_str());
    if (!attribute) {
        attribute = m_node.append_attribute(key.c_str());
        check(attribute, "The attribute \"" + key + "\" cannot be added.");
    }
    check(attribute.set_value(value.data(), value.size()),
          "The attribute \"" + key + "\" cannot be set.");
}

void XmlElement::removeAttribute(std::string_view name) {
    m_node.remove_attribute(std::string(name).c_str());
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
    appendTextBelow(m_node, text);
    return text;
}

void XmlElement::setText(std::string_view text) {
    while (m_node.first_child()) {
        m_node.remove_child(m_node.first_child());
    }
    if (!text.empty()) {
        appendText(text);
    }
}

std::optional<XmlElement> XmlElement::selectSingleElement(std::string_view xpath) const {
    return selectSingle(m_node, xpath);
}

std::vector<XmlElement> XmlElement::selectElements(std::string_view xpath) const {
    return selectAll(m_node, xpath);
}

std::optional<XmlElement> XmlElement::selectElementByAttribute(std::string_view path,
                                                               std::string_view attribute,
                                                               std::string_view value) const {
    pugi::xpath_variable_set variables;
    variables.set("value", std::string(value).c_str());
    const std::string xpath = std::string(path) + "[@" + std::string(attribute) + "=$value]";
    return selectSingle(m_node, xpath, compile(xpath, &variables));
}

std::vector<XmlElement> XmlElement::childElements(std::string_view name) const {
    // The range keeps only a pointer to the name, so the name must outlive the loop.
    const std::string key(name);
    std::vector<XmlElement> elements;
    for (const pugi::xml_node& child : m_node.children(key.c_str())) {
        elements.emplace_back(child);
    }
    return elements;
}

XmlElement XmlElement::appendElement(std::string_view name) {
    const pugi::xml_node child = m_node.append_child(std::string(name).c_str());
    check(child, "The element \"" + std::string(name) + "\" cannot be added.");
    return XmlElement(child);
}

void XmlElement::appendText(std::string_view text) {
    pugi::xml_node child = m_node.append_child(pugi::node_pcdata);
    check(child, "The text cannot be added.");
    check(child.set_value(text.data(), text.size()), "The text cannot be set.");
}

XmlElement XmlElement::replaceChild(XmlElement newChild, XmlElement oldChild) {
    check(oldChild.m_node.parent() == m_node, "The element to replace is not a child.");
    if (newChild == oldChild) {
        return newChild;
    }
    check(m_node.insert_move_before(newChild.m_node, oldChild.m_node),
          "The new element cannot take the old one's place.");
    m_node.remove_child(oldChild.m_node);
    return newChild;
}

void XmlElement::removeChild(XmlElement child) {
    check(m_node.remove_child(child.m_node), "The element to remove is not a child.");
}

XmlDocument::XmlDocument(std::unique_ptr<pugi::xml_document> document)
    : m_document(std::move(document)) {}

XmlDocument XmlDocument::create() {
    auto document = std::make_unique<pugi::xml_document>();
    normaliseDeclaration(*document);
    return XmlDocument(std::move(document));
}

XmlDocument XmlDocument::load(const std::string& path) {
    return parse(files::readFile(path));
}

XmlDocument XmlDocument::parse(std::string_view content) {
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_buffer(content.data(), content.size(), kParseOptions);
    if (!result) {
        throw faults::FaultEx(parseFailureText(result, content),
                              kXmlParseFailureBase + static_cast<faults::FaultCode>(result.status));
    }
    normaliseDeclaration(*document);
    return XmlDocument(std::move(document));
}

std::optional<XmlElement> XmlDocument::documentElement() const {
    const pugi::xml_node root = m_document->document_element();
    if (!root) {
        return std::nullopt;
    }
    return XmlElement(root);
}

XmlElement XmlDocument::appendDocumentElement(std::string_view name) {
    check(!m_document->document_element(), "The document has a root element already.");
    const pugi::xml_node root = m_document->append_child(std::string(name).c_str());
    check(root, "The element \"" + std::string(name) + "\" cannot be added.");
    return XmlElement(root);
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
    // writes `<?xml version="1.0"?>` itself should it ever be missing.
    m_document->save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return std::move(writer.text);
}

}  // namespace bravik::xml
