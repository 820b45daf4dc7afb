#pragma once
// What a translation may hold: the characters a page can hold as text.
#include <optional>
#include <string>
#include <string_view>

namespace ravelto {

// The first character of a translation (UTF-8, entities as the page writes
// them) that no page can hold as text: NUL and the other C0 controls but tab,
// line feed and carriage return, as bytes or as a numeric character
// reference ("&#1;", "&#x1b"), which a browser turns into the control
// itself. Nothing when it holds none; else its name and what it is, as
// "U+0001, a control character that no page can hold".
std::optional<std::string> UnholdableIn(std::string_view text);

} // namespace ravelto
