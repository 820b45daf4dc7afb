/*
 * Checks how a page is cut into a template and a numbered list of texts. Most tests feed HTML from
 * a string through LoadBytes and compare the template, in which %_k_% stands where text k was,
 * with the texts taken out. A mask chooses what is taken: bit 1 text runs, bit 2 alt values, bit 4
 * content values of meta tags. Others run the steps singly, in the order the loader needs them:
 * lines are read, then prepared, then scanned for items. The rest look at single helpers, at the
 * line finder that works without the line list, and at reading from disk.
 */
#include "EngineTestSupport.h"

#include "engine/Errors.h"
#include "engine/MetaContent.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace ravelto {
namespace {

using test::ItemTexts;
using test::Lines;
using test::LoadBytes;

// A page and what its scan must give. Items stand in the order of their placeholders, so the k-th
// entry is the text that %_k_% replaces in templ.
struct ScanCase {
    const char* name;
    std::string html;
    // Mostly 3, which takes text runs and alt values; 6 leaves text runs in place, and 7 adds
    // content values to both.
    std::uint8_t mask;
    std::string templ; // the template file: the page with each text's placeholder
    Lines items;
};

// Uses EXPECT throughout, so one wrong case reports its differences and the remaining cases of the
// table still run; the trace gives the name of the case that failed.
void ExpectScan(const ScanCase& c) {
    SCOPED_TRACE(c.name);
    const Document doc = LoadBytes(c.html, c.mask);
    EXPECT_EQ(TemplateFileBytes(doc), c.templ);
    EXPECT_EQ(ItemTexts(doc), c.items);
    // The item count, display texts and spans run parallel to the items: entry k of each belongs
    // to item k. A text added to one list and not to the others would shift everything after it.
    EXPECT_EQ(doc.ItemCount, c.items.size());
    EXPECT_EQ(doc.DisplayTexts.size(), c.items.size());
    EXPECT_EQ(doc.Spans.size(), c.items.size());
    // Bounded by the document's own list and not by the expected one, so a wrong number of items
    // cannot lead to a read past the end.
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k)
        EXPECT_EQ(doc.TextItems[k].Index, k);
}

TEST(ExtractItems, textRunsTagsAndLineJoins) {
    // A line break inside a text, together with the indentation after it, counts as one blank:
    // "Hello\n  world" gives "Hello world", and the placeholder takes the place of the break as
    // well. Breaks inside tags and between them stay in the template. Runs made up only of blanks,
    // tabs or &nbsp; give no item and are left as they stood.
    const ScanCase cases[] = {
        {"one line", "<p>Hello</p>", 3, "<p>%_0_%</p>", {"Hello"}},
        {"text over two lines", "<p>Hello\n  world</p>", 3, "<p>%_0_%</p>", {"Hello world"}},
        {"tag over two lines",
         "<a href=\"x.html\"\n   class=\"y\">Go</a>",
         3,
         "<a href=\"x.html\"\n   class=\"y\">%_0_%</a>",
         {"Go"}},
        {"blank after a tag at a line end", "<p> \nText</p>", 3, "<p> \n%_0_%</p>", {"Text"}},
        {"exactly &nbsp;", "<b>&nbsp;</b>", 3, "<b>&nbsp;</b>", {}},
        {"runs without text",
         "<b>  </b><b>&nbsp;&nbsp;</b><b> &nbsp;</b><b>\t</b>",
         3,
         "<b>  </b><b>&nbsp;&nbsp;</b><b> &nbsp;</b><b>\t</b>",
         {}},
        {"doctype and processing instruction",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE html>",
         3,
         "<?xml version=\"1.0\"?>\n<!DOCTYPE html>",
         {}},
        {"empty document", "", 3, "", {}},
        {"empty and blank lines", "\n\r\n   \n\t\n", 3, "\n\r\n   \n\t\n", {}},
        {"text runs not extracted keep their place", "<p>Hello</p>", 6, "<p>Hello</p>", {}},
        {"items numbered in document order",
         "<p>a<img alt=\"b\">c</p>",
         3,
         "<p>%_0_%<img alt=\"%_1_%\">%_2_%</p>",
         {"a", "b", "c"}},
    };
    for (const auto& c : cases)
        ExpectScan(c);
}

