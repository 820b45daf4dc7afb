#include "engine/Scanner.h"

#include "engine/Attributes.h"
#include "engine/Lines.h"
#include "engine/MetaContent.h"
#include "engine/Sentences.h"

#include <algorithm>
#include <optional>

namespace ravelto {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text at pos starts with word (given in lower case), in any letter case.
bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view word) {
    if (pos > text.size() || text.size() - pos < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (Lower(text[pos + k]) != word[k])
            return false;
    return true;
}

// A "<" opens markup only before a letter, "/", "!" or "?"; otherwise it is text.
bool OpensMarkup(std::string_view line, std::size_t i) {
    if (i + 1 >= line.size())
        return false;
    const char next = line[i + 1];
    return IsLetter(next) || next == '/' || next == '!' || next == '?';
}

// The first "<" at or after from that opens markup, or npos.
std::size_t FindMarkup(std::string_view line, std::size_t from) {
    std::size_t lt = line.find('<', from);
    while (lt != std::string_view::npos && !OpensMarkup(line, lt))
        lt = line.find('<', lt + 1);
    return lt;
}

bool OnlyBlanks(std::string_view text) {
    for (const char c : text)
        if (!IsBlank(c))
            return false;
    return true;
}

// The element whose contents browsers read raw, named by a tag's text
// ("script" or "style", any letter case, then the end or a blank or "/").
std::string_view RawElementOf(std::string_view tag) {
    if (tag.empty() || Lower(tag[0]) != 's')
        return {};
    for (const std::string_view name : {std::string_view("script"), std::string_view("style")}) {
        if (!StartsWithNoCase(tag, 0, name))
            continue;
        if (tag.size() == name.size() || IsBlank(tag[name.size()]) || tag[name.size()] == '/')
            return name;
    }
    return {};
}

// Whether a tag's text opens (or, after a "/", closes) an element whose text
// keeps its lines: pre, textarea, listing, xmp, in any letter case.
bool IsPreformatted(std::string_view tag) {
    if (tag.empty())
        return false;
    const char first = Lower(tag[0]);
    if (first != 'p' && first != 't' && first != 'l' && first != 'x')
        return false;
    for (const std::string_view name : {std::string_view("pre"), std::string_view("textarea"),
                                        std::string_view("listing"), std::string_view("xmp")}) {
        if (!StartsWithNoCase(tag, 0, name))
            continue;
        if (tag.size() == name.size() || IsBlank(tag[name.size()]) || tag[name.size()] == '/')
            return true;
    }
    return false;
}

// The position of the end tag "</name" in line from pos on, or npos. Its name
// ends before a blank, "/" or ">", or at the end of the line, which (like the
// blank a line break is) ends it unless the document ends there too.
std::size_t FindEndTag(std::string_view line, std::size_t pos, std::string_view name,
                       bool lastLine) {
    for (std::size_t at = line.find("</", pos); at != std::string_view::npos;
         at = line.find("</", at + 1)) {
        if (!StartsWithNoCase(line, at + 2, name))
            continue;
        const std::size_t after = at + 2 + name.size();
        if (after == line.size() ? !lastLine
                                 : IsBlank(line[after]) || line[after] == '/' || line[after] == '>')
            return at;
    }
    return std::string_view::npos;
}

// Whether attr (given in lower case) ends right before the "=" at eq, in any
// letter case (also at the end of a longer name).
bool NameBefore(std::string_view tag, std::size_t eq, std::string_view attr) {
    return eq >= attr.size() && StartsWithNoCase(tag, eq - attr.size(), attr);
}

// Where ExtractAttributeText's value lies in a tag's text, without copying it.
struct ValueSpan {
    const char* Kind = nullptr; // "image", "content", "attribute", or none
    std::size_t Start = 0;
    std::size_t Length = 0;
    Quoting Quote = Quoting::Double;
};

// The first alt="..." (bit 2), else the first content="..." (bit 4), found in
// one walk over the tag's text.
ValueSpan FindValue(std::string_view tag, std::uint8_t tagMask) {
    const bool alt = tagMask & TagImageAlt;
    const bool content = tagMask & TagContent;
    ValueSpan span;
    if (!alt && !content)
        return span;
    // An "alt=" or "content=" that stands inside another attribute's quoted
    // value is text, not a name: quotes are read as the scanner reads them.
    char quote = 0;
    bool afterEquals = false;
    for (std::size_t eq = 0; eq < tag.size(); ++eq) {
        const char c = tag[eq];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if ((c == '"' || c == '\'') && afterEquals) {
            quote = c;
            afterEquals = false;
            continue;
        }
        if (c != '=') {
            if (!IsBlank(c))
                afterEquals = false;
            continue;
        }
        afterEquals = true;
        if (eq + 1 == tag.size() || tag[eq + 1] != '"')
            continue;
        if (alt && NameBefore(tag, eq, "alt")) {
            span.Kind = "image";
            span.Start = eq + 2;
            break;
        }
        if (content && !span.Kind && NameBefore(tag, eq, "content")) {
            span.Kind = "content";
            span.Start = eq + 2;
            if (!alt)
                break;
        }
    }
    if (!span.Kind)
        return span;
    std::size_t end = tag.find('"', span.Start);
    if (end == std::string_view::npos)
        end = tag.size() - 1; // no closing quote: up to the last character
    if (end > span.Start)
        span.Length = end - span.Start;
    return span;
}

// Whether a value found in a tag is a text: a content value only in a meta
// tag of reading matter, an alt value always.
bool ContentIsText(std::string_view tag, const ValueSpan& value) {
    return !value.Kind || value.Kind != std::string_view("content") || IsReadingMeta(tag);
}

constexpr ValueSpan NoValue;

enum class Mode { Text, Tag, Comment, Raw };

// The characters at which the reading of a tag's text has to look closer.
struct TagStopTable {
    bool Is[256] = {};
    constexpr TagStopTable() {
        for (const unsigned char c : {'>', '"', '\'', '='})
            Is[c] = true;
    }
};
constexpr TagStopTable TagStops;

// One run over the page's lines that makes every item.
class Scan {
public:
    // marks: where the page's tags and comments go, if wanted (TagSentences).
    Scan(Document& doc, SentenceJoiner* joiner)
        : doc_(doc), nextNul_(doc.Source.find('\0')), nextMarkup_(FindMarkup(doc.Source, 0)),
          joiner_(joiner) {}

    // offset: where the line starts in Source.
    void Line(std::string_view line, bool lastLine, std::size_t offset);
    void Finish();
    std::size_t Items() const { return n_; }

private:
    void Append(std::string_view text, bool atLineStart);
    void ClearPending();
    void NoteTag(std::string_view tag, std::size_t end);
    void NoteComment(std::size_t end);
    void EndRun(std::string_view piece, bool atLineStart);
    void MakeTextItem(std::string_view run, bool pending);
    void EndTag(std::string_view tag, bool pending, const ValueSpan& found);
    void MakeAttributeItem(std::string_view tag, bool pending, const ValueSpan& value);
    void MakeTagItems(std::string_view tag, bool pending, const ValueSpan& value);
    bool TagIsMarked(std::string_view tag);
    bool TakesRuns() const;
    void NoteValueStart(std::string_view line, std::size_t tagStart, std::size_t eq);
    std::size_t ScanTag(std::string_view line, std::size_t i, std::size_t lineStart);
    std::size_t ScanRaw(std::string_view line, std::size_t i, bool lastLine);
    std::size_t NextNul(std::string_view line, std::size_t from);
    std::size_t NextMarkup(std::string_view line, std::size_t from);
    std::size_t SourceAt(std::string_view text, bool pending, std::size_t pos) const;
    void AddSpan(TTextItem& item, std::string_view text, bool pending, std::size_t start,
                 std::size_t length, const std::string& loaded);

    // Where a piece of P came from: its first character stands at At in P
    // and at Source in the page.
    struct Piece {
        std::size_t At;
        std::size_t Source;
    };

    Document& doc_;
    std::string p_;                  // the pending text: a text run, a tag's or a comment's text
                                     // begun on an earlier line
    std::vector<Piece> pieces_;      // where P's pieces stand in the page
    const char* lineData_ = nullptr; // the line being scanned
    std::size_t lineOffset_ = 0;     // where it starts in Source
    Mode mode_ = Mode::Text;
    char quote_ = 0;           // in a tag: the quote that ends the value being read
    bool afterEquals_ = false; // in a tag: the last character other than a blank was "="
    std::size_t equals_ = 0;   // in a tag: where its last "=" stood in the line
    // In a tag that began on this line: its first alt="..." and content="..."
    // values, found as the tag is read (an end of npos: not closed yet).
    ValueSpan alt_, content_;
    ValueSpan* open_ = nullptr;    // the one of them whose closing quote is awaited
    std::string_view rawName_;     // in raw contents: the element whose end tag ends them
    std::size_t preformatted_ = 0; // open pre, textarea, listing and xmp elements
    std::size_t n_ = 0;            // the next item number
    std::size_t nul_ = 0;          // the line's next NUL byte at or after the last look, or npos
    std::size_t markup_ = 0;       // the same for its next "<" that opens markup
    // The page's next NUL byte and next "<" that opens markup at or after the
    // line being scanned, or npos: found once over the page, so that the many
    // lines with neither cost no search of their own. (A "<" at a line's end
    // opens no markup either way: a line break, or nothing, follows it.)
    std::size_t nextNul_;
    std::size_t nextMarkup_;
    // The elements that turn translation off (translate="no", the class
    // notranslate) or on again (translate="yes") inside such an element, the
    // innermost last; Depth counts the open elements of its name.
    struct Marked {
        std::string Name; // in lower case
        std::size_t Depth;
        bool Skip;
    };
    std::vector<Marked> marked_;
    std::vector<ValueSpan> values_; // a tag's values to become items, reused
    std::string cleaned_;           // the text being cleaned, reused
    SentenceJoiner* joiner_;
    std::size_t markBegin_ = 0; // where the tag or comment being read began in Source
};

// A tag read whole, ending before Source's byte end, for the sentences.
void Scan::NoteTag(std::string_view tag, std::size_t end) {
    if (!joiner_)
        return;
    MarkupMark mark = MarkOfTag(tag, markBegin_, end);
    // The name as the page holds it: a tag's name never spans lines.
    if (!mark.Name.empty())
        mark.Name = std::string_view(doc_.Source)
                        .substr(markBegin_ + (tag.starts_with('/') ? 2 : 1), mark.Name.size());
    joiner_->Mark(mark);
    n_ = doc_.TextItems.size();
}

void Scan::NoteComment(std::size_t end) {
    if (!joiner_)
        return;
    MarkupMark mark;
    mark.Begin = markBegin_;
    mark.End = end;
    mark.Element = "cm";
    joiner_->Mark(mark);
    n_ = doc_.TextItems.size();
}

// A piece of text joins P; a piece that starts a line while P holds text is
// joined to it with one blank.
void Scan::Append(std::string_view text, bool atLineStart) {
    if (text.empty())
        return;
    if (atLineStart && !p_.empty())
        p_ += ' ';
    pieces_.push_back({p_.size(), lineOffset_ + static_cast<std::size_t>(text.data() - lineData_)});
    p_ += text;
}

void Scan::ClearPending() {
    p_.clear();
    pieces_.clear();
}

// A text run ends before a tag (or, in preformatted text, at the line's end);
// it becomes an item when text runs are extracted.
void Scan::EndRun(std::string_view piece, bool atLineStart) {
    if (p_.empty()) {
        // A run that ends on the line it began on is taken from the line.
        if (!piece.empty() && TakesRuns())
            MakeTextItem(piece, false);
        return;
    }
    Append(piece, atLineStart);
    if (TakesRuns())
        MakeTextItem(p_, true);
    ClearPending();
}

// Text runs become items when bit 1 is set, except inside an element marked
// not to be translated.
bool Scan::TakesRuns() const {
    return (doc_.TagMask & TagPlainText) && (marked_.empty() || !marked_.back().Skip);
}

// Where character pos of text stands in Source: text is a piece of the line
// being scanned, or (pending) P. A blank that joined two lines in P stands
// where the first line ends.
std::size_t Scan::SourceAt(std::string_view text, bool pending, std::size_t pos) const {
    if (!pending)
        return lineOffset_ + static_cast<std::size_t>(text.data() - lineData_) + pos;
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), pos,
                                  [](std::size_t at, const Piece& p) { return at < p.At; });
    if (piece != pieces_.begin())
        --piece;
    return piece->Source + (pos - piece->At);
}

