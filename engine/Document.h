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

// Where the scanner put an item's placeholder: a line of Template and the
// byte offset of the placeholder's "%" within it.
struct PlaceholderPos {
    std::size_t Line = 0;
    std::size_t Offset = 0;
};

struct Document {
    std::vector<std::string> LineBuffer;      // the file's lines, cleaned by PrepareLines
    std::vector<std::string> Template;        // the document with "%_N_%" for each item
    std::vector<TTextItem> TextItems;         // position equals Index
    std::vector<std::string> DisplayTexts;    // one row text per item
    std::vector<PlaceholderPos> Placeholders; // one per item, where its text is written back
    std::uint8_t TagMask = 3;
    std::size_t ItemCount = 0;
    ravelto::Encoding Encoding = ravelto::Encoding::Windows1252;
    bool HasBom = false; // a UTF-8 byte-order mark preceded the first line
};

// "%_N_%"
std::string PlaceholderOf(std::size_t n);

} // namespace ravelto
