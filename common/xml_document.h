// xml_document.h - XML documents: load, select with XPath, edit and serialise (on pugixml).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/faults.h"
#include "common/xml_input.h"

// The XML library stays behind this interface: its types are only named here, never defined.
namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace bravik::xml {

// Failures of the library itself (an invalid XPath expression, a node of the wrong kind, an
// edit the library refuses) are COMFault(kXmlFailure, kFaultSource, description).
inline constexpr faults::FaultCode kXmlFailure = faults::kGenericFailure;
inline constexpr const char* kFaultSource = "XML";

// The conversions of attribute text the programs rely on, in the manner of a variant conversion.
// A number: decimal digits, spaces around them allowed, at most 4294967295; anything else (also
// "true") is none.
std::optional<std::uint32_t> toUInt32(std::string_view text);
// A boolean: "true" or "false" in any letter case, or a decimal number (true when not 0), spaces
// around either allowed; anything else is none.
std::optional<bool> toBool(std::string_view text);

namespace detail {
struct Access;
}

// An element of an XmlDocument. It is a handle: copies refer to the same element, and it must
// not outlive its document or be used after the element was removed.
class XmlElement {
public:
    std::string name() const;

    // The attribute's value; empty when the attribute is absent.
    std::string attribute(std::string_view name) const;
    // The attribute's value; none when the attribute is absent (an empty value is not absent).
    std::optional<std::string> findAttribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    // Sets the value, adding the attribute after the existing ones when it is new. A value with a
    // character that findDisallowedCharacter reports raises a COMFault and changes nothing.
    void setAttribute(std::string_view name, std::string_view value);
    // Nothing happens when the attribute is absent.
    void removeAttribute(std::string_view name);

    // The attribute converted by toUInt32 / toBool; none when it is absent.
    std::optional<std::uint32_t> attributeAsUInt32(std::string_view name) const;
    std::optional<bool> attributeAsBool(std::string_view name) const;

    // The text of every text and CDATA node below this element, in document order.
    std::string text() const;
    // Replaces every child by one text node (none when text is empty). Text with a character
    // that findDisallowedCharacter reports raises a COMFault and changes nothing (so does
    // appendText).
    void setText(std::string_view text);

    // XPath selection relative to this element. Only elements are returned; an expression that
    // selects another kind of node, or is not valid XPath, raises a COMFault.
    std::optional<XmlElement> selectSingleElement(std::string_view xpath) const;
    std::vector<XmlElement> selectElements(std::string_view xpath) const;
    // The first element matched by path whose attribute equals value, as "path[@attribute='value']"
    // would select it, except that value is passed as data: a quote in it cannot change the query.
    std::optional<XmlElement> selectElementByAttribute(std::string_view path,
                                                       std::string_view attribute,
                                                       std::string_view value) const;

    // The direct child elements named name, in document order.
    std::vector<XmlElement> childElements(std::string_view name) const;
    // The names of all direct child nodes, in document order, as the DOM names them: an element
    // by its name, text "#text", CDATA "#cdata-section", a comment "#comment", a processing
    // instruction by its target.
    std::vector<std::string> childNodeNames() const;

    // A new element as the last child.
    XmlElement appendElement(std::string_view name);
    // A new text node as the last child.
    void appendText(std::string_view text);
    // Moves newChild (an element of the same document, for example one just built with
    // appendElement) to the place of oldChild, a child of this element, and removes oldChild.
    // Returns newChild.
    XmlElement replaceChild(XmlElement newChild, XmlElement oldChild);
    // Removes child, a child of this element, with everything below it.
    void removeChild(XmlElement child);

    friend bool operator==(const XmlElement&, const XmlElement&) = default;

private:
    friend struct detail::Access;
    explicit XmlElement(pugi::xml_node_struct* node) : m_node(node) {}

    pugi::xml_node_struct* m_node;
};

// An XML document with its declaration `<?xml version="1.0"?>`. Movable; element handles stay
// valid when the document is moved.
class XmlDocument {
public:
    // A document that holds only the declaration.
    static XmlDocument create();
    // Reads and parses the file, which files::readFile reads (a regular file of at most its
    // default limit). A file that cannot be read raises W32Fault with the system error (a
    // missing file is 0x80070002); a document that is not well-formed raises FaultEx with the
    // parser's reason, its position and a code from kXmlParseFailureBase.
    static XmlDocument load(const std::string& path);
    // Parses a document held in memory, with the errors of load. A byte-order mark, or else the
    // declaration's encoding, tells how the bytes are encoded; without either they are UTF-8.
    // Encodings other than UTF-8 are converted to it first.
    static XmlDocument parse(std::string_view content);

    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // The root element; none in a document that has none yet.
    std::optional<XmlElement> documentElement() const;
    // Adds the root element. Raises a COMFault when the document has one already.
    XmlElement appendDocumentElement(std::string_view name);

    // XPath selection relative to the document node ("./task"), as XmlElement's.
    std::optional<XmlElement> selectSingleElement(std::string_view xpath) const;
    std::vector<XmlElement> selectElements(std::string_view xpath) const;

    // The document as UTF-8 text without a byte-order mark, beginning with the declaration
    // `<?xml version="1.0"?>` (the encoding a document declared is not kept: it is now UTF-8).
    // Elements are indented one tab a level, unless the document nests deeper than
    // kMaxIndentedDepth: then it is written without any indentation, so that the indentation
    // can never make a file many times bigger than its content.
    std::string serialize() const;
    static constexpr std::size_t kMaxIndentedDepth = 8;

private:
    explicit XmlDocument(std::unique_ptr<pugi::xml_document> document);

    // pugixml keeps the first nodes inside the document object itself, so the object stays at
    // one address for the handles to stay valid.
    std::unique_ptr<pugi::xml_document> m_document;
};

}  // namespace bravik::xml
