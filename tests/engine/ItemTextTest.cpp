// Item texts look into the page where they are its bytes: they must read the
// same through every copy and move of the document, and a change must never
// write into the page.
#include "EngineTestSupport.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace ravelto {
namespace {

// Whether the bytes lie in doc's own page.
bool InPage(const Document& doc, std::string_view bytes) {
    const char* const page = doc.Source.data();
    return bytes.data() >= page && bytes.data() + bytes.size() <= page + doc.Source.size();
}

// Whether the text looks into doc's own page.
bool LooksIntoPage(const Document& doc, const ItemText& text) {
    return text.IsView() && InPage(doc, text);
}

// Whether item k's text is a look at its loaded copy in doc, the only copy.
bool LooksAtItsLoadedCopy(const Document& doc, std::size_t k) {
    const std::string* const loaded = doc.LoadedCopy(doc.TextItems[k]);
    return loaded && doc.TextItems[k].Text.IsView() &&
           doc.TextItems[k].Text.data() == loaded->data();
}

TEST(ItemText, textsAsTheyStandAreViewsAndCleanedOnesOneCopy) {
    const Document doc = test::LoadBytes("<p>  plain text </p><p>a &amp; b</p>\n"
                                         "<p>two\nlines</p><img alt=\"  the alt \">");
    ASSERT_EQ(test::ItemTexts(doc), (test::Lines{"plain text", "a & b", "two lines", "the alt"}));
    EXPECT_TRUE(LooksIntoPage(doc, doc.TextItems[0].Text));
    EXPECT_TRUE(LooksAtItsLoadedCopy(doc, 1)); // the entity decoded
    EXPECT_TRUE(LooksAtItsLoadedCopy(doc, 2)); // the line break a blank
    EXPECT_EQ(doc.LoadedTexts.size(), 2u);
    EXPECT_TRUE(LooksIntoPage(doc, doc.TextItems[3].Text));
    // The rows are no copies: a text shows its text, an attribute its value
    // as it stands, blanks and all.
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(doc.DisplayText(k).data(), doc.TextItems[k].Text.data()) << k;
    EXPECT_EQ(doc.DisplayText(3), "  the alt ");
    EXPECT_TRUE(InPage(doc, doc.DisplayText(3)));
    EXPECT_TRUE(doc.DisplayCopies.empty());
}

// Copies and moves, of a page short enough to live inside its string too:
// every text reads the same after the first document is gone, and looks
// into the page of the document that holds it.
TEST(ItemText, copiesAndMovesOfTheDocumentKeepTheirTexts) {
    const struct {
        std::string page;
        std::size_t cleaned; // texts that look at their loaded copies
    } cases[] = {
        {"<p>ab</p>", 0},
        {"<p>a longer text</p><b>two</b>" + std::string(64, ' '), 0},
        // One copy short enough to live inside its string, one not.
        {"<p>a longer text</p><b>t&amp;o</b><i>a &amp; longer one than fits</i>", 2},
    };
    for (const auto& [page, cleaned] : cases) {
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
            EXPECT_TRUE(InPage(*doc, doc->DisplayText(0)));
            // A cleaned text looks at the loaded copy of its own document.
            std::size_t looking = 0;
            for (std::size_t k = 0; k < doc->TextItems.size(); ++k)
                looking += LooksAtItsLoadedCopy(*doc, k);
            EXPECT_EQ(looking, cleaned);
            EXPECT_EQ(SaveToBytes(*doc), saved);
        }
    }
}

// An accepted text is a copy of its own; the page's bytes stay, and so do the
// texts of the other items; taking the old text back is no change.
TEST(ItemText, changedTextIsACopyAndThePageStays) {
    Document doc = test::LoadBytes("<p>one</p><p>two</p>");
    doc.SetText(0, std::string("eins und mehr"));
    EXPECT_FALSE(doc.TextItems[0].Text.IsView());
    EXPECT_EQ(doc.Source, "<p>one</p><p>two</p>");
    EXPECT_TRUE(TextChanged(doc, 0));
    EXPECT_FALSE(TextChanged(doc, 1));
    EXPECT_EQ(SaveToBytes(doc), "<p>eins und mehr</p><p>two</p>");
    doc.TextItems[0].Text = TextAsLoaded(doc, 0);
    EXPECT_FALSE(TextChanged(doc, 0));
    EXPECT_EQ(SaveToBytes(doc), "<p>one</p><p>two</p>");
}

