#include "engine/Writer.h"

#include "engine/Lines.h"
#include "engine/ReplaceAll.h"

namespace ravelto {

namespace {

// The entity of a character of the table, given by its Windows-1252 code, or
// empty. Only an ampersand before a blank is written as "&amp;" (below).
std::string_view EntityOf(unsigned char byte) {
    switch (byte) {
    case '"':
        return "&quot;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case 0xE4:
        return "&auml;";
    case 0xF6:
        return "&ouml;";
    case 0xFC:
        return "&uuml;";
    case 0xC4:
        return "&Auml;";
    case 0xD6:
        return "&Ouml;";
    case 0xDC:
        return "&Uuml;";
    case 0xDF:
        return "&szlig;";
    default:
        return {};
    }
}

// The bytes at which AppendEncoded may have to write an entity.
struct SpecialBytes {
    bool Windows1252[256] = {};
    bool Utf8[256] = {};
    constexpr SpecialBytes() {
        for (const unsigned char b : {'&', '"', '<', '>'})
            Windows1252[b] = Utf8[b] = true;
        for (const unsigned char b : {0xE4, 0xF6, 0xFC, 0xC4, 0xD6, 0xDC, 0xDF})
            Windows1252[b] = true;
        Utf8[0xC3] = true; // the lead byte of the letters' two-byte forms
    }
};
constexpr SpecialBytes Special;

// The replacements of the entity table in one pass: none of them produces a
// text that another one (or itself) would replace, so this gives what
// applying them one after the other gives. An "&" is written as "&amp;"
// only before a blank: one before anything else may begin an entity that
// the text kept undecoded. blankFollows: the text goes before a blank, so
// an "&" at its end is written as "&amp;" too.
void AppendEncoded(std::string& out, std::string_view text, Encoding encoding,
                   bool blankFollows = false) {
    const bool* special = encoding == Encoding::Utf8 ? Special.Utf8 : Special.Windows1252;
    const std::size_t n = text.size();
    std::size_t from = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!special[byte])
            continue;
        std::string_view entity;
        std::size_t length = 1;
        if (byte == '&') {
            if (i + 1 < n ? text[i + 1] == ' ' : blankFollows)
                entity = "&amp;";
        } else if (byte == 0xC3 && encoding == Encoding::Utf8) {
            // U+00C0 to U+00FF are 0xC3 and a continuation byte 0x40 below
            // the character's Windows-1252 code; other sequences stay whole.
            if (i + 1 < n) {
                const auto second = static_cast<unsigned char>(text[i + 1]);
                if (second >= 0x80 && second <= 0xBF) {
                    entity = EntityOf(static_cast<unsigned char>(second + 0x40));
                    length = 2;
                }
            }
        } else {
            entity = EntityOf(byte);
        }
        if (entity.empty())
            continue;
        out.append(text, from, i - from);
        out += entity;
        i += length - 1;
        from = i + 1;
    }
    out.append(text, from);
}

// The encoded text of an item, appended.
void AppendItem(std::string& out, const TTextItem& item, Encoding encoding) {
    if (!item.LeadingSpace && !item.TrailingSpace) {
        AppendEncoded(out, item.Text, encoding);
        return;
    }
    std::string text;
    text.reserve(item.Text.size() + 2);
    if (item.LeadingSpace)
        text += ' ';
    text += item.Text;
    if (item.TrailingSpace)
        text += ' ';
    AppendEncoded(out, text, encoding);
}

// The length of "%_n_%".
std::size_t PlaceholderLength(std::size_t n) {
    std::size_t digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits + 4;
}

// Whether "%_n_%" stands in line at offset.
bool IsPlaceholderAt(std::string_view line, std::size_t offset, std::size_t n) {
    const std::size_t length = PlaceholderLength(n);
    if (offset > line.size() || line.size() - offset < length)
        return false;
    const std::string_view text = line.substr(offset, length);
    if (!text.starts_with("%_") || !text.ends_with("_%"))
        return false;
    for (std::size_t i = length - 3; i >= 2; --i, n /= 10)
        if (text[i] != static_cast<char>('0' + n % 10))
            return false;
    return true;
}

// Whether every item's placeholder stands where the scanner recorded it.
bool PlaceholdersInPlace(const Document& doc) {
    if (doc.Placeholders.size() != doc.TextItems.size())
        return false;
    std::size_t previousLine = 0;
    for (std::size_t k = 0; k < doc.Placeholders.size(); ++k) {
        const PlaceholderPos& pos = doc.Placeholders[k];
        if (pos.Line >= doc.Template.size() || (k > 0 && pos.Line <= previousLine))
            return false;
        if (!IsPlaceholderAt(doc.Template[pos.Line], pos.Offset, k))
            return false;
        previousLine = pos.Line;
    }
    return true;
}

