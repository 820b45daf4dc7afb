// ravelto-cli keeps a page's bytes and its form through every exchange: a
// combine of many pages writes what the one-page combine writes, every byte
// of the page that is no text included, and a UTF-16 page comes back from
// the text file, PO and XLIFF in UTF-16.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// UTF-8 bytes in another encoding, by iconv.
std::string FromUtf8(const std::string& utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &at, &outLeft), static_cast<std::size_t>(-1)) << to;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The exported exchange file with translations: PO entries' empty msgstr,
// or a <target> after the XLIFF <source>, for the texts named.
std::string Translate(std::string file, const std::vector<std::pair<std::string, std::string>>& to,
                      bool po) {
    for (const auto& [source, target] : to) {
        const std::string from =
            po ? "msgid \"" + source + "\"\nmsgstr \"\"\n" : "<source>" + source + "</source>";
        const std::string into = po ? "msgid \"" + source + "\"\nmsgstr \"" + target + "\"\n"
                                    : from + "<target>" + target + "</target>";
        const std::size_t at = file.find(from);
        EXPECT_NE(at, std::string::npos) << source << " in\n" << file;
        if (at != std::string::npos)
            file.replace(at, from.size(), into);
    }
    return file;
}

// Runs the program; false, with its message, when it fails.
bool Ran(const std::vector<std::string>& args, const std::string& cwd) {
    const Result result = RunCli(args, cwd);
    EXPECT_EQ(result.status, 0) << args.front() << " " << args[1] << ": " << result.err;
    return result.status == 0;
}

} // namespace

// The bytes that are no text come back as they stood, also where they are
// what the template itself uses: the page's own "%_" (which the template
// marks with a byte 0x01) and NUL bytes before, between and after the texts.
TEST(PageFormsTest, siteCombine_writesEveryByteThatIsNoText_asTheOnePageCombine) {
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::pair<std::string, std::string>> translations;
        std::string translated; // the page that the translations give
    };
    const std::vector<Case> cases = {
        {"the page's own %_",
         "<html><body><p>Save 50%_now</p>\n<!-- a %_0_% and %\x01 and %%_ -->\n"
         "<p>Next</p><a href=\"?q=%_1_%\x01%\">%_x</a>\n</body></html>\n",
         {{"Save 50%_now", "Spare 50%_jetzt"}, {"Next", "Weiter"}},
         "<html><body><p>Spare 50%_jetzt</p>\n<!-- a %_0_% and %\x01 and %%_ -->\n"
         "<p>Weiter</p><a href=\"?q=%_1_%\x01%\">%_x</a>\n</body></html>\n"},
        {"NUL bytes after the last text",
         "<html><body><p>One</p><script>\0\0x</script>\0</body></html>\n"s,
         {{"One", "Eins"}},
         "<html><body><p>Eins</p><script>\0\0x</script>\0</body></html>\n"s},
        {"NUL bytes before, between and in texts",
         "\0<html><body><p>One</p><script>\0\0</script><p>Two\0Three</p>\0 tail\n"
         "</body></html>\0\0\n"s,
         {{"One", "Eins"}, {"Two", "Zwei"}, {"tail", "Ende"}},
         "\0<html><body><p>Eins</p><script>\0\0</script><p>Zwei\0Three</p>\0 Ende\n"
         "</body></html>\0\0\n"s},
    };
    for (const Case& c : cases) {
        for (const bool po : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (po ? ", PO" : ", XLIFF"));
            TempDir dir;
            fs::create_directories(dir / "site");
            fs::create_directories(dir / "out");
            fs::create_directories(dir / "dest");
            fs::create_directories(dir / "one");
            WriteBytes(dir / "site/p.html", c.page);
            const std::string format = po ? "po" : "xliff";
            const std::string file = po ? "out/ravelto.po" : "out/ravelto.xlf";
            ASSERT_TRUE(Ran({"export", "--format", format, "site", "out"}, dir.Path()));
            // The texts as they are, then translated.
            ASSERT_TRUE(
                Ran({"combine", "--format", format, file, "out/p.templ", "dest"}, dir.Path()));
            EXPECT_EQ(ReadBytes(dir / "dest/p.html"), c.page);
            WriteBytes(dir / "t", Translate(ReadBytes(dir / file), c.translations, po));
            ASSERT_TRUE(
                Ran({"combine", "--format", format, "t", "out/p.templ", "dest"}, dir.Path()));
            EXPECT_EQ(ReadBytes(dir / "dest/p.html"), c.translated);
            // The one-page combine of the same page writes the same bytes.
            ASSERT_TRUE(Ran({"export", "site/p.html", "one"}, dir.Path()));
            ASSERT_TRUE(Ran({"combine", "one/p.txt", "one/p.templ", "one/p.html"}, dir.Path()));
            EXPECT_EQ(ReadBytes(dir / "one/p.html"), c.page);
        }
    }
}

