/*
 * These tests export a page into a template, its markup with numbered placeholders, and a text
 * file with one numbered line per text, and check both files byte by byte. Several then run
 * Combine over the pair and expect the page back. Each test that touches the disk works in its own
 * TempDir, so files from one test cannot reach another. The failure tests compare the full error
 * text and then look at the folder again, since a refused export must leave earlier files as they
 * were. The round trips go from fixed samples to the engine's test pages and to generated ones.
 */
#include "exchange/ExportFiles.h"

#include "ExchangeTestSupport.h"
#include "engine/Errors.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"
#include "exchange/Combine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace ravelto;

namespace {

// Loads with the TagMask a new Document starts with; tests that need another mask set it
// themselves before loading.
Document PageOf(const std::string& html) {
    Document doc;
    LoadDocumentFromBytes(doc, html);
    return doc;
}

// The texts and kinds of a page's items, and its template file.
struct Reading {
    std::vector<std::string> Texts;
    // One number per item, in step with Texts, packing three flags as made in ReadPage.
    std::vector<int> Kinds;
    std::string Template;
    bool operator==(const Reading&) const = default;
};

// Two pages with equal readings have the same texts in the same order, of the same kinds, in the
// same markup. Both sides of a comparison must be read with the same mask.
Reading ReadPage(const std::string& bytes, std::uint8_t mask) {
    Document doc;
    doc.TagMask = mask;
    LoadDocumentFromBytes(doc, bytes);
    Reading reading;
    for (const TTextItem& item : doc.TextItems) {
        reading.Texts.push_back(item.Text);
        // Each flag has its own bit, so no two combinations share a number: an image text gives 1,
        // a content text 2, and a preformatted image text 1 + 4 = 5.
        reading.Kinds.push_back(item.IsImage + 2 * item.IsContent + 4 * item.IsPreformatted);
    }
    // The template holds placeholders where the texts stood, so comparing it compares the markup
    // around them.
    reading.Template = TemplateFileBytes(doc);
    return reading;
}

} // namespace

TEST(ExportFilesTest, paths_folderSlashBaseNameExtension) {
    struct Case {
        std::string document, folder, templ, text;
    };
    // Only the last extension goes, so a.b.htm becomes a.b, and a dot in a folder name
    // (/web.site/page) does not count as one. The slash is added even after a folder that ends in
    // one, and an empty folder gives a path at the root. Backslash and colon are ordinary
    // characters of a name here.
    const Case cases[] = {
        {"/web/index.html", "/out", "/out/index.templ", "/out/index.txt"},
        {"/web/a.b.htm", "/out", "/out/a.b.templ", "/out/a.b.txt"},
        {"/web/page", "/out", "/out/page.templ", "/out/page.txt"},
        {"/web.site/page", "/out", "/out/page.templ", "/out/page.txt"},
        {"index.htm", "out", "out/index.templ", "out/index.txt"},
        {"/web/index.html", "/out/", "/out//index.templ", "/out//index.txt"},
        {"/web/index.html", "", "/index.templ", "/index.txt"},
        {"/web/.htm", "/out", "/out/.templ", "/out/.txt"},
        {"/web/C:index.htm", "/out", "/out/C:index.templ", "/out/C:index.txt"},
        {"/web/back\\slash.htm", "/o u t", "/o u t/back\\slash.templ", "/o u t/back\\slash.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemplatePathFor(c.document, c.folder), c.templ) << c.document;
        EXPECT_EQ(TextPathFor(c.document, c.folder), c.text) << c.document;
    }
}

TEST(ExportFilesTest, exportFiles_writesTemplateLinesAndNumberedTexts) {
    TempDir dir;
    // Placeholders count from 0 but text lines from 1, so %_2_% belongs to line <3>. The entities
    // are decoded in the text file: the third text contains a literal </> before the one that
    // closes its line, and &auml; becomes the single byte E4.
    const Document doc = PageOf("<p>Welcome</p>\n<img alt=\"Tom &amp; Jerry\">"
                                "a &lt; b &quot;q&quot; &lt;/&gt; &auml;");
    ExportFiles(doc, "/somewhere/index.html", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "index.templ"), "<p>%_0_%</p>\n<img alt=\"%_1_%\">%_2_%");
    EXPECT_EQ(ReadBytes(dir / "index.txt"),
              "<1>Welcome</>\r\n<2>Tom & Jerry</>\r\n<3>a < b \"q\" </> \xe4</>\r\n");
}

