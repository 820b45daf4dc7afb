#pragma once
// Putting edited texts back into the document itself, as accepting them in
// the window does.
#include "engine/Document.h"

#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// The blank cleaning of an accepted text: every run of blanks becomes one
// blank, and the blanks at both ends are removed. Only the blank (code 32)
// is treated; tabs and every other character stay. A preformatted text
// keeps its inner blanks, which the reader sees.
std::string CleanAcceptedText(std::string_view text, bool preformatted = false);

// Refuses a text file that does not belong to the page as it is loaded:
// each line must read "<k>...</>" with k its own number (CheckTextFrames),
// and there must be exactly one line per text (else "the text file %s has
// %d line(s), but the page has %d text(s)"), so that no text lands in another
// text's place; and no line may give its text a control character that the
// page's text does not hold ("FILE:LINE: the text holds U+0001, ...").
void CheckTextLines(const Document& doc, const std::vector<std::string>& textLines,
                    const std::string& textPath);

// Line k of a text file (cut as Combine cuts it) becomes the text of item
// k - 1 (and its row), cleaned as an accepted text; a line that cleans to
// nothing leaves its item as it was, and so does every line of an item that
// is no text (IsBehaviour); lines beyond the items are ignored.
// Throws "Der Index der Liste überschreitet das Maximum (%d)" with the first
// item that has no line, before anything is changed.
void ApplyTextLines(Document& doc, const std::vector<std::string>& textLines);

} // namespace ravelto
