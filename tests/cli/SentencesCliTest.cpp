/*
 * Runs the command-line program on small pages whose sentences contain inline tags, and checks
 * that a sentence travels as one text with numbered placeholders in place of those tags. The tests
 * go through the text file, PO and XLIFF in turn: export the page, compare or validate the
 * exchange file, put in a translation, write it back and compare the page's bytes. The
 * translations move the placeholders around, so the number has to lead back to the right tag and
 * its attributes. A translation that lacks a placeholder must end with status 1 and change
 * nothing. The steps within a test share one temporary directory, so later runs depend on what
 * earlier ones wrote or left alone.
 */
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace ravelto {
namespace {

// English messages, whatever the machine's locale.
const std::string English = "env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8";

const std::string Page = "<html><body>\n"
                         "<p>To retrieve data from a table, the table is\n"
                         "<code class=\"literal\">queried</code>. An <acronym "
                         "class='acronym'>SQL</acronym> statement is used.</p>\n"
                         "<p>Next</p>\n"
                         "</body></html>\n";
// Numbers follow the order of the tags in the page, code first and acronym second. The line break
// inside the page's sentence becomes a blank.
const std::string Sentence =
    "To retrieve data from a table, the table is <c1>queried</c1>. An <acronym2>SQL</acronym2> "
    "statement is used.";
// Placeholder 2 stands before placeholder 1 here, so restoring tags by position instead of by
// number would swap code and acronym.
const std::string German = "Um Daten zu holen, wird eine <acronym2>SQL</acronym2>-Anweisung "
                           "benutzt und die Tabelle <c1>abgefragt</c1>.";
// Only the sentence is translated; "Next" stays because the PO test leaves its msgstr empty.
const std::string Written = "<html><body>\n"
                            "<p>Um Daten zu holen, wird eine <acronym "
                            "class='acronym'>SQL</acronym>-Anweisung benutzt und die Tabelle "
                            "<code class=\"literal\">abgefragt</code>.</p>\n"
                            "<p>Next</p>\n"
                            "</body></html>\n";

TEST(SentencesCliTest, textFile_carriesTheSentence_andAWrongTranslationIsRefused) {
    TempDir dir;
    WriteBytes(dir / "p.html", Page);
    ASSERT_EQ(RunCli({"export", "--web", "p.html", "out"}, dir.Path()).status, 0);
    EXPECT_EQ(ReadBytes(dir / "out/p.txt"), "<1>" + Sentence + "</>\r\n<2>Next</>\r\n");
    // Unchanged: the page's bytes.
    Result result = RunCli({"apply", "--tags", "59", "p.html", "out/p.txt"}, dir.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir / "p.html"), Page);

    WriteBytes(dir / "de.txt", "<1>" + German + "</>\r\n<2>Weiter</>\r\n");
    // Cuts the sentence before c1 and adds the bare word, so the pair c1 is gone while acronym2 is
    // still there. The message must therefore name c1 alone.
    const std::string broken = German.substr(0, German.find("<c1>")) + "abgefragt.";
    WriteBytes(dir / "broken.txt", "<1>" + broken + "</>\r\n<2>Weiter</>\r\n");
    result = RunCli({"apply", "--web", "p.html", "broken.txt"}, dir.Path(), English);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "text 1: <c1> is missing\n");
    // The refused apply must leave the page whole, also for the second text, whose translation is
    // valid. The last apply below starts from this same page.
    EXPECT_EQ(ReadBytes(dir / "p.html"), Page);
    result = RunCli({"combine", "broken.txt", "out/p.templ", "de.html"}, dir.Path(), English);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "text 1: <c1> is missing\n");
    // Has to come before the next combine, which writes a file of this name.
    EXPECT_FALSE(std::filesystem::exists(dir / "de.html"));

    const std::string done = std::string(Written).replace(Written.find("Next"), 4, "Weiter");
    result = RunCli({"combine", "de.txt", "out/p.templ", "de.html"}, dir.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir / "de.html"), done);
    result = RunCli({"apply", "--web", "p.html", "de.txt"}, dir.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir / "p.html"), done);
}

