#pragma once
#include "engine/Attributes.h"
#include "engine/Encoding.h"
#include "engine/ItemText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// How an item's row shows: its text; the value as it stands in the page
// around its text (an attribute's value before cleaning); or a text of its
// own (the document's DisplayCopies).
enum class RowText : std::uint8_t { Text, Value, Own };

// One text the user may replace: a run of text between tags, or the value of
// an alternative-text, content or other attribute that readers meet. The
// record holds everything the document keeps of an item: its number, flags,
// text, where it stands in the page and how its row shows, in 32 bytes; the
// few items that have more (a loaded copy, a row's copy) say where it is.
class TTextItem {
public:
    // Begin and End of an item that stands nowhere in a page (made by hand).
    static constexpr std::uint32_t Nowhere = 0xFFFFFFFF;

    TTextItem(std::size_t index, ItemText text)
        : Index(static_cast<std::uint32_t>(index)), Text(std::move(text)) {}

    // Cleans a raw text: &nbsp; and tabs become blanks, runs of blanks one
    // blank, one blank taken from each edge (and remembered in the flags),
    // then the eleven known entities decoded. Returns false when nothing is
    // left (the text held only blanks, tabs and &nbsp;).
    bool Normalize(Encoding encoding = Encoding::Windows1252);
    // The same for a line of preformatted text (pre, textarea, listing,
    // xmp), whose blanks the reader sees: only the blanks, tabs and "&nbsp;"
    // at the edges are taken (setting the flags), the entities decoded.
    bool NormalizePreformatted(Encoding encoding = Encoding::Windows1252);

    // Whether the scanner placed the item in a page (Begin and End are known).
    bool Placed() const noexcept { return Begin != Nowhere; }

    // Its place in the list (a page of fewer than 2^32 texts, which a page
    // below 4 GiB is).
    std::uint32_t Index;
    bool IsImage : 1 = false;
    bool IsContent : 1 = false;
    bool IsAttribute : 1 = false;    // the value of title, placeholder, aria-label, value or label
    bool IsBehaviour : 1 = false;    // a content value that is no text (only with EarlierContent)
    bool IsPreformatted : 1 = false; // a line of pre, textarea, listing or xmp text
    bool IsSentence : 1 =
        false; // a block's text with its inline tags as <c1>...</c1> (TagSentences)
    bool TrailingSpace : 1 = false;
    bool LeadingSpace : 1 = false;
    // What ends the text's place in the page.
    Quoting Quote = Quoting::Text;
    RowText Row = RowText::Text;
    ItemText Text;
    // Where the text stands in the page: the bytes [Begin, End) of Source,
    // the text proper without the blanks, tabs, line breaks and "&nbsp;"
    // around it (a page is below 4 GiB: RefuseLargePage).
    std::uint32_t Begin = Nowhere;
    std::uint32_t End = Nowhere;
    // 0, or k for the document's Extras[k - 1]: its loaded copy and its
    // row's copy, where it has one.
    std::uint32_t Extra = 0;
};
static_assert(sizeof(TTextItem) == 32, "an item's record grew");

// Normalize and NormalizePreformatted of a text held in text, setting the
// two flags; the scanner cleans its texts in a buffer of its own with these.
bool NormalizeText(std::string& text, Encoding encoding, bool& leading, bool& trailing);
bool NormalizePreformattedText(std::string& text, Encoding encoding, bool& leading, bool& trailing);

// Whether cleaning raw (NormalizeText) only takes a blank from either edge,
// as it does for most texts: then text is raw without them (empty where
// nothing is left) and the flags are set, with no copy made.
bool CleansToItself(std::string_view raw, std::string_view& text, bool& leading, bool& trailing);

// Where the text proper of a raw text starts and ends: without the blanks,
// tabs and "&nbsp;" at its edges. Both are the text's size when nothing is
// left.
struct TextBounds {
    std::size_t Begin = 0;
    std::size_t End = 0;
};
TextBounds TextProper(std::string_view raw);

// Decodes the entities the cleaning of a text decodes: &uuml; &auml; &ouml;
// &Uuml; &Auml; &Ouml; &szlig; (where the encoding has the letter), &quot;
// &amp; &lt; &gt;.
void DecodeEntities(std::string& text, Encoding encoding);

// Words of one text: separators are blank, comma and full stop.
std::size_t WordCount(std::string_view text);

// The sum of WordCount over the items' texts, in list order.
std::size_t CountWords(const std::vector<TTextItem>& items);

} // namespace ravelto
