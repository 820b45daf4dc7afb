#include "engine/TextItem.h"

#include "engine/ReplaceAll.h"

#include <algorithm>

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

// The characters the first look at a raw text sorts out.
enum CharClass : unsigned char { Tab = 1, Blank = 2, Ampersand = 4 };

struct CharClassTable {
    unsigned char Of[256] = {};
    constexpr CharClassTable() {
        Of[static_cast<unsigned char>('\t')] = Tab;
        Of[static_cast<unsigned char>(' ')] = Blank;
        Of[static_cast<unsigned char>('&')] = Ampersand;
    }
};
constexpr CharClassTable Classes;

// One pass over the text: whether CollapseBlanks can change it (a tab, two
// blanks in a row or "&nbsp;"), and whether it holds an "&" at all.
bool NeedsCollapse(std::string_view text, bool& ampersand) {
    unsigned seen = 0;
    unsigned twoBlanks = 0;
    unsigned previous = 0;
    for (const char c : text) {
        const unsigned cls = Classes.Of[static_cast<unsigned char>(c)];
        seen |= cls;
        twoBlanks |= cls & previous;
        previous = cls;
    }
    ampersand = seen & Ampersand;
    if ((seen & Tab) || (twoBlanks & Blank))
        return true;
    return ampersand && text.find(Nbsp) != std::string_view::npos;
}

// The entities Normalize decodes, in their order.
void DecodeEntities(std::string& text, Encoding encoding) {
    ReplaceAll(text, "&uuml;", CharBytes(0xFC, encoding));
    ReplaceAll(text, "&auml;", CharBytes(0xE4, encoding));
    ReplaceAll(text, "&ouml;", CharBytes(0xF6, encoding));
    ReplaceAll(text, "&Uuml;", CharBytes(0xDC, encoding));
    ReplaceAll(text, "&Auml;", CharBytes(0xC4, encoding));
    ReplaceAll(text, "&Ouml;", CharBytes(0xD6, encoding));
    ReplaceAll(text, "&quot;", "\"");
    ReplaceAll(text, "&amp;", "&");
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&szlig;", CharBytes(0xDF, encoding));
}

} // namespace

bool TTextItem::Normalize(Encoding encoding) {
    bool ampersand = false;
    if (NeedsCollapse(Text, ampersand)) {
        CollapseBlanks(Text);
        ampersand = Text.find('&') != std::string::npos;
    }
    if (!Text.empty() && Text.front() == ' ') {
        std::copy(Text.begin() + 1, Text.end(), Text.begin());
        Text.pop_back();
        LeadingSpace = true;
    }
    if (Text.empty())
        return false;
    if (Text.back() == ' ') {
        Text.pop_back();
        TrailingSpace = true;
    }
    if (ampersand)
        DecodeEntities(Text, encoding);
    return true;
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
