#include "engine/Scanner.h"

#include "engine/Lines.h"

#include <cstring>

namespace ravelto {

std::string PlaceholderOf(std::size_t n) {
    return "%_" + std::to_string(n) + "_%";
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

// The element whose contents browsers read raw, named by a tag's text
// ("script" or "style", any letter case, then the end or a blank or "/").
std::string_view RawElementOf(std::string_view tag) {
    for (const std::string_view name : {std::string_view("script"), std::string_view("style")}) {
        if (!StartsWithNoCase(tag, 0, name))
            continue;
        if (tag.size() == name.size() || IsBlank(tag[name.size()]) || tag[name.size()] == '/')
            return name;
    }
    return {};
}

// The position of the end tag "</name" in line from pos on, or npos.
std::size_t FindEndTag(std::string_view line, std::size_t pos, std::string_view name) {
    for (std::size_t at = line.find("</", pos); at != std::string_view::npos;
         at = line.find("</", at + 1)) {
        if (!StartsWithNoCase(line, at + 2, name))
            continue;
        const std::size_t after = at + 2 + name.size();
        if (after == line.size() || IsBlank(line[after]) || line[after] == '/' ||
            line[after] == '>')
            return at;
    }
    return std::string_view::npos;
}

// The position of the first attr="..." (attr given in lower case) in tag, in
// any letter case and also at the end of a longer name, or npos.
std::size_t FindAttribute(std::string_view tag, std::string_view attr) {
    for (std::size_t eq = tag.find("=\""); eq != std::string_view::npos;
         eq = tag.find("=\"", eq + 1)) {
        if (eq >= attr.size() && StartsWithNoCase(tag, eq - attr.size(), attr))
            return eq - attr.size();
    }
    return std::string_view::npos;
}

enum class Mode { Text, Tag, Comment, Raw };

// One run of ExtractItems over the document's lines.
class Scan {
public:
    explicit Scan(Document& doc) : doc_(doc) {}

    void Line(std::string_view line);
    void Finish();
    std::size_t Items() const { return n_; }

private:
    void Append(std::string_view text, bool atLineStart);
    void FlushRun();
    void MakeTextItem();
    void EndTag();
    std::size_t ScanTag(std::string_view line, std::size_t i, std::size_t lineStart);
    std::size_t ScanRaw(std::string_view line, std::size_t i);

    Document& doc_;
    std::string p_; // the pending text: a text run, a tag's or a comment's text
    Mode mode_ = Mode::Text;
    char quote_ = 0;           // in a tag: the quote that ends the value being read
    bool afterEquals_ = false; // in a tag: the last character other than a blank was "="
    std::string_view rawName_; // in raw contents: the element whose end tag ends them
    std::size_t n_ = 0;        // the next item number
};

// A character or a piece of text joins P; a piece that starts a line while P
// holds text is joined to it with one blank.
void Scan::Append(std::string_view text, bool atLineStart) {
    if (text.empty())
        return;
    if (atLineStart && !p_.empty())
        p_ += ' ';
    p_ += text;
}

// A text run ends: it becomes an item when text runs are extracted, and
// otherwise stays in Template as it stood.
void Scan::FlushRun() {
    if (p_.empty())
        return;
    if (doc_.TagMask & TagPlainText)
        MakeTextItem();
    else if (!OnlyBlanks(p_))
        doc_.Template.push_back(std::move(p_));
    p_.clear();
}

void Scan::MakeTextItem() {
    if (p_ == "&nbsp;")
        doc_.Template.emplace_back("&nbsp;");
    TTextItem item(n_, std::move(p_));
    p_.clear();
    if (!item.Normalize(doc_.Encoding))
        return;
    doc_.Placeholders.push_back({doc_.Template.size(), 0});
    doc_.Template.push_back(PlaceholderOf(n_));
    doc_.DisplayTexts.push_back(item.Text);
    doc_.TextItems.push_back(std::move(item));
    ++n_;
}

// At the ">" that ends a tag: its line goes to Template, with the placeholder
// of an extracted value in the value's own place.
void Scan::EndTag() {
    const AttributeText attr = ExtractAttributeText(p_, doc_.TagMask);
    std::string line;
    if (attr.Value.empty()) {
        line.reserve(p_.size() + 2);
        line += '<';
        line += p_;
        line += '>';
    } else {
        doc_.DisplayTexts.push_back(attr.Value);
        TTextItem item(n_, attr.Value);
        item.Normalize(doc_.Encoding);
        item.IsImage = attr.Kind == "image";
        item.IsContent = attr.Kind == "content";
        doc_.TextItems.push_back(std::move(item));
        const std::string placeholder = PlaceholderOf(n_);
        const std::string_view tag = p_;
        line.reserve(p_.size() + placeholder.size() + 2);
        line += '<';
        line += tag.substr(0, attr.Offset);
        line += placeholder;
        line += tag.substr(attr.Offset + attr.Value.size());
        line += '>';
        doc_.Placeholders.push_back({doc_.Template.size(), attr.Offset + 1});
        ++n_;
    }
    doc_.Template.push_back(std::move(line));
    rawName_ = RawElementOf(p_);
    mode_ = rawName_.empty() ? Mode::Text : Mode::Raw;
    p_.clear();
}

// Reads a tag's text from line[i] on; returns where the scan goes on.
std::size_t Scan::ScanTag(std::string_view line, std::size_t i, std::size_t lineStart) {
    while (i < line.size()) {
        const char c = line[i];
        if (quote_) {
            const std::size_t end = line.find(quote_, i);
            const std::size_t stop = end == std::string_view::npos ? line.size() : end + 1;
            Append(line.substr(i, stop - i), i == lineStart);
            if (end != std::string_view::npos)
                quote_ = 0;
            i = stop;
            continue;
        }
        if (c == '>') {
            EndTag();
            return i + 1;
        }
        if ((c == '"' || c == '\'') && afterEquals_)
            quote_ = c;
        if (c == '=')
            afterEquals_ = true;
        else if (!IsBlank(c))
            afterEquals_ = false;
        Append(line.substr(i, 1), i == lineStart);
        ++i;
    }
    return i;
}

// Contents of a script or style element, from line[i] on: kept as a line of
// Template up to the element's end tag.
std::size_t Scan::ScanRaw(std::string_view line, std::size_t i) {
    const std::size_t end = FindEndTag(line, i, rawName_);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    const std::string_view piece = TrimFront(line.substr(i, stop - i));
    if (!piece.empty())
        doc_.Template.emplace_back(piece);
    if (end != std::string_view::npos)
        mode_ = Mode::Text;
    return stop;
}

void Scan::Line(std::string_view line) {
    if (p_ == " ")
        p_.clear();
    std::size_t i = 0;
    std::size_t lineStart = 0; // where the line's first character stands
    if (mode_ == Mode::Comment) {
        const std::size_t close = line.find("-->");
        if (close == std::string_view::npos) {
            doc_.Template.emplace_back(line);
            return;
        }
        doc_.Template.emplace_back(line.substr(0, close + 3));
        p_.clear();
        mode_ = Mode::Text;
        i = lineStart = close + 3;
    }
    while (i < line.size()) {
        switch (mode_) {
        case Mode::Raw:
            i = ScanRaw(line, i);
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
                    doc_.Template.push_back(std::move(p_));
                    p_.clear();
                    mode_ = Mode::Text;
                }
            }
            break;
        }
        case Mode::Text: {
            std::size_t lt = line.find('<', i);
            while (lt != std::string_view::npos && !OpensMarkup(line, lt))
                lt = line.find('<', lt + 1);
            const std::size_t stop = lt == std::string_view::npos ? line.size() : lt;
            Append(line.substr(i, stop - i), i == lineStart);
            i = stop;
            if (lt == std::string_view::npos)
                break;
            FlushRun();
            if (lt + 3 < line.size() && line[lt + 1] == '!' && line[lt + 2] == '-') {
                mode_ = Mode::Comment;
                p_ = "<";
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
        doc_.Template.push_back(std::move(p_));
        p_.clear();
    }
}

// After the last line: a text run still pending ends like one before a tag; a
// tag still open is kept as it stands, without a ">" of its own.
void Scan::Finish() {
    if (mode_ == Mode::Text) {
        FlushRun();
    } else if (mode_ == Mode::Tag) {
        doc_.Template.push_back("<" + p_);
        p_.clear();
    }
    doc_.ItemCount = n_;
}

} // namespace

void ClearDocument(Document& doc) {
    doc.Template.clear();
    doc.TextItems.clear();
    doc.DisplayTexts.clear();
    doc.Placeholders.clear();
}

void ReadLinesFromBytes(Document& doc, std::string_view bytes) {
    const Encoding encoding = DetectEncoding(bytes);
    const bool bom = encoding == Encoding::Utf8 && bytes.starts_with(Utf8Bom);
    if (bom)
        bytes.remove_prefix(Utf8Bom.size());
    doc.LineBuffer = SplitLines(bytes);
    doc.Encoding = encoding;
    doc.HasBom = bom;
}

void ReadLines(Document& doc, const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    ReadLinesFromBytes(doc, bytes);
}

void PrepareLines(Document& doc, const Progress& progress) {
    std::vector<std::string>& lines = doc.LineBuffer;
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
        if (kept != i)
            lines[kept] = std::move(line);
        ++kept;
    }
    lines.resize(kept);
}

