#pragma once
// How near a text is to a unit's source: the score from 0 to 100 that the
// memory offers its matches with, and the bounds its index prunes with.
#include "engine/Encoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelto::memory {

// The text as code points, white space collapsed to one space and trimmed
// at both ends; bytes that are no UTF-8 count as one code point each.
std::u32string Collapsed(std::string_view utf8);
using ravelto::Utf8; // code points in UTF-8

// The text with its letters in lower case and the punctuation and white
// space at both ends left out: two texts with the same loose form differ
// only in case or in punctuation at their ends.
std::u32string Loose(std::u32string_view collapsed);

// The score of a unit's source for a text, both collapsed:
//   100  the same text;
//    99  the same but for case or punctuation at the ends;
//   else 100·(L − d)/L rounded down, at most 98, where L is the length of the
//        longer of the two and d their edit distance on code points (one
//        code point put in, left out or replaced counts 1);
//    0   when either is empty.
// Code points rather than words: a word changed in a long sentence costs
// what it is long, "file" and "files" stay near, and texts of one or two
// words (headings, buttons) still get scores between 0 and 100.
int Score(std::u32string_view text, std::u32string_view source);

// The edit distance of a and b when it is at most limit, else limit + 1.
std::size_t BoundedDistance(std::u32string_view a, std::u32string_view b, std::size_t limit);

// The largest edit distance two texts whose longer one has length longer
// can have and still score at least threshold (1..100) by the formula.
constexpr std::size_t MostEdits(std::size_t longer, int threshold) {
    return longer * static_cast<std::size_t>(100 - threshold) / 100;
}

// The trigrams two texts of lengths n and m within MostEdits of each other
// have in common at least (see Memory.cpp for why); it may be zero or less.
constexpr long long LeastCommonTrigrams(std::size_t n, std::size_t m, int threshold) {
    const std::size_t longer = n > m ? n : m;
    return static_cast<long long>(longer) - 2 -
           3 * static_cast<long long>(MostEdits(longer, threshold));
}

// Whether a source of length m can score at least threshold for a text of
// length n: the distance is at least the difference of the lengths.
constexpr bool LengthCanMatch(std::size_t n, std::size_t m, int threshold) {
    const std::size_t longer = n > m ? n : m;
    const std::size_t diff = n > m ? n - m : m - n;
    return longer > 0 && diff <= MostEdits(longer, threshold);
}

// The suggested target of a fuzzy match whose source has other numbers
// than the text: each number of the source that the text has in its place
// changed (the numbers paired in order, when both have as many) is changed
// in the target too where the target holds it exactly once. Changed tells
// whether any was.
struct Adjusted {
    std::string Target;
    bool Changed = false;
};
Adjusted AdjustNumbers(std::string_view text, std::string_view source, std::string_view target);

} // namespace ravelto::memory
