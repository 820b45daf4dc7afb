#pragma once
// Texts between the document and the window. The document's texts are bytes
// in its encoding; the window shows them as characters and turns what the
// user typed back into bytes. A character the encoding cannot hold is written
// as a numeric character reference, so nothing typed is lost.
#include "engine/Encoding.h"

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace ravelto {

// Every byte has a character: Windows-1252, whose five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the
// same code; UTF-8 or a legacy character set, where a byte that is not valid
// shows as U+FFFD.
QString DecodeText(std::string_view bytes, Encoding encoding);

// The bytes of text in the encoding; characters outside it become "&#N;".
std::string EncodeText(const QString& text, Encoding encoding);

// A format of the legend ("%d words") with its number put in.
QString FormatCount(const QString& format, std::size_t n);

// File names as the file system spells them.
std::string EncodePath(const QString& path);
QString DecodePath(std::string_view path);

} // namespace ravelto
