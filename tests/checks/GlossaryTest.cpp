// The glossary: terms found in a text, TBX and CSV/TSV imports, and the
// terms check.
#include "checks/Glossary.h"
#include "checks/Checks.h"

#include "../exchange/TempDir.h"
#include "engine/Errors.h"
#include "engine/Messages.h"

#include <gtest/gtest.h>

namespace ravelto {
namespace {

// Exercises the glossary from three sides: a text is searched through Found, a translation is
// judged through CheckPair, and imports are parsed by ReadTbx, ReadDelimited and ReadGlossaryFile.
// The readers give rows of source, target and note, which are compared whole or handed to a
// Glossary that is then searched. Refusals and findings are compared as complete messages, so the
// tests that do this set the message language to English first.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    // A call that doesn't throw gives this text, which equals none of the expected messages, so a
    // missing refusal shows up as a failed comparison.
    return "no error";
}

// The terms found in text, each as "text found=target|target".
std::vector<std::string> Found(const Glossary& glossary, std::string_view text) {
    std::vector<std::string> found;
    for (const FoundTerm& term : glossary.FoundIn(text)) {
        // Begin and End are byte offsets with End exclusive. The slice keeps the text's own
        // spelling, so "FILES" is listed as found and not as the glossary's "file".
        std::string line(text.substr(term.Begin, term.End - term.Begin));
        line += "=";
        // The last character decides the separator: "file=" takes "Datei" directly, and
        // "file=Datei" then takes "|Akte".
        for (const Term* entry : term.Entries)
            line += (line.back() == '=' ? "" : "|") + entry->Target;
        found.push_back(line);
    }
    return found;
}

TEST(GlossaryTest, foundIn_wholeWordsWhateverTheirCaseWithPlurals) {
    // Two entries share the source "file", so one place in a text must carry both, in the order
    // given here. "file name" begins with "file", so the longer term has to win.
    const Glossary glossary({{"file", "Datei", ""},
                             {"file", "Akte", "of an office"},
                             {"file name", "Dateiname", ""},
                             {"box", "Feld", ""},
                             {"Über", "\u00dcber", ""}});
    // "The file name is long" gives one term, without a second "file" inside it. "filed" and
    // "filesystem" begin with a term but don't go on with a plural ending, and "profile" only ends
    // with one. The last two rows show case folding beyond ASCII and an empty text.
    const struct {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {"Open the file", {"file=Datei|Akte"}},
        {"FILES and Boxes", {"FILES=Datei|Akte", "Boxes=Feld"}},
        {"The file name is long", {"file name=Dateiname"}},
        {"Two file names", {"file names=Dateiname"}},
        {"profile, filed, filesystem", {}},
        {"\u00fcber alles", {"\u00fcber=\u00dcber"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(glossary, c.text), c.found) << c.text;
}

TEST(GlossaryTest, termsCheck_warnsWhereNoTranslationOfATermStands) {
    Glossary glossary;
    glossary.Add({"file", "Datei", ""});
    glossary.Add({"file", "Akte", ""});
    glossary.Add({"folder", "dossier", ""});
    CheckOptions options;
    // The options hold a pointer, so the glossary must outlive them, and the Remove calls further
    // down take effect without setting the options again.
    options.Terms = &glossary;
    // With the other checks left out, the lists below can be compared exactly.
    options.Only = {"terms"};
    SetMessageLanguage(MessageLanguage::English);
    const auto messages = [&](const char* source, const char* translation, const char* language) {
        options.TargetLanguage = language;
        std::vector<std::string> got;
        for (const Finding& f : CheckPair(source, translation, options))
            got.push_back(f.Message);
        return got;
    };
    // One of the translations is enough, whatever its case, and an ending may follow it: "Dateien"
    // counts as "Datei".
    EXPECT_TRUE(messages("Open the file", "Die Datei \u00f6ffnen", "de").empty());
    EXPECT_TRUE(messages("Open the files", "Die Dateien \u00f6ffnen", "de").empty());
    EXPECT_TRUE(messages("Open the file", "Die AKTE \u00f6ffnen", "de").empty());
    EXPECT_TRUE(messages("New folders", "Nouveaux dossiers", "fr").empty());
    // Two entries for "file" give one finding that names both targets, not one finding for each
    // entry.
    EXPECT_EQ(messages("Open the file", "Das Dokument \u00f6ffnen", "de"),
              std::vector<std::string>{"the term file is not translated as Datei, Akte"});
    EXPECT_EQ(messages("Open the folder", "Ouvrir le r\u00e9pertoire", "fr"),
              std::vector<std::string>{"the term folder is not translated as dossier"});
    // "Dateisystem" is another word, not "Datei" with an ending.
    EXPECT_EQ(messages("the file", "das Dateisystem", "de").size(), 1u);
    // Removing shifts the later entries down, so the second Remove(0) takes "Akte". Only "folder"
    // is left, and "Open the file" has no term to check any more.
    glossary.Remove(0);
    glossary.Remove(0);
    EXPECT_TRUE(messages("Open the file", "Das Dokument \u00f6ffnen", "de").empty());
}

// The XML declaration follows the opening parenthesis directly, since nothing may stand before it.
// The entries differ on purpose: German is tagged "de-DE" in one and "de" in the other, the second
// has two English terms and no French, and only the French term has a note of its own.
constexpr const char* Tbx = R"(<?xml version="1.0" encoding="UTF-8"?>
<martif type="TBX-Basic" xml:lang="en">
  <martifHeader><fileDesc><sourceDesc><p>test</p></sourceDesc></fileDesc></martifHeader>
  <text><body>
    <termEntry id="t1">
      <descrip type="definition">a named store of bytes</descrip>
      <langSet xml:lang="en"><tig><term>file</term></tig></langSet>
      <langSet xml:lang="de-DE"><tig><term>Datei</term></tig></langSet>
      <langSet xml:lang="fr"><tig><term>fichier</term><note>masculine</note></tig></langSet>
    </termEntry>
    <termEntry id="t2">
      <langSet xml:lang="en"><tig><term>folder</term></tig><tig><term>directory</term></tig></langSet>
      <langSet xml:lang="de"><tig><term>Ordner</term></tig></langSet>
    </termEntry>
  </body></text>
</martif>
)";

// The same content in the other element names, conceptEntry, langSec and termSec, under a default
// namespace and a <tbx> root.
constexpr const char* Tbx3 = R"(<?xml version="1.0"?>
<tbx type="TBX-Basic" style="dca" xml:lang="en" xmlns="urn:iso:std:iso:30042:ed-2">
  <text><body>
    <conceptEntry id="c1">
      <langSec xml:lang="en"><termSec><term>save</term></termSec></langSec>
      <langSec xml:lang="de"><termSec><term>speichern</term></termSec></langSec>
    </conceptEntry>
  </body></text>
</tbx>
)";

TEST(GlossaryTest, tbx_termsOfTheLanguagePairWithTheirNotes) {
    // The bytes come in the first argument; "g.tbx" only names them in messages. Asking for "de"
    // must also take the "de-DE" term.
    const std::vector<Term> german = ReadTbx(Tbx, "g.tbx", "en", "de");
    // Each English term is paired with the entry's German one, so "folder" and "directory" give
    // two rows. The entry's definition becomes the note where the term has none.
    const std::vector<Term> expected = {{"file", "Datei", "a named store of bytes"},
                                        {"folder", "Ordner", ""},
                                        {"directory", "Ordner", ""}};
    EXPECT_EQ(german, expected);
    // The term's own note comes before the entry's definition, and the second entry gives no row
    // because it has no French.
    const std::vector<Term> french = ReadTbx(Tbx, "g.tbx", "en", "fr");
    EXPECT_EQ(french, (std::vector<Term>{{"file", "fichier", "masculine"}}));
    // Without a target language, the first other language of the file.
    EXPECT_EQ(ReadTbx(Tbx, "g.tbx", "en", "").front().Target, "Datei");
    EXPECT_EQ(ReadTbx(Tbx3, "g3.tbx", "en", "de"), (std::vector<Term>{{"save", "speichern", ""}}));

    // An imported glossary finds its terms and the check warns.
    TempDir dir;
    WriteBytes(dir / "g.tbx", Tbx);
    const Glossary glossary(ReadGlossaryFile(dir / "g.tbx", "en", "de"));
    EXPECT_EQ(Found(glossary, "Move the directory"), std::vector<std::string>{"directory=Ordner"});
    CheckOptions options;
    options.TargetLanguage = "de";
    options.Terms = &glossary;
    options.Only = {"terms"};
    SetMessageLanguage(MessageLanguage::English);
    const std::vector<Finding> found =
        CheckPair("Move the directory", "Das Verzeichnis verschieben", options);
    // Stops here if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Message, "the term directory is not translated as Ordner");
}

TEST(GlossaryTest, tbx_refusesWhatDoesNotParseWithFileLineAndReason) {
    SetMessageLanguage(MessageLanguage::English);
    EXPECT_EQ(ErrorOf([] {
                  ReadTbx("<martif>\n<text><body>\n</bdy></text></martif>", "b.tbx", "en", "de");
              }),
              "b.tbx:3: not XML: Start-end tags mismatch");
    EXPECT_EQ(ErrorOf([] { ReadTbx("<?xml version=\"1.0\"?>\n<html/>", "h.tbx", "en", "de"); }),
              "h.tbx:2: not a TBX file: its root is <html>, not <martif> or <tbx>");
    EXPECT_EQ(
        ErrorOf([] {
            ReadTbx("<martif><text><body><termEntry>\n<langSet><tig><term>a</term></tig></langSet>"
                    "</termEntry></body></text></martif>",
                    "l.tbx", "en", "de");
        }),
        "l.tbx:2: a language of an entry has no xml:lang");
}

TEST(GlossaryTest, csvAndTsv_twoOrThreeColumnsQuotedAsRfc4180) {
    const std::vector<Term> csv =
        ReadDelimited("source,target,note\r\n"
                      "file,Datei,\r\n"
                      "\"save, as\",\"speichern unter\",\"the \"\"menu\"\" entry\"\r\n"
                      "\r\n"
                      "line,\"Zeile\nmit Umbruch\"\n"
                      "box,Feld",
                      "g.csv", ',');
    const std::vector<Term> expected = {{"file", "Datei", ""},
                                        {"save, as", "speichern unter", "the \"menu\" entry"},
                                        {"line", "Zeile\nmit Umbruch", ""},
                                        {"box", "Feld", ""}};
    EXPECT_EQ(csv, expected);
    // A line of language codes counts as a header too, even with fewer columns than the rows below
    // it.
    EXPECT_EQ(ReadDelimited("en\tde\nfile\tDatei\tNote\n", "g.tsv", '\t'),
              (std::vector<Term>{{"file", "Datei", "Note"}}));
    // A first line of terms is no header.
    EXPECT_EQ(ReadDelimited("file,Datei\n", "g.csv", ',').size(), 1u);

    TempDir dir;
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows, and the "f" of "file" would be one.
    WriteBytes(dir / "g.csv", "\xEF\xBB\xBF"
                              "file;Datei\nfolder;Ordner\n");
    // No separator is passed here, so the semicolon must be recognised from the content. "file" is
    // found only if the byte order mark didn't stay in front of it.
    const Glossary glossary(ReadGlossaryFile(dir / "g.csv", "en", "de"));
    EXPECT_EQ(Found(glossary, "a file in a folder"),
              (std::vector<std::string>{"file=Datei", "folder=Ordner"}));
}

TEST(GlossaryTest, csv_refusesWhatDoesNotParseWithFileLineAndReason) {
    SetMessageLanguage(MessageLanguage::English);
    // In the first row the quote closes after "open,", so "offen" is the stray text. Lines count
    // from 1 and include the first one, whether or not it is a header. The byte E4 begins a longer
    // UTF-8 sequence that "i" can't continue.
    const struct {
        const char* bytes;
        const char* error;
    } cases[] = {
        {"file,Datei\n\"open,\"offen\n", "g.csv:2: text after the closing quote of a field"},
        {"file,Datei\nsave,\"speichern\n", "g.csv:2: a quoted field is not closed"},
        {"file,Da\"tei\n", "g.csv:1: a quote inside a field that does not begin with one"},
        {"a,b\nfile\n",
         "g.csv:2: 1 fields; a glossary line has two or three (source, target, note)"},
        {"a,b\nc,d,e,f\n",
         "g.csv:2: 4 fields; a glossary line has two or three (source, target, note)"},
        {"a,b\n,Datei\n", "g.csv:2: the source term is empty"},
        {"a,b\nfile,Dat\xE4i\n", "g.csv:2: not UTF-8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { ReadDelimited(c.bytes, "g.csv", ','); }), c.error) << c.bytes;
    // A file that can't be opened has no line to name, so the message gives only its path.
    EXPECT_EQ(ErrorOf([] { ReadGlossaryFile("/nonexistent/g.tbx", "en", "de"); }),
              "cannot open the file /nonexistent/g.tbx");
}

} // namespace
} // namespace ravelto
