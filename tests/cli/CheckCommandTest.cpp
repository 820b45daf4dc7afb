// ravelto-cli check over PO and XLIFF files and translated pages.
#include "CliSupport.h"

#include <gtest/gtest.h>

namespace {

// An environment in which the program speaks English and keeps no personal
// word list of the user's.
std::string Environment(const TempDir& home) {
    // The value becomes shell text, so the path goes through Quoted. The data folder lies inside
    // the test's own temporary directory, which keeps the result independent of whoever runs the
    // test.
    return std::string(EnglishEnvironment) + " XDG_DATA_HOME=" + Quoted(home / "data");
}

// A PO file whose entries each fail one check (the glossary's "file" too),
// but one fuzzy entry and one untranslated one, which are not checked.
constexpr const char* Faults = R"PO(msgid ""
msgstr ""
"Language: de\n"
"Content-Type: text/plain; charset=UTF-8\n"
"X-Ravelto-Tags: 33\n"

msgid "Version 15 is out."
msgstr "Version 51 ist erschienen."

msgid "Saved."
msgstr "Gespeichert"

msgid "Name"
msgstr " Name"

msgid "Window"
msgstr "Window"

msgid "Open the door"
msgstr "Die Tür öffnen öffnen"

msgid "Size (in bytes)"
msgstr "Größe (in Bytes"

msgid "See https://example.org/help"
msgstr "Siehe https://example.org/hilfe"

msgid "Press <c1>OK</c1>"
msgstr "Drücken Sie <c1>OK"

msgid "The door was closed"
msgstr "Die Tür wurde geschlosen"

msgid "Delete the file"
msgstr "Das Dokument löschen"

#, fuzzy
msgid "Version 2"
msgstr "Version 3"

msgid "Untranslated"
msgstr ""
)PO";

constexpr const char* Expected =
    "f.po:7: numbers: the number 15 of the original is missing\n"
    "f.po:7: numbers: the number 51 is not in the original\n"
    "f.po:10: ends: the original ends with \".\", the translation does not\n"
    "f.po:13: blanks: the translation begins with a blank the original does not have\n"
    "f.po:16: unchanged: the translation is the original unchanged\n"
    "f.po:19: doubled: the word \u00f6ffnen stands twice in a row\n"
    "f.po:22: brackets: the brackets ( ) do not match\n"
    "f.po:25: urls: the URL https://example.org/help of the original is missing or changed\n"
    "f.po:28: tags: </c1> is missing\n"
    "f.po:31: spelling: geschlosen is not in the dictionary\n"
    "f.po:34: terms: the term file is not translated as Datei\n";

TEST(CheckCommandTest, poWithOneOfEachFault_printsExactlyThoseLinesAndExits1) {
    TempDir dir;
    WriteBytes(dir / "f.po", Faults);
    WriteBytes(dir / "g.csv", "file,Datei\n");
    // The files are named relative to the working directory passed as the second argument, so the
    // output says f.po and can be compared with a constant instead of a changing temporary path.
    const Result result =
        RunCli({"check", "--glossary", "g.csv", "f.po"}, dir.Path(), {}, Environment(dir));
    EXPECT_EQ(result.out, Expected);
    // This also requires an installed German dictionary: without one the program prints a notice
    // on stderr, and the spelling line of Expected could not appear.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);

    // --checks takes a few of them; --fuzzy takes the fuzzy entry too.
    const Result some = RunCli({"check", "--checks", "numbers,ends", "--fuzzy", "f.po"}, dir.Path(),
                               {}, Environment(dir));
    // The fuzzy entry is reported at 38, the line of its msgid, not at 37 where the "#, fuzzy"
    // mark stands. Its 2 turned into 3 yields two lines, just as 15 and 51 do.
    EXPECT_EQ(some.out, "f.po:7: numbers: the number 15 of the original is missing\n"
                        "f.po:7: numbers: the number 51 is not in the original\n"
                        "f.po:10: ends: the original ends with \".\", the translation does not\n"
                        "f.po:38: numbers: the number 2 of the original is missing\n"
                        "f.po:38: numbers: the number 3 is not in the original\n");
    EXPECT_EQ(some.status, 1);
}

