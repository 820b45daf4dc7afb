/*
 * Holds a glossary's terms, finds them in a source text, tests whether a translation uses them,
 * and reads them from TBX, tab, comma or semicolon files. ReadGlossaryFile picks ReadTbx or
 * ReadDelimited by the path's ending, and both give a list of Terms that a Glossary can be built
 * from. The Glossary keeps that list beside an index by folded first word, which has to be rebuilt
 * whenever the list changes. FoundIn looks up each word of a text there and gives places with
 * their entries, and HasTranslation takes one such place and searches the translation for the
 * entries' targets. Bad input ends in an Error that names the path and, once the file is open, the
 * line.
 */
#include "checks/Glossary.h"

#include "checks/Unicode.h"
#include "engine/Errors.h"
#include "engine/Messages.h"

#include <algorithm>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

namespace ravelto {

namespace {

// Whatever is neither letter nor digit divides words, so in "file-name" both "file" and "name" can
// begin a match.
bool IsWordChar(char32_t c) {
    return IsLetter(c) || IsDigit(c);
}

// text folded, with the byte offset where each of its code points begins
// (and one past the end).
struct FoldedText {
    // Chars and Offsets run in step: Chars[k] begins at byte Offsets[k]. This holds only while
    // Folded gives one code point for each one that CodePointAt reads.
    std::u32string Chars;
    std::vector<std::size_t> Offsets;
};

// Matching is done on folded code points, but callers need places in the original bytes. For "für"
// the offsets are 0, 1, 3, 4, because "ü" takes two bytes.
FoldedText Fold(std::string_view text) {
    FoldedText folded;
    folded.Chars = Folded(text);
    folded.Offsets.reserve(folded.Chars.size() + 1);
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
        folded.Offsets.push_back(i);
        CodePointAt(text, i, &n);
    }
    // The extra offset lets a match that ends with the text look up its end like any other.
    folded.Offsets.push_back(text.size());
    return folded;
}

// The end of the text counts as a word's end, and a position past it is allowed, so callers may
// add an ending's length without testing first.
bool WordEndsAt(const std::u32string& text, std::size_t at) {
    return at >= text.size() || !IsWordChar(text[at]);
}

// Gives the empty string for a term that begins with something other than a letter or digit; Index
// leaves such a term out.
std::u32string FirstWord(const std::u32string& term) {
    std::size_t end = 0;
    while (end < term.size() && IsWordChar(term[end]))
        ++end;
    return term.substr(0, end);
}

std::string Trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size(), n = 0;
    while (begin < end && IsBlank(CodePointAt(text, begin, &n)))
        begin += n;
    // Going backwards by bytes works for these four because no byte of a longer UTF-8 sequence has
    // an ASCII value.
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                           text[end - 1] == '\n'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Changes ASCII letters only, so the bytes of longer UTF-8 sequences in a path or a field stay as
// they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
    return text;
}

// "de" takes "de-DE" and "de_DE"; "de-AT" only itself.
bool LanguageMatches(std::string tag, std::string wanted) {
    tag = Lower(tag);
    wanted = Lower(wanted);
    std::replace(tag.begin(), tag.end(), '_', '-');
    std::replace(wanted.begin(), wanted.end(), '_', '-');
    // The hyphen is part of the compared prefix, so "de" does not take "den". A wanted tag with a
    // region does not take the bare language: "de-AT" refuses "de".
    return tag == wanted || (wanted.find('-') == std::string::npos &&
                             tag.compare(0, wanted.size() + 1, wanted + "-") == 0);
}