TEST(ExtractItems, spaceFlagsAndDisplayTexts) {
    // Called without a mask, which takes text runs and alt values here.
    const Document doc = LoadBytes("<p>  Fish &amp; Chips  </p><img alt=\"  \"><img "
                                   "alt=\"M&uuml;ller \">");
    ASSERT_EQ(doc.TextItems.size(), 3u);
    // Blanks at the ends are cut off the text and remembered as flags. The flags tell only that
    // there were blanks, not how many: two on each side here. The display text of a run is trimmed
    // and decoded like the text itself.
    const TTextItem& run = doc.TextItems[0];
    EXPECT_EQ(run.Text, "Fish & Chips");
    EXPECT_TRUE(run.LeadingSpace && run.TrailingSpace);
    EXPECT_FALSE(run.IsImage || run.IsContent);
    EXPECT_EQ(doc.DisplayTexts[0], "Fish & Chips");

    // An alt value of blanks alone is still an item, with an empty text, whereas a text run of
    // blanks gives none. Its display text keeps the two blanks, so the entry can be told from an
    // empty one.
    const TTextItem& blanks = doc.TextItems[1];
    EXPECT_EQ(blanks.Text, "");
    EXPECT_TRUE(blanks.LeadingSpace);
    EXPECT_TRUE(blanks.IsImage);
    EXPECT_EQ(doc.DisplayTexts[1], "  ");

    // The entity is decoded to a single Windows-1252 byte in the item's text, but the display text
    // of an attribute stays as the page has it, entity and trailing blank included.
    EXPECT_EQ(doc.TextItems[2].Text, "M\xFCller");
    EXPECT_TRUE(doc.TextItems[2].TrailingSpace);
    EXPECT_EQ(doc.DisplayTexts[2], "M&uuml;ller ");
}

TEST(ExtractItems, attributeValues) {
    // A value is found by its name followed directly by = and a double quote, in any letter case.
    // So alt='a' and alt = "b" give nothing, while data-alt="x" does count. A tag that has both
    // gives its alt value even when content stands first, and an empty alt gives no item.
    const ScanCase cases[] = {
        {"alt with bit 2",
         "<img src=\"pic.png\" alt=\"Logo\">",
         3,
         "<img src=\"pic.png\" alt=\"%_0_%\">",
         {"Logo"}},
        {"alt without bit 2",
         "<img src=\"pic.png\" alt=\"Logo\">",
         1,
         "<img src=\"pic.png\" alt=\"Logo\">",
         {}},
        {"alt before content",
         "<meta content=\"C\" alt=\"A\">",
         7,
         "<meta content=\"C\" alt=\"%_0_%\">",
         {"A"}},
        {"content with bit 4",
         "<meta name=\"description\" content=\"About us\">",
         4,
         "<meta name=\"description\" content=\"%_0_%\">",
         {"About us"}},
        {"content without bit 4",
         "<meta name=\"description\" content=\"About us\">",
         3,
         "<meta name=\"description\" content=\"About us\">",
         {}},
        {"any letter case",
         "<IMG ALT=\"Big\"><META NAME=\"Keywords\" Content=\"Mixed\">",
         7,
         "<IMG ALT=\"%_0_%\"><META NAME=\"Keywords\" Content=\"%_1_%\">",
         {"Big", "Mixed"}},
        {"empty alt", "<img alt=\"\" content=\"c\">", 7, "<img alt=\"\" content=\"c\">", {}},
        {"single quotes and blanks not recognised",
         "<img alt='a'><img alt = \"b\">",
         3,
         "<img alt='a'><img alt = \"b\">",
         {}},
        {"inside a longer name", "<img data-alt=\"x\">", 3, "<img data-alt=\"%_0_%\">", {"x"}},
        // Within another attribute's quoted value "alt=" is text, not a name.
        {"inside another value",
         "<img title='alt=\"x\"' alt=\"y\"><d=\"alt=\"=&nbsp;\">",
         6,
         "<img title='alt=\"x\"' alt=\"%_0_%\"><d=\"alt=\"=&nbsp;\">",
         {"y"}},
    };
    for (const auto& c : cases)
        ExpectScan(c);
    // An item is marked as an alt value or as a content value, not both; the name of the meta tag
    // may stand without quotes.
    const Document doc = LoadBytes("<img alt=\"A\"><meta name=author content=\"B\">", 7);
    ASSERT_EQ(doc.TextItems.size(), 2u);
    EXPECT_TRUE(doc.TextItems[0].IsImage && !doc.TextItems[0].IsContent);
    EXPECT_TRUE(doc.TextItems[1].IsContent && !doc.TextItems[1].IsImage);
}

