/*
 * Compares a translation with its original and lists where the two disagree. CheckPair has the
 * tags, addresses, placeholders and code of both texts found once, and the checks for numbers,
 * doubled words and brackets then walk the prose between them. Most checks reduce each text to
 * something small, such as a set of numbers or one end mark, and add a finding where the two
 * results differ. Spelling and terms run only if the options bring a speller or a glossary. The
 * helpers keep nothing between calls but constant tables; an Analysed merely views its text, which
 * must outlive it.
 */
#include "checks/Checks.h"

#include "checks/Glossary.h"
#include "checks/Speller.h"
#include "checks/Unicode.h"
#include "checks/Words.h"
#include "engine/InlineTags.h"
#include "engine/Messages.h"

#include <algorithm>
#include <set>

namespace ravelto {

namespace {

using Kind = Stretch::Kind;

// The part before the first hyphen or underscore, in lower case: "de-CH" and "DE_ch" both give
// "de". A tag without either is taken whole. Setting bit 0x20 lowers ASCII letters.
std::string PrimaryOf(std::string_view tag) {
    std::string primary(tag.substr(0, tag.find_first_of("-_")));
    for (char& c : primary)
        c = static_cast<char>(c | 0x20);
    return primary;
}

// The two characters after the first separator, in upper case: "de_ch" gives "CH", and "de" gives
// an empty string. Clearing bit 0x20 raises ASCII letters.
std::string RegionOf(std::string_view tag) {
    const std::size_t at = tag.find_first_of("-_");
    std::string region(at == std::string_view::npos ? "" : tag.substr(at + 1, 2));
    for (char& c : region)
        c = static_cast<char>(c & ~0x20);
    return region;
}

// How a language writes numbers: its decimal mark, and whether a blank may
// group digits.
struct NumberStyle {
    char Decimal = '.';
    // Concerns the ordinary space alone; IsSeparator takes no-break and thin spaces in any style.
    bool BlankGroups = false;
};

// Languages in the table, and an empty tag, use the decimal point; any other language gets the
// decimal comma with blanks as grouping.
NumberStyle StyleOf(std::string_view language) {
    static const std::set<std::string, std::less<>> pointDecimal = {
        "en", "ja", "zh", "ko", "he", "th", "hi", "bn", "ta", "te", "ms", "fil", "tl",
        "ga", "cy", "sw", "my", "km", "ur", "ar", "mt", "gu", "mr", "pa", "ne",  "si"};
    const std::string primary = PrimaryOf(language);
    if (primary.empty() || pointDecimal.count(primary))
        return {'.', false};
    // Swiss German and Swiss Italian must be tested before the general case, which would give them
    // the comma.
    if ((primary == "de" || primary == "it") && RegionOf(language) == "CH")
        return {'.', false};
    return {',', true};
}

// The kinds that no caller of ForEachProse sees. Code and file names are left aside only on
// request, through skipCode.
bool Skipped(Kind kind) {
    return kind == Kind::Tag || kind == Kind::Url || kind == Kind::Email ||
           kind == Kind::Placeholder;
}

// A text with what in it is no prose, found once for every check.
struct Analysed {
    // The view is stored without a copy, and the offsets in Stretches refer to it.
    explicit Analysed(std::string_view text) : Text(text), Stretches(NoProse(text)) {}
    std::string_view Text;
    std::vector<Stretch> Stretches;
};

// The stretches of text between what the checks leave aside.
template <typename F> void ForEachProse(const Analysed& a, F&& f, bool skipCode = false) {
    const std::string_view text = a.Text;
    // The end of what has been handled so far. With one tag at bytes 5 to 9 of a 20-byte text, f
    // gets 0 to 5 and then 9 to 20.
    std::size_t at = 0;
    for (const Stretch& s : a.Stretches) {
        // A stretch that is not left aside does not move the position, so its bytes stay part of
        // the prose around it.
        if (!Skipped(s.What) && !(skipCode && (s.What == Kind::Code || s.What == Kind::FileName)))
            continue;
        if (s.Begin > at)
            f(at, s.Begin);
        // The maximum keeps the position from going back when a stretch ends inside an earlier
        // one.
        at = std::max(at, s.End);
    }
    if (at < text.size())
        f(at, text.size());
}

// A number as written, with its separators, read in a language's style.
std::string ValueOf(std::string_view written, NumberStyle style) {
    // There is one group more than there are marks: "1.234,5" gives the groups 1, 234 and 5 with
    // the marks "." and ",".
    std::vector<std::string> groups(1);
    std::vector<std::string> marks;
    for (std::size_t i = 0; i < written.size();) {
        const char c = written[i];
        if (c >= '0' && c <= '9') {
            groups.back() += c;
            ++i;
            continue;
        }
        std::size_t n = 0;
        const char32_t mark = CodePointAt(written, i, &n);
        // Any mark but a point or comma is stored as a blank, so apostrophes and the various
        // spaces count as the same grouping mark.
        marks.push_back(mark == '.' || mark == ',' ? std::string(1, c) : std::string(" "));
        groups.emplace_back();
        i += n;
    }
    // "007" becomes "7", while zeros alone become a single "0" and not an empty string.
    const auto withoutZeros = [](std::string digits) {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string::npos ? std::string("0") : digits.substr(first);
    };
    if (marks.empty())
        return withoutZeros(groups[0]);
    const std::string decimal(1, style.Decimal);
    // Grouped digits, perhaps a decimal part after the last mark.
    std::size_t grouped = marks.size();
    // The last group is then the decimal part and need not have three digits.
    if (marks.back() == decimal)
        --grouped;
    // Grouping needs one to three digits first, then groups of exactly three behind one and the
    // same mark, which is not the decimal mark. In German "1.234.567,89" passes with two grouping
    // marks.
    bool isGrouped = groups[0].size() <= 3;
    for (std::size_t k = 0; k < grouped && isGrouped; ++k)
        isGrouped = marks[k] != decimal && marks[k] == marks[0] && groups[k + 1].size() == 3;
    // Dates and version numbers end here and are compared as written: the second group of
    // "12.05.2024" has two digits in German style, and in English style its first point is the
    // decimal mark.
    if (!isGrouped)
        return std::string(written);
    std::string value;
    // Runs up to and including grouped, since the groups outnumber the marks by one.
    for (std::size_t k = 0; k <= grouped; ++k)
        value += groups[k];
    value = withoutZeros(value);
    // The decimal part is always joined with a point, so German "3,5" and English "3.5" compare
    // equal. Its zeros stay: "1,50" gives "1.50".
    if (grouped < marks.size())
        value += "." + groups.back();
    return value;
}

// The value of a number of text, as the order of findings needs it.
bool IsSeparator(char32_t c, NumberStyle style) {
    // An ordinary space joins digits only in styles that group with blanks: "10 000" is one number
    // in French and two in English.
    return c == '.' || c == ',' || c == 0xA0 || c == 0x202F || c == 0x2009 || c == '\'' ||
           c == 0x2019 || (style.BlankGroups && c == ' ');
}

// Declared ahead because NumberSet needs it; the definition is in the second unnamed namespace
// below, which is the same namespace within this source.
std::vector<std::string> Numbers(const Analysed& a, std::string_view language);

// The set drops order and repetition, so a number that stands twice in the original and once in
// the translation is no difference.
std::set<std::string> NumberSet(const Analysed& a, std::string_view language) {
    const std::vector<std::string> numbers = Numbers(a, language);
    return {numbers.begin(), numbers.end()};
}

// The class of a text's last mark: '.', ':', '?', '!', 0x2026 (an
// ellipsis, also "..."), or 0 for none of them. The blanks, closing tags,
// quotes and brackets after it do not count.
char32_t EndOf(std::string_view text, std::string_view language) {
    std::size_t end = text.size();
    std::vector<InlineTag> tags;
    // The scan for tags is spared where no "<" occurs.
    if (text.find('<') != std::string_view::npos)
        tags = ScanTags(text).Tags;
    static const std::u32string after = U"\"')]}»«“”‘’›‹」』）";
    while (end > 0) {
        // Walks back over closing tags, quotes and blanks: in "Done.</b>)" the bracket goes first,
        // then the tag, and the full stop is found. An opening tag at the end is not stepped over
        // and makes the result 0.
        if (!tags.empty() && tags.back().End == end &&
            tags.back().TagKind != InlineTag::Kind::Open) {
            end = tags.back().Begin;
            tags.pop_back();
            continue;
        }
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the first byte of the character.
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t n = 0;
        const char32_t c = CodePointAt(text, start, &n);
        if (!IsBlank(c) && after.find(c) == std::u32string::npos) {
            // Has to come before the switch, which would take the last of three points for a full
            // stop.
            if (c == '.' && end >= 3 && text.substr(end - 3, 3) == "...")
                return U'\u2026';
            // Marks of other scripts are mapped to their ASCII counterpart, so a Japanese full
            // stop matches an English one.
            switch (c) {
            case '.':
            case U'\u3002': // 。
            case U'\uFF0E':
            case U'\u0964': // ।
            case U'\u06D4': // ۔
            case U'\u0589': // ։
                return '.';
            case ':':
            case U'\uFF1A':
                return ':';
            case '?':
            case U'\uFF1F':
            case U'\u061F': // ؟
            case U'\u037E': // Greek question mark
                return '?';
            case ';':
                // A semicolon is the question mark in Greek; in other languages it is no end mark.
                return PrimaryOf(language) == "el" ? '?' : 0;
            case '!':
            case U'\uFF01':
                return '!';
            case U'\u2026':
                return U'\u2026';
            default:
                return 0;
            }
        }
        end = start;
    }
    // Reached when the text is empty or holds nothing but what is stepped over.
    return 0;
}

// Looks at prose alone, so a text made of digits and addresses has no letters. Once one is found,
// the inner loop does no more work for the remaining stretches.
bool HasLetters(const Analysed& a) {
    const std::string_view text = a.Text;
    bool found = false;
    ForEachProse(a, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin, n = 0; i < end && !found; i += n)
            found = IsLetter(CodePointAt(text, i, &n));
    });
    return found;
}

