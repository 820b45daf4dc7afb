#pragma once
// The state of the open document. The main window owns one for the whole run;
// the scanner fills it and the writer reads it.
#include "engine/Encoding.h"
#include "engine/TextItem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ravelto {

// Extraction switches of TagMask.
enum TagBits : std::uint8_t { TagPlainText = 1, TagImageAlt = 2, TagContent = 4 };

// Where an item's text stands in the page: the bytes [Begin, End) of Source,
// the text proper without the blanks, tabs, line breaks and "&nbsp;" around
// it. Verbatim tells that the item's text as loaded is exactly those bytes;
// otherwise Loaded holds that text, so that a save can tell a changed text.
struct TextSpan {
    std::size_t Begin = 0;
    std::size_t End = 0;
    bool Verbatim = true;
    std::string Loaded;
};

// Where the scanner put an item's placeholder: a line of Template and the
// byte offset of the placeholder's "%" within it.
struct PlaceholderPos {
    std::size_t Line = 0;
    std::size_t Offset = 0;
};

struct Document {
    std::string Source;                       // the page's bytes as read
    std::vector<std::string> LineBuffer;      // the file's lines, cleaned by PrepareLines
    std::vector<std::size_t> LineOffsets;     // where each LineBuffer line starts in Source
    std::vector<std::string> Template;        // the scanner's form: a tag or "%_N_%" a line
    std::vector<TTextItem> TextItems;         // position equals Index
    std::vector<std::string> DisplayTexts;    // one row text per item
    std::vector<PlaceholderPos> Placeholders; // one per item, where it stands in Template
    std::vector<TextSpan> Spans;              // one per item, where its text stands in Source
    std::uint8_t TagMask = 3;
    std::size_t ItemCount = 0;
    ravelto::Encoding Encoding = ravelto::Encoding::Windows1252;
    bool HasBom = false; // a UTF-8 byte-order mark preceded the first line
};

// "%_N_%"
std::string PlaceholderOf(std::size_t n);

// Whether item k's text differs from the text it was loaded with.
bool TextChanged(const Document& doc, std::size_t k);

// Whether Spans tell where every item's text stands in Source: one span per
// item, in ascending order, none overlapping, in a Source that is not empty.
// A document put together by other means than a load (a Template and items
// without a page) has none.
bool SpansInPlace(const Document& doc);

} // namespace ravelto
