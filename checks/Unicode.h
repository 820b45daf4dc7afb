#pragma once
// What the checks need of Unicode: UTF-8 read as code points, which of them
// are letters and digits, and case-free comparison.
#include "engine/Encoding.h" // Utf8 of code points

#include <cstddef>
#include <string>
#include <string_view>

namespace ravelto {

// The code point at text[at] and its length in bytes; a byte that begins no
// valid sequence reads as U+FFFD of length 1.
char32_t MultiByteCodePointAt(std::string_view text, std::size_t at, std::size_t* length);
inline char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t* length) {
    const auto first = static_cast<unsigned char>(text[at]);
    if (first < 0x80) {
        *length = 1;
        return first;
    }
    return MultiByteCodePointAt(text, at, length);
}

bool IsOtherLetter(char32_t c);
// Letters and combining marks.
inline bool IsLetter(char32_t c) {
    if (c < 0x80)
        return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return IsOtherLetter(c);
}
bool IsDigit(char32_t c);
bool IsOtherBlank(char32_t c);
// Spaces, tabs, line breaks and the no-break spaces.
inline bool IsBlank(char32_t c) {
    if (c < 0x80)
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    return IsOtherBlank(c);
}

// text in simple case folding, code point for code point (lengths in code
// points stay as they are).
std::u32string Folded(std::string_view text);

} // namespace ravelto
