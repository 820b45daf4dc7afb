#pragma once
// The state of the open document. The main window owns one for the whole run;
// the scanner fills it and the writer reads it. The page is kept as one
// buffer; lines and texts are described by offsets into it.
#include "engine/Attributes.h"
#include "engine/Encoding.h"
#include "engine/FileStamp.h"
#include "engine/InlineTags.h"
#include "engine/TextItem.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// Extraction switches of TagMask. TagAttributes: the values of title,
// aria-label, placeholder, the captions of input buttons and the labels of
// option, optgroup and track; TagSkipMarked: no text inside an element marked
// translate="no" or of the class notranslate; TagSentences: the texts of one
// block that only inline elements part are one text, those elements standing
// in it as numbered tags (engine/InlineTags.h).
enum TagBits : std::uint8_t {
    TagPlainText = 1,
    TagImageAlt = 2,
    TagContent = 4,
    TagAttributes = 8,
    TagSkipMarked = 16,
    TagSentences = 32,
};

// A line of the page as the scanner reads it: the bytes [Begin, End) of Source.
struct LineSpan {
    std::size_t Begin = 0;
    std::size_t End = 0;
};

// One inline tag of a sentence (TagSentences): the placeholder that stands
// for it in the sentence's text and where its bytes stand in Source.
struct SentenceTag {
    InlineTag::Kind TagKind = InlineTag::Kind::Empty;
    std::string_view
        Name; // the scanner's own name ("c", "a", "br", ...), held for the program's run
    unsigned long Number = 0;
    std::size_t Begin = 0;
    std::size_t End = 0;

    std::string Spelling() const;
};

// Item Item is a sentence; its tags, in the order they stand in the page,
// are SentenceTags[FirstTag, FirstTag + TagCount) of its document.
struct Sentence {
    std::size_t Item = 0;
    std::size_t FirstTag = 0;
    std::size_t TagCount = 0;
};

// What an item has besides its record (TTextItem::Extra). Loaded is 0 when
// the text as loaded is exactly the bytes [Begin, End) of Source, and
// otherwise k for LoadedTexts[k - 1], at which the item's text looks until
// it is changed, so that a save can tell a changed text; Shown, with
// RowText::Own, tells the row's text DisplayCopies[Shown].
struct ItemExtra {
    std::uint32_t Loaded = 0;
    std::uint32_t Shown = 0;
};

// The template is the page with each item's span replaced by its
// placeholder "%_N_%" (TemplateFileBytes writes it); it needs no list of its
// own. Each item's record holds its span, its loaded state and how its row
// shows (TTextItem): the row texts are derived (DisplayText), a copy kept
// only for a row that shows neither its text nor its value as it stands.
struct DocumentParts {
    std::string Source;               // the page's bytes as read
    std::vector<LineSpan> LineBuffer; // the page's lines, cleaned by PrepareLines
    std::vector<TTextItem> TextItems; // position equals Index
    // The loaded texts that differ from their bytes, at which their items'
    // texts look: a deque, whose texts stay where they are as it grows.
    std::deque<std::string> LoadedTexts;
    std::deque<std::string> DisplayCopies; // the rows' own texts (RowText::Own)
    std::vector<ItemExtra> Extras;         // of the items that have more than a record
    std::vector<Sentence> Sentences;       // the items that are sentences, by Item
    std::vector<SentenceTag> SentenceTags; // their tags, sentence after sentence
    std::uint8_t TagMask = 3;
    // With bit 4, every content value is an item, as earlier versions listed
    // them, those that are no text (IsReadingMeta) marked IsBehaviour: only
    // to read exchange files of those versions, never to change them.
    bool EarlierContent = false;
    std::size_t ItemCount = 0;
    ravelto::Encoding Encoding = ravelto::Encoding::Windows1252;
    Storage PageStorage = Storage::Bytes; // UTF-16 or UTF-32 on disk, UTF-8 in Source
    std::string StorageTail;              // bytes after the last whole UTF-16 or UTF-32 unit
    bool HasBom = false;                  // a UTF-8 byte-order mark precedes the first line
    FileStamp OnDisk;                     // what the page's file held when last read or written

