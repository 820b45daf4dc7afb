// Pages whose texts hold bytes no exchange file holds as they stand: a stray
// byte in a UTF-8 page through its text file, and control characters through
// XLIFF, which must stay XML.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A UTF-8 page with one stray byte (\xE9, "é" in Windows-1252) in its first
// text; a declared one and one that only its multi-byte characters tell.
const std::vector<std::string> StrayPages = {
    "<html><head><meta charset=\"utf-8\"></head><body><p>caf\xE9 \xE2\x80\x94 "
    "na\xC3\xAFve</p><p>plain</p></body></html>\n",
    "<html><body><p>Caf\xC3\xA9 \xE2\x80\x94 \xE9t\xC3\xA9</p><p>x</p></body></html>\n",
};

// Each page gets a fresh folder, and the steps feed each other: export writes out/p.txt and
// out/p.templ, combine rebuilds the page from those two alone, and apply writes the texts back
// into p.html itself. Both ways must restore the lone \xE9 next to real multi-byte characters.
TEST(StrayBytesTest, strayBytePage_exportApplyAndCombine_giveThePageByteForByte) {
    for (const std::string& page : StrayPages) {
        TempDir dir;
        WriteBytes(dir / "p.html", page);
        fs::create_directory(dir / "out");
        const Result exported = RunCli({"export", "p.html", "out"}, dir.Path());
        ASSERT_EQ(exported.status, 0) << exported.err;
        const Result combined =
            RunCli({"combine", "out/p.txt", "out/p.templ", "c.html"}, dir.Path());
        ASSERT_EQ(combined.status, 0) << combined.err;
        EXPECT_EQ(ReadBytes(dir / "c.html"), page);
        // Apply overwrites p.html in place. As the result must equal the page, the translated run
        // further down starts from the original again.
        const Result applied = RunCli({"apply", "p.html", "out/p.txt"}, dir.Path());
        ASSERT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(ReadBytes(dir / "p.html"), page);

        // A translation that keeps the page's stray byte is taken.
        std::string text = ReadBytes(dir / "out/p.txt");
        // Swaps what stands between "<2>" and its "</>". The search for "</>" starts at "<2>"
        // because text 1 has an end mark of its own before it; the 3 is the length of "<2>", so
        // for "<2>plain</>" five characters are replaced.
        text.replace(text.find("<2>") + 3,
                     text.find("</>", text.find("<2>")) - text.find("<2>") - 3, "zwei");
        WriteBytes(dir / "t.txt", text);
        const Result translated = RunCli({"apply", "p.html", "t.txt"}, dir.Path());
        ASSERT_EQ(translated.status, 0) << translated.err;
        EXPECT_NE(ReadBytes(dir / "p.html").find(">zwei<"), std::string::npos);
        // The stray byte is the only \xE9 in either page, since "é" in UTF-8 is \xC3\xA9, so
        // finding one proves that text 1 kept it.
        EXPECT_NE(ReadBytes(dir / "p.html").find("\xE9"), std::string::npos);
    }
}

// The \xE9 that passes in text 1 above is refused once it also stands in text 2: a stray byte is
// accepted text by text, not for the file as a whole.
TEST(StrayBytesTest, textFileNotInThePagesEncoding_isStillRefused) {
    const std::string page = StrayPages[0];
    // A stray byte the first text does not hold, a stray byte in a text that
    // has none, and a whole file in Windows-1252.
    const std::vector<std::string> files = {
        "<1>caf\xE9\xE4 \xE2\x80\x94 na\xC3\xAFve</>\r\n<2>plain</>\r\n",
        "<1>caf\xE9 \xE2\x80\x94 na\xC3\xAFve</>\r\n<2>pl\xE9in</>\r\n",
        "<1>caf\xE9 - na\xEFve</>\r\n<2>Gr\xFC\xDF</>\r\n",
    };
    // A new folder and a new export for each file, so that a file taken by mistake cannot change
    // the page the next one is tried on.
    for (const std::string& file : files) {
        TempDir dir;
        WriteBytes(dir / "p.html", page);
        fs::create_directory(dir / "out");
        ASSERT_EQ(RunCli({"export", "p.html", "out"}, dir.Path()).status, 0);
        WriteBytes(dir / "bad.txt", file);
        const Result applied = RunCli({"apply", "p.html", "bad.txt"}, dir.Path());
        EXPECT_EQ(applied.status, 1) << file;
        EXPECT_NE(applied.err.find("bad.txt is not encoded in utf-8"), std::string::npos)
            << applied.err;
        // The refusal must come before anything is written: the page is compared whole.
        EXPECT_EQ(ReadBytes(dir / "p.html"), page);
    }
    // Combine has the template alone: a file in Windows-1252 is refused.
    TempDir dir;
    WriteBytes(dir / "p.html", page);
    fs::create_directory(dir / "out");
    ASSERT_EQ(RunCli({"export", "p.html", "out"}, dir.Path()).status, 0);
    // In this file \xE9, \xEF, \xFC and \xDF are each followed by a byte that cannot continue
    // them, so none of them forms a UTF-8 character.
    WriteBytes(dir / "bad.txt", files[2]);
    const Result combined = RunCli({"combine", "bad.txt", "out/p.templ", "c.html"}, dir.Path());
    EXPECT_EQ(combined.status, 1);
    EXPECT_NE(combined.err.find("is not encoded in utf-8"), std::string::npos) << combined.err;
    // A refused combine must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(Exists(dir / "c.html"));
}