// The span of an item whose raw text is text[start, start + length), and
// the item's text: its bytes in the page where the cleaned text loaded is
// just those, else a look at its loaded copy.
void Scan::AddSpan(TTextItem& item, std::string_view text, bool pending, std::size_t start,
                   std::size_t length, const std::string& loaded) {
    const TextBounds proper = TextProper(text.substr(start, length));
    std::size_t begin, end;
    if (proper.Begin == proper.End) {
        begin = end = SourceAt(text, pending, start);
    } else {
        begin = SourceAt(text, pending, start + proper.Begin);
        end = SourceAt(text, pending, start + proper.End - 1) + 1;
    }
    // ExtractItems refused a page whose offsets do not fit.
    item.Begin = static_cast<std::uint32_t>(begin);
    item.End = static_cast<std::uint32_t>(end);
    const std::string_view bytes = std::string_view(doc_.Source).substr(begin, end - begin);
    if (bytes != loaded) {
        doc_.KeepLoaded(item, loaded);
        return;
    }
    item.Text = ItemText::View(bytes);
}

// CleansToItself for a line of preformatted text: its blanks, tabs and
// "&nbsp;" at the edges taken, and no "&" left in it that an entity could
// start.
bool PreformattedCleansToItself(std::string_view raw, std::string_view& text, bool& leading,
                                bool& trailing) {
    const TextBounds proper = TextProper(raw);
    const std::string_view inner = raw.substr(proper.Begin, proper.End - proper.Begin);
    if (inner.find('&') != std::string_view::npos)
        return false;
    leading = leading || proper.Begin > 0;
    trailing = trailing || proper.End < raw.size();
    text = inner;
    return true;
}

