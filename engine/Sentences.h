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

// A text or a mark as the joiner keeps it.
struct SentenceToken {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t Item = static_cast<std::size_t>(-1); // a text item, or none for a mark
    MarkupMark Mark;
    bool Parts = false; // parts sentences: a preformatted text, a block's tag
};

// Joins the items of a document that only inline tags, comments and blanks
// part into sentences. The scanner hands it each text item and each tag and
// comment as it meets them, in the page's order; a run of them is joined
// when it ends, so that only the run is held, and its sentence takes the
// place of its texts among the items made so far.
class SentenceJoiner {
public:
    explicit SentenceJoiner(Document& doc);
    ~SentenceJoiner();
    // The item just made, the last of the document's, is a text whose
    // proper bytes are [begin, end) of the page.
    void Text(std::size_t begin, std::size_t end, bool preformatted);
    void Mark(const MarkupMark& mark);
    // After the page's last line.
    void Finish();

private:
    struct Joined {
        std::size_t Begin = 0;
        std::size_t End = 0;
        std::string Text;
        std::size_t FirstTag = 0; // in the document's SentenceTags
        std::size_t TagCount = 0;
        bool LeadingSpace = false;
        bool TrailingSpace = false;
        std::size_t FirstItem = static_cast<std::size_t>(-1);
    };
    void Add(const SentenceToken& t);
    void CloseRun();
    void Join(std::size_t n);
    void Place(Joined& s);

    Document& doc_;
    std::vector<SentenceToken> run_;
    std::vector<std::size_t> textsBefore_; // of run_: the texts before each token
    std::vector<std::size_t> partner_;
    std::vector<unsigned long> number_;
    std::vector<std::size_t> members_; // the items of the sentence being joined, ascending
    std::vector<TTextItem> heldItems_;
};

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
void AppendSentenceText(std::string& out, std::string_view text);

// The tag of sentence that tag names, or nullptr.
const SentenceTag* FindSentenceTag(const Document& doc, const Sentence& sentence,
                                   const InlineTag& tag);

// Why item k (a changed sentence) cannot be written, or nothing:
// "text 12: <c1> is missing".
std::optional<std::string> SentenceFault(const Document& doc, std::size_t k);

// Throws an Error with SentenceFault of the first sentence that has one.
void RefuseBrokenSentences(const Document& doc);

} // namespace ravelto