// The file covers entries that must stay silent: a matching number and full stop, a plural whose
// two forms both keep %d, and an empty msgstr, which counts as untranslated rather than faulty.
TEST(CheckCommandTest, cleanPo_printsNothingAndExits0) {
    TempDir dir;
    WriteBytes(dir / "c.po",
               "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n"
               "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "msgid \"Version 15 is out.\"\nmsgstr \"Version 15 ist erschienen.\"\n\n"
               "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
               "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n\n"
               "msgid \"Not yet\"\nmsgstr \"\"\n");
    const Result result = RunCli({"check", "c.po"}, dir.Path(), {}, Environment(dir));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const Result json =
        RunCli({"check", "--format", "json", "c.po"}, dir.Path(), {}, Environment(dir));
    // With no findings the JSON form still prints an empty array, where the text form prints
    // nothing, so a reader can parse the output in either case.
    EXPECT_EQ(json.out, "[]\n");
    EXPECT_EQ(json.status, 0);
}

TEST(CheckCommandTest, json_isOneArrayThatParsesWithEveryFinding) {
    TempDir dir;
    WriteBytes(dir / "f.po", Faults);
    WriteBytes(dir / "g.csv", "file,Datei\n");
    const Result result = RunCli({"check", "--format", "json", "--glossary", "g.csv", "f.po"},
                                 dir.Path(), {}, Environment(dir));
    EXPECT_EQ(result.status, 1);
    // The JSON reaches Python through a file, so only the path has to be quoted for the shell. The
    // script itself stands in single quotes and therefore must not contain one.
    WriteBytes(dir / "out.json", result.out);
    // Python reads it back: one line per finding in the form of the text output.
    const Result parsed = Shell("python3 -c 'import json,sys\n"
                                "for f in json.load(open(sys.argv[1])):\n"
                                "    print(\"%s:%d: %s: %s\" % (f[\"file\"], f[\"line\"], "
                                "f[\"check\"], f[\"message\"]))' " +
                                Quoted(dir / "out.json"));
    // Python exits with a non-zero status if the JSON does not parse, if a key is missing, or if
    // "line" is a string, since %d accepts only a number. Its traceback is then shown from stderr.
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    // Comparing with the same constant as the text test ties both formats to the same findings in
    // the same order.
    EXPECT_EQ(parsed.out, Expected);
    // Quotes, backslashes and control characters are escaped.
    WriteBytes(dir / "q.po",
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "msgid \"Say \\\"a\\\\b\\\"\\tnow\"\nmsgstr \"Say \\\"a\\\\b\\\"\\tnow\"\n");
    const Result quoted =
        RunCli({"check", "--format", "json", "q.po"}, dir.Path(), {}, Environment(dir));
    EXPECT_EQ(quoted.out,
              "[\n {\"file\": \"q.po\", \"line\": 4, \"check\": \"unchanged\", \"message\": "
              "\"the translation is the original unchanged\"}\n]\n");
    WriteBytes(dir / "q.json", quoted.out);
    EXPECT_EQ(Shell("python3 -m json.tool " + Quoted(dir / "q.json")).status, 0);
}

