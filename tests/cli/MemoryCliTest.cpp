// ravelto-cli and the translation memory: its commands, what apply puts in
// and what export --prefill and pretranslate take out, checked by gettext's,
// libxml2's and Translate Toolkit's own tools where they are installed.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Asks the shell's own command -v and throws its output away, so only the exit status counts. The
// name goes into the command unquoted and has to be a plain word.
bool Have(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The program with the memory in the test's folder.
Result Memory(const TempDir& dir, std::vector<std::string> args) {
    // The option goes in right behind the command: {"memory", "stats"} runs as memory --memory
    // <folder>/m.sqlite stats. args must hold at least the command, since begin() + 1 on an empty
    // vector is undefined.
    args.insert(args.begin() + 1, {"--memory", dir / "m.sqlite"});
    return RunCli(args, dir.Path());
}

// Four texts, of which the PO file in Translate gives a translation for three.
constexpr const char* Page = "<html lang=\"en\"><body><h1>Getting started</h1>\n"
                             "<p>Install the program first.</p><p>Version 1.5 is out now.</p>\n"
                             "<p>Never translated</p></body></html>\n";

// Writes the page in English again as well as the PO file, so a second call undoes an earlier
// apply. The last entry has an empty msgstr, which is why the memory counts below are 3 and not 4.
// The languages stand in the files, lang="en" in the page and Language: de in the PO header; the
// apply and import calls pass neither.
void Translate(const TempDir& dir) {
    WriteBytes(dir / "a.html", Page);
    WriteBytes(dir / "t.po", "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n"
                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "#: a.html:1\nmsgid \"Getting started\"\nmsgstr \"Erste Schritte\"\n\n"
                             "#: a.html:2\nmsgid \"Install the program first.\"\n"
                             "msgstr \"Zuerst das Programm installieren.\"\n\n"
                             "#: a.html:3\nmsgid \"Version 1.5 is out now.\"\n"
                             "msgstr \"Version 1.5 ist jetzt da.\"\n\n"
                             "#: a.html:4\nmsgid \"Never translated\"\nmsgstr \"\"\n");
}

} // namespace

