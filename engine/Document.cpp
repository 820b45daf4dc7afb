/*
 * Keeps the texts, row texts and loaded copies of a document's items in step while they are read,
 * changed and copied. An item's Extra leads to its entry in Extras, and from there to its loaded
 * text and its row's own text. Extra and Loaded count from one, with 0 for none, while Shown
 * counts from zero and has a meaning only when Row is Own. Item texts may be views into Source or
 * LoadedTexts, so copying a document has to aim them at the new buffers, which TakeViews does.
 */
#include "engine/Document.h"

#include "engine/Errors.h"
#include "engine/Messages.h"

#include <algorithm>
#include <charconv>

namespace ravelto {

std::string PlaceholderOf(std::size_t n) {
    char text[32] = "%_";
    // A 64-bit number has at most 20 digits, so it fits with two characters on each side: 12 gives
    // "%_12_%".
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
    // The binary search relies on Sentences being sorted by Item.
    const auto it =
        std::lower_bound(doc.Sentences.begin(), doc.Sentences.end(), k,
                         [](const Sentence& s, std::size_t item) { return s.Item < item; });
    // lower_bound stops at the first sentence at or after k, which may belong to a later item.
    return it != doc.Sentences.end() && it->Item == k ? &*it : nullptr;
}

// The span looks into doc.SentenceTags, so it ends when that vector is changed or goes. sentence
// must be one of doc's own.
std::span<const SentenceTag> TagsOf(const Document& doc, const Sentence& sentence) {
    return std::span<const SentenceTag>(doc.SentenceTags)
        .subspan(sentence.FirstTag, sentence.TagCount);
}

// k must be in the list, and the item needs a loaded copy or a span in Source. The view lasts
// while doc keeps those bytes.
std::string_view TextAsLoaded(const Document& doc, std::size_t k) {
    const TTextItem& item = doc.TextItems[k];
    if (const std::string* loaded = doc.LoadedCopy(item))
        return *loaded;
    return std::string_view(doc.Source).substr(item.Begin, item.End - item.Begin);
}

bool TextChanged(const Document& doc, std::size_t k) {
    const TTextItem& item = doc.TextItems[k];
    const std::string_view text = item.Text;
    if (const std::string* loaded = doc.LoadedCopy(item))
        return text != *loaded;
    // Contents are compared, not a flag, so a text changed and then changed back counts as
    // unchanged.
    return doc.Source.compare(item.Begin, item.End - item.Begin, text) != 0;
}

// In alt=" &nbsp;Hi " with the span on Hi, begin goes back over "&nbsp;" and the blank, end goes
// on over one blank, and both stop at the quotes. The entity is matched in this exact spelling.
std::string_view ValueAround(std::string_view source, std::size_t begin, std::size_t end) {
    constexpr std::string_view nbsp = "&nbsp;";
    while (begin > 0) {
        if (source[begin - 1] == ' ' || source[begin - 1] == '\t')
            --begin;
        else if (begin >= nbsp.size() && source.substr(begin - nbsp.size(), nbsp.size()) == nbsp)
            begin -= nbsp.size();
        else
            break;
    }
    while (end < source.size()) {
        if (source[end] == ' ' || source[end] == '\t')
            ++end;
        else if (source.compare(end, nbsp.size(), nbsp) == 0)
            end += nbsp.size();
        else
            break;
    }
    return source.substr(begin, end - begin);
}

namespace {

std::string_view ValueOf(const DocumentParts& doc, const TTextItem& item) {
    return ValueAround(doc.Source, item.Begin, item.End);
}

} // namespace

std::string_view DocumentParts::DisplayText(std::size_t k) const {
    const TTextItem& item = TextItems[k];
    switch (item.Row) {
    case RowText::Value:
        return ValueOf(*this, item);
    case RowText::Own:
        return DisplayCopies[Extras[item.Extra - 1].Shown];
    case RowText::Text:
        break;
    }
    return item.Text;
}

// Picks the cheapest form that shows text: the item's own text, then its value in Source, and a
// stored copy if neither matches.
void DocumentParts::SetDisplayText(std::size_t k, std::string_view text) {
    TTextItem& item = TextItems[k];
    if (item.Row == RowText::Value && ValueOf(*this, item) == text)
        return;
    RowText row = RowText::Own;
    if (item.Text == text)
        row = RowText::Text;
    else if (item.Placed() && (item.IsImage || item.IsContent || item.IsAttribute) &&
             ValueOf(*this, item) == text)
        row = RowText::Value;
    if (row != RowText::Own) {
        // The slot is emptied, not erased, since erasing it would shift the indices other items
        // hold in Shown.
        if (item.Row == RowText::Own)
            std::string().swap(DisplayCopies[Extras[item.Extra - 1].Shown]); // its room goes
        item.Row = row;
        return;
    }
    if (item.Row == RowText::Own) {
        DisplayCopies[Extras[item.Extra - 1].Shown].assign(text);
        return;
    }
    DisplayCopies.emplace_back(text);
    // Shown is set before Row becomes Own, so DisplayText finds a valid slot for such a row.
    ExtraOf(item).Shown = static_cast<std::uint32_t>(DisplayCopies.size() - 1);
    item.Row = RowText::Own;
}

// The loaded copy is left alone, so TextChanged can still compare the new text with it.
void DocumentParts::SetText(std::size_t k, ItemText text) {
    TTextItem& item = TextItems[k];
    item.Text = std::move(text);
    if (item.Row == RowText::Own)
        std::string().swap(DisplayCopies[Extras[item.Extra - 1].Shown]);
    item.Row = RowText::Text;
}

// The reference holds until Extras grows again. The index stored is the size after the insertion,
// hence counted from one.
ItemExtra& DocumentParts::ExtraOf(TTextItem& item) {
    if (item.Extra == 0) {
        Extras.emplace_back();
        item.Extra = static_cast<std::uint32_t>(Extras.size());
    }
    return Extras[item.Extra - 1];
}

void DocumentParts::KeepLoaded(TTextItem& item, std::string text) {
    // The string is put in its final place before the view is taken; adding to the end of a deque
    // does not move the texts already there.
    const std::string& copy = LoadedTexts.emplace_back(std::move(text));
    ExtraOf(item).Loaded = static_cast<std::uint32_t>(LoadedTexts.size());
    item.Text = ItemText::View(copy);
}

// The slot stays, so the Loaded indices of other items remain right. A text that still views this
// copy must not be read afterwards.
void DocumentParts::DropLoaded(const TTextItem& item) {
    if (item.Extra != 0 && Extras[item.Extra - 1].Loaded != 0)
        std::string().swap(LoadedTexts[Extras[item.Extra - 1].Loaded - 1]);
}

void DocumentParts::ClearItems() {
    TextItems.clear();
    LoadedTexts.clear();
    DisplayCopies.clear();
    Extras.clear();
    Sentences.clear();
    SentenceTags.clear();
}

bool DocumentParts::Placed() const {
    return std::all_of(TextItems.begin(), TextItems.end(),
                       [](const TTextItem& item) { return item.Placed(); });
}

// Works on a finished copy, where an item has the same Extra as in other: the same index finds the
// old loaded text there and the new one here. Views into Source are moved first.
void Document::TakeViews(const Document& other) noexcept {
    MoveViews(other.Source.data(), other.Source.size(), Source.data());
    for (TTextItem& item : TextItems) {
        const std::string* const was = other.LoadedCopy(item);
        if (!was || !item.Text.IsView())
            continue;
        // Address and size are compared, not contents, so a view that looks elsewhere is left as
        // it is.
        if (item.Text.data() == was->data() && item.Text.size() == was->size())
            item.Text = ItemText::View(*LoadedCopy(item));
    }
}

// An item of a page of 2^32 - 1 bytes still begins before its last byte, so
// never at Nowhere.
void RefuseLargePage(std::size_t size) {
    if (size > TTextItem::Nowhere)
        throw Error(Say("the page has %s bytes; pages of 4 GiB and more cannot be read",
                        {std::to_string(size)}));
}

} // namespace ravelto