void Scan::MakeTextItem(std::string_view run, bool pending) {
    TTextItem item(n_, {});
    bool leading = false, trailing = false;
    std::string_view asItStands;
    if (!pending && (preformatted_ ? PreformattedCleansToItself(run, asItStands, leading, trailing)
                                   : CleansToItself(run, asItStands, leading, trailing))) {
        // Most runs: the text is its bytes in the line, without a copy.
        if (asItStands.empty())
            return;
        const std::size_t begin =
            SourceAt(run, false, static_cast<std::size_t>(asItStands.data() - run.data()));
        item.Begin = static_cast<std::uint32_t>(begin);
        item.End = static_cast<std::uint32_t>(begin + asItStands.size());
        item.Text = ItemText::View(std::string_view(doc_.Source).substr(begin, asItStands.size()));
    } else {
        cleaned_.assign(run);
        if (!(preformatted_ ? NormalizePreformattedText(cleaned_, doc_.Encoding, leading, trailing)
                            : NormalizeText(cleaned_, doc_.Encoding, leading, trailing)))
            return;
        AddSpan(item, run, pending, 0, run.size(), cleaned_);
    }
    item.LeadingSpace = leading;
    item.TrailingSpace = trailing;
    item.IsPreformatted = preformatted_ > 0;
    const TTextItem& made = doc_.TextItems.emplace_back(std::move(item));
    ++n_;
    if (joiner_) {
        joiner_->Text(made.Begin, made.End, made.IsPreformatted);
        n_ = doc_.TextItems.size();
    }
}

