#pragma once
// Whole sentences (TagSentences): the texts of one block that only inline
// elements part become one item, each inline tag standing in it as a
// numbered tag (engine/InlineTags.h) whose bytes the page keeps.
//
// In a sentence's text "&lt;" stands for a "<" of the text and "&amp;" for
// an "&" that comes before "lt;" or "amp;"; every other "&" is itself. So
// every "<" begins a tag, and "R&D" or "&nbsp;" read as they are typed.
#include "engine/Document.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// A tag or comment the scanner met between texts, with where it stands in
// Source ([Begin, End), "<" to ">"). Element is the short name of an inline
// element ("c", "a", "b", ...), "cm" for a comment, empty for any other tag,
// which parts sentences.
struct MarkupMark {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::string_view Element;
    std::string_view Name; // the element's name as the tag spells it, or empty
    InlineTag::Kind TagKind = InlineTag::Kind::Empty;
};

// The mark of a tag from its text ("code class=x", "/b", "br/"; without
// "<" and ">").
MarkupMark MarkOfTag(std::string_view tag, std::size_t begin, std::size_t end);

// The short name of an inline element (any letter case), or empty for an
// element that is none: c for code, tt, kbd, samp, var; a; b for b and
// strong; i for i and em; u; br; img; the others by their own names.
std::string_view InlineNameOf(std::string_view element);

// Joins the items of doc that only inline tags, comments and blanks part
// into sentences; marks: the page's tags and comments in their order.
void JoinSentences(Document& doc, const std::vector<MarkupMark>& marks);

// A sentence's text cut at its tags: each piece is a text (its "&lt;" and
// "&amp;" read back, so as the page's texts are held) or a tag.
struct SentencePiece {
    bool IsTag = false;
    std::string Text;
    InlineTag Tag;
};
std::vector<SentencePiece> SentencePieces(std::string_view text);

// A text of the page as it stands in a sentence: "<" as "&lt;", "&" before
// "lt;" or "amp;" as "&amp;".
std::string SentenceTextOf(std::string_view text);

// The tag of sentence that tag names, or nullptr.
const SentenceTag* FindSentenceTag(const Sentence& sentence, const InlineTag& tag);

// Why item k (a changed sentence) cannot be written, or nothing:
// "text 12: <c1> is missing".
std::optional<std::string> SentenceFault(const Document& doc, std::size_t k);

// Throws an Error with SentenceFault of the first sentence that has one.
void RefuseBrokenSentences(const Document& doc);

} // namespace ravelto
