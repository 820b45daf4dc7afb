#include "engine/Writer.h"

#include "engine/Lines.h"
#include "engine/ReplaceAll.h"

#include <cstring>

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

void AppendEncoded(std::string& out, std::string_view text, Encoding encoding) {
    const bool utf8 = encoding == Encoding::Utf8;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::string_view entity;
        std::size_t length = 1;
        if (byte == '&') {
            if (i + 1 < text.size() && text[i + 1] == ' ')
                entity = "&amp;";
        } else if (!utf8 || byte < 0x80) {
            entity = EntityOf(byte);
        } else if (byte == 0xC3 && i + 1 < text.size()) {
            // U+00C0 to U+00FF are 0xC3 and a continuation byte 0x40 below
            // the character's Windows-1252 code; other sequences stay whole.
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if (second >= 0x80 && second <= 0xBF) {
                entity = EntityOf(static_cast<unsigned char>(second + 0x40));
                length = 2;
            }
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

// Whether every item's placeholder stands where the scanner recorded it.
bool PlaceholdersInPlace(const Document& doc) {
    if (doc.Placeholders.size() != doc.TextItems.size())
        return false;
    std::size_t previousLine = 0;
    for (std::size_t k = 0; k < doc.Placeholders.size(); ++k) {
        const PlaceholderPos& pos = doc.Placeholders[k];
        if (pos.Line >= doc.Template.size() || (k > 0 && pos.Line <= previousLine))
            return false;
        const std::string& line = doc.Template[pos.Line];
        const std::string placeholder = PlaceholderOf(k);
        if (pos.Offset > line.size() ||
            line.compare(pos.Offset, placeholder.size(), placeholder) != 0)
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
                     PlaceholderOf(next).size());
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

} // namespace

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
