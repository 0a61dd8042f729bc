// xml_document.cpp - the XML document service on pugixml.
#include "common/xml_document.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

#include <pugixml.hpp>

#include "common/file_descriptor.h"
#include "common/text.h"
#include "common/xml_walk.h"

namespace bravik::xml {

namespace detail {

// Turns handles into pugixml nodes and back; only this file knows both.
struct Access {
    // A handle holds just pugixml's internal node pointer and owns nothing, so it is usable only
    // while the node and its document exist.
    static pugi::xml_node node(const XmlElement& element) { return pugi::xml_node(element.m_node); }
    static XmlElement element(const pugi::xml_node& node) {
        // The assertion disappears when NDEBUG is defined, so callers have to pass an element
        // node.
        assert(node.type() == pugi::node_element);
        return XmlElement(node.internal_object());
    }
};

}  // namespace detail

namespace {

constexpr std::string_view kSpaces = " \t\r\n";

// Gives the failures raised here one code and one source, so only the description tells them
// apart. Being noreturn, it lets runXPath end its catch block without a return value.
[[noreturn]] void throwLibraryFailure(std::string description) {
    throw faults::COMFault(kXmlFailure, kFaultSource, std::move(description));
}

// pugixml reports a failed change through a false result or an empty handle, not an exception;
// this turns either into the library failure.
void check(bool ok, std::string_view what) {
    if (!ok) {
        throwLibraryFailure(std::string(what));
    }
}

std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(kSpaces);
    // Text made only of spaces has no first character to keep, and without this exit the length
    // below would be computed from npos. For " 12\n", first is 1 and the last is 2, so the length
    // is 2.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

bool allDigits(std::string_view text) {
    // Without this, an empty text would pass the loop and toUInt32 would read it as 0.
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

// The document is always written as UTF-8 XML 1.0, so its declaration must say no other
// encoding; one is added when the document has none.
void normaliseDeclaration(pugi::xml_document& document) {
    pugi::xml_node declaration = document.first_child();
    // An empty document has an empty first child, whose type is not a declaration either, so a new
    // document takes this branch as well.
    if (declaration.type() != pugi::node_declaration) {
        declaration = document.prepend_child(pugi::node_declaration);
        check(declaration, "The declaration cannot be added.");
    }
    pugi::xml_attribute version = declaration.attribute("version");
    if (!version) {
        // Put in front because XML requires version to come before the other parts of a
        // declaration.
        version = declaration.prepend_attribute("version");
    }
    version.set_value("1.0");
    // Without an encoding, readers take the text as UTF-8, which is what serialize writes.
    // Removing an absent attribute changes nothing, and other attributes such as standalone stay.
    declaration.remove_attribute("encoding");
}

bool isText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Collects character data and CDATA at every level below top and skips the content of comments:
// "<a>x<b>y</b>z</a>" gives "xyz". It loops instead of calling itself, so its own stack use does
// not grow with the nesting.
void appendTextBelow(const pugi::xml_node& top, std::string& text) {
    std::size_t depth = 0;
    for (pugi::xml_node node = top.first_child(); node;
         node = detail::nextBelow(node, top, node.type() == pugi::node_element, depth)) {
        if (isText(node)) {
            text += node.value();
        }
    }
}

// Callers run this before they touch the tree, so a refused value leaves the document as it was.
void checkValue(std::string_view value, std::string_view what) {
    if (const auto bad = findDisallowedCharacter(value)) {
        throwLibraryFailure(std::string(what) + " holds " + *bad +
                            ", which an XML document cannot hold.");
    }
}

// Counts nodes of every kind, with the children of top at level 1: a document holding "<a>t</a>"
// gives 2, because the text lies below the element. Without children the result is 0.
std::size_t maximumDepth(const pugi::xml_node& top) {
    std::size_t deepest = 0;
    std::size_t depth = 0;
    for (pugi::xml_node node = top.first_child(); node;
         node = detail::nextBelow(node, top, true, depth)) {
        deepest = std::max(deepest, depth + 1);
    }
    return deepest;
}

XmlElement asElement(const pugi::xpath_node& selected, std::string_view xpath) {
    // An attribute comes back with an empty node().
    const pugi::xml_node node = selected.node();
    // Expressions such as "item/@id" or "item/text()" end here as a failure, so callers can tell a
    // wrong kind of match from no match at all.
    if (selected.attribute() || node.type() != pugi::node_element) {
        throwLibraryFailure("The expression \"" + std::string(xpath) +
                            "\" selects a node that is not an element.");
    }
    return detail::Access::element(node);
}

// Runs step, which compiles or evaluates the expression xpath, turning pugixml's exception for
// an invalid expression into the library failure.
template <typename Step>
auto runXPath(std::string_view xpath, Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const pugi::xpath_exception& e) {
        throwLibraryFailure(std::string(e.what()) + " in \"" + std::string(xpath) + "\"");
    }
}

// pugixml wants a terminated string, hence the copy, which is needed only during construction. The
// variable set is different: the query refers to it, so it must outlive the query.
pugi::xpath_query compile(std::string_view xpath, pugi::xpath_variable_set* variables = nullptr) {
    return runXPath(xpath,
                    [&] { return pugi::xpath_query(std::string(xpath).c_str(), variables); });
}

// Takes the query ready-made so that selectElementByAttribute can pass one bound to variables;
// xpath serves only the messages. Evaluation needs runXPath too, because "count(item)" compiles
// but yields a number, which select_node rejects with an exception.
std::optional<XmlElement> selectSingle(const pugi::xml_node& context, std::string_view xpath,
                                       const pugi::xpath_query& query) {
    return runXPath(xpath, [&]() -> std::optional<XmlElement> {
        const pugi::xpath_node selected = context.select_node(query);
        if (!selected) {
            return std::nullopt;
        }
        return asElement(selected, xpath);
    });
}

std::optional<XmlElement> selectSingle(const pugi::xml_node& context, std::string_view xpath) {
    return selectSingle(context, xpath, compile(xpath));
}

std::vector<XmlElement> selectAll(const pugi::xml_node& context, std::string_view xpath) {
    const pugi::xpath_query query = compile(xpath);
    return runXPath(xpath, [&] {
        pugi::xpath_node_set nodes = context.select_nodes(query);
        // A node set may come back in any order; the callers rely on document order.
        nodes.sort();
        std::vector<XmlElement> elements;
        elements.reserve(nodes.size());
        for (const pugi::xpath_node& node : nodes) {
            // One match that is not an element fails the whole call; it is not skipped.
            elements.push_back(asElement(node, xpath));
        }
        return elements;
    });
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    // pugixml delivers the output in pieces, so each call must append.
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

// CDATA is left out, unlike in isText, because references are not resolved inside a CDATA section
// and "&#13;" would be read there as five literal characters.
bool isTextNode(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata;
}

bool textHoldsCarriageReturn(const pugi::xml_node& node) {
    return isTextNode(node) && std::string_view(node.value()).find('\r') != std::string_view::npos;
}

// Lets serialize skip copying the document when there is nothing to mark.
bool anyTextHoldsCarriageReturn(const pugi::xml_document& document) {
    std::size_t depth = 0;
    for (pugi::xml_node node = document.first_child(); node;
         node = detail::nextBelow(node, document, true, depth)) {
        if (textHoldsCarriageReturn(node)) {
            return true;
        }
    }
    return false;
}

// Meant for a copy only, since it alters the values. The reference cannot be put into the node
// directly: pugixml would escape its ampersand and write "&amp;#13;".
void markCarriageReturnsInText(pugi::xml_document& document) {
    std::size_t depth = 0;
    for (pugi::xml_node node = document.first_child(); node;
         node = detail::nextBelow(node, document, true, depth)) {
        if (textHoldsCarriageReturn(node)) {
            std::string value = node.value();
            // One byte replaces one byte, so "a\rb" keeps its length here and becomes "a&#13;b"
            // only in replaceMarks.
            std::replace(value.begin(), value.end(), '\r', kCarriageReturnMark);
            node.set_value(value.c_str());
        }
    }
}

// Works on the complete output, markup included, and so depends on the mark byte occurring nowhere
// else. Each mark grows from one byte to five, so the reserved size is a lower bound.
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

// Accepts digits with optional spaces around them: " 42 " gives 42, while "-1", "+1" and "0x10"
// give nothing.
std::optional<std::uint32_t> toUInt32(std::string_view text) {
    const std::string_view digits = trimSpaces(text);
    if (!allDigits(digits)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and cannot overflow 64 bits. 4294967295 is accepted and 4294967296 refused; leading
        // zeros do no harm.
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
    // Drops a single sign, so "-1" is true and "+0" is false. A sign alone leaves an empty word,
    // which allDigits rejects.
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) {
        word.remove_prefix(1);
    }
    if (!allDigits(word)) {
        return std::nullopt;
    }
    // Looks for a digit other than zero instead of computing the number, so its length does not
    // matter: "000" is false and "0010" is true.
    return word.find_first_not_of('0') != std::string_view::npos;
}

std::string XmlElement::name() const {
    return pugi::xml_node(m_node).name();
}

// A missing attribute gives an empty string, just like one that is present but empty;
// findAttribute tells the two apart.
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
    // Checked before the lookup, so a refused value does not leave a new, empty attribute behind.
    checkValue(value, "The value of \"" + key + "\"");
    pugi::xml_node node(m_node);
    pugi::xml_attribute attribute = node.attribute(key.c_str());
    if (!attribute) {
        attribute = node.append_attribute(key.c_str());
        check(attribute, "The attribute \"" + key + "\" cannot be added.");
    }
    // The length is passed along because a string_view need not end in a terminator.
    check(attribute.set_value(value.data(), value.size()),
          "The attribute \"" + key + "\" cannot be set.");
}

void XmlElement::removeAttribute(std::string_view name) {
    pugi::xml_node(m_node).remove_attribute(std::string(name).c_str());
}

// Nothing can mean either that the attribute is missing or that its value is not a number in
// range; hasAttribute separates the cases.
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
    // appendText checks again, but by then the old children would be gone; checking here keeps
    // them when the text is refused.
    checkValue(text, "The text");
    pugi::xml_node node(m_node);
    // Removes child elements as well as text, so handles to anything below this element must not
    // be used afterwards.
    while (node.first_child()) {
        node.remove_child(node.first_child());
    }
    // Empty text leaves the element with no children instead of adding an empty text node.
    if (!text.empty()) {
        appendText(text);
    }
}

// A relative expression starts at this element, but one that begins with "/" or "//" starts at the
// top of the document.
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
    // Binding the value as a variable spares any quoting; an XPath 1.0 literal cannot hold both
    // kinds of quotes.
    variables.set("value", std::string(value).c_str());
    // "item" and "id" give "item[@id=$value]". Path and attribute become part of the expression as
    // they stand, so both must be valid XPath there.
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

// Lists direct children in order: "<a>x<b/></a>" gives "#text" and "b". pugixml has no names for
// text, CDATA and comments, so they get the DOM ones, whose "#" cannot start an element name.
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

// Adds a node of its own even after existing text, so two calls leave two text nodes, which
// childNodeNames lists separately and text() joins.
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
    // Replacing an element with itself must stop here, or the removal below would destroy the
    // element that is returned.
    if (newChild == oldChild) {
        return newChild;
    }
    // Moves the node instead of copying it, so it leaves its former place. The move comes before
    // the removal because oldNode marks the position, and because newChild may itself lie inside
    // oldChild and would be destroyed with it.
    check(node.insert_move_before(pugi::xml_node(newChild.m_node), oldNode),
          "The new element cannot take the old one's place.");
    // From here on oldChild and handles to what is left below it are dead.
    node.remove_child(oldNode);
    return newChild;
}

