// ravelto-cli glossary: import, list and export of the terms the memory's
// file keeps, and check taking them where no --glossary is given.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The memory (and with it the glossary) in the test's folder.
std::string Environment(const TempDir& dir) {
    // Both variables point into the test's folder, so two TempDirs are two separate memories. The
    // paths go through Quoted because this string is a line of assignments put before the command.
    return std::string(EnglishEnvironment) + " XDG_DATA_HOME=" + Quoted(dir / "data") +
           " RAVELTO_MEMORY=" + Quoted(dir / "m.sqlite");
}

Result Cli(const TempDir& dir, const std::vector<std::string>& args) {
    return RunCli(args, dir.Path(), {}, Environment(dir));
}

// The xml:lang of each langSet names the languages, so this file can be imported without
// --target-lang, as the check test below does.
constexpr const char* Tbx = R"(<?xml version="1.0" encoding="UTF-8"?>
<martif type="TBX-Basic" xml:lang="en">
  <text><body>
    <termEntry id="t1">
      <langSet xml:lang="en"><tig><term>file</term></tig></langSet>
      <langSet xml:lang="de"><tig><term>Datei</term><note>feminine</note></tig></langSet>
    </termEntry>
    <termEntry id="t2">
      <langSet xml:lang="en"><tig><term>folder</term></tig></langSet>
      <langSet xml:lang="de"><tig><term>Ordner</term></tig></langSet>
    </termEntry>
  </body></text>
</martif>
)";

std::string Po(const std::string& language, const std::string& source,
               const std::string& translation) {
    return "msgid \"\"\nmsgstr \"\"\n\"Language: " + language +
           "\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"" + source +
           "\"\nmsgstr \"" + translation + "\"\n";
}

} // namespace