// A content value is a text only where a meta tag names reading matter;
// one that tells a browser or a robot what to do never is.
TEST(ExtractItems, metaContent_listedOnlyForReadingMatter) {
    struct Case {
        std::string tag;
        bool listed;
    };
    // Names are matched whole but in any letter case: "Description" is listed, "description " with
    // a blank at its end is not. Where a tag has both name and property, both must name reading
    // matter: description with og:description is listed, description with og:url is not. A mere
    // http-equiv without a value is enough to rule the tag out.
    const Case cases[] = {
        {"<meta name=\"description\" content=\"T\">", true},
        {"<meta name=keywords content=\"T\">", true},
        {"<meta name='author' content=\"T\">", true},
        {"<meta name=\"subject\" content=\"T\">", true},
        {"<meta name=\"abstract\" content=\"T\">", true},
        {"<meta name=\"application-name\" content=\"T\">", true},
        {"<meta name=\"apple-mobile-web-app-title\" content=\"T\">", true},
        {"<meta property=\"og:title\" content=\"T\">", true},
        {"<meta property=\"og:description\" content=\"T\">", true},
        {"<meta property=\"og:site_name\" content=\"T\">", true},
        {"<meta property=\"og:image:alt\" content=\"T\">", true},
        {"<meta name=\"twitter:title\" content=\"T\">", true},
        {"<meta name=\"twitter:description\" content=\"T\">", true},
        {"<meta name=\"twitter:image:alt\" content=\"T\">", true},
        {"<META NAME=\"Description\" CONTENT=\"T\">", true},
        {"<meta content=\"T\" property=\"OG:Title\">", true},
        {"<meta name=\"description\" property=\"og:description\" content=\"T\">", true},
        // Behaviour: every http-equiv, whatever else the tag says.
        {"<meta http-equiv=\"refresh\" content=\"0; url=https://example.org/\">", false},
        {"<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self'\">", false},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", false},
        {"<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">", false},
        {"<meta HTTP-EQUIV=refresh content=\"5\">", false},
        {"<meta http-equiv=\"refresh\" name=\"description\" content=\"5\">", false},
        {"<meta name=\"description\" http-equiv content=\"5\">", false},
        // Names of behaviour, data and names not known.
        {"<meta name=\"viewport\" content=\"width=device-width\">", false},
        {"<meta name=\"robots\" content=\"noindex\">", false},
        {"<meta name=\"referrer\" content=\"no-referrer\">", false},
        {"<meta name=\"theme-color\" content=\"#fff\">", false},
        {"<meta name=\"generator\" content=\"Hugo\">", false},
        {"<meta name=\"color-scheme\" content=\"dark light\">", false},
        {"<meta property=\"og:image\" content=\"https://example.org/a.png\">", false},
        {"<meta property=\"og:url\" content=\"https://example.org/\">", false},
        {"<meta name=\"twitter:card\" content=\"summary\">", false},
        {"<meta name=\"d\" content=\"T\">", false},
        {"<meta name=\"description \" content=\"T\">", false},
        {"<meta name content=\"T\">", false},
        {"<meta content=\"T\">", false},
        {"<meta itemprop=\"description\" content=\"T\">", false},
        {"<meta name=\"description\" property=\"og:url\" content=\"T\">", false},
        {"<meta charset=\"utf-8\" content=\"T\">", false},
        // Not a meta tag.
        {"<span property=\"og:title\" content=\"T\">", false},
        {"<div name=\"description\" content=\"T\">", false},
        {"<metadata name=\"description\" content=\"T\">", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // On one line, and spread over lines (which the scanner reads apart).
        std::string spread = c.tag;
        // Puts a line break after each closing quote that a blank follows, so that name and
        // content come to stand on different lines. Two characters become three, hence the step of
        // 3 past the piece just written. A tag with no such place, such as one with name=keywords,
        // stays on one line.
        for (std::size_t at = 0; (at = spread.find("\" ", at)) != std::string::npos; at += 3)
            spread.replace(at, 2, "\"\n ");
        for (const std::string& page : {c.tag, spread}) {
            const Document doc = LoadBytes("<head>" + page + "</head>", 4);
            EXPECT_EQ(ItemTexts(doc), c.listed ? Lines{"T"} : Lines()) << page;
            // The function wants the inside of the tag, so the angle brackets are cut off: one
            // character in front, and two fewer in length. The tag on one line is used for this in
            // both rounds.
            const AttributeText found =
                ExtractAttributeText(std::string_view(c.tag).substr(1, c.tag.size() - 2), 4);
            EXPECT_EQ(found.Kind, c.listed ? "content" : "") << c.tag;
        }
        // Other texts are listed as ever.
        const Document doc = LoadBytes("<p>a</p>" + c.tag + "<img alt=\"b\"><p>c</p>", 7);
        // A content value that is passed over must not use up a number or disturb its neighbours:
        // b is the item after a when T is not listed.
        const Lines expected = c.listed ? Lines{"a", "T", "b", "c"} : Lines{"a", "b", "c"};
        EXPECT_EQ(ItemTexts(doc), expected);
    }
}

// Where a template of an earlier version has a placeholder in a content
// value that is no text: the tag around it, as the template holds it.
TEST(BehaviourMetaAround, findsTheTagOfAContentValueThatIsNoText) {
    struct Case {
        std::string templ;
        std::string tag; // empty: none
    };
    // The tag is given back exactly as written, line breaks and letter case included, and a >
    // inside a quoted value does not end it. Content may be unquoted, have blanks around the
    // placeholder or be part of a longer name. Nothing is given back when the tag names reading
    // matter, when the placeholder stands in another attribute, or when the tag is no meta tag.
    const Case cases[] = {
        {"<meta http-equiv=\"refresh\" content=\"%_0_%\">",
         "<meta http-equiv=\"refresh\" content=\"%_0_%\">"},
        {"<head><META\r\n  HTTP-EQUIV=refresh\r\n  Content=' %_0_% '/></head>",
         "<META\r\n  HTTP-EQUIV=refresh\r\n  Content=' %_0_% '/>"},
        {"<meta name=viewport content=%_0_%>", "<meta name=viewport content=%_0_%>"},
        {"<meta name=\"x\" data-content=\"%_0_%\">", "<meta name=\"x\" data-content=\"%_0_%\">"},
        {"<meta content=\"%_0_%\" name=\"a>b\">", "<meta content=\"%_0_%\" name=\"a>b\">"},
        {"<meta name=\"description\" content=\"%_0_%\">", ""},
        {"<meta property=\"og:title\" content=\"%_0_%\">", ""},
        {"<meta http-equiv=\"refresh\" title=\"%_0_%\" content=\"5\">", ""},
        {"<span content=\"%_0_%\">", ""},
        {"<metadata content=\"%_0_%\">", ""},
        {"<p>%_0_%</p>", ""},
        {"<meta name=\"robots\" content=\"x\"><p title=\"%_0_%\">", ""},
    };
    for (const Case& c : cases) {
        // Each template holds one placeholder, so this finds the position that the function is
        // asked about.
        const std::size_t pos = c.templ.find("%_0_%");
        const std::optional<std::string> tag = BehaviourMetaAround(c.templ, pos);
        // A tag found has at least its angle brackets, so the empty string can stand for "none"
        // without being mistaken for a result.
        EXPECT_EQ(tag.value_or(""), c.tag) << c.templ;
    }
}

TEST(ExtractAttributeText, findsTheValueAndItsOffset) {
    struct Case {
        std::string tag;
        std::uint8_t mask;
        std::string kind, value;
        std::size_t offset;
    };
    // Tags are given without their angle brackets, and offsets count from the first letter of the
    // tag name. In img alt="Logo" the name takes 0 to 2, the blank 3, alt 4 to 6, = 7 and the
    // quote 8, so the value begins at 9.
    const Case cases[] = {
        {"img alt=\"Logo\" src=\"x\"", 2, "image", "Logo", 9},
        {"img ALT=\"Logo\"", 2, "image", "Logo", 9},
        {"img alt=\"Logo\"", 4, "", "", 0},
        {"meta name=author content=\"x y\"", 4, "content", "x y", 26},
        {"meta name=robots content=\"x y\"", 4, "", "", 0},
        {"meta content=\"x\" alt=\"y\"", 6, "image", "y", 22},
        {"img alt=\"abc", 2, "image", "ab", 9}, // no closing quote: before the last character
        {"img alt=\"", 2, "image", "", 9},
        {"img alt=\"\"", 6, "image", "", 9},
        {"img src=\"a\"", 6, "", "", 0},
    };
    for (const auto& c : cases) {
        const AttributeText found = ExtractAttributeText(c.tag, c.mask);
        EXPECT_EQ(found.Kind, c.kind) << c.tag;
        EXPECT_EQ(found.Value, c.value) << c.tag;
        // The offset matters only where there is a value to replace, so it is not compared for an
        // empty value, whether the attribute was missing or just empty.
        if (!c.value.empty()) {
            EXPECT_EQ(found.Offset, c.offset) << c.tag;
        }
    }
}

TEST(ExtractItems, commentsKeepEveryPiece) {
    // Text before a comment on its opening line and text after it on its closing line are still
    // items, while the comment goes into the template unchanged, with the blanks beside it. Markup
    // characters inside it start nothing, so the <b> in a comment is not taken for a tag.
    const ScanCase cases[] = {
        {"one-line comment stays",
         "<p>a</p><!-- note --><p>b</p>",
         3,
         "<p>%_0_%</p><!-- note --><p>%_1_%</p>",
         {"a", "b"}},
        {"comment over three lines",
         "<p>a<!-- one\ntwo\nthree --> after",
         3,
         "<p>%_0_%<!-- one\ntwo\nthree --> %_1_%",
         {"a", "after"}},
        {"markup characters inside a one-line comment",
         "<!-- <b> and > x -->t",
         3,
         "<!-- <b> and > x -->%_0_%",
         {"t"}},
        {"markup characters on the opening line",
         "<!-- a > b <i>\nc -->",
         3,
         "<!-- a > b <i>\nc -->",
         {}},
        {"empty comment", "<!---->x", 3, "<!---->%_0_%", {"x"}},
        {"two comments on a closing line",
         "<!-- a\nb --><!-- c -->",
         3,
         "<!-- a\nb --><!-- c -->",
         {}},
        {"a tag ending in -- is no comment", "<a href=x-->t", 3, "<a href=x-->%_0_%", {"t"}},
        {"<!- at a line end opens a comment", "<!-\n>x", 3, "<!-\n>x", {}},
    };
    for (const auto& c : cases)
        ExpectScan(c);
}

TEST(ExtractItems, scriptAndStyleStayRaw) {
    // Once script or style is open, nothing is markup until an end tag with the same whole name,
    // in any letter case: </styles> does not close style. In the last case the first </script is
    // followed by < and so belongs to the contents; the </SCRIPT after it closes the script, and
    // its alt value is read as in other tags.
    const ScanCase cases[] = {
        {"script over lines",
         "<script>\n  var a = \"<b>\"; // c\n  if (a < b && b > c) x();\n</script><p>t</p>",
         3,
         "<script>\n  var a = \"<b>\"; // c\n  if (a < b && b > c) x();\n</script><p>%_0_%</p>",
         {"t"}},
        {"script on one line",
         "<SCRIPT type=\"x\">if (a<b) y(\"&amp;\");</SCRIPT >",
         3,
         "<SCRIPT type=\"x\">if (a<b) y(\"&amp;\");</SCRIPT >",
         {}},
        {"style",
         "<style>p > a { content: \"x\" }\n</style>",
         3,
         "<style>p > a { content: \"x\" }\n</style>",
         {}},
        {"end tag name must match",
         "<style>a</styles>b</style>",
         3,
         "<style>a</styles>b</style>",
         {}},
        {"names that only begin alike",
         "<scripts>x</scripts>",
         3,
         "<scripts>%_0_%</scripts>",
         {"x"}},
        {"script never closed", "<script>\na\nb", 3, "<script>\na\nb", {}},
        {"end tag name at a line end", "<style>a</style\n>b", 3, "<style>a</style\n>%_0_%", {"b"}},
        {"end tag name at the document's end", "<style>a</style", 3, "<style>a</style", {}},
        {"contents ending like the end tag keep it on their line",
         "<script>a</script</SCRIPT alt=\"x\">b</script</script\nc>",
         3,
         "<script>a</script</SCRIPT alt=\"%_0_%\">%_1_%</script</script\nc>",
         {"x", "b"}},
    };
    for (const auto& c : cases)
        ExpectScan(c);
}

TEST(ExtractItems, charactersThatAreNotMarkupAreText) {
    // A < begins a tag only when what follows can begin one; before a digit, a blank, a line end,
    // another < or a hyphen it is text. Inside a tag, a > is skipped only within a quoted value,
    // and a quote opens a value only after =, with blanks allowed between. So <a b"c>d"> ends at
    // its first >, and d"> is text.
    const ScanCase cases[] = {
        {"lone < and >",
         "<p>if a < b and b > c, 5<6</p>",
         3,
         "<p>%_0_%</p>",
         {"if a < b and b > c, 5<6"}},
        {"< before a digit, blank, < or -",
         "<p><3 << <- -></p>",
         3,
         "<p>%_0_%</p>",
         {"<3 << <- ->"}},
        {"< at a line end", "<p>a <\nb</p>", 3, "<p>%_0_%</p>", {"a < b"}},
        {"> in running text", "x > y", 3, "%_0_%", {"x > y"}},
        {"quoted > in attributes",
         "<a title=\"a > b\" onclick='f(\"x>y\")'>Go</a>",
         3,
         "<a title=\"a > b\" onclick='f(\"x>y\")'>%_0_%</a>",
         {"Go"}},
        {"blanks between = and the quote",
         "<a title = \"x>y\">z</a>",
         3,
         "<a title = \"x>y\">%_0_%</a>",
         {"z"}},
        {"quote not after = opens nothing", "<a b\"c>d\">", 3, "<a b\"c>%_0_%", {"d\">"}},
        {"quoted value over two lines",
         "<img alt=\"a >\nb\">",
         3,
         "<img alt=\"%_0_%\">",
         {"a > b"}},
        {"< inside a tag", "<a <b>c", 3, "<a <b>%_0_%", {"c"}},
        {"alt without its closing quote reads on to the next quote",
         "<img alt=\"abc><p>x\" y</p>",
         3,
         "<img alt=\"%_0_%\" y</p>",
         {"abc><p>x"}},
    };
    for (const auto& c : cases)
        ExpectScan(c);
}

TEST(ExtractItems, nothingIsLostAtTheEnd) {
    // Text after the last tag is taken as any other text. A tag, quote or comment that is still
    // open when the page ends gives no item, even where it holds an alt value, but its bytes have
    // to stay in the template or they would be missing from the saved page.
    const ScanCase cases[] = {
        {"text after the last >",
         "<p>x</p> tail text",
         3,
         "<p>%_0_%</p> %_1_%",
         {"x", "tail text"}},
        {"text after the last > without bit 1", "<p>x</p> tail", 2, "<p>x</p> tail", {}},
        {"text only", "just text", 3, "%_0_%", {"just text"}},
        {"tag open at the end",
         "<p>x</p><a href=\"y\"\nclass=z",
         3,
         "<p>%_0_%</p><a href=\"y\"\nclass=z",
         {"x"}},
        {"open quote at the end", "<img alt=\"abc>", 3, "<img alt=\"abc>", {}},
        {"comment open at the end", "<!-- a\nb", 3, "<!-- a\nb", {}},
    };
    for (const auto& c : cases)
        ExpectScan(c);
}

// A NUL byte ends a text run as a tag does and an attribute value where it
// stands; it stays in the page and goes into no item, so that no text file
// ever holds one.
TEST(ExtractItems, nulByteEndsATextAndStaysInThePage) {
    using namespace std::string_literals;
    // A long run, so that thousands of empty pieces lie between two texts; none of them may become
    // an item or take a number.
    const std::string Nuls(4096, '\0');
    // The s suffix makes each literal a std::string of full length. A plain literal would be
    // converted up to its first NUL, and both the page and the expected template would be cut
    // short there.
    const ScanCase cases[] = {
        {"in a text run",
         "<p>Hello World and more\0tail</p>"s,
         3,
         "<p>%_0_%\0%_1_%</p>"s,
         {"Hello World and more", "tail"}},
        {"after a blank", "<p>Hello \0 tail</p>"s, 3, "<p>%_0_% \0 %_1_%</p>"s, {"Hello", "tail"}},
        {"alone between tags", "<p>\0</p>"s, 3, "<p>\0</p>"s, {}},
        {"ending a run begun on the line before",
         "<p>one\ntwo\0three</p>"s,
         3,
         "<p>%_0_%\0%_1_%</p>"s,
         {"one two", "three"}},
        {"in a preformatted line",
         "<pre>a\0b\n</pre>"s,
         3,
         "<pre>%_0_%\0%_1_%\n</pre>"s,
         {"a", "b"}},
        {"in an alternative text", "<img alt=\"Lo\0go\">"s, 3, "<img alt=\"%_0_%\0go\">"s, {"Lo"}},
        {"first in an alternative text", "<img alt=\"\0go\">"s, 3, "<img alt=\"\0go\">"s, {}},
        {"in a tag", "<p\0 class=\"x\">y</p>"s, 3, "<p\0 class=\"x\">%_0_%</p>"s, {"y"}},
        // Runs of them: each NUL ends a piece, and the "<" after the run
        // (one that opens no markup first) is found as after a single one.
        {"a run between texts",
         "<p>one"s + Nuls + "two < three <b>four</b>" + Nuls + "</p>",
         3,
         "<p>%_0_%"s + Nuls + "%_1_% <b>%_2_%</b>" + Nuls + "</p>",
         {"one", "two < three", "four"}},
        {"runs in preformatted lines",
         "<pre>a"s + Nuls + "b\n" + Nuls + "\n  c" + Nuls + "</pre><p>d</p>",
         3,
         "<pre>%_0_%"s + Nuls + "%_1_%\n" + Nuls + "\n  %_2_%" + Nuls + "</pre><p>%_3_%</p>",
         {"a", "b", "c", "d"}},
        {"between pieces, tags and a comment",
         "<p>x\0\0y\0<b>z</b>\0<!-- <i>c</i> -->\0w<\0</p>"s,
         3,
         "<p>%_0_%\0\0%_1_%\0<b>%_2_%</b>\0<!-- <i>c</i> -->\0%_3_%\0</p>"s,
         {"x", "y", "z", "w<"}},
    };
    for (const auto& c : cases) {
        ExpectScan(c);
        const Document doc = LoadBytes(c.html, c.mask);
        // With nothing changed, the save has to put the NUL bytes back where they were, although
        // no item holds them.
        EXPECT_EQ(SaveToBytes(doc), c.html) << c.name;
        for (const ItemText& text : doc.DisplayTexts)
            EXPECT_EQ(text.find('\0'), std::string::npos) << c.name;
    }
}

TEST(ExtractItems, withoutBit1TextStaysAsItStood) {
    // Holds double blanks, a line break within a text, an entity and runs without text, which a
    // scan that takes text runs would join or decode. With bit 1 unset none of this may be
    // touched, in the template or in the saved page.
    const std::string page = "<p>Some  text\nover lines &amp; more</p>\n<p> </p><b>&nbsp;</b>";
    const Document doc = LoadBytes(page, 2);
    EXPECT_EQ(TemplateFileBytes(doc), page);
    EXPECT_TRUE(doc.TextItems.empty());
    EXPECT_EQ(SaveToBytes(doc), page);
}

TEST(ExtractItems, attributeReplacedAtItsOwnPlaceOnly) {
    // The placeholder has to go in by position. A search for the value would also hit the "logo"
    // in src and title, and values such as "_" or "%" occur in the placeholder itself, so repeated
    // replacing could spoil what was just written.
    const ScanCase cases[] = {
        {"same text in src",
         "<img alt=\"logo\" src=\"logo.png\" title=\"logo\">",
         3,
         "<img alt=\"%_0_%\" src=\"logo.png\" title=\"logo\">",
         {"logo"}},
        {"value inside its own placeholder",
         "<img src=\"1_%.png\" alt=\"1\">",
         3,
         "<img src=\"1_%.png\" alt=\"%_0_%\">",
         {"1"}},
        {"value _", "<img alt=\"_\" src=\"a_b\">", 3, "<img alt=\"%_0_%\" src=\"a_b\">", {"_"}},
        {"value %", "<img alt=\"%\">", 3, "<img alt=\"%_0_%\">", {"%"}},
    };
    for (const auto& c : cases)
        ExpectScan(c);
}

TEST(ExtractItems, noSixteenBitLimits) {
    std::string page;
    // More than 65535, the largest 16-bit number, so an index or count kept in 16 bits would wrap
    // round and point at an early item.
    const std::size_t count = 70000;
    for (std::size_t i = 0; i < count; ++i)
        page += "<p>w" + std::to_string(i) + " x</p>\n";
    // The same limit for the length of one text: 100000 bytes in a single word.
    const std::string longWord(100000, 'z');
    page += "<p>" + longWord + " end</p>";
    const Document doc = LoadBytes(page);
    ASSERT_EQ(doc.TextItems.size(), count + 1);
    EXPECT_EQ(doc.ItemCount, count + 1);
    EXPECT_EQ(doc.TextItems[count - 1].Text, "w69999 x");
    EXPECT_EQ(doc.TextItems[count].Text, longWord + " end");
    // Each of the 70000 paragraphs has two words, such as "w0 x", and the last one has the long
    // word and "end".
    EXPECT_EQ(CountWords(doc.TextItems), 2 * count + 2);
    EXPECT_EQ(SaveToBytes(doc), page);
    // The edits go into a copy; they touch the last two items, where any drift in the positions
    // added up over the page would be largest.
    Document changed = doc;
    changed.TextItems[count - 1].Text = "last but one";
    changed.TextItems[count].Text = "last";
    const std::string saved = SaveToBytes(changed);
    EXPECT_NE(saved.find("\n<p>last but one</p>\n<p>last</p>"), std::string::npos);
    // The first text goes from the 8 bytes of "w69999 x" to the 12 of "last but one"; the second
    // loses the long word and the 4 bytes of " end" and gains the 4 of "last". Any other size
    // means that bytes beyond the two texts changed.
    EXPECT_EQ(saved.size(), page.size() - 8 + 12 - longWord.size() - 4 + 4);
}

TEST(ExtractItems, returnsItemsAndReportsEachLine) {
    Document doc;
    ReadLinesFromBytes(doc, "<p>one two</p>\n\n  <img alt=\"three\">\n");
    std::vector<std::size_t> prepared, scanned;
    // Lines are reported as read, the empty one included, so the numbers run from 0 to 2. The line
    // end that closes the page does not begin a fourth line.
    PrepareLines(doc, [&](std::size_t n) { prepared.push_back(n); });
    EXPECT_EQ(prepared, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(test::LinesOf(doc), (Lines{"<p>one two</p>", "<img alt=\"three\">"}));
    // The scan counts the lines that are left after PrepareLines, so the line with the image,
    // number 2 before, is number 1 here.
    const ExtractStats stats = ExtractItems(doc, [&](std::size_t n) { scanned.push_back(n); });
    EXPECT_EQ(scanned, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(stats.Items, 2u);
    EXPECT_EQ(CountWords(doc.TextItems), 3u);
}

TEST(PrepareLines, dropsEmptyLinesAndLeadingControlCharacters) {
    Document doc;
    // Only lines that were empty from the start are dropped. The line holding just a tab loses the
    // tab but stays as an empty line, which is the "" in the expected list. Blanks at the end of a
    // line are kept, and the byte A0 is not taken for a blank at its beginning.
    ReadLinesFromBytes(doc, "\n\n   indented\n \t\x01 x\n\t\n\na  \n\xA0kept");
    PrepareLines(doc);
    EXPECT_EQ(test::LinesOf(doc), (Lines{"indented", "x", "", "a  ", "\xA0kept"}));
}

// The scan finds its lines without the line list: they must be exactly the
// list's, after PrepareLines, the last one marked.
TEST(ForEachPreparedLine, findsTheLinesOfTheLineList) {
    // Runs both ways over the same bytes and compares the offsets themselves, not the text of the
    // lines, so two lines that read alike at different places would still be told apart.
    const auto same = [](std::string_view bytes) {
        Document listed;
        ReadLinesFromBytes(listed, bytes);
        PrepareLines(listed);
        Document found;
        ReadLinesFromBytes(found, bytes);
        // With the list emptied, the lines can only come from the bytes of the page.
        found.LineBuffer.clear();
        std::vector<LineSpan> lines;
        std::vector<bool> last;
        ForEachPreparedLine(found, [&](std::size_t begin, std::size_t end, bool isLast) {
            lines.push_back({begin, end});
            last.push_back(isLast);
        });
        // Inside the lambda this leaves only the lambda, so a mismatch ends the comparison of
        // these bytes and the next page is still tried. It also keeps the loop below from indexing
        // the list past its end.
        ASSERT_EQ(lines.size(), listed.LineBuffer.size()) << testing::PrintToString(bytes);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].Begin, listed.LineBuffer[i].Begin) << i;
            EXPECT_EQ(lines[i].End, listed.LineBuffer[i].End) << i;
            // The flag has to be set on the final line and on no other.
            EXPECT_EQ(last[i], i + 1 == lines.size()) << i;
        }
    };
    for (const std::string_view bytes :
         {std::string_view(""), std::string_view("\n"), std::string_view("\r\n\r\n"),
          std::string_view("one"), std::string_view("one\r\ntwo\rthree\nfour\n"),
          std::string_view("\n\n   indented\n \t\x01 x\n\t\n\na  \n\xA0kept"),
          std::string_view("line\n   \n"), std::string_view("\r\r\n\n\rx"),
          std::string_view("\xEF\xBB\xBF"), std::string_view("\xEF\xBB\xBF\n  <p>a</p>\r\n"),
          std::string_view("\xEF\xBB\xBF<p>\xC3\xA4</p>"), std::string_view("a\0b\n\0\0\nc", 8)})
        same(bytes);
    // Random bytes drawn from the ones that matter here.
    std::mt19937 random(7);
    // The length is given because the alphabet holds a NUL, at which a view made from the bare
    // literal would end.
    const std::string_view alphabet("\r\n \t\x01\0a<\xEF\xBB\xBF", 11);
    // The generator has a fixed seed and its output is laid down by the standard, so the pages are
    // the same on each run and a failure can be repeated. Taking the remainder keeps it so; the
    // library's distributions may differ between implementations.
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // Drawn by chance, the three bytes of the mark would open a page only about once in 1331
        // times (11 * 11 * 11), so every third page is given one.
        if (round % 3 == 0)
            bytes = "\xEF\xBB\xBF";
        const std::size_t length = random() % 40;
        for (std::size_t i = 0; i < length; ++i)
            bytes += alphabet[random() % alphabet.size()];
        same(bytes);
    }
}

