// A save or an export keeps every byte of the page but the texts: each text
// is known by where it stands in the page, and only a changed text is
// written anew, in the old one's place.
#include "EngineTestSupport.h"

#include "engine/Writer.h"
#include "exchange/Apply.h"
#include "exchange/Combine.h"

#include <gtest/gtest.h>

namespace ravelto {
namespace {

using test::Lines;
using test::LoadBytes;

struct PageCase {
    const char* name;
    std::string html;
    std::uint8_t mask;
    Lines spans; // the page's bytes that each item's span covers
};

const PageCase Pages[] = {
    {"inline tags followed by punctuation",
     "<p>Run <code>ALTER TABLE</code>, or file a <a href=\"b\">bug</a>?</p>\n",
     3,
     {"Run", "ALTER TABLE", ", or file a", "bug", "?"}},
    {"indented pre block over lines",
     "<pre>\n  int   x;\n\tif (a &lt; b)\n\n    <b>y</b> = 1;\n</pre>\n",
     3,
     {"int   x;", "if (a &lt; b)", "y", "= 1;"}},
    {"&nbsp; at the edges and inside",
     "<a>Prev&nbsp;</a>&nbsp;<td>&nbsp;a&nbsp;&nbsp;b&nbsp;</td>",
     3,
     {"Prev", "a&nbsp;&nbsp;b"}},
    {"entities the items do not decode",
     "<p>caf&eacute; &#252; &amp;lt; &copy;&nbsp;2024 AT&T</p>",
     3,
     {"caf&eacute; &#252; &amp;lt; &copy;&nbsp;2024 AT&T"}},
    {"CR LF, lone CR and LF mixed",
     "<p>one\r\ntwo\rthree\nfour</p>\r\n\r\n<p>five</p>\r",
     3,
     {"one\r\ntwo\rthree\nfour", "five"}},
    {"byte-order mark",
     "\xEF\xBB\xBF<p>Gr\xC3\xBC\xC3\x9F"
     "e</p>\n",
     3,
     {"Gr\xC3\xBC\xC3\x9F"
      "e"}},
    {"tag spread over lines",
     "<a href=\"x\"\n   class=\"y\" title=\"t\"\n   >Go</a> on\n",
     3,
     {"Go", "on"}},
    {"comments", "<!-- a <b> -->x<!--\nmulti\n-->y<!-- z -->", 3, {"x", "y"}},
    {"script and style",
     "<script>\n  if (a < b) x();\n</script><style>p > a {}</style><p>t</p>",
     3,
     {"t"}},
    {"alt and content values",
     "<meta name=\"description\" content=\"  About  us \">\n<img\n alt=\"A &quot;B&quot;\n C\" "
     "src=\"a.png\"><img alt=\"  \">",
     7,
     {"About  us", "A &quot;B&quot;\n C", ""}},
    {"placeholder-shaped text", "<p title=\"%_1_%\">%_0_%</p><!-- %_2_% -->", 3, {"%_0_%"}},
    {"text runs kept when not extracted",
     "<p>Some  text\nover lines</p>\n<img alt=\"x\">",
     2,
     {"x"}},
    {"textarea, listing and xmp",
     "<textarea>\n a  b\n</textarea><LISTING>x\n y</LISTING><xmp>p\n</xmp>",
     3,
     {"a  b", "x", "y", "p"}},
    {"text after the last tag and a tag left open",
     "<p>x</p> tail\n<a href=\"y\"\nclass=z",
     3,
     {"x", "tail"}},
};

std::string SpanBytes(const Document& doc, std::size_t k) {
    const TTextItem& span = doc.TextItems[k];
    return doc.Source.substr(span.Begin, span.End - span.Begin);
}

TEST(PageBytes, eachTextIsKnownByItsPlaceAndASaveWritesThePageAsItWas) {
    for (const PageCase& c : Pages) {
        SCOPED_TRACE(c.name);
        const Document doc = LoadBytes(c.html, c.mask);
        ASSERT_EQ(doc.TextItems.size(), c.spans.size());
        for (std::size_t k = 0; k < c.spans.size(); ++k) {
            EXPECT_EQ(SpanBytes(doc, k), c.spans[k]) << "item " << k;
            EXPECT_FALSE(TextChanged(doc, k)) << "item " << k;
        }
        EXPECT_EQ(SaveToBytes(doc), c.html);
    }
}

TEST(PageBytes, aChangedTextChangesOnlyItsOwnBytes) {
    const std::string text = "Neu <x>";
    const std::string written = "Neu &lt;x&gt;";
    for (const PageCase& c : Pages) {
        const Document loaded = LoadBytes(c.html, c.mask);
        for (std::size_t k = 0; k < loaded.TextItems.size(); ++k) {
            SCOPED_TRACE(std::string(c.name) + ", item " + std::to_string(k));
            Document doc = loaded;
            doc.TextItems[k].Text = text;
            ASSERT_TRUE(TextChanged(doc, k));
            const std::string saved = SaveToBytes(doc);
            const TTextItem& span = loaded.TextItems[k];
            EXPECT_EQ(saved, c.html.substr(0, span.Begin) + written + c.html.substr(span.End));
            const Document again = LoadBytes(saved, c.mask);
            ASSERT_EQ(again.TextItems.size(), loaded.TextItems.size());
            EXPECT_EQ(again.TextItems[k].Text, text);
        }
    }
}

// The same text given again (an accept of the row as it stands) is no change.
TEST(PageBytes, theLoadedTextGivenAgainChangesNothing) {
    Document doc = LoadBytes("<p>  Fish &amp;\n Chips </p><pre>\ta   b\n</pre>");
    ASSERT_EQ(test::ItemTexts(doc), (Lines{"Fish & Chips", "a   b"}));
    const std::string page = doc.Source;
    doc.TextItems[0].Text = std::string("Fish & Chips");
    doc.TextItems[1].Text = std::string("a   b");
    EXPECT_EQ(SaveToBytes(doc), page);
    doc.TextItems[1].Text = "a b";
    EXPECT_EQ(SaveToBytes(doc), "<p>  Fish &amp;\n Chips </p><pre>\ta b\n</pre>");
}

// An "&" that ends a changed text before a blank of the page is written as
// an entity, as the blank restored after a text would make it.
TEST(PageBytes, anAmpersandBeforeThePagesBlankIsEncoded) {
    Document doc = LoadBytes("<p> a </p><p>b</p>");
    doc.TextItems[0].Text = "R&";
    doc.TextItems[1].Text = "R&";
    EXPECT_EQ(SaveToBytes(doc), "<p> R&amp; </p><p>R&</p>");
}

TEST(PageBytes, preformattedLinesAreTextsOfTheirOwnWithTheirBlanks) {
    const Document doc = LoadBytes("<p>a\n  b</p><PRE class=\"x\">  a\t  b&nbsp;\n"
                                   "&nbsp;&amp;c <i>d</i>\n</PRE >\ne\n f");
    EXPECT_EQ(test::ItemTexts(doc), (Lines{"a b", "a\t  b", "&c", "d", "e f"}));
    std::vector<bool> preformatted;
    for (const TTextItem& item : doc.TextItems)
        preformatted.push_back(item.IsPreformatted);
    EXPECT_EQ(preformatted, (std::vector<bool>{false, true, true, true, false}));
    EXPECT_TRUE(doc.TextItems[1].LeadingSpace && doc.TextItems[1].TrailingSpace);
    // An accepted line keeps the blanks inside it.
    EXPECT_EQ(CleanAcceptedText("  x  =  1  ", true), "x  =  1");
    EXPECT_EQ(CleanAcceptedText("   ", true), "");
    EXPECT_EQ(CleanAcceptedText("  x  =  1  "), "x = 1");
}

// The template file is the page with each text's placeholder in the text's
// place; combining it with the unchanged texts gives a page that reads as
// the page did.
TEST(PageBytes, exportThenCombineReadsAsThePage) {
    for (const PageCase& c : Pages) {
        SCOPED_TRACE(c.name);
        if (c.html.find("%_") != std::string::npos)
            continue; // the page's own placeholder-shaped text (see the combine tests)
        const Document doc = LoadBytes(c.html, c.mask);
        const std::string templ = TemplateFileBytes(doc);
        std::string expected = c.html;
        for (std::size_t k = doc.TextItems.size(); k-- > 0;)
            expected.replace(doc.TextItems[k].Begin, doc.TextItems[k].End - doc.TextItems[k].Begin,
                             PlaceholderOf(k));
        EXPECT_EQ(templ, expected);

        Lines textLines;
        for (std::size_t k = 0; k < doc.TextItems.size(); ++k)
            textLines.push_back("<" + std::to_string(k + 1) + ">" + doc.TextItems[k].Text + "</>");
        const Document combined = LoadBytes(CombineText(templ, textLines), c.mask);
        EXPECT_EQ(test::ItemTexts(combined), test::ItemTexts(doc));
        EXPECT_EQ(TemplateFileBytes(combined), templ);
    }
}

} // namespace
} // namespace ravelto