// A row shows an attribute's value as it stands in the page, looked up
// around the item's text there; only a value the page does not hold in one
// piece (a tag over lines, joined) keeps a copy.
TEST(RowText, attributeRowsShowTheirValueAsItStands) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string page;
        std::uint8_t mask;
        std::string row; // of the last item
        bool copied;
    } cases[] = {
        {"blanks around", "<img alt=\"  the alt \">", 3, "  the alt ", false},
        {"blanks only", "<img alt=\"  \">", 3, "  ", false},
        {"nbsp at both edges", "<img alt=\"&nbsp;x&nbsp; \">", 3, "&nbsp;x&nbsp; ", false},
        {"entities undecoded", "<img alt=\"M&uuml;ller \">", 3, "M&uuml;ller ", false},
        {"single quotes", "<p title='a &amp; b '>t</p>", 8, "a &amp; b ", false},
        {"unquoted after =", "<p>t</p><p title=&nbsp;x>u</p>", 8, "&nbsp;x", false},
        {"cut at a NUL", "<img alt=\" ab\0 cd\">"s, 3, " ab", false},
        {"over two lines", "<img alt=\"a &amp;\n  b \">", 3, "a &amp; b ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Document doc = test::LoadBytes(c.page, c.mask);
        ASSERT_FALSE(doc.TextItems.empty());
        const std::size_t k = doc.TextItems.size() - 1;
        EXPECT_EQ(doc.DisplayText(k), c.row);
        EXPECT_EQ(doc.DisplayCopies.size(), c.copied ? 1u : 0u);
        EXPECT_EQ(InPage(doc, doc.DisplayText(k)), !c.copied);
        EXPECT_EQ(SaveToBytes(doc), c.page);
    }
}

// A row follows its item's text once that is changed, and shows the value as
// it stands again when an undo gives it back, without keeping a copy.
TEST(RowText, rowsFollowChangesAndUndo) {
    Document doc = test::LoadBytes("<p>one</p><img alt=\" M&uuml;ller \">");
    ASSERT_EQ(doc.TextItems.size(), 2u);
    const std::string value(doc.DisplayText(1));
    ASSERT_EQ(value, " M&uuml;ller ");

    doc.SetDisplayText(1, "shown apart");
    EXPECT_EQ(doc.DisplayText(1), "shown apart");
    EXPECT_EQ(doc.TextItems[1].Text, "M\xFCller");
    ASSERT_EQ(doc.DisplayCopies.size(), 1u);

    doc.SetText(1, "Neu");
    EXPECT_EQ(doc.DisplayText(1), "Neu");
    EXPECT_TRUE(doc.DisplayCopies[0].empty()); // the copy's room went

    doc.TextItems[1].Text = TextAsLoaded(doc, 1);
    doc.SetDisplayText(1, value);
    EXPECT_EQ(doc.DisplayText(1), value);
    EXPECT_TRUE(InPage(doc, doc.DisplayText(1)));
    EXPECT_EQ(doc.DisplayCopies.size(), 1u);
    EXPECT_FALSE(TextChanged(doc, 1));

    doc.SetText(0, "eins");
    EXPECT_EQ(doc.DisplayText(0), "eins");
    doc.TextItems[0].Text = TextAsLoaded(doc, 0);
    doc.SetDisplayText(0, "one");
    EXPECT_EQ(doc.DisplayText(0).data(), doc.TextItems[0].Text.data());
    EXPECT_EQ(doc.DisplayCopies.size(), 1u);
}

// The items hold their places in 32 bits: a page of 4 GiB or more is
// refused with a message, one byte less is taken.
TEST(RefuseLargePage, pagesOf4GiBAndMoreAreRefused) {
    constexpr std::size_t limit = std::size_t(1) << 32;
    EXPECT_NO_THROW(RefuseLargePage(limit - 1));
    for (const std::size_t size : {limit, limit + 1, 5 * limit}) {
        SetMessageLanguage(MessageLanguage::English);
        try {
            RefuseLargePage(size);
            ADD_FAILURE() << size << " taken";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "the page has " + std::to_string(size) +
                                                 " bytes; pages of 4 GiB and more cannot be read");
        }
        SetMessageLanguage(MessageLanguage::German);
        try {
            RefuseLargePage(size);
            ADD_FAILURE() << size << " taken";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "die Seite hat " + std::to_string(size) +
                          " Bytes; Seiten von 4 GiB und mehr k\xC3\xB6nnen nicht gelesen werden");
        }
    }
    SetMessageLanguage(MessageLanguage::English);
}

} // namespace
} // namespace ravelto
