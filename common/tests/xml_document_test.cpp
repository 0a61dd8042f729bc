// xml_document_test.cpp - loading, selecting, editing and writing XML documents.
#include "common/xml_document.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "testsupport/strict_xml.h"
#include "testsupport/temp_home.h"

namespace bravik {

using namespace bravik::xml;

namespace {

// The shared input of the selection tests. It holds traps for a loose search: a schedule nested
// inside schedule 2, and two format elements that differ in their state, with the unselected one
// first.
const char* const kTaskText = R"(<?xml version="1.0"?>
<task appname="/usr/bin/true" cmd="">
  <schedules>
    <schedule id="1"/>
    <schedule id="2"><schedule id="nested"/></schedule>
    <schedule id="3"/>
  </schedules>
  <reminder volume="50">
    <message>Wake up</message>
  </reminder>
  <format state="unselected" id="u"/>
  <format state="selected" id="s"/>
</task>
)";

// Keeps the order of the elements, so comparing the result also checks the order of selection. An
// element without an id adds an empty string instead of dropping out, which keeps the count
// honest.
std::vector<std::string> ids(const std::vector<XmlElement>& elements) {
    std::vector<std::string> result;
    for (const auto& element : elements) {
        result.push_back(element.attribute("id"));
    }
    return result;
}

}  // namespace

TEST(XmlDocumentTest, FileThatCannotBeReadRaisesTheSystemError) {
    testsupport::TempHome home;
    // Writing a file inside it makes "folder" a directory, which the last case then tries to load
    // as if it were a document.
    home.write("folder/inside.txt", "x");
    const struct {
        const char* name;
        std::string path;
        // A missing folder on the way gives the same code as a missing file. The code for a
        // directory is derived from EISDIR, so it follows the platform's error number.
        faults::FaultCode code;
    } kCases[] = {
        {"missing file", home.file("missing.task"), 0x80070002},
        {"missing folder", home.file("nowhere/a.task"), 0x80070002},
        {"a folder", home.file("folder"), faults::codeFromSystemError(EISDIR)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            XmlDocument::load(c.path);
            // Reached only when load returns normally; without it, a load that raised nothing
            // would pass unnoticed.
            ADD_FAILURE() << "no fault";
        } catch (const faults::W32Fault& fault) {
            EXPECT_EQ(fault.code(), c.code);
        }
    }
}

TEST(XmlDocumentTest, MalformedDocumentRaisesTheParserReasonAndPosition) {
    testsupport::TempHome home;
    const struct {
        const char* name;
        const char* content;
        const char* position;
    } kCases[] = {
        {"mismatched end tag", "<?xml version=\"1.0\"?>\n<task>\n  <schedules></task>", "line 3"},
        {"bad attribute", "<task appname=x/>", "line 1"},
        {"unclosed root", "<task>\n<schedules/>\n", "line 2"},
        {"empty file", "", nullptr},
        {"text only", "just words", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        home.write("bad.task", c.content);
        try {
            XmlDocument::load(home.file("bad.task"));
            ADD_FAILURE() << "no fault";
        } catch (const faults::W32Fault&) {
            // System faults get their own handler ahead of FaultEx, so that a file that was read
            // but could not be parsed is not reported like one that could not be opened.
            ADD_FAILURE() << "a parse failure is not a system error";
        } catch (const faults::FaultEx& fault) {
            // The code has to lie strictly between the base and the base + 0x100, so the bare
            // base, with no parser reason added, fails as well.
            EXPECT_GT(fault.code(), kXmlParseFailureBase);
            EXPECT_LT(fault.code(), kXmlParseFailureBase + 0x100);
            const std::string text = faults::faultText(fault);
            EXPECT_FALSE(text.empty());
            // rfind with position 0 can match only at the start of the text, so this refuses a
            // message that opens with a bare hexadecimal code in place of words.
            EXPECT_NE(text.rfind("0x", 0), 0u) << "the reason text is missing: " << text;
            if (c.position) {
                EXPECT_NE(text.find(c.position), std::string::npos) << text;
            }
        }
    }
}

TEST(XmlDocumentTest, SelectsSingleElementsAndNodeListsInDocumentOrder) {
    const XmlDocument document = XmlDocument::parse(kTaskText);

    // The search starts at the document node, one level above the root element, so the root itself
    // has to be named in the path.
    const auto task = document.selectSingleElement("./task");
    ASSERT_TRUE(task);
    EXPECT_EQ(task->name(), "task");
    EXPECT_EQ(document.documentElement(), task);

    const auto reminder = document.selectSingleElement("./task/reminder");
    ASSERT_TRUE(reminder);
    // An element searches from itself, so its child is named directly, without "./task/reminder"
    // in front.
    const auto message = reminder->selectSingleElement("message");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), "Wake up");

    // Only the children of "schedules", not the nested one, and in document order.
    EXPECT_EQ(ids(task->selectElements("schedules/schedule")),
              (std::vector<std::string>{"1", "2", "3"}));
    // The predicate has to skip the first format element, "u", and return the second.
    EXPECT_EQ(task->selectSingleElement("format[@state='selected']")->attribute("id"), "s");

    // "schedules" is a child of task and not of the document node, so nothing is found. A valid
    // path without a match gives an empty result and raises no fault, unlike the expressions of
    // the next test.
    EXPECT_FALSE(document.selectSingleElement("./schedules"));
    EXPECT_FALSE(task->selectSingleElement("background"));
    // The schedules sit beside reminder and not below it. A search that started from the root's
    // children would find three here.
    EXPECT_TRUE(reminder->selectElements("schedules/schedule").empty());
}