    // Line i of LineBuffer.
    std::string_view Line(std::size_t i) const {
        return std::string_view(Source).substr(LineBuffer[i].Begin,
                                               LineBuffer[i].End - LineBuffer[i].Begin);
    }

    // The row text of item k: the text of the list's row k.
    std::string_view DisplayText(std::size_t k) const;
    // The row of item k shows text from now on.
    void SetDisplayText(std::size_t k, std::string_view text);
    // Item k's text becomes text, and its row shows it.
    void SetText(std::size_t k, ItemText text);
    // Whether every item stands in the page (none was made by hand).
    bool Placed() const;

    // The copy item's text was loaded with, where it is not its bytes.
    const std::string* LoadedCopy(const TTextItem& item) const {
        if (item.Extra == 0 || Extras[item.Extra - 1].Loaded == 0)
            return nullptr;
        return &LoadedTexts[Extras[item.Extra - 1].Loaded - 1];
    }
    // Item's text as loaded is text, not its bytes: kept in LoadedTexts, at
    // which the item's text looks.
    void KeepLoaded(TTextItem& item, std::string text);
    // Item's loaded copy goes (the item with it).
    void DropLoaded(const TTextItem& item);
    // The items, their copies and the sentences emptied.
    void ClearItems();
    // Item's extra, made where it has none yet.
    ItemExtra& ExtraOf(TTextItem& item);
};

// The texts of items look into Source, or into LoadedTexts, where they are
// those bytes (ItemText): a copy or a move of the document takes them along
// into its own.
struct Document : DocumentParts {
    Document() = default;
    Document(const Document& other) : DocumentParts(other) { TakeViews(other); }
    Document(Document&& other) noexcept
        : Document(std::move(other), other.Source.data(), other.Source.size()) {}
    Document& operator=(const Document& other) {
        if (this != &other) {
            DocumentParts::operator=(other);
            TakeViews(other);
        }
        return *this;
    }
    Document& operator=(Document&& other) noexcept {
        if (this != &other) {
            const char* const was = other.Source.data();
            const std::size_t size = other.Source.size();
            // A deque moved keeps its texts where they are.
            DocumentParts::operator=(std::move(other));
            MoveViews(was, size, Source.data());
        }
        return *this;
    }
    ~Document() = default;

    // The views of the texts into the bytes [from, from + size) look at the
    // same bytes at to.
    void MoveViews(const char* from, std::size_t size, const char* to) noexcept {
        if (from == to)
            return;
        for (TTextItem& item : TextItems)
            item.Text.MoveView(from, size, to);
    }

private:
    Document(Document&& other, const char* was, std::size_t size) noexcept
        : DocumentParts(std::move(other)) {
        MoveViews(was, size, Source.data());
    }
    // After a copy of other: the views look into this document's bytes.
    void TakeViews(const Document& other) noexcept;
};

// A page of 4 GiB or more cannot be scanned: its offsets do not fit the
// items' 32 bits. Throws an Error that says so.
void RefuseLargePage(std::size_t size);

// "%_N_%"
std::string PlaceholderOf(std::size_t n);

// The sentence of item k, or nullptr when the item is none.
const Sentence* SentenceOf(const Document& doc, std::size_t k);

// The tags of a sentence of doc.
std::span<const SentenceTag> TagsOf(const Document& doc, const Sentence& sentence);

// Whether item k is in the list and stands in the page.
inline bool HasSpan(const DocumentParts& doc, std::size_t k) {
    return k < doc.TextItems.size() && doc.TextItems[k].Placed();
}

// The text item k was loaded with.
std::string_view TextAsLoaded(const Document& doc, std::size_t k);

// Whether item k's text differs from the text it was loaded with.
bool TextChanged(const Document& doc, std::size_t k);

// An attribute's value as it stands in source around its text proper
// [begin, end): with the blanks, tabs and "&nbsp;" on either side.
std::string_view ValueAround(std::string_view source, std::size_t begin, std::size_t end);

} // namespace ravelto
