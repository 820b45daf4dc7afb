#pragma once
// Helpers shared by the engine's tests: loading a page from bytes in memory.
#include "engine/Scanner.h"

#include <string>
#include <vector>

namespace ravelto::test {

using Lines = std::vector<std::string>;

// A fresh document loaded from bytes with this TagMask.
inline Document LoadBytes(const std::string& bytes, std::uint8_t tagMask = 3) {
    Document doc;
    doc.TagMask = tagMask;
    LoadDocumentFromBytes(doc, bytes);
    return doc;
}

// The lines of LineBuffer.
inline Lines LinesOf(const Document& doc) {
    Lines lines;
    for (std::size_t i = 0; i < doc.LineBuffer.size(); ++i)
        lines.emplace_back(doc.Line(i));
    return lines;
}

inline Lines ItemTexts(const Document& doc) {
    Lines texts;
    for (const TTextItem& item : doc.TextItems)
        texts.push_back(item.Text);
    return texts;
}

} // namespace ravelto::test