void Scan::MakeAttributeItem(std::string_view tag, bool pending, const ValueSpan& value) {
    if (value.Length == 0)
        return;
    const std::string_view text = tag.substr(value.Start, value.Length);
    TTextItem& item = doc_.TextItems.emplace_back(n_, ItemText());
    cleaned_.assign(text);
    bool leading = false, trailing = false;
    NormalizeText(cleaned_, doc_.Encoding, leading, trailing);
    item.LeadingSpace = leading;
    item.TrailingSpace = trailing;
    item.IsImage = value.Kind == std::string_view("image");
    item.IsContent = value.Kind == std::string_view("content");
    item.IsBehaviour = item.IsContent && !IsReadingMeta(tag);
    item.IsAttribute = value.Kind == std::string_view("attribute");
    item.Quote = value.Quote;
    AddSpan(item, tag, pending, value.Start, value.Length, cleaned_);
    // The row shows the value as it stands: where the page holds it around
    // the text, it is looked up there; a tag that went on over lines was
    // joined, and its row keeps a copy.
    const std::size_t k = doc_.TextItems.size() - 1;
    if (!pending && item.Placed()) {
        const std::string_view around = ValueAround(doc_.Source, item.Begin, item.End);
        if (around.data() == text.data() && around.size() == text.size()) {
            item.Row = RowText::Value;
            ++n_;
            return;
        }
    }
    doc_.SetDisplayText(k, text);
    ++n_;
}

// A value ends at a NUL byte, which stays in the page and in no item.
ValueSpan BeforeNul(std::string_view tag, ValueSpan value) {
    const std::size_t nul = tag.substr(value.Start, value.Length).find('\0');
    if (nul != std::string_view::npos)
        value.Length = nul;
    return value;
}

