#pragma once
// The writer: the page again, with the texts that changed written anew in
// their places, and the template file.
#include "engine/Document.h"
#include "engine/Output.h"

#include <functional>
#include <string>
#include <string_view>

namespace ravelto {

// The HTML text of one item: its edge blanks restored and the characters of
// the entity table written as entities.
// The entity of one of the letters the program has always written as
// entities (ä ö ü Ä Ö Ü ß, by code point), or empty.
std::string_view LetterEntity(char32_t c);

std::string EncodeItem(const TTextItem& item, Encoding encoding = Encoding::Windows1252);

// A text written as EncodeItem writes an item's text, without edge blanks;
// blankFollows: it goes before a blank, so an "&" at its end is encoded too.
// In an attribute's value in single quotes, or without quotes, quote adds
// the characters that would end it early, written as references ("&#39;"
// and, unquoted, every blank of markup as "&#32;", "&#9;", "&#10;", "&#12;",
// "&#13;", then "&#61;", "&#96;"); an empty unquoted value is written as "".
// So no byte of a text can end its value or its tag, nor open a tag.
std::string EncodeHtmlText(std::string_view text, Encoding encoding, bool blankFollows = false,
                           Quoting quote = Quoting::Text);
void WriteHtmlText(Output& out, std::string_view text, Encoding encoding, bool blankFollows,
                   Quoting quote = Quoting::Text);

// The quoting of the place of a text that starts at pos of a page or a
// template, as what stands before it tells: an attribute's value after "="
// (and a quote, and blanks or "&nbsp;" inside it), otherwise a text.
Quoting QuotingBefore(std::string_view page, std::size_t pos);

// The page as it was, byte for byte, except the texts that changed: each is
// written, encoded, in place of the old one's span. WritePage writes it as
// the engine reads it (UTF-8 for a page kept in UTF-16 or UTF-32);
// SaveToBytes gives the bytes Save writes, in the page's own form.
void WritePage(const Document& doc, Output& out);
std::string SaveToBytes(const Document& doc);

// What write writes, as the engine reads a page, in the page's form on disk:
// streamed as it is for a page kept as its bytes, put into UTF-16 or UTF-32
// otherwise; tail (the bytes after the last whole unit) after it.
void WriteInForm(Output& out, Storage form, std::string_view tail,
                 const std::function<void(Output&)>& write);

// The template file: the page with each item's span replaced by its
// placeholder, the page's own bytes marked so that none reads as one
// (TemplateText); in the page's own form (UTF-16 for a UTF-16 page, its odd
// last byte after it), so that a combine writes the page in it again.
void WriteTemplate(const Document& doc, Output& out);
std::string TemplateFileBytes(const Document& doc);

// Replaces the file at path with the page, atomically (WriteFileAtomic);
// written, if given, receives what the file then holds.
// Throws "Datei %s kann nicht erstellt werden" and leaves the file as it was.
void Save(const Document& doc, const std::string& path, FileStamp* written = nullptr);

} // namespace ravelto
