// Load, save and load again over the pages in fixtures/: the markup of the
// page survives a save, and so does every item.
#include "EngineTestSupport.h"

#include "engine/Lines.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace ravelto {
namespace {

// Only the top level of the directory is read, and the extension is compared letter case included,
// so a page named "x.HTML" would be passed over.
std::vector<std::filesystem::path> Fixtures() {
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(RAVELTO_FIXTURES)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".htm" || ext == ".html")
            pages.push_back(entry.path());
    }
    // directory_iterator gives its entries in no set order; sorting makes each run take the pages,
    // and report failures, in the same order.
    std::sort(pages.begin(), pages.end());
    return pages;
}

// A text of letters only that names item k: nothing in it is markup, white
// space or an entity.
std::string Marker(std::size_t k) {
    // The digits of k in base 26 follow the prefix, lowest first: 0 gives "Zqa", 25 gives "Zqz"
    // and 26 gives "Zqab". No two values of k share a marker, so a text that lands in a
    // neighbour's place shows up as a mismatch.
    std::string marker = "Zq";
    // The body runs before the test so that k = 0 still gets a letter.
    do {
        marker += static_cast<char>('a' + k % 26);
        k /= 26;
    } while (k > 0);
    return marker;
}

TEST(RoundTrip, savingWithNothingChangedGivesThePageByteForByte) {
    const auto pages = Fixtures();
    // Without this a wrong or empty directory would leave the loop nothing to do and the test
    // would pass.
    ASSERT_GE(pages.size(), 5u);
    for (const auto& page : pages) {
        const std::string original = ReadFileBytes(page.string());
        // Masks 0 to 7 are the combinations of the three low bits, so the page has to come back
        // whole whether few or many of its texts were taken out.
        for (std::uint8_t mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE(page.filename().string() + " mask " + std::to_string(mask));
            const Document doc = test::LoadBytes(original, mask);
            EXPECT_EQ(SaveToBytes(doc), original);
        }
    }
}

// Every text changed: the saved page reads back with each new text in its
// item's place and the markup around them as it was.
TEST(RoundTrip, changedTextsAreReadBackInTheirPlaces) {
    for (const auto& page : Fixtures()) {
        const std::string original = ReadFileBytes(page.string());
        // Starts at 1, since mask 0 sets none of the bits that ask for texts and would leave
        // nothing to change.
        for (std::uint8_t mask = 1; mask < 8; ++mask) {
            SCOPED_TRACE(page.filename().string() + " mask " + std::to_string(mask));
            Document first = test::LoadBytes(original, mask);
            for (std::size_t k = 0; k < first.TextItems.size(); ++k)
                first.TextItems[k].Text = Marker(k);
            // The same mask is needed for the second load: another one could pick out other texts,
            // and item k would no longer stand for the same place in both documents.
            const Document second = test::LoadBytes(SaveToBytes(first), mask);
            // Has to stop the test on a mismatch, because the loop below indexes the second list
            // by the size of the first.
            ASSERT_EQ(second.TextItems.size(), first.TextItems.size());
            for (std::size_t k = 0; k < first.TextItems.size(); ++k) {
                EXPECT_EQ(second.TextItems[k].Text, Marker(k));
                EXPECT_EQ(second.TextItems[k].IsImage, first.TextItems[k].IsImage);
                EXPECT_EQ(second.TextItems[k].IsContent, first.TextItems[k].IsContent);
            }
            // Templates hold a placeholder where a text was, so they can be compared although the
            // texts differ: a difference here means that the markup or the place of an item moved.
            EXPECT_EQ(TemplateFileBytes(second), TemplateFileBytes(first));
        }
    }
}

