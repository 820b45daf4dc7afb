#pragma once
// The writer: turns Template and TextItems back into HTML.
#include "engine/Document.h"

#include <string>
#include <vector>

namespace ravelto {

// The HTML text of one item: its edge blanks restored and the characters of
// the entity table written as entities.
std::string EncodeItem(const TTextItem& item, Encoding encoding = Encoding::Windows1252);

// The document's lines with every item's encoded text in its placeholder's
// place: where the scanner recorded it (Placeholders), so that text of the
// page that merely looks like a placeholder stays as it is. A Template made
// by other means (no or stale Placeholders) has each line searched for the
// placeholder of the next expected item only, every occurrence replaced.
std::vector<std::string> BuildLines(const Document& doc);

// The bytes Save writes: the byte-order mark if the document had one, then
// every line followed by CR LF.
std::string SaveToBytes(const Document& doc);

// Replaces the file at path with SaveToBytes, atomically.
// Throws "Datei %s kann nicht erstellt werden" and leaves the file as it was.
void Save(const Document& doc, const std::string& path);

} // namespace ravelto