// The words of text, where only blanks stand between two of them.
struct Word {
    // Empty until a comparison needs it; DoubledWords fills it on demand.
    std::u32string Folded;
    std::size_t Begin, End;
    // True if at least one character is a letter; a repeated number such as "20 20" is therefore
    // no doubled word.
    bool Letters;
};

// Returns the first and second word of each doubling, with offsets into the text. The final
// argument, true, leaves out code and file names as well.
std::vector<std::pair<Word, Word>> DoubledWords(const Analysed& a) {
    const std::string_view text = a.Text;
    std::vector<std::pair<Word, Word>> doubled;
    ForEachProse(
        a,
        [&](std::size_t begin, std::size_t end) {
            // Starts anew for each stretch of prose, so two equal words with a tag or a
            // placeholder between them are not a doubling.
            std::optional<Word> last;
            bool onlyBlanks = false;
            for (std::size_t i = begin, n = 0; i < end;) {
                const char32_t c = CodePointAt(text, i, &n);
                if (IsLetter(c) || IsDigit(c)) {
                    Word word{{}, i, i, false};
                    while (i < end) {
                        const char32_t d = CodePointAt(text, i, &n);
                        if (!IsLetter(d) && !IsDigit(d))
                            break;
                        word.Letters = word.Letters || IsLetter(d);
                        i += n;
                    }
                    word.End = i;
                    // Folded only where a word follows another after blanks.
                    if (last && onlyBlanks && word.Letters) {
                        // May be filled already, from the comparison with the word before it.
                        if (last->Folded.empty())
                            last->Folded =
                                Folded(text.substr(last->Begin, last->End - last->Begin));
                        word.Folded = Folded(text.substr(word.Begin, word.End - word.Begin));
                        // A word standing three times in a row gives two pairs, as the second is
                        // also the first of the next pair.
                        if (last->Folded == word.Folded)
                            doubled.emplace_back(*last, word);
                    }
                    last = std::move(word);
                    onlyBlanks = true;
                    continue;
                }
                // A line break separates words just as punctuation does: neither "no, no" nor the
                // same word at the end of one line and the start of the next is reported.
                if (!IsBlank(c) || c == '\n' || c == '\r')
                    onlyBlanks = false;
                i += n;
            }
        },
        true);
    return doubled;
}

