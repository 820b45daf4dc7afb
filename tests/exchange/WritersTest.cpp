// The PO and XLIFF writers against the libraries that wrote these files
// before: libgettextpo's po_file_write and pugixml's indenting save. Every
// case is written both ways and compared byte for byte; the files are then
// checked with the programs translators use (msgfmt, msgcmp, xmllint).
#include "engine/Output.h"
#include "engine/Scanner.h"
#include "exchange/Po.h"
#include "exchange/PoWriter.h"
#include "exchange/ReaderText.h"
#include "exchange/Xliff.h"

#include "TempDir.h"

#include <gettext-po.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace ravelto;

namespace {

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Both callbacks drop what libgettextpo reports, so its messages stay out of the test output. A
// failed write still shows, because po_file_write then returns null and LibraryPo checks for that.
void Ignore(int, po_message_t, const char*, std::size_t, std::size_t, int, const char*) {}
void Ignore2(int, po_message_t, const char*, std::size_t, std::size_t, int, const char*,
             po_message_t, const char*, std::size_t, std::size_t, int, const char*) {}
const po_xerror_handler Quiet = {Ignore, Ignore2};

// The entries as libgettextpo writes them.
std::string LibraryPo(const std::vector<PoEntry>& entries, const TempDir& dir) {
    const po_file_t file = po_file_create();
    // A null domain name selects the default domain. The iterator starts in an empty list and
    // moves past what it inserts, so the messages keep the order of the entries.
    const po_message_iterator_t at = po_message_iterator(file, nullptr);
    for (const PoEntry& entry : entries) {
        const po_message_t message = po_message_create();
        po_message_set_msgid(message, entry.Msgid.c_str());
        po_message_set_msgstr(message, entry.Msgstr.c_str());
        std::string comments;
        // libgettextpo takes all comment lines as one string with line breaks, so each element
        // gets its own break. {"", "two lines"} becomes "\ntwo lines\n", which keeps the empty
        // comment line.
        for (const std::string& line : entry.Comments)
            comments += line + "\n";
        if (!comments.empty())
            po_message_set_comments(message, comments.c_str());
        std::string extracted;
        for (const std::string& line : entry.Extracted)
            extracted += line + "\n";
        if (!extracted.empty())
            po_message_set_extracted_comments(message, extracted.c_str());
        for (const PoReference& reference : entry.References)
            po_message_add_filepos(message, std::string(reference.File).c_str(), reference.Line);
        po_message_set_fuzzy(message, entry.Fuzzy ? 1 : 0);
        if (entry.PreviousMsgid)
            po_message_set_prev_msgid(message, entry.PreviousMsgid->c_str());
        // From here on the file owns the message, so po_file_free below releases it and the loop
        // frees nothing itself.
        po_message_insert(at, message);
    }
    po_message_iterator_free(at);
    const std::string path = dir / "library.po";
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_NE(po_file_write(file, path.c_str(), &Quiet), nullptr);
    po_file_free(file);
    return ReadBytes(path);
}

std::string DirectPo(const std::vector<PoEntry>& entries) {
    std::string bytes;
    {
        // The inner block ends the output's life before the string is returned, so anything its
        // destructor still does to the bytes is done by then.
        StringOutput out(bytes);
        EXPECT_TRUE(WritePoEntries(entries, out));
    }
    return bytes;
}

// The result is the raw status from std::system and is meant to be compared with 0. A program that
// is not installed makes the shell fail, so the result is not 0 and the test fails too, instead of
// being skipped.
int RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The exchange pages of these files, as the export takes them.
std::vector<ExchangePage> PagesOf(const std::vector<std::string>& paths) {
    std::vector<ExchangePage> pages;
    for (const std::string& path : paths) {
        Document doc;
        // Set before LoadDocument, so that the document is read with this mask and not with its
        // default.
        doc.TagMask = 0xFF;
        LoadDocument(doc, path);
        ExchangePage page{path, {}};
        // Items are numbered from 1 in the exchange files but from 0 in the document: the item
        // with Index 0 goes out as number 1, while ReaderText still takes the 0.
        for (const TTextItem& item : doc.TextItems)
            page.Items.push_back({item.Index + 1, ReaderText(doc, item.Index), item.IsImage,
                                  item.IsContent, item.IsPreformatted, item.IsSentence});
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<std::string> HtmlIn(const std::string& folder) {
    std::vector<std::string> paths;
    // Looks at this one folder without going into folders below it, and compares the ending by
    // case: "a.HTML" is left out.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".html" || entry.path().extension() == ".htm")
            paths.push_back(entry.path().string());
    // The directory iterator promises no order. Sorting gives the same page order, and so the same
    // files, on every machine.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Writes the pages both ways, in both formats; expects the same bytes and
// files the translators' programs accept.
void ExpectSameFiles(const std::vector<ExchangePage>& pages, const TempDir& dir) {
    const std::string direct = dir / "direct.po";
    const std::string library = dir / "library.po";
    // A failing ASSERT leaves this function but not the test that called it, which goes on with
    // its next statement.
    ASSERT_TRUE(WritePoFile(pages, "de", direct, 0x3F));
    ASSERT_TRUE(WritePoFileByLibrary(pages, "de", library, 0x3F));
    const std::string bytes = ReadBytes(direct);
    // Two files that are both empty or nearly so would also compare equal, so a minimum size is
    // asked for first.
    EXPECT_GT(bytes.size(), 200u);
    // Compared inside EXPECT_TRUE, so that a difference prints one short message and not both
    // files in full.
    EXPECT_TRUE(bytes == ReadBytes(library)) << "the PO files differ";
    EXPECT_EQ(RunQuietly("msgfmt --check -o /dev/null " + direct), 0);
    // msgcmp asks whether the first file covers the messages of the second, so it runs in both
    // directions to show that the sets are equal. Without --use-untranslated, the messages that
    // have no translation yet would be reported as errors.
    EXPECT_EQ(RunQuietly("msgcmp --use-untranslated " + direct + " " + library), 0);
    EXPECT_EQ(RunQuietly("msgcmp --use-untranslated " + library + " " + direct), 0);

    std::string xliff;
    std::string byLibrary;
    {
        StringOutput out(xliff);
        WriteXliff(pages, "en", "de", out, 0x3F);
        StringOutput other(byLibrary);
        WriteXliffByLibrary(pages, "en", "de", other, 0x3F);
    }
    EXPECT_TRUE(xliff == byLibrary) << "the XLIFF files differ";
    WriteBytes(dir / "direct.xlf", xliff);
    // The slash binds tighter than the plus, so the path is put together first and then appended
    // to the command. xmllint --noout only parses and exits with an error if the file is not
    // well-formed.
    EXPECT_EQ(RunQuietly("xmllint --noout " + dir / "direct.xlf"), 0);
}

} // namespace

TEST(WritersTest, po_edgeCases_sameBytesAsTheLibrary) {
    const std::string header = "Project-Id-Version: \nLanguage: de\nMIME-Version: 1.0\n"
                               "Content-Type: text/plain; charset=UTF-8\n"
                               "Content-Transfer-Encoding: 8bit\nX-Ravelto-Tags: 7\n";
    // msgid "..." takes 7 columns before the text and one after: 71 bytes
    // of text fill the 79 columns.
    const std::vector<std::string> texts = {
        "plain",
        "every escape: \a \b \f \n \r \t \v \\ \" end",
        "a control byte \x01 and \x1f and DEL \x7f",
        Repeat("a", 69) + " b",
        Repeat("a", 70) + " b",
        Repeat("abc ", 17) + "abc",   // 71
        Repeat("abc ", 17) + "abcd",  // 72
        Repeat("word ", 15) + "word", // 79
        Repeat("word ", 16),          // 80, a blank at the end
        Repeat("x", 200),             // no place to break
        "before " + Repeat("y", 120) + " after",
        Repeat("\xE6\xBC\xA2\xE5\xAD\x97", 30), // CJK, two columns each
        "emoji \xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD " + Repeat("\xF0\x9F\x98\x80 ", 40),
        "line one\nline two\n",
        "ends in a break\n",
        "\n",
        "many \\\\\\\\ backslashes \"\"\"\" " + Repeat("\\\"", 40),
        Repeat("tab\t", 25),
        "<c1>code</c1> and <b2>bold</b2> text",
        "x" + Repeat("-", 77) + "\n" + Repeat("w ", 50),
    };
    TempDir dir;
    // The first entry keeps its empty msgid, which makes it the header of a PO file. It has to
    // stay at the front, before the entries with text.
    std::vector<PoEntry> entries(1);
    entries[0].Msgstr = header;
    std::size_t n = 0;
    for (const std::string& text : texts) {
        PoEntry entry;
        entry.Msgid = text;
        // The counter goes up here, once per text, and the translated twin below reuses the value.
        // Text 16, the lone line break, gets the reference page.html:16 and the twin "\nt16\n", so
        // no two msgids collide.
        entry.References = {{"page.html", ++n}};
        entries.push_back(entry);
        // The same text as a translation, a previous msgid and with comments.
        PoEntry translated = entry;
        // msgfmt wants both to start and end alike with a line break.
        translated.Msgid = (text.starts_with('\n') ? "\nt" : "t") + std::to_string(n) +
                           (text.ends_with('\n') ? "\n" : "");
        // As a translation the same text starts one column later, since msgstr and its quote take
        // 8 columns: a text of 71 that fits as a msgid has to be broken here. The previous msgid,
        // behind "#| ", meets the margin earlier still.
        translated.Msgstr = text;
        translated.Fuzzy = n % 2 == 0;
        translated.PreviousMsgid = text;
        translated.Comments = {"machine translation"};
        entries.push_back(translated);
    }
    PoEntry references;
    references.Msgid = "#";
    references.Extracted = {"alt text", "meta content"};
    // Line numbers run from 997 to 299100, so references of three to six digits and three name
    // lengths meet the right margin at many different columns. The names with "./" at the front
    // and in the middle check that both writers treat those parts alike.
    for (std::size_t i = 1; i <= 300; ++i)
        references.References.push_back({i % 3 == 0   ? "./a/./b.html"
                                         : i % 3 == 1 ? "./././deep/folder/page-name.html"
                                                      : "c.htm",
                                         i * 997});
    const std::string wide = Repeat("long/", 20) + "page.html"; // wider than a line
    references.References.push_back({wide, 1});
    entries.push_back(references);
    PoEntry fuzzyEmpty; // fuzzy without a translation: the flag is not written
    fuzzyEmpty.Msgid = "fuzzy but empty";
    fuzzyEmpty.Fuzzy = true;
    fuzzyEmpty.Comments = {"", "two lines"};
    entries.push_back(fuzzyEmpty);
    // gettext's own programs read the file and write it again alike.
    const std::string direct = DirectPo(entries);
    EXPECT_EQ(direct, LibraryPo(entries, dir));
    WriteBytes(dir / "direct.po", direct);
    EXPECT_EQ(RunQuietly("msgfmt -o /dev/null " + dir / "direct.po"), 0);
    // msgcat parses the file and writes it anew. Equal bytes afterwards mean that the direct
    // writer already produces the form gettext itself settles on.
    EXPECT_EQ(RunQuietly("msgcat " + dir / "direct.po" + " -o " + dir / "again.po"), 0);
    EXPECT_EQ(ReadBytes(dir / "again.po"), direct);
    // A second empty msgid, as a page's empty text would give, and a page
    // whose name holds a blank, which those programs cannot read back.
    entries.emplace_back();
    // Added only after the checks with msgfmt and msgcat, which would refuse the second empty
    // msgid as a duplicate. Here the two writers are compared with each other alone.
    entries.back().References = {{"with blank.html", 1}, {"./x y/z.html", 2}};
    EXPECT_EQ(DirectPo(entries), LibraryPo(entries, dir));

    // Each text on its own, so that a difference names its case.
    for (const std::string& text : texts) {
        // The text stands in all three places at once, as msgid, translation and previous msgid,
        // behind the same header. LibraryPo overwrites its file in every round.
        std::vector<PoEntry> one(2);
        one[0].Msgstr = header;
        one[1].Msgid = text;
        one[1].Msgstr = text;
        one[1].Fuzzy = true;
        one[1].PreviousMsgid = text;
        EXPECT_EQ(DirectPo(one), LibraryPo(one, dir)) << text;
    }
}

TEST(WritersTest, po_textNotUtf8_isRefusedAndNothingWritten) {
    std::vector<PoEntry> entries(1);
    // The byte E9 opens a three-byte sequence in UTF-8, and nothing follows it here, so the text
    // is invalid however it is read.
    entries[0].Msgid = "caf\xE9";
    std::string bytes;
    {
        StringOutput out(bytes);
        EXPECT_FALSE(WritePoEntries(entries, out));
    }
    EXPECT_TRUE(bytes.empty());
}

TEST(WritersTest, po_unwritableFile_isFalse) {
    const std::vector<ExchangePage> pages = {{"a.html", {{1, "One"}}}};
    EXPECT_FALSE(WritePoFile(pages, "de", "/nonexistent-folder/t.po"));
    // Opening /dev/full succeeds and every write to it fails for want of space. A file this small
    // may wait in a buffer until the end, so the result of the last flush has to reach the return
    // value too.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(WritePoFile(pages, "de", "/dev/full"));
    }
}

TEST(WritersTest, xliff_edgeCases_sameBytesAsTheLibrary) {
    std::vector<ExchangePage> pages;
    ExchangePage page{"./dir/a & b \"c\" <d> 'e'.html", {}};
    // These rows hold what XML 1.0 treats specially: markup characters, text that already looks
    // escaped, line ends that a parser would change, and characters that may not occur at all,
    // such as 01 and U+FFFE. The row with 02 is split in two literals because the "a" after it
    // would otherwise be read as a further hex digit.
    const std::vector<std::string> texts = {
        "plain",
        "",
        "& < > \" ' and &amp; &#1;",
        "control \x01 byte, \x1f, tab\t, cr\r, lf\n, cr lf\r\n, del \x7f",
        "\x02"
        "at the start and the end\x03",
        "non-characters \xEF\xBF\xBE and \xEF\xBF\xBF",
        "CJK \xE6\xBC\xA2\xE5\xAD\x97 emoji \xF0\x9F\x98\x80",
    };
    std::size_t n = 0;
    // The counter is raised first, as a braced list is evaluated from left to right. Items 3 and 6
    // become images, 4 is content, and 2, 4 and 6 are preformatted, so the flags occur alone and
    // in pairs.
    for (const std::string& text : texts)
        page.Items.push_back({++n, text, n % 3 == 0, n % 4 == 0, n % 2 == 0, false});
    // These items carry the sentence flag, unlike the texts above. The rows cover nested, empty,
    // unclosed and stray tags, so both writers have to agree on broken nesting as well as on good.
    const std::vector<std::string> sentences = {
        "<c1>code</c1> and <b2>bold</b2>",
        "text <br3/> after",
        "<a1>outer <i2>inner</i2></a1>",
        "<b1></b1>",
        "unclosed <c1>code",
        "<a1>two <b2>unclosed <i3>levels",
        "stray </c9> close",
        "<br1/>",
        "<img2/><x-span3>tag</x-span3> & \x01",
        "",
    };
    for (const std::string& text : sentences)
        page.Items.push_back({++n, text, false, false, n % 2 == 0, true});
    pages.push_back(page);
    pages.push_back({"empty.html", {}});
    // XML parsers turn a plain tab in an attribute into a blank, so the tab in this page name
    // tests how the writers escape names, apart from how they escape text.
    pages.push_back({"\xE9\x80\x9A/tab\tpage.html", {{1, "one"}}});
    for (const int mask : {-1, 0, 255}) {
        for (const std::string& target : {std::string(), std::string("de")}) {
            std::string direct;
            std::string library;
            {
                StringOutput a(direct);
                WriteXliff(pages, "en", target, a, mask);
                StringOutput b(library);
                WriteXliffByLibrary(pages, "en", target, b, mask);
            }
            EXPECT_EQ(direct, library) << "mask " << mask << " target " << target;
        }
    }
    // Neither list holds an item: the first has no page at all, the second a page without texts.
    // The languages are empty as well.
    for (const std::vector<ExchangePage>& few :
         {std::vector<ExchangePage>{}, std::vector<ExchangePage>{{"e.html", {}}}}) {
        std::string direct;
        std::string library;
        {
            StringOutput a(direct);
            WriteXliff(few, "", "", a, -1);
            StringOutput b(library);
            WriteXliffByLibrary(few, "", "", b, -1);
        }
        EXPECT_EQ(direct, library);
    }
}

TEST(WritersTest, fixturesSiteAndRealPages_sameFilesBothWays) {
    TempDir dir;
    const std::vector<std::string> fixtures = HtmlIn(RAVELTO_FIXTURES);
    // With no fixtures found, the comparison would run on an empty list and say nothing about real
    // pages.
    ASSERT_FALSE(fixtures.empty());
    ExpectSameFiles(PagesOf(fixtures), dir);
    const std::vector<std::string> real = HtmlIn(RAVELTO_WRITER_PAGES);
    ASSERT_GE(real.size(), 4u);
    const std::vector<ExchangePage> pages = PagesOf(real);
    std::size_t references = 0;
    for (const ExchangePage& page : pages)
        references += page.Items.size();
    // Guards the weight of the test: the pages must bring more than 500 texts together, or equal
    // files would prove little. The files in the folder are then written over those of the
    // fixtures.
    EXPECT_GT(references, 500u);
    ExpectSameFiles(pages, dir);
}