std::size_t LineAt(std::string_view bytes, std::ptrdiff_t offset) {
    const std::size_t end =
        std::min(bytes.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    return 1 + static_cast<std::size_t>(std::count(
                   bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

std::string Where(const std::string& path, std::size_t line) {
    return path + ":" + std::to_string(line);
}

// "en", "de", "pt-BR", "de_DE": a header's name of a column.
bool IsLanguageLike(const std::string& field) {
    const std::size_t cut = field.find_first_of("-_");
    const std::string primary = field.substr(0, cut);
    const auto letters = [](const std::string& t) {
        return std::all_of(t.begin(), t.end(),
                           [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
    };
    // Only the shape is tested, not whether such a language exists. Languages with three letters
    // fail here.
    if (primary.size() != 2 || !letters(primary))
        return false;
    if (cut == std::string::npos)
        return true;
    const std::string region = field.substr(cut + 1);
    // Everything after the first separator is the region, so "zh-Hant" passes, but "zh-Hans-CN"
    // fails: "Hans-CN" is seven long and holds a hyphen.
    return region.size() >= 2 && region.size() <= 4 && letters(region);
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0, n = 0; i < text.size(); i += n)
        if (CodePointAt(text, i, &n) == U'\uFFFD' && n == 1)
            return false;
    return true;
}

} // namespace

Glossary::Glossary(std::vector<Term> terms) : terms_(std::move(terms)) {
    Index();
}

// Builds its own index from the copied terms. The test for self-assignment only saves the work.
Glossary& Glossary::operator=(const Glossary& other) {
    if (this != &other) {
        terms_ = other.terms_;
        Index();
    }
    return *this;
}

// FoundTerm entries point into terms_, and push_back may move the terms in memory, so results of
// an earlier FoundIn must not be used after this. The same goes for Remove and assignment.
void Glossary::Add(Term term) {
    terms_.push_back(std::move(term));
    Index();
}

// An index past the end is ignored. Erasing moves later terms down by one, so the positions kept
// in the index would be wrong without a rebuild.
void Glossary::Remove(std::size_t index) {
    if (index < terms_.size()) {
        terms_.erase(terms_.begin() + static_cast<std::ptrdiff_t>(index));
        Index();
    }
}

// Starts from nothing each time, since the map holds positions in terms_, not terms. Terms with
// the same first word, such as "hard disk" and "hard drive", share one key.
void Glossary::Index() {
    byFirstWord_.clear();
    for (std::size_t k = 0; k < terms_.size(); ++k) {
        const std::u32string first = FirstWord(Folded(terms_[k].Source));
        if (!first.empty())
            byFirstWord_[first].push_back(k);
    }
}

// Walks the text word by word, takes the longest term at each word's start and goes on behind it,
// so the places found are in order and do not overlap.
std::vector<FoundTerm> Glossary::FoundIn(std::string_view text) const {
    std::vector<FoundTerm> found;
    if (terms_.empty())
        return found;
    const FoldedText folded = Fold(text);
    const std::u32string& chars = folded.Chars;
    for (std::size_t i = 0; i < chars.size();) {
        // A term may begin only where a word begins: "file" is not found inside "profile".
        if (!IsWordChar(chars[i]) || (i > 0 && IsWordChar(chars[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t wordEnd = i;
        while (wordEnd < chars.size() && IsWordChar(chars[wordEnd]))
            ++wordEnd;
        const std::u32string word = chars.substr(i, wordEnd - i);
        // The source terms that may begin here: the word itself, or the word
        // without a plural ending.
        std::vector<std::u32string> keys = {word};
        // "boxes" gives the keys "boxes", "boxe" and "box". The length tests keep a bare "s" or
        // "es" from giving an empty key.
        if (word.size() > 1 && word.back() == U's')
            keys.push_back(word.substr(0, word.size() - 1));
        if (word.size() > 2 && word.substr(word.size() - 2) == U"es")
            keys.push_back(word.substr(0, word.size() - 2));
        // The longest term that stands here, with all of its entries.
        std::size_t bestEnd = 0;
        std::u32string bestTerm;
        for (const std::u32string& key : keys) {
            const auto it = byFirstWord_.find(key);
            if (it == byFirstWord_.end())
                continue;
            for (const std::size_t k : it->second) {
                const std::u32string term = Folded(terms_[k].Source);
                std::size_t end = 0;
                // Compares the whole term, since the key vouched only for its first word. Near the
                // end of the text compare takes fewer characters, and the result is simply
                // unequal.
                if (chars.compare(i, term.size(), term) == 0) {
                    end = i + term.size();
                    if (!WordEndsAt(chars, end)) {
                        // The text goes on with a word character here, so end is inside it and
                        // compare cannot throw. For the term "hard disk" in "hard disks" the "s"
                        // is taken into the place found; in "hard diskette" the term is dropped.
                        if (chars.compare(end, 2, U"es") == 0 && WordEndsAt(chars, end + 2))
                            end += 2;
                        else if (chars.compare(end, 1, U"s") == 0 && WordEndsAt(chars, end + 1))
                            end += 1;
                        else
                            end = 0;
                    }
                }
                // On equal ends the first candidate stays. As the word itself is the first key, a
                // term "boxes" wins over "box" with the ending "es".
                if (end > bestEnd) {
                    bestEnd = end;
                    bestTerm = term;
                }
            }
        }
        if (bestEnd == 0) {
            i = wordEnd;
            continue;
        }
        // A match has at least one character, so bestEnd lies behind i and the loop moves on.
        FoundTerm term{folded.Offsets[i], folded.Offsets[bestEnd], {}};
        // Collects every entry with this source, however it is capitalised, so "file" and "File"
        // with different targets both count as permitted translations.
        for (const Term& entry : terms_)
            if (Folded(entry.Source) == bestTerm)
                term.Entries.push_back(&entry);
        found.push_back(std::move(term));
        i = bestEnd;
    }
    return found;
}

// True as soon as one entry's target stands in the translation at a word's start, with at most
// three letters of ending. It says nothing about where or how often the target stands.
bool Glossary::HasTranslation(const FoundTerm& term, std::string_view translation) {
    const std::u32string chars = Folded(translation);
    for (const Term* entry : term.Entries) {
        const std::u32string target = Folded(Trimmed(entry->Target));
        // Without this, find would match an empty target at once. If no entry has a target, the
        // result is false.
        if (target.empty())
            continue;
        for (std::size_t at = chars.find(target); at != std::u32string::npos;
             at = chars.find(target, at + 1)) {
            if (at > 0 && IsWordChar(chars[at - 1]))
                continue;
            std::size_t end = at + target.size();
            std::size_t ending = 0;
            // Counts up to four letters, where four means too many. For "Datei", "Dateien" passes
            // with an ending of two, while "Dateiname" has four and is refused.
            while (end < chars.size() && IsLetter(chars[end]) && ending <= 3) {
                ++end;
                ++ending;
            }
            if (ending <= 3 && WordEndsAt(chars, end))
                return true;
        }
    }
    return false;
}

// Pairs the source and target terms of each entry. Entries without both languages give nothing; a
// language without xml:lang or an empty term in a "tig" or "termSec" stops the reading with an
// Error.
std::vector<Term> ReadTbx(std::string_view bytes, const std::string& path,
                          const std::string& sourceLanguage, const std::string& targetLanguage) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed)
        throw Error(Say("%s: not XML: %s",
                        {Where(path, LineAt(bytes, parsed.offset)), parsed.description()}));
    const pugi::xml_node root = doc.document_element();
    const std::string rootName = root.name();
    if (rootName != "martif" && rootName != "tbx")
        throw Error(Say("%s: not a TBX file: its root is <%s>, not <martif> or <tbx>",
                        {Where(path, LineAt(bytes, root.offset_debug())), rootName}));
    const pugi::xml_node body = root.child("text").child("body");
    if (!body)
        throw Error(Say("%s: not a TBX file: it has no <text> with a <body>",
                        {Where(path, LineAt(bytes, root.offset_debug()))}));
    // Takes the first note or definition among the node's own children, in document order, and
    // looks one level deeper only inside "descripGrp". Notes of nested languages or terms are
    // therefore not mistaken for the entry's.
    const auto noteOf = [](const pugi::xml_node& node) {
        for (const pugi::xml_node& child : node.children()) {
            const std::string name = child.name();
            if (name == "note" ||
                (name == "descrip" && std::string(child.attribute("type").value()) == "definition"))
                return Trimmed(child.text().get());
            if (name == "descripGrp")
                for (const pugi::xml_node& d : child.children("descrip"))
                    if (std::string(d.attribute("type").value()) == "definition")
                        return Trimmed(d.text().get());
        }
        return std::string();
    };
    std::vector<Term> terms;
    std::string target = targetLanguage;
    for (const pugi::xml_node& entry : body.children()) {
        const std::string entryName = entry.name();
        if (entryName != "termEntry" && entryName != "conceptEntry")
            continue;
        // TBX version 3 renamed the elements: conceptEntry, langSec and termSec stand for
        // termEntry, langSet and tig.
        const bool v3 = entryName == "conceptEntry";
        const std::string entryNote = noteOf(entry);
        struct Found {
            std::string Text, Note;
        };
        std::vector<Found> sources;
        std::vector<Found> targets;
        for (const pugi::xml_node& set : entry.children(v3 ? "langSec" : "langSet")) {
            const std::string language = set.attribute("xml:lang").value();
            if (language.empty())
                throw Error(Say("%s: a language of an entry has no xml:lang",
                                {Where(path, LineAt(bytes, set.offset_debug()))}));
            const bool isSource = LanguageMatches(language, sourceLanguage);
            // With no target language given, the first language that is not the source becomes the
            // target for the rest of the file. If that is "de-AT", later sets marked "de" or "fr"
            // are passed over.
            if (!isSource && target.empty())
                target = language;
            const bool isTarget = !isSource && LanguageMatches(language, target);
            if (!isSource && !isTarget)
                continue;
            const std::string setNote = noteOf(set);
            for (const pugi::xml_node& holder : set.children(v3 ? "termSec" : "tig")) {
                const pugi::xml_node term = holder.child("term");
                const std::string text = Trimmed(term.text().get());
                if (text.empty())
                    throw Error(Say("%s: an entry's term is empty",
                                    {Where(path, LineAt(bytes, holder.offset_debug()))}));
                std::string note = noteOf(holder);
                // A term's own note goes before the one of its language.
                if (note.empty())
                    note = setNote;
                (isSource ? sources : targets).push_back({text, note});
            }
            // TBX-Basic also allows <ntig><termGrp><term>.
            for (const pugi::xml_node& holder : set.children("ntig")) {
                const std::string text =
                    Trimmed(holder.child("termGrp").child("term").text().get());
                if (!text.empty())
                    (isSource ? sources : targets).push_back({text, noteOf(holder)});
            }
        }
        // Every source term is paired with every target term: two synonyms and three translations
        // give six Terms. The target's note is preferred, then the source's, then the entry's.
        for (const Found& s : sources)
            for (const Found& t : targets)
                terms.push_back({s.Text, t.Text,
                                 !t.Note.empty()   ? t.Note
                                 : !s.Note.empty() ? s.Note
                                                   : entryNote});
    }
    return terms;
}

// Reads records of two or three fields with quoting as in CSV. Records are split by hand because a
// quoted field may hold delimiters and line breaks.
std::vector<Term> ReadDelimited(std::string_view bytes, const std::string& path, char delimiter) {
    // A byte order mark left in place would become part of the first field and keep a header from
    // being recognised.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::vector<Term> terms;
    std::size_t line = 1;
    std::size_t i = 0;
    bool first = true;
    while (i < bytes.size()) {
        // Quoted line breaks move line on, so the record's first line is kept for messages about
        // the record as a whole.
        const std::size_t recordLine = line;
        std::vector<std::string> fields(1);
        bool quotedField = false;
        // One record: up to a line break outside quotes.
        while (i < bytes.size()) {
            const char c = bytes[i];
            if (c == '"' && fields.back().empty() && !quotedField) {
                quotedField = true;
                ++i;
                bool closed = false;
                while (i < bytes.size()) {
                    if (bytes[i] == '"') {
                        // A doubled quote stands for one: "a ""b""" in quotes reads as a "b".
                        if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                            fields.back() += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // Line breaks inside quotes belong to the field but still count, or later
                    // messages would name too small a line.
                    if (bytes[i] == '\n')
                        ++line;
                    fields.back() += bytes[i++];
                }
                if (!closed)
                    throw Error(Say("%s: a quoted field is not closed", {Where(path, recordLine)}));
                // Only a delimiter, a line break or the end may follow the closing quote. The
                // outer loop then handles that character itself.
                if (i < bytes.size() && bytes[i] != delimiter && bytes[i] != '\n' &&
                    bytes[i] != '\r')
                    throw Error(
                        Say("%s: text after the closing quote of a field", {Where(path, line)}));
                continue;
            }
            if (c == delimiter) {
                fields.emplace_back();
                quotedField = false;
                ++i;
            } else if (c == '\n' || c == '\r') {
                // CR LF counts as one line break, and a CR alone also ends the record.
                if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    ++i;
                ++i;
                ++line;
                break;
            } else if (c == '"' && delimiter != '\t') {
                throw Error(Say("%s: a quote inside a field that does not begin with one",
                                {Where(path, line)}));
            } else {
                fields.back() += c;
                ++i;
            }
        }
        // Blank lines are passed over before first is cleared, so a header may stand below them.
        const bool empty = fields.size() == 1 && Trimmed(fields[0]).empty();
        if (empty)
            continue;
        for (std::string& field : fields)
            field = Trimmed(field);
        if (first) {
            first = false;
            // Each field must look like a column name: "en,de,note" is a header, but
            // "source,Quelle" is read as a term.
            const bool header = std::all_of(fields.begin(), fields.end(), [](const std::string& f) {
                const std::string word = Lower(f);
                return word == "source" || word == "target" || word == "note" || word == "notes" ||
                       word == "comment" || IsLanguageLike(f);
            });
            if (header && fields.size() >= 2 && fields.size() <= 3)
                continue;
        }
        if (fields.size() < 2 || fields.size() > 3)
            throw Error(
                Say("%s: %d fields; a glossary line has two or three (source, target, note)",
                    {Where(path, recordLine), std::to_string(fields.size())}));
        // Only the source must have text. A line with an empty target is kept, and HasTranslation
        // passes over that target.
        if (fields[0].empty())
            throw Error(Say("%s: the source term is empty", {Where(path, recordLine)}));
        if (!IsValidUtf8(fields[0] + fields[1] + (fields.size() == 3 ? fields[2] : "")))
            throw Error(Say("%s: not UTF-8", {Where(path, recordLine)}));
        terms.push_back({fields[0], fields[1], fields.size() == 3 ? fields[2] : std::string()});
    }
    return terms;
}

std::vector<Term> ReadGlossaryFile(const std::string& path, const std::string& sourceLanguage,
                                   const std::string& targetLanguage) {
    // Binary mode keeps the bytes as they are, line breaks included, for the readers to interpret.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ThrowCannotOpen(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    const std::string lower = Lower(path);
    const auto endsWith = [&](std::string_view end) {
        // The length test comes first because the subtraction would wrap around for a path shorter
        // than the ending.
        return lower.size() >= end.size() &&
               lower.compare(lower.size() - end.size(), end.size(), end) == 0;
    };
    if (endsWith(".tbx"))
        return ReadTbx(bytes, path, sourceLanguage, targetLanguage);
    if (endsWith(".tsv") || endsWith(".tab"))
        return ReadDelimited(bytes, path, '\t');
    // The semicolon is chosen only if the first line has one and no comma: "en;de" gives ';',
    // while "a;b, c" gives ','. Files with any other ending come here too.
    const std::string firstLine = bytes.substr(0, bytes.find('\n'));
    const char delimiter =
        firstLine.find(',') == std::string::npos && firstLine.find(';') != std::string::npos ? ';'
                                                                                             : ',';
    return ReadDelimited(bytes, path, delimiter);
}

} // namespace ravelto
