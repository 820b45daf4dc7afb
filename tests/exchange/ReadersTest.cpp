// The PO and XLIFF readers on files from strangers: deep nesting, entries
// that share a text in different contexts, control characters as bytes,
// escapes and references. Each is read right or refused with the file, the
// line and what is wrong; none crashes or cuts a text.
#include "exchange/Holdable.h"
#include "exchange/Po.h"
#include "exchange/Xliff.h"

#include "ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ravelto;
using namespace std::string_literals;

namespace {

// Builds small XLIFF and PO files in memory, runs them through the readers, and checks either the
// content they give or the exact message they fail with. XLIFF goes to ReadXliff as a string under
// the name t.xlf, put together by Unit and XliffWith; PO bytes go through ReadPo, which writes
// them into a temporary folder first because ReadPoFile takes a path. The expected messages carry
// line numbers that count the lines of the fixed wrapper texts, so a line added to XliffWith or
// PoHeader shifts them. The last test calls the control character checks directly, with no file
// between.
std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    // Reserved at once because the deep cases are large: "<group>" 200,000 times is 1,400,000
    // bytes.
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// An XLIFF file of one page, b.html, whose body is body (the unit on line 3).
std::string XliffWith(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n"
           "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
           "<file original=\"b.html\" datatype=\"html\"><body>" +
           body + "</body></file>\n</xliff>\n";
}

// Both texts are pasted in as XML, not escaped: "&amp;#1;" reaches the reader as written and is
// "&#1;" only after decoding. The id is fixed at 1, which is why the messages below name
// <trans-unit id="1">.
std::string Unit(const std::string& source, const std::string& target) {
    return "<trans-unit id=\"1\"><source>" + source + "</source><target>" + target +
           "</target></trans-unit>";
}

const std::string PoHeader = "msgid \"\"\n"
                             "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// The file is overwritten at each call, so one folder can serve a whole loop of cases.
ExchangeContent ReadPo(const TempDir& dir, const std::string& bytes) {
    WriteBytes(dir / "t.po", bytes);
    return ReadPoFile(dir / "t.po", false);
}

} // namespace