// Calls emit(line text, item or nullptr, offset) for each Template line, in
// order. Where the scanner's positions hold, each item is written at its own
// placeholder; otherwise (a Template built by other means) each line is
// searched for the placeholder of the next expected item only.
template <typename Emit> void ForEachLine(const Document& doc, Emit&& emit) {
    if (PlaceholdersInPlace(doc)) {
        std::size_t next = 0;
        for (std::size_t i = 0; i < doc.Template.size(); ++i) {
            if (next < doc.Placeholders.size() && doc.Placeholders[next].Line == i) {
                emit(doc.Template[i], &doc.TextItems[next], doc.Placeholders[next].Offset,
                     PlaceholderLength(next));
                ++next;
            } else {
                emit(doc.Template[i], nullptr, 0, 0);
            }
        }
        return;
    }
    std::size_t next = 0;
    for (const std::string& line : doc.Template) {
        if (next < doc.TextItems.size()) {
            const std::string placeholder = PlaceholderOf(next);
            if (line.find(placeholder) != std::string::npos) {
                std::string filled = line;
                ReplaceAll(filled, placeholder, EncodeItem(doc.TextItems[next], doc.Encoding));
                ++next;
                emit(filled, nullptr, 0, 0);
                continue;
            }
        }
        emit(line, nullptr, 0, 0);
    }
}

// Source with each item's span replaced by fill(out, k), the rest copied.
template <typename Fill> std::string Splice(const Document& doc, Fill&& fill) {
    std::string out;
    out.reserve(doc.Source.size() + doc.Source.size() / 16);
    std::size_t at = 0;
    for (std::size_t k = 0; k < doc.Spans.size(); ++k) {
        const TextSpan& span = doc.Spans[k];
        out.append(doc.Source, at, span.Begin - at);
        fill(out, k, span);
        at = span.End;
    }
    out.append(doc.Source, at);
    return out;
}

// The page as it was but for the texts that changed, each written between
// the white space that stood around the old one.
std::string SplicedPage(const Document& doc) {
    return Splice(doc, [&](std::string& out, std::size_t k, const TextSpan& span) {
        if (!TextChanged(doc, k)) {
            out.append(doc.Source, span.Begin, span.End - span.Begin);
            return;
        }
        const bool blankFollows = span.End < doc.Source.size() && doc.Source[span.End] == ' ';
        AppendEncoded(out, doc.TextItems[k].Text, doc.Encoding, blankFollows);
    });
}

} // namespace

std::string EncodeHtmlText(std::string_view text, Encoding encoding, bool blankFollows) {
    std::string out;
    out.reserve(text.size());
    AppendEncoded(out, text, encoding, blankFollows);
    return out;
}

std::string TemplateFileBytes(const Document& doc) {
    if (!SpansInPlace(doc)) {
        std::string bytes = doc.HasBom ? std::string(Utf8Bom) : std::string();
        return bytes += JoinLines(doc.Template);
    }
    return Splice(
        doc, [](std::string& out, std::size_t k, const TextSpan&) { out += PlaceholderOf(k); });
}

std::string EncodeItem(const TTextItem& item, Encoding encoding) {
    std::string out;
    out.reserve(item.Text.size() + 2);
    AppendItem(out, item, encoding);
    return out;
}

std::vector<std::string> BuildLines(const Document& doc) {
    std::vector<std::string> lines;
    lines.reserve(doc.Template.size());
    ForEachLine(doc, [&](std::string_view line, const TTextItem* item, std::size_t offset,
                         std::size_t length) {
        if (!item) {
            lines.emplace_back(line);
            return;
        }
        std::string filled;
        filled.reserve(line.size() + item->Text.size());
        filled.append(line.substr(0, offset));
        AppendItem(filled, *item, doc.Encoding);
        filled.append(line.substr(offset + length));
        lines.push_back(std::move(filled));
    });
    return lines;
}

std::string SaveToBytes(const Document& doc) {
    if (SpansInPlace(doc))
        return SplicedPage(doc);
    std::size_t size = doc.HasBom ? Utf8Bom.size() : 0;
    for (const std::string& line : doc.Template)
        size += line.size() + 2;
    for (const TTextItem& item : doc.TextItems)
        size += item.Text.size() + 2;
    std::string bytes;
    bytes.reserve(size + size / 16);
    if (doc.HasBom)
        bytes += Utf8Bom;
    ForEachLine(doc, [&](std::string_view line, const TTextItem* item, std::size_t offset,
                         std::size_t length) {
        if (!item) {
            bytes += line;
        } else {
            bytes += line.substr(0, offset);
            AppendItem(bytes, *item, doc.Encoding);
            bytes += line.substr(offset + length);
        }
        bytes += "\r\n";
    });
    return bytes;
}

void Save(const Document& doc, const std::string& path) {
    WriteFileAtomic(path, SaveToBytes(doc));
}

} // namespace ravelto
