/*
 * Tests how a translation memory in one SQLite file stores, changes, upgrades, imports and exports
 * its terms. Each test makes its own temporary folder, opens a Memory there, puts terms in and
 * reads them back, mostly through TermsOf. Where a test has to show what reached the disk, it
 * closes the Memory first, by the end of a block or by reset(), and then opens the file again, as
 * a Memory or directly through SQLite. Terms of earlier steps stay in place within a test, so
 * later counts build on them and the order of the steps matters.
 */
#include "memory/Terms.h"

#include "../exchange/TempDir.h"
#include "engine/Errors.h"
#include "engine/Messages.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace ravelto;
using namespace ravelto::memory;

namespace {

// Leaves out the fields that belong to storage, so a comparison covers the entries and their order
// but not ids or language tags.
std::vector<Term> Entries(const std::vector<StoredTerm>& terms) {
    std::vector<Term> entries;
    for (const StoredTerm& t : terms)
        entries.push_back(t.Entry);
    return entries;
}

// The leading 0 only fills the first field of StoredTerm. A test that needs a stored id takes it
// from the return value of AddTerm.
StoredTerm TermOf(std::string source, std::string target, std::string note = {},
                  std::string from = "en", std::string to = "de") {
    return {
        0, std::move(from), std::move(to), {std::move(source), std::move(target), std::move(note)}};
}

std::int64_t UserVersion(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
    sqlite3_step(statement);
    const std::int64_t version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return version;
}

TEST(Terms, keptPerPairAcrossAReopen_changedAndRemoved) {
    TempDir dir;
    const std::string path = dir / "memory.sqlite";
    std::int64_t file = 0, folder = 0;
    {
        // This Memory lives only until the block ends, so whatever the second Open finds has come
        // from the disk.
        auto memory = Memory::Open(path);
        file = AddTerm(*memory, TermOf("file", "Datei", "a named store"));
        folder = AddTerm(*memory, TermOf("folder", "Ordner", {}, "en-US", "de-DE"));
        AddTerm(*memory, TermOf("file", "fichier", {}, "en", "fr"));
        // The same term again (case aside): its note changes, no second entry.
        EXPECT_EQ(AddTerm(*memory, TermOf(" File ", "datei", "the new note")), file);
    }
    // " File " with "datei" was taken for the first entry although blanks and case differ. The
    // first spelling stays, which is why the list below still reads "Datei" beside the new note.
    auto memory = Memory::Open(path);
    // Related tags serve each other; French stays apart.
    EXPECT_EQ(Entries(TermsOf(*memory, "en", "de")),
              (std::vector<Term>{{"file", "Datei", "the new note"}, {"folder", "Ordner", ""}}));
    EXPECT_EQ(Entries(TermsOf(*memory, "en-GB", "fr")),
              (std::vector<Term>{{"file", "fichier", ""}}));
    EXPECT_TRUE(TermsOf(*memory, "en", "es").empty());
    // Two German terms and one French; the repeated one does not count again.
    EXPECT_EQ(AllTerms(*memory).size(), 3u);

    ChangeTerm(*memory, folder, {"folder", "Verzeichnis", "older word"});
    RemoveTerm(*memory, file);
    EXPECT_EQ(Entries(TermsOf(*memory, "en", "de")),
              (std::vector<Term>{{"folder", "Verzeichnis", "older word"}}));
    // The stored pair as a glossary for the terms check.
    const Glossary glossary = GlossaryOf(*memory, "en", "de");
    // The search allows for case and endings: "Folders" finds "folder", and "Verzeichnisse" passes
    // for "Verzeichnis". "Ordner" no longer passes, because ChangeTerm has replaced that target.
    const std::vector<FoundTerm> found = glossary.FoundIn("Open the Folders");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(Glossary::HasTranslation(found[0], "Die Ordner öffnen"));
    EXPECT_TRUE(Glossary::HasTranslation(found[0], "Die Verzeichnisse öffnen"));

    SetMessageLanguage(MessageLanguage::English);
    // A target of one blank is refused just as an empty source is.
    EXPECT_THROW(AddTerm(*memory, TermOf("file", " ")), Error);
    EXPECT_THROW(AddTerm(*memory, TermOf("", "Datei")), Error);
    EXPECT_THROW(ChangeTerm(*memory, file, {"file", "Datei", ""}), Error); // removed
    // Units and terms live side by side.
    Unit unit;
    unit.SourceLanguage = "en";
    unit.TargetLanguage = "de";
    unit.Source = "Open the folder";
    unit.Target = "Den Ordner öffnen";
    memory->AddUnit(unit);
    // Size counts units only, so the two terms still stored do not show in it.
    EXPECT_EQ(memory->Size(), 1);
    // What is left is "folder" from en-US to de-DE and "file" from en to fr, one pair each. The
    // unit's own pair, en to de, would make a third if units were counted.
    EXPECT_EQ(TermPairs(*memory).size(), 2u);
}

// The file as the memory's first version made it, with one unit.
void WriteVersionOne(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // This schema has to stay as it is when the current one changes: the upgrade test needs a file
    // with no table for terms and with version 1.
    ASSERT_EQ(
        sqlite3_exec(
            db,
            "CREATE TABLE units (id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, "
            "source_lang TEXT NOT NULL, target_lang TEXT NOT NULL, source TEXT NOT NULL, "
            "target TEXT NOT NULL, page TEXT NOT NULL DEFAULT '', text_number INTEGER NOT "
            "NULL DEFAULT 0, origin TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL, "
            "changed INTEGER NOT NULL, used INTEGER NOT NULL, use_count INTEGER NOT NULL "
            "DEFAULT 1);"
            "CREATE INDEX units_key ON units (key);"
            "INSERT INTO units (key, source_lang, target_lang, source, target, created, changed, "
            "used) VALUES (1, 'en', 'de', 'Open the file', 'Die Datei öffnen', 1, 1, 1);"
            "PRAGMA application_id = 1383492724; PRAGMA user_version = 1;",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
}

TEST(Terms, anOldMemoryIsBroughtUpToTheGlossaryAndKeepsItsUnits) {
    TempDir dir;
    const std::string path = dir / "memory.sqlite";
    WriteVersionOne(path);
    {
        std::vector<std::string> notices;
        auto memory = Memory::Open(path, &notices);
        // The upgrade is silent. An old file must not be taken for a damaged one, which is also
        // why no ".damaged" file may exist afterwards.
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(memory->Size(), 1);
        const std::vector<Match> matches = memory->Lookup("Open the file", "en", "de");
        ASSERT_EQ(matches.size(), 1u);
        EXPECT_EQ(matches[0].Target, "Die Datei öffnen");
        EXPECT_TRUE(TermsOf(*memory, "en", "de").empty());
        AddTerm(*memory, TermOf("file", "Datei"));
    }
    EXPECT_EQ(UserVersion(path), 2);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    auto memory = Memory::Open(path);
    EXPECT_EQ(Entries(TermsOf(*memory, "en", "de")), (std::vector<Term>{{"file", "Datei", ""}}));
    EXPECT_EQ(memory->Size(), 1);
    // Closes the file before its version is changed from outside, so that the next Open meets it
    // afresh.
    memory.reset();

    // A version after this one is still refused, its terms untouched.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version = 3", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(Memory::Open(path), Error);
    // The refused Open must not write: the version is still 3 and was not set back to 2.
    EXPECT_EQ(UserVersion(path), 3);
}

// Two entries from en-US to de-DE, with a note at the first only. The import test also turns this
// text into a Spanish file by replacing "de-DE", so that string may stand only where the target
// language is meant.
constexpr const char* Tbx = R"(<?xml version="1.0" encoding="UTF-8"?>
<martif type="TBX-Basic" xml:lang="en">
  <martifHeader><fileDesc><sourceDesc><p>test</p></sourceDesc></fileDesc></martifHeader>
  <text><body>
    <termEntry id="t1">
      <langSet xml:lang="en-US"><tig><term>file</term></tig></langSet>
      <langSet xml:lang="de-DE"><tig><term>Datei</term><note>feminine</note></tig></langSet>
    </termEntry>
    <termEntry id="t2">
      <langSet xml:lang="en-US"><tig><term>folder</term></tig></langSet>
      <langSet xml:lang="de-DE"><tig><term>Ordner</term></tig></langSet>
    </termEntry>
  </body></text>
</martif>
)";

TEST(Terms, importOfTbxAndCsv_countedAndAllOrNothing) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    WriteBytes(dir / "g.tbx", Tbx);
    GlossaryLanguages used;
    // The TBX names its own target language.
    TermImportCount count = ImportGlossaryFile(*memory, dir / "g.tbx", {"en", ""}, &used);
    EXPECT_EQ(count.Added, 2);
    EXPECT_EQ(used.Target, "de-DE");
    EXPECT_EQ(Entries(TermsOf(*memory, "en", "de")),
              (std::vector<Term>{{"file", "Datei", "feminine"}, {"folder", "Ordner", ""}}));
    // Again: known, nothing doubled.
    count = ImportGlossaryFile(*memory, dir / "g.tbx", {"en", "de-DE"});
    EXPECT_EQ(count.Added, 0);
    EXPECT_EQ(count.Known, 2);

    // A CSV whose header names the languages; a known term with a new note.
    WriteBytes(dir / "g.csv", "\xEF\xBB\xBF"
                              "en,fr,note\r\nfile,fichier,\r\n\"save, as\",\"enregistrer "
                              "\"\"sous\"\"\",\"menu\nentry\"\r\n");
    // No languages are passed, so both come from the header, which must be recognised in spite of
    // the byte order mark before it. Within quotes a comma and a line break belong to the field,
    // and a doubled quote stands for one.
    count = ImportGlossaryFile(*memory, dir / "g.csv", {}, &used);
    EXPECT_EQ(count.Added, 2);
    EXPECT_EQ(used.Source, "en");
    EXPECT_EQ(used.Target, "fr");
    EXPECT_EQ(Entries(TermsOf(*memory, "en", "fr")),
              (std::vector<Term>{{"file", "fichier", ""},
                                 {"save, as", "enregistrer \"sous\"", "menu\nentry"}}));
    WriteBytes(dir / "more.tsv", "file\tDatei\tthe one\nbox\tFeld\n");
    // "file" is already stored but brings another note, so this one line counts as Known and as
    // Noted. Only "box" is new, which makes three German terms.
    count = ImportGlossaryFile(*memory, dir / "more.tsv", {"en", "de-DE"});
    EXPECT_EQ(count.Added, 1);
    EXPECT_EQ(count.Known, 1);
    EXPECT_EQ(count.Noted, 1);

    // A file that breaks off in its third line keeps nothing of the first two.
    SetMessageLanguage(MessageLanguage::English);
    // "tree" and "leaf" are well-formed lines. Had they been kept, the German count checked
    // further down would be 5 and not 3.
    WriteBytes(dir / "bad.csv", "tree,Baum\nleaf,Blatt\n\"root,Wurzel\n");
    try {
        ImportGlossaryFile(*memory, dir / "bad.csv", {"en", "de"});
        FAIL() << "a broken CSV was imported";
    } catch (const Error& e) {
        // The message gives the line in which the open quote begins, after the path of the file.
        EXPECT_EQ(std::string(e.what()), dir / "bad.csv" + ":3: a quoted field is not closed");
    }
    // The window's pair is a default: the file's own languages win.
    WriteBytes(dir / "es.csv", "en,es\nfile,archivo\n");
    std::string spanish = Tbx;
    // Each search starts again from the beginning; the loop ends because the inserted "es" never
    // forms a new "de-DE".
    for (std::size_t at = spanish.find("de-DE"); at != std::string::npos;
         at = spanish.find("de-DE"))
        spanish.replace(at, 5, "es");
    WriteBytes(dir / "es.tbx", spanish);
    count = ImportGlossaryFile(*memory, dir / "es.csv", {"en", "de", true}, &used);
    EXPECT_EQ(used.Target, "es");
    EXPECT_EQ(count.Added, 1);
    count = ImportGlossaryFile(*memory, dir / "es.tbx", {"en", "de", true}, &used);
    EXPECT_EQ(used.Target, "es");
    EXPECT_EQ(count.Added, 2);
    // The CSV gave "file" with "archivo", the TBX "file" with "Datei" and "folder" with "Ordner".
    // The same source with another target is a term of its own, so the sum is 3.
    EXPECT_EQ(TermsOf(*memory, "en", "es").size(), 3u);
    EXPECT_EQ(TermsOf(*memory, "en", "de").size(), 3u); // as it was
    // A CSV without languages needs the target named.
    WriteBytes(dir / "plain.csv", "tree,Baum\n");
    EXPECT_THROW(ImportGlossaryFile(*memory, dir / "plain.csv", {}), Error);
    EXPECT_EQ(TermsOf(*memory, "en", "de").size(), 3u);
}

TEST(Terms, csvExport_readsBackTheSameTerms) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    // Each entry tries one difficulty: an empty note, a comma with quotes and a line break, a
    // letter outside ASCII with a semicolon, and a source that equals a word of the header line.
    const std::vector<Term> terms = {{"file", "Datei", ""},
                                     {"save, as", "speichern \"unter\"", "menu\r\nentry"},
                                     {"Übersicht", "overview", "a;b"},
                                     {"source", "Quelle", "a term that is a header word"}};
    ImportTerms(*memory, terms, "en", "de");
    // A term of another pair, which must not appear in the German export: the count returned there
    // is 4, not 5.
    ImportTerms(*memory, {{"file", "fichier", ""}}, "en", "fr");
    EXPECT_EQ(ExportTermsCsv(*memory, dir / "out.csv", "en", "de"), terms.size());
    EXPECT_EQ(ReadGlossaryFile(dir / "out.csv", "en", "de"), terms);
    // Fixes the exact bytes: a header line, CRLF after each record, and quotes only around fields
    // holding a comma, a quote or a line break. The semicolon needs none.
    EXPECT_EQ(ReadBytes(dir / "out.csv"),
              "source,target,note\r\n"
              "file,Datei,\r\n"
              "\"save, as\",\"speichern \"\"unter\"\"\",\"menu\r\nentry\"\r\n"
              "Übersicht,overview,a;b\r\n"
              "source,Quelle,a term that is a header word\r\n");
}

} // namespace
