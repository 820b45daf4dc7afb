// The texts found again under other kinds of text, from the page as read:
// what a save writes stays the same, kept texts keep their changes, and the
// changes of texts no longer listed stay in the page.
#include "EngineTestSupport.h"

#include "engine/PageShows.h"
#include "engine/Rescan.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

namespace ravelto {
namespace {

using test::LoadBytes;

// Every kind of text, one of them marked not to be translated, a
// preformatted block, and texts of different lengths before and after the
// attribute values, so that a text written into the page moves the others.
const std::string Page =
    "<html><head><meta charset=\"utf-8\">\n"
    "<meta name=\"description\" content=\"About the shop\">\n"
    "<title>The shop</title></head>\n"
    "<body><h1 title=\"Welcome sign\">Welcome</h1>\n"
    "<p>Open <b>every</b> day &amp; night.</p>\n"
    "<img src=\"a.png\" alt=\"A shop window\"><input type=\"search\" placeholder='Find'>\n"
    "<p translate=\"no\">Ravelto Shop GmbH</p>\n"
    "<pre>line one\n  line two</pre>\n"
    "<p>The end</p></body></html>\n";

// Every set of the kinds' bits.
constexpr unsigned AllKinds = TagSentences * 2;

// Item k's new text: its text as loaded (a sentence's tags kept), then
// more words, with characters a save writes as references.
std::string Changed(const Document& doc, std::size_t k) {
    return std::string(TextAsLoaded(doc, k)) + " \xC3\x9C" + std::to_string(k) +
           " & 'q' \"longer text\"";
}

Document TranslatedEveryText(const std::string& page, std::uint8_t mask) {
    Document doc = LoadBytes(page, mask);
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k) {
        doc.SetText(k, Changed(doc, k));
    }
    return doc;
}

// From every set of kinds to every other, each text changed: the new lists
// are those a fresh load with the new kinds gives, the save writes what it
// wrote before, and a text of both lists keeps its change. Only a changed
// sentence can keep the lists from being made anew (its tags are the page's
// bytes): where one is dropped, the result says it cannot be taken.
TEST(Rescan, everyKindsToEveryKinds_saveWritesTheSameAndKeptTextsStayChanged) {
    std::size_t refused = 0;
    for (unsigned from = 0; from < AllKinds; ++from) {
        const Document old = TranslatedEveryText(Page, static_cast<std::uint8_t>(from));
        const std::string saved = SaveToBytes(old);
        bool sentences = false;
        for (const TTextItem& item : old.TextItems)
            sentences = sentences || item.IsSentence;
        for (unsigned to = 0; to < AllKinds; ++to) {
            SCOPED_TRACE(testing::Message() << "from " << int(from) << " to " << int(to));
            const Rescanned r = Rescan(old, static_cast<std::uint8_t>(to));
            ASSERT_EQ(r.NewIndex.size(), old.TextItems.size());
            // Kinds added (not a switch that parts or joins texts): every
            // text is kept.
            constexpr unsigned Parting = TagSkipMarked | TagSentences;
            const bool added = (from & to) == from && (from & Parting) == (to & Parting);
            if (!r.SavesTheSame) {
                EXPECT_TRUE(sentences);
                EXPECT_FALSE(added);
                ++refused;
                continue;
            }
            const Document fresh = LoadBytes(Page, static_cast<std::uint8_t>(to));
            ASSERT_EQ(r.Doc.TextItems.size(), fresh.TextItems.size());
            EXPECT_EQ(r.Doc.TagMask, to);
            EXPECT_EQ(SaveToBytes(r.Doc), saved);
            std::size_t kept = 0;
            for (std::size_t k = 0; k < old.TextItems.size(); ++k) {
                const std::size_t i = r.NewIndex[k];
                if (i == Rescanned::Gone)
                    continue;
                ++kept;
                EXPECT_EQ(r.Doc.TextItems[i].Text, old.TextItems[k].Text);
                EXPECT_EQ(r.Doc.DisplayText(i), old.TextItems[k].Text.view());
                EXPECT_TRUE(TextChanged(r.Doc, i));
            }
            if (added) {
                EXPECT_EQ(kept, old.TextItems.size());
            }
            // The new lists' other texts are unchanged.
            std::size_t changed = 0;
            for (std::size_t i = 0; i < r.Doc.TextItems.size(); ++i)
                changed += TextChanged(r.Doc, i) ? 1 : 0;
            EXPECT_EQ(changed, kept);
        }
    }
    // Sentences dropped after they were changed are refused.
    EXPECT_GT(refused, 0u);
}

// Attribute texts dropped after the tool tip and a text were translated:
// the tool tip stays translated in the page, the text keeps its change and
// can still be taken back to the text as loaded.
TEST(Rescan, droppedKind_itsChangeStaysInThePageAndTheOthersCanBeTakenBack) {
    Document old = LoadBytes(Page, 1 | 2 | 8);
    std::size_t tip = 0, welcome = 0;
    for (std::size_t k = 0; k < old.TextItems.size(); ++k) {
        if (old.TextItems[k].Text == "Welcome sign")
            tip = k;
        if (old.TextItems[k].Text == "Welcome")
            welcome = k;
    }
    ASSERT_TRUE(old.TextItems[tip].IsAttribute);
    old.SetText(tip, "Schild");
    old.SetText(welcome, "Willkommen im Laden");

    Rescanned r = Rescan(old, 1 | 2);
    EXPECT_EQ(r.NewIndex[tip], Rescanned::Gone);
    const std::size_t i = r.NewIndex[welcome];
    ASSERT_NE(i, Rescanned::Gone);
    std::string expected = Page;
    expected.replace(expected.find("Welcome sign"), 12, "Schild");
    expected.replace(expected.find(">Welcome<") + 1, 7, "Willkommen im Laden");
    EXPECT_EQ(SaveToBytes(r.Doc), expected);

    r.Doc.SetText(i, "Welcome");
    EXPECT_FALSE(TextChanged(r.Doc, i));
    expected.replace(expected.find("Willkommen im Laden"), 19, "Welcome");
    EXPECT_EQ(SaveToBytes(r.Doc), expected);
}

// A page kept in UTF-16 stays one: the save writes UTF-16 as before.
TEST(Rescan, utf16Page_keepsItsForm) {
    const std::string text = "<p title=\"Tip\">Hallo</p>\n<p>Welt</p>\n";
    std::string page = "\xFF\xFE";
    for (char c : text) {
        page += c;
        page += '\0';
    }
    Document old = LoadBytes(page, 1 | 8);
    ASSERT_EQ(old.TextItems.size(), 3u);
    ASSERT_NE(old.PageStorage, Storage::Bytes);
    old.SetText(0, "Hinweis");
    old.SetText(2, "die Welt");
    const std::string saved = SaveToBytes(old);
    const Rescanned r = Rescan(old, 1);
    EXPECT_EQ(r.Doc.PageStorage, old.PageStorage);
    ASSERT_EQ(r.Doc.TextItems.size(), 2u);
    EXPECT_EQ(r.NewIndex[2], 1u);
    EXPECT_EQ(SaveToBytes(r.Doc), saved);
}

// The title, content values and attribute values are no text of the page
// as shown; the texts of the body and image alternatives are.
TEST(PageShows, titleContentAndAttributesAreNotShown) {
    struct Case {
        std::string page;
        std::uint8_t mask;
        std::vector<bool> notShown;
    };
    const Case cases[] = {
        {Page,
         1 | 2 | 4 | 8,
         // description, title, tip, Welcome, Open, every, day & night., alt,
         // placeholder, Ravelto Shop GmbH, line one, line two, The end
         {true, true, true, false, false, false, false, false, true, false, false, false, false}},
        {"<html><head><TITLE lang=en>2.5. Querying a Table</TITLE></head>"
         "<body><h2>2.5. Querying a Table</h2></body></html>",
         1,
         {true, false}},
        {"<p>a</p><noscript>Turn scripts on</noscript><template><p>Later</p></template><p>b</p>",
         1,
         {false, true, true, false}},
        // A title tag in a comment or a script opens nothing.
        {"<!-- <title> --><p>Shown</p><script>var t = '<title>';</script><p>Also</p>",
         1,
         {false, false}},
        {"<svg><title>Tip of the drawing</title></svg><p>After</p>", 1, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const Document doc = LoadBytes(c.page, c.mask);
        EXPECT_EQ(TextsNotShown(doc), c.notShown) << test::ItemTexts(doc).size();
    }
}

} // namespace
} // namespace ravelto