// Words a language doubles by its grammar ("die die" of a German relative
// clause, "vous vous" of French).
bool DoublesByGrammar(const std::u32string& word, std::string_view language) {
    // Expects the folded form of the word, which is why the tables are in lower case.
    const std::string primary = PrimaryOf(language);
    static const std::set<std::u32string> german = {U"die", U"der", U"das", U"den", U"dem"};
    static const std::set<std::u32string> french = {U"nous", U"vous"};
    static const std::set<std::u32string> english = {U"had", U"that"};
    return (primary == "de" && german.count(word)) || (primary == "fr" && french.count(word)) ||
           (primary == "en" && english.count(word));
}

// The bracket pairs that are not balanced in text, and whether its double
// quotation marks are uneven.
struct Balance {
    std::set<char> Brackets; // by the opening one
    bool Quotes = false;
};

Balance BalanceOf(const Analysed& a) {
    const std::string_view text = a.Text;
    Balance balance;
    // Neither a bracket nor a quotation mark, nor a lead byte of one.
    if (text.find_first_of("()[]{}\"\xC2\xE2\xE3\xEF") == std::string_view::npos)
        return balance;
    // Kept outside the lambda, so a bracket opened before a tag can be closed after it.
    std::vector<char> open;
    std::size_t quotes = 0;
    ForEachProse(a, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin, n = 0; i < end; i += n) {
            char32_t c = CodePointAt(text, i, &n);
            // Full-width round brackets count as ASCII ones, so the two forms can close each
            // other.
            if (c == U'\uFF08')
                c = '(';
            else if (c == U'\uFF09')
                c = ')';
            switch (c) {
            case '(':
            case '[':
            case '{':
                open.push_back(static_cast<char>(c));
                break;
            case ')':
            case ']':
            case '}': {
                const char opening = c == ')' ? '(' : c == ']' ? '[' : '{';
                // Searches from the innermost open bracket outwards. In "([)" the round pair
                // matches, and the square bracket opened inside it is recorded as unbalanced.
                const auto it = std::find(open.rbegin(), open.rend(), opening);
                if (it == open.rend()) {
                    // A closing bracket that nothing opened is recorded under its opening form.
                    balance.Brackets.insert(opening);
                } else {
                    // What opened after it and is still open is unbalanced.
                    for (auto k = open.rbegin(); k != it; ++k)
                        balance.Brackets.insert(*k);
                    // The base of the next reverse iterator points at the matched bracket itself,
                    // so it is removed together with everything opened after it.
                    open.erase(std::next(it).base(), open.end());
                }
                break;
            }
            case '"':
            case U'\u201C':
            case U'\u201D':
            case U'\u201E':
            case U'\u00AB':
            case U'\u00BB':
            case U'\u300C':
            case U'\u300D':
            case U'\u300E':
            case U'\u300F':
                // All double marks share one count, whatever their shape or direction. Single ones
                // are left out, since an apostrophe would make the count uneven.
                ++quotes;
                break;
            default:
                break;
            }
        }
    });
    // What is still open at the end of the text was never closed.
    for (const char c : open)
        balance.Brackets.insert(c);
    balance.Quotes = quotes % 2 != 0;
    return balance;
}

