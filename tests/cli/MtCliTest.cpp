// export --prefill --mt: what the memory has no match for is filled by the
// installed Apertium pair, never as translated, and the files stay readable
// by gettext's and libxml2's tools.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The option is put behind the command, so args must not be empty. A memory in the test's folder
// starts out empty and holds only what the test imports.
Result WithMemory(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--memory", dir / "m.sqlite"});
    return RunCli(args, dir.Path());
}

// Four texts, each a case of its own: one the memory will know, one with an inline tag and an
// entity, one plain sentence, and one of digits only.
constexpr const char* Page =
    "<html lang=\"en\"><body><h1>Getting started</h1>\n"
    "<p>Read the <b>manual</b> before you install the program &amp; its data.</p>\n"
    "<p>The house is green.</p><p>12345</p></body></html>\n";

// Counts without overlap, as each search starts behind the last hit. what must not be empty: an
// empty string is found where the search starts, so the loop would never end.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace

TEST(MtCli, prefillMt_fillsWhatTheMemoryLacksAsFuzzy_andApplyLeavesIt) {
    TempDir dir;
    WriteBytes(dir / "a.html", Page);
    // The memory knows one text of the page.
    WriteBytes(dir / "t.po", "msgid \"\"\nmsgstr \"\"\n\"Language: es\\n\"\n"
                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "#: a.html:1\nmsgid \"Getting started\"\nmsgstr \"Primeros pasos\"\n");
    // An import fills the memory without touching the page, which has to stay English for the
    // export that follows.
    const Result imported =
        WithMemory(dir, {"memory", "import", "--source-lang", "en", "--target-lang", "es", "t.po"});
    ASSERT_EQ(imported.status, 0) << imported.err;

    const Result po = WithMemory(dir, {"export", "--format", "po", "--tags", "33", "--target-lang",
                                       "es", "--prefill", "--mt", "a.html", "out"});
    ASSERT_EQ(po.status, 0) << po.err;
    // The heading comes from the memory, so the machine is left with the other three, the digits
    // among them.
    EXPECT_NE(po.err.find("out/ravelto.po: 3 of 4 texts with a machine translation, for review"),
              std::string::npos)
        << po.err;
    const std::string file = ReadBytes(dir / "out/ravelto.po");
    EXPECT_NE(file.find("msgid \"Getting started\"\nmsgstr \"Primeros pasos\""), std::string::npos)
        << file;
    EXPECT_NE(file.find("# machine translation\n#: a.html:3\n#, fuzzy\nmsgid \"The house is "
                        "green.\"\nmsgstr \"La casa es verde.\""),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("msgid \"12345\"\nmsgstr \"12345\""), std::string::npos) << file;
    // The sentence keeps its tags and its "&", and no mark of an unknown word.
    const std::size_t sentence = file.find("msgid \"Read the <b1>manual</b1>");
    // The test has to stop here if the sentence is missing, because its position is the start of
    // the next search. That search begins at the msgid, so it finds this entry's msgstr and not an
    // earlier one.
    ASSERT_NE(sentence, std::string::npos) << file;
    const std::string msgstr = file.substr(file.find("msgstr", sentence));
    // Takes the text up to the first line break, so the counts below see the whole translation
    // only while the msgstr stands on one line.
    const std::string line = msgstr.substr(0, msgstr.find('\n'));
    // The wording of this sentence is left open; only its marks are counted, so that none is lost
    // or doubled.
    EXPECT_EQ(Count(line, "<b1>"), 1u) << line;
    EXPECT_EQ(Count(line, "</b1>"), 1u) << line;
    EXPECT_EQ(Count(line, "&"), 1u) << line;
    EXPECT_EQ(line.find('*'), std::string::npos) << line;
    // Exactly three, the same number the message gave, so the entry filled from the memory carries
    // neither the flag nor the note.
    EXPECT_EQ(Count(file, "#, fuzzy"), 3u);
    EXPECT_EQ(Count(file, "# machine translation"), 3u);
    // Runs without first looking for msgfmt, so the test fails where it is not installed; the same
    // goes for xmllint below.
    EXPECT_EQ(Shell("msgfmt --check -o /dev/null out/ravelto.po", dir.Path()).status, 0);

    // Apply without --fuzzy takes only the memory's translation.
    const Result applied = WithMemory(dir, {"apply", "out/ravelto.po"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    const std::string page = ReadBytes(dir / "a.html");
    EXPECT_NE(page.find("<h1>Primeros pasos</h1>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p>The house is green.</p>"), std::string::npos) << page;

    // The apply above turned the heading into Spanish. The export needs the English text back to
    // find its match in the memory.
    WriteBytes(dir / "a.html", Page);
    const Result xliff = WithMemory(dir, {"export", "--format", "xliff", "--target-lang", "es",
                                          "--prefill", "--mt", "a.html", "x"});
    ASSERT_EQ(xliff.status, 0) << xliff.err;
    const std::string xlf = ReadBytes(dir / "x/ravelto.xlf");
    // In XLIFF the machine's text does not go into the target at all: that stays empty, and the
    // suggestion stands in alt-trans with its origin. In PO it stood in msgstr, held back by the
    // fuzzy flag.
    EXPECT_NE(xlf.find("<source>The house is green.</source><target state=\"needs-translation\"/>"),
              std::string::npos)
        << xlf;
    EXPECT_NE(xlf.find("<alt-trans origin=\"apertium\"><source>The house is green.</source>"
                       "<target>La casa es verde.</target></alt-trans>"),
              std::string::npos)
        << xlf;
    EXPECT_EQ(Count(xlf, "state=\"translated\""), 1u) << xlf; // the memory's exact match
    EXPECT_EQ(Shell("xmllint --noout x/ravelto.xlf", dir.Path()).status, 0);
    const Result fromXliff = WithMemory(dir, {"apply", "x/ravelto.xlf"});
    ASSERT_EQ(fromXliff.status, 0) << fromXliff.err;
    // The empty target must not empty the paragraph either: the page keeps its English sentence.
    EXPECT_NE(ReadBytes(dir / "a.html").find("<p>The house is green.</p>"), std::string::npos);
}

TEST(MtCli, prefillMt_withoutAPair_namesThePackageAndWritesNothing) {
    TempDir dir;
    WriteBytes(dir / "a.html", Page);
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Message;
    };
    // No case gives a source language; the "en" in the messages agrees with the page's lang. The
    // first message names a package to install, while the second is checked only up to "is
    // installed". The third is a wrong call, so its status is 2.
    const Case cases[] = {
        {{"export", "--format", "po", "--target-lang", "ca", "--prefill", "--mt", "a.html", "out"},
         1,
         "no machine translation from en to ca is installed; the package apertium-eng-cat adds "
         "it"},
        {{"export", "--format", "xliff", "--target-lang", "de", "--prefill", "--mt", "a.html",
          "out"},
         1,
         "no machine translation from en to de is installed"},
        {{"export", "--format", "po", "--target-lang", "es", "--mt", "a.html", "out"},
         2,
         "--mt goes with --prefill"},
    };
    for (const Case& c : cases) {
        const Result result = WithMemory(dir, c.Args);
        EXPECT_EQ(result.status, c.Status) << result.err;
        EXPECT_NE(result.err.find(c.Message), std::string::npos) << result.err;
        // Not even the output folder may be there, so the pair has to be checked before anything
        // is created. The cases share one folder, so one that left "out" behind would make the
        // later ones fail as well.
        EXPECT_FALSE(std::filesystem::exists(dir / "out")) << c.Message;
    }
}
