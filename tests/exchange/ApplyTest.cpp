/*
 * Checks how edited text lines get back into a loaded page. One text is tidied by
 * CleanAcceptedText, ApplyTextLines cuts and cleans a line for each item, and CheckTextLines
 * refuses lines whose frames or count do not fit the page. Small cases use documents built by
 * hand; the round trips load a page, export it, load it again, apply the text file and compare the
 * saved bytes. Lines meet items by position, so both loads need the same TagMask, set before the
 * load.
 */
#include "exchange/Apply.h"

#include "ExchangeTestSupport.h"
#include "engine/Errors.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"
#include "exchange/Combine.h"
#include "exchange/ExportFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace ravelto;

namespace {

// Builds a document without scanning a page. The size is read before the item is added, so the
// first item gets index 0, the second 1, and so on; ItemCount has to be set by hand to agree with
// the list.
Document MakeDocument(const std::vector<std::string>& texts) {
    Document doc;
    for (const std::string& text : texts)
        doc.TextItems.emplace_back(doc.TextItems.size(), text);
    doc.ItemCount = doc.TextItems.size();
    return doc;
}

// Asks DisplayText for every position, so that a test sees whether the displayed row follows a
// change of the item's Text.
std::vector<std::string> RowsOf(const Document& doc) {
    std::vector<std::string> rows;
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k)
        rows.emplace_back(doc.DisplayText(k));
    return rows;
}

std::vector<std::string> TextsOf(const Document& doc) {
    std::vector<std::string> texts;
    for (const TTextItem& item : doc.TextItems)
        texts.push_back(item.Text);
    return texts;
}

} // namespace

