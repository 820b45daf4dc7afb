#include "engine/Scanner.h"

#include "engine/Lines.h"

#include <algorithm>
#include <charconv>

namespace ravelto {

std::string PlaceholderOf(std::size_t n) {
    char text[32] = "%_";
    char* digits = text + 2;
    std::size_t length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    std::reverse(digits, digits + length);
    digits[length++] = '_';
    digits[length++] = '%';
    return std::string(text, length + 2);
}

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

// The text from the first character above code 32 on.
std::string_view TrimFront(std::string_view text) {
    std::size_t k = 0;
    while (k < text.size() && static_cast<unsigned char>(text[k]) <= 32)
        ++k;
    return text.substr(k);
}

bool OnlyBlanks(std::string_view text) {
    for (const char c : text)
        if (!IsBlank(c))
            return false;
    return true;
}

// Whether Normalize leaves text: anything but blanks, tabs and "&nbsp;".
bool HasText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsBlank(text[i]))
            continue;
        if (text.compare(i, 6, "&nbsp;") == 0) {
            i += 5;
            continue;
        }
        return true;
    }
    return false;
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
    const char* Kind = nullptr; // "image", "content", or none
    std::size_t Start = 0;
    std::size_t Length = 0;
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

// One run over the document's lines. A first run that only counts the lines
// and items (Build false) lets the second, building run reserve the lists
// exactly.
template <bool Build> class Scan {
public:
    explicit Scan(Document& doc) : doc_(doc) {}

    // offset: where the line starts in Source, or npos when Source is unknown.
    void Line(std::string_view line, bool lastLine, std::size_t offset);
    void Finish();
    std::size_t Lines() const { return lines_; }
    std::size_t Items() const { return n_; }
    std::size_t Words() const { return words_; }

private:
    void AddLine(std::string_view text);
    void AddPlaceholderLine();
    void Append(std::string_view text, bool atLineStart);
    void ClearPending();
    void EndRun(std::string_view piece, bool atLineStart);
    void FlushRun(std::string_view run, bool pending);
    void MakeTextItem(std::string_view run, bool pending);
    void EndTag(std::string_view tag, bool pending);
    std::size_t SourceAt(std::string_view text, bool pending, std::size_t pos) const;
    void AddSpan(std::string_view text, bool pending, std::size_t start, std::size_t length,
                 const std::string& loaded);
    std::size_t ScanTag(std::string_view line, std::size_t i, std::size_t lineStart);
    std::size_t ScanRaw(std::string_view line, std::size_t i, bool lastLine);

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
    bool spans_ = false;             // whether the page's offsets are known
    std::size_t preformatted_ = 0;   // open pre, textarea, listing and xmp elements
    Mode mode_ = Mode::Text;
    char quote_ = 0;           // in a tag: the quote that ends the value being read
    bool afterEquals_ = false; // in a tag: the last character other than a blank was "="
    std::string_view rawName_; // in raw contents: the element whose end tag ends them
    std::size_t n_ = 0;        // the next item number
    bool glue_ = false;        // the next tag goes on the Template line before it
    std::size_t lines_ = 0;    // Template lines so far
    std::size_t words_ = 0;    // the word count of the items' texts so far
};

template <bool Build> void Scan<Build>::AddLine(std::string_view text) {
    ++lines_;
    if constexpr (Build)
        doc_.Template.emplace_back(text);
}

// The placeholder "%_n_%" of an item, written into a buffer of its own.
class PlaceholderText {
public:
    explicit PlaceholderText(std::size_t n) {
        char* const end = std::to_chars(text_ + 2, text_ + sizeof text_ - 2, n).ptr;
        end[0] = '_';
        end[1] = '%';
        size_ = static_cast<std::size_t>(end + 2 - text_);
    }
    std::string_view View() const { return {text_, size_}; }

private:
    char text_[32] = {'%', '_'};
    std::size_t size_ = 0;
};

// A Template line that holds item n_'s placeholder alone.
template <bool Build> void Scan<Build>::AddPlaceholderLine() {
    ++lines_;
    doc_.Template.emplace_back(PlaceholderText(n_).View());
}

// A piece of text joins P; a piece that starts a line while P holds text is
// joined to it with one blank.
template <bool Build> void Scan<Build>::Append(std::string_view text, bool atLineStart) {
    if (text.empty())
        return;
    if (atLineStart && !p_.empty())
        p_ += ' ';
    if (spans_)
        pieces_.push_back(
            {p_.size(), lineOffset_ + static_cast<std::size_t>(text.data() - lineData_)});
    p_ += text;
}

