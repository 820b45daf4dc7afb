#pragma once
// The scanner: finds the texts of an HTML page, as TextItems, DisplayTexts
// and the Spans that tell where each text stands. It reads the page in one
// pass, character by character where it must; it is no parser.
#include "engine/Document.h"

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

// The word count, which only the window shows, is CountWords of the items.
struct ExtractStats {
    std::size_t Items = 0;
};

// Scans Source into TextItems, DisplayTexts and Spans, each started afresh;
// sets ItemCount. Returns the number of items. It goes through the lines
// that PrepareLines would leave, finding them as it goes: LineBuffer is not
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