// The same with attribute texts taken and marked texts left out (bits 8 and
// 16), in every combination with the three other bits.
TEST(RoundTrip, withAttributeAndMarkedTextBits_pagesStayAndChangedTextsReadBack) {
    for (const auto& page : Fixtures()) {
        const std::string original = ReadFileBytes(page.string());
        // From 8 to 31 at least one of bits 8 and 16 is set; the masks below 8 have their own
        // tests above. The counter is a plain unsigned and is narrowed only for the call.
        for (unsigned m = 8; m < 32; ++m) {
            const auto mask = static_cast<std::uint8_t>(m);
            SCOPED_TRACE(page.filename().string() + " mask " + std::to_string(m));
            Document first = test::LoadBytes(original, mask);
            // Checked before the texts are changed, since the document is altered in place just
            // below.
            EXPECT_EQ(SaveToBytes(first), original);
            for (std::size_t k = 0; k < first.TextItems.size(); ++k)
                first.TextItems[k].Text = Marker(k);
            const Document second = test::LoadBytes(SaveToBytes(first), mask);
            ASSERT_EQ(second.TextItems.size(), first.TextItems.size());
            for (std::size_t k = 0; k < first.TextItems.size(); ++k) {
                EXPECT_EQ(second.TextItems[k].Text, Marker(k));
                // With bit 8 an item may come from an attribute, so this flag too has to survive
                // the save, or the text would be taken for one of another kind after reloading.
                EXPECT_EQ(second.TextItems[k].IsAttribute, first.TextItems[k].IsAttribute);
                EXPECT_EQ(second.TextItems[k].IsImage, first.TextItems[k].IsImage);
            }
            EXPECT_EQ(TemplateFileBytes(second), TemplateFileBytes(first));
        }
    }
}

// Pins down what the loader finds in certain fixtures, so editing one of these pages, or changing
// what counts as a text, means updating its row here.
TEST(RoundTrip, fixturesLoadAsExpected) {
    struct Expect {
        const char* name;
        Encoding encoding;
        bool bom;
        std::size_t items;
    };
    const Expect expected[] = {
        {"article.html", Encoding::Windows1252, false, 10},
        {"german-1252.htm", Encoding::Windows1252, false, 9},
        {"utf8-bom.html", Encoding::Utf8, true, 7},
        {"stray-markup.html", Encoding::Windows1252, false, 8},
        {"placeholder-text.html", Encoding::Windows1252, false, 8},
        {"form-page.html", Encoding::Utf8, false, 29},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const std::string bytes = ReadFileBytes(std::string(RAVELTO_FIXTURES) + "/" + e.name);
        // No mask is given, so the item counts in the table hold for the default mask of LoadBytes
        // only.
        const Document doc = test::LoadBytes(bytes);
        EXPECT_EQ(doc.Encoding, e.encoding);
        EXPECT_EQ(doc.HasBom, e.bom);
        EXPECT_EQ(doc.TextItems.size(), e.items);
        // The byte order mark belongs to the page and not to its first text; were it left in an
        // item, it would end up in front of a text.
        for (const TTextItem& item : doc.TextItems)
            EXPECT_EQ(item.Text.find("\xEF\xBB\xBF"), std::string::npos);
        // Compared with e.bom, this works both ways: the page with a mark must keep it right
        // before the doctype in its template, and the others must not gain one.
        EXPECT_EQ(TemplateFileBytes(doc).starts_with("\xEF\xBB\xBF<!DOCTYPE html>"), e.bom);
    }
}

TEST(RoundTrip, umlautsOfBothEncodings) {
    const Document german =
        test::LoadBytes(ReadFileBytes(std::string(RAVELTO_FIXTURES) + "/german-1252.htm"));
    ASSERT_GE(german.TextItems.size(), 1u);
    // Item texts hold the page's own bytes, here one byte for each umlaut. The literal is split
    // because a hex escape takes in every hex digit that follows: "\xDCb" would read the b as part
    // of the number.
    EXPECT_EQ(german.TextItems[0].Text, "\xDC"
                                        "bersicht der \xD6"
                                        "ffnungszeiten");
    Document utf8 =
        test::LoadBytes(ReadFileBytes(std::string(RAVELTO_FIXTURES) + "/utf8-bom.html"));
    ASSERT_GE(utf8.TextItems.size(), 2u);
    EXPECT_EQ(utf8.TextItems[1].Text, "\xC3\x9C"
                                      "ber uns");
    // The change makes the item differ from what was read, so the save has to write it out anew;
    // the two UTF-8 bytes of the umlaut are then expected as the entity &Uuml;.
    utf8.TextItems[1].Text += "!";
    EXPECT_NE(SaveToBytes(utf8).find(">&Uuml;ber uns!<"), std::string::npos);
}

} // namespace
} // namespace ravelto
