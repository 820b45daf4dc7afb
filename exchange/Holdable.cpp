/*
 * Finds control characters that a page cannot hold as text, whether they stand as bytes or as
 * numeric references. FindUnholdable does the scanning and returns position, length and code;
 * UnholdableIn reports its first find, while UnholdableAdded goes on from find to find until one
 * is not in the original. Describe words the result for both. IsUtf8 stands apart and checks only
 * the encoding.
 */
#include "exchange/Holdable.h"

#include "engine/Charset.h"
#include "engine/Messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace ravelto {

namespace {

// The C0 controls but HTML's white space (tab, line feed, form feed,
// carriage return), which a page holds as text.
bool Unholdable(std::uint32_t code) {
    return code < 0x20 && code != '\t' && code != '\n' && code != '\f' && code != '\r';
}

std::string Named(std::uint32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

bool IsDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

} // namespace

namespace {

// The first unholdable character at or after `from`: where it stands, how
// many bytes it takes, and its code.
struct Found {
    std::size_t At = std::string_view::npos;
    std::size_t Size = 0;
    std::uint32_t Code = 0;
};

// Goes byte by byte, which is enough for UTF-8, since the bytes of a multi-byte character are 0x80
// or above and never match. For "&#x1b;" the digits give 1 * 16 + 11 = 27, below 0x20, so the find
// has Size 6 and Code 27. At stays npos when nothing is found.
Found FindUnholdable(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (Unholdable(c))
            return {i, 1, c};
        if (c != '&' || i + 2 >= text.size() || text[i + 1] != '#')
            continue;
        // A browser reads the digits of "&#" as far as they go, with or
        // without the semicolon.
        const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
        std::size_t end = i + (hex ? 3 : 2);
        const std::size_t first = end;
        std::uint32_t code = 0;
        bool large = false;
        for (; end < text.size() && IsDigit(text[end], hex); ++end) {
            const char d = text[end];
            const auto value =
                static_cast<std::uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
            // Tested before the next digit is added and kept once set, so a number that wraps
            // round 32 bits is not taken for a small code: "&#4294967297;" would otherwise end as
            // 1.
            large = large || code > 0x10FFFF;
            code = code * (hex ? 16 : 10) + value;
        }
        if (end == first || large || !Unholdable(code))
            continue;
        // The semicolon belongs to the find, so that messages quote the whole reference and the
        // next search starts after it.
        if (end < text.size() && text[end] == ';')
            ++end;
        return {i, end - i, code};
    }
    return {};
}

std::string Describe(std::string_view text, const Found& found) {
    // Only a raw byte has Size 1; the shortest reference, such as "&#1", takes three.
    if (found.Size == 1)
        return Say("%s, a control character that no page can hold", {Named(found.Code)});
    return Say("%s, a reference to the control character %s that no page can hold",
               {std::string(text.substr(found.At, found.Size)), Named(found.Code)});
}

} // namespace

std::optional<std::string> UnholdableIn(std::string_view text) {
    const Found found = FindUnholdable(text, 0);
    if (found.At == std::string_view::npos)
        return std::nullopt;
    return Describe(text, found);
}

std::optional<std::string> UnholdableAdded(std::string_view translation,
                                           std::string_view original) {
    // Finds are compared as they are spelled: "&#1;" in the translation is not excused by "&#x1;"
    // or by the raw byte in the original.
    for (Found found = FindUnholdable(translation, 0); found.At != std::string_view::npos;
         found = FindUnholdable(translation, found.At + found.Size))
        if (original.find(translation.substr(found.At, found.Size)) == std::string_view::npos)
            return Describe(translation, found);
    return std::nullopt;
}

bool IsUtf8(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Plain ASCII, the empty text included, is valid as it stands and needs no conversion.
    return ascii || ConvertToUtf8(text, "UTF-8", false).has_value();
}

} // namespace ravelto
