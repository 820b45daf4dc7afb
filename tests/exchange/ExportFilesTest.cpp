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

Document PageOf(const std::string& html) {
    Document doc;
    LoadDocumentFromBytes(doc, html);
    return doc;
}

// The texts and kinds of a page's items, and its template file.
struct Reading {
    std::vector<std::string> Texts;
    std::vector<int> Kinds;
    std::string Template;
    bool operator==(const Reading&) const = default;
};

Reading ReadPage(const std::string& bytes, std::uint8_t mask) {
    Document doc;
    doc.TagMask = mask;
    LoadDocumentFromBytes(doc, bytes);
    Reading reading;
    for (const TTextItem& item : doc.TextItems) {
        reading.Texts.push_back(item.Text);
        reading.Kinds.push_back(item.IsImage + 2 * item.IsContent + 4 * item.IsPreformatted);
    }
    reading.Template = TemplateFileBytes(doc);
    return reading;
}

} // namespace

TEST(ExportFilesTest, paths_folderSlashBaseNameExtension) {
    struct Case {
        std::string document, folder, templ, text;
    };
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
    doc.TextItems[1].Text = "Welt";
    ExportFiles(doc, "p.htm", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "p.templ"), templBefore);
    EXPECT_EQ(ReadBytes(dir / "p.txt"), "<1>Hello</>\r\n<2>Welt</>\r\n");
}

TEST(ExportFilesTest, exportFiles_byteOrderMark_goesIntoTheTemplateOnly) {
    TempDir dir;
    WriteBytes(dir / "u.html", "\xEF\xBB\xBF<p>Gr\xc3\xbc\xc3\x9f"
                               "e</p>\n");
    Document doc;
    LoadDocument(doc, dir / "u.html");
    ExportFiles(doc, "u.html", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "u.templ"), "\xEF\xBB\xBF<p>%_0_%</p>\n");
    EXPECT_EQ(ReadBytes(dir / "u.txt"), "<1>Gr\xc3\xbc\xc3\x9f"
                                        "e</>\r\n");
    Combine(dir / "u.templ", dir / "u.txt", dir / "u2.html");
    EXPECT_EQ(ReadBytes(dir / "u2.html"), "\xEF\xBB\xBF<p>Gr&uuml;&szlig;e</p>\n");
}

TEST(ExportFilesTest, exportFiles_overwritesEarlierExport) {
    TempDir dir;
    WriteBytes(dir / "p.templ", "old template, longer than the new one\r\n");
    WriteBytes(dir / "p.txt", "<1>old</>\r\n<2>old</>\r\n");
    ExportFiles(PageOf("new\r\n"), "p.htm", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "p.templ"), "%_0_%\r\n");
    EXPECT_EQ(ReadBytes(dir / "p.txt"), "<1>new</>\r\n");
}

TEST(ExportFilesTest, exportFiles_templateCannotBeCreated_writesNothing) {
    TempDir dir;
    const Document doc = PageOf("new");

    EXPECT_EQ(ErrorOf([&] { ExportFiles(doc, "p.htm", dir / "missing"); }),
              "Datei " + (dir / "missing/p.templ") + " kann nicht erstellt werden");
    EXPECT_FALSE(Exists(dir / "missing"));

    // A folder in the template's place: the earlier text file stays as well.
    std::filesystem::create_directory(dir / "p.templ");
    WriteBytes(dir / "p.txt", "<1>old</>\r\n");
    EXPECT_EQ(ErrorOf([&] { ExportFiles(doc, "p.htm", dir.Path()); }),
              "Datei " + (dir / "p.templ") + " kann nicht erstellt werden");
    EXPECT_EQ(ReadBytes(dir / "p.txt"), "<1>old</>\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "p.templ"));
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
}

TEST(ExportFilesTest, exportFiles_textCannotBeCreated_keepsTheNewTemplate) {
    TempDir dir;
    std::filesystem::create_directory(dir / "p.txt");
    WriteBytes(dir / "p.templ", "old\r\n");
    EXPECT_EQ(ErrorOf([&] { ExportFiles(PageOf("new\r\n"), "p.htm", dir.Path()); }),
              "Datei " + (dir / "p.txt") + " kann nicht erstellt werden");
    // The template is written first and complete; no half-written text file.
    EXPECT_EQ(ReadBytes(dir / "p.templ"), "%_0_%\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "p.txt"));
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
}

// Export and combine of the unchanged files give a page that reads as the
// page did: the same markup around the same texts.
TEST(ExportFilesTest, exportThenCombine_givesThePageBackWithTheSameTexts) {
    const std::vector<std::filesystem::path> fixtures = Fixtures();
    ASSERT_FALSE(fixtures.empty()) << "no .htm or .html files in " << RAVELTO_FIXTURES;
    std::size_t compared = 0;
    for (const std::filesystem::path& fixture : fixtures) {
        const std::string page = ReadBytes(fixture.string());
        // A page whose markup itself holds text like a placeholder can send a
        // text to that markup instead (see the test below).
        if (page.find("%_") != std::string::npos)
            continue;
        for (const std::uint8_t mask : {std::uint8_t{3}, std::uint8_t{7}, std::uint8_t{1}}) {
            SCOPED_TRACE(fixture.string() + " mask " + std::to_string(mask));
            TempDir dir;
            Document doc;
            doc.TagMask = mask;
            LoadDocument(doc, fixture.string());
            ExportFiles(doc, fixture.string(), dir.Path());
            const std::string name = fixture.stem().string();
            Combine(dir / (name + ".templ"), dir / (name + ".txt"), dir / "combined.html");
            EXPECT_EQ(ReadPage(ReadBytes(dir / "combined.html"), mask), ReadPage(page, mask));
            ++compared;
        }
    }
    EXPECT_GT(compared, 0u);
}

TEST(ExportFilesTest, exportThenCombine_placeholderTextInMarkup_takesTheFirstOccurrence) {
    // The template file cannot tell the page's own "%_1_%" from the
    // placeholder; the combine fills the first one it meets.
    TempDir dir;
    WriteBytes(dir / "d.htm", "<p>One</p><p title=\"%_1_%\">Two</p>\n");
    Document doc;
    LoadDocument(doc, dir / "d.htm");
    ExportFiles(doc, dir / "d.htm", dir.Path());
    Combine(dir / "d.templ", dir / "d.txt", dir / "out.html");
    EXPECT_EQ(ReadBytes(dir / "out.html"), "<p>One</p><p title=\"Two\">%_1_%</p>\n");
}

TEST(ExportFilesTest, exportThenCombine_keepsThePagesBlanksAndWritesEntities) {
    TempDir dir;
    WriteBytes(dir / "d.htm", "<p> Fish &amp; Chips </p><img alt=\"M&uuml;ller\">\n");
    Document doc;
    LoadDocument(doc, dir / "d.htm");
    ExportFiles(doc, dir / "d.htm", dir.Path());
    EXPECT_EQ(ReadBytes(dir / "d.txt"), "<1>Fish & Chips</>\r\n<2>M\xfcller</>\r\n");
    Combine(dir / "d.templ", dir / "d.txt", dir / "out.html");
    EXPECT_EQ(ReadBytes(dir / "out.html"), "<p> Fish &amp; Chips </p><img alt=\"M&uuml;ller\">\n");
}
