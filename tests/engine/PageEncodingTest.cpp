// Pages in their own encodings: each is read with the right characters, an
// unchanged save gives its bytes back, and a changed text is written in the
// page's encoding. The pages are made, and read back, with iconv itself.
#include "EngineTestSupport.h"

#include "engine/Lines.h"
#include "engine/PageLanguage.h"
#include "engine/Writer.h"
#include "exchange/Combine.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace ravelto {
namespace {

using test::Lines;

// text converted by iconv, every byte of it.
std::string Iconv(std::string_view text, const char* to, const char* from) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert to ") + to);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    if (done != static_cast<std::size_t>(-1)) // what the conversion holds back
        done = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        throw std::runtime_error(std::string("not convertible to ") + to);
    out.resize(out.size() - outLeft);
    return out;
}

struct EncodedPage {
    const char* name;
    const char* iconvName; // the page's bytes are its text in this encoding
    std::string mark;      // put before them
    std::string text;      // UTF-8
    const char* encoding;  // as the engine names what it reads
    Lines items;           // UTF-8
};

const EncodedPage Pages[] = {
    {"UTF-16LE with mark",
     "UTF-16LE",
     "\xFF\xFE",
     "<p>Hallo</p>\n<p>Gr\xC3\xBC\xC3\x9F"
     "e</p>\n",
     "utf-8",
     {"Hallo", "Gr\xC3\xBC\xC3\x9F"
               "e"}},
    {"UTF-16LE without mark",
     "UTF-16LE",
     "",
     "<p>Hallo</p>\n<p>Welt \xE4\xB8\xAD</p>\n",
     "utf-8",
     {"Hallo", "Welt \xE4\xB8\xAD"}},
    {"UTF-16BE with mark",
     "UTF-16BE",
     std::string("\xFE\xFF", 2),
     "<p>Hallo</p><p>Welt</p>",
     "utf-8",
     {"Hallo", "Welt"}},
    {"UTF-16BE without mark",
     "UTF-16BE",
     "",
     "<p>Hallo</p><p>Welt</p>",
     "utf-8",
     {"Hallo", "Welt"}},
    {"UTF-32LE with mark",
     "UTF-32LE",
     std::string("\xFF\xFE\0\0", 4),
     "<p>Hallo \xF0\x9F\x98\x80</p>",
     "utf-8",
     {"Hallo \xF0\x9F\x98\x80"}},
    {"UTF-32LE without mark",
     "UTF-32LE",
     "",
     "<p>Hallo</p><p>Welt</p>",
     "utf-8",
     {"Hallo", "Welt"}},
    {"UTF-32BE with mark",
     "UTF-32BE",
     std::string("\0\0\xFE\xFF", 4),
     "<p>Hallo</p>",
     "utf-8",
     {"Hallo"}},
    {"UTF-8 with mark",
     "UTF-8",
     "\xEF\xBB\xBF",
     "<p>\xC4\x85\xC4\x87</p>",
     "utf-8",
     {"\xC4\x85\xC4\x87"}},
    {"ISO-8859-2",
     "ISO-8859-2",
     "",
     "<meta charset=\"iso-8859-2\"><p>Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 &auml;</p>",
     "iso-8859-2",
     {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xC3\xA4"}},
    {"windows-1251",
     "CP1251",
     "",
     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
     "<p>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 &auml;</p>",
     "windows-1251",
     {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 &auml;"}},
    // Its converter holds the last letter back for a combining mark that may
    // follow.
    {"windows-1258",
     "CP1258",
     "",
     "<meta charset=\"windows-1258\"><p>Xin ch\xC3\xA0o</p>",
     "windows-1258",
     {"Xin ch\xC3\xA0o"}},
    {"KOI8-R",
     "KOI8-R",
     "",
     "<meta charset=koi8-r><p>\xD0\x9C\xD0\xB8\xD1\x80</p>",
     "koi8-r",
     {"\xD0\x9C\xD0\xB8\xD1\x80"}},
    {"Shift_JIS",
     "CP932",
     "",
     "<meta charset=\"Shift_JIS\"><p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E</p>"
     "<img alt=\"\xE8\xA1\xA8\">",
     "shift_jis",
     {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE8\xA1\xA8"}},
    {"EUC-JP",
     "EUC-JP",
     "",
     "<meta charset=\"euc-jp\"><p>\xE6\x97\xA5\xE6\x9C\xAC</p>",
     "euc-jp",
     {"\xE6\x97\xA5\xE6\x9C\xAC"}},
    {"declaring latin1",
     "CP1252",
     "",
     "<meta charset=\"latin1\"><p>M\xC3\xBCller</p>",
     "windows-1252",
     {"M\xC3\xBCller"}},
    // Browsers believe the declaration, and so does the scanner: the UTF-8
    // bytes read as Windows-1252 characters.
    {"a declaration its bytes contradict",
     "UTF-8",
     "",
     "<meta charset=\"windows-1252\"><p>\xC3\xBC</p>",
     "windows-1252",
     {"\xC3\x83\xC2\xBC"}},
};

// The page's bytes back in UTF-8, by iconv.
std::string ReadBack(const std::string& bytes, const EncodedPage& page) {
    return Iconv(std::string_view(bytes).substr(page.mark.size()), "UTF-8", page.iconvName);
}

// Whether the page's encoding has the character.
bool Holds(const EncodedPage& page, const char* utf8) {
    try {
        // The bytes of the contradicting page are read as Windows-1252.
        const bool contradicted = page.encoding == std::string_view("windows-1252");
        Iconv(utf8, contradicted ? "CP1252" : page.iconvName, "UTF-8");
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

TEST(PageEncoding, eachPageReadsItsCharactersAndSavesItsOwnBytes) {
    for (const EncodedPage& page : Pages) {
        SCOPED_TRACE(page.name);
        const std::string bytes = page.mark + Iconv(page.text, page.iconvName, "UTF-8");
        const Document doc = test::LoadBytes(bytes, 3);
        EXPECT_EQ(doc.Encoding.Name(), page.encoding);
        Lines items;
        for (const TTextItem& item : doc.TextItems)
            items.push_back(TextToUtf8(item.Text, doc.Encoding));
        EXPECT_EQ(items, page.items);
        EXPECT_EQ(SaveToBytes(doc), bytes);

        // A changed text, typed as characters: written in the page's
        // encoding, "<" and the table's letters as entities, a character the
        // page's encoding lacks as a reference.
        Document changed = doc;
        changed.TextItems[0].Text = TextFromUtf8("Neu <\xC3\xBC> \xD0\xB6", doc.Encoding);
        const std::string saved = ReadBack(SaveToBytes(changed), page);
        const std::string written = std::string("Neu &lt;") +
                                    (Holds(page, "\xC3\xBC") ? "&uuml;" : "&#252;") + "&gt; " +
                                    (Holds(page, "\xD0\xB6") ? "\xD0\xB6" : "&#1078;");
        EXPECT_NE(saved.find(written), std::string::npos) << saved;
        // Nothing else of the page changed.
        std::string expected = page.text;
        const std::string old = doc.Source.substr(doc.TextItems[0].Begin,
                                                  doc.TextItems[0].End - doc.TextItems[0].Begin);
        const std::string oldUtf8 =
            doc.PageStorage == Storage::Bytes ? ReadBack(page.mark + old, page) : old;
        ASSERT_NE(expected.find(oldUtf8), std::string::npos);
        expected.replace(expected.find(oldUtf8), oldUtf8.size(), written);
        EXPECT_EQ(saved, expected);
    }
}

// One stray byte in a UTF-8 page: the page stays UTF-8, the byte stays as it
// stands, and no letter around it is written as an entity.
TEST(PageEncoding, aStrayByteInAUtf8PageChangesNothingAroundIt) {
    const std::string page = "<meta charset=\"utf-8\"><p>Cze\xC5\x9B\xC4\x87 \xE4\xB8\xAD</p>"
                             "<p>\xA9 2024</p>";
    Document doc = test::LoadBytes(page);
    ASSERT_EQ(doc.Encoding, Encoding::Utf8);
    ASSERT_EQ(doc.TextItems.size(), 2u);
    EXPECT_EQ(doc.TextItems[1].Text, "\xA9 2024");
    EXPECT_EQ(SaveToBytes(doc), page);
    doc.TextItems[0].Text += "!";
    doc.TextItems[1].Text = "\xA9 2025";
    EXPECT_EQ(SaveToBytes(doc), "<meta charset=\"utf-8\"><p>Cze\xC5\x9B\xC4\x87 \xE4\xB8\xAD!</p>"
                                "<p>\xA9 2025</p>");
}

// A page whose bytes are not valid UTF-16 although they look so is read as
// the bytes it is, and saved as they were.
TEST(PageEncoding, brokenUtf16IsKeptAsItsBytes) {
    const std::string page("\xFF\xFE<\0p\0>\0\x00\xD8", 10); // a lone surrogate at the end
    const Document doc = test::LoadBytes(page);
    EXPECT_EQ(doc.Encoding, Encoding::Windows1252);
    EXPECT_EQ(SaveToBytes(doc), page);
}

// A UTF-16 or UTF-32 page whose byte count its units do not divide is read
// up to its last whole unit; the bytes after it stay after the page, in a
// save, a changed save, the page with its language set and the template.
TEST(PageEncoding, bytesAfterTheLastWholeUnitStayAfterThePage) {
    struct Case {
        const char* name;
        const char* iconvName;
        std::string mark;
        Storage form;
        std::string tail;
    };
    const Case cases[] = {
        {"UTF-16LE", "UTF-16LE", "\xFF\xFE", Storage::Utf16LE, "\n"},
        {"UTF-16BE", "UTF-16BE", "\xFE\xFF", Storage::Utf16BE, "\xD8"},
        {"UTF-16LE without a mark", "UTF-16LE", "", Storage::Utf16LE, "x"},
        {"UTF-32LE", "UTF-32LE", std::string("\xFF\xFE\0\0", 4), Storage::Utf32LE, "ab"},
        {"UTF-32BE", "UTF-32BE", std::string("\0\0\xFE\xFF", 4), Storage::Utf32BE,
         std::string("\0\0\0", 3)},
    };
    const auto inForm = [](const Case& c, std::string_view utf8) {
        return c.mark + Iconv(utf8, c.iconvName, "UTF-8") + c.tail;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = inForm(c, "<html><p>Gr\xC3\xBC\xC3\x9F"
                                           "e \xD0\x96</p></html>\n");
        Document doc = test::LoadBytes(page);
        ASSERT_EQ(doc.PageStorage, c.form);
        ASSERT_EQ(test::ItemTexts(doc), Lines{"Gr\xC3\xBC\xC3\x9F"
                                              "e \xD0\x96"});
        EXPECT_EQ(SaveToBytes(doc), page);
        EXPECT_EQ(TemplateFileBytes(doc), inForm(c, "<html><p>%_0_%</p></html>\n"));
        doc.TextItems[0].Text = "Neu";
        EXPECT_EQ(SaveToBytes(doc), inForm(c, "<html><p>Neu</p></html>\n"));
        const std::string path = ::testing::TempDir() + "/ravelto-tail.html";
        ASSERT_TRUE(SaveWithLanguage(doc, path, "de"));
        EXPECT_EQ(ReadFileBytes(path), inForm(c, "<html lang=\"de\"><p>Neu</p></html>\n"));
        std::remove(path.c_str());
    }
}

// The template of a UTF-16 page is UTF-16 and combines into the UTF-16
// page; one that an older version wrote in UTF-8 still combines, into a
// UTF-8 page that reads as the page does.
TEST(PageEncoding, utf16PagesExportUtf16Templates) {
    const std::string page = "\xFF\xFE" + Iconv("<p>Gr\xC3\xBC\xC3\x9F"
                                                "e</p>",
                                                "UTF-16LE", "UTF-8");
    const Document doc = test::LoadBytes(page);
    const std::string templ = TemplateFileBytes(doc);
    EXPECT_EQ(templ, "\xFF\xFE" + Iconv("<p>%_0_%</p>", "UTF-16LE", "UTF-8"));
    const std::vector<std::string> lines = {"<1>" + doc.TextItems[0].Text + "</>"};
    EXPECT_EQ(CombineText(templ, lines),
              "\xFF\xFE" + Iconv("<p>Gr&uuml;&szlig;e</p>", "UTF-16LE", "UTF-8"));
    EXPECT_EQ(CombineText("\xEF\xBB\xBF<p>%_0_%</p>", lines),
              "\xEF\xBB\xBF<p>Gr&uuml;&szlig;e</p>");
}

} // namespace
} // namespace ravelto
