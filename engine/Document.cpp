#include "engine/Document.h"

namespace ravelto {

bool TextChanged(const Document& doc, std::size_t k) {
    const TextSpan& span = doc.Spans[k];
    const std::string& text = doc.TextItems[k].Text;
    if (!span.Verbatim)
        return text != span.Loaded;
    return doc.Source.compare(span.Begin, span.End - span.Begin, text) != 0;
}

bool SpansInPlace(const Document& doc) {
    // A Template put together without a page has no Source (and an empty
    // page saves as nothing either way).
    if (doc.Source.empty() || doc.Spans.size() != doc.TextItems.size())
        return false;
    std::size_t previousEnd = 0;
    for (const TextSpan& span : doc.Spans) {
        if (span.Begin < previousEnd || span.End < span.Begin || span.End > doc.Source.size())
            return false;
        previousEnd = span.End;
    }
    return true;
}

} // namespace ravelto