// Pages with characters XML 1.0 cannot hold in their texts.
const std::vector<std::string> ControlPages = {
    "<html><head><meta charset=\"utf-8\"></head><body><p>a\x01"
    "b\x1f"
    "c caf\xC3\xA9</p>"
    "<p>plain</p></body></html>\n",
    "<html><body><p>\x1b\x1b[1m bold \x1b[0m</p><p>x\x7f y</p>"
    "<img alt=\"i\x02\" src=\"i.png\"></body></html>\n",
};

// Gives each source a target right after it, made of the prefix and the source's raw markup: with
// "DE ", "<source>a</source>" is followed by "<target>DE a</target>". Placeholders and escapes are
// copied unparsed, so they stay valid XML. The text is taken by value, and the caller's copy stays
// as exported.
std::string SourceToTarget(std::string xliff, const std::string& prefix) {
    // The inserted targets hold no "<source>", so going on from at + 1 finds the next original one
    // and the loop ends.
    for (std::size_t at = xliff.find("<source>"); at != std::string::npos;
         at = xliff.find("<source>", at + 1)) {
        const std::size_t end = xliff.find("</source>", at);
        // 8 is the length of "<source>" and 9 below that of "</source>".
        const std::string source = xliff.substr(at + 8, end - at - 8);
        xliff.insert(end + 9, "<target>" + prefix + source + "</target>");
    }
    return xliff;
}

// Runs the exported file through both ways back, first without targets and then with them. The
// order matters: apply works on site/p.html in place, and the translated run relies on the
// untranslated one having left the page unchanged. The test calls xmllint, which must be
// installed.
TEST(StrayBytesTest, controlCharactersThroughXliff_xmllintReadsIt_andThePagesComeBack) {
    for (const std::string& page : ControlPages) {
        TempDir dir;
        fs::create_directories(dir / "site");
        fs::create_directory(dir / "out");
        WriteBytes(dir / "site/p.html", page);
        const Result exported =
            RunCli({"export", "--tags", "7", "--format", "xliff", "site", "out"}, dir.Path());
        ASSERT_EQ(exported.status, 0) << exported.err;
        const std::string xliff = ReadBytes(dir / "out/ravelto.xlf");
        // XML 1.0 forbids these characters even as references, so "&#" must not occur. The
        // placeholder holds "&amp;#" instead, which a parser reads as plain text.
        EXPECT_EQ(xliff.find("&#"), std::string::npos) << xliff;
        EXPECT_NE(xliff.find("<ph id=\"1\" ctype=\"x-ravelto-control\">&amp;#"), std::string::npos)
            << xliff;
        const Result lint = Shell("xmllint --noout out/ravelto.xlf", dir.Path());
        EXPECT_EQ(lint.status, 0) << lint.err;

        // No translation: combine and apply give the page as it was.
        fs::create_directory(dir / "dest");
        const Result combined =
            RunCli({"combine", "--format", "xliff", "out/ravelto.xlf", "out", "dest"}, dir.Path());
        ASSERT_EQ(combined.status, 0) << combined.err;
        EXPECT_EQ(ReadBytes(dir / "dest/p.html"), page);
        const Result applied =
            RunCli({"apply", "--tags", "7", "--format", "xliff", "out/ravelto.xlf"}, dir.Path());
        ASSERT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(ReadBytes(dir / "site/p.html"), page);

        // Targets that carry the placeholders back get the page's own bytes.
        WriteBytes(dir / "t.xlf", SourceToTarget(xliff, "DE "));
        // Checks the test's own file first, so that a failure below cannot come from a badly built
        // target.
        ASSERT_EQ(Shell("xmllint --noout t.xlf", dir.Path()).status, 0);
        const Result translated =
            RunCli({"apply", "--tags", "7", "--format", "xliff", "t.xlf"}, dir.Path());
        ASSERT_EQ(translated.status, 0) << translated.err;
        const std::string after = ReadBytes(dir / "site/p.html");
        EXPECT_NE(after, page);
        // The expected page is built from the original bytes without looking at the XLIFF: "DE "
        // goes in after each "<p>" and "alt=\"", so "i\x02" becomes "DE i\x02" with the control
        // byte itself, not a reference.
        std::string expected = page;
        for (const char* text : {"<p>", "alt=\""})
            for (std::size_t at = expected.find(text); at != std::string::npos;
                 at = expected.find(text, at + 1))
                expected.insert(at + std::string(text).size(), "DE ");
        EXPECT_EQ(after, expected);
    }
}

