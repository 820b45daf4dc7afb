#pragma once
// The scanner: finds the texts of an HTML page, as TextItems, DisplayTexts
// and the Spans that tell where each text stands. It reads the page in one
// pass, character by character where it must; it is no parser.
#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Lines.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ravelto {

// Called before each line is visited: PrepareLines passes the number of
// lines visited so far, ExtractItems the index of the line it scans next.
using Progress = std::function<void(std::size_t)>;

// Empties Source, TextItems, DisplayTexts and Spans.
void ClearDocument(Document& doc);

// Reads the file into Source and its lines into LineBuffer (replacing both),
// detects the encoding and keeps a UTF-8 byte-order mark out of the first line.
// Throws "Datei %s kann nicht geöffnet werden".
void ReadLines(Document& doc, const std::string& path);
// The same for bytes in memory.
void ReadLinesFromBytes(Document& doc, std::string_view bytes);

// Removes empty lines and the leading characters of code 32 or less.
void PrepareLines(Document& doc, const Progress& progress = {});

// Calls line(begin, end, last) with the offsets into Source of each line
// that ReadLines and PrepareLines would put into LineBuffer, in order, without
// making the list: found as the calls go, each handed on once the next is
// found, so that the last one is known (last is true for it alone).
template <typename Line> void ForEachPreparedLine(const Document& doc, Line&& line) {
    const std::string_view source(doc.Source);
    const std::size_t start = doc.HasBom ? std::min(Utf8Bom.size(), source.size()) : 0;
    LineSpan held;
    bool holding = false;
    ForEachLine(source.substr(start), [&](std::size_t begin, std::size_t end) {
        if (begin == end)
            return;
        begin += start;
        end += start;
        while (begin < end && static_cast<unsigned char>(source[begin]) <= 32)
            ++begin;
        if (holding)
            line(held.Begin, held.End, false);
        held = {begin, end};
        holding = true;
    });
    if (holding)
        line(held.Begin, held.End, true);
}

// The word count, which only the window shows, is CountWords of the items.
struct ExtractStats {
    std::size_t Items = 0;
};

// Scans Source into TextItems, DisplayTexts and Spans, each started afresh;
// sets ItemCount. Returns the number of items. It goes through the lines
// that PrepareLines would leave (ForEachPreparedLine): LineBuffer is not
// read, and may be empty.
ExtractStats ExtractItems(Document& doc, const Progress& progress = {});

struct AttributeText {
    std::string Kind;       // "image", "content", or empty
    std::string Value;      // empty when nothing was found
    std::size_t Offset = 0; // where Value starts in the tag's text
};

// Finds the alt= (bit 2) or else the content= (bit 4) value of a tag's text;
// a content value only in a meta tag of reading matter (IsReadingMeta).
AttributeText ExtractAttributeText(std::string_view tag, std::uint8_t tagMask);

// ClearDocument, ReadLines and ExtractItems in one call, but that no
// LineBuffer is made and the file's bytes are not hashed into OnDisk: a
// caller that saves the page only after checking that no other program
// changed it (ChangedOnDisk) reads it with ReadLines.
ExtractStats LoadDocument(Document& doc, const std::string& path);
// The same for bytes in memory.
ExtractStats LoadDocumentFromBytes(Document& doc, std::string_view bytes);

} // namespace ravelto