// Every form, into and out of the page, in UTF-16 of either byte order, with
// or without a byte-order mark, and with an odd byte count: the page that
// comes back is in the same form, its texts the translations; its last odd
// byte, which no UTF-16 character holds, stays as it stood after them. The
// template is in the page's form too; the text, PO and XLIFF files are UTF-8.
TEST(PageFormsTest, utf16Page_keepsItsFormThroughEveryExportApplyAndCombine) {
    struct Encoding {
        const char* name;
        const char* iconv;
        std::string mark;
        std::string odd; // the byte after the last whole character
    };
    const Encoding encodings[] = {
        {"UTF-16LE with a mark", "UTF-16LE", "\xFF\xFE", ""},
        {"UTF-16BE with a mark", "UTF-16BE", "\xFE\xFF", ""},
        {"UTF-16LE without a mark", "UTF-16LE", "", ""},
        {"UTF-16LE, odd byte count", "UTF-16LE", "\xFF\xFE", "\n"},
        {"UTF-16BE, odd byte count", "UTF-16BE", "\xFE\xFF", "X"},
    };
    const std::string page =
        "<html><body><p>Hello</p><p>\xD0\x96\xD0\xB0\xD1\x80-\xD0\xBF\xD1\x82\xD0\xB8\xD1\x86"
        "\xD0\xB0</p></body></html>\n";
    const std::string firebird =
        "\xD0\x96\xD0\xB0\xD1\x80-\xD0\xBF\xD1\x82\xD0\xB8\xD1\x86\xD0\xB0";
    const std::string bird = "\xD0\x9F\xD1\x82\xD0\xB8\xD1\x86\xD0\xB0";
    const std::string translated = "<html><body><p>Hallo</p><p>" + bird + "</p></body></html>\n";
    const std::string templ = "<html><body><p>%_0_%</p><p>%_1_%</p></body></html>\n";
    const std::vector<std::pair<std::string, std::string>> translations = {{"Hello", "Hallo"},
                                                                           {firebird, bird}};
    for (const Encoding& e : encodings) {
        const auto inForm = [&](const std::string& utf8) {
            return e.mark + FromUtf8(utf8, e.iconv) + e.odd;
        };
        for (const std::string format : {"txt", "po", "xliff"}) {
            SCOPED_TRACE(std::string(e.name) + ", " + format);
            TempDir dir;
            fs::create_directories(dir / "out");
            fs::create_directories(dir / "dest");
            WriteBytes(dir / "p.html", inForm(page));
            ASSERT_TRUE(Ran({"export", "--format", format, "p.html", "out"}, dir.Path()));
            EXPECT_EQ(ReadBytes(dir / "out/p.templ"), inForm(templ));

            std::string file;
            if (format == "txt") {
                EXPECT_EQ(ReadBytes(dir / "out/p.txt"),
                          "<1>Hello</>\r\n<2>" + firebird + "</>\r\n");
                file = "t.txt";
                WriteBytes(dir / file, "<1>Hallo</>\r\n<2>" + bird + "</>\r\n");
            } else {
                const bool po = format == "po";
                file = po ? "t.po" : "t.xlf";
                const std::string exported =
                    ReadBytes(dir / (po ? "out/ravelto.po" : "out/ravelto.xlf"));
                WriteBytes(dir / file, Translate(exported, translations, po));
            }

            if (format == "txt")
                ASSERT_TRUE(Ran({"combine", file, "out/p.templ", "dest/p.html"}, dir.Path()));
            else
                ASSERT_TRUE(
                    Ran({"combine", "--format", format, file, "out/p.templ", "dest"}, dir.Path()));
            EXPECT_EQ(ReadBytes(dir / "dest/p.html"), inForm(translated));

            if (format == "txt")
                ASSERT_TRUE(Ran({"apply", "p.html", file}, dir.Path()));
            else
                ASSERT_TRUE(Ran({"apply", file}, dir.Path()));
            EXPECT_EQ(ReadBytes(dir / "p.html"), inForm(translated));
        }
    }
}