namespace {

// Whether a tag's attribute of this name holds a text for the reader: title
// and aria-label of any element, placeholder of input and textarea, value of
// an input button, label of option, optgroup and track.
bool IsReadersAttribute(std::string_view element, bool inputButton, std::string_view name) {
    if (EqualsNoCase(name, "title") || EqualsNoCase(name, "aria-label"))
        return true;
    if (EqualsNoCase(name, "placeholder"))
        return EqualsNoCase(element, "input") || EqualsNoCase(element, "textarea");
    if (EqualsNoCase(name, "value"))
        return inputButton;
    if (EqualsNoCase(name, "label"))
        return EqualsNoCase(element, "option") || EqualsNoCase(element, "optgroup") ||
               EqualsNoCase(element, "track");
    return false;
}

// Whether an input tag's type is submit, button or reset.
bool IsInputButton(std::string_view tag) {
    bool button = false;
    ForEachAttribute(tag, [&](const TagAttribute& a) {
        if (a.HasValue && EqualsNoCase(a.Name, "type")) {
            const std::string_view type = tag.substr(a.ValueStart, a.ValueLength);
            button = EqualsNoCase(type, "submit") || EqualsNoCase(type, "button") ||
                     EqualsNoCase(type, "reset");
        }
    });
    return button;
}

// What a start tag says of translation: translate="no" or the class
// notranslate turn it off, translate="yes" (or "") on; -1, 1, or 0 for
// nothing said. Off wins where a tag says both.
int TranslateMark(std::string_view tag) {
    int mark = 0;
    ForEachAttribute(tag, [&](const TagAttribute& a) {
        const std::string_view value = tag.substr(a.ValueStart, a.ValueLength);
        if (EqualsNoCase(a.Name, "translate")) {
            if (EqualsNoCase(value, "no"))
                mark = -1;
            else if ((value.empty() || EqualsNoCase(value, "yes")) && mark == 0)
                mark = 1;
        } else if (a.HasValue && EqualsNoCase(a.Name, "class")) {
            for (std::size_t at = 0; at < value.size();) {
                while (at < value.size() && IsTagSpace(value[at]))
                    ++at;
                std::size_t end = at;
                while (end < value.size() && !IsTagSpace(value[end]))
                    ++end;
                if (value.substr(at, end - at) == "notranslate")
                    mark = -1;
                at = end;
            }
        }
    });
    return mark;
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

} // namespace

// Follows the elements marked not to be translated through a tag; returns
// whether the tag's own values are inside one.
bool Scan::TagIsMarked(std::string_view tag) {
    const bool skipping = !marked_.empty() && marked_.back().Skip;
    if (tag.empty() || tag[0] == '!' || tag[0] == '?')
        return skipping;
    const std::string_view name = TagNameOf(tag);
    if (tag[0] == '/') {
        if (!marked_.empty() && EqualsNoCase(name, marked_.back().Name) &&
            --marked_.back().Depth == 0)
            marked_.pop_back();
        return skipping;
    }
    const int mark = TranslateMark(tag);
    const bool skip = mark < 0 || (mark == 0 && skipping);
    const bool opens = !IsVoidElement(name) && !IsSelfClosing(tag);
    if (skip != skipping) {
        if (opens)
            marked_.push_back({LowerCase(name), 1, skip});
    } else if (opens && !marked_.empty() && EqualsNoCase(name, marked_.back().Name)) {
        ++marked_.back().Depth;
    }
    return skip;
}

// The items of a tag when bit 8 or 16 is set: none inside an element marked
// not to be translated (bit 16); otherwise the alt or content value as
// without them and the readers' attribute values (bit 8), in the order they
// stand. A value of a reader's attribute that overlaps the alt or content
// value is left to that one.
void Scan::MakeTagItems(std::string_view tag, bool pending, const ValueSpan& value) {
    if ((doc_.TagMask & TagSkipMarked) && TagIsMarked(tag))
        return;
    values_.clear();
    if (value.Length > 0)
        values_.push_back(value);
    if ((doc_.TagMask & TagAttributes) && !tag.empty() && IsLetter(tag[0])) {
        const std::string_view element = TagNameOf(tag);
        const bool inputButton = EqualsNoCase(element, "input") && IsInputButton(tag);
        ForEachAttribute(tag, [&](const TagAttribute& a) {
            if (!a.HasValue || !a.Closed || !IsReadersAttribute(element, inputButton, a.Name))
                return;
            const std::string_view text = tag.substr(a.ValueStart, a.ValueLength);
            const TextBounds proper = TextProper(text);
            if (proper.Begin == proper.End)
                return; // empty, or blanks only
            // An unquoted value with a quote or "=" is left as it is: HTML
            // does not allow them there, and the scanner may have taken them
            // for the start of a quoted part; one with a form feed too,
            // which ends it for browsers.
            if (a.Quote == Quoting::Unquoted &&
                text.find_first_of("\"'=\f") != std::string_view::npos)
                return;
            if (value.Length > 0 && a.ValueStart < value.Start + value.Length &&
                value.Start < a.ValueStart + a.ValueLength)
                return;
            values_.push_back({"attribute", a.ValueStart, a.ValueLength, a.Quote});
        });
        std::sort(values_.begin(), values_.end(),
                  [](const ValueSpan& a, const ValueSpan& b) { return a.Start < b.Start; });
    }
    for (const ValueSpan& v : values_)
        MakeAttributeItem(tag, pending, BeforeNul(tag, v));
}

// At the ">" that ends a tag: an extracted value becomes an item, and the
// tag tells whether raw or preformatted contents follow.
void Scan::EndTag(std::string_view tag, bool pending, const ValueSpan& found) {
    const ValueSpan& value = doc_.EarlierContent || ContentIsText(tag, found) ? found : NoValue;
    if (doc_.TagMask & (TagAttributes | TagSkipMarked))
        MakeTagItems(tag, pending, value);
    else if (value.Length > 0)
        MakeAttributeItem(tag, pending, BeforeNul(tag, value));
    // Most tags' first letter names none of the elements below.
    switch (tag.empty() ? 0 : Lower(tag[0])) {
    case 's':
        rawName_ = RawElementOf(tag);
        mode_ = rawName_.empty() ? Mode::Text : Mode::Raw;
        return;
    case 'p':
    case 't':
    case 'l':
    case 'x':
        rawName_ = {};
        mode_ = Mode::Text;
        if (IsPreformatted(tag))
            ++preformatted_;
        return;
    case '/':
        rawName_ = {};
        mode_ = Mode::Text;
        if (preformatted_ > 0 && IsPreformatted(tag.substr(1)))
            --preformatted_;
        return;
    default:
        rawName_ = {};
        mode_ = Mode::Text;
    }
}

// At a '"' right after the "=" at line[eq] of a tag that began at
// line[tagStart]: the value of alt= or content= starts here, unless one was
// found before.
void Scan::NoteValueStart(std::string_view line, std::size_t tagStart, std::size_t eq) {
    const std::string_view tag = line.substr(tagStart);
    const std::size_t at = eq - tagStart;
    if (!alt_.Kind && (doc_.TagMask & TagImageAlt) && NameBefore(tag, at, "alt")) {
        alt_ = {"image", at + 2, std::string_view::npos};
        open_ = &alt_;
    } else if (!content_.Kind && (doc_.TagMask & TagContent) && NameBefore(tag, at, "content")) {
        content_ = {"content", at + 2, std::string_view::npos};
        open_ = &content_;
    }
}

// Reads a tag's text from line[i] on; returns where the scan goes on. A tag
// that ends on the line it began on is taken from the line itself, its alt
// and content values found in the same walk; one that goes on collects its
// text in P, whose values are looked for at its end.
std::size_t Scan::ScanTag(std::string_view line, std::size_t i, std::size_t lineStart) {
    const std::size_t start = i;
    const bool fresh = p_.empty(); // the tag began on this line
    while (i < line.size()) {
        if (quote_) {
            const std::size_t end = line.find(quote_, i);
            if (end == std::string_view::npos) {
                i = line.size();
                break;
            }
            if (open_) {
                open_->Length = end - start - open_->Start;
                open_ = nullptr;
            }
            quote_ = 0;
            i = end + 1;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && !TagStops.Is[static_cast<unsigned char>(line[j])])
            ++j;
        if (j > i) {
            if (afterEquals_ && !OnlyBlanks(line.substr(i, j - i)))
                afterEquals_ = false;
            i = j;
            continue;
        }
        const char c = line[i];
        if (c == '>') {
            const std::string_view piece = line.substr(start, i - start);
            if (fresh) {
                NoteTag(piece, lineOffset_ + i + 1);
                EndTag(piece, false, alt_.Kind ? alt_ : content_.Kind ? content_ : NoValue);
            } else {
                Append(piece, start == lineStart);
                NoteTag(p_, lineOffset_ + i + 1);
                EndTag(p_, true, FindValue(p_, doc_.TagMask));
                ClearPending();
            }
            return i + 1;
        }
        if (c == '=') {
            afterEquals_ = true;
            equals_ = i;
        } else {
            if (afterEquals_) {
                quote_ = c;
                if (fresh && c == '"' && i == equals_ + 1)
                    NoteValueStart(line, start, equals_);
            }
            afterEquals_ = false;
        }
        ++i;
    }
    Append(line.substr(start, i - start), start == lineStart);
    open_ = nullptr;
    return i;
}

// Where the line's next NUL byte at or after from stands, or npos; each
// line is searched once, in order.
std::size_t Scan::NextNul(std::string_view line, std::size_t from) {
    if (nul_ != std::string_view::npos && nul_ < from)
        nul_ = line.find('\0', from);
    return nul_;
}

// The same for the line's next "<" that opens markup: a text run that NUL
// bytes end many times over looks for it once, not once per piece.
std::size_t Scan::NextMarkup(std::string_view line, std::size_t from) {
    if (markup_ != std::string_view::npos && markup_ < from)
        markup_ = FindMarkup(line, from);
    return markup_;
}

// Contents of a script or style element, from line[i] on, up to the
// element's end tag: no texts.
std::size_t Scan::ScanRaw(std::string_view line, std::size_t i, bool lastLine) {
    const std::size_t end = FindEndTag(line, i, rawName_, lastLine);
    if (end == std::string_view::npos)
        return line.size();
    mode_ = Mode::Text;
    return end;
}

void Scan::Line(std::string_view line, bool lastLine, std::size_t offset) {
    lineData_ = line.data();
    lineOffset_ = offset;
    const std::string_view source(doc_.Source);
    if (nextNul_ < offset)
        nextNul_ = source.find('\0', offset);
    if (nextMarkup_ < offset)
        nextMarkup_ = FindMarkup(source, offset);
    const std::size_t end = offset + line.size();
    nul_ = nextNul_ < end ? nextNul_ - offset : std::string_view::npos;
    markup_ = nextMarkup_ < end ? nextMarkup_ - offset : std::string_view::npos;
    if (p_ == " ")
        ClearPending();
    std::size_t i = 0;
    std::size_t lineStart = 0; // where the line's first character stands
    if (mode_ == Mode::Comment) {
        const std::size_t close = line.find("-->");
        if (close == std::string_view::npos)
            return;
        ClearPending();
        mode_ = Mode::Text;
        i = lineStart = close + 3;
        NoteComment(lineOffset_ + i);
    }
    while (i < line.size()) {
        switch (mode_) {
        case Mode::Raw:
            i = ScanRaw(line, i, lastLine);
            break;
        case Mode::Tag:
            i = ScanTag(line, i, lineStart);
            break;
        case Mode::Comment: {
            // Opened on this line: "<" and ">" are its text until "-->".
            const std::size_t close = line.find('>', i);
            const std::size_t stop = close == std::string_view::npos ? line.size() : close;
            p_ += line.substr(i, stop - i);
            i = stop;
            if (close != std::string_view::npos) {
                p_ += '>';
                ++i;
                if (p_.size() >= 3 && p_.compare(p_.size() - 3, 2, "--") == 0) {
                    NoteComment(lineOffset_ + i);
                    ClearPending();
                    mode_ = Mode::Text;
                }
            }
            break;
        }
        case Mode::Text: {
            const std::size_t lt = NextMarkup(line, i);
            // A NUL byte ends a text run as a tag does; it stays in the page
            // where it stood and goes into no item.
            const std::size_t nul = NextNul(line, i);
            if (nul < lt) {
                EndRun(line.substr(i, nul - i), i == lineStart);
                // The NUL bytes that follow end nothing more.
                i = std::min(line.find_first_not_of('\0', nul + 1), line.size());
                break;
            }
            if (lt == std::string_view::npos) {
                // Preformatted text ends its run with the line: each line is
                // a text of its own, its indentation and break outside it.
                if (preformatted_)
                    EndRun(line.substr(i), i == lineStart);
                else
                    Append(line.substr(i), i == lineStart);
                i = line.size();
                break;
            }
            EndRun(line.substr(i, lt - i), i == lineStart);
            markBegin_ = lineOffset_ + lt;
            // "<!-" opens a comment also where the line ends right after it.
            if (lt + 2 < line.size() && line[lt + 1] == '!' && line[lt + 2] == '-') {
                mode_ = Mode::Comment;
                p_.assign(1, '<');
            } else {
                mode_ = Mode::Tag;
                quote_ = 0;
                afterEquals_ = false;
                // Kind alone tells a value found; the other fields are set
                // with it (one store each: a whole-struct reset here stalled
                // the loads that follow).
                alt_.Kind = nullptr;
                content_.Kind = nullptr;
                open_ = nullptr;
            }
            i = lt + 1;
            break;
        }
        }
    }
    if (mode_ == Mode::Comment)
        ClearPending();
}

// After the last line: a text run still pending ends like one before a tag; a
// tag still open gives nothing.
void Scan::Finish() {
    if (mode_ == Mode::Text)
        EndRun({}, false);
    ClearPending();
}

} // namespace

