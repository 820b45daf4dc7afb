#include "exchange/Holdable.h"

#include <cstdint>
#include <cstdio>

namespace ravelto {

namespace {

bool Unholdable(std::uint32_t code) {
    return code < 0x20 && code != '\t' && code != '\n' && code != '\r';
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

std::optional<std::string> UnholdableIn(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (Unholdable(c))
            return Named(c) + ", a control character that no page can hold";
        if (c != '&' || i + 2 >= text.size() || text[i + 1] != '#')
            continue;
        // A browser reads the digits of "&#" as far as they go, with or
        // without the semicolon.
        const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
        std::size_t end = i + (hex ? 3 : 2);
        std::uint32_t code = 0;
        bool large = false;
        const std::size_t first = end;
        for (; end < text.size() && IsDigit(text[end], hex); ++end) {
            const char d = text[end];
            const std::uint32_t value = d <= '9'
                                            ? static_cast<std::uint32_t>(d - '0')
                                            : static_cast<std::uint32_t>((d | 0x20) - 'a' + 10);
            large = large || code > 0x10FFFF;
            code = code * (hex ? 16 : 10) + value;
        }
        if (end == first || large || !Unholdable(code))
            continue;
        if (end < text.size() && text[end] == ';')
            ++end;
        return std::string(text.substr(i, end - i)) + ", a reference to the control character " +
               Named(code) + " that no page can hold";
    }
    return std::nullopt;
}

} // namespace ravelto
