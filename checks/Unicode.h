#pragma once
// What the checks need of Unicode: UTF-8 read as code points, which of them
// are letters and digits, and case-free comparison.
#include <cstddef>
#include <string>
#include <string_view>

namespace ravelto {

// The code point at text[at] and its length in bytes; a byte that begins no
// valid sequence reads as U+FFFD of length 1.
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t* length);

bool IsLetter(char32_t c); // letters and combining marks
bool IsDigit(char32_t c);
// Spaces, tabs, line breaks and the no-break spaces.
bool IsBlank(char32_t c);

// text in simple case folding, code point for code point (lengths in code
// points stay as they are).
std::u32string Folded(std::string_view text);
std::string Utf8(std::u32string_view text);

} // namespace ravelto
