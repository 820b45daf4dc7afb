#include "engine/TextItem.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace ravelto {

namespace {

constexpr std::string_view Nbsp = "&nbsp;";

// "&nbsp;" and tabs become blanks and every run of blanks one blank, in one
// pass and in place (none of these replacements can form a new "&nbsp;").
void CollapseBlanks(std::string& text) {
    const std::size_t n = text.size();
    std::size_t out = 0;
    for (std::size_t i = 0; i < n;) {
        char c = text[i];
        std::size_t step = 1;
        if (c == '\t') {
            c = ' ';
        } else if (c == '&' && text.compare(i, Nbsp.size(), Nbsp) == 0) {
            c = ' ';
            step = Nbsp.size();
        }
        if (c != ' ' || out == 0 || text[out - 1] != ' ')
            text[out++] = c;
        i += step;
    }
    text.resize(out);
}

// The high bit of each byte of word that equals c.
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char c) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = word ^ (0x0101010101010101ull * c);
    return ~(((x & low7) + low7) | x | low7);
}

// One pass over the text, eight bytes at a time: whether CollapseBlanks can
// change it (a tab, two blanks in a row or "&nbsp;"), and whether it holds an
// "&" at all.
bool NeedsCollapse(std::string_view text, bool& ampersand) {
    std::uint64_t tabs = 0;
    std::uint64_t amps = 0;
    std::uint64_t twoBlanks = 0;
    std::uint64_t carry = 0; // the high bit set when the last byte so far was a blank
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto take = [&](std::uint64_t word, unsigned bytes) {
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word); // the text's first byte lowest, as below
        const std::uint64_t blanks = BytesEqual(word, ' ');
        tabs |= BytesEqual(word, '\t');
        amps |= BytesEqual(word, '&');
        twoBlanks |= blanks & ((blanks << 8) | carry);
        carry = (blanks >> (8 * (bytes - 1))) & 0x80;
    };
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        take(word, 8);
    }
    if (i < n) {
        // The rest padded with bytes that are none of the three.
        std::uint64_t word = 0x0101010101010101ull;
        std::memcpy(&word, text.data() + i, n - i);
        take(word, static_cast<unsigned>(n - i));
    }
    ampersand = amps != 0;
    if (tabs || twoBlanks)
        return true;
    return ampersand && text.find(Nbsp) != std::string_view::npos;
}

// Whether text at i holds word.
bool At(std::string_view text, std::size_t i, std::string_view word) {
    return text.compare(i, word.size(), word) == 0;
}

} // namespace

// One pass over the text; the result is that of replacing, in this order
// and each until none is left, &uuml; &auml; &ouml; &Uuml; &Auml; &Ouml;
// &quot; &amp; &lt; &gt; and &szlig;. So "&amp;amp;" is "&", and an "&"
// that "&amp;" leaves still forms "&lt;", "&gt;" or "&szlig;" with what
// follows it, but no entity replaced before "&amp;".
void DecodeEntities(std::string& text, Encoding encoding) {
    struct Entity {
        std::string_view Name; // without its "&"
        unsigned char Cp1252;  // the letter's code, or 0 for a character
        char Character;
    };
    static constexpr Entity Before[] = {
        {"uuml;", 0xFC, 0}, {"auml;", 0xE4, 0}, {"ouml;", 0xF6, 0}, {"Uuml;", 0xDC, 0},
        {"Auml;", 0xC4, 0}, {"Ouml;", 0xD6, 0}, {"quot;", 0, '"'},
    };
    static constexpr Entity After[] = {{"lt;", 0, '<'}, {"gt;", 0, '>'}, {"szlig;", 0xDF, 0}};
    std::size_t amp = text.find('&');
    if (amp == std::string::npos)
        return;
    // Every entity is longer than what it stands for (a letter is at most
    // two bytes), so the text is rewritten in place: what is written never
    // overtakes what is read.
    char* const bytes = text.data();
    const std::string_view in(text);
    std::size_t write = amp;
    std::size_t read = amp;
    const auto put = [&](std::string_view what) {
        std::memmove(bytes + write, what.data(), what.size());
        write += what.size();
    };
    // The entity of list at in[i], if the page's encoding has its letter:
    // writes it and returns where the reading goes on, else returns i.
    const auto take = [&](const auto& list, std::size_t i) {
        if (i >= in.size())
            return i;
        for (const Entity& e : list) {
            if (in[i] != e.Name[0] || !At(in, i, e.Name))
                continue;
            if (e.Cp1252 == 0) {
                bytes[write++] = e.Character;
                return i + e.Name.size();
            }
            const std::string_view letter = CharBytes(e.Cp1252, encoding);
            if (letter.empty())
                return i;
            put(letter);
            return i + e.Name.size();
        }
        return i;
    };
    while (amp != std::string::npos) {
        put(in.substr(read, amp - read));
        std::size_t next = take(Before, amp + 1);
        if (next == amp + 1) {
            std::size_t after = amp + 1;
            while (At(in, after, "amp;"))
                after += 4;
            next = take(After, after);
            if (next == after) {
                // No entity follows the "&" that stands or that "&amp;" left.
                bytes[write++] = '&';
                next = after;
            }
        }
        read = next;
        amp = in.find('&', read);
    }
    put(in.substr(read));
    text.resize(write);
}