template <bool Build> void Scan<Build>::ClearPending() {
    p_.clear();
    pieces_.clear();
}

// A text run ends before a tag (or, in preformatted text, at the line's end).
template <bool Build> void Scan<Build>::EndRun(std::string_view piece, bool atLineStart) {
    if (p_.empty()) {
        FlushRun(piece, false); // a run that ends on the line it began on is taken from the line
    } else {
        Append(piece, atLineStart);
        FlushRun(p_, true);
        ClearPending();
    }
}

// Where character pos of text stands in Source: text is a piece of the line
// being scanned, or (pending) P. A blank that joined two lines in P stands
// where the first line ends.
template <bool Build>
std::size_t Scan<Build>::SourceAt(std::string_view text, bool pending, std::size_t pos) const {
    if (!pending)
        return lineOffset_ + static_cast<std::size_t>(text.data() - lineData_) + pos;
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), pos,
                                  [](std::size_t at, const Piece& p) { return at < p.At; });
    if (piece != pieces_.begin())
        --piece;
    return piece->Source + (pos - piece->At);
}

// The span of an item whose raw text is text[start, start + length).
template <bool Build>
void Scan<Build>::AddSpan(std::string_view text, bool pending, std::size_t start,
                          std::size_t length, const std::string& loaded) {
    if (!spans_)
        return;
    const TextBounds proper = TextProper(text.substr(start, length));
    TextSpan span;
    if (proper.Begin == proper.End) {
        span.Begin = span.End = SourceAt(text, pending, start);
    } else {
        span.Begin = SourceAt(text, pending, start + proper.Begin);
        span.End = SourceAt(text, pending, start + proper.End - 1) + 1;
    }
    span.Verbatim = doc_.Source.compare(span.Begin, span.End - span.Begin, loaded) == 0;
    if (!span.Verbatim)
        span.Loaded = loaded;
    doc_.Spans.push_back(std::move(span));
}

// A text run ends: it becomes an item when text runs are extracted, and
// otherwise stays in Template as it stood.
template <bool Build> void Scan<Build>::FlushRun(std::string_view run, bool pending) {
    if (run.empty())
        return;
    if (doc_.TagMask & TagPlainText)
        MakeTextItem(run, pending);
    else if (!OnlyBlanks(run))
        AddLine(run);
}

template <bool Build> void Scan<Build>::MakeTextItem(std::string_view run, bool pending) {
    if (run == "&nbsp;")
        AddLine(run);
    if constexpr (!Build) {
        if (HasText(run)) {
            ++lines_;
            ++n_;
        }
        return;
    }
    TTextItem item(n_, std::string(run));
    if (!(preformatted_ ? item.NormalizePreformatted(doc_.Encoding)
                        : item.Normalize(doc_.Encoding)))
        return;
    item.IsPreformatted = preformatted_ > 0;
    AddSpan(run, pending, 0, run.size(), item.Text);
    doc_.Placeholders.push_back({doc_.Template.size(), 0});
    AddPlaceholderLine();
    words_ += WordCount(item.Text);
    doc_.DisplayTexts.push_back(item.Text);
    doc_.TextItems.push_back(std::move(item));
    ++n_;
}

// At the ">" that ends a tag: its line goes to Template, with the placeholder
// of an extracted value in the value's own place.
template <bool Build> void Scan<Build>::EndTag(std::string_view tag, bool pending) {
    const ValueSpan value = FindValue(tag, doc_.TagMask);
    const bool glue = glue_;
    glue_ = false;
    if (!glue)
        ++lines_;
    if constexpr (!Build) {
        if (value.Length > 0)
            ++n_;
    } else if (value.Length == 0) {
        std::string& line = glue ? doc_.Template.back() : doc_.Template.emplace_back();
        line.reserve(line.size() + tag.size() + 2);
        line += '<';
        line += tag;
        line += '>';
    } else {
        const std::string_view text = tag.substr(value.Start, value.Length);
        doc_.DisplayTexts.emplace_back(text);
        TTextItem& item = doc_.TextItems.emplace_back(n_, std::string(text));
        item.Normalize(doc_.Encoding);
        item.IsImage = value.Kind == std::string_view("image");
        item.IsContent = value.Kind == std::string_view("content");
        words_ += WordCount(item.Text);
        AddSpan(tag, pending, value.Start, value.Length, item.Text);
        const PlaceholderText placeholder(n_);
        std::string& line = glue ? doc_.Template.back() : doc_.Template.emplace_back();
        doc_.Placeholders.push_back({doc_.Template.size() - 1, line.size() + value.Start + 1});
        line.reserve(line.size() + tag.size() - value.Length + placeholder.View().size() + 2);
        line += '<';
        line += tag.substr(0, value.Start);
        line += placeholder.View();
        line += tag.substr(value.Start + value.Length);
        line += '>';
        ++n_;
    }
    rawName_ = RawElementOf(tag);
    mode_ = rawName_.empty() ? Mode::Text : Mode::Raw;
    if (IsPreformatted(tag))
        ++preformatted_;
    else if (preformatted_ > 0 && tag.starts_with('/') && IsPreformatted(tag.substr(1)))
        --preformatted_;
}

