/*
 * Checks the way back from items to page bytes. Single items are encoded first, then whole
 * documents are saved with their items put back where they were found, and the template form is
 * checked for the marks that keep the page's own percent signs apart from placeholders. The last
 * tests write real files and time a very large page.
 */
#include "EngineTestSupport.h"

#include "engine/Errors.h"
#include "engine/TemplateText.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace ravelto {
namespace {

using test::Lines;
using test::LoadBytes;

// Sets the edge flags by hand without any cleaning, so the encoder sees exactly the text given.
TTextItem Item(std::string text, bool leading = false, bool trailing = false) {
    TTextItem item(0, std::move(text));
    item.LeadingSpace = leading;
    item.TrailingSpace = trailing;
    return item;
}

TEST(EncodeItem, restoresEdgeBlanksAndWritesTheTableAsEntities) {
    struct Case {
        TTextItem item;
        std::string html;
    };
    // An ampersand is escaped only when a blank follows it, and the restored trailing blank counts
    // as one: the same text ending in an ampersand comes out plain without the flag and escaped
    // with it. In a double ampersand before a blank, only the second is escaped. Bytes outside the
    // table, such as 0xE9 and 0xA0, are written as they are.
    const Case cases[] = {
        {Item("Hello", true, true), " Hello "},
        {Item("", true), " "},
        {Item("Fish & Chips"), "Fish &amp; Chips"},
        {Item("AT&T a&b &eacute; &#252;"), "AT&T a&b &eacute; &#252;"},
        {Item("ends with &"), "ends with &"},
        {Item("ends with &", false, true), "ends with &amp; "},
        {Item("M\xFCller"), "M&uuml;ller"},
        {Item("\xE4\xF6\xFC\xC4\xD6\xDC\xDF"), "&auml;&ouml;&uuml;&Auml;&Ouml;&Uuml;&szlig;"},
        {Item("say \"<hi>\""), "say &quot;&lt;hi&gt;&quot;"},
        {Item("caf\xE9 \xA0"), "caf\xE9 \xA0"},
        {Item("&&  & "), "&&amp;  &amp; "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeItem(c.item), c.html) << c.item.Text;
    // In UTF-8 the letters are matched as two-byte sequences, so a lone 0xFC is no umlaut here and
    // passes through.
    EXPECT_EQ(EncodeItem(Item("\xC3\xBC\xC3\x9F \xFC"), Encoding::Utf8), "&uuml;&szlig; \xFC");
}

TEST(SaveToBytes, anEmptyPageSavesAsNothing) {
    EXPECT_EQ(SaveToBytes(Document{}), "");
    EXPECT_EQ(SaveToBytes(LoadBytes("")), "");
}

TEST(SaveToBytes, attributeItemsGoBetweenTheirQuotes) {
    Document doc = LoadBytes("<img alt=\"  \"><img alt=\"x\" src=\"x.png\">");
    EXPECT_EQ(SaveToBytes(doc), "<img alt=\"  \"><img alt=\"x\" src=\"x.png\">");
    // An alt of nothing but blanks is still an item. Its two blanks are kept and end up behind the
    // new text.
    doc.TextItems[0].Text = "Bild";
    doc.TextItems[1].Text = "a \"quoted\" x";
    EXPECT_EQ(SaveToBytes(doc), "<img alt=\"Bild  \"><img alt=\"a &quot;quoted&quot; x\" "
                                "src=\"x.png\">");
}

// A page whose own text looks like placeholders: each item goes exactly where
// the scanner took it from, and nothing else in the page changes.
TEST(SaveToBytes, placeholderTextInThePageStaysAsItIs) {
    const std::string page = "<!-- item %_0_% -->\n<p data-n=\"%_1_%\">First</p>\n"
                             "<p>%_1_%</p><img alt=\"%_2_%\" title=\"%_2_%\">";
    Document doc = LoadBytes(page);
    ASSERT_EQ(test::ItemTexts(doc), (Lines{"First", "%_1_%", "%_2_%"}));
    EXPECT_EQ(SaveToBytes(doc), page);
    // Inserted text must not be searched for placeholders again: item 0 names item 1 here, and has
    // to come out literally although item 1 changes as well.
    doc.TextItems[0].Text = "%_0_% and %_1_%";
    doc.TextItems[1].Text = "second";
    doc.TextItems[2].Text = "%_2_%%_2_%";
    EXPECT_EQ(SaveToBytes(doc), "<!-- item %_0_% -->\n<p data-n=\"%_1_%\">%_0_% and %_1_%</p>\n"
                                "<p>second</p><img alt=\"%_2_%%_2_%\" title=\"%_2_%\">");
}

// In the template file every "%_" begins a placeholder: the page's own "%"
// before "_" (or before the mark) is marked, also where the page's text
// follows a placeholder; everything else stands as the page holds it.
TEST(TemplateFileBytes, marksThePagesOwnPercentBeforeAnUnderscore) {
    struct Case {
        std::string page;
        std::string templ;
    };
    // The mark is the byte 0x01, put after the percent sign. A percent sign already followed by
    // that byte gets another one, so the two cases remain distinguishable; one before a quote
    // needs none.
    const Case cases[] = {
        {"<!-- %_1_% --><p>x</p>", "<!-- %\x01_1_% --><p>%_0_%</p>"},
        {"<a title=\"5%_off\">x</a>", "<a title=\"5%\x01_off\">%_0_%</a>"},
        {"<i title=\"%\x01 %%_\">x</i>", "<i title=\"%\x01\x01 %%\x01_\">%_0_%</i>"},
        {"<td width=\"100%\">x</td>", "<td width=\"100%\">%_0_%</td>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemplateFileBytes(LoadBytes(c.page)), c.templ) << c.page;
    // Page bytes right after a placeholder's closing "%".
    std::string templ;
    {
        StringOutput out(templ);
        // The flag says that a percent sign came just before this text. With it the leading
        // underscore gets the mark in front; without it the same text is left alone.
        AppendTemplateText(out, "_1_%", true);
        AppendTemplateText(out, "_1_%", false);
    }
    EXPECT_EQ(templ, "\x01_1_%_1_%");
}

class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // directories.
        dir_ = std::filesystem::temp_directory_path() /
               ("ravelto-save-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that ended before its clean-up may have left under the same
        // name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir_;
};

TEST_F(SaveFile, replacesTheFileWithTheDocument) {
    const std::filesystem::path path = dir_ / "page.html";
    std::ofstream(path, std::ios::binary) << "<p>Hallo</p>\n";
    Document doc;
    LoadDocument(doc, path.string());
    doc.TextItems[0].Text = "Gr\xFC\xDF Gott";
    // Saves over the very file the document was loaded from; the tags and the final line break
    // must survive.
    Save(doc, path.string());
    EXPECT_EQ(Read(path), "<p>Gr&uuml;&szlig; Gott</p>\n");
}

TEST_F(SaveFile, failureRaisesAndLeavesTheOriginal) {
    // The parent directory does not exist, and the save must neither succeed nor create it.
    const std::filesystem::path missing = dir_ / "missing" / "page.html";
    const Document doc = LoadBytes("<p>x</p>");
    try {
        Save(doc, missing.string());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot create the file " + missing.string());
    }
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

TEST(SaveToBytes, largeDocumentsAreWrittenInLinearTime) {
    std::string page;
    for (int i = 0; i < 200000; ++i)
        page += "<p class=\"c\">M&uuml;ller &amp; Sohn, item " + std::to_string(i) + "</p>\n";
    Document doc = LoadBytes(page);
    ASSERT_EQ(doc.TextItems.size(), 200000u);
    // Every text is changed, so each item has to be encoded anew.
    for (TTextItem& item : doc.TextItems)
        item.Text += '!';
    // Taken after loading, so that only the save is measured.
    const auto start = std::chrono::steady_clock::now();
    const std::string saved = SaveToBytes(doc);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    // Looks for the last paragraph with its added mark and its entities, so a fast but shortened
    // result would not pass.
    EXPECT_NE(saved.find("\n<p class=\"c\">M&uuml;ller &amp; Sohn, item 199999!</p>\n"),
              std::string::npos);
}

} // namespace
} // namespace ravelto