TEST(XmlDocumentTest, InvalidExpressionOrNonElementResultRaisesComponentFault) {
    const XmlDocument document = XmlDocument::parse(kTaskText);
    const XmlElement task = *document.documentElement();
    // Three kinds of failure share one fault: an expression that does not compile, one that yields
    // a number, and one that yields nodes which are not elements. The last two cases do match
    // something, so returning an empty result would hide a mistake in the path.
    const struct {
        const char* name;
        const char* xpath;
    } kCases[] = {
        {"syntax error", "scheme/color[@name='x'"},
        {"not a node set", "1 + 1"},
        {"an attribute", "@appname"},
        {"a text node", "reminder/message/text()"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            task.selectSingleElement(c.xpath);
            ADD_FAILURE() << "no fault";
        } catch (const faults::COMFault& fault) {
            EXPECT_EQ(fault.code(), kXmlFailure);
            EXPECT_EQ(fault.source(), "XML");
            EXPECT_FALSE(fault.description().empty());
        }
        // The list form has to raise the fault too, rather than leave out the nodes that are not
        // elements.
        EXPECT_THROW(task.selectElements(c.xpath), faults::COMFault);
    }
}

TEST(XmlDocumentTest, ColourLookupTakesTheNameAsData) {
    const XmlDocument document = XmlDocument::parse(R"(<home>
  <scheme>
    <color name="plain" value="1"/>
    <color name="it's" value="2"/>
    <color name='say "hi"' value="3"/>
  </scheme>
</home>)");
    const XmlElement home = *document.documentElement();
    // XPath 1.0 literals have no escape for their own quote character, so "it's" breaks a
    // single-quoted literal and say "hi" a double-quoted one. These names can be found only if the
    // value is compared outside such a literal or the literal is chosen to suit it.
    const struct {
        const char* name;
        const char* value;  // nullptr: no element
    } kCases[] = {
        {"plain", "1"},
        {"it's", "2"},
        {"say \"hi\"", "3"},
        // Pasted into a quoted XPath literal, this name would match every colour.
        {"x' or @name!='x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto color = home.selectElementByAttribute("scheme/color", "name", c.name);
        if (c.value) {
            // The ASSERT guards the dereference in the next line.
            ASSERT_TRUE(color);
            EXPECT_EQ(color->attribute("value"), c.value);
        } else {
            EXPECT_FALSE(color);
        }
    }
}

TEST(XmlDocumentTest, AttributeConversions) {
    // The two conversions are independent. 4294967295 is the largest 32-bit number; one more has
    // no number but still counts as true, and so does -1. Surrounding spaces are ignored, words
    // match in either case, and "5x" is refused by both instead of being read as 5.
    const struct {
        const char* text;  // nullptr: the attribute is absent
        std::optional<std::uint32_t> number;
        std::optional<bool> boolean;
    } kCases[] = {
        {"5", 5u, true},
        {" 7 ", 7u, true},
        {"0", 0u, false},
        {"4294967295", 4294967295u, true},
        {"4294967296", std::nullopt, true},
        {"true", std::nullopt, true},
        {"TRUE", std::nullopt, true},
        {" False ", std::nullopt, false},
        {"-1", std::nullopt, true},
        {"abc", std::nullopt, std::nullopt},
        {"5x", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"  ", std::nullopt, std::nullopt},
        {nullptr, std::nullopt, std::nullopt},
    };
    for (const auto& c : kCases) {
        // std::string cannot be built from a null pointer, so the absent case needs its own label.
        SCOPED_TRACE(c.text ? std::string("\"") + c.text + "\"" : "absent");
        XmlDocument document = XmlDocument::create();
        XmlElement element = document.appendDocumentElement("reminder");
        // Leaving the attribute out and setting it to "" are different states of the element, yet
        // both have to convert to nothing.
        if (c.text) {
            element.setAttribute("volume", c.text);
        }
        EXPECT_EQ(element.attributeAsUInt32("volume"), c.number);
        EXPECT_EQ(element.attributeAsBool("volume"), c.boolean);
    }
}

TEST(XmlDocumentTest, AttributesReadSetAndRemove) {
    XmlDocument document = XmlDocument::create();
    XmlElement task = document.appendDocumentElement("task");
    // attribute returns "" for an absent attribute as well as for an empty one. Code that must
    // tell them apart needs findAttribute or hasAttribute.
    EXPECT_EQ(task.attribute("cmd"), "");
    EXPECT_FALSE(task.findAttribute("cmd"));

    task.setAttribute("cmd", "");
    EXPECT_TRUE(task.hasAttribute("cmd"));
    EXPECT_EQ(task.findAttribute("cmd"), "");

    task.setAttribute("cmd", "say \"<a & b>\"");
    // Goes through the written text to show that the quotes, "<" and "&" are escaped on saving and
    // restored on parsing.
    EXPECT_EQ(XmlDocument::parse(document.serialize()).documentElement()->attribute("cmd"),
              "say \"<a & b>\"");

    task.removeAttribute("cmd");
    // The second call finds nothing to remove and must pass without a fault.
    task.removeAttribute("cmd");
    EXPECT_FALSE(task.hasAttribute("cmd"));
}

TEST(XmlDocumentTest, TextIsTheTextOfAllDescendants) {
    XmlDocument document =
        XmlDocument::parse("<message>one <b>two</b><![CDATA[ <three> ]]><!-- no --></message>");
    XmlElement message = *document.documentElement();
    // The pieces are joined in document order with their spaces kept: "one ", then "two" from
    // inside b, then " <three> " from the CDATA section. The comment adds nothing.
    EXPECT_EQ(message.text(), "one two <three> ");

    // Setting the text replaces the mixed content, including the b element, the CDATA section and
    // the comment, with a single text node. An empty text leaves no node at all.
    message.setText("only");
    EXPECT_EQ(message.text(), "only");
    EXPECT_EQ(message.childNodeNames().size(), 1u);
    message.setText("");
    EXPECT_TRUE(message.childNodeNames().empty());
}

TEST(XmlDocumentTest, ReplaceChildKeepsThePosition) {
    XmlDocument document = XmlDocument::parse("<task><a/><schedules old=\"1\"/><c/></task>");
    XmlElement task = *document.documentElement();
    const XmlElement old = *task.selectSingleElement("schedules");

    // The new element is appended first, which gives a, schedules, c, schedules. replaceChild then
    // has to move it into the place of the old one; left at the end, it would come after c.
    XmlElement fresh = task.appendElement("schedules");
    fresh.appendElement("schedule").setAttribute("minutes", "0");
    task.replaceChild(fresh, old);

    EXPECT_EQ(task.childNodeNames(), (std::vector<std::string>{"a", "schedules", "c"}));
    const auto schedules = task.selectSingleElement("schedules");
    // Both elements have the same name, so the missing "old" attribute is what proves that the new
    // one stayed.
    EXPECT_FALSE(schedules->hasAttribute("old"));
    EXPECT_EQ(schedules->selectSingleElement("schedule")->attribute("minutes"), "0");

    task.removeChild(*task.selectSingleElement("a"));
    EXPECT_EQ(task.childNodeNames(), (std::vector<std::string>{"schedules", "c"}));
    // An element is not its own child, so removing task from task is refused with a fault instead
    // of being ignored.
    EXPECT_THROW(task.removeChild(*document.documentElement()), faults::COMFault);
}

TEST(XmlDocumentTest, SerializesWithTheVersionDeclarationAndRoundTrips) {
    XmlDocument created = XmlDocument::create();
    XmlElement task = created.appendDocumentElement("task");
    task.setAttribute("appname", "/usr/bin/gr\xC3\xBC\xC3\x9F");
    task.appendElement("reminder").appendElement("message").appendText("Good morning");
    // A document has one root. The refused call must also leave nothing behind, since the text
    // written next has to parse again.
    EXPECT_THROW(created.appendDocumentElement("second"), faults::COMFault);

    const std::string text = created.serialize();
    // The declaration names no encoding because UTF-8 is the default of XML. Finding the text at
    // position 0 means that nothing comes before it.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<task", 0), 0u) << text;
    EXPECT_NE(text.find("<message>Good morning</message>"), std::string::npos) << text;
    // Parsing and writing again has to give the same bytes, so repeated saves do not pile up
    // indentation or blank lines.
    EXPECT_EQ(XmlDocument::parse(text).serialize(), text);

    // A document read from another encoding is written as UTF-8, so its declaration must not
    // keep claiming the old one; one without a declaration gets it.
    const struct {
        const char* name;
        std::string content;
        const char* written;
    } kCases[] = {
        {"latin-1 declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>",
         "<?xml version=\"1.0\"?>\n<a>caf\xC3\xA9</a>\n"},
        {"no declaration", "<a>x</a>", "<?xml version=\"1.0\"?>\n<a>x</a>\n"},
        {"standalone kept", "<?xml version=\"1.0\" standalone=\"yes\"?><a/>",
         "<?xml version=\"1.0\" standalone=\"yes\"?>\n<a />\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string written = XmlDocument::parse(c.content).serialize();
        EXPECT_EQ(written, c.written);
        // pugixml is lenient, so the output is also put before the strict checker; std::nullopt
        // means it had no complaint.
        EXPECT_EQ(testsupport::strictXmlError(written), std::nullopt);
    }
    EXPECT_EQ(testsupport::strictXmlError(text), std::nullopt);
}

TEST(XmlDocumentTest, TextAndAttributesKeepCarriageReturnsThroughASave) {
    // A carriage return written as it is would be read back as a line feed.
    const XmlDocument loaded =
        XmlDocument::parse("<reminder sound=\"s&#13;\"><message>a&#13;b\r\nc</message></reminder>");
    XmlDocument created = XmlDocument::create();
    // Text set through the interface is not normalised, so \r\n has to come back as two
    // characters.
    created.appendDocumentElement("message").appendText("x\r\ny\r");
    const struct {
        const char* name;
        // A reference, so both documents are declared before the table and outlive it.
        const XmlDocument& document;
        const char* text;
    } kCases[] = {
        {"loaded", loaded, "a\rb\nc"},
        {"set", created, "x\r\ny\r"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string written = c.document.serialize();
        // No raw carriage return may appear in the output, yet the text read back below still has
        // to contain it, so it must be written in escaped form.
        EXPECT_EQ(written.find('\r'), std::string::npos) << written;
        EXPECT_EQ(testsupport::strictXmlError(written), std::nullopt);
        const XmlDocument reread = XmlDocument::parse(written);
        EXPECT_EQ(reread.documentElement()->text(), c.text);
        EXPECT_EQ(reread.serialize(), written);
    }
    EXPECT_EQ(XmlDocument::parse(loaded.serialize()).documentElement()->attribute("sound"), "s\r");
}

// The reason a parse failed: its code, and the text a user sees.
std::pair<faults::FaultCode, std::string> parseFailure(std::string_view content) {
    // A system fault and a missing fault both return code 0, with a text that tells them apart, so
    // a caller comparing codes also sees in the failure message what happened instead.
    try {
        XmlDocument::parse(content);
    } catch (const faults::W32Fault& fault) {
        return {0, "a system fault: " + faults::faultText(fault)};
    } catch (const faults::FaultEx& fault) {
        return {fault.code(), faults::faultText(fault)};
    }
    return {0, "no fault"};
}

// Declared encodings that pugixml does not decode were read as raw bytes, and the rewrite left
// a file that every other parser refuses.
TEST(XmlDocumentTest, DeclaredEncodingsAreConvertedToUtf8) {
    const struct {
        const char* name;
        // A std::string rather than a pointer, because the UTF-16 cases contain NUL bytes and need
        // an explicit length. "<a>é</a>" is 8 units, so 16 bytes, or 18 with the byte-order mark.
        std::string content;
        const char* text;
    } kCases[] = {
        // 0x80 is the euro sign in windows-1252 and undefined in Latin-1.
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80 caf\xE9</a>",
         "\xE2\x82\xAC caf\xC3\xA9"},
        // 0xA4 is the euro sign in ISO-8859-15 and the currency sign in Latin-1.
        {"ISO-8859-15", "<?xml version='1.0' encoding='ISO-8859-15'?><a>\xA4</a>", "\xE2\x82\xAC"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>\xA4</a>", "\xC2\xA4"},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xC3\xA9</a>", "\xC3\xA9"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF<a>\xC3\xA9</a>", "\xC3\xA9"},
        {"UTF-16LE byte-order mark", std::string("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18),
         "\xC3\xA9"},
        {"UTF-16BE without byte-order mark", std::string("\0<\0a\0>\0\xE9\0<\0/\0a\0>", 16),
         "\xC3\xA9"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const XmlDocument document = XmlDocument::parse(c.content);
        EXPECT_EQ(document.documentElement()->text(), c.text);
        const std::string written = document.serialize();
        // Whatever encoding was declared on input, the declaration written names none, because the
        // bytes are now UTF-8.
        EXPECT_EQ(written.rfind("<?xml version=\"1.0\"?>", 0), 0u) << written;
        EXPECT_EQ(testsupport::strictXmlError(written), std::nullopt) << written;
    }
}

TEST(XmlDocumentTest, OnlyTheEncodingPseudoAttributeNamesTheEncoding) {
    // Read as Latin-1 and saved as UTF-8 still naming Latin-1, "café" came back as "cafÃ©".
    const char* const kDeclaration = "<?xml version=\"1.0\" CCencoding=\"ISO-8859-1\"?>";
    // "CCencoding" merely ends in the word, so a plain search for "encoding=" would be misled. The
    // bytes C3 A9 have to stay one character, here and after a save.
    const XmlDocument utf8 = XmlDocument::parse(std::string(kDeclaration) + "<a>caf\xC3\xA9</a>");
    const XmlDocument reread = XmlDocument::parse(utf8.serialize());
    EXPECT_EQ(reread.documentElement()->text(), "caf\xC3\xA9");
    EXPECT_EQ(reread.serialize(), utf8.serialize());
    // The counterpart: a lone E9 is valid Latin-1 but invalid UTF-8, so a fault shows that the
    // declaration was not taken as naming Latin-1.
    EXPECT_THROW(XmlDocument::parse(std::string(kDeclaration) + "<a>caf\xE9</a>"), faults::FaultEx);
}

TEST(XmlDocumentTest, NotWellFormedDocumentsRaiseTheParseFault) {
    // The codes separate three causes: a broken structure, a character that XML forbids, whether
    // written raw or by reference, and an encoding that is unknown or cannot decode the bytes. E9
    // under US-ASCII belongs to the last group because it fails in conversion, before there is a
    // character to judge.
    const struct {
        const char* name;
        std::string content;
        faults::FaultCode code;
    } kCases[] = {
        {"two root elements", "<a/><b/>", kXmlNotWellFormed},
        {"text after the root", "<a/>text", kXmlNotWellFormed},
        {"text before the root", "text<a/>", kXmlNotWellFormed},
        {"CDATA outside the root", "<a/><![CDATA[x]]>", kXmlNotWellFormed},
        {"attribute given twice", "<a><b x=\"1\" y=\"2\" x=\"3\"/></a>", kXmlNotWellFormed},
        {"invalid UTF-8", "<a>\xC3(</a>", kXmlBadCharacter},
        {"invalid UTF-8 in a comment", "<a><!-- \xFF --></a>", kXmlBadCharacter},
        {"control character", "<a>\x01</a>", kXmlBadCharacter},
        {"control character by reference", "<a>&#1;</a>", kXmlBadCharacter},
        {"NUL by reference in an attribute", "<a x=\"&#0;\"/>", kXmlBadCharacter},
        {"U+FFFE", "<a>\xEF\xBF\xBE</a>", kXmlBadCharacter},
        {"encoded surrogate", "<a>\xED\xA0\x80</a>", kXmlBadCharacter},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><a/>", kXmlBadEncoding},
        {"byte undefined in the encoding",
         "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xE9</a>", kXmlBadEncoding},
        {"NUL by reference in text", "<a>&#x000;</a>", kXmlBadCharacter},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto [code, text] = parseFailure(c.content);
        // The text is added to the message because code 0 alone does not say whether a system
        // fault or no fault came back.
        EXPECT_EQ(code, c.code) << text;
        EXPECT_NE(text.rfind("0x", 0), 0u) << "the reason text is missing: " << text;
    }
    // Raw bytes are found before parsing, where their position is known.
    EXPECT_NE(parseFailure("<a>\n  \x01</a>").second.find("(line 2, column 3)"), std::string::npos);
}

// nested(2, "x") gives "<m><m>x</m></m>". Each level adds 7 bytes, so a depth of 100,000 makes the
// 700 KB mentioned below.
std::string nested(std::size_t depth, std::string_view inner) {
    std::string content;
    for (std::size_t i = 0; i < depth; ++i) {
        content += "<m>";
    }
    content += inner;
    for (std::size_t i = 0; i < depth; ++i) {
        content += "</m>";
    }
    return content;
}

// A 700 KB file nested 100,000 deep crashed the recursive text collection, and rewriting it
// wrote gigabytes of indentation.
TEST(XmlDocumentTest, DeepNestingIsRefusedAndNeverBlowsUpTheSavedFile) {
    EXPECT_EQ(parseFailure(nested(100000, "x")).first, kXmlTooDeep);
    // One level above the limit is refused and, below, exactly kMaxDepth is accepted, which pins
    // the limit from both sides.
    EXPECT_EQ(parseFailure(nested(kMaxDepth + 1, "")).first, kXmlTooDeep);

    const std::string deepest = nested(kMaxDepth, "deep text");
    const XmlDocument document = XmlDocument::parse(deepest);
    EXPECT_EQ(document.documentElement()->text(), "deep text");
    const std::string written = document.serialize();
    // The 64 spare bytes leave room for the declaration and a few line breaks. With one tab per
    // level, the line at depth n would cost n more bytes, so the total would grow with the square
    // of the depth.
    EXPECT_LE(written.size(), deepest.size() + 64) << "indentation grew with the depth";
    EXPECT_EQ(testsupport::strictXmlError(written), std::nullopt);

    // A shallow document keeps its indentation.
    const std::string shallow = XmlDocument::parse(nested(3, "")).serialize();
    // The third level stands behind two tabs. The search stops at "<m" because the innermost
    // element is empty and may be written in its short form.
    EXPECT_NE(shallow.find("\n\t\t<m"), std::string::npos) << shallow;
}

TEST(XmlDocumentTest, CharactersThatXmlCannotHoldAreRefusedWhenSet) {
    XmlDocument document = XmlDocument::create();
    XmlElement root = document.appendDocumentElement("a");
    // An empty description marks a value that XML can hold. Tab, carriage return and line feed are
    // the control characters allowed, so they share the accepted row with characters of two and
    // four bytes.
    const struct {
        std::string value;
        std::optional<std::string> described;
    } kCases[] = {
        {"plain \t\r\n text \xC3\xA9 \xF0\x9F\x98\x80", std::nullopt},
        {"x\x01", "U+0001"},
        {std::string("x\0y", 3), "NUL"},
        {"\x1B[0m", "U+001B"},
        {"\xEF\xBF\xBF", "U+FFFF"},
        {"\xC3", "an invalid UTF-8 sequence"},
        {"\xED\xB0\x80", "an invalid UTF-8 sequence"},  // a lone surrogate
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(findDisallowedCharacter(c.value), c.described);
        // The accepted value is not written to the element, because the checks after the loop
        // expect root to be still empty.
        if (!c.described) {
            continue;
        }
        // Attributes, appended text and replaced text each have to refuse the value when it is
        // set, so that the mistake shows up at the call and not in a saved file that cannot be
        // loaded again.
        EXPECT_THROW(root.setAttribute("v", c.value), faults::COMFault);
        EXPECT_THROW(root.appendText(c.value), faults::COMFault);
        EXPECT_THROW(root.setText(c.value), faults::COMFault);
    }
    // A refused call must not leave half its work behind, such as an empty attribute or an empty
    // text node.
    EXPECT_FALSE(root.hasAttribute("v"));
    EXPECT_TRUE(root.childNodeNames().empty());
}

}  // namespace bravik
