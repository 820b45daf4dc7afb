/*
 * Puts the lines of an edited text file into a loaded document, line i + 1 into item i.
 * CheckTextLines only compares and throws; ApplyTextLines changes the document and looks at
 * neither frames nor control characters, so a file to be refused must go through the check first.
 * Both take the text out of its frame with CutText, which goes by length alone.
 */
#include "exchange/Apply.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "exchange/Combine.h"
#include "exchange/Holdable.h"

namespace ravelto {

std::string CleanAcceptedText(std::string_view text, bool preformatted) {
    if (preformatted) {
        const std::size_t begin = text.find_first_not_of(' ');
        if (begin == std::string_view::npos)
            return {};
        // A non-blank exists here, so the last one is found too: " a  b " has them at 1 and 4,
        // giving 4 characters, "a  b".
        return std::string(text.substr(begin, text.find_last_not_of(' ') + 1 - begin));
    }
    std::string cleaned;
    cleaned.reserve(text.size());
    for (const char c : text) {
        if (c == ' ' && (cleaned.empty() || cleaned.back() == ' '))
            continue;
        cleaned += c;
    }
    // The loop lets at most one blank through at the end, so one removal is enough.
    if (!cleaned.empty() && cleaned.back() == ' ')
        cleaned.pop_back();
    return cleaned;
}

void CheckTextLines(const Document& doc, const std::vector<std::string>& textLines,
                    const std::string& textPath) {
    CheckTextFrames(textLines, textPath);
    // Equal counts keep TextItems[i] in range below.
    if (textLines.size() != doc.TextItems.size())
        ThrowTextLineCount(textPath, textLines.size(), doc.TextItems.size());
    for (std::size_t i = 0; i < textLines.size(); ++i)
        if (const std::optional<std::string> what =
                UnholdableAdded(CutText(textLines[i], i), doc.TextItems[i].Text))
            throw Error(Say("%s:%d: the text holds %s", {textPath, std::to_string(i + 1), *what}));
}

void ApplyTextLines(Document& doc, const std::vector<std::string>& textLines) {
    const std::size_t count = doc.TextItems.size();
    if (textLines.size() < count)
        ThrowListIndex(static_cast<long long>(textLines.size()));
    for (std::size_t i = 0; i < count; ++i) {
        if (doc.TextItems[i].IsBehaviour)
            continue; // the page keeps what it does
        // For i = 9, "<10>a  b</>" loses 4 characters in front and 3 behind, then becomes "a b"
        // unless preformatted.
        std::string text =
            CleanAcceptedText(CutText(textLines[i], i), doc.TextItems[i].IsPreformatted);
        if (text.empty())
            continue;
        doc.SetText(i, std::move(text));
    }
}

} // namespace ravelto
