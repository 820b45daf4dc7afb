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

std::vector<std::filesystem::path> Fixtures() {
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(RAVELTO_FIXTURES)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".htm" || ext == ".html")
            pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::string TrimFront(const std::string& line) {
    std::size_t k = 0;
    while (k < line.size() && static_cast<unsigned char>(line[k]) <= 32)
        ++k;
    return line.substr(k);
}

std::string WithoutWhiteSpace(const std::string& bytes) {
    std::string kept;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) > 32)
            kept += c;
    return kept;
}

TEST(RoundTrip, loadSaveLoadKeepsTemplateAndItems) {
    const auto pages = Fixtures();
    ASSERT_GE(pages.size(), 5u);
    for (const auto& page : pages) {
        const std::string original = ReadFileBytes(page.string());
        for (std::uint8_t mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE(page.filename().string() + " mask " + std::to_string(mask));
            const Document first = test::LoadBytes(original, mask);
            // The scanner's counting run agrees with its building run: the
            // lists were reserved at exactly their final size.
            EXPECT_EQ(first.Template.capacity(), first.Template.size());
            EXPECT_EQ(first.TextItems.capacity(), first.TextItems.size());
            const std::string saved = SaveToBytes(first);
            const Document second = test::LoadBytes(saved, mask);
            EXPECT_EQ(second.Encoding, first.Encoding);
            EXPECT_EQ(second.HasBom, first.HasBom);
            // Every line comes back; a text run kept as it stood (bit 1 clear)
            // may lose the blanks at its start, which PrepareLines strips.
            ASSERT_EQ(second.Template.size(), first.Template.size());
            for (std::size_t i = 0; i < first.Template.size(); ++i)
                EXPECT_EQ(second.Template[i], TrimFront(first.Template[i])) << "line " << i;
            // (A restored leading blank of a text run starts its line and is
            // stripped again, so LeadingSpace may differ.)
            ASSERT_EQ(second.TextItems.size(), first.TextItems.size());
            for (std::size_t k = 0; k < first.TextItems.size(); ++k) {
                const TTextItem& a = first.TextItems[k];
                const TTextItem& b = second.TextItems[k];
                EXPECT_EQ(b.Text, a.Text) << "item " << k;
                EXPECT_EQ(b.IsImage, a.IsImage);
                EXPECT_EQ(b.IsContent, a.IsContent);
                EXPECT_EQ(b.TrailingSpace, a.TrailingSpace) << "item " << k;
            }
            if (mask == 0) {
                // Nothing extracted: the saved page differs from the file in
                // white space only.
                EXPECT_EQ(WithoutWhiteSpace(saved), WithoutWhiteSpace(original));
            }
        }
    }
}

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
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const std::string bytes = ReadFileBytes(std::string(RAVELTO_FIXTURES) + "/" + e.name);
        const Document doc = test::LoadBytes(bytes);
        EXPECT_EQ(doc.Encoding, e.encoding);
        EXPECT_EQ(doc.HasBom, e.bom);
        EXPECT_EQ(doc.TextItems.size(), e.items);
        for (const TTextItem& item : doc.TextItems)
            EXPECT_EQ(item.Text.find("\xEF\xBB\xBF"), std::string::npos);
        EXPECT_EQ(SaveToBytes(doc).starts_with("\xEF\xBB\xBF<!DOCTYPE html>\r\n"), e.bom);
    }
}

TEST(RoundTrip, umlautsOfBothEncodings) {
    const Document german =
        test::LoadBytes(ReadFileBytes(std::string(RAVELTO_FIXTURES) + "/german-1252.htm"));
    ASSERT_GE(german.TextItems.size(), 1u);
    EXPECT_EQ(german.TextItems[0].Text, "\xDC"
                                        "bersicht der \xD6"
                                        "ffnungszeiten");
    const Document utf8 =
        test::LoadBytes(ReadFileBytes(std::string(RAVELTO_FIXTURES) + "/utf8-bom.html"));
    ASSERT_GE(utf8.TextItems.size(), 2u);
    EXPECT_EQ(utf8.TextItems[1].Text, "\xC3\x9C"
                                      "ber uns");
    EXPECT_NE(SaveToBytes(utf8).find("\r\n&Uuml;ber uns\r\n"), std::string::npos);
}

} // namespace
} // namespace ravelto
