// Runs the ravelto-cli program itself and looks at its exit status, its
// output and the files it leaves.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The page most tests here start from. It has two texts that can be translated, one in the
// paragraph and one in the alt attribute. The entity, the blanks inside <p> and the CRLF line ends
// are there so that a byte comparison shows whether a run decodes, trims or rewrites them.
const std::string Page = "<html>\r\n<p> Fish &amp; Chips </p>\r\n<img alt=\"Logo\">\r\n</html>\r\n";

} // namespace

TEST(CliTest, versionAndHelp_succeedOnStandardOutput) {
    const Result version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Ravelto 2.1\n");
    EXPECT_EQ(version.err, "");

    const Result help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Each entry is looked up as a piece of the help text, so other lines may change freely. The
    // mask in the last one is a sum of bits: 59 = 32 + 16 + 8 + 2 + 1, which includes the 16 and
    // 32 listed above it and leaves out 4.
    for (const char* command :
         {"export [--tags MASK|--web] DOCUMENT FOLDER",
          "combine [--text-encoding NAME] [--lang CODE] TEXTFILE TEMPLATE\n",
          "apply [--tags MASK|--web] [--text-encoding NAME] [--lang CODE]\n", "  --lang CODE",
          "16  leave out the texts inside elements marked translate=\"no\"", "32  whole sentences",
          "--web        the texts web pages want: --tags 59"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

// A wrong call says first what is wrong with it, then how to call.
TEST(CliTest, wrongCall_exitsWith2AndSaysWhyThenTheUsageAndWritesNothing) {
    // The folder holds p.htm alone. The p.txt, p.templ and o.htm named in the calls are never
    // created, so status 2 also shows that a call is judged before its files are opened; a missing
    // file would give status 1.
    TempDir dir;
    WriteBytes(dir / "p.htm", Page);
    const std::string doc = dir / "p.htm";
    const std::string folder = dir.Path();
    const std::string tags = "--tags takes 0 to 255";
    const std::string lang = "--lang takes a language tag such as de or pt-BR";
    // An option takes the next argument whatever it looks like: in "--tags DOC FOLDER" the
    // document's path is read as the mask and refused, and an option at the very end has no value
    // at all. A mask must be plain decimal from 0 to 255, so "3x", "0x3" and the empty string fail
    // as "256" does. Repeating an option is refused even with the same value.
    const std::pair<std::vector<std::string>, std::string> calls[] = {
        {{}, "no command given"},
        {{"translate", doc, folder}, "unknown command translate"},
        {{"EXPORT", doc, folder}, "unknown command EXPORT"},
        {{"export"}, "export takes DOCUMENT FOLDER, not 0 paths"},
        {{"export", doc}, "export takes DOCUMENT FOLDER, not 1 path"},
        {{"combine", dir / "p.txt", dir / "p.templ", dir / "o.htm", "extra"},
         "combine takes TEXTFILE TEMPLATE DESTINATION, not 4 paths"},
        {{"export", "--tags", doc, folder}, tags},
        {{"export", "--tags", "256", doc, folder}, tags},
        {{"export", "--tags", "-1", doc, folder}, tags},
        {{"export", "--tags", "3x", doc, folder}, tags},
        {{"export", "--tags", "0x3", doc, folder}, tags},
        {{"export", "--tags", "", doc, folder}, tags},
        {{"export", doc, folder, "--tags"}, tags},
        {{"export", "--tags", "3", "--tags", "3", doc, folder}, "--tags given twice"},
        {{"export", "--tag", "3", doc, folder}, "unknown option --tag"},
        {{"combine", dir / "p.txt", dir / "p.templ"},
         "combine takes TEXTFILE TEMPLATE DESTINATION, not 2 paths"},
        {{"combine", "--tags", "3", dir / "p.txt", dir / "p.templ", dir / "o.htm"},
         "combine takes no --tags"},
        {{"apply", doc}, "apply takes DOCUMENT TEXTFILE, not 1 path"},
        {{"apply", "--verbose", doc, dir / "p.txt"}, "unknown option --verbose"},
        {{"apply", "--lang", "de_DE", doc, dir / "p.txt"}, lang},
        {{"apply", "--lang", doc, dir / "p.txt"}, lang},
        {{"apply", doc, dir / "p.txt", "--lang"}, lang},
        {{"combine", "--lang", "de", "--lang", "de", dir / "p.txt", dir / "p.templ", dir / "o.htm"},
         "--lang given twice"},
        {{"export", "--lang", "de", doc, folder}, "export takes no --lang"},
    };
    for (const auto& [call, why] : calls) {
        // The brackets keep an empty argument visible in a failure message, where it shows as
        // "[]".
        std::string shown;
        for (const std::string& arg : call)
            shown += "[" + arg + "] ";
        const Result result = RunCli(call);
        EXPECT_EQ(result.status, 2) << shown;
        // With 0 as its position, rfind tries the start of the string and nowhere else, so this
        // asks whether the error begins with the reason and goes straight on to the usage. The
        // rest of the usage text is left open.
        EXPECT_EQ(result.err.rfind(why + "\nUsage: ravelto-cli export", 0), 0u)
            << shown << result.err;
        EXPECT_EQ(result.out, "") << shown;
    }
    EXPECT_EQ(ReadBytes(doc), Page);
    // One entry is p.htm itself. A template, text file or destination written by one of the calls
    // would raise the count.
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

TEST(CliTest, export_writesTemplateAndTexts) {
    TempDir dir;
    WriteBytes(dir / "p.htm", Page);
    const Result result = RunCli({"export", dir / "p.htm", dir.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    // Placeholders count from 0 while the lines of the text file count from 1, so %_0_% belongs to
    // <1> and %_1_% to <2>. The blanks around the paragraph's text stay in the template and are
    // not part of the item.
    EXPECT_EQ(ReadBytes(dir / "p.templ"),
              "<html>\r\n<p> %_0_% </p>\r\n<img alt=\"%_1_%\">\r\n</html>\r\n");
    // The text file holds the decoded character & and not the entity. Both output files take their
    // name from the document: p.htm gives p.templ and p.txt.
    EXPECT_EQ(ReadBytes(dir / "p.txt"), "<1>Fish & Chips</>\r\n<2>Logo</>\r\n");
    EXPECT_EQ(ReadBytes(dir / "p.htm"), Page);
}

TEST(CliTest, export_tagsMask_choosesWhichTextsAreItems) {
    struct Case {
        std::vector<std::string> option;
        std::string text;
    };
    // On this page, bit 1 selects the paragraph's text and bit 2 the alt text, so 3 gives the same
    // as no option. "002" is read as decimal 2, and a lone alt text is numbered from 1 again. Mask
    // 0 is a valid call that yields no items.
    const Case cases[] = {
        {{}, "<1>Fish & Chips</>\r\n<2>Logo</>\r\n"},
        {{"--tags", "3"}, "<1>Fish & Chips</>\r\n<2>Logo</>\r\n"},
        {{"--tags", "1"}, "<1>Fish & Chips</>\r\n"},
        {{"--tags", "002"}, "<1>Logo</>\r\n"},
        {{"--tags", "0"}, ""},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that a p.txt left by the case before cannot pass for this
        // one's result.
        TempDir dir;
        WriteBytes(dir / "p.htm", Page);
        std::vector<std::string> args = {"export"};
        // The options go between the command and the paths; the first case has none, and then
        // nothing is inserted.
        args.insert(args.end(), c.option.begin(), c.option.end());
        args.push_back(dir / "p.htm");
        args.push_back(dir.Path());
        const Result result = RunCli(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(ReadBytes(dir / "p.txt"), c.text);
    }
}

TEST(CliTest, doubleDash_endsTheOptions) {
    TempDir dir;
    std::filesystem::create_directory(dir / "--out");
    WriteBytes(dir / "--help.htm", Page);
    const Result result =
        RunCli({"export", "--tags", "1", "--", dir / "--help.htm", dir / "--out"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    // The document's name is carried over with its dashes, and the mask given before the "--"
    // still counts: with bit 1 alone the alt text is missing here.
    EXPECT_EQ(ReadBytes(dir / "--out/--help.txt"), "<1>Fish & Chips</>\r\n");
}

TEST(CliTest, combine_takesTextFileThenTemplateThenDestination) {
    TempDir dir;
    WriteBytes(dir / "p.templ", "<p>\r\n%_0_%\r\n</p>\r\n");
    // The text file has no byte-order mark and no encoding is named. Its bytes FC and DF are ü and
    // ß in Windows-1252, and the destination gets them as named entities, with the bare & escaped
    // as well.
    WriteBytes(dir / "p.txt", "<1>Hallo & Tsch\xfc\xdf</>\r\n");
    const Result result = RunCli({"combine", dir / "p.txt", dir / "p.templ", dir / "out.html"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(ReadBytes(dir / "out.html"), "<p>\r\nHallo &amp; Tsch&uuml;&szlig;\r\n</p>\r\n");
}

TEST(CliTest, apply_rewritesTheDocumentWithTheTranslations) {
    TempDir dir;
    WriteBytes(dir / "p.htm", Page);
    // Two edge cases in one file: runs of blanks inside a translation shrink to one, and a
    // translation of nothing but blanks leaves the page's own text, here "Logo", in place. The
    // bare LF line ends are accepted and do not spread to the page, which keeps its CRLF.
    WriteBytes(dir / "p.txt", "<1>Fisch  &  Pommes</>\n<2>   </>\n");
    const Result result = RunCli({"apply", dir / "p.htm", dir / "p.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(ReadBytes(dir / "p.htm"),
              "<html>\r\n<p> Fisch &amp; Pommes </p>\r\n<img alt=\"Logo\">\r\n</html>\r\n");
}

TEST(CliTest, exportThenApply_roundTripsAnUnchangedTextFile) {
    TempDir dir;
    WriteBytes(dir / "p.htm", Page);
    // Apply is given no template, so it has to find the texts in the page again. The mask must
    // therefore be the same in both calls, or the numbers in p.txt would stand for other texts.
    // The assertion stops the test here because apply needs the p.txt that export writes.
    ASSERT_EQ(RunCli({"export", "--tags", "7", dir / "p.htm", dir.Path()}).status, 0);
    const Result result = RunCli({"apply", "--tags", "7", dir / "p.htm", dir / "p.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir / "p.htm"), Page);
}

TEST(CliTest, failure_exitsWith1AndTheMessageAndLeavesEveryFile) {
    struct Case {
        const char* name;
        std::vector<std::string> args; // "@" stands for the folder
        std::string message;           // "@" stands for the folder; a line on stderr
    };
    // Where both input files of combine are missing, the template is the one reported, although
    // the text file comes first on the command line. Too few lines are noticed by both commands
    // but worded differently: combine runs past the end of the list, while apply compares the
    // number of lines with the number of texts in the page.
    const Case cases[] = {
        {"export of a missing document", {"export", "@/none.htm", "@"}, CannotOpen("@/none.htm")},
        {"export into a folder below a file",
         {"export", "@/p.htm", "@/p.txt/none"},
         "cannot create the folder @/p.txt/none: Not a directory"},
        {"export with a folder in the template's place",
         {"export", "@/p.htm", "@/sub"},
         CannotCreate("@/sub/p.templ")},
        {"combine without its template",
         {"combine", "@/p.txt", "@/none.templ", "@/out.html"},
         CannotOpen("@/none.templ")},
        {"combine without its text file",
         {"combine", "@/none.txt", "@/p.templ", "@/out.html"},
         CannotOpen("@/none.txt")},
        {"combine with both missing",
         {"combine", "@/none.txt", "@/none.templ", "@/out.html"},
         CannotOpen("@/none.templ")},
        {"combine with too few text lines",
         {"combine", "@/short.txt", "@/p.templ", "@/out.html"},
         "the list index exceeds its maximum (1)"},
        {"combine into a folder",
         {"combine", "@/p.txt", "@/p.templ", "@/sub"},
         CannotCreate("@/sub")},
        {"apply of a missing document",
         {"apply", "@/none.htm", "@/p.txt"},
         CannotOpen("@/none.htm")},
        {"apply of a missing text file",
         {"apply", "@/p.htm", "@/none.txt"},
         CannotOpen("@/none.txt")},
        {"apply with too few text lines",
         {"apply", "@/p.htm", "@/short.txt"},
         "the text file @/short.txt has 1 line(s), but the page has 2 text(s)"},
    };
    // Two placeholders need two lines: p.txt has them, and short.txt stops after the first, which
    // makes combine fail part of the way through the template.
    const std::string templ = "<p>\r\n%_0_%\r\n%_1_%\r\n";
    const std::string text = "<1>Eins</>\r\n<2>Zwei</>\r\n";
    const std::string shortText = "<1>Eins</>\r\n";
    // The destination exists before combine runs, so a failing call that had already emptied or
    // replaced it would be seen.
    const std::string earlier = "earlier result\r\n";
    for (const Case& c : cases) {
        TempDir dir;
        // Puts the folder's path in for each "@", searching from the start again after each
        // replacement. The path itself must therefore contain no "@", or the loop would not end.
        const auto place = [&](std::string s) {
            for (std::size_t at; (at = s.find('@')) != std::string::npos;)
                s.replace(at, 1, dir.Path());
            return s;
        };
        WriteBytes(dir / "p.htm", Page);
        WriteBytes(dir / "p.templ", templ);
        WriteBytes(dir / "p.txt", text);
        WriteBytes(dir / "short.txt", shortText);
        WriteBytes(dir / "out.html", earlier);
        // A folder named p.templ stands where export wants to write its template, so creating that
        // file fails even for a user with full rights.
        std::filesystem::create_directories(dir / "sub/p.templ");
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(place(arg));

        const Result result = RunCli(args);

        EXPECT_EQ(result.status, 1) << c.name;
        // The whole of standard error is compared: one message and a line end, without the usage
        // text that follows a wrong call.
        EXPECT_EQ(result.err, place(c.message) + "\n") << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(ReadBytes(dir / "p.htm"), Page) << c.name;
        EXPECT_EQ(ReadBytes(dir / "p.templ"), templ) << c.name;
        EXPECT_EQ(ReadBytes(dir / "p.txt"), text) << c.name;
        EXPECT_EQ(ReadBytes(dir / "short.txt"), shortText) << c.name;
        EXPECT_EQ(ReadBytes(dir / "out.html"), earlier) << c.name;
        // The six entries are p.htm, p.templ, p.txt, short.txt, out.html and sub. A temporary file
        // left behind, or a new destination, would make it more.
        EXPECT_EQ(EntryCount(dir.Path()), 6u) << c.name;
        // sub holds just the folder p.templ, so the failed export may not leave its text file
        // there without the template.
        EXPECT_EQ(EntryCount(dir / "sub"), 1u) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir / "sub/p.templ")) << c.name;
    }
}

// A text file goes in in the page's encoding: a byte-order mark or
// --text-encoding names the file's own, which is converted; bytes that are
// not valid in the encoding they are read in are refused, nothing written.
TEST(CliTest, apply_textFilesInTheirOwnEncodings) {
    // This page declares no encoding and is taken as Windows-1252; the next one declares UTF-8.
    // Both are plain ASCII, so bytes beyond it in a result come from the text file.
    const std::string latin = "<p>Size</p>\n";
    const std::string utf8 = "<meta charset=\"utf-8\"><p>Size</p>\n";
    struct Case {
        const char* name;
        std::string page;
        std::string text;
        std::vector<std::string> option;
        int status;
        std::string result; // the page afterwards
    };
    // Letters with a named entity are written as one. The euro sign goes in as the page's own byte
    // 80, and Ł, which Windows-1252 lacks, becomes &#321; (hex 141). The literals are split before
    // "e" because a hex escape would take that letter as another digit. The UTF-16 text holds zero
    // bytes, so its length is given: 2 for the mark and 14 for seven characters.
    const Case cases[] = {
        {"UTF-8 mark, Windows-1252 page",
         latin,
         "\xEF\xBB\xBF<1>Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC</>\n",
         {},
         0,
         "<p>Gr&ouml;&szlig;e \x80</p>\n"},
        {"named UTF-8, Windows-1252 page",
         latin,
         "<1>Gr\xC3\xB6\xC3\x9F"
         "e \xC5\x81</>\n",
         {"--text-encoding", "UTF-8"},
         0,
         "<p>Gr&ouml;&szlig;e &#321;</p>\n"},
        {"UTF-16 mark, UTF-8 page",
         utf8,
         std::string("\xFF\xFE<\0001\0>\0\xF6\0<\0/\0>\0", 16),
         {},
         0,
         "<meta charset=\"utf-8\"><p>&ouml;</p>\n"},
        {"named windows-1252, UTF-8 page",
         utf8,
         "<1>Gr\xF6\xDF"
         "e</>\n",
         {"--text-encoding", "latin1"},
         0,
         "<meta charset=\"utf-8\"><p>Gr&ouml;&szlig;e</p>\n"},
        {"Windows-1252 bytes read as UTF-8",
         utf8,
         "<1>Gr\xF6\xDF"
         "e</>\n",
         {},
         1,
         utf8},
        {"named UTF-8, bytes that are not",
         latin,
         "<1>Gr\xF6\xDF"
         "e</>\n",
         {"--text-encoding", "utf-8"},
         1,
         latin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "p.htm", c.page);
        WriteBytes(dir / "p.txt", c.text);
        std::vector<std::string> args = {"apply"};
        args.insert(args.end(), c.option.begin(), c.option.end());
        args.push_back(dir / "p.htm");
        args.push_back(dir / "p.txt");
        const Result result = RunCli(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        // In the two cases with status 1 the expected result is the page itself, so this also
        // checks that a refused text file changes nothing.
        EXPECT_EQ(ReadBytes(dir / "p.htm"), c.result);
        if (c.status == 1) {
            EXPECT_NE(result.err.find("the file " + (dir / "p.txt") + " is not encoded in"),
                      std::string::npos)
                << result.err;
        }
    }
    // An encoding browsers do not know is a wrong call.
    TempDir dir;
    // Page and text file are both usable here, which leaves the encoding's name as the sole reason
    // for status 2.
    WriteBytes(dir / "p.htm", latin);
    WriteBytes(dir / "p.txt", "<1>x</>\n");
    EXPECT_EQ(RunCli({"apply", "--text-encoding", "klingon", dir / "p.htm", dir / "p.txt"}).status,
              2);
    EXPECT_EQ(ReadBytes(dir / "p.htm"), latin);
}

// Export says which encoding it read a page in, where it is neither UTF-8
// nor Windows-1252; a UTF-16 page's files are UTF-8.
TEST(CliTest, export_tellsALegacyOrUtf16Encoding) {
    TempDir dir;
    WriteBytes(dir / "k.htm", "<meta charset=\"koi8-r\"><p>\xED\xC9\xD2</p>");
    Result result = RunCli({"export", dir / "k.htm", dir.Path()});
    EXPECT_EQ(result.status, 0);
    // The note goes to standard error while the status stays 0, so a caller must not take output
    // there for a failure.
    EXPECT_EQ(result.err, "ravelto-cli: " + (dir / "k.htm") + " is read as koi8-r\n");
    // The Cyrillic bytes come out as they went in: the text file of a koi8-r page stays in koi8-r.
    EXPECT_EQ(ReadBytes(dir / "k.txt"), "<1>\xED\xC9\xD2</>\r\n");

    // The length is given because the string holds zero bytes: 2 for the mark and 2 for each of
    // the four characters.
    WriteBytes(dir / "u.htm", std::string("\xFF\xFE<\0p\0>\0\xFC\0", 10));
    result = RunCli({"export", dir / "u.htm", dir.Path()});
    EXPECT_EQ(result.err, "ravelto-cli: " + (dir / "u.htm") + " is read as utf-16le\n");
    EXPECT_EQ(ReadBytes(dir / "u.txt"), "<1>\xC3\xBC</>\r\n");
    // Unlike the text file, the template stays in UTF-16 with its mark, and the placeholder is
    // written in two-byte units too: 2 + 3 * 2 + 5 * 2 = 18 bytes. The literal is split before the
    // digit so that it is not read as part of the octal escape.
    EXPECT_EQ(ReadBytes(dir / "u.templ"), std::string("\xFF\xFE<\0p\0>\0%\0_\0"
                                                      "0\0_\0%\0",
                                                      18));

    WriteBytes(dir / "w.htm", Page);
    EXPECT_EQ(RunCli({"export", dir / "w.htm", dir.Path()}).err, "");
}

TEST(CliTest, exportTags27_takesAttributeTextsAndSkipsMarkedOnes) {
    TempDir dir;
    // The mask is 16 + 8 + 2 + 1 = 27. The three attributes are quoted in three ways: double
    // quotes, single quotes and none.
    WriteBytes(dir / "p.htm",
               "<a title=\"Home page\">Home</a> <code class=\"notranslate\">os.open</code>"
               " <input type=search placeholder='Search' aria-label=Find>\n");
    const Result result = RunCli({"export", "--tags", "27", dir / "p.htm", dir.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir / "p.txt"),
              "<1>Home page</>\r\n<2>Home</>\r\n<3>Search</>\r\n<4>Find</>\r\n");
    // Each attribute keeps its own style of quotes around the placeholder. The notranslate element
    // stays as it was and takes no number, so the search box goes on with %_2_%.
    EXPECT_EQ(ReadBytes(dir / "p.templ"),
              "<a title=\"%_0_%\">%_1_%</a> <code class=\"notranslate\">os.open</code>"
              " <input type=search placeholder='%_2_%' aria-label=%_3_%>\n");
}

// --lang: the written page's <html> tag gets the language, by apply and by
// combine; a page without the tag is written as it is, with a warning.
TEST(CliTest, applyAndCombine_lang_setTheWrittenPagesLanguage) {
    struct Case {
        const char* name;
        std::string page;
        std::string written; // with the text "Hallo"
        bool warns;
    };
    // An existing lang is replaced and a missing one added; xml:lang is changed along with lang
    // where both are present. In the last case the lang of <p> must stay "en", because the option
    // is about the <html> tag alone.
    const Case cases[] = {
        {"with lang", "<html lang=\"en\">\n<p>Hello</p>\n</html>\n",
         "<html lang=\"de\">\n<p>Hallo</p>\n</html>\n", false},
        {"without lang", "<!DOCTYPE html>\n<html><p>Hello</p></html>",
         "<!DOCTYPE html>\n<html lang=\"de\"><p>Hallo</p></html>", false},
        {"with xml:lang",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\"><p>Hello</p>",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"de\" lang=\"de\"><p>Hallo</p>",
         false},
        {"without <html>", "<p lang=en>Hello</p>\n", "<p lang=en>Hallo</p>\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "p.htm", c.page);
        // This makes the p.templ that combine reads below. It has to run before apply, which
        // overwrites p.htm with the translation.
        ASSERT_EQ(RunCli({"export", dir / "p.htm", dir.Path()}).status, 0);
        WriteBytes(dir / "de.txt", "<1>Hallo</>\r\n");
        const std::string warning =
            c.warns ? "ravelto-cli: @ has no <html> tag; its language is not set\n" : "";
        // Fills in the file that was written, which differs between the commands: combine names
        // its destination, apply the document. An empty warning has no "@" and stays empty, so the
        // same comparison covers the cases that must be silent.
        const auto warned = [&](const std::string& path) {
            std::string text = warning;
            if (const std::size_t at = text.find('@'); at != std::string::npos)
                text.replace(at, 1, path);
            return text;
        };

        Result result =
            RunCli({"combine", "--lang", "de", dir / "de.txt", dir / "p.templ", dir / "c.htm"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, warned(dir / "c.htm"));
        EXPECT_EQ(ReadBytes(dir / "c.htm"), c.written);

        result = RunCli({"apply", "--lang", "de", dir / "p.htm", dir / "de.txt"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, warned(dir / "p.htm"));
        EXPECT_EQ(ReadBytes(dir / "p.htm"), c.written);
    }
}

// A UTF-16 page is written back in UTF-16 with its language.
TEST(CliTest, apply_lang_utf16PageStaysUtf16) {
    // Builds little-endian UTF-16 with its mark by adding a zero byte after each character. That
    // is right for ASCII input only.
    const auto utf16 = [](const std::string& ascii) {
        std::string bytes = "\xFF\xFE";
        for (const char c : ascii) {
            bytes += c;
            bytes += '\0';
        }
        return bytes;
    };
    TempDir dir;
    WriteBytes(dir / "p.htm", utf16("<html lang=\"en\"><p>Hello</p></html>"));
    WriteBytes(dir / "de.txt", "<1>Hallo</>\r\n");
    // The new tag is longer than the old one ("pt-BR" for "en"), so the rest of the page has to
    // move and cannot be patched in place.
    const Result result = RunCli({"apply", "--lang", "pt-BR", dir / "p.htm", dir / "de.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir / "p.htm"), utf16("<html lang=\"pt-BR\"><p>Hallo</p></html>"));
}