TEST(ReadLines, missingFileRaisesAndKeepsTheBuffer) {
    Document doc;
    ReadLinesFromBytes(doc, "previous");
    const std::string path = "/nonexistent-ravelto/page.html";
    // Caught by hand and not with EXPECT_THROW, because the message is compared too: it has to
    // name the path that could not be opened.
    try {
        ReadLines(doc, path);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open the file " + path);
    }
    // The failed read must leave the lines read before in place, so a page already open is not
    // lost through a wrong path.
    EXPECT_EQ(test::LinesOf(doc), Lines{"previous"});
    EXPECT_THROW(LoadDocument(doc, path), Error);
}

TEST(ReadLines, loadsAFileFromDisk) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("ravelto-scan-" + std::to_string(::getpid()));
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the page is read. Binary mode keeps \r and \r\n as written on every platform.
    std::ofstream(path, std::ios::binary) << "<p>a\rb</p>\r\n";
    Document doc;
    // Fills the document with two texts first; the single item expected below shows that loading
    // replaces the old content and does not add to it.
    LoadDocumentFromBytes(doc, "<p>stale</p><p>texts</p>");
    const ExtractStats stats = LoadDocument(doc, path.string());
    EXPECT_EQ(stats.Items, 1u);
    // The lone \r counts as a line break within the text and becomes the blank in "a b", while the
    // \r\n after the tag stays in the template as it was.
    EXPECT_EQ(TemplateFileBytes(doc), "<p>%_0_%</p>\r\n");
    EXPECT_EQ(doc.TextItems[0].Text, "a b");
    // Only ReadLines, which the window reads a page with, keeps what the
    // file held, to tell a change by another program before a save.
    EXPECT_FALSE(doc.OnDisk.Known);
    ReadLines(doc, path.string());
    EXPECT_TRUE(doc.OnDisk.Known);
    EXPECT_FALSE(ChangedOnDisk(doc.OnDisk, path.string()));
    // The new page is exactly as long as the old one, with only a and b swapped, so a comparison
    // of sizes alone would not notice the change.
    std::ofstream(path, std::ios::binary) << "<p>b\ra</p>\r\n";
    EXPECT_TRUE(ChangedOnDisk(doc.OnDisk, path.string()));
    std::filesystem::remove(path);
}

} // namespace
} // namespace ravelto