// A refusal has two forms here. A reference that is no character at all fails with the line alone,
// while a text that decodes but holds something a page can't is reported with its unit and page as
// well.
TEST(ReadersTest, xliff_hostileFiles_areRefusedWithLineAndWhat) {
    // The body is what goes between the <body> tags, so a case can also wrap a whole unit, as the
    // groups do.
    struct Case {
        const char* what;
        std::string body;
        std::string error; // the message after "t.xlf:"
    };
    // 65 levels is the first depth over the limit of 64, whose other side the next test holds.
    // 1114112 is 0x110000, one past the last code point U+10FFFF. In the last case XML decoding
    // turns "Ei&amp;#1;ns" into "Ei&#1;ns", harmless as XML but a control character once a browser
    // decodes the page, so the check has to run on the decoded text.
    const Case cases[] = {
        {"inline elements 65 deep",
         Unit("One", Repeat("<g id=\"x\">", 65) + "Eins" + Repeat("</g>", 65)),
         "3: <g> inside <target> is nested deeper than 64 levels"},
        {"inline elements 200,000 deep in the target (the stack of a recursive walk ends first)",
         Unit("One", Repeat("<g>", 200000) + "Eins" + Repeat("</g>", 200000)),
         "3: <g> inside <target> is nested deeper than 64 levels"},
        {"inline elements 200,000 deep in the source",
         Unit(Repeat("<mrk>", 200000) + "One" + Repeat("</mrk>", 200000), "Eins"),
         "3: <mrk> inside <source> is nested deeper than 64 levels"},
        {"groups 200,000 deep",
         Repeat("<group>", 200000) + Unit("One", "Eins") + Repeat("</group>", 200000),
         "3: <group> is nested deeper than 64 levels"},
        {"&#0; in the target (a NUL cut the text there)", Unit("One", "Ei&#0;ns"),
         "3: &#0; is no character"},
        {"&#x0; in the source", Unit("O&#x0;ne", "Eins"), "3: &#x0; is no character"},
        {"a surrogate", Unit("One", "&#xD800;"), "3: &#xD800; is no character"},
        {"beyond U+10FFFF", Unit("One", "&#1114112;"), "3: &#1114112; is no character"},
        {"a reference too long for any number", Unit("One", "&#99999999999999999999;"),
         "3: &#99999999999999999999; is no character"},
        {"&#1; in the target (it wrote the byte into the page)", Unit("One", "Ei&#1;ns"),
         "3: <trans-unit id=\"1\"> of b.html: its <target> holds U+0001, a control character "
         "that no page can hold"},
        {"&#x1b; in the target", Unit("One", "&#x1b;[31m"),
         "3: <trans-unit id=\"1\"> of b.html: its <target> holds U+001B, a control character "
         "that no page can hold"},
        {"a raw control byte in the target", Unit("One", "Ei\x07ns"),
         "3: <trans-unit id=\"1\"> of b.html: its <target> holds U+0007, a control character "
         "that no page can hold"},
        {"a vertical tab in the target", Unit("One", "Ei\vns"),
         "3: <trans-unit id=\"1\"> of b.html: its <target> holds U+000B, a control character "
         "that no page can hold"},
        {"a target that is not UTF-8 (its byte went into the page as it stood)",
         Unit("One", "Ei\xffns"), "3: <trans-unit id=\"1\"> of b.html: its <target> is not UTF-8"},
        {"a source that is not UTF-8",
         Unit("Gr\xfc\xdf"
              "e",
              "Eins"),
         "3: <trans-unit id=\"1\"> of b.html: its <source> is not UTF-8"},
        {"an HTML reference to a control in the target, which the page would decode",
         Unit("One", "Ei&amp;#1;ns"),
         "3: <trans-unit id=\"1\"> of b.html: its <target> holds &#1;, a reference to the "
         "control character U+0001 that no page can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole message is compared, not a part of it, so any change of wording in the reader
        // must be followed in the table. The page name b.html in it comes from the original
        // attribute, t.xlf from the second argument.
        EXPECT_EQ(ErrorOf([&] { ReadXliff(XliffWith(c.body), "t.xlf"); }), "t.xlf:" + c.error);
    }
}

// The counterpart of the refusals: the same constructs just inside the limits must be read without
// loss, so that a stricter check doesn't turn away valid files.
TEST(ReadersTest, xliff_nestingReferencesAndEntities_readRight) {
    struct Case {
        const char* what;
        std::string body;
        std::string source;
        std::string target;
    };
    // Tab, line feed, carriage return and form feed (9, 10, 13 and 12) are the controls a target
    // may hold. U+0001 passes in the source, since that text came from the page, but not in the
    // target. "&#65a;" has a letter among its decimal digits, so it is no reference and stays as
    // text, and "&nbsp;" stays too, being HTML's name and not one of XML's five.
    const Case cases[] = {
        {"inline elements 64 deep", Unit("One", Repeat("<g>", 64) + "Eins" + Repeat("</g>", 64)),
         "One", "Eins"},
        {"groups 64 deep", Repeat("<group>", 64) + Unit("One", "Eins") + Repeat("</group>", 64),
         "One", "Eins"},
        {"HTML's white space as references", Unit("One", "a&#9;b&#10;c&#xD;d&#12;"), "One",
         "a\tb\nc\rd\f"},
        {"a control character in the source, the page's own", Unit("O&#1;ne", "Eins"), "O\x01ne",
         "Eins"},
        {"the named entities and references to letters",
         Unit("One", "&lt;&amp;&gt;&quot;&apos; &#xE4;&#228;&#x1F600;"), "One",
         "<&>\"' \xc3\xa4\xc3\xa4\xf0\x9f\x98\x80"},
        {"what is no reference stays as it stands", Unit("One", "&nbsp; &#; &#x; &#65a; & x"),
         "One", "&nbsp; &#; &#x; &#65a; & x"},
        {"CDATA is taken as it stands", Unit("<![CDATA[a &amp; <b>]]>", "Eins"), "a &amp; <b>",
         "Eins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExchangeContent content = ReadXliff(XliffWith(c.body), "t.xlf");
        // The sizes are asserted before the units are indexed. A failed ASSERT leaves the whole
        // test, so the cases after it don't run.
        ASSERT_EQ(content.Pages.size(), 1u);
        ASSERT_EQ(content.Pages[0].Units.size(), 1u);
        EXPECT_EQ(content.Pages[0].Units[0].Source, c.source);
        EXPECT_EQ(content.Pages[0].Units[0].Target, c.target);
    }
}

TEST(ReadersTest, xliff_attributesAreDecoded_andNoCharacterRefusedThereToo) {
    // The file stands on a single line and has no XML declaration, which the reader must accept as
    // well. "&#51;" is the digit 3, so the unit's number shows whether the id was decoded before
    // it was converted.
    const std::string file =
        "<xliff><file original=\"site/a&amp;b&#x2F;c.html\"><body><trans-unit id=\"&#51;\">"
        "<source>One</source></trans-unit></body></file></xliff>";
    const ExchangeContent content = ReadXliff(file, "t.xlf");
    ASSERT_EQ(content.Pages.size(), 1u);
    EXPECT_EQ(content.Pages[0].Path, "site/a&b/c.html");
    ASSERT_EQ(content.Pages[0].Units.size(), 1u);
    EXPECT_EQ(content.Pages[0].Units[0].Number, 3u);
    // Here the reference stands in an attribute of an element without content, so the check has to
    // happen while attributes are read, not only in the texts. The expected line is 1 because the
    // file has no line break.
    EXPECT_EQ(ErrorOf([] { ReadXliff("<xliff><file original=\"a&#0;.html\"/></xliff>", "t.xlf"); }),
              "t.xlf:1: &#0; is no character");
}

// A PO file may give one msgid several entries, told apart by msgctxt. The units must follow the
// references of their own entry, and TranslatedTwice reports a text whose entries disagree.
TEST(ReadersTest, po_sameTextInTwoContexts_eachPlaceKeepsItsOwnTranslation) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string entries;
        std::string twice; // what TranslatedTwice names for "Next"; empty: nothing
    };
    const Case cases[] = {
        {"two translations",
         "#: a.html:1\nmsgctxt \"nav\"\nmsgid \"Next\"\nmsgstr \"Weiter\"\n\n"
         "#: a.html:2 b.html:1\nmsgctxt \"list\"\nmsgid \"Next\"\nmsgstr \"N\xc3\xa4"
         "chste\"\n",
         "t.po:6 (msgctxt \"nav\") and t.po:11 (msgctxt \"list\")"},
        {"the same translation twice",
         "#: a.html:1\nmsgctxt \"nav\"\nmsgid \"Next\"\nmsgstr \"Weiter\"\n\n"
         "#: a.html:2 b.html:1\nmsgid \"Next\"\nmsgstr \"Weiter\"\n",
         ""},
        {"one translated, one not",
         "#: a.html:1\nmsgid \"Next\"\nmsgstr \"Weiter\"\n\n"
         "#: a.html:2 b.html:1\nmsgctxt \"list\"\nmsgid \"Next\"\nmsgstr \"\"\n",
         "t.po:5 and t.po:10 (msgctxt \"list\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExchangeContent content = ReadPo(dir, PoHeader + c.entries);
        // Three places are named in all, a.html:1, a.html:2 and b.html:1, so the first page has
        // two units and the second has one.
        ASSERT_EQ(content.Pages.size(), 2u);
        ASSERT_EQ(content.Pages[0].Units.size(), 2u);
        ASSERT_EQ(content.Pages[1].Units.size(), 1u);
        // Each place has the translation of the entry that names it.
        const ExchangeUnit& first = content.Pages[0].Units[0];
        const ExchangeUnit& second = content.Pages[0].Units[1];
        EXPECT_EQ(first.Number, 1u);
        EXPECT_EQ(second.Number, 2u);
        EXPECT_EQ(first.Target, "Weiter");
        // The second entry names both a.html:2 and b.html:1, so these two units must agree whether
        // or not the entry is translated. What they hold in the untranslated case is left open
        // here.
        const std::optional<std::string> other = second.Target;
        EXPECT_EQ(content.Pages[1].Units[0].Target, other);
        // The map is keyed by the source text, without its context.
        const auto twice = content.TranslatedTwice.find("Next");
        if (c.twice.empty()) {
            EXPECT_EQ(twice, content.TranslatedTwice.end());
            EXPECT_EQ(other, "Weiter");
        } else {
            ASSERT_NE(twice, content.TranslatedTwice.end());
            // The table can't know the temporary folder, so it writes "t.po" and the full path is
            // put in here.
            std::string named = c.twice;
            // The step by the length of the full path is needed because that path itself ends in
            // "t.po": a search from the same position would find the inserted name again and never
            // end.
            for (std::size_t at = 0; (at = named.find("t.po", at)) != std::string::npos;
                 at += (dir / "t.po").size())
                named.replace(at, 4, dir / "t.po");
            EXPECT_EQ(twice->second, named);
        }
    }
}

TEST(ReadersTest, po_hostileFiles_areRefusedWithTheEntry) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error; // after the file's path
    };
    const std::string entry = "#: b.html:1\nmsgid \"One\"\nmsgstr ";
    // "\x100" is 256, whose low byte is 0, so an escape can mean NUL without being written as
    // zero. The raw NUL case joins std::string pieces because a plain literal would end at that
    // byte. Where two entries claim one place, the message names both, the later one first, and it
    // does so for differing texts even when neither is translated.
    const Case cases[] = {
        {"\\001 in the msgstr", PoHeader + entry + "\"Ei\\001ns\"\n",
         ":5: the msgstr of \"One\" holds U+0001, a control character that no page can hold"},
        {"\\x1b in the msgstr", PoHeader + entry + "\"\\x1b[31m\"\n",
         ":5: the msgstr of \"One\" holds U+001B, a control character that no page can hold"},
        {"\\a in the msgstr", PoHeader + entry + "\"Ei\\ans\"\n",
         ":5: the msgstr of \"One\" holds U+0007, a control character that no page can hold"},
        {"a raw control byte in the msgstr", PoHeader + entry + "\"Ei\x02ns\"\n",
         ":5: the msgstr of \"One\" holds U+0002, a control character that no page can hold"},
        {"&#1; in the msgstr, which the page would decode", PoHeader + entry + "\"Ei&#1;ns\"\n",
         ":5: the msgstr of \"One\" holds &#1;, a reference to the control character U+0001 that "
         "no page can hold"},
        {"the entry's context is named",
         PoHeader + "#: b.html:1\nmsgctxt \"nav\"\nmsgid \"One\"\nmsgstr \"\\b\"\n",
         ":6 (msgctxt \"nav\"): the msgstr of \"One\" holds U+0008, a control character that no "
         "page can hold"},
        {"an entry on one line, after an obsolete one",
         PoHeader +
             "#~ msgid \"Old\"\n#~ msgstr \"Alt\"\n\n#: b.html:1\nmsgid \"One\" msgstr \"\\v\"\n",
         ":8: the msgstr of \"One\" holds U+000B, a control character that no page can hold"},
        {"\\0 in the msgstr (it cut the text there)", PoHeader + entry + "\"Ei\\0ns\"\n",
         ":6: the escape \"\\0\" stands for NUL, which no text can hold"},
        {"\\000 in the msgstr", PoHeader + entry + "\"Ei\\000ns\"\n",
         ":6: the escape \"\\000\" stands for NUL, which no text can hold"},
        {"\\x00 in a continued msgstr", PoHeader + entry + "\"\"\n\"Ei\\x00ns\"\n",
         ":7: the escape \"\\x00\" stands for NUL, which no text can hold"},
        {"\\x100, whose low byte the library keeps", PoHeader + entry + "\"Ei\\x100\"\n",
         ":6: the escape \"\\x100\" stands for NUL, which no text can hold"},
        {"\\0 in the msgid", PoHeader + "#: b.html:1\nmsgid \"O\\0ne\"\nmsgstr \"Eins\"\n",
         ":5: the escape \"\\0\" stands for NUL, which no text can hold"},
        {"a NUL byte", PoHeader + entry + "\"Ei"s + '\0' + "ns\"\n",
         ":6: a NUL byte, which no text can hold"},
        {"two entries that give one place two translations",
         PoHeader + "#: b.html:1\nmsgctxt \"a\"\nmsgid \"One\"\nmsgstr \"Eins\"\n\n"
                    "#: b.html:1\nmsgctxt \"b\"\nmsgid \"One\"\nmsgstr \"Uno\"\n",
         ":11 (msgctxt \"b\"): b.html:1 is named by this entry and by PATH:6 (msgctxt \"a\"), "
         "which "
         "give it other texts"},
        {"two entries that give one place two texts",
         PoHeader + "#: b.html:1\nmsgid \"One\"\nmsgstr \"\"\n\n"
                    "#: b.html:1\nmsgid \"Two\"\nmsgstr \"\"\n",
         ":9: b.html:1 is named by this entry and by PATH:5, which give it other texts"},
        // Found by fuzz_po: the texts were read as they stood, and the export
        // of what was read failed to write them.
        {"a msgid not UTF-8 in a file whose header lost its Content-Type",
         "msgid \"\"\nmsgstr \"MIME-Version: 1.0\\n\"\n\n#: b.html:1\nmsgid \"Gr\xfc\xdf"
         "e\"\nmsgstr \"\"\n",
         ":5: \"Gr\xfc\xdf"
         "e\" is not UTF-8, and the header names no other charset"},
        // Found by fuzz_po: a reference of an empty name gave a page without a path.
        {"a reference that names no page", PoHeader + "#:: 33\nmsgid \"One\"\nmsgstr \"Eins\"\n",
         ":5: a reference of \"One\" names no page"},
        {"bytes that are not UTF-8 where the header names no charset",
         "#: b.html:1\nmsgid \"One\"\nmsgstr \"Ein\xe4\"\n",
         ":2: \"Ein\xe4\" is not UTF-8, and the header names no other charset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for every case, so no file of the case before can be read by mistake.
        TempDir dir;
        std::string error = c.error;
        // PATH stands for the full path of the file, known only now. One replacement is enough,
        // since no message of the table holds it twice.
        if (const std::size_t at = error.find("PATH"); at != std::string::npos)
            error.replace(at, 4, dir / "t.po");
        EXPECT_EQ(ErrorOf([&] { ReadPo(dir, c.bytes); }), dir / "t.po" + error);
    }
}