// The end mark in quotes, so that a lone "." stands out of the message.
std::string Named(char32_t end) {
    // Expects a mark that EndOf returned other than 0. Apart from the ellipsis these are ASCII, so
    // the cast to char loses nothing.
    return '"' +
           (end == U'\u2026' ? std::string("\xE2\x80\xA6")
                             : std::string(1, static_cast<char>(end))) +
           '"';
}

// Whether text holds word as a whole word.
bool Contains(std::string_view text, std::string_view word) {
    // After a hit inside a longer word the search goes on one byte later: in "concatenate cat" the
    // first "cat" is refused and the second accepted. Only letters extend a word; a digit or
    // hyphen beside it does not.
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        std::size_t n = 0;
        const bool before = at == 0 || [&] {
            std::size_t start = at - 1;
            // Finds the start of the character before the hit, which may take several bytes.
            while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
                --start;
            return !IsLetter(CodePointAt(text, start, &n));
        }();
        const std::size_t end = at + word.size();
        if (before && (end >= text.size() || !IsLetter(CodePointAt(text, end, &n))))
            return true;
    }
    return false;
}

// An empty list in the options selects all checks.
bool Wanted(const CheckOptions& options, std::string_view check) {
    return options.Only.empty() ||
           std::find(options.Only.begin(), options.Only.end(), check) != options.Only.end();
}

} // namespace