TextBounds TextProper(std::string_view raw) {
    std::size_t begin = 0;
    std::size_t end = raw.size();
    while (begin < end) {
        if (raw[begin] == ' ' || raw[begin] == '\t')
            ++begin;
        else if (raw[begin] == '&' && raw.compare(begin, Nbsp.size(), Nbsp) == 0)
            begin += Nbsp.size();
        else
            break;
    }
    if (begin == end)
        return {end, end};
    while (end > begin) {
        if (raw[end - 1] == ' ' || raw[end - 1] == '\t')
            --end;
        else if (raw[end - 1] == ';' && end - begin >= Nbsp.size() &&
                 raw.substr(end - Nbsp.size(), Nbsp.size()) == Nbsp)
            end -= Nbsp.size();
        else
            break;
    }
    return {begin, end};
}

bool NormalizeText(std::string& text, Encoding encoding, bool& leading, bool& trailing) {
    bool ampersand = false;
    if (NeedsCollapse(text, ampersand)) {
        CollapseBlanks(text);
        ampersand = text.find('&') != std::string::npos;
    }
    if (!text.empty() && text.front() == ' ') {
        text.erase(0, 1);
        leading = true;
    }
    if (text.empty())
        return false;
    if (text.back() == ' ') {
        text.pop_back();
        trailing = true;
    }
    if (ampersand)
        DecodeEntities(text, encoding);
    return true;
}

bool NormalizePreformattedText(std::string& text, Encoding encoding, bool& leading,
                               bool& trailing) {
    const TextBounds proper = TextProper(text);
    leading = leading || proper.Begin > 0;
    if (proper.Begin == proper.End) {
        text.clear();
        return false;
    }
    trailing = trailing || proper.End < text.size();
    text.erase(proper.End);
    text.erase(0, proper.Begin);
    if (text.find('&') != std::string::npos)
        DecodeEntities(text, encoding);
    return true;
}

bool CleansToItself(std::string_view raw, std::string_view& text, bool& leading, bool& trailing) {
    bool ampersand = false;
    if (NeedsCollapse(raw, ampersand) || ampersand)
        return false;
    if (!raw.empty() && raw.front() == ' ') {
        raw.remove_prefix(1);
        leading = true;
    }
    if (!raw.empty() && raw.back() == ' ') {
        raw.remove_suffix(1);
        trailing = true;
    }
    text = raw;
    return true;
}

namespace {

// Cleans an item's text with clean (NormalizeText or
// NormalizePreformattedText), its flags taken and set.
template <typename Clean> bool CleanItem(TTextItem& item, Encoding encoding, Clean clean) {
    std::string text(item.Text);
    bool leading = item.LeadingSpace, trailing = item.TrailingSpace;
    const bool left = clean(text, encoding, leading, trailing);
    item.LeadingSpace = leading;
    item.TrailingSpace = trailing;
    item.Text = text;
    return left;
}

} // namespace

bool TTextItem::Normalize(Encoding encoding) {
    return CleanItem(*this, encoding, NormalizeText);
}

bool TTextItem::NormalizePreformatted(Encoding encoding) {
    return CleanItem(*this, encoding, NormalizePreformattedText);
}

namespace {

// The word separators: blank, comma and full stop.
struct SeparatorTable {
    unsigned char Is[256] = {};
    constexpr SeparatorTable() {
        for (const unsigned char c : {' ', ',', '.'})
            Is[c] = 1;
    }
};
constexpr SeparatorTable Separators;

} // namespace

std::size_t WordCount(std::string_view text) {
    const auto isEdge = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isEdge(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isEdge(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return 0;
    // A separator counts unless the one just before it counted; the last
    // character never does.
    std::size_t count = 0;
    unsigned previousCounted = 0;
    const std::size_t end = text.size() - 1;
    for (std::size_t i = 0; i < end; ++i) {
        const unsigned counted =
            Separators.Is[static_cast<unsigned char>(text[i])] & (previousCounted ^ 1u);
        count += counted;
        previousCounted = counted;
    }
    return count + 1;
}

std::size_t CountWords(const std::vector<TTextItem>& items) {
    std::size_t sum = 0;
    for (const auto& item : items)
        sum += WordCount(item.Text);
    return sum;
}

} // namespace ravelto
