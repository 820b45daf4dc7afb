/*
 * Loads small HTML pages with the sentence bit set and checks that a text broken up by inline tags
 * becomes a single item whose tags stand as short numbered marks. The rows of one table run
 * through two tests: first a translation with its marks moved is saved and combined, then the same
 * translation is damaged and must be refused. Both ways back to a page are checked, straight from
 * the document and through a template file with numbered text lines, and they must agree. The
 * remaining tests cover attribute values inside a sentence, texts that stay apart, loading without
 * the bit, and the short names that tags get.
 */
#include "EngineTestSupport.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "engine/Sentences.h"
#include "engine/Writer.h"
#include "exchange/Combine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ravelto {
namespace {

using test::Lines;
using test::LoadBytes;

// The test without the bit loads with the same two other flags, so TagSentences alone accounts for
// the difference between its five items and a joined sentence.
constexpr std::uint8_t Sentences = TagPlainText | TagImageAlt | TagSentences;

// The index of the first sentence of doc.
std::size_t FirstSentence(const Document& doc) {
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k)
        if (doc.TextItems[k].IsSentence)
            return k;
    // With no sentence in doc the result is one past the last index, so callers must check it
    // against the size before they use it.
    return doc.TextItems.size();
}

// The text file's lines of doc's texts, item k's text replaced by text.
Lines TextLines(const Document& doc, std::size_t k, const std::string& text) {
    Lines lines;
    // Numbers in the text file start at 1 while items start at 0: item 0 goes out under number 1.
    // The text goes in as it stands, with no encoding.
    for (std::size_t i = 0; i < doc.TextItems.size(); ++i)
        lines.push_back("<" + std::to_string(i + 1) + ">" +
                        (i == k ? text : doc.TextItems[i].Text.str()) + "</>");
    return lines;
}

// Both table tests read these rows. A translation must hold each mark of the sentence exactly
// once, because the fault test removes the first mark and then, separately, appends a second copy
// of it.
struct Case {
    const char* what;
    std::string page;
    std::string sentence;    // the text of the page's first sentence
    std::string translation; // its tags moved
    std::string written;     // the page saved with the translation
};

// A mark joins a short name with a number that counts the sentence's tags in opening order,
// whatever their names: a link around bold text gives a1 and b2. A closing mark repeats the number
// of its opening one, and a tag with no content, such as br or a comment, stands alone with a
// slash. Tags around the whole text or empty ones at its edge stay outside and take no number.
// Quotes and ampersands are decoded, but a less-than sign of the text stays an entity, since a
// bare one would begin a mark.
const Case cases[] = {
    {"code", "<p>the table is\n  <code class=\"literal\">queried</code>. An SQL</p>\n",
     "the table is <c1>queried</c1>. An SQL", "die Tabelle wird. <c1>abgefragt</c1>",
     "<p>die Tabelle wird. <code class=\"literal\">abgefragt</code></p>\n"},
    {"a link whose href holds &amp; and quotes",
     "<p>See <A HREF=\"x?a=1&amp;b=2\" title='it\"s'>the list</a> now</p>",
     "See <a1>the list</a1> now", "<a1>Die Liste</a1> sehen",
     "<p><A HREF=\"x?a=1&amp;b=2\" title='it\"s'>Die Liste</a> sehen</p>"},
    {"nested a and b", "<p>Go <a href=\"n\"><b>next</b> page</a> now</p>",
     "Go <a1><b2>next</b2> page</a1> now", "Jetzt <a1>Seite <b2>weiter</b2></a1>",
     "<p>Jetzt <a href=\"n\">Seite <b>weiter</b></a></p>"},
    {"br inside a paragraph", "<p>one<br>two<BR/>three</p>", "one<br1/>two<br2/>three",
     "drei<br2/>zwei<br1/>eins", "<p>drei<BR/>zwei<br>eins</p>"},
    {"a comment inside", "<p>a <!-- keep\n it --> b <i>c</i></p>", "a <cm1/> b <i2>c</i2>",
     "<i2>C</i2> B <cm1/> A", "<p><i>C</i> B <!-- keep\n it --> A</p>"},
    {"an enclosing a trimmed", "<li><a href=\"x\">Next <b>page</b></a></li>", "Next <b1>page</b1>",
     "<b1>Seite</b1> weiter", "<li><a href=\"x\"><b>Seite</b> weiter</a></li>"},
    {"an img inside", "<p>Click <img src=\"i.png\" alt=\"icon\"> here</p>", "Click <img1/> here",
     "Hier <img1/> klicken", "<p>Hier <img src=\"i.png\" alt=\"icon\"> klicken</p>"},
    {"a < that is text", "<p>if a &lt; b then <code>x</code></p>", "if a &lt; b then <c1>x</c1>",
     "<c1>x</c1> wenn a &lt; b &amp;lt; R&D", "<p><code>x</code> wenn a &lt; b &amp;lt; R&D</p>"},
    {"text around a block child", "<li>text <b>bold</b><ul><li>inner</li></ul></li>",
     "text <b1>bold</b1>", "<b1>fett</b1> Text",
     "<li><b>fett</b> Text<ul><li>inner</li></ul></li>"},
    {"an entity at a tag's edge", "<p>&quot;<code>x</code>&quot; and &amp;<b>y</b></p>",
     "\"<c1>x</c1>\" and &<b2>y</b2>", "&<b2>Y</b2> und \"<c1>x</c1>\"",
     "<p>&<b>Y</b> und &quot;<code>x</code>&quot;</p>"},
    {"&nbsp; between tags", "<p><i>Comments</i>&nbsp;<small>(map)</small> end</p>",
     "<i1>Comments</i1>&nbsp;<small2>(map)</small2> end",
     "Ende <small2>(Karte)</small2>&nbsp;<i1>Kommentare</i1>",
     "<p>Ende <small>(Karte)</small>&nbsp;<i>Kommentare</i></p>"},
    {"empty edge tags outside", "<p><a name=\"top\"></a><br>Read <em>this</em> first<br></p>",
     "Read <i1>this</i1> first", "Zuerst <i1>dies</i1> lesen",
     "<p><a name=\"top\"></a><br>Zuerst <em>dies</em> lesen<br></p>"},
};