// Reads a tag's text from line[i] on; returns where the scan goes on. A tag
// that ends on the line it began on is taken from the line itself; one that
// goes on collects its text in P.
template <bool Build>
std::size_t Scan<Build>::ScanTag(std::string_view line, std::size_t i, std::size_t lineStart) {
    const std::size_t start = i;
    while (i < line.size()) {
        if (quote_) {
            const std::size_t end = line.find(quote_, i);
            if (end == std::string_view::npos) {
                i = line.size();
                break;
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
            if (p_.empty()) {
                EndTag(piece, false);
            } else {
                Append(piece, start == lineStart);
                EndTag(p_, true);
                ClearPending();
            }
            return i + 1;
        }
        if (c == '=') {
            afterEquals_ = true;
        } else {
            if (afterEquals_)
                quote_ = c;
            afterEquals_ = false;
        }
        ++i;
    }
    Append(line.substr(start, i - start), start == lineStart);
    return i;
}

// Contents of a script or style element, from line[i] on: kept as a line of
// Template up to the element's end tag.
template <bool Build>
std::size_t Scan<Build>::ScanRaw(std::string_view line, std::size_t i, bool lastLine) {
    const std::size_t end = FindEndTag(line, i, rawName_, lastLine);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    const std::string_view piece = TrimFront(line.substr(i, stop - i));
    if (!piece.empty())
        AddLine(piece);
    if (end != std::string_view::npos) {
        mode_ = Mode::Text;
        // Contents that end in "</name" themselves would, once a line break
        // followed them, end the element there: the end tag stays on their line.
        glue_ = piece.size() >= rawName_.size() + 2 &&
                piece[piece.size() - rawName_.size() - 2] == '<' &&
                piece[piece.size() - rawName_.size() - 1] == '/' &&
                StartsWithNoCase(piece, piece.size() - rawName_.size(), rawName_);
    }
    return stop;
}

template <bool Build>
void Scan<Build>::Line(std::string_view line, bool lastLine, std::size_t offset) {
    lineData_ = line.data();
    lineOffset_ = offset;
    spans_ = Build && offset != std::string_view::npos;
    if (p_ == " ")
        ClearPending();
    std::size_t i = 0;
    std::size_t lineStart = 0; // where the line's first character stands
    if (mode_ == Mode::Comment) {
        const std::size_t close = line.find("-->");
        if (close == std::string_view::npos) {
            AddLine(line);
            return;
        }
        AddLine(line.substr(0, close + 3));
        ClearPending();
        mode_ = Mode::Text;
        i = lineStart = close + 3;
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
                    AddLine(p_);
                    ClearPending();
                    mode_ = Mode::Text;
                }
            }
            break;
        }
        case Mode::Text: {
            std::size_t lt = line.find('<', i);
            while (lt != std::string_view::npos && !OpensMarkup(line, lt))
                lt = line.find('<', lt + 1);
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
            // "<!-" opens a comment also where the line ends right after it:
            // a tag that began so would be read as a comment once saved.
            if (lt + 2 < line.size() && line[lt + 1] == '!' && line[lt + 2] == '-') {
                mode_ = Mode::Comment;
                p_.assign(1, '<');
            } else {
                mode_ = Mode::Tag;
                quote_ = 0;
                afterEquals_ = false;
            }
            i = lt + 1;
            break;
        }
        }
    }
    if (mode_ == Mode::Comment) {
        AddLine(p_);
        ClearPending();
    }
}

