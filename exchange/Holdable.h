#pragma once
// What a translation may hold: the characters a page can hold as text.
#include <optional>
#include <string>
#include <string_view>

namespace ravelto {

// The first character of a translation (UTF-8, entities as the page writes
// them) that no page can hold as text: NUL and the other C0 controls but
// HTML's white space (tab, line feed, form feed, carriage return), as bytes
// or as a numeric character
// reference ("&#1;", "&#x1b"), which a browser turns into the control
// itself. Nothing when it holds none; else its name and what it is, as
// "U+0001, a control character that no page can hold".
std::optional<std::string> UnholdableIn(std::string_view text);

// The same for a translation of original, leaving out what the original
// holds itself: a page that held a control character in a text gets it back
// from the text file of its export, but no text gets one it did not have.
std::optional<std::string> UnholdableAdded(std::string_view translation, std::string_view original);

// Whether text is valid UTF-8, as every text the exchange readers give is.
bool IsUtf8(std::string_view text);

} // namespace ravelto
