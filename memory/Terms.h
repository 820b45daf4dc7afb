#pragma once
// The glossary as the memory's file keeps it: the terms of each pair of
// languages (source term, target term, an optional note), which the window
// shows for the chosen row and the terms check asks for. Terms of related
// tags ("de" and "de-DE") serve each other, as the memory's units do.
#include "checks/Glossary.h"
#include "memory/Memory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ravelto::memory {

struct StoredTerm {
    std::int64_t Id = 0;
    std::string SourceLanguage; // BCP 47 tags, as given
    std::string TargetLanguage;
    Term Entry;
};

struct TermImportCount {
    std::int64_t Added = 0;   // new terms
    std::int64_t Known = 0;   // the pair kept the term with that translation already
    std::int64_t Noted = 0;   // of the known ones, those whose note the file changed
    std::int64_t Skipped = 0; // without a translation
};

// The terms of the pair (of the very tags or related ones), in the order
// they were put in; none for a memory older than the glossary that cannot
// be written (and so not brought up to date).
std::vector<StoredTerm> TermsOf(const Memory& memory, std::string_view sourceLanguage,
                                std::string_view targetLanguage);
// Every term of every pair.
std::vector<StoredTerm> AllTerms(const Memory& memory);
// The pair's terms as a glossary for FoundIn and the terms check.
Glossary GlossaryOf(const Memory& memory, std::string_view sourceLanguage,
                    std::string_view targetLanguage);

// Puts a term in; one the pair holds with the same source and target (case
// aside) takes the new note instead. Returns its id. Throws Error for an
// empty source or target, or when the memory cannot be written.
std::int64_t AddTerm(Memory& memory, const StoredTerm& term);
// Changes the term's source, target and note (its pair stays). Throws Error
// for an empty source or target, for a term that is gone, and when the
// memory cannot be written.
void ChangeTerm(Memory& memory, std::int64_t id, const Term& entry);
void RemoveTerm(Memory& memory, std::int64_t id);

// Puts the terms in for the pair, all in one transaction: all of them or,
// when a write fails, none.
TermImportCount ImportTerms(Memory& memory, const std::vector<Term>& terms,
                            const std::string& sourceLanguage, const std::string& targetLanguage);

// The languages of an import: those given, else for a TBX file its own (the
// first language other than the source's), else "en" for the source; a CSV
// or TSV file without a target language given takes the first line's
// language tags where it has them.
struct GlossaryLanguages {
    std::string Source;
    std::string Target;
    // The languages given are a default (the window's pair): a CSV file's
    // first line or a TBX file without terms of that target names others.
    bool Default = false;
};
// Reads a glossary file (.tbx, .tsv/.tab, else CSV) and imports its terms.
// Throws Error "FILE:LINE: why" for a file that does not parse (nothing of
// it kept), and for a file without a target language when none is given.
TermImportCount ImportGlossaryFile(Memory& memory, const std::string& path,
                                   const GlossaryLanguages& given,
                                   GlossaryLanguages* used = nullptr);

// Writes the pair's terms as CSV (a header line "source,target,note", then
// one line per term, RFC 4180 quoting), the file whole or not at all.
// Returns the number of terms written.
std::size_t ExportTermsCsv(const Memory& memory, const std::string& path,
                           std::string_view sourceLanguage, std::string_view targetLanguage);
// The pairs the glossary has terms for, with their counts.
std::vector<PairCount> TermPairs(const Memory& memory);

} // namespace ravelto::memory