TEST(CheckCommandTest, xliff_andPagesAgainstTheirExport) {
    TempDir dir;
    WriteBytes(dir / "t.xlf", R"(<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
  <file original="p.html" datatype="html" source-language="en" target-language="fr">
    <body>
      <trans-unit id="1">
        <source>Delete it?</source>
        <target>Le supprimer.</target>
      </trans-unit>
      <trans-unit id="2">
        <source>Open</source>
        <target>Ouvrir</target>
      </trans-unit>
    </body>
  </file>
</xliff>
)");
    const Result xliff = RunCli({"check", "t.xlf"}, dir.Path(), {}, Environment(dir));
    EXPECT_EQ(xliff.out, "t.xlf:5: ends: the original ends with \"?\", the translation does not\n");
    EXPECT_EQ(xliff.status, 1);

    // A page exported, then translated where it stands.
    WriteBytes(dir / "p.html",
               "<html><body>\n<p>Version 15 is out.</p>\n<p>Save</p>\n</body></html>\n");
    // The export has to run before the page is overwritten, because it preserves the English texts
    // that the check later compares with. Exporting afterwards would record the German ones and
    // leave no difference to find.
    ASSERT_EQ(RunCli({"export", dir / "p.html", dir / "out"}).status, 0);
    WriteBytes(
        dir / "p.html",
        "<html><body>\n<p>Version 15 ist erschienen.</p>\n<p>Speichern.</p>\n</body></html>\n");
    const Result page =
        RunCli({"check", "--export", "out", "p.html"}, dir.Path(), {}, Environment(dir));
    EXPECT_EQ(page.out,
              "p.html:3: ends: text 2: the translation ends with \".\", the original does not\n");
    EXPECT_EQ(page.status, 1);
    const Result noExport = RunCli({"check", "p.html"}, dir.Path(), {}, Environment(dir));
    EXPECT_EQ(noExport.err,
              "check of a page needs --export FOLDER, the folder its export wrote its "
              "texts to\n");
    // A page without its export gives status 1, like a file that cannot be opened, and not the 2
    // of a malformed call.
    EXPECT_EQ(noExport.status, 1);
}

TEST(CheckCommandTest, wrongCallsAndFilesThatDoNotParse) {
    TempDir dir;
    // Each row is a call with one mistake and the first line expected on stderr. No a.po exists in
    // the folder, so these rows also show that the arguments are refused before a missing file is
    // reported.
    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } wrong[] = {
        {{"check"}, "check takes one or more files"},
        {{"check", "--format", "xml", "a.po"}, "--format of check takes text or json"},
        {{"check", "--checks", "numbers,colours", "a.po"}, "unknown check colours"},
        {{"check", "--tags", "300", "a.po"}, "--tags takes 0 to 255"},
        {{"check", "--target-lang", "??", "a.po"},
         "--target-lang takes a language tag such as de or pt-BR"},
        {{"check", "--colour", "a.po"}, "unknown option --colour"},
    };
    for (const auto& c : wrong) {
        const Result result = RunCli(c.args, dir.Path(), {}, Environment(dir));
        EXPECT_EQ(result.status, 2) << c.firstLine;
        // Only the text up to the first line break is compared, since the usage follows it; the
        // next check looks for that usage anywhere in stderr.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.firstLine);
        EXPECT_NE(result.err.find("ravelto-cli check [--tags MASK]"), std::string::npos);
    }
    // The msgstr lacks its closing quote, so the string runs into the end of the line and the
    // parser gives up.
    WriteBytes(dir / "bad.po", "msgid \"a\"\nmsgstr \"b\n");
    const Result bad = RunCli({"check", "bad.po"}, dir.Path(), {}, Environment(dir));
    EXPECT_EQ(bad.status, 1);
    // What libgettextpo says, with the file and line.
    EXPECT_EQ(bad.err.substr(0, 7), "bad.po:") << bad.err;
    // This wording comes from the library, so only a fragment of it is matched and not the whole
    // message.
    EXPECT_NE(bad.err.find("end-of-line within string"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");
    const Result missing = RunCli({"check", "none.po"}, dir.Path(), {}, Environment(dir));
    EXPECT_EQ(missing.err, "cannot open the file none.po\n");
    EXPECT_EQ(missing.status, 1);
    // A language without a dictionary: said once, the other checks run.
    WriteBytes(dir / "x.po",
               "msgid \"\"\nmsgstr \"Language: xx\\n\"\n\nmsgid \"A.\"\nmsgstr \"B\"\n");
    const Result noDictionary = RunCli({"check", "x.po"}, dir.Path(), {}, Environment(dir));
    EXPECT_EQ(noDictionary.err,
              "ravelto-cli: there is no spelling dictionary for xx; the Debian package "
              "hunspell-xx gives it\n");
    // The notice stays on stderr while the finding goes to stdout, so output meant for another
    // program is not mixed with it. "A." against "B" still fails the ends check.
    EXPECT_EQ(noDictionary.out,
              "x.po:4: ends: the original ends with \".\", the translation does not\n");
}

} // namespace