// The names that CheckPair looks for in options.Only and writes into its findings, in the order in
// which it runs the checks. A new check needs the same name in both places.
const std::vector<std::string>& CheckNames() {
    static const std::vector<std::string> names = {"numbers",  "ends",     "blanks", "unchanged",
                                                   "doubled",  "brackets", "urls",   "tags",
                                                   "spelling", "terms"};
    return names;
}

// Keeps the order and the repetitions of the text, unlike the sets that CheckPair compares.
std::vector<std::string> NumbersIn(std::string_view text, std::string_view language) {
    return Numbers(Analysed(text), language);
}

namespace {

std::vector<std::string> Numbers(const Analysed& a, std::string_view language) {
    const std::string_view text = a.Text;
    const NumberStyle style = StyleOf(language);
    std::vector<std::string> numbers;
    ForEachProse(a, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end;) {
            // Comparing single bytes is enough, because no byte of a multi-byte UTF-8 character
            // lies in the range of the ASCII digits.
            if (text[i] < '0' || text[i] > '9') {
                ++i;
                continue;
            }
            // Digits, and a separator where a digit follows it.
            std::size_t stop = i;
            while (stop < end) {
                if (text[stop] >= '0' && text[stop] <= '9') {
                    ++stop;
                    continue;
                }
                std::size_t n = 0;
                const char32_t c = CodePointAt(text, stop, &n);
                // The digit after it is required, so the full stop of "in 2024." and the comma of
                // "3, 4" do not become part of a number.
                if (IsSeparator(c, style) && stop + n < end && text[stop + n] >= '0' &&
                    text[stop + n] <= '9')
                    stop += n;
                else
                    break;
            }
            numbers.push_back(ValueOf(text.substr(i, stop - i), style));
            i = stop;
        }
    });
    return numbers;
}

// Keeps web and mail addresses as written, repetitions included; the caller tells the two kinds
// apart by their text.
std::vector<std::string> Addresses(const Analysed& a) {
    std::vector<std::string> addresses;
    for (const Stretch& s : a.Stretches)
        if (s.What == Kind::Url || s.What == Kind::Email)
            addresses.emplace_back(a.Text.substr(s.Begin, s.End - s.Begin));
    return addresses;
}

} // namespace

std::vector<Stretch> MisspeltWords(std::string_view translation, std::string_view source,
                                   const Speller& speller) {
    std::vector<Stretch> misspelt;
    for (const Stretch& word : WordsToCheck(translation)) {
        const std::string text(translation.substr(word.Begin, word.End - word.Begin));
        // A word that stands in the original in the same spelling is accepted although the
        // dictionary lacks it, as with names left untranslated.
        if (speller.Check(text) || Contains(source, text))
            continue;
        // An abbreviation is in the dictionary with its full stop.
        if (word.End < translation.size() && translation[word.End] == '.' &&
            speller.Check(text + "."))
            continue;
        misspelt.push_back(word);
    }
    return misspelt;
}