// U+FFFE and U+FFFF are well-formed in UTF-8, yet XML 1.0 excludes them as it does most control
// characters.
TEST(StrayBytesTest, nonCharactersThroughXliff_xmllintReadsIt) {
    TempDir dir;
    fs::create_directories(dir / "site");
    fs::create_directory(dir / "out");
    WriteBytes(dir / "site/p.html", "<html><head><meta charset=\"utf-8\"></head><body><p>y "
                                    "\xEF\xBF\xBE z\xEF\xBF\xBF</p></body></html>\n");
    ASSERT_EQ(RunCli({"export", "--format", "xliff", "site", "out"}, dir.Path()).status, 0);
    const std::string xliff = ReadBytes(dir / "out/ravelto.xlf");
    // The numbers are decimal, 0xFFFE being 65534, and the ids count up within the source.
    EXPECT_NE(xliff.find("<source>y <ph id=\"1\" ctype=\"x-ravelto-control\">&amp;#65534;</ph> "
                         "z<ph id=\"2\" ctype=\"x-ravelto-control\">&amp;#65535;</ph></source>"),
              std::string::npos)
        << xliff;
    const Result lint = Shell("xmllint --noout out/ravelto.xlf", dir.Path());
    EXPECT_EQ(lint.status, 0) << lint.err;
    const Result applied = RunCli({"apply", "--format", "xliff", "out/ravelto.xlf"}, dir.Path());
    EXPECT_EQ(applied.status, 0) << applied.err;
}

TEST(StrayBytesTest, controlCharacterInATarget_onlyAsOurPlaceholderAndOnlyWhereTheSourceHasIt) {
    TempDir dir;
    fs::create_directories(dir / "site");
    fs::create_directory(dir / "out");
    WriteBytes(dir / "site/p.html", ControlPages[0]);
    ASSERT_EQ(RunCli({"export", "--format", "xliff", "site", "out"}, dir.Path()).status, 0);
    const std::string xliff = ReadBytes(dir / "out/ravelto.xlf");
    // Pins the exact form, \x1f being &#31; in decimal. The cases below depend on the source
    // holding characters 1 and 31 and no other control character.
    const std::string source =
        "<source>a<ph id=\"1\" ctype=\"x-ravelto-control\">&amp;#1;</ph>b<ph "
        "id=\"2\" ctype=\"x-ravelto-control\">&amp;#31;</ph>c café</source>";
    ASSERT_NE(xliff.find(source), std::string::npos) << xliff;
    struct Case {
        std::string target;
        std::string error; // empty: taken
    };
    // The first case is taken although its id 9 is not in the source: the character inside counts,
    // not the id. The others fail in turn for a bare reference, for escaped text that would be a
    // reference in the page, for a character the source lacks, and for "A" (65) and tab (9), which
    // XML can hold and which need no placeholder.
    const std::vector<Case> cases = {
        {"<ph id=\"9\" ctype=\"x-ravelto-control\">&amp;#31;</ph>Z", ""},
        {"x&#1;y", "U+0001, a control character"},
        {"x&amp;#1;y", "&#1;, a reference to the control character U+0001"},
        {"<ph id=\"1\" ctype=\"x-ravelto-control\">&amp;#2;</ph>", "U+0002, a control character"},
        {"<ph id=\"1\" ctype=\"x-ravelto-control\">&amp;#65;</ph>",
         "no reference to a character that XML cannot hold"},
        {"<ph id=\"1\" ctype=\"x-ravelto-control\">&amp;#9;</ph>",
         "no reference to a character that XML cannot hold"},
    };
    for (const Case& c : cases) {
        std::string file = xliff;
        // Only the first source gets a target, so "plain" stays untranslated.
        file.insert(file.find("</source>") + 9, "<target>" + c.target + "</target>");
        WriteBytes(dir / "t.xlf", file);
        const Result applied = RunCli({"apply", "--format", "xliff", "t.xlf"}, dir.Path());
        if (c.error.empty()) {
            ASSERT_EQ(applied.status, 0) << applied.err;
            EXPECT_NE(ReadBytes(dir / "site/p.html").find("<p>\x1fZ</p>"), std::string::npos);
            // The accepted target changed the page, and the cases after it compare with the
            // original, so it is put back.
            WriteBytes(dir / "site/p.html", ControlPages[0]);
        } else {
            EXPECT_EQ(applied.status, 1) << c.target;
            EXPECT_NE(applied.err.find(c.error), std::string::npos) << applied.err;
            EXPECT_EQ(ReadBytes(dir / "site/p.html"), ControlPages[0]);
        }
    }
}

} // namespace
