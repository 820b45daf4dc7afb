#include "engine/Document.h"

#include <charconv>

namespace ravelto {

std::string PlaceholderOf(std::size_t n) {
    char text[32] = "%_";
    char* end = std::to_chars(text + 2, text + sizeof text - 2, n).ptr;
    *end++ = '_';
    *end++ = '%';
    return std::string(text, end);
}

bool TextChanged(const Document& doc, std::size_t k) {
    const TextSpan& span = doc.Spans[k];
    const std::string& text = doc.TextItems[k].Text;
    if (span.Loaded != 0)
        return text != doc.LoadedTexts[span.Loaded - 1];
    return doc.Source.compare(span.Begin, span.End - span.Begin, text) != 0;
}

} // namespace ravelto