// The steps share one memory and build on each other, so their order matters: the refused file is
// compared with the list taken before it, and the French pair comes last because a plain list
// fails from then on.
TEST(GlossaryCli, importListExport_countedPerFileAndAllOrNothing) {
    TempDir dir;
    WriteBytes(dir / "g.tbx", Tbx);
    // The quoted comma tests field splitting. The second row repeats a term of g.tbx, which is
    // imported first, hence 1 added and 1 known for this file.
    WriteBytes(dir / "g.csv", "source,target,note\n\"save, as\",\"speichern unter\",menu\n"
                              "file,Datei,\n");
    const Result imported =
        Cli(dir, {"glossary", "import", "--target-lang", "de", "g.tbx", "g.csv"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "g.tbx: 2 terms added, 0 known already (en to de)\n"
                            "g.csv: 1 terms added, 1 known already (en to de)\n");
    const Result listed = Cli(dir, {"glossary", "list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "file\tDatei\t\nfolder\tOrdner\t\nsave, as\tspeichern unter\tmenu\n");

    // The export reads back as the same terms.
    const Result exported = Cli(dir, {"glossary", "export", "out.csv"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    // Rows end in CRLF though the imported file used LF, and only the field holding a comma is
    // quoted.
    EXPECT_EQ(ReadBytes(dir / "out.csv"), "source,target,note\r\nfile,Datei,\r\nfolder,Ordner,"
                                          "\r\n\"save, as\",speichern unter,menu\r\n");
    // A fresh folder has an empty memory, so all three terms count as added.
    TempDir other;
    fs::copy_file(dir / "out.csv", other / "out.csv");
    EXPECT_EQ(Cli(other, {"glossary", "import", "--target-lang", "de", "out.csv"}).out,
              "out.csv: 3 terms added, 0 known already (en to de)\n");
    EXPECT_EQ(Cli(other, {"glossary", "list"}).out, listed.out);

    // A file broken in its last line keeps nothing; the memory's other
    // terms stay.
    WriteBytes(dir / "bad.csv", "tree,Baum\nleaf,\"Blatt\n");
    const Result bad = Cli(dir, {"glossary", "import", "--target-lang", "de", "bad.csv"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "bad.csv:2: a quoted field is not closed\n");
    // The first row, tree, was well formed, so an unchanged list shows that it was not kept
    // either.
    EXPECT_EQ(Cli(dir, {"glossary", "list"}).out, listed.out);

    // A second pair: list and export then want the pair named.
    WriteBytes(dir / "fr.csv", "en,fr\nfile,fichier\n");
    EXPECT_EQ(Cli(dir, {"glossary", "import", "fr.csv"}).out,
              "fr.csv: 1 terms added, 0 known already (en to fr)\n");
    const Result which = Cli(dir, {"glossary", "list"});
    // The status is 1 and not 2, since the call itself is well formed and only the stored pairs
    // make it ambiguous.
    EXPECT_EQ(which.status, 1);
    EXPECT_NE(which.err.find("2 pairs of languages"), std::string::npos) << which.err;
    EXPECT_EQ(Cli(dir, {"glossary", "list", "--target-lang", "fr"}).out, "file\tfichier\t\n");
}

TEST(GlossaryCli, wrongCalls_exit2WithTheUsage) {
    TempDir dir;
    WriteBytes(dir / "plain.csv", "tree,Baum\n");
    // Each message must equal the whole first line of the error output, not just part of it.
    const struct {
        std::vector<std::string> args;
        const char* first; // the first line of the error output
    } cases[] = {
        {{"glossary"}, "glossary takes import, export or list"},
        {{"glossary", "merge"}, "unknown command glossary merge"},
        {{"glossary", "import"}, "glossary import: wrong number of arguments"},
        {{"glossary", "export"}, "glossary export: wrong number of arguments"},
        {{"glossary", "list", "extra"}, "glossary list: wrong number of arguments"},
        {{"glossary", "import", "--target-lang", "d e", "plain.csv"},
         "--target-lang takes a language tag such as de or pt-BR"},
        {{"glossary", "import", "--fuzzy", "plain.csv"}, "unknown option --fuzzy"},
        {{"--no-memory", "glossary", "list"}, "glossary takes no --no-memory"},
    };
    for (const auto& c : cases) {
        const Result result = Cli(dir, c.args);
        EXPECT_EQ(result.status, 2) << c.first;
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.first);
        EXPECT_NE(result.err.find("ravelto-cli glossary import"), std::string::npos);
    }
    // A CSV that names no languages needs the target named.
    const Result unnamed = Cli(dir, {"glossary", "import", "plain.csv"});
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_NE(unnamed.err.find("names no target language"), std::string::npos) << unnamed.err;
}

TEST(GlossaryCli, checkWithoutGlossaryFile_takesTheStoredTermsOfEachFilesPair) {
    TempDir dir;
    WriteBytes(dir / "g.tbx", Tbx);
    WriteBytes(dir / "fr.csv", "en,fr\nfile,fichier\n");
    // An ASSERT, because without the stored terms the checks below would mean nothing.
    ASSERT_EQ(Cli(dir, {"glossary", "import", "g.tbx", "fr.csv"}).status, 0);
    WriteBytes(dir / "de.po", Po("de", "Delete the file", "Das Dokument l\u00f6schen"));
    WriteBytes(dir / "ok.po", Po("de", "Delete the file", "Die Datei l\u00f6schen"));
    WriteBytes(dir / "fr.po", Po("fr", "Delete the file", "Supprimer le document"));
    WriteBytes(dir / "fr-ok.po", Po("fr", "Delete the file", "Supprimer le fichier"));
    // One run mixes both languages, and each file is held to the terms of its own Language header.
    // Only the two translations lacking the stored term are reported.
    const Result checked =
        Cli(dir, {"check", "--checks", "terms", "de.po", "ok.po", "fr.po", "fr-ok.po"});
    EXPECT_EQ(checked.status, 1) << checked.err;
    EXPECT_EQ(checked.out, "de.po:6: terms: the term file is not translated as Datei\n"
                           "fr.po:6: terms: the term file is not translated as fichier\n");
    EXPECT_EQ(checked.err, "");

    // --no-memory, or a file named with --glossary, leaves the stored terms out.
    const Result off = Cli(dir, {"check", "--checks", "terms", "--no-memory", "de.po"});
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.out, "");
    WriteBytes(dir / "other.csv", "file,Dokument\n");
    // The named file wants Dokument, so the verdicts swap: de.po now passes and ok.po, which says
    // Datei, is reported.
    const Result file = Cli(dir, {"check", "--checks", "terms", "--glossary", "other.csv",
                                  "--target-lang", "de", "de.po", "ok.po"});
    EXPECT_EQ(file.out, "ok.po:6: terms: the term file is not translated as Dokument\n");
    // --memory names another memory; none there is no glossary, and no file is made.
    const Result elsewhere =
        Cli(dir, {"check", "--checks", "terms", "--memory", dir / "none.sqlite", "de.po"});
    // With the stored terms de.po would be reported, so status 0 shows that --memory wins over
    // RAVELTO_MEMORY.
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;
    EXPECT_FALSE(fs::exists(dir / "none.sqlite"));
}