ExtractStats ExtractItems(Document& doc, const Progress& progress) {
    doc.Template.clear();
    doc.TextItems.clear();
    doc.DisplayTexts.clear();
    doc.Placeholders.clear();
    Scan scan(doc);
    for (std::size_t i = 0; i < doc.LineBuffer.size(); ++i) {
        if (progress)
            progress(i);
        scan.Line(doc.LineBuffer[i]);
    }
    scan.Finish();
    return {doc.ItemCount, CountWords(doc.TextItems)};
}

AttributeText ExtractAttributeText(std::string_view tag, std::uint8_t tagMask) {
    AttributeText found;
    std::size_t start = std::string_view::npos;
    if (tagMask & TagImageAlt) {
        const std::size_t at = FindAttribute(tag, "alt");
        if (at != std::string_view::npos) {
            found.Kind = "image";
            start = at + 5;
        }
    }
    if (start == std::string_view::npos && (tagMask & TagContent)) {
        const std::size_t at = FindAttribute(tag, "content");
        if (at != std::string_view::npos) {
            found.Kind = "content";
            start = at + 9;
        }
    }
    if (start == std::string_view::npos)
        return {};
    std::size_t end = tag.find('"', start);
    if (end == std::string_view::npos)
        end = tag.size() - 1; // no closing quote: up to the last character
    found.Offset = start;
    if (end > start)
        found.Value = std::string(tag.substr(start, end - start));
    return found;
}

ExtractStats LoadDocument(Document& doc, const std::string& path) {
    ClearDocument(doc);
    ReadLines(doc, path);
    PrepareLines(doc);
    return ExtractItems(doc);
}

} // namespace ravelto
