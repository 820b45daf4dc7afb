/*
 * Splits a UTF-8 text into what a speller may read and what it must leave alone. NoProse walks the
 * text from left to right: tags come from ScanTags, a pair of backquotes is taken whole, and the
 * rest is cut at blanks into tokens that are trimmed and classed by the first test that fits.
 * WordsToCheck then walks the same text beside the list NoProse returned, jumps over its stretches
 * and judges the runs of letters between them. AddressesIn picks the URLs and e-mail addresses
 * from that list. Positions are byte offsets into the caller's text.
 */
#include "checks/Words.h"

#include "checks/Unicode.h"
#include "engine/InlineTags.h"

#include <algorithm>

namespace ravelto {

namespace {

using Kind = Stretch::Kind;

// Setting bit 0x20 folds a capital onto its small letter: 'G' is 0x47 and becomes 0x67, 'g'. Bytes
// of a multi-byte character fall outside both ranges, so they give false.
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// The end of a printf, brace, shell or entity placeholder that begins at
// text[at], or at itself where none begins there.
std::size_t PlaceholderEnd(std::string_view text, std::size_t at) {
    // The byte is read before any test, so at must lie below text.size().
    const char c = text[at];
    std::size_t i = at + 1;
    if (c == '%') {
        if (i < text.size() && text[i] == '(') { // %(name)s
            const std::size_t close = text.find(')', i);
            if (close == std::string_view::npos || close + 1 >= text.size())
                return at;
            i = close + 1;
        }
        // Flags, width, precision and an argument's number are taken in any order. "%1$ld" passes
        // "1$" here and "l" in the next loop, and "d" ends it, so the result is at + 5.
        while (i < text.size() &&
               std::string_view("0123456789$#+-. '*").find(text[i]) != std::string_view::npos)
            ++i;
        while (i < text.size() &&
               std::string_view("hlLqjzt").find(text[i]) != std::string_view::npos)
            ++i;
        // '%' is among the endings, so "%%" is one placeholder and its second sign does not begin
        // another.
        if (i < text.size() &&
            std::string_view("diouxXeEfFgGaAcspnm%").find(text[i]) != std::string_view::npos)
            return i + 1;
        return at;
    }
    if (c == '{') { // {0}, {name}
        while (i < text.size() && (IsAsciiAlnum(text[i]) || text[i] == '_' || text[i] == ':'))
            ++i;
        // "{0}" gives at + 3; the test i > at + 1 turns down "{}".
        return i > at + 1 && i < text.size() && text[i] == '}' ? i + 1 : at;
    }
    if (c == '$') { // $HOME, ${name}
        if (i < text.size() && text[i] == '{') {
            const std::size_t close = text.find('}', i);
            return close == std::string_view::npos ? at : close + 1;
        }
        while (i < text.size() && (IsAsciiAlnum(text[i]) || text[i] == '_'))
            ++i;
        return i > at + 1 ? i : at;
    }
    if (c == '&') { // &amp; &#8230;
        while (i < text.size() && (IsAsciiAlnum(text[i]) || text[i] == '#'))
            ++i;
        // Without the closing ";" it is plain text: in "R&D" the scan stops behind "D" and at is
        // returned.
        return i > at + 1 && i < text.size() && text[i] == ';' ? i + 1 : at;
    }
    return at;
}

bool IsUrl(std::string_view token) {
    if (token.substr(0, 4) == "www." && token.size() > 4)
        return true;
    if (token.substr(0, 7) == "mailto:")
        return true;
    const std::size_t scheme = token.find("://");
    if (scheme == std::string_view::npos || scheme == 0 || scheme + 3 >= token.size())
        return false;
    return std::all_of(token.begin(), token.begin() + static_cast<std::ptrdiff_t>(scheme),
                       [](char c) { return IsAsciiAlnum(c) || c == '+' || c == '-' || c == '.'; });
}

bool IsEmail(std::string_view token) {
    const std::size_t at = token.find('@');
    if (at == std::string_view::npos || at == 0 ||
        token.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::size_t dot = token.find('.', at);
    return dot != std::string_view::npos && dot > at + 1 && dot + 1 < token.size();
}

bool IsFileName(std::string_view token) {
    // A slash or backslash is enough, so "and/or" counts as a path too.
    if (token.find('/') != std::string_view::npos || token.find('\\') != std::string_view::npos)
        return token.size() > 1 && token.find("//") == std::string_view::npos;
    // name.ext: a short ending of letters and digits after a dot, with a
    // letter in it.
    const std::size_t dot = token.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= token.size() ||
        token.size() - dot - 1 > 5)
        return false;
    const std::string_view ending = token.substr(dot + 1);
    // Once all bytes are known to be letters or digits, c > '9' means a letter. It keeps "3.14"
    // from being a file name.
    return std::all_of(ending.begin(), ending.end(), IsAsciiAlnum) &&
           std::any_of(ending.begin(), ending.end(), [](char c) { return c > '9'; });
}

// A blank, or a place where a token ends: an inline tag is one too.
bool IsBlankAt(std::string_view text, std::size_t i, std::size_t* length) {
    return IsBlank(CodePointAt(text, i, length));
}

constexpr std::string_view Opening = "([{<\"'";
constexpr std::string_view Closing = ".,;:!?)]}>\"'";

// Trims what punctuation before and after a token belongs to the sentence:
// ASCII marks and the typographic quotes, brackets and ellipsis.
void Trim(std::string_view text, std::size_t& begin, std::size_t& end) {
    // “ and ‘ stand in both lists, because languages differ in the side they use them on: German
    // closes a quotation with “.
    static const std::u32string opening = U"«„“‘‚‹「『（";
    static const std::u32string closing = U"»“”’‘›」』）…。、";
    while (begin < end) {
        std::size_t n = 0;
        const char32_t c = CodePointAt(text, begin, &n);
        if ((c < 0x80 && Opening.find(static_cast<char>(c)) != std::string_view::npos) ||
            opening.find(c) != std::u32string::npos)
            begin += n;
        else
            break;
    }
    while (begin < end) {
        // Continuation bytes have the form 10xxxxxx. Stepping back over them finds the first byte
        // of the last character: two steps for the three bytes of "…".
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t n = 0;
        const char32_t c = CodePointAt(text, start, &n);
        if ((c < 0x80 && Closing.find(static_cast<char>(c)) != std::string_view::npos) ||
            closing.find(c) != std::u32string::npos)
            end = start;
        else
            break;
    }
}

} // namespace

std::vector<Stretch> NoProse(std::string_view text) {
    std::vector<Stretch> found;
    // The tags first: a token ends where one begins.
    std::vector<Stretch> tags;
    if (text.find('<') != std::string_view::npos)
        for (const InlineTag& tag : ScanTags(text).Tags)
            tags.push_back({Kind::Tag, tag.Begin, tag.End});
    std::size_t nextTag = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (nextTag < tags.size() && i == tags[nextTag].Begin) {
            found.push_back(tags[nextTag]);
            i = tags[nextTag++].End;
            continue;
        }
        std::size_t n = 0;
        if (IsBlankAt(text, i, &n)) {
            i += n;
            continue;
        }
        // A pair is one stretch, blanks included, so "`ls -l`" does not fall apart at its blank. A
        // backquote without a partner is read as part of a token.
        if (text[i] == '`') {
            const std::size_t close = text.find('`', i + 1);
            if (close != std::string_view::npos) {
                found.push_back({Kind::Code, i, close + 1});
                i = close + 1;
                continue;
            }
        }
        // A token: up to the next blank or tag.
        const std::size_t limit = nextTag < tags.size() ? tags[nextTag].Begin : text.size();
        std::size_t end = i;
        while (end < limit && !IsBlankAt(text, end, &n))
            end += n;
        std::size_t begin = i;
        Trim(text, begin, end);
        const std::string_view token = text.substr(begin, end - begin);
        if (token.size() > 1 && token[0] == '-' && (token[1] == '-' || IsAsciiAlnum(token[1])) &&
            (token[1] != '-' || token.size() > 2))
            found.push_back({Kind::Code, begin, end}); // a command's option: -v, --all
        else if (!token.empty() && IsUrl(token))
            found.push_back({Kind::Url, begin, end});
        else if (!token.empty() && IsEmail(token))
            found.push_back({Kind::Email, begin, end});
        else if (!token.empty() && IsFileName(token))
            found.push_back({Kind::FileName, begin, end});
        else
            for (std::size_t k = i; k < end;) {
                // The scan begins at i, not at begin, and reads the whole text, because Trim may
                // have cut off parts of a placeholder: "{0}" is trimmed to "0", and "&amp;" loses
                // its ";".
                const std::size_t stop =
                    std::string_view("%{$&").find(text[k]) == std::string_view::npos
                        ? k
                        : PlaceholderEnd(text, k);
                if (stop > k) {
                    found.push_back({Kind::Placeholder, k, stop});
                    k = stop;
                } else {
                    ++k;
                }
            }
        // A token of marks alone, such as "...", is trimmed until end equals i, and i + 1 still
        // moves the walk on. The loop below steps over the marks trimmed from the token's end.
        i = std::max(end, i + 1);
        while (i < limit && !IsBlankAt(text, i, &n))
            i += n;
    }
    return found;
}

