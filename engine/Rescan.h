#pragma once
// The open document's texts found again under other kinds of text (another
// TagMask), from the page as it was read, without reading its file again.
// Every text that is listed under both keeps the text it has now, so a
// changed one stays changed and can be taken back; a changed text that the
// new kinds no longer list is written into the page as read, so that the
// page keeps it as the last save wrote it, though no row shows it any more.
#include "engine/Document.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace ravelto {

struct Rescanned {
    static constexpr std::size_t Gone = std::numeric_limits<std::size_t>::max();
    // The new lists, the page's form, encoding and file stamp as before.
    Document Doc;
    // For each item of the old lists: its number in Doc, or Gone.
    std::vector<std::size_t> NewIndex;
    // Whether saving Doc writes the bytes saving the old document writes, as
    // it should; where not, Doc is not to be used (the page is to be read
    // again, without the marks).
    bool SavesTheSame = false;
};

// Saving the result writes the same bytes as saving doc: what the file
// holds after the last save stays what the window would write. A changed
// sentence that the new kinds no longer list cannot be written into the
// page as read (its tags are the page's bytes): then SavesTheSame is false
// and NewIndex names no item.
Rescanned Rescan(const Document& doc, std::uint8_t tagMask);

} // namespace ravelto
