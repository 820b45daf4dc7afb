/*
 * Decodes UTF-8 one code point at a time, sorts code points into letters, digits and blanks with
 * the help of ICU, and folds text for comparison without case. Malformed bytes become U+FFFD and
 * decoding goes on at the next byte, so every input can be walked to its end.
 */
#include "checks/Unicode.h"
#include "engine/Encoding.h"

#include <unicode/uchar.h>

namespace ravelto {

char32_t MultiByteCodePointAt(std::string_view text, std::size_t at, std::size_t* length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    *length = 1;
    if (first < 0x80)
        return first;
    std::size_t size = first >= 0xF0 && first < 0xF5 ? 4
                       : first >= 0xE0               ? 3
                       : first >= 0xC2               ? 2
                                                     : 0;
    // Bytes from 0xF5 up also pass the 0xE0 test above and would count as three-byte leads.
    if (first >= 0xF5)
        size = 0;
    if (size == 0 || at + size > text.size())
        return U'\uFFFD';
    // Keeps the payload bits of the lead byte. For E2 82 AC that is 2, and the two following bytes
    // make it 0x82 and then 0x20AC.
    char32_t c = first & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return U'\uFFFD';
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    if ((size == 3 && c < 0x800) || (size == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return U'\uFFFD';
    *length = size;
    return c;
}

bool IsOtherLetter(char32_t c) {
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    return (mask & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool IsDigit(char32_t c) {
    return c < 0x80 ? c >= '0' && c <= '9' : u_isdigit(static_cast<UChar32>(c)) != 0;
}

bool IsOtherBlank(char32_t c) {
    return c == 0xA0 || c == 0x2007 || c == 0x202F || c == 0x2009 || c == 0x200A ||
           (c >= 0x2000 && c <= 0x2006) || c == 0x3000;
}

// Simple folding maps one code point to one, so "ß" stays a single character and positions in the
// result match those in the text.
std::u32string Folded(std::string_view text) {
    std::u32string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
        const char32_t c = CodePointAt(text, i, &n);
        folded.push_back(c < 0x80 ? (c >= 'A' && c <= 'Z' ? c | 0x20 : c)
                                  : static_cast<char32_t>(
                                        u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)));
    }
    return folded;
}

} // namespace ravelto
