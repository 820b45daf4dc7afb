/*
 * Keeps a glossary, term pairs with notes, in the terms table of a memory's database, and moves it
 * in from glossary files and out to CSV. Reads pass through Select, which filters the rows by
 * language pair. Additions, single or imported, pass through Put inside one transaction, so a term
 * the pair already keeps gets the new note instead of a second row. An import first settles the
 * language pair from the caller, the file's header line or its TBX tags, and only then writes.
 * Writers call Refuse before they touch the database.
 */
#include "memory/Terms.h"

#include "memory/Sqlite.h"

#include "checks/Unicode.h"
#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"
#include "engine/Output.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sqlite3.h>

namespace ravelto::memory {

namespace {

// Runs write in a transaction of its own: all of it or nothing.
template <typename Write> auto InTransaction(sqlite3* db, Write write) {
    // IMMEDIATE takes the write lock before write reads anything, so no other connection can add
    // the same term between SameTerm's search and the insert that relies on it. It stands outside
    // the try because a failed BEGIN leaves nothing to roll back.
    Exec(db, "BEGIN IMMEDIATE");
    try {
        // The result is held until COMMIT is through, so write must return a value; a lambda
        // returning void would not compile here.
        auto result = write();
        Exec(db, "COMMIT");
        return result;
    } catch (...) {
        // Plain sqlite3_exec with its result ignored: a rollback that fails must not replace the
        // exception being passed on.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Lets Select and RemoveTerm treat a database without the table as an empty glossary. Put and
// ChangeTerm do not ask, so they need the table to be there.
bool HasTermsTable(sqlite3* db) {
    Statement table(db,
                    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'terms'");
    return table.Step() && table.Int(0) == 1;
}

// Strips only space, tab, CR and LF at both ends; a text of nothing else becomes empty, which is
// how blank terms are recognised.
std::string Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

void Refuse(const Memory& memory) {
    if (memory.ReadOnly())
        throw Error(Say("the memory %s cannot be written: the glossary cannot be changed",
                        {memory.Path()}));
}

// For single entries a blank side is an error; ImportTerms instead skips such entries and counts
// them, so one blank row does not stop a whole file.
void CheckEntry(const Term& entry) {
    if (Trim(entry.Source).empty())
        throw Error(Say("a glossary term needs its source term"));
    if (Trim(entry.Target).empty())
        throw Error(Say("a glossary term needs its translation"));
}

std::vector<StoredTerm> Select(sqlite3* db, std::string_view sourceLanguage,
                               std::string_view targetLanguage, bool all) {
    std::vector<StoredTerm> terms;
    if (!HasTermsTable(db))
        return terms;
    // The order by id makes lists and exports stable, and decides which spelling of a pair
    // TermPairs shows.
    Statement rows(
        db, "SELECT id, source_lang, target_lang, source, target, note FROM terms ORDER BY id");
    while (rows.Step()) {
        StoredTerm term{
            rows.Int(0), rows.Text(1), rows.Text(2), {rows.Text(3), rows.Text(4), rows.Text(5)}};
        // The languages are compared here and not in SQL because TagRelation decides what matches,
        // where any relation above 0 is enough. With all set the two tags are never looked at, so
        // AllTerms may pass empty ones.
        if (all || (TagRelation(term.SourceLanguage, sourceLanguage) > 0 &&
                    TagRelation(term.TargetLanguage, targetLanguage) > 0))
            terms.push_back(std::move(term));
    }
    return terms;
}

// The id of the term the pair (these very tags, case aside) keeps with this
// source and target (case aside), and its note; 0 for none.
struct Same {
    std::int64_t Id = 0;
    std::string Note;
};
// Stricter about languages than Select: a term kept for "en" is not the same as one for "en-US".
// The id in except is passed over, so that ChangeTerm does not find the very term it is changing;
// the default 0 is also the id that means none.
Same SameTerm(sqlite3* db, const std::string& sourceLanguage, const std::string& targetLanguage,
              const Term& entry, std::int64_t except = 0) {
    Statement rows(db, "SELECT id, source, target, note FROM terms WHERE lower(source_lang) = "
                       "lower(?) AND lower(target_lang) = lower(?) AND id != ?");
    rows.Bind(1, sourceLanguage).Bind(2, targetLanguage).Bind(3, except);
    // Folding is done here because SQLite's built-in lower() handles ASCII only: enough for
    // language tags, but not for terms such as "Äpfel". The stored side is not trimmed, since Put
    // and ChangeTerm store trimmed text.
    const std::u32string source = Folded(Trim(entry.Source));
    const std::u32string target = Folded(Trim(entry.Target));
    while (rows.Step())
        if (Folded(rows.Text(1)) == source && Folded(rows.Text(2)) == target)
            return {rows.Int(0), rows.Text(3)};
    return {};
}

// Puts entry in for the pair, or its note into the same term kept; inside
// a transaction.
std::int64_t Put(sqlite3* db, const std::string& sourceLanguage, const std::string& targetLanguage,
                 const Term& entry, TermImportCount& count) {
    const std::string note = Trim(entry.Note);
    const Same same = SameTerm(db, sourceLanguage, targetLanguage, entry);
    if (same.Id != 0) {
        ++count.Known;
        // The new note wins even when it is empty, while the kept spelling of source and target
        // stays. Importing Haus/house with note "a", then haus/House with note "b", gives Added 1,
        // Known 1, Noted 1 and one row, Haus/house with note "b".
        if (same.Note != note) {
            Statement update(db, "UPDATE terms SET note = ?, changed = ? WHERE id = ?");
            update.Bind(1, note).Bind(2, Now()).Bind(3, same.Id).Step();
            ++count.Noted;
        }
        return same.Id;
    }
    Statement insert(db, "INSERT INTO terms (source_lang, target_lang, source, target, note, "
                         "created, changed) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Read once, so that a new row has equal created and changed times.
    const std::int64_t now = Now();
    insert.Bind(1, sourceLanguage)
        .Bind(2, targetLanguage)
        .Bind(3, Trim(entry.Source))
        .Bind(4, Trim(entry.Target))
        .Bind(5, note)
        .Bind(6, now)
        .Bind(7, now)
        .Step();
    ++count.Added;
    // The value belongs to the connection's latest insert, so it has to be read before anything
    // else is inserted on it.
    return sqlite3_last_insert_rowid(db);
}

// Writes one CSV field, quoted only if it holds a comma, a quote or a line break. Quotes inside
// are doubled: 5" pipe becomes "5"" pipe".
void Field(Output& out, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out.Append(text);
        return;
    }
    out.Append('"');
    for (const char c : text) {
        if (c == '"')
            out.Append('"');
        out.Append(c);
    }
    out.Append('"');
}

bool EndsWith(const std::string& text, std::string_view end) {
    if (text.size() < end.size())
        return false;
    // Only the text's letters are lowered, so end must be given in lower case: "Terms.TBX" ends
    // with ".tbx".
    return std::equal(
        end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
        [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : b); });
}

// The language tags of a CSV or TSV file's first line ("en,de" or
// "source,target" and the like), if it names them.
GlossaryLanguages HeaderLanguages(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    // A UTF-8 byte order mark would otherwise stick to the first field and keep "en" from being
    // taken as a tag.
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    // A tab wins over everything, and a semicolon counts only if the line has no comma.
    const char delimiter =
        line.find('\t') != std::string::npos                                         ? '\t'
        : line.find(',') == std::string::npos && line.find(';') != std::string::npos ? ';'
                                                                                     : ',';
    std::vector<std::string> fields;
    // The <= lets a line that ends in a delimiter yield a last empty field: "en,de," has size 6,
    // and the pass at 6 adds the third. An empty line, also what an unreadable file gives, yields
    // one empty field and so no languages.
    for (std::size_t at = 0; at <= line.size();) {
        const std::size_t end = std::min(line.find(delimiter, at), line.size());
        std::string field = Trim(std::string_view(line).substr(at, end - at));
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
            field = field.substr(1, field.size() - 2);
        fields.push_back(field);
        at = end + 1;
    }
    // As the reader takes a header: "en", "de-DE", "pt_BR".
    const auto tag = [](const std::string& field) {
        const std::size_t cut = field.find_first_of("-_");
        const auto letters = [](std::string_view t) {
            return std::all_of(t.begin(), t.end(),
                               [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
        };
        // The primary part must be exactly two letters, which is what tells "en,de" from
        // "source,target". A region of two to four letters may follow: "zh-Hans" passes, "es-419"
        // does not.
        const std::string_view primary = std::string_view(field).substr(0, cut);
        if (primary.size() != 2 || !letters(primary))
            return false;
        if (cut == std::string::npos)
            return true;
        const std::string_view region = std::string_view(field).substr(cut + 1);
        return region.size() >= 2 && region.size() <= 4 && letters(region);
    };
    if (fields.size() >= 2 && fields.size() <= 3 && tag(fields[0]) && tag(fields[1]))
        return {fields[0], fields[1]};
    return {};
}

// The first language of a TBX file's entries other than the source's.
std::string TbxTarget(const std::string& path, const std::string& sourceLanguage) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A plain text search, not an XML parse; 8 is the length of "xml:lang".
    for (std::size_t at = bytes.find("xml:lang"); at != std::string::npos;
         at = bytes.find("xml:lang", at + 8)) {
        std::size_t quote = bytes.find_first_of("\"'", at + 8);
        if (quote == std::string::npos)
            break;
        // The value ends at the same kind of quote that opened it, so both quoting styles of XML
        // work.
        const std::size_t end = bytes.find(bytes[quote], quote + 1);
        if (end == std::string::npos)
            break;
        const std::string tag = bytes.substr(quote + 1, end - quote - 1);
        // The root's own xml:lang is the file's language, not an entry's.
        const std::size_t element = bytes.rfind('<', at);
        // The nearest '<' before the attribute opens the element that carries it. Both names are
        // compared because TBX dialects differ in what they call an entry's language section.
        const bool ofEntry =
            element != std::string::npos && (bytes.compare(element, 8, "<langSet") == 0 ||
                                             bytes.compare(element, 8, "<langSec") == 0);
        if (ofEntry && IsTag(tag) && TagRelation(tag, sourceLanguage) == 0)
            return tag;
    }
    return {};
}

} // namespace

std::vector<StoredTerm> TermsOf(const Memory& memory, std::string_view sourceLanguage,
                                std::string_view targetLanguage) {
    std::vector<StoredTerm> terms;
    memory.UseDatabase(
        [&](sqlite3* db) { terms = Select(db, sourceLanguage, targetLanguage, false); });
    return terms;
}

std::vector<StoredTerm> AllTerms(const Memory& memory) {
    std::vector<StoredTerm> terms;
    memory.UseDatabase([&](sqlite3* db) { terms = Select(db, {}, {}, true); });
    return terms;
}

Glossary GlossaryOf(const Memory& memory, std::string_view sourceLanguage,
                    std::string_view targetLanguage) {
    std::vector<Term> entries;
    for (StoredTerm& term : TermsOf(memory, sourceLanguage, targetLanguage))
        entries.push_back(std::move(term.Entry));
    return Glossary(std::move(entries));
}

std::int64_t AddTerm(Memory& memory, const StoredTerm& term) {
    Refuse(memory);
    CheckEntry(term.Entry);
    std::int64_t id = 0;
    memory.UseDatabase([&](sqlite3* db) {
        id = InTransaction(db, [&] {
            // The counts are dropped: the caller gets only the id, which may be that of a term
            // already kept whose note was replaced.
            TermImportCount count;
            return Put(db, term.SourceLanguage, term.TargetLanguage, term.Entry, count);
        });
    });
    return id;
}

void ChangeTerm(Memory& memory, std::int64_t id, const Term& entry) {
    Refuse(memory);
    CheckEntry(entry);
    memory.UseDatabase([&](sqlite3* db) {
        InTransaction(db, [&] {
            // The pair comes from the row itself, so a change never moves a term to other
            // languages. Throwing when the row is gone rolls the transaction back.
            Statement pair(db, "SELECT source_lang, target_lang FROM terms WHERE id = ?");
            pair.Bind(1, id);
            if (!pair.Step())
                throw Error(Say("the glossary term is no longer there"));
            // A change that makes it another term the pair keeps merges them.
            const Same same = SameTerm(db, pair.Text(0), pair.Text(1), entry, id);
            // The changed term survives with its id, and the other one goes, note included. With 3
            // Haus/house and 7 Haus/home, changing 7 to Haus/House deletes 3 and leaves 7 with the
            // new text and note.
            if (same.Id != 0) {
                Statement drop(db, "DELETE FROM terms WHERE id = ?");
                drop.Bind(1, same.Id).Step();
            }
            Statement update(
                db, "UPDATE terms SET source = ?, target = ?, note = ?, changed = ? WHERE id = ?");
            update.Bind(1, Trim(entry.Source))
                .Bind(2, Trim(entry.Target))
                .Bind(3, Trim(entry.Note))
                .Bind(4, Now())
                .Bind(5, id)
                .Step();
            // Unused; InTransaction needs a value to hold.
            return 0;
        });
    });
}

// An id that is not there is no error here, unlike in ChangeTerm. The single DELETE is a
// transaction by itself.
void RemoveTerm(Memory& memory, std::int64_t id) {
    Refuse(memory);
    memory.UseDatabase([&](sqlite3* db) {
        if (!HasTermsTable(db))
            return;
        Statement drop(db, "DELETE FROM terms WHERE id = ?");
        drop.Bind(1, id).Step();
    });
}

TermImportCount ImportTerms(Memory& memory, const std::vector<Term>& terms,
                            const std::string& sourceLanguage, const std::string& targetLanguage) {
    Refuse(memory);
    TermImportCount count;
    memory.UseDatabase([&](sqlite3* db) {
        // One transaction for the whole list: if any term throws, none is kept. Put also sees the
        // rows added before it, so a term repeated within the list counts as Known.
        count = InTransaction(db, [&] {
            TermImportCount made;
            for (const Term& term : terms) {
                if (Trim(term.Source).empty() || Trim(term.Target).empty()) {
                    ++made.Skipped;
                    continue;
                }
                Put(db, sourceLanguage, targetLanguage, term, made);
            }
            return made;
        });
    });
    return count;
}

TermImportCount ImportGlossaryFile(Memory& memory, const std::string& path,
                                   const GlossaryLanguages& given, GlossaryLanguages* used) {
    GlossaryLanguages languages = given;
    const bool tbx = EndsWith(path, ".tbx");
    // The header is read only if it could matter: when the languages are mere defaults or one of
    // them is missing. With the default en to de, a header "en,fr" makes the pair en to fr.
    if (!tbx && (languages.Default || languages.Source.empty() || languages.Target.empty())) {
        const GlossaryLanguages header = HeaderLanguages(path);
        if ((languages.Default || languages.Target.empty()) && !header.Target.empty()) {
            languages.Target = header.Target;
            // A source the caller chose is kept even when the target comes from the header.
            if (languages.Default || languages.Source.empty())
                languages.Source = header.Source;
        }
    }
    if (languages.Source.empty())
        languages.Source = "en";
    std::vector<Term> terms = ReadGlossaryFile(path, languages.Source, languages.Target);
    // Only a default target is given up for the file's own; one the caller chose stays, even if it
    // yields no terms.
    if (tbx && languages.Default && terms.empty() && !languages.Target.empty()) {
        // A TBX file of another target language than the default one.
        const std::string own = TbxTarget(path, languages.Source);
        if (!own.empty()) {
            languages.Target = own;
            terms = ReadGlossaryFile(path, languages.Source, languages.Target);
        }
    }
    // The terms were read without a target; they still need a tag to be stored under.
    if (tbx && languages.Target.empty())
        languages.Target = TbxTarget(path, languages.Source);
    if (languages.Target.empty()) {
        if (tbx && terms.empty())
            languages.Target = "und"; // nothing to keep
        else
            throw Error(
                Say("the glossary %s names no target language: give it (--target-lang)", {path}));
    }
    // Set before the import, so the caller knows the pair even if writing then throws.
    if (used)
        *used = languages;
    return ImportTerms(memory, terms, languages.Source, languages.Target);
}

// Writes the terms that Select matches to the pair and returns their number. The header names
// columns, not languages, so HeaderLanguages finds no tags in such a file and a later import takes
// the pair from its caller.
std::size_t ExportTermsCsv(const Memory& memory, const std::string& path,
                           std::string_view sourceLanguage, std::string_view targetLanguage) {
    const std::vector<StoredTerm> terms = TermsOf(memory, sourceLanguage, targetLanguage);
    WriteFileAtomic(path, [&](Output& out) {
        out.Append("source,target,note\r\n");
        for (const StoredTerm& term : terms) {
            Field(out, term.Entry.Source);
            out.Append(',');
            Field(out, term.Entry.Target);
            out.Append(',');
            Field(out, term.Entry.Note);
            out.Append("\r\n");
        }
    });
    return terms.size();
}

// Counts terms per language pair, in the order of each pair's first term. Tags that TagRelation
// rates 2 share an entry, shown in the spelling of the term with the lowest id; Units here holds
// the number of terms.
std::vector<PairCount> TermPairs(const Memory& memory) {
    std::vector<PairCount> pairs;
    for (const StoredTerm& term : AllTerms(memory)) {
        auto same = std::find_if(pairs.begin(), pairs.end(), [&](const PairCount& p) {
            return TagRelation(p.SourceLanguage, term.SourceLanguage) == 2 &&
                   TagRelation(p.TargetLanguage, term.TargetLanguage) == 2;
        });
        if (same == pairs.end())
            pairs.push_back({term.SourceLanguage, term.TargetLanguage, 1});
        else
            ++same->Units;
    }
    return pairs;
}

} // namespace ravelto::memory
