#include "engine/Document.h"

#include <algorithm>
#include <charconv>

namespace ravelto {

std::string PlaceholderOf(std::size_t n) {
    char text[32] = "%_";
    char* end = std::to_chars(text + 2, text + sizeof text - 2, n).ptr;
    *end++ = '_';
    *end++ = '%';
    return std::string(text, end);
}

std::string SentenceTag::Spelling() const {
    InlineTag tag;
    tag.TagKind = TagKind;
    tag.Name = std::string(Name);
    tag.Number = Number;
    return tag.Spelling();
}

const Sentence* SentenceOf(const Document& doc, std::size_t k) {
    if (k >= doc.TextItems.size() || !doc.TextItems[k].IsSentence)
        return nullptr;
    const auto it =
        std::lower_bound(doc.Sentences.begin(), doc.Sentences.end(), k,
                         [](const Sentence& s, std::size_t item) { return s.Item < item; });
    return it != doc.Sentences.end() && it->Item == k ? &*it : nullptr;
}

std::span<const SentenceTag> TagsOf(const Document& doc, const Sentence& sentence) {
    return std::span<const SentenceTag>(doc.SentenceTags)
        .subspan(sentence.FirstTag, sentence.TagCount);
}

std::string_view TextAsLoaded(const Document& doc, std::size_t k) {
    const TextSpan& span = doc.Spans[k];
    if (span.Loaded != 0)
        return doc.LoadedTexts[span.Loaded - 1];
    return std::string_view(doc.Source).substr(span.Begin, span.End - span.Begin);
}

bool TextChanged(const Document& doc, std::size_t k) {
    const TextSpan& span = doc.Spans[k];
    const std::string_view text = doc.TextItems[k].Text;
    if (span.Loaded != 0)
        return text != doc.LoadedTexts[span.Loaded - 1];
    return doc.Source.compare(span.Begin, span.End - span.Begin, text) != 0;
}

} // namespace ravelto