TEST(ExportFilesTest, exportFiles_numbersFromOneWithGrowingTags) {
    TempDir dir;
    std::string page, expected;
    // 101 texts take the tags past both changes of width, from 9 to 10 and from 99 to 100. Text t8
    // is the ninth, so its line starts with <9>.
    for (int i = 0; i < 101; ++i) {
        page += "<p>t" + std::to_string(i) + "</p>";
        expected += "<" + std::to_string(i + 1) + ">t" + std::to_string(i) + "</>\r\n";
    }
    ExportFiles(PageOf(page), "doc.htm", dir.Path());
    const std::string text = ReadBytes(dir / "doc.txt");
    EXPECT_EQ(text, expected);
    EXPECT_NE(text.find("\r\n<9>t8</>\r\n<10>t9</>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n<100>t99</>\r\n<101>t100</>\r\n"), std::string::npos);
}

TEST(ExportFilesTest, exportFiles_noItemsOrNoLines_giveEmptyFiles) {
    TempDir dir;
    // A page without texts is its own template, line ends included, and its text file has no lines
    // at all.
    ExportFiles(PageOf("<html>\r\n</html>\r\n"), "a.htm", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "a.templ"), "<html>\r\n</html>\r\n");
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "");

    ExportFiles(PageOf(""), "b.htm", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "b.templ"), "");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "");
}

TEST(ExportFilesTest, exportFiles_translatedItems_changeOnlyTheTextFile) {
    TempDir dir;
    Document doc = PageOf("<p>Hello<br>world");
    ExportFiles(doc, "p.htm", dir.Path());
    const std::string templBefore = ReadBytes(dir / "p.templ");
    // Index 1 is the text after the <br>. The change is made after loading, so the second export
    // shows that the template does not depend on the current texts.
    doc.TextItems[1].Text = "Welt";
    ExportFiles(doc, "p.htm", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "p.templ"), templBefore);
    EXPECT_EQ(ReadBytes(dir / "p.txt"), "<1>Hello</>\r\n<2>Welt</>\r\n");
}

TEST(ExportFilesTest, exportFiles_byteOrderMark_goesIntoTheTemplateOnly) {
    TempDir dir;
    // The literal is split before the e because a hex escape takes in all hex digits that follow,
    // and e is one.
    WriteBytes(dir / "u.html", "\xEF\xBB\xBF<p>Gr\xc3\xbc\xc3\x9f"
                               "e</p>\n");
    Document doc;
    LoadDocument(doc, dir / "u.html");
    ExportFiles(doc, "u.html", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "u.templ"), "\xEF\xBB\xBF<p>%_0_%</p>\n");
    EXPECT_EQ(ReadBytes(dir / "u.txt"), "<1>Gr\xc3\xbc\xc3\x9f"
                                        "e</>\r\n");
    Combine(dir / "u.templ", dir / "u.txt", dir / "u2.html");
    // The page comes back with the same meaning but not the same bytes: Combine writes the two
    // characters beyond ASCII as entities. The mark is there because the template carried it.
    EXPECT_EQ(ReadBytes(dir / "u2.html"), "\xEF\xBB\xBF<p>Gr&uuml;&szlig;e</p>\n");
}

TEST(ExportFilesTest, exportFiles_overwritesEarlierExport) {
    TempDir dir;
    // Both earlier files are longer than the new ones, so bytes left over from them would show in
    // the comparison.
    WriteBytes(dir / "p.templ", "old template, longer than the new one\r\n");
    WriteBytes(dir / "p.txt", "<1>old</>\r\n<2>old</>\r\n");
    ExportFiles(PageOf("new\r\n"), "p.htm", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "p.templ"), "%_0_%\r\n");
    EXPECT_EQ(ReadBytes(dir / "p.txt"), "<1>new</>\r\n");
}

