#pragma once
// A glossary: the terms of a language pair (source term, target term, an
// optional note), as the window keeps them or a TBX or CSV/TSV file gives
// them, and where a text holds them.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ravelto {

struct Term {
    std::string Source;
    std::string Target;
    std::string Note;
    bool operator==(const Term&) const = default;
};

// A term of the glossary where a text holds it, with every entry of that
// source term (one per translation). The entries point into the glossary:
// they are valid until it changes.
struct FoundTerm {
    std::size_t Begin = 0; // bytes of the text
    std::size_t End = 0;
    std::vector<const Term*> Entries;
};

class Glossary {
public:
    Glossary() = default;
    explicit Glossary(std::vector<Term> terms);
    // Copies would point into the other's terms.
    Glossary(const Glossary& other) : Glossary(other.terms_) {}
    Glossary& operator=(const Glossary& other);
    Glossary(Glossary&&) = default;
    Glossary& operator=(Glossary&&) = default;

    void Add(Term term);
    // Removes the entry at index (of Terms()).
    void Remove(std::size_t index);
    const std::vector<Term>& Terms() const { return terms_; }

    // The terms text holds, in order: whole words, whatever their case, a
    // term's last word also with "s" or "es" after it ("file" in "Files").
    std::vector<FoundTerm> FoundIn(std::string_view text) const;

    // Whether translation holds one of the found term's translations: at
    // the beginning of a word, whatever its case, with up to three letters
    // of an ending after it ("Datei" in "Dateien").
    static bool HasTranslation(const FoundTerm& term, std::string_view translation);

private:
    void Index();

    std::vector<Term> terms_;
    // The entries by their source term's first word, case-folded.
    std::unordered_map<std::u32string, std::vector<std::size_t>> byFirstWord_;
};

// The terms of a TBX file (TBX-Basic: <martif> with <termEntry>, <langSet>,
// <tig> and <term>, or TBX v3 with <conceptEntry>, <langSec>, <termSec>):
// one per pair of a term in sourceLanguage and one in targetLanguage of an
// entry (BCP 47 tags; "de" takes "de-DE" too; an empty targetLanguage takes
// the first language other than the source's). A <note> or definition of
// the entry or the target term is its note. Throws Error "FILE:LINE: why"
// for a file that is no XML or no TBX.
std::vector<Term> ReadTbx(std::string_view bytes, const std::string& path,
                          const std::string& sourceLanguage, const std::string& targetLanguage);

// The terms of a CSV (RFC 4180: fields in double quotes may hold the
// delimiter, line breaks and "" for a quote) or TSV file: two or three
// columns, source, target and note. A first line of the words "source",
// "target" and "note" (whatever their case) or of language tags ("en",
// "de-DE") is a header, not a term. Empty lines are skipped. Throws Error
// "FILE:LINE: why".
std::vector<Term> ReadDelimited(std::string_view bytes, const std::string& path, char delimiter);

// A glossary file read by its ending: .tbx, .tsv or .tab (tabs), else CSV
// (commas, or semicolons where the first line holds one and no comma).
std::vector<Term> ReadGlossaryFile(const std::string& path, const std::string& sourceLanguage,
                                   const std::string& targetLanguage);

} // namespace ravelto
