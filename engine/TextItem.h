#pragma once
#include "engine/Encoding.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// One text the user may replace: a run of text between tags, or the value of
// an alternative-text or content attribute.
class TTextItem {
public:
    TTextItem(std::size_t index, std::string text) : Index(index), Text(std::move(text)) {}

    // Cleans a raw text: &nbsp; and tabs become blanks, runs of blanks one
    // blank, one blank taken from each edge (and remembered in the flags),
    // then the eleven known entities decoded. Returns false when nothing is
    // left (the text held only blanks, tabs and &nbsp;).
    bool Normalize(Encoding encoding = Encoding::Windows1252);

    std::size_t Index;
    std::string Text;
    bool IsImage = false;
    bool IsContent = false;
    bool TrailingSpace = false;
    bool LeadingSpace = false;
};

// Words of one text: separators are blank, comma and full stop.
std::size_t WordCount(std::string_view text);

// The sum of WordCount over the items' texts, in list order.
std::size_t CountWords(const std::vector<TTextItem>& items);

} // namespace ravelto