void ClearDocument(Document& doc) {
    doc.ClearItems();
    doc.Source.clear();
    doc.StorageTail.clear();
    doc.OnDisk = {};
}

namespace {

// The page's bytes become Source and, split, LineBuffer. A page in UTF-16 or
// UTF-32 is read as UTF-8 (one whose bytes are not valid in that form, as
// the bytes they are), its bytes after the last whole unit kept aside.
void TakeSource(Document& doc, std::string read, bool withLines = true) {
    PageText page = ReadPageText(std::move(read));
    const Encoding encoding = page.Found.Text;
    doc.PageStorage = page.Found.Form;
    doc.StorageTail = std::move(page.Tail);
    std::string bytes = std::move(page.Text);
    const bool bom = encoding == Encoding::Utf8 && bytes.starts_with(Utf8Bom);
    std::vector<LineSpan>().swap(doc.LineBuffer); // the old lines go before the new come
    // The items' texts look into the old bytes: they go with them.
    doc.ClearItems();
    doc.Source = std::move(bytes);
    const std::size_t start = bom ? Utf8Bom.size() : 0;
    if (withLines)
        ForEachLine(std::string_view(doc.Source).substr(start),
                    [&](std::size_t begin, std::size_t end) {
                        doc.LineBuffer.push_back({start + begin, start + end});
                    });
    doc.Encoding = encoding;
    doc.HasBom = bom;
}

} // namespace

