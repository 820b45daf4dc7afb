// ravelto-cli with exchange files from strangers: what the readers refuse
// stops the run before any page is written, with exit status 1 and the
// message; what they read goes where it belongs.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string PoHeader = "msgid \"\"\n"
                             "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// "Next" is a verb on the one page and an adjective on the other: the
// translator split its entry by context, and each place takes its own.
TEST(HostileFilesTest, poContexts_eachPlaceTakesItsOwnEntry_inApplyAndCombine) {
    TempDir dir;
    const std::string a = "<p>Next</p><p>Up</p>\n";
    const std::string b = "<p>Up</p><p>Next</p>\n";
    WriteBytes(dir / "a.html", a);
    WriteBytes(dir / "b.html", b);
    ASSERT_EQ(
        RunCli({"export", "--format", "po", "a.html", "b.html", "out"}, dir.Path(), "mkdir out;")
            .status,
        0);
    WriteBytes(dir / "t.po",
               PoHeader + "#: a.html:1\nmsgctxt \"verb\"\nmsgid \"Next\"\nmsgstr \"Weiter\"\n\n"
                          "#: b.html:2\nmsgctxt \"adjective\"\nmsgid \"Next\"\nmsgstr "
                          "\"N\xc3\xa4"
                          "chste\"\n\n"
                          "#: a.html:2 b.html:1\nmsgid \"Up\"\nmsgstr \"Hoch\"\n");
    const Result combined =
        RunCli({"combine", "--format", "po", "t.po", "out", "new"}, dir.Path(), "mkdir new;");
    ASSERT_EQ(combined.status, 0) << combined.err;
    EXPECT_EQ(ReadBytes(dir / "new/a.html"), "<p>Weiter</p><p>Hoch</p>\n");
    EXPECT_EQ(ReadBytes(dir / "new/b.html"), "<p>Hoch</p><p>N&auml;chste</p>\n");

    const Result applied = RunCli({"apply", "t.po"}, dir.Path());
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(ReadBytes(dir / "a.html"), "<p>Weiter</p><p>Hoch</p>\n");
    EXPECT_EQ(ReadBytes(dir / "b.html"), "<p>Hoch</p><p>N&auml;chste</p>\n");

    // A third page the file does not name has "Next" too: neither context
    // is its translation, so the run stops before writing anything.
    WriteBytes(dir / "a.html", a);
    WriteBytes(dir / "c.html", "<p>Next</p>\n");
    const Result third = RunCli({"apply", "a.html", "c.html", "t.po"}, dir.Path());
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.err, "c.html: its text 1 \"Next\" has two translations, in t.po:6 (msgctxt "
                         "\"verb\") and t.po:11 (msgctxt \"adjective\"), and neither names this "
                         "place\n");
    EXPECT_EQ(ReadBytes(dir / "a.html"), a);
    EXPECT_EQ(ReadBytes(dir / "c.html"), "<p>Next</p>\n");
}

// Every file here is refused by its reader; no page changes, no file is
// left behind, and none of them ends the program with a signal.
TEST(HostileFilesTest, refusedExchangeFiles_leaveEveryPageAsItWas) {
    const std::string xliffHead = "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\">\n"
                                  "<file original=\"a.html\"><body>";
    const std::string xliffTail = "</body></file></xliff>\n";
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"inline elements nested 100,000 deep (SIGSEGV before)", "t.xlf",
         xliffHead + "<trans-unit id=\"1\"><source>One</source><target>" + Repeat("<g>", 100000) +
             "Eins" + Repeat("</g>", 100000) + "</target></trans-unit>" + xliffTail,
         "t.xlf:3: <g> inside <target> is nested deeper than 64 levels\n"},
        {"groups nested 100,000 deep (SIGSEGV before)", "t.xlf",
         xliffHead + Repeat("<group>", 100000) +
             "<trans-unit id=\"1\"><source>One</source><target>Eins</target></trans-unit>" +
             Repeat("</group>", 100000) + xliffTail,
         "t.xlf:3: <group> is nested deeper than 64 levels\n"},
        {"&#0; in a target (it cut the text)", "t.xlf",
         xliffHead +
             "<trans-unit id=\"1\"><source>One</source><target>Ei&#0;ns</target>"
             "</trans-unit>" +
             xliffTail,
         "t.xlf:3: &#0; is no character\n"},
        {"&#1; in a target (it wrote the byte)", "t.xlf",
         xliffHead +
             "<trans-unit id=\"1\"><source>One</source><target>Ei&#1;ns</target>"
             "</trans-unit>" +
             xliffTail,
         "t.xlf:3: <trans-unit id=\"1\"> of a.html: its <target> holds U+0001, a control "
         "character that no page can hold\n"},
        {"\\001 in a msgstr", "t.po", PoHeader + "#: a.html:1\nmsgid \"One\"\nmsgstr \"\\001\"\n",
         "t.po:5: the msgstr of \"One\" holds U+0001, a control character that no page can "
         "hold\n"},
        {"\\0 in a msgstr (it cut the text)", "t.po",
         PoHeader + "#: a.html:1\nmsgid \"One\"\nmsgstr \"Ei\\0ns\"\n",
         "t.po:6: the escape \"\\0\" stands for NUL, which no text can hold\n"},
        {"a text file line that adds a control character", "t.txt", "<1>Ei\x1bns</>\r\n",
         "t.txt:1: the text holds U+001B, a control character that no page can hold\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string page = "<p>One</p>\n";
        WriteBytes(dir / "a.html", page);
        WriteBytes(dir / c.file, c.bytes);
        const Result result = RunCli({"apply", "a.html", c.file}, dir.Path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(ReadBytes(dir / "a.html"), page);
        EXPECT_EQ(EntryCount(dir.Path()), 2u);
    }
}
