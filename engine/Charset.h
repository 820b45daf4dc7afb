#pragma once
// The character sets a page may be written in besides Windows-1252 and
// UTF-8, known by the names and labels browsers read in a page, and the
// conversions between them and UTF-8 (by the C library's iconv).
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ravelto {

// An ASCII-compatible character set: its name as browsers give it, the name
// iconv knows it by, and the bytes of the letters of the entity table
// (ä ö ü Ä Ö Ü ß) in it, empty where it has no such letter.
struct Charset {
    std::string Name;
    std::string IconvName;
    std::array<std::string, 7> Letters;
};

// What a label names: "utf-8", "windows-1252", "utf-16le", "utf-16be", or
// the name of a Charset; nothing for a label browsers do not know. Labels
// are compared without letter case and surrounding blanks.
std::optional<std::string> EncodingNameOf(std::string_view label);

// The Charset of a name that EncodingNameOf gave, made once and kept for the
// run; nullptr for the names above and for one iconv cannot convert.
const Charset* CharsetNamed(std::string_view name);

// Whether bytes are well-formed UTF-8: shortest forms only, no surrogates,
// nothing above U+10FFFF.
bool WellFormedUtf8(std::string_view bytes);

// bytes from iconvName into UTF-8. Bytes that are not valid in it become
// U+FFFD when replace is set; otherwise the conversion fails (nothing).
// Well-formed UTF-8 from "UTF-8" is copied as it is, without iconv.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* iconvName,
                                         bool replace);
// UTF-8 into iconvName; a character it lacks becomes a numeric character
// reference "&#N;" when references is set, and otherwise fails.
std::optional<std::string> ConvertFromUtf8(std::string_view utf8, const char* iconvName,
                                           bool references);

} // namespace ravelto