void ReadLinesFromBytes(Document& doc, std::string_view bytes) {
    TakeSource(doc, std::string(bytes));
}

void ReadLines(Document& doc, const std::string& path) {
    TakeSource(doc, ReadFileBytes(path, &doc.OnDisk));
}

void PrepareLines(Document& doc, const Progress& progress) {
    std::vector<LineSpan>& lines = doc.LineBuffer;
    const std::string_view source(doc.Source);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (progress)
            progress(i);
        LineSpan line = lines[i];
        if (line.Begin == line.End)
            continue;
        while (line.Begin < line.End && static_cast<unsigned char>(source[line.Begin]) <= 32)
            ++line.Begin;
        lines[kept++] = line;
    }
    lines.resize(kept);
}

namespace {

// How many bytes of text are c: counted in blocks small enough for one byte
// a lane, which the compiler keeps in vector registers.
std::size_t CountOf(std::string_view text, char c) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t block = std::min<std::size_t>(text.size() - i, 255 * 16);
        unsigned char lanes[16] = {};
        for (std::size_t k = 0; k + 16 <= block; k += 16)
            for (std::size_t lane = 0; lane < 16; ++lane)
                lanes[lane] += text[i + k + lane] == c;
        for (const unsigned char lane : lanes)
            count += lane;
        for (std::size_t k = block - block % 16; k < block; ++k)
            count += text[i + k] == c;
        i += block;
    }
    return count;
}

} // namespace

