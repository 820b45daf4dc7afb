// Item texts look into the page where they are its bytes: they must read the
// same through every copy and move of the document, and a change must never
// write into the page.
#include "EngineTestSupport.h"

#include "engine/Writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace ravelto {
namespace {

// Whether the text looks into doc's own page.
bool LooksIntoPage(const Document& doc, const ItemText& text) {
    const char* const page = doc.Source.data();
    return text.IsView() && text.data() >= page &&
           text.data() + text.size() <= page + doc.Source.size();
}

TEST(ItemText, textsAsTheyStandAreViewsAndCleanedOnesCopies) {
    const Document doc = test::LoadBytes("<p>  plain text </p><p>a &amp; b</p>\n"
                                         "<p>two\nlines</p><img alt=\"  the alt \">");
    ASSERT_EQ(test::ItemTexts(doc), (test::Lines{"plain text", "a & b", "two lines", "the alt"}));
    EXPECT_TRUE(LooksIntoPage(doc, doc.TextItems[0].Text));
    EXPECT_FALSE(doc.TextItems[1].Text.IsView()); // the entity decoded
    EXPECT_FALSE(doc.TextItems[2].Text.IsView()); // the line break a blank
    EXPECT_TRUE(LooksIntoPage(doc, doc.TextItems[3].Text));
    // The row of an attribute shows its value as it stands, blanks and all.
    EXPECT_EQ(doc.DisplayTexts[3], "  the alt ");
    EXPECT_TRUE(LooksIntoPage(doc, doc.DisplayTexts[3]));
}

// Copies and moves, of a page short enough to live inside its string too:
// every text reads the same after the first document is gone, and looks
// into the page of the document that holds it.
TEST(ItemText, copiesAndMovesOfTheDocumentKeepTheirTexts) {
    for (const std::string& page :
         {std::string("<p>ab</p>"), "<p>a longer text</p><b>two</b>" + std::string(64, ' ')}) {
        SCOPED_TRACE(page);
        auto first = std::make_unique<Document>(test::LoadBytes(page));
        const test::Lines texts = test::ItemTexts(*first);
        const std::string saved = SaveToBytes(*first);
        Document copied(*first);
        Document assigned;
        assigned = *first;
        Document moved(std::move(*first));
        first.reset();
        Document moveAssigned;
        moveAssigned = std::move(moved);
        for (const Document* doc : {&copied, &assigned, &moveAssigned}) {
            EXPECT_EQ(test::ItemTexts(*doc), texts);
            EXPECT_TRUE(LooksIntoPage(*doc, doc->TextItems[0].Text));
            EXPECT_TRUE(LooksIntoPage(*doc, doc->DisplayTexts[0]));
            EXPECT_EQ(SaveToBytes(*doc), saved);
        }
    }
}

// An accepted text is a copy of its own; the page's bytes stay, and so do the
// texts of the other items; taking the old text back is no change.
TEST(ItemText, changedTextIsACopyAndThePageStays) {
    Document doc = test::LoadBytes("<p>one</p><p>two</p>");
    doc.TextItems[0].Text = std::string("eins und mehr");
    doc.DisplayTexts[0] = doc.TextItems[0].Text;
    EXPECT_FALSE(doc.TextItems[0].Text.IsView());
    EXPECT_EQ(doc.Source, "<p>one</p><p>two</p>");
    EXPECT_TRUE(TextChanged(doc, 0));
    EXPECT_FALSE(TextChanged(doc, 1));
    EXPECT_EQ(SaveToBytes(doc), "<p>eins und mehr</p><p>two</p>");
    doc.TextItems[0].Text = TextAsLoaded(doc, 0);
    EXPECT_FALSE(TextChanged(doc, 0));
    EXPECT_EQ(SaveToBytes(doc), "<p>one</p><p>two</p>");
}

} // namespace
} // namespace ravelto