TEST(MemoryCli, ApplyKeepsItsTranslationsAndLookupFindsThem) {
    TempDir dir;
    Translate(dir);
    const Result applied = Memory(dir, {"apply", "t.po"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(applied.err, "");
    EXPECT_EQ(Memory(dir, {"memory", "stats"}).out, "en\tde\t3\n");

    // The text asked for differs from the stored one only in the case of its first letter, and
    // that alone brings the score from 100 down to 99. The fields are score, stored source and
    // translation, with tabs between them.
    const Result exact = Memory(
        dir, {"memory", "lookup", "--source-lang", "en", "--target-lang", "de", "getting started"});
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.out, "99\tGetting started\tErste Schritte\n");
    // The stored pair has 1.5 in both texts. The lookup shows the stored source as it is, but puts
    // the 2.0 of the question into the translation, and says so on standard error.
    const Result fuzzy = Memory(dir, {"memory", "lookup", "--source-lang", "en", "--target-lang",
                                      "de", "Version 2.0 is out now."});
    EXPECT_EQ(fuzzy.out, "91\tVersion 1.5 is out now.\tVersion 2.0 ist jetzt da.\n");
    EXPECT_NE(fuzzy.err.find("numbers are changed"), std::string::npos) << fuzzy.err;
    // The same question with a minimum of 100 drops the match of 91. Finding nothing is an empty
    // answer with status 0, not a failure.
    const Result none = Memory(dir, {"memory", "lookup", "--min", "100", "--source-lang", "en",
                                     "--target-lang", "de", "Version 2.0 is out now."});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");

    // --no-memory keeps nothing; a memory that cannot be made fails nothing.
    TempDir other;
    Translate(other);
    // RAVELTO_MEMORY names a usable file here, so the missing m.sqlite shows that --no-memory wins
    // over the environment. RunCli is called directly because Memory would add --memory, and the
    // two options together are a wrong call.
    const Result off =
        RunCli({"apply", "--no-memory", "t.po"}, other.Path(), {},
               std::string(EnglishEnvironment) + " RAVELTO_MEMORY=" + Quoted(other / "m.sqlite"));
    EXPECT_EQ(off.status, 0);
    EXPECT_FALSE(fs::exists(other / "m.sqlite"));
    // A plain file stands where the memory's folder would have to be, so the database cannot be
    // created, not even by root, whom a missing write permission would not stop.
    WriteBytes(other / "file", "");
    // The apply above has already put the German into a.html. With the page in English again, the
    // "Erste Schritte" found below can only come from the next run.
    Translate(other);
    const Result unmade =
        RunCli({"apply", "--memory", other / "file/m.sqlite", "t.po"}, other.Path());
    EXPECT_EQ(unmade.status, 0);
    EXPECT_NE(unmade.err.find("the translations are not kept in the memory"), std::string::npos)
        << unmade.err;
    EXPECT_NE(ReadBytes(other / "a.html").find("Erste Schritte"), std::string::npos);
}

TEST(MemoryCli, ImportExportAndWrongCalls) {
    TempDir dir;
    Translate(dir);
    const Result imported = Memory(dir, {"memory", "import", "t.po"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "t.po: 3 units added, 0 known already\n");
    ASSERT_EQ(Memory(dir, {"memory", "export", "out.tmx"}).status, 0);
    TempDir second;
    // The second folder starts without a memory, so all three units must count as added. The path
    // is absolute because this run works in another folder, and the message repeats it as given.
    const Result back = Memory(second, {"memory", "import", dir / "out.tmx"});
    EXPECT_EQ(back.out, dir / "out.tmx" + ": 3 units added, 0 known already\n");

    WriteBytes(dir / "bad.tmx", "<tmx><body>\n<tu>\n</body></tmx>\n");
    const Result bad = Memory(dir, {"memory", "import", "bad.tmx"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.tmx:3: "), std::string::npos) << bad.err;

    const std::vector<std::vector<std::string>> wrong = {
        {"memory"},
        {"memory", "forget"},
        {"memory", "lookup", "text"},
        {"memory", "lookup", "--min", "20", "--source-lang", "en", "--target-lang", "de", "x"},
        {"memory", "stats", "extra"},
        {"memory", "export"},
        {"pretranslate", "a.html"},
        {"export", "--prefill", "a.html", "out"},
        {"apply", "--no-memory", "--memory", "m.sqlite", "t.po"},
    };
    // These go through RunCli because Memory would add a --memory to each, a second one in the
    // last case. Status 2 stands for a wrong call; the unreadable TMX above, a correct call that
    // failed, gave 1.
    for (const std::vector<std::string>& args : wrong) {
        const Result result = RunCli(args, dir.Path());
        EXPECT_EQ(result.status, 2) << args.size() << " " << args.back() << ": " << result.err;
    }
}

TEST(MemoryCli, PrefilledFilesAndPretranslatedPages) {
    TempDir dir;
    Translate(dir);
    ASSERT_EQ(Memory(dir, {"apply", "t.po"}).status, 0);
    // The next page: one text the same, one near, two new.
    WriteBytes(dir / "b.html",
               "<html lang=\"en\"><body><h1>Getting started</h1>\n"
               "<p>Version 2.0 is out now.</p><p>Something new</p></body></html>\n");
    // Without --min the match of 91 is still taken. So two of three texts are filled: the heading
    // exactly, the version sentence for review, and "Something new" not at all.
    const Result po = Memory(
        dir, {"export", "--format", "po", "--target-lang", "de", "--prefill", "b.html", "out"});
    ASSERT_EQ(po.status, 0) << po.err;
    EXPECT_NE(po.err.find("2 of 3 texts filled from the memory, 1 of them for review"),
              std::string::npos)
        << po.err;
    const std::string file = ReadBytes(dir / "out/ravelto.po");
    EXPECT_NE(file.find("msgid \"Getting started\"\nmsgstr \"Erste Schritte\""), std::string::npos)
        << file;
    // One search over the whole entry also checks the order of its lines: the flag, the source the
    // memory had, the new source, then the translation with its number changed.
    EXPECT_NE(file.find("#, fuzzy\n#| msgid \"Version 1.5 is out now.\"\nmsgid \"Version 2.0 is "
                        "out now.\"\nmsgstr \"Version 2.0 ist jetzt da.\""),
              std::string::npos)
        << file;
    if (Have("msgfmt")) {
        EXPECT_EQ(Shell("msgfmt --check -o /dev/null out/ravelto.po", dir.Path()).status, 0);
    }
    // Tries the import itself, since Python may be there without the toolkit. The full path makes
    // the probe and the count below use the same interpreter.
    if (std::system("/usr/bin/python3 -c 'import translate.tools.pocount' 2>/dev/null") == 0) {
        const Result count =
            Shell("/usr/bin/python3 -m translate.tools.pocount --csv out/ravelto.po", dir.Path());
        // Translated: 1 message of 2 source and 2 target words; fuzzy: 1 of 5
        // words; untranslated: 1 of 2 words; total 3 of 9.
        EXPECT_NE(count.out.find("out/ravelto.po,  1, 2, 2, 1, 5, 1, 2, 3, 9"), std::string::npos)
            << count.out;
    }

    // A minimum of 90 lets the match of 91 through. XLIFF shows the difference in the target's
    // state, and alt-trans keeps the score with the source the memory had.
    const Result xliff = Memory(dir, {"export", "--format", "xliff", "--target-lang", "de",
                                      "--prefill", "--min", "90", "b.html", "x"});
    ASSERT_EQ(xliff.status, 0) << xliff.err;
    const std::string xlf = ReadBytes(dir / "x/ravelto.xlf");
    EXPECT_NE(xlf.find("<target state=\"translated\">Erste Schritte</target>"), std::string::npos)
        << xlf;
    EXPECT_NE(
        xlf.find("<target state=\"needs-review-translation\">Version 2.0 ist jetzt da.</target>"),
        std::string::npos);
    EXPECT_NE(xlf.find("<alt-trans match-quality=\"91\"><source>Version 1.5 is out now.</source>"),
              std::string::npos);
    if (Have("xmllint")) {
        EXPECT_EQ(Shell("xmllint --noout x/ravelto.xlf", dir.Path()).status, 0);
    }

    const Result pre = Memory(dir, {"pretranslate", "--target-lang", "de", "b.html"});
    ASSERT_EQ(pre.status, 0) << pre.err;
    // Export filled two of these three texts; pretranslate writes into the page itself and takes
    // the exact match only.
    EXPECT_EQ(pre.out, "1 of 3 texts filled from the memory\n");
    EXPECT_NE(ReadBytes(dir / "b.html").find("<h1>Erste Schritte</h1>"), std::string::npos);
    // All pages or none: a page that cannot be read leaves the others.
    WriteBytes(dir / "c.html", Page);
    // The readable page comes first, so a program that wrote each page as soon as it was done
    // would have changed c.html before it met the missing one.
    const Result failed =
        Memory(dir, {"pretranslate", "--target-lang", "de", "c.html", "missing.html"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(ReadBytes(dir / "c.html"), Page);
}

// A prefilled XLIFF applied: the exact match goes in, the match for review
// only with --fuzzy, as a fuzzy PO entry.
TEST(MemoryCli, PrefilledXliffTargetsForReviewWaitForFuzzy) {
    TempDir dir;
    Translate(dir);
    ASSERT_EQ(Memory(dir, {"apply", "t.po"}).status, 0);
    const std::string page = "<html lang=\"en\"><body><h1>Getting started</h1>\n"
                             "<p>Version 2.0 is out now.</p></body></html>\n";
    WriteBytes(dir / "b.html", page);
    // The memory's options may stand before the command too.
    const Result exported =
        RunCli({"--memory", dir / "m.sqlite", "export", "--format", "xliff", "--target-lang", "de",
                "--prefill", "--min", "90", "b.html", "x"},
               dir.Path());
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Result applied = Memory(dir, {"apply", "x/ravelto.xlf"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    const std::string once = ReadBytes(dir / "b.html");
    EXPECT_NE(once.find("<h1>Erste Schritte</h1>"), std::string::npos) << once;
    EXPECT_NE(once.find("<p>Version 2.0 is out now.</p>"), std::string::npos) << once;
    // The page is not written anew, so its heading is already German when the same file is applied
    // again. That must not fail, and the second text must still go in.
    const Result fuzzy = Memory(dir, {"apply", "--fuzzy", "x/ravelto.xlf"});
    ASSERT_EQ(fuzzy.status, 0) << fuzzy.err;
    EXPECT_NE(ReadBytes(dir / "b.html").find("<p>Version 2.0 ist jetzt da.</p>"), std::string::npos)
        << ReadBytes(dir / "b.html");
}

// A memory on a small file system that an import fills: the import fails
// with its message, and the memory holds what it held before.
TEST(MemoryCli, AFullDiskLeavesTheMemoryAsItWas) {
    // unshare -rm makes the caller root in a user and mount namespace of its own, where it may
    // mount a tmpfs without real privileges. Some systems forbid this, hence the trial run.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace to mount a small file system in";
    TempDir dir;
    fs::create_directory(dir / "full");
    Translate(dir);
    std::string tmx = "<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n";
    // The texts alone come to over 1.1 million bytes, against a file system of 384k. The running
    // number keeps the units different from each other.
    for (int i = 0; i < 20000; ++i)
        tmx += "<tu><tuv xml:lang=\"en\"><seg>A sentence that fills the disk, number " +
               std::to_string(i) + "</seg></tuv><tuv xml:lang=\"de\"><seg>Ein Satz " +
               std::to_string(i) + "</seg></tuv></tu>\n";
    WriteBytes(dir / "big.tmx", tmx + "</body></tmx>\n");
    const std::string cli = std::string(EnglishEnvironment) + " " + Quoted(RAVELTO_CLI) +
                            " --memory full/m.sqlite memory ";
    // Only the memory lies on the small file system; the outputs go beside it, where there is
    // room. The stats have to be read inside this script, because the mount ends with its
    // namespace. The exit status of the big import is saved at once, before the next command
    // replaces it.
    const std::string script =
        "cd " + Quoted(dir.Path()) + "; mount -t tmpfs -o size=384k none full || exit 9; " + cli +
        "import t.po >/dev/null && " + cli + "import big.tmx 2>err; echo $? > status; " + cli +
        "stats > stats; ls full > files";
    ASSERT_EQ(std::system(("unshare -rm sh -c " + Quoted(script)).c_str()), 0);
    EXPECT_EQ(ReadBytes(dir / "status"), "1\n");
    EXPECT_NE(ReadBytes(dir / "err").find("full"), std::string::npos) << ReadBytes(dir / "err");
    // Just the three units of t.po: nothing of the big import stays behind, not even the units
    // that had still found room.
    EXPECT_EQ(ReadBytes(dir / "stats"), "en\tde\t3\n");
}