// Only the plain space is merged and trimmed. Tabs and the byte A0 count as text: in "a \t b" each
// space stands alone between other characters, so nothing is merged, and " \t " loses its edges
// but keeps the tab.
TEST(ApplyTest, cleanAcceptedText_mergesAndTrimsBlanksOnly) {
    struct Case {
        std::string input, expected;
    };
    const Case cases[] = {
        {"  two   words  ", "two words"},
        {"plain", "plain"},
        {"", ""},
        {"     ", ""},
        {" x ", "x"},
        {"a\t\tb", "a\t\tb"},
        {" \t ", "\t"},
        {"\ta  b\t", "\ta b\t"},
        {"a \t b", "a \t b"},
        {"a\xa0\xa0 b", "a\xa0\xa0 b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanAcceptedText(c.input), c.expected) << '"' << c.input << '"';
}

// Six lines meet five items: position decides, so the fifth line fills item 4 although its tag
// says 9, and the sixth has no item and is ignored. A line that is empty after cleaning leaves the
// old text, here "three" and "four".
TEST(ApplyTest, applyTextLines_putsEachCutCleanedLineIntoItsItem) {
    Document doc = MakeDocument({"one", "two", "three", "four", "five"});
    // The two flags are set to show that applying replaces the text and leaves the item's other
    // fields alone.
    doc.TextItems[1].LeadingSpace = true;
    doc.TextItems[2].IsImage = true;
    ApplyTextLines(doc, {
                            "<1>eins</>",
                            "<2>  zwei   und  </>",
                            "<3>   </>",           // blanks only: the item stays
                            "<4></>",              // nothing: the item stays
                            "<9>f\xfcnf & <b></>", // the tag's digits are not read
                            "<6>surplus</>",
                        });
    const std::vector<std::string> expected = {"eins", "zwei und", "three", "four",
                                               "f\xfcnf & <b>"};
    EXPECT_EQ(TextsOf(doc), expected);
    EXPECT_EQ(RowsOf(doc), expected);
    EXPECT_TRUE(doc.TextItems[1].LeadingSpace);
    EXPECT_TRUE(doc.TextItems[2].IsImage);
    EXPECT_EQ(doc.TextItems[4].Index, 4u);
}

// With two lines for three items, index 2 is the first without a line, and the message names it.
// Items 0 and 1 do have lines and still keep their texts, so the shortage must be found before the
// first item is written.
TEST(ApplyTest, applyTextLines_tooFewLines_changesNothing) {
    Document doc = MakeDocument({"one", "two", "three"});
    try {
        ApplyTextLines(doc, {"<1>eins</>", "<2>zwei</>"});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "the list index exceeds its maximum (2)");
    }
    const std::vector<std::string> unchanged = {"one", "two", "three"};
    EXPECT_EQ(TextsOf(doc), unchanged);
    EXPECT_EQ(RowsOf(doc), unchanged);
}

TEST(ApplyTest, applyTextLines_noItems_acceptsAnyTextFile) {
    Document doc = MakeDocument({});
    ApplyTextLines(doc, {});
    ApplyTextLines(doc, {"<1>x</>"});
    EXPECT_TRUE(doc.TextItems.empty());
}

TEST(ApplyTest, exportThenApplyUnchanged_givesThePageByteForByte) {
    const std::vector<std::filesystem::path> fixtures = Fixtures();
    // An empty fixture list would skip the loop and let the test pass without comparing anything.
    ASSERT_FALSE(fixtures.empty()) << "no .htm or .html files in " << RAVELTO_FIXTURES;
    for (const std::filesystem::path& fixture : fixtures) {
        for (const std::uint8_t mask : {std::uint8_t{3}, std::uint8_t{7}}) {
            SCOPED_TRACE(fixture.string() + " mask " + std::to_string(mask));
            TempDir dir;
            Document loaded;
            loaded.TagMask = mask;
            LoadDocument(loaded, fixture.string());
            ExportFiles(loaded, fixture.string(), dir.Path());

            // A second document is loaded from the page, so its texts are matched with what the
            // text file brings and not with the first document's state.
            Document doc;
            doc.TagMask = mask;
            LoadDocument(doc, fixture.string());
            ApplyTextLines(doc, ReadExchangeLines(dir / (fixture.stem().string() + ".txt")));
            EXPECT_EQ(TextsOf(doc), TextsOf(loaded));
            EXPECT_EQ(SaveToBytes(doc), ReadBytes(fixture.string()));
        }
    }
}

// The item is "Hello" without the blanks around it, so those stay in the page while the new text
// loses its double blank. Special characters and the byte FC become entities when saved.
TEST(ApplyTest, applyTranslation_keepsThePagesBlanksAndWritesEntities) {
    TempDir dir;
    WriteBytes(dir / "d.htm", "<p> Hello </p><img alt=\"Logo\">\r\n");
    Document doc;
    LoadDocument(doc, dir / "d.htm");
    ApplyTextLines(doc, {"<1>Fish  & Chips</>", "<2>M\xfcller \"Logo\"</>"});
    EXPECT_EQ(SaveToBytes(doc),
              "<p> Fish &amp; Chips </p><img alt=\"M&uuml;ller &quot;Logo&quot;\">\r\n");
}

// A text file that does not belong to the page as loaded is refused with the
// first line that is wrong, or with both counts, before any text changes.
TEST(ApplyTest, checkTextLines_refusesWrongFramesNumbersAndCounts) {
    const std::string path = "/x/page.txt";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string message; // empty: accepted
    };
    const Case cases[] = {
        {"as exported", {"<1>one</>", "<2>two</>", "<3>three</>"}, ""},
        {"texts that hold tags and end marks", {"<1></>", "<2><b></></>", "<3>3</>"}, ""},
        {"a lost line", {"<1>one</>", "<3>three</>"}, TextLineFrame(2, path)},
        {"a doubled line", {"<1>one</>", "<2>two</>", "<2>two</>"}, TextLineFrame(3, path)},
        {"a surplus line",
         {"<1>one</>", "<2>two</>", "<3>three</>", "<4>four</>"},
         TextLineCount(path, 4, 3)},
        {"a missing last line", {"<1>one</>", "<2>two</>"}, TextLineCount(path, 2, 3)},
        {"a blank after the tag's digits",
         {"<1>one</>", "<2 >two</>", "<3>x</>"},
         TextLineFrame(2, path)},
        {"a lost end mark", {"<1>one</>", "<2>two", "<3>x</>"}, TextLineFrame(2, path)},
        {"a leading zero", {"<01>one</>", "<2>two</>", "<3>x</>"}, TextLineFrame(1, path)},
        {"an empty line", {"<1>one</>", "", "<2>two</>"}, TextLineFrame(2, path)},
        {"a template given for the text file",
         {"<!DOCTYPE html>", "<title>%_0_%</title>", "<p>%_1_%</p>"},
         TextLineFrame(1, path)},
        {"no lines for a page with texts", {}, TextLineCount(path, 0, 3)},
    };
    for (const Case& c : cases) {
        Document doc = MakeDocument({"one", "two", "three"});
        if (c.message.empty())
            EXPECT_NO_THROW(CheckTextLines(doc, c.lines, path)) << c.name;
        else
            EXPECT_EQ(ErrorOf([&] { CheckTextLines(doc, c.lines, path); }), c.message) << c.name;
    }
    EXPECT_NO_THROW(CheckTextLines(MakeDocument({}), {}, path));
}

// Texts exported with alternative texts and content values, applied to the
// page loaded without them, would each land one text later: refused.
TEST(ApplyTest, checkTextLines_textsOfAnotherMask_areRefused) {
    // Mask 7 adds the content value "About us" to the three texts of the plain load. The four
    // lines are numbered correctly, so only the count gives them away; ApplyTextLines alone would
    // ignore the surplus and put "About us" in place of "Logo".
    TempDir dir;
    WriteBytes(dir / "d.htm", "<meta name=\"description\" content=\"About us\">"
                              "<img alt=\"Logo\"><p>Hello</p><p>World</p>\n");
    Document all;
    all.TagMask = 7;
    LoadDocument(all, dir / "d.htm");
    ExportFiles(all, dir / "d.htm", dir.Path());
    const std::vector<std::string> lines = ReadExchangeLines(dir / "d.txt");
    ASSERT_EQ(lines.size(), 4u);
    Document plain;
    LoadDocument(plain, dir / "d.htm");
    EXPECT_EQ(ErrorOf([&] { CheckTextLines(plain, lines, dir / "d.txt"); }),
              TextLineCount(dir / "d.txt", 4, 3));
    EXPECT_NO_THROW(CheckTextLines(all, lines, dir / "d.txt"));
}