std::vector<Stretch> WordsToCheck(std::string_view text) {
    std::vector<Stretch> words;
    const std::vector<Stretch> skipped = NoProse(text);
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (next < skipped.size() && i >= skipped[next].Begin) {
            // The maximum keeps i from going back when a stretch ends before it.
            i = std::max(i, skipped[next++].End);
            continue;
        }
        const std::size_t limit = next < skipped.size() ? skipped[next].Begin : text.size();
        std::size_t n = 0;
        const char32_t c = CodePointAt(text, i, &n);
        // "_" may begin a run, so that "_name" is dropped whole instead of "name" being checked.
        if (!IsLetter(c) && !IsDigit(c) && c != '_') {
            i += n;
            continue;
        }
        // A run of letters, digits and "_", apostrophes inside it.
        const std::size_t begin = i;
        std::size_t end = i;
        std::size_t letters = 0;
        bool code = false, lower = false, mixed = false, upper = true;
        while (end < limit) {
            const char32_t d = CodePointAt(text, end, &n);
            if (IsLetter(d)) {
                ++letters;
                // A letter is a capital if folding changes it. One that folding leaves alone
                // counts as small, so words in a script without case are not taken for words in
                // capitals.
                const bool isUpper = Folded(text.substr(end, n)) != std::u32string(1, d);
                if (isUpper && lower)
                    mixed = true;
                lower = lower || !isUpper;
                upper = upper && isUpper;
            } else if (IsDigit(d) || d == '_') {
                code = true;
            } else if (d == '\'' || d == U'\u2019') {
                // The apostrophe stays if a letter follows: "don't" is one word, "dogs'" ends at
                // its "s". The length goes to m because n must still hold the apostrophe's own
                // width for the step below.
                std::size_t m = 0;
                if (end + n >= limit || !IsLetter(CodePointAt(text, end + n, &m)))
                    break;
            } else {
                break;
            }
            end += n;
        }
        // One flag drops the whole run. "iPhone" is mixed, as "P" follows a small letter; "Word"
        // is not, as its capital comes first.
        if (!code && !mixed && !upper && letters > 1)
            words.push_back({Kind::Word, begin, end});
        i = end;
    }
    return words;
}

std::vector<std::string> AddressesIn(std::string_view text) {
    std::vector<std::string> addresses;
    for (const Stretch& s : NoProse(text))
        if (s.What == Kind::Url || s.What == Kind::Email)
            addresses.emplace_back(text.substr(s.Begin, s.End - s.Begin));
    return addresses;
}

} // namespace ravelto
