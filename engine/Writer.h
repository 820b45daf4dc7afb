#pragma once
// The writer: the page again, with the texts that changed written anew in
// their places, and the template file.
#include "engine/Document.h"
#include "engine/Output.h"

#include <string>
#include <string_view>

namespace ravelto {

// The HTML text of one item: its edge blanks restored and the characters of
// the entity table written as entities.
std::string EncodeItem(const TTextItem& item, Encoding encoding = Encoding::Windows1252);

// A text written as EncodeItem writes an item's text, without edge blanks;
// blankFollows: it goes before a blank, so an "&" at its end is encoded too.
std::string EncodeHtmlText(std::string_view text, Encoding encoding, bool blankFollows = false);
void WriteHtmlText(Output& out, std::string_view text, Encoding encoding, bool blankFollows);

// The page as it was, byte for byte, except the texts that changed: each is
// written, encoded, in place of the old one's span. WritePage writes it as
// the engine reads it (UTF-8 for a page kept in UTF-16 or UTF-32);
// SaveToBytes gives the bytes Save writes, in the page's own form.
void WritePage(const Document& doc, Output& out);
std::string SaveToBytes(const Document& doc);

// The template file: the page with each item's span replaced by its
// placeholder, the page's own bytes marked so that none reads as one
// (TemplateText).
void WriteTemplate(const Document& doc, Output& out);
std::string TemplateFileBytes(const Document& doc);

// Replaces the file at path with the page, atomically (WriteFileAtomic);
// written, if given, receives what the file then holds.
// Throws "Datei %s kann nicht erstellt werden" and leaves the file as it was.
void Save(const Document& doc, const std::string& path, FileStamp* written = nullptr);

} // namespace ravelto
