/*
 * Turns UTF-8 texts into code points in a form fit for comparing and rates how near two of them
 * are. Collapsed comes first; Loose and Score work on its result. Score tries the cheap tests
 * before the costly one: equality, then equality of the loose forms, then the edit distance from
 * BoundedDistance. AdjustNumbers stands apart from this path: it works on the raw bytes of the
 * texts and carries changed numbers over into a suggested target. Nothing here keeps state between
 * calls.
 */
#include "memory/Match.h"
#include "engine/Encoding.h"

#include <algorithm>
#include <vector>

namespace ravelto::memory {

namespace {

bool IsSpace(char32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool IsPunctuation(char32_t c) {
    if (c < 0x80)
        return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
               (c >= '{' && c <= '~');
    return c == 0xA1 || c == 0xAB || c == 0xB7 || c == 0xBB || c == 0xBF ||
           (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || c == 0x3001 ||
           c == 0x3002 || c == 0xFF01 || c == 0xFF0C || c == 0xFF0E || c == 0xFF1A || c == 0xFF1B ||
           c == 0xFF1F;
}

// Lower case for the scripts of European languages; other letters stay.
char32_t Lower(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // 0xD7, the multiplication sign, stands amid the capitals of this block and has no lower case.
    if (c <= 0xDE && c != 0xD7)
        return c + 32;
    // Here capitals are even and their small letters follow at once, so setting the lowest bit is
    // enough: 0x100 becomes 0x101, and 0x101 stays.
    if (c >= 0x100 && c <= 0x137)
        return c | 1;
    // In this run the capitals are the odd ones, so c | 1 would leave them as they are: 0x139 must
    // become 0x13A.
    if (c >= 0x139 && c <= 0x148)
        return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177)
        return c | 1;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c == 0x1E9E)
        return 0xDF;
    return c;
}

// The numbers of a text: runs of digits, with the "." or "," between digits.
std::vector<std::string_view> Numbers(std::string_view text) {
    std::vector<std::string_view> numbers;
    std::size_t i = 0;
    const auto digit = [&](std::size_t k) {
        return k < text.size() && text[k] >= '0' && text[k] <= '9';
    };
    while (i < text.size()) {
        if (!digit(i)) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        // A separator belongs to the number when a digit follows it: "v1.2, 3" gives "1.2" and
        // "3", the comma being followed by a space.
        while (digit(i) || ((text[i] == '.' || text[i] == ',') && digit(i + 1) && i > begin))
            ++i;
        // The pieces are views into text and hold no longer than it does; AdjustNumbers relies on
        // that to work out offsets.
        numbers.push_back(text.substr(begin, i - begin));
    }
    return numbers;
}

} // namespace

std::u32string Collapsed(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    bool space = false;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t c = b;
        std::size_t length = 1;
        // 0xC2 to 0xF4 are the bytes that can lead a sequence of UTF-8. A sequence that is cut
        // short or broken leaves c and length as set above, so one byte is taken and reading goes
        // on at the next.
        if (b >= 0xC2 && b <= 0xF4) {
            const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            // The lead byte gives its low bits, each later byte six more: C3 A9 starts with 3 and
            // becomes 3 * 64 + 0x29 = 0xE9.
            char32_t value = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            bool ok = i + need <= utf8.size();
            for (std::size_t k = 1; ok && k < need; ++k) {
                const unsigned char n = static_cast<unsigned char>(utf8[i + k]);
                ok = (n & 0xC0) == 0x80;
                value = (value << 6) | (n & 0x3F);
            }
            if (ok && value <= 0x10FFFF) {
                c = value;
                length = need;
            }
        }
        i += length;
        if (IsSpace(c)) {
            // White space is noted here and written before the next other character, so none is
            // left at either end: " a  b " gives "a b".
            space = !out.empty();
            continue;
        }
        if (space)
            out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

// Punctuation inside the text stays. A text of nothing but punctuation gives an empty form, which
// callers must not take for a match.
std::u32string Loose(std::u32string_view collapsed) {
    std::size_t begin = 0;
    std::size_t end = collapsed.size();
    while (begin < end && (IsPunctuation(collapsed[begin]) || IsSpace(collapsed[begin])))
        ++begin;
    while (end > begin && (IsPunctuation(collapsed[end - 1]) || IsSpace(collapsed[end - 1])))
        --end;
    std::u32string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i)
        out.push_back(Lower(collapsed[i]));
    return out;
}

std::size_t BoundedDistance(std::u32string_view a, std::u32string_view b, std::size_t limit) {
    // What both begin and end with costs nothing.
    while (!a.empty() && !b.empty() && a.front() == b.front()) {
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    while (!a.empty() && !b.empty() && a.back() == b.back()) {
        a.remove_suffix(1);
        b.remove_suffix(1);
    }
    // With a the longer, n - m cannot wrap below zero, and the rows are as short as they can be.
    if (a.size() < b.size())
        std::swap(a, b);
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    if (n - m > limit)
        return limit + 1;
    if (m == 0)
        return n;
    // The rows of the table over b, only the band of cells within limit of
    // the diagonal; a row whose every cell exceeds limit ends it.
    const std::size_t big = limit + 1;
    std::vector<std::size_t> row(m + 1), next(m + 1);
    for (std::size_t j = 0; j <= m; ++j)
        row[j] = std::min(j, big);
    for (std::size_t i = 1; i <= n; ++i) {
        // Since n - m is at most limit, from stays within m, and next[from - 1] within the row.
        const std::size_t from = i > limit ? i - limit : 1;
        const std::size_t to = std::min(m, i + limit);
        next[from - 1] = from == 1 ? std::min(i, big) : big;
        std::size_t best = next[from - 1];
        for (std::size_t j = from; j <= to; ++j) {
            const std::size_t replace = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            const std::size_t cost = std::min({replace, row[j] + 1, next[j - 1] + 1, big});
            next[j] = cost;
            best = std::min(best, cost);
        }
        if (to < m)
            next[to + 1] = big; // the next row reads it as the cell above
        // Costs along a path through the table do not fall, so no later row can come back to
        // limit.
        if (best > limit)
            return big;
        std::swap(row, next);
    }
    return std::min(row[m], big);
}

int Score(std::u32string_view text, std::u32string_view source) {
    if (text.empty() || source.empty())
        return 0;
    if (text == source)
        return 100;
    const std::u32string looseText = Loose(text);
    if (!looseText.empty() && looseText == Loose(source))
        return 99;
    const std::size_t longer = std::max(text.size(), source.size());
    // No distance exceeds the longer length, so this limit gives the exact distance.
    const std::size_t d = BoundedDistance(text, source, longer);
    // "file" and "files" differ by one in five: 100 * 4 / 5 = 80. One edit in 1000 code points
    // would give 99, which is kept for loose equality, hence the cap.
    return std::min(98, static_cast<int>(100 * (longer - d) / longer));
}

Adjusted AdjustNumbers(std::string_view text, std::string_view source, std::string_view target) {
    Adjusted result{std::string(target), false};
    const std::vector<std::string_view> wanted = Numbers(text);
    const std::vector<std::string_view> had = Numbers(source);
    if (wanted.size() != had.size())
        return result;
    for (std::size_t k = 0; k < had.size(); ++k) {
        if (wanted[k] == had[k])
            continue;
        // Found anew on each round, as the replacement below may move the string the views point
        // into.
        std::vector<std::string_view> inTarget = Numbers(result.Target);
        const auto count = std::count(inTarget.begin(), inTarget.end(), had[k]);
        if (count != 1)
            continue;
        const auto at = std::find(inTarget.begin(), inTarget.end(), had[k]);
        // The found view lies inside result.Target, so the difference of the pointers is its
        // offset there.
        const std::size_t offset = static_cast<std::size_t>(at->data() - result.Target.data());
        result.Target.replace(offset, had[k].size(), wanted[k]);
        result.Changed = true;
    }
    return result;
}

} // namespace ravelto::memory
