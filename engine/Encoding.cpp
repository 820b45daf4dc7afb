#include "engine/Encoding.h"

#include <cstdint>
#include <cstring>

namespace ravelto {

namespace {

// The length of the well-formed UTF-8 sequence at bytes[i] (1 for ASCII), or
// 0 when the bytes there are no valid sequence (overlong forms, surrogates and
// code points above U+10FFFF included).
std::size_t SequenceLength(std::string_view bytes, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
    return length;
}

// Checks the bytes as UTF-8; tells whether they hold a multi-byte sequence.
bool IsValidUtf8(std::string_view bytes, bool& multiByte) {
    multiByte = false;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t length = SequenceLength(bytes, i);
        if (length == 0)
            return false;
        if (length > 1)
            multiByte = true;
        i += length;
    }
    return true;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "charset", blanks, "=", blanks, an optional quote, "utf-8", in any letter case.
bool DeclaresUtf8(std::string_view bytes) {
    constexpr std::string_view name = "charset";
    constexpr std::string_view value = "utf-8";
    for (std::size_t pos = 0; pos + name.size() <= bytes.size(); ++pos) {
        const char first = bytes[pos];
        if (first != 'c' && first != 'C')
            continue;
        std::size_t k = 0;
        while (k < name.size() && Lower(bytes[pos + k]) == name[k])
            ++k;
        if (k < name.size())
            continue;
        std::size_t i = pos + name.size();
        const auto skipBlanks = [&] {
            while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t'))
                ++i;
        };
        skipBlanks();
        if (i >= bytes.size() || bytes[i] != '=')
            continue;
        ++i;
        skipBlanks();
        if (i < bytes.size() && (bytes[i] == '"' || bytes[i] == '\''))
            ++i;
        k = 0;
        while (k < value.size() && i + k < bytes.size() && Lower(bytes[i + k]) == value[k])
            ++k;
        if (k == value.size())
            return true;
    }
    return false;
}

} // namespace

Encoding DetectEncoding(std::string_view bytes) {
    bool multiByte = false;
    if (!IsValidUtf8(bytes, multiByte))
        return Encoding::Windows1252;
    if (multiByte || bytes.starts_with(Utf8Bom) || DeclaresUtf8(bytes))
        return Encoding::Utf8;
    return Encoding::Windows1252;
}

Encoding DetectEncoding(std::string_view first, const std::vector<std::string>& rest) {
    if (DetectEncoding(first) == Encoding::Utf8)
        return Encoding::Utf8;
    bool multiByte = false;
    if (!IsValidUtf8(first, multiByte))
        return Encoding::Windows1252;
    bool utf8 = false;
    for (const std::string& piece : rest) {
        if (!IsValidUtf8(piece, multiByte))
            return Encoding::Windows1252;
        utf8 = utf8 || multiByte || DeclaresUtf8(piece);
    }
    return utf8 ? Encoding::Utf8 : Encoding::Windows1252;
}

std::string_view CharBytes(unsigned char cp1252, Encoding encoding) {
    if (encoding == Encoding::Windows1252) {
        switch (cp1252) {
        case 0xE4:
            return "\xE4";
        case 0xF6:
            return "\xF6";
        case 0xFC:
            return "\xFC";
        case 0xC4:
            return "\xC4";
        case 0xD6:
            return "\xD6";
        case 0xDC:
            return "\xDC";
        case 0xDF:
            return "\xDF";
        default:
            return {};
        }
    }
    switch (cp1252) {
    case 0xE4:
        return "\xC3\xA4";
    case 0xF6:
        return "\xC3\xB6";
    case 0xFC:
        return "\xC3\xBC";
    case 0xC4:
        return "\xC3\x84";
    case 0xD6:
        return "\xC3\x96";
    case 0xDC:
        return "\xC3\x9C";
    case 0xDF:
        return "\xC3\x9F";
    default:
        return {};
    }
}

} // namespace ravelto
