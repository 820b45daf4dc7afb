#pragma once
// The writer: turns Template and TextItems back into HTML.
#include "engine/Document.h"

#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// The HTML text of one item: its edge blanks restored and the characters of
// the entity table written as entities.
std::string EncodeItem(const TTextItem& item, Encoding encoding = Encoding::Windows1252);

// A text written as EncodeItem writes an item's text, without edge blanks;
// blankFollows: it goes before a blank, so an "&" at its end is encoded too.
std::string EncodeHtmlText(std::string_view text, Encoding encoding, bool blankFollows = false);

// The document's lines with every item's encoded text in its placeholder's
// place: where the scanner recorded it (Placeholders), so that text of the
// page that merely looks like a placeholder stays as it is. A Template made
// by other means (no or stale Placeholders) has each line searched for the
// placeholder of the next expected item only, every occurrence replaced.
std::vector<std::string> BuildLines(const Document& doc);

// The bytes Save writes. A loaded page (SpansInPlace) is written as it was,
// byte for byte, except the texts that changed: each changed text is
// written, encoded, in place of the old one's span. A document without a
// page is written from Template, every line followed by CR LF.
std::string SaveToBytes(const Document& doc);

// The bytes of the template file: the page with each item's span replaced by
// its placeholder; for a document without a page, Template's lines.
std::string TemplateFileBytes(const Document& doc);

// Replaces the file at path with SaveToBytes, atomically.
// Throws "Datei %s kann nicht erstellt werden" and leaves the file as it was.
void Save(const Document& doc, const std::string& path);

} // namespace ravelto