TEST(ExportFilesTest, exportFiles_templateCannotBeCreated_writesNothing) {
    TempDir dir;
    const Document doc = PageOf("new");

    // A folder that cannot be made, a file standing in its way.
    WriteBytes(dir / "file", "x");
    // Here a parent of the wanted folder is a plain file, while in the next call the folder's own
    // name is taken by one. The system gives a different reason for each, and the message passes
    // it on.
    EXPECT_EQ(ErrorOf([&] { ExportFiles(doc, "p.htm", dir / "file/a/b"); }),
              "cannot create the folder " + (dir / "file/a/b") + ": Not a directory");
    EXPECT_EQ(ErrorOf([&] { ExportFiles(doc, "p.htm", dir / "file"); }),
              "cannot create the folder " + (dir / "file") + ": File exists");
    EXPECT_EQ(ReadBytes(dir / "file"), "x");
    std::filesystem::remove(dir / "file");

    // A folder in the template's place: the earlier text file stays as well.
    std::filesystem::create_directory(dir / "p.templ");
    WriteBytes(dir / "p.txt", "<1>old</>\r\n");
    EXPECT_EQ(ErrorOf([&] { ExportFiles(doc, "p.htm", dir.Path()); }),
              "cannot create the file " + (dir / "p.templ"));
    EXPECT_EQ(ReadBytes(dir / "p.txt"), "<1>old</>\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "p.templ"));
    // Only the p.templ folder and p.txt remain, so the failed export left no extra file behind.
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
}

TEST(ExportFilesTest, exportFiles_missingFolderAndItsParents_areMade) {
    TempDir dir;
    // None of the three folders exists beforehand.
    ExportFiles(PageOf("new"), "p.htm", dir / "a/b/c");
    EXPECT_EQ(ReadBytes(dir / "a/b/c/p.templ"), "%_0_%");
    EXPECT_EQ(ReadBytes(dir / "a/b/c/p.txt"), "<1>new</>\r\n");
}

// What the text file cannot replace (a folder) is found before the template
// is written: the earlier template stays too.
TEST(ExportFilesTest, exportFiles_folderInTheTextFilesPlace_writesNothing) {
    TempDir dir;
    std::filesystem::create_directory(dir / "p.txt");
    WriteBytes(dir / "p.templ", "old\r\n");
    // The template could be written here, so its old content surviving shows that the text file's
    // place is checked first.
    EXPECT_EQ(ErrorOf([&] { ExportFiles(PageOf("new\r\n"), "p.htm", dir.Path()); }),
              "cannot create the file " + (dir / "p.txt"));
    EXPECT_EQ(ReadBytes(dir / "p.templ"), "old\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "p.txt"));
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
}

// Export and combine of the unchanged files give a page that reads as the
// page did: the same markup around the same texts.
TEST(ExportFilesTest, exportThenCombine_givesThePageBackWithTheSameTexts) {
    const std::vector<std::filesystem::path> fixtures = Fixtures();
    // Without this the loop below could pass with nothing to compare.
    ASSERT_FALSE(fixtures.empty()) << "no .htm or .html files in " << RAVELTO_FIXTURES;
    std::size_t compared = 0;
    for (const std::filesystem::path& fixture : fixtures) {
        const std::string page = ReadBytes(fixture.string());
        for (const std::uint8_t mask : {std::uint8_t{3}, std::uint8_t{7}, std::uint8_t{1}}) {
            SCOPED_TRACE(fixture.string() + " mask " + std::to_string(mask));
            // A fresh folder for each mask keeps one round's files from standing in for those of
            // the next.
            TempDir dir;
            Document doc;
            doc.TagMask = mask;
            LoadDocument(doc, fixture.string());
            ExportFiles(doc, fixture.string(), dir.Path());
            // The export names its files after the page without its last extension, which is what
            // stem gives.
            const std::string name = fixture.stem().string();
            Combine(dir / (name + ".templ"), dir / (name + ".txt"), dir / "combined.html");
            // Readings are compared instead of bytes because Combine may write a character as an
            // entity where the page had it plain.
            EXPECT_EQ(ReadPage(ReadBytes(dir / "combined.html"), mask), ReadPage(page, mask));
            ++compared;
        }
    }
    EXPECT_GT(compared, 0u);
}

// The page's own text that looks like a placeholder, in markup or in its
// texts, comes back where it stood, and every text goes to its own place.
TEST(ExportFilesTest, exportThenCombine_placeholderShapedPageText_comesBackAsItStood) {
    // The last page needs its length given, since a string made from a bare literal would stop at
    // the zero byte. The 26 bytes are the 25 written ones and the literal's closing zero, so that
    // page ends in a zero byte after the line end.
    const std::string pages[] = {
        "<!-- %_1_% -->\n<p>One</p><p>Two</p>\n",
        "<p>One</p><p title=\"%_1_%\">Two</p>\n",
        "<p>%_0_%</p><p>%_1_% and %_0_%</p>\n",
        "<p>One</p><!-- %_0_"
        "%_1_% %%_1_% %\x01_1_% %\x01\x01 -->\n<b>Two</b>\n",
        "<p>%</p><p>_1_%</p><img alt=\"%_\" src=\"_%\">\n",
        "<td width=\"100%\">%_10_%</td><script>printf(\"%_%d\")</script><p>x</p>\n",
        std::string("<p>One\0_1_%</p><p>%\x01</p>\n", 26),
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        TempDir dir;
        WriteBytes(dir / "d.htm", page);
        Document doc;
        doc.TagMask = 7;
        LoadDocument(doc, dir / "d.htm");
        ExportFiles(doc, dir / "d.htm", dir.Path());
        // Every "%_" of the template begins one of its placeholders.
        const std::string templ = ReadBytes(dir / "d.templ");
        // Counts the placeholders met so far, which is also the number the next one must have. The
        // first "%_" has to start placeholder 0, the second placeholder 1, and so on, so a "%_"
        // left over from the page's own text breaks the match.
        std::size_t placeholders = 0;
        for (std::size_t at = templ.find("%_"); at != std::string::npos;
             at = templ.find("%_", at + 1), ++placeholders)
            EXPECT_EQ(
                templ.compare(at, PlaceholderOf(placeholders).size(), PlaceholderOf(placeholders)),
                0)
                << templ;
        // Together with the loop this shows one placeholder for each text, in page order.
        EXPECT_EQ(placeholders, doc.TextItems.size());
        Combine(dir / "d.templ", dir / "d.txt", dir / "out.html");
        // These samples hold nothing that Combine would write differently, so here the bytes
        // themselves must match.
        EXPECT_EQ(ReadBytes(dir / "out.html"), page);
    }
}

// The same for pages made at random of the characters that matter.
TEST(ExportFilesTest, exportThenCombine_randomPagesOfPercentsAndUnderscores_comeBackAsTheyStood) {
    const std::string pieces[] = {
        "%",   "_",    "\x01",  "0",    "1",           "a",  " ", "\n", std::string(1, '\0'),
        "<p>", "</p>", "<!-- ", " -->", "<img alt=\"", "\">"};
    // A fixed seed makes the same pages on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // A linear congruential generator whose product wraps at 32 bits, which is well defined for
    // unsigned numbers. The upper 16 bits are returned because the low ones of such a generator
    // repeat after short periods. The first call gives 54236, so the first page has 54236 % 40 =
    // 36 pieces.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    int compared = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string page;
        // From 0 to 39 pieces, so empty pages can occur too.
        const std::size_t length = next() % 40;
        for (std::size_t i = 0; i < length; ++i)
            page += pieces[next() % std::size(pieces)];
        Document doc;
        doc.TagMask = 3;
        LoadDocumentFromBytes(doc, page);
        // A combine writes "\"", "<" and ">" in a text as entities, and a text
        // that is not its page bytes (blanks joined) as the text.
        std::vector<std::string> lines;
        for (const TTextItem& item : doc.TextItems)
            lines.push_back("<" + std::to_string(item.Index + 1) + ">" + item.Text + "</>");
        // Pages whose bytes are not expected back exactly are left out instead of being compared
        // more loosely.
        if (!doc.LoadedTexts.empty() ||
            std::any_of(doc.TextItems.begin(), doc.TextItems.end(), [](const TTextItem& item) {
                return item.Text.find_first_of("\"<>") != std::string::npos;
            }))
            continue;
        // Works in memory, without files, which keeps thousands of rounds quick. A failing page is
        // printed with its control characters escaped, so it can be read and copied.
        ASSERT_EQ(CombineText(TemplateFileBytes(doc), lines), page)
            << ::testing::PrintToString(page);
        ++compared;
    }
    // Guards against the skips above taking nearly all of the 5000 pages.
    EXPECT_GT(compared, 1000);
}

// A page named like one of the export's files, exported into its own
// folder, and an empty folder are refused before anything is written.
TEST(ExportFilesTest, exportFiles_overThePageOrIntoNoFolder_writesNothing) {
    TempDir dir;
    const std::string page = "<p>eins</p>\r\n";
    // With either name one of the two output paths is the page itself, and writing it would
    // destroy the page.
    for (const char* name : {"page.txt", "page.templ"}) {
        WriteBytes(dir / name, page);
        Document doc;
        LoadDocument(doc, dir / name);
        EXPECT_EQ(ErrorOf([&] { ExportFiles(doc, dir / name, dir.Path()); }),
                  CannotCreate(dir / name));
        EXPECT_EQ(ReadBytes(dir / name), page);
        // Still only the page: the other output file, whose place was free, was not made either.
        EXPECT_EQ(EntryCount(dir.Path()), 1u);
        std::filesystem::remove(dir / name);
    }
    // Through a symbolic link or a hard link to the page.
    WriteBytes(dir / "real.html", page);
    // The output paths now differ from the page's path as strings but lead to the same file, so
    // comparing names alone would not notice. real.html meets the page through its text file,
    // hard.html through its template.
    std::filesystem::create_symlink(dir / "real.html", dir / "real.txt");
    std::filesystem::create_hard_link(dir / "real.html", dir / "hard.html");
    std::filesystem::create_hard_link(dir / "real.html", dir / "hard.templ");
    Document doc;
    LoadDocument(doc, dir / "real.html");
    EXPECT_EQ(ErrorOf([&] { ExportFiles(doc, dir / "real.html", dir.Path()); }),
              CannotCreate(dir / "real.txt"));
    EXPECT_EQ(ErrorOf([&] { ExportFiles(doc, dir / "hard.html", dir.Path()); }),
              CannotCreate(dir / "hard.templ"));
    EXPECT_EQ(ReadBytes(dir / "real.html"), page);
    // The four are the page and its three links; neither real.templ nor hard.txt was made.
    EXPECT_EQ(EntryCount(dir.Path()), 4u);

    // With an empty folder the path would start at the root, as the path table above shows.
    // TextPathFor and TemplatePathFor still build such a path; the refusal comes from ExportFiles.
    EXPECT_EQ(ErrorOf([&] { ExportFiles(doc, dir / "real.html", ""); }),
              CannotCreate("/real.templ"));
    EXPECT_FALSE(Exists("/real.templ"));
}

TEST(ExportFilesTest, exportThenCombine_keepsThePagesBlanksAndWritesEntities) {
    TempDir dir;
    // The blanks around the first text are not part of it, as its line shows, yet they return in
    // the combined page. The text file holds plain characters, and Combine turns & and the byte FC
    // back into the entities the page had.
    WriteBytes(dir / "d.htm", "<p> Fish &amp; Chips </p><img alt=\"M&uuml;ller\">\n");
    Document doc;
    LoadDocument(doc, dir / "d.htm");
    ExportFiles(doc, dir / "d.htm", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "d.txt"), "<1>Fish & Chips</>\r\n<2>M\xfcller</>\r\n");
    Combine(dir / "d.templ", dir / "d.txt", dir / "out.html");
    EXPECT_EQ(ReadBytes(dir / "out.html"), "<p> Fish &amp; Chips </p><img alt=\"M&uuml;ller\">\n");
}