ExtractStats ExtractItems(Document& doc, const Progress& progress) {
    RefuseLargePage(doc.Source.size());
    doc.ClearItems();

    // A text run ends at a tag: a page has hardly more items than "<"s, so
    // the lists take room for that many at once instead of growing (and
    // copying themselves) step by step; room never used is never touched.
    const std::size_t tags = CountOf(doc.Source, '<') + 1;
    doc.TextItems.reserve(tags);

    const bool sentences = (doc.TagMask & TagSentences) && (doc.TagMask & TagPlainText);
    std::optional<SentenceJoiner> joiner;
    if (sentences)
        joiner.emplace(doc);
    Scan scan(doc, joiner ? &*joiner : nullptr);
    const std::string_view source(doc.Source);
    std::size_t visited = 0;
    ForEachPreparedLine(doc, [&](std::size_t begin, std::size_t end, bool last) {
        if (progress)
            progress(visited);
        ++visited;
        scan.Line(source.substr(begin, end - begin), last, begin);
    });
    scan.Finish();
    if (sentences) {
        joiner->Finish();
        doc.ItemCount = doc.TextItems.size();
        return {doc.ItemCount};
    }
    doc.ItemCount = scan.Items();
    return {doc.ItemCount};
}

AttributeText ExtractAttributeText(std::string_view tag, std::uint8_t tagMask) {
    const ValueSpan span = FindValue(tag, tagMask);
    AttributeText found;
    if (span.Kind && ContentIsText(tag, span)) {
        found.Kind = span.Kind;
        found.Value = std::string(tag.substr(span.Start, span.Length));
        found.Offset = span.Start;
    }
    return found;
}

ExtractStats LoadDocument(Document& doc, const std::string& path) {
    ClearDocument(doc);
    TakeSource(doc, ReadFileBytes(path), false);
    return ExtractItems(doc);
}

ExtractStats LoadDocumentFromBytes(Document& doc, std::string_view bytes) {
    ClearDocument(doc);
    TakeSource(doc, std::string(bytes), false);
    return ExtractItems(doc);
}

} // namespace ravelto