TEST(SentencesTest, eachCase_readsWritesAndCombinesTheSentence) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc = LoadBytes(c.page, Sentences);
        const std::size_t k = FirstSentence(doc);
        ASSERT_LT(k, doc.TextItems.size());
        EXPECT_EQ(doc.TextItems[k].Text, c.sentence);
        EXPECT_EQ(doc.DisplayText(k), c.sentence);
        // The first row shows why this is more than a round trip of the text: the page has a line
        // break and two blanks where the sentence holds one blank, and the save must still give
        // the original bytes.
        EXPECT_EQ(SaveToBytes(doc), c.page) << "unchanged";
        // Made while the texts are still as loaded, so the combine below joins a template of the
        // untouched page with a changed text line.
        const std::string templ = TemplateFileBytes(doc);

        doc.TextItems[k].Text = c.translation;
        EXPECT_EQ(SaveToBytes(doc), c.written);
        // The template and the text file give the same page.
        EXPECT_EQ(CombineText(templ, TextLines(doc, k, c.translation)), c.written);
        // Changed back: the page's bytes.
        doc.TextItems[k].Text = c.sentence;
        // Assigning an equal string is enough to get the page's own spacing and entities back;
        // that the text was changed in between leaves no trace.
        EXPECT_EQ(SaveToBytes(doc), c.page);
    }
}

TEST(SentencesTest, eachCase_refusesEveryTagFaultAndWritesNothing) {
    // The faults are compared word for word, so the language has to be fixed before the first one
    // is worded.
    SetMessageLanguage(MessageLanguage::English);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc = LoadBytes(c.page, Sentences);
        const std::size_t k = FirstSentence(doc);
        ASSERT_LT(k, doc.TextItems.size());
        // The marks are read from the expected sentence, and front needs at least one of them,
        // hence the assertion that follows.
        const TagScan scan = ScanTags(c.sentence);
        ASSERT_FALSE(scan.Tags.empty());
        const InlineTag& first = scan.Tags.front();
        const std::string spelling = first.Spelling();
        std::string lost = c.translation;
        // The spelling must occur in the translation: otherwise find returns npos and erase
        // throws. Only the opening or standalone mark goes, so for a pair the closing mark stays
        // behind, and the message still names the opening one.
        lost.erase(lost.find(spelling), spelling.size());
        const std::string number = "text " + std::to_string(k + 1) + ": ";
        // Each fault is made from a good translation, so it is the only thing wrong. The position
        // in the last message counts from 1: the first row's translation has 36 characters, the
        // added blank, letter and blank take 37 to 39, and the less-than sign is character 40.
        const struct {
            std::string translation;
            std::string message;
        } faults[] = {
            {lost, number + spelling + " is missing"},
            {c.translation + spelling, number + spelling + " stands twice"},
            {c.translation + "<q77/>", number + "<q77/> is not in the original"},
            {c.translation + " a < b", number + "the < at character " +
                                           std::to_string(c.translation.size() + 4) +
                                           " begins no tag (a < of the text is written &lt;)"},
        };
        const std::string templ = TemplateFileBytes(doc);
        for (const auto& f : faults) {
            doc.TextItems[k].Text = f.translation;
            // SentenceFault returns the message without throwing, and the save must throw an Error
            // with the same words.
            EXPECT_EQ(SentenceFault(doc, k), f.message) << f.translation;
            try {
                SaveToBytes(doc);
                // Reached only if the save did not throw. It records a failure without leaving the
                // loop, so the other faults are still tried.
                ADD_FAILURE() << "written: " << f.translation;
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), f.message);
            }
            // The route through the text file has to refuse the same translations; here only the
            // type of the error is checked, not its words.
            EXPECT_THROW(CombineText(templ, TextLines(doc, k, f.translation)), Error);
        }
    }
}