// After the last line: a text run still pending ends like one before a tag; a
// tag still open is kept as it stands, without a ">" of its own.
template <bool Build> void Scan<Build>::Finish() {
    if (mode_ == Mode::Text) {
        FlushRun(p_, true);
        ClearPending();
    } else if (mode_ == Mode::Tag) {
        p_.insert(p_.begin(), '<');
        if (!glue_)
            AddLine(p_);
        else if constexpr (Build)
            doc_.Template.back() += p_;
        ClearPending();
    }
}

} // namespace

void ClearDocument(Document& doc) {
    doc.Source.clear();
    doc.Template.clear();
    doc.TextItems.clear();
    doc.DisplayTexts.clear();
    doc.Placeholders.clear();
    doc.Spans.clear();
}

namespace {

// The page's bytes become Source and, split, LineBuffer.
void TakeSource(Document& doc, std::string bytes) {
    const Encoding encoding = DetectEncoding(bytes);
    const bool bom = encoding == Encoding::Utf8 && bytes.starts_with(Utf8Bom);
    std::vector<std::string>().swap(doc.LineBuffer); // the old lines go before the new come
    doc.Source = std::move(bytes);
    const std::size_t start = bom ? Utf8Bom.size() : 0;
    doc.LineBuffer = SplitLines(std::string_view(doc.Source).substr(start), &doc.LineOffsets);
    for (std::size_t& offset : doc.LineOffsets)
        offset += start;
    doc.Encoding = encoding;
    doc.HasBom = bom;
}

} // namespace

void ReadLinesFromBytes(Document& doc, std::string_view bytes) {
    TakeSource(doc, std::string(bytes));
}

void ReadLines(Document& doc, const std::string& path) {
    TakeSource(doc, ReadFileBytes(path));
}

void PrepareLines(Document& doc, const Progress& progress) {
    std::vector<std::string>& lines = doc.LineBuffer;
    std::vector<std::size_t>& offsets = doc.LineOffsets;
    const bool withOffsets = offsets.size() == lines.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (progress)
            progress(i);
        std::string& line = lines[i];
        if (line.empty())
            continue;
        const std::size_t lead = line.size() - TrimFront(line).size();
        if (lead > 0)
            line.erase(0, lead);
        if (withOffsets)
            offsets[kept] = offsets[i] + lead;
        if (kept != i)
            lines[kept] = std::move(line);
        ++kept;
    }
    lines.resize(kept);
    offsets.resize(withOffsets ? kept : 0);
}

ExtractStats ExtractItems(Document& doc, const Progress& progress) {
    doc.Template.clear();
    doc.TextItems.clear();
    doc.DisplayTexts.clear();
    doc.Placeholders.clear();
    doc.Spans.clear();
    const std::size_t lines = doc.LineBuffer.size();
    // Without the lines' places in the page (lines put into LineBuffer by
    // other means) the items get no spans.
    const bool withOffsets = doc.LineOffsets.size() == lines;
    const auto offsetOf = [&](std::size_t i) {
        return withOffsets ? doc.LineOffsets[i] : std::string_view::npos;
    };
    Scan<false> count(doc);
    for (std::size_t i = 0; i < lines; ++i)
        count.Line(doc.LineBuffer[i], i + 1 == lines, offsetOf(i));
    count.Finish();
    doc.Template.reserve(count.Lines());
    doc.TextItems.reserve(count.Items());
    doc.DisplayTexts.reserve(count.Items());
    doc.Placeholders.reserve(count.Items());
    if (withOffsets)
        doc.Spans.reserve(count.Items());

    Scan<true> scan(doc);
    for (std::size_t i = 0; i < lines; ++i) {
        if (progress)
            progress(i);
        scan.Line(doc.LineBuffer[i], i + 1 == lines, offsetOf(i));
    }
    scan.Finish();
    doc.ItemCount = scan.Items();
    return {doc.ItemCount, scan.Words()};
}

AttributeText ExtractAttributeText(std::string_view tag, std::uint8_t tagMask) {
    const ValueSpan span = FindValue(tag, tagMask);
    AttributeText found;
    if (span.Kind) {
        found.Kind = span.Kind;
        found.Value = std::string(tag.substr(span.Start, span.Length));
        found.Offset = span.Start;
    }
    return found;
}

ExtractStats LoadDocument(Document& doc, const std::string& path) {
    ClearDocument(doc);
    ReadLines(doc, path);
    PrepareLines(doc);
    return ExtractItems(doc);
}

ExtractStats LoadDocumentFromBytes(Document& doc, std::string_view bytes) {
    ClearDocument(doc);
    ReadLinesFromBytes(doc, bytes);
    PrepareLines(doc);
    return ExtractItems(doc);
}

} // namespace ravelto