// Guards the NUL check against taking too much: it has to read the escapes in order, so that the
// backslash of an escaped backslash is not joined with the digit after it.
TEST(ReadersTest, po_whatLooksLikeNulButIsNot_isReadRight) {
    TempDir dir;
    struct Case {
        std::string msgstr; // as the file writes it
        std::string read;
    };
    // In the file the first string reads a\\0b: the pair of backslashes is one backslash, and the
    // 0 is an ordinary digit. "\x41" and the octal "\101" are both 65, the letter A.
    const Case cases[] = {
        {"\"a\\\\0b\"", "a\\0b"}, // a backslash, then the digit
        {"\"tab\\tline\\n\"", "tab\tline\n"},
        {"\"\\x41\\101\"", "AA"},
        {"\"a\\010b\"", "a\bb"}, // \010 is 8, a control: refused
        // an escaped quote, then an escaped backslash and the digit, in a continued string
        {"\"a\"\n\"\\\"\\\\0\\\"\"", "a\"\\0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msgstr);
        // The translator's comment above the entry holds "\0" as well. Comments have no escapes,
        // so it must not be refused there.
        const std::string file =
            PoHeader + "#  \\0 in a comment\n#: b.html:1\nmsgid \"One\"\nmsgstr " + c.msgstr + "\n";
        // The "\010" case is octal for 8, a backspace. It must be refused as a control character,
        // not as NUL, which shows that the escape was read to its last digit.
        if (UnholdableIn(c.read)) {
            EXPECT_NE(ErrorOf([&] { ReadPo(dir, file); }).find("holds U+0008"), std::string::npos);
            continue;
        }
        const ExchangeContent content = ReadPo(dir, file);
        ASSERT_EQ(content.Pages.size(), 1u);
        EXPECT_EQ(content.Pages[0].Units.at(0).Target, c.read);
    }
}

// UnholdableIn checks a text by itself, UnholdableAdded checks a new text against one that may
// already hold such characters.
TEST(ReadersTest, unholdable_controlsAndTheirReferences_butNotWhatAPageHoldsItself) {
    struct Case {
        std::string text;
        std::optional<std::string> found;
    };
    // The length 3 is given because the string would otherwise end before its NUL. "&#X1B x" has
    // no semicolon, yet counts, as browsers decode it all the same. 4294967297 is 2^32 + 1, which
    // a 32-bit sum would wrap to 1, so the number has to be capped while its digits are read.
    const Case cases[] = {
        {"plain text, tab\tLF\nCR\rFF\f", std::nullopt},
        {"&#9;&#10;&#12;&#13;&#x41;&amp;&#;&#x;", std::nullopt},
        {"\x7f and \xc2\x80 are no C0 controls", std::nullopt},
        {"a\x1f", "U+001F, a control character that no page can hold"},
        {std::string("a\0b", 3), "U+0000, a control character that no page can hold"},
        {"&#0;", "&#0;, a reference to the control character U+0000 that no page can hold"},
        {"&#X1B x", "&#X1B, a reference to the control character U+001B that no page can hold"},
        {"&#0000000001;", "&#0000000001;, a reference to the control character U+0001 that no "
                          "page can hold"},
        {"&#4294967297;", std::nullopt}, // beyond U+10FFFF, not 1 after a wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnholdableIn(c.text), c.found) << c.text;
    // The second text holds what is there already: U+0001 is in it, so nothing was added, wherever
    // it stands in the new text.
    EXPECT_EQ(UnholdableAdded("x\x01y", "a\x01"), std::nullopt);
    EXPECT_EQ(UnholdableAdded("x&#1;\x01", "\x01 &#1;"), std::nullopt);
    // U+0001 is passed over as known, and U+0002 is named as the first that is new.
    EXPECT_EQ(UnholdableAdded("x\x01\x02", "\x01"),
              "U+0002, a control character that no page can hold");
    // The byte and the reference count as different things: having U+0001 itself doesn't permit
    // writing "&#1;".
    EXPECT_EQ(UnholdableAdded("&#1;", "\x01"),
              "&#1;, a reference to the control character U+0001 that no page can hold");
}