TEST(SentencesTest, closedBeforeOpenedAndCrossingTagsAreRefused) {
    SetMessageLanguage(MessageLanguage::English);
    Document doc = LoadBytes("<p>Go <a href=\"n\"><b>next</b> page</a> now</p>", Sentences);
    ASSERT_EQ(doc.TextItems.size(), 1u);
    // Both marks of a1 are present once, so counting marks would find nothing wrong; only their
    // order gives the fault away.
    doc.TextItems[0].Text = "</a1>Go <a1><b2>next</b2> page now";
    EXPECT_EQ(SentenceFault(doc, 0), "text 1: </a1> closes before <a1> opens");
    // Here b2 opens inside a1 but closes after it, which could not be written as nested elements.
    doc.TextItems[0].Text = "Go <a1><b2>next</a1> page</b2> now";
    EXPECT_EQ(SentenceFault(doc, 0), "text 1: <a1> and <b2> cross");
    EXPECT_THROW(SaveToBytes(doc), Error);
}

TEST(SentencesTest, aRefusedSaveLeavesThePageFileAsItWas) {
    SetMessageLanguage(MessageLanguage::English);
    const std::string page = "<p>one <b>two</b> three</p>\n";
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "ravelto-sentences-refused.html";
    // The temporary stream is closed at the end of this statement, so the page is complete on disk
    // before it is loaded.
    std::ofstream(path, std::ios::binary) << page;
    Document doc;
    // Set before loading, since the single item asserted below depends on joining; taken apart,
    // the page would give three texts.
    doc.TagMask = Sentences;
    LoadDocument(doc, path.string());
    ASSERT_EQ(doc.TextItems.size(), 1u);
    // Both marks of b1 are left out, which is what makes the save throw.
    doc.TextItems[0].Text = "eins zwei drei";
    EXPECT_THROW(Save(doc, path.string()), Error);
    // Read in binary, so that the comparison covers the exact bytes, line end included.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), page);
    std::filesystem::remove(path);
}

TEST(SentencesTest, theValuesOfItsTagsStayItemsOfTheirOwnAndAreWrittenWhereTheTagsGo) {
    const std::string page =
        "<p>Press <img src=\"k.png\" alt=\"the key\"> or <a href=\"h\" title=\"help\">ask</a>.</p>";
    Document doc = LoadBytes(page, Sentences | TagAttributes);
    // The sentence comes first and the values of its tags follow as separate items, in the order
    // of the tags on the page.
    EXPECT_EQ(test::ItemTexts(doc), (Lines{"Press <img1/> or <a2>ask</a2>.", "the key", "help"}));
    EXPECT_TRUE(doc.TextItems[0].IsSentence);
    EXPECT_TRUE(doc.TextItems[1].IsImage);
    const std::string templ = TemplateFileBytes(doc);
    // The link now stands before the image, yet items 1 and 2 keep their places: a value belongs
    // to its tag, not to a position in the sentence. The quotes in the title must come out as
    // entities to stay inside the attribute.
    doc.TextItems[0].Text = "<a2>Fragen</a2> oder <img1/> druecken.";
    doc.TextItems[1].Text = "die Taste";
    doc.TextItems[2].Text = "Hilfe \"jetzt\"";
    const std::string written = "<p><a href=\"h\" title=\"Hilfe &quot;jetzt&quot;\">Fragen</a> "
                                "oder <img src=\"k.png\" alt=\"die Taste\"> druecken.</p>";
    EXPECT_EQ(SaveToBytes(doc), written);
    Lines lines;
    for (std::size_t i = 0; i < doc.TextItems.size(); ++i)
        lines.push_back("<" + std::to_string(i + 1) + ">" + doc.TextItems[i].Text + "</>");
    EXPECT_EQ(CombineText(templ, lines), written);
    // Only the image's text changed: the sentence keeps its bytes around it.
    Document again = LoadBytes(page, Sentences | TagAttributes);
    again.TextItems[1].Text = "die Taste";
    EXPECT_EQ(SaveToBytes(again), "<p>Press <img src=\"k.png\" alt=\"die Taste\"> or <a href=\"h\" "
                                  "title=\"help\">ask</a>.</p>");
}