std::vector<Finding> CheckPair(std::string_view source, std::string_view translation,
                               const CheckOptions& options) {
    std::vector<Finding> findings;
    // An empty translation gives no findings, not even for missing numbers or addresses.
    if (translation.empty())
        return findings;
    const Analysed ofSource(source);
    const Analysed ofTranslation(translation);
    // Findings made here carry false as their last field; the one for tags is pushed directly,
    // with true.
    const auto add = [&](const char* check, std::string message) {
        findings.push_back({check, std::move(message), false});
    };
    const std::string& to = options.TargetLanguage;

    if (Wanted(options, "numbers")) {
        // In this and the following checks the first value belongs to the original and the second
        // to the translation. English "1,234.5" and German "1.234,5" both become "1234.5" and
        // agree.
        const std::set<std::string> ours = NumberSet(ofSource, options.SourceLanguage);
        const std::set<std::string> theirs = NumberSet(ofTranslation, to);
        for (const std::string& n : ours)
            if (!theirs.count(n))
                add("numbers", Say("the number %s of the original is missing", {n}));
        for (const std::string& n : theirs)
            if (!ours.count(n))
                add("numbers", Say("the number %s is not in the original", {n}));
    }

    if (Wanted(options, "ends")) {
        const char32_t ours = EndOf(source, options.SourceLanguage);
        const char32_t theirs = EndOf(translation, to);
        // Gives at most one finding. If both texts have an end mark and the marks differ, the
        // message names that of the original.
        if (ours != theirs) {
            if (ours)
                add("ends",
                    Say("the original ends with %s, the translation does not", {Named(ours)}));
            else
                add("ends",
                    Say("the translation ends with %s, the original does not", {Named(theirs)}));
        }
    }

    if (Wanted(options, "blanks")) {
        // The blanks at each edge as line breaks and spaces (a no-break
        // space counts as a space); the translation may not have a blank
        // there that the original lacks, nor lack one it has.
        const auto ours = [](std::string_view t, bool atEnd) {
            // At the end of a text the blanks are gathered from the last one inwards. Both texts
            // are read the same way, so the strings remain comparable.
            std::string edge;
            std::size_t i = atEnd ? t.size() : 0;
            while (atEnd ? i > 0 : i < t.size()) {
                std::size_t start = i, n = 0;
                if (atEnd) {
                    start = i - 1;
                    while (start > 0 && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80)
                        --start;
                }
                const char32_t c = CodePointAt(t, start, &n);
                if (!IsBlank(c))
                    break;
                edge += c == '\n' || c == '\r' ? '\n' : ' ';
                i = atEnd ? start : start + n;
            }
            return edge;
        };
        for (const bool atEnd : {false, true}) {
            const std::string original = ours(source, atEnd);
            const std::string translated = ours(translation, atEnd);
            if (original == translated)
                continue;
            // Edges of equal length that differ, such as a line break against a space, are
            // reported as an extra blank in the translation.
            const bool extra = translated.size() > original.size() ||
                               (translated.size() == original.size() && !translated.empty());
            if (extra)
                add("blanks",
                    atEnd ? Say("the translation ends with a blank the original does not have")
                          : Say("the translation begins with a blank the original does not have"));
            else
                add("blanks",
                    atEnd ? Say("the original ends with a blank the translation does not have")
                          : Say("the original begins with a blank the translation does not have"));
        }
    }

    // Without letters there is nothing to translate, so a text such as "42" may stay as it is.
    if (Wanted(options, "unchanged") && !options.KeepAsIs && source == translation &&
        HasLetters(ofSource))
        add("unchanged", Say("the translation is the original unchanged"));

    if (Wanted(options, "doubled")) {
        // A doubling the original has too ("-b FILE  FILE exists") may stand
        // in the translation with its own words.
        const std::vector<std::pair<Word, Word>> ours = DoubledWords(ofSource);
        const std::vector<std::pair<Word, Word>> theirs = DoubledWords(ofTranslation);
        // If the original has at least as many doublings as the translation, an empty list is
        // walked and nothing is reported, whichever words are doubled.
        for (const auto& [first, second] :
             ours.size() >= theirs.size() ? decltype(theirs){} : theirs) {
            const bool inSource = std::any_of(ours.begin(), ours.end(), [&](const auto& pair) {
                return pair.first.Folded == first.Folded;
            });
            // The message quotes the second word as the translation writes it, not in its folded
            // form.
            if (!inSource && !DoublesByGrammar(first.Folded, to))
                add("doubled", Say("the word %s stands twice in a row",
                                   {std::string(translation.substr(second.Begin,
                                                                   second.End - second.Begin))}));
        }
    }

    if (Wanted(options, "brackets")) {
        const Balance ours = BalanceOf(ofSource);
        const Balance theirs = BalanceOf(ofTranslation);
        // A kind of bracket that the original leaves unbalanced too, as in "1) Open", is not held
        // against the translation.
        for (const char c : theirs.Brackets)
            if (!ours.Brackets.count(c))
                add("brackets", Say("the brackets %s do not match", {std::string(1, c) + " " +
                                                                     (c == '('   ? ")"
                                                                      : c == '[' ? "]"
                                                                                 : "}")}));
        if (theirs.Quotes && !ours.Quotes)
            add("brackets", Say("the quotation marks do not match"));
    }

    if (Wanted(options, "urls")) {
        const std::vector<std::string> theirs = Addresses(ofTranslation);
        std::set<std::string> told;
        for (const std::string& address : Addresses(ofSource)) {
            // The insertion comes second, so only missing addresses enter the set, and one that
            // stands twice in the original is reported once.
            if (std::find(theirs.begin(), theirs.end(), address) != theirs.end() ||
                !told.insert(address).second)
                continue;
            const bool isMail = address.find("://") == std::string::npos &&
                                address.find('@') != std::string::npos &&
                                address.substr(0, 4) != "www.";
            add("urls",
                isMail
                    ? Say("the e-mail address %s of the original is missing or changed", {address})
                    : Say("the URL %s of the original is missing or changed", {address}));
        }
    }

    // TagFault returns a message only where it has something to tell, and that message is used
    // unchanged.
    if (Wanted(options, "tags") && options.WholeSentences)
        if (const std::optional<std::string> fault = TagFault(source, translation))
            findings.push_back({"tags", *fault, true});

    if (Wanted(options, "spelling") && options.Spelling) {
        std::set<std::string> told;
        for (const Stretch& word : MisspeltWords(translation, source, *options.Spelling)) {
            std::string text(translation.substr(word.Begin, word.End - word.Begin));
            // A word misspelt several times in the same way is reported once.
            if (told.insert(text).second)
                add("spelling", Say("%s is not in the dictionary", {text}));
        }
    }

    if (Wanted(options, "terms") && options.Terms) {
        for (const FoundTerm& term : options.Terms->FoundIn(source)) {
            if (options.Terms->HasTranslation(term, translation))
                continue;
            // Collects the translations the glossary offers, separated by commas, for the message.
            // Entries without a target are passed over, and if none has one, the term is not
            // reported.
            std::string targets;
            for (const Term* entry : term.Entries) {
                if (entry->Target.empty())
                    continue;
                if (!targets.empty())
                    targets += ", ";
                targets += entry->Target;
            }
            // The term is quoted as it stands in the original, cut out by its offsets.
            if (!targets.empty())
                add("terms",
                    Say("the term %s is not translated as %s",
                        {std::string(source.substr(term.Begin, term.End - term.Begin)), targets}));
        }
    }
    return findings;
}

} // namespace ravelto