// A template tells the page's encoding by its own bytes; one of ASCII alone
// that declares none fits a UTF-8 page and a Windows-1252 one alike, so its
// texts go in as ASCII (references beyond it), and the page reads the same
// in either. A template that tells gets the texts in its encoding.
TEST(PageFormsTest, siteCombine_textsInTheEncodingTheTemplateTells_asciiWhereItTellsNone) {
    struct Case {
        const char* name;
        std::string page;
        std::string translated;
    };
    const std::string text = "Stra\xC3\x9F"
                             "e \xE2\x80\x93 Weg";
    const std::string translation = "Gr\xC3\xBC\xC3\x9F"
                                    "e \xE2\x80\x94 \xE2\x82\xAC \xD0\x96";
    const Case cases[] = {
        {"UTF-8, its only other characters in its texts", "<p>" + text + "</p>\n",
         "<p>Gr&uuml;&szlig;e &#8212; &#8364; &#1046;</p>\n"},
        // A page that tells its encoding takes every character it has as it is.
        {"UTF-8, declared", "<meta charset=\"utf-8\"><p>" + text + "</p>\n",
         "<meta charset=\"utf-8\"><p>" + translation + "</p>\n"},
        {"Windows-1252, declared",
         "<meta charset=\"windows-1252\"><p>Stra\xDF"
         "e \x96 Weg</p>\n",
         "<meta charset=\"windows-1252\"><p>Gr\xFC\xDF"
         "e \x97 \x80 &#1046;</p>\n"},
        {"Windows-1252, by a byte of its own",
         "<!-- \xA9 --><p>Stra\xDF"
         "e \x96 Weg</p>\n",
         "<!-- \xA9 --><p>Gr\xFC\xDF"
         "e \x97 \x80 &#1046;</p>\n"},
    };
    for (const Case& c : cases) {
        for (const bool po : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (po ? ", PO" : ", XLIFF"));
            TempDir dir;
            fs::create_directories(dir / "site");
            fs::create_directories(dir / "out");
            fs::create_directories(dir / "dest");
            WriteBytes(dir / "site/p.html", c.page);
            const std::string format = po ? "po" : "xliff";
            const std::string file = po ? "out/ravelto.po" : "out/ravelto.xlf";
            ASSERT_TRUE(Ran({"export", "--format", format, "site", "out"}, dir.Path()));
            WriteBytes(dir / "t", Translate(ReadBytes(dir / file), {{text, translation}}, po));
            ASSERT_TRUE(
                Ran({"combine", "--format", format, "t", "out/p.templ", "dest"}, dir.Path()));
            EXPECT_EQ(ReadBytes(dir / "dest/p.html"), c.translated);
        }
    }
}