TEST(SentencesTest, whatIsNeverJoined) {
    // Joining stops at block elements, at script, style, textarea and pre, and at a NUL byte;
    // inline tags between two such stops are still joined. Numbers start again in each sentence,
    // and a tag whose partner lies in another sentence is written as a standalone mark, as b1 in
    // both halves of the last row. The NUL row passes a length because a string built from the
    // bare literal would end at the NUL.
    const struct {
        const char* what;
        std::string page;
        Lines texts;
    } cases[] = {
        {"pre", "<pre>a <b>x</b> y</pre>", {"a", "x", "y"}},
        {"script and style between",
         "<p>a <script>var x = '<b>';</script> b <style>i{}</style> c</p>",
         {"a", "b", "c"}},
        {"textarea", "<p>a <textarea>t</textarea> b</p>", {"a", "t", "b"}},
        {"block elements", "<div>a<p>b <b>c</b></p>d</div>", {"a", "b <b1>c</b1>", "d"}},
        {"button and label are blocks",
         "<p>a <button>b</button> <label>c</label> d</p>",
         {"a", "b", "c", "d"}},
        {"a NUL byte", std::string("<p>a <b>b</b>\0c</p>", 17), {"a <b1>b</b1>", "c"}},
        {"a lone text in an inline element", "<p><span>only</span></p>", {"only"}},
        {"an element not closed in the sentence",
         "<p>a <b>b</p><p>c</b> d</p>",
         {"a <b1/>b", "c<b1/> d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Document doc = LoadBytes(c.page, Sentences);
        EXPECT_EQ(test::ItemTexts(doc), c.texts);
        EXPECT_EQ(SaveToBytes(doc), c.page);
    }
}

TEST(SentencesTest, withoutTheBitEveryTextIsAsBefore) {
    const std::string page = "<p>the table is <code>queried</code>. An <b>SQL</b> x</p>";
    const Document doc = LoadBytes(page, TagPlainText | TagImageAlt);
    // Each item is trimmed at its edges, and the full stop after the code element begins an item
    // of its own.
    EXPECT_EQ(test::ItemTexts(doc), (Lines{"the table is", "queried", ". An", "SQL", "x"}));
    EXPECT_TRUE(doc.Sentences.empty());
    for (const TTextItem& item : doc.TextItems)
        EXPECT_FALSE(item.IsSentence);
}

} // namespace
} // namespace ravelto

namespace ravelto {
namespace {

TEST(SentencesTest, inlineNames_everyInlineElementInAnyCaseAndNoOther) {
    // Several elements share a short name: code, kbd, samp, tt and var give c, em gives i and
    // strong gives b. The mixed case shows that letter case does not matter.
    const std::pair<const char*, const char*> inlines[] = {
        {"a", "a"},       {"ABBR", "abbr"},     {"acronym", "acronym"},
        {"B", "b"},       {"bdi", "bdi"},       {"bdo", "bdo"},
        {"big", "big"},   {"Br", "br"},         {"cite", "cite"},
        {"CODE", "c"},    {"data", "data"},     {"del", "del"},
        {"dfn", "dfn"},   {"em", "i"},          {"font", "font"},
        {"i", "i"},       {"img", "img"},       {"ins", "ins"},
        {"kbd", "c"},     {"mark", "mark"},     {"q", "q"},
        {"s", "s"},       {"samp", "c"},        {"small", "small"},
        {"span", "span"}, {"strike", "strike"}, {"Strong", "b"},
        {"sub", "sub"},   {"sup", "sup"},       {"time", "time"},
        {"tt", "c"},      {"u", "u"},           {"var", "c"},
        {"wbr", "wbr"},
    };
    for (const auto& [element, name] : inlines)
        EXPECT_EQ(InlineNameOf(element), name) << element;
    // Besides block elements the list has near misses, such as abbrx, spa, bd and strongest, which
    // a comparison by prefix would wrongly accept.
    for (const char* block : {"p", "div", "li", "td", "pre", "button", "label", "h1", "ul", "abbrx",
                              "spa", "bd", "code1", "x", "table", "", "strongest"})
        EXPECT_EQ(InlineNameOf(block), "") << block;
}

} // namespace
} // namespace ravelto