TEST(SentencesCliTest, po_holdsThePlaceholders_msgfmtAndPocountReadIt_andApplyWritesTheTags) {
    TempDir dir;
    WriteBytes(dir / "p.html", Page);
    ASSERT_EQ(RunCli({"export", "--web", "--format", "po", "p.html", "out"}, dir.Path()).status, 0);
    const std::string po = ReadBytes(dir / "out/ravelto.po");
    EXPECT_NE(po.find("<c1>queried</c1>"), std::string::npos) << po;
    // The shell also gives a status other than 0 when the tool is not installed, so the test needs
    // msgfmt and pocount on the machine.
    EXPECT_EQ(Shell("msgfmt --check -o /dev/null out/ravelto.po", dir.Path()).status, 0);
    EXPECT_EQ(Shell("pocount out/ravelto.po", dir.Path()).status, 0);
    // The translator's msgstr, typed on one line.
    const Result filled =
        Shell("python3 -c \"import sys,re; s=open('out/ravelto.po').read(); "
              "i=s.index('msgstr \\\"\\\"', s.index('retrieve')); "
              "open('de.po','w').write(s[:i]+'msgstr \\\"'+sys.argv[1]+'\\\"'+s[i+9:])\" " +
                  Quoted(German),
              dir.Path());
    // The script searches from "retrieve" onwards to pass over the header's own empty msgstr, then
    // skips the 9 characters of the empty entry. It fails if either is not found. The German text
    // goes in unescaped, which works because it has no double quote or backslash.
    ASSERT_EQ(filled.status, 0) << filled.err;
    EXPECT_EQ(Shell("msgfmt --check -o /dev/null de.po", dir.Path()).status, 0);
    const Result result = RunCli({"apply", "de.po"}, dir.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir / "p.html"), Written);
}

TEST(SentencesCliTest, xliff_writesGAndX_xmllintAndXliff2poReadIt_andTheTagsComeBack) {
    TempDir dir;
    WriteBytes(dir / "p.html", "<p>Press <kbd>Enter</kbd> or<br>wait <img src=\"w.png\" "
                               "alt=\"a clock\"> here.</p>\n");
    ASSERT_EQ(RunCli({"export", "--web", "--format", "xliff", "p.html", "out"}, dir.Path()).status,
              0);
    const std::string xliff = ReadBytes(dir / "out/ravelto.xlf");
    // A tag with content becomes g, one without becomes x, and both kinds share one count: 1, 2,
    // 3.
    const std::string source = "<source>Press <g id=\"1\" ctype=\"x-code\">Enter</g> or<x id=\"2\" "
                               "ctype=\"lb\" />wait <x id=\"3\" ctype=\"image\" /> here.</source>";
    EXPECT_NE(xliff.find(source), std::string::npos) << xliff;
    EXPECT_EQ(Shell("xmllint --noout out/ravelto.xlf", dir.Path()).status, 0);
    const Result converted = Shell("xliff2po out/ravelto.xlf out.po", dir.Path());
    EXPECT_EQ(converted.status, 0) << converted.err;
    // The converter keeps the words inside g without its tag. The search stops before the line
    // break's placeholder.
    EXPECT_NE(ReadBytes(dir / "out.po").find("Press Enter or"), std::string::npos);
    EXPECT_EQ(Shell("pocount out/ravelto.xlf", dir.Path()).status, 0);

    // Works on a copy, so both targets below start from the untranslated export. The 9 is the
    // length of the closing source tag, which puts the target right behind it.
    const auto withTarget = [&](const std::string& target) {
        std::string file = xliff;
        file.insert(file.find("</source>") + 9, "<target>" + target + "</target>");
        return file;
    };
    WriteBytes(dir / "broken.xlf", withTarget("Hier <x id=\"3\" ctype=\"image\"/> warten oder "
                                              "<g id=\"1\" ctype=\"x-code\">Enter</g> dr\xC3\xBC"
                                              "cken."));
    Result result = RunCli({"apply", "broken.xlf"}, dir.Path(), English);
    EXPECT_EQ(result.status, 1);
    // The message names the placeholder br2, in the notation of the text file, although the XLIFF
    // file holds it as an x with id 2.
    EXPECT_EQ(result.err, "text 1: <br2/> is missing\n");
    WriteBytes(dir / "de.xlf", withTarget("Hier <x id=\"3\" ctype=\"image\"/> warten<x id=\"2\" "
                                          "ctype=\"lb\"/>oder <g id=\"1\" "
                                          "ctype=\"x-code\">Enter</g> &lt;dr\xC3\xBC"
                                          "cken&gt;."));
    EXPECT_EQ(Shell("xmllint --noout de.xlf", dir.Path()).status, 0);
    result = RunCli({"apply", "de.xlf"}, dir.Path());
    EXPECT_EQ(result.status, 0) << result.err;
    // The placeholders come back in the order 3, 2, 1 with their attributes. The escaped angle
    // brackets of the target are text, so they return as references and not as a tag.
    EXPECT_EQ(ReadBytes(dir / "p.html"), "<p>Hier <img src=\"w.png\" alt=\"a clock\"> "
                                         "warten<br>oder <kbd>Enter</kbd> &lt;dr&uuml;cken&gt;."
                                         "</p>\n");
}

} // namespace
} // namespace ravelto
