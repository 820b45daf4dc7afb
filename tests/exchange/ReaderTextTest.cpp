// The texts as a reader sees them, the form of PO and XLIFF files: the
// references decoded once, and a reader's text written into a page again.
#include "exchange/ReaderText.h"
#include "engine/Document.h"
#include "engine/Scanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using ravelto::Quoting;

namespace {

ravelto::Document Loaded(const std::string& page, std::uint8_t tagMask = 11) {
    ravelto::Document doc;
    doc.TagMask = tagMask;
    ravelto::LoadDocumentFromBytes(doc, page);
    return doc;
}

std::vector<std::string> ReaderTexts(const ravelto::Document& doc) {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k)
        texts.push_back(ravelto::ReaderText(doc, k));
    return texts;
}

} // namespace

TEST(ReaderTextTest, decodeReferences_eachOnce_asBrowsersDo) {
    struct Case {
        const char* raw;
        Quoting quote;
        const char* decoded;
    };
    const Case cases[] = {
        {"A &#8212; B", Quoting::Text, "A \xE2\x80\x94 B"},
        {"&#x2014;&#X2014;", Quoting::Text, "\xE2\x80\x94\xE2\x80\x94"},
        {"&mdash; &hellip; &rsqb; &check;", Quoting::Text,
         "\xE2\x80\x94 \xE2\x80\xA6 ] \xE2\x9C\x93"},
        {"&amp;lt; &amp;#8212;", Quoting::Text, "&lt; &#8212;"},
        {"10&nbsp;km", Quoting::Text, "10\xC2\xA0km"},
        {"It&#39;s", Quoting::Double, "It's"},
        {"Tom & Jerry &", Quoting::Text, "Tom & Jerry &"},
        {"a < b &lt; c", Quoting::Text, "a < b < c"},
        {"&nosuch; &#;", Quoting::Text, "&nosuch; &#;"},
        // Without ";": a few named ones, and numbers, are read all the same.
        {"&copy 2020 &amp &#169 x", Quoting::Text, "\xC2\xA9 2020 & \xC2\xA9 x"},
        // In a value not where a letter, digit or "=" follows.
        {"&notit; &copy=1", Quoting::Text, "\xC2\xACit; \xC2\xA9=1"},
        {"&notit; &copy=1", Quoting::Double, "&notit; &copy=1"},
        {"&notit; &copy=1", Quoting::Single, "&notit; &copy=1"},
        {"a&amp;b&quot;", Quoting::Unquoted, "a&b\""},
        // Numbers browsers read otherwise: Windows-1252's, none, too large.
        {"&#150; &#0; &#x110000;", Quoting::Text, "\xE2\x80\x93 \xEF\xBF\xBD \xEF\xBF\xBD"},
        {"&#x1F600;", Quoting::Text, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ravelto::DecodeReferences(c.raw, c.quote), c.decoded)
            << c.raw << " quoting " << static_cast<int>(c.quote);
}

TEST(ReaderTextTest, readerText_fromThePagesBytes_notFromTheItemsText) {
    const ravelto::Document doc =
        Loaded("<html><body>\n<p>Show &amp;lt;b&amp;gt; &#8212; &nbsp;x&nbsp; y</p>\n"
               "<p>one\n    two\t &amp;\n\n   three</p>\n"
               "<pre>  a\t&lt;b&gt;  c  </pre>\n"
               "<img alt=\"It&#39;s &notit;\" src=\"x\"><p title='&#39;q&#39;'>T</p>\n"
               "</body></html>\n");
    const std::vector<std::string> expected = {
        "Show &lt;b&gt; \xE2\x80\x94 \xC2\xA0x\xC2\xA0 y",
        "one two & three",
        "a\t<b>  c",
        "It's &notit;",
        "'q'",
        "T",
    };
    EXPECT_EQ(ReaderTexts(doc), expected);
    // The item's own text stays as it was.
    EXPECT_EQ(doc.TextItems[0].Text, "Show <b> &#8212; x y");
}

// Windows-1252's undefined bytes are the C1 controls browsers read them as,
// and go back as the same bytes.
TEST(ReaderTextTest, readerText_ofAWindows1252Page_inUtf8_itsUndefinedBytesKept) {
    const ravelto::Document doc = Loaded("<meta charset=\"windows-1252\"><p>Stra\xDF"
                                         "e &ndash; &#228; \x96 \x81\x9D</p>\n");
    ASSERT_EQ(doc.TextItems.size(), 1u);
    const std::string text = "Stra\xC3\x9F"
                             "e \xE2\x80\x93 \xC3\xA4 \xE2\x80\x93 \xC2\x81\xC2\x9D";
    EXPECT_EQ(ravelto::ReaderText(doc, 0), text);
    EXPECT_EQ(ravelto::PageFormOf(text, doc.Encoding, Quoting::Text), "Stra\xDF"
                                                                      "e \x96 \xE4 \x96 \x81\x9D");
}

TEST(ReaderTextTest, pageFormOf_escapesOnlyWhatThePlaceNeeds) {
    struct Case {
        const char* text;
        Quoting quote;
        const char* written;
    };
    const Case cases[] = {
        {"a & b < c > d \"e\" 'f'", Quoting::Text, "a &amp; b &lt; c > d \"e\" 'f'"},
        {"&lt; &#8212;", Quoting::Text, "&amp;lt; &amp;#8212;"},
        {"\"e\" 'f'", Quoting::Double, "&quot;e&quot; 'f'"},
        {"\"e\" 'f'", Quoting::Single, "\"e\" &#39;f&#39;"},
        {"a b=c`d>e", Quoting::Unquoted, "a&#32;b&#61;c&#96;d&gt;e"},
        {"", Quoting::Unquoted, "\"\""},
        {"10\xC2\xA0km \xE2\x80\x94 \xC3\xA4", Quoting::Text, "10&nbsp;km \xE2\x80\x94 \xC3\xA4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ravelto::PageFormOf(c.text, ravelto::Encoding::Utf8, c.quote), c.written)
            << c.text;
    // What the encoding lacks as a reference; without one, every character
    // but ASCII (the letters of the entity table by their names).
    EXPECT_EQ(ravelto::PageFormOf("\xC3\xA4 \xE2\x80\x94 \xD0\x96", ravelto::Encoding::Windows1252,
                                  Quoting::Text),
              "\xE4 \x97 &#1046;");
    EXPECT_EQ(ravelto::PageFormOf("\xC3\xA4 \xE2\x80\x94 \xC2\xA0", ravelto::Encoding::Utf8,
                                  Quoting::Text, nullptr, true),
              "&auml; &#8212; &nbsp;");
}

TEST(ReaderTextTest, putReaderTexts_writesInThePagesForms_andLeavesEveryOtherByte) {
    ravelto::Document doc =
        Loaded("<html><body>\n<p>A &#8212; B</p><p>Keep 10&nbsp;km</p>\n"
               "<p>Show &amp;lt;</p><img alt=\"It&#39;s\" src=\"x\"><p>Same &mdash;</p>\n"
               "</body></html>\n");
    ASSERT_EQ(doc.TextItems.size(), 5u);
    const std::vector<std::optional<std::string>> targets = {
        "X \xE2\x80\x94 Y & Z",     // the page writes the dash as &#8212;
        "Halte\n10\xC2\xA0km  now", // a typed line break a blank, blanks one
        std::nullopt,               // stays
        "Es ist's \"so\"",          // the page writes the quote as &#39;
        "Same \xE2\x80\x94",        // what the page shows already: its bytes stay
    };
    EXPECT_TRUE(ravelto::PutReaderTexts(doc, targets));
    EXPECT_EQ(doc.Source, "<html><body>\n<p>X &#8212; Y &amp; Z</p><p>Halte 10&nbsp;km now</p>\n"
                          "<p>Show &amp;lt;</p><img alt=\"Es ist&#39;s &quot;so&quot;\" src=\"x\">"
                          "<p>Same &mdash;</p>\n</body></html>\n");
    // The spans follow the new bytes, and no text counts as changed again.
    EXPECT_EQ(ravelto::ReaderText(doc, 2), "Show &lt;");
    EXPECT_EQ(ravelto::ReaderText(doc, 3), "Es ist's \"so\"");
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k)
        EXPECT_FALSE(ravelto::TextChanged(doc, k)) << k;
    // A text that stayed looks at its bytes in the new page, moved along.
    const ravelto::ItemText& kept = doc.TextItems[4].Text;
    EXPECT_EQ(kept, "Same &mdash;");
    EXPECT_EQ(doc.DisplayText(4), "Same &mdash;");
    EXPECT_TRUE(kept.IsView());
    EXPECT_EQ(kept.data(), doc.Source.data() + doc.Source.find("Same &mdash;"));

    // Translations that are the page's texts change nothing.
    ravelto::Document same = Loaded("<p>A &#8212; B</p><p>C</p>\n");
    const std::string before = same.Source;
    EXPECT_FALSE(ravelto::PutReaderTexts(same, {"A \xE2\x80\x94 B", "  C "}));
    EXPECT_EQ(same.Source, before);
}