// The node is destroyed, not just detached, so child and handles below it must not be used again.
void XmlElement::removeChild(XmlElement child) {
    check(pugi::xml_node(m_node).remove_child(pugi::xml_node(child.m_node)),
          "The element to remove is not a child.");
}

XmlDocument::XmlDocument(std::unique_ptr<pugi::xml_document> document)
    : m_document(std::move(document)) {}

XmlDocument::~XmlDocument() = default;
// Moving passes on the pointer while the pugixml document stays where it is on the heap, so
// existing element handles remain usable through the new owner.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

// The result has a declaration but no root, so documentElement gives nothing until
// appendDocumentElement is called.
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
    detail::parseInput(content, *document);
    // Has to follow the parsing, since it edits the declaration that came with the input.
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
    // pugixml itself would accept a second top-level element, which XML forbids.
    check(!m_document->document_element(), "The document has a root element already.");
    const pugi::xml_node root = m_document->append_child(std::string(name).c_str());
    check(root, "The element \"" + std::string(name) + "\" cannot be added.");
    return detail::Access::element(root);
}

// The search starts at the document node, above the root, so a relative path must begin with the
// root's name: "a/b" here matches what "b" does from the root element a.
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
    // The raw format adds neither tabs nor line breaks. With indentation, a chain of 1000 nested
    // elements would need 0 + 1 + ... + 999 = 499500 tabs for its start tags alone.
    const unsigned format = indent ? pugi::format_default : pugi::format_raw;
    if (!anyTextHoldsCarriageReturn(*m_document)) {
        m_document->save(writer, "\t", format, pugi::encoding_utf8);
        // A member of a local variable is not moved implicitly on return, so without std::move the
        // whole text would be copied.
        return std::move(writer.text);
    }
    pugi::xml_document marked;
    // A deep copy takes the marks, so the live document keeps its carriage returns and this const
    // method does not change it.
    marked.reset(*m_document);
    markCarriageReturnsInText(marked);
    marked.save(writer, "\t", format, pugi::encoding_utf8);
    return replaceMarks(writer.text);
}

}  // namespace bravik::xml
