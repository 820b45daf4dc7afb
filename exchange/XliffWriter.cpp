#include "exchange/XliffWriter.h"

#include "engine/Output.h"
#include "engine/Sentences.h"
#include "exchange/XliffTags.h"

#include <string_view>

namespace ravelto {

namespace {

constexpr std::string_view Indent = "  ";

// A byte below 32 as "&#NN;", two digits, as the indenting writer spells it.
void Reference(Output& out, unsigned char c) {
    const char text[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10),
                         ';'};
    out.Append(std::string_view(text, sizeof text));
}

// An attribute's value: "&", "<" and '"' as entities, every byte below 32
// as a reference.
void AttributeText(Output& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c != '&' && c != '<' && c != '"')
            continue;
        out.Append(text.substr(from, i - from));
        from = i + 1;
        if (c == '&')
            out.Append("&amp;");
        else if (c == '<')
            out.Append("&lt;");
        else if (c == '"')
            out.Append("&quot;");
        else
            Reference(out, c);
    }
    out.Append(text.substr(from));
}

// Character data: "&", "<" and ">" as entities, the bytes below 32 but tab
// and line breaks as references.
void CharacterData(Output& out, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c >= 32 || c == '\t' || c == '\n' || c == '\r') && c != '&' && c != '<' && c != '>')
            continue;
        out.Append(text.substr(from, i - from));
        from = i + 1;
        if (c == '&')
            out.Append("&amp;");
        else if (c == '<')
            out.Append("&lt;");
        else if (c == '>')
            out.Append("&gt;");
        else
            Reference(out, c);
    }
    out.Append(text.substr(from));
}

void Attribute(Output& out, std::string_view name, std::string_view value) {
    out.Append(' ');
    out.Append(name);
    out.Append("=\"");
    AttributeText(out, value);
    out.Append('"');
}

void Line(Output& out, int depth) {
    out.Append('\n');
    for (int i = 0; i < depth; ++i)
        out.Append(Indent);
}

// A text in an element: a character XML cannot hold (a C0 control but tab
// and line feed, U+FFFE, U+FFFF; a carriage return, which XML reads as a
// line feed) as the placeholder the reader turns back
// into it, <ph id="1" ctype="x-ravelto-control">&amp;#1;</ph>.
void Text(Output& out, std::string_view text) {
    std::size_t ids = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned code = 0;
        std::size_t size = 0;
        if (c < 0x20 && c != '\t' && c != '\n') {
            code = c;
            size = 1;
        } else if (c == 0xEF &&
                   (text.substr(i, 3) == "\xEF\xBF\xBE" || text.substr(i, 3) == "\xEF\xBF\xBF")) {
            code = text[i + 2] == '\xBE' ? 0xFFFEu : 0xFFFFu;
            size = 3;
        } else {
            continue;
        }
        CharacterData(out, text.substr(from, i - from));
        out.Append("<ph id=\"");
        out.AppendNumber(++ids);
        out.Append("\" ctype=\"x-ravelto-control\">&amp;#");
        out.AppendNumber(code);
        out.Append(";</ph>");
        i += size - 1;
        from = i + 1;
    }
    CharacterData(out, text.substr(from));
}

// A sentence's text, its tags as <g> and <x>; a closing tag that closes no
// <g> is left out. Returns how many <g> are still open at its end.
std::size_t SentenceText(Output& out, std::string_view sentence) {
    std::size_t open = 0;
    for (const SentencePiece& piece : SentencePieces(sentence)) {
        if (!piece.IsTag) {
            Text(out, piece.Text);
            continue;
        }
        const InlineTag& tag = piece.Tag;
        if (tag.TagKind == InlineTag::Kind::Close) {
            if (open > 0) {
                out.Append("</g>");
                --open;
            }
            continue;
        }
        const bool opens = tag.TagKind == InlineTag::Kind::Open;
        out.Append(opens ? "<g" : "<x");
        Attribute(out, "id", std::to_string(tag.Number));
        Attribute(out, "ctype", CtypeOf(tag.Name));
        out.Append(opens ? ">" : " />");
        open += opens ? 1 : 0;
    }
    return open;
}

} // namespace

void WriteXliffOpening(Output& out, bool noPages) {
    out.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" "
               "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"");
    out.Append(noPages ? " />" : ">");
}

void WriteXliffFileStart(const std::string& path, bool noItems, const XliffFileHeader& header,
                         Output& out) {
    Line(out, 1);
    out.Append("<file");
    Attribute(out, "original", path);
    out.Append(" datatype=\"html\"");
    Attribute(out, "source-language", header.SourceLanguage);
    if (!header.TargetLanguage.empty())
        Attribute(out, "target-language", header.TargetLanguage);
    out.Append('>');
    Line(out, 2);
    out.Append("<header>");
    Line(out, 3);
    out.Append("<tool tool-id=\"ravelto\" tool-name=\"Ravelto\"");
    Attribute(out, "tool-version", header.Version);
    out.Append(" />");
    Line(out, 3);
    out.Append("<prop-group name=\"ravelto\">");
    if (header.TagMask >= 0) {
        Line(out, 4);
        out.Append("<prop prop-type=\"tags\">");
        out.AppendNumber(static_cast<std::size_t>(header.TagMask));
        out.Append("</prop>");
    }
    // The sources are the texts as a reader sees them (earlier files held
    // the items' own texts).
    Line(out, 4);
    out.Append("<prop prop-type=\"references\">decoded</prop>");
    Line(out, 3);
    out.Append("</prop-group>");
    Line(out, 2);
    out.Append("</header>");
    Line(out, 2);
    out.Append(noItems ? "<body />" : "<body>");
}

void WriteXliffUnits(const ExchangeTexts& page, std::size_t begin, std::size_t end, Output& out) {
    for (std::size_t k = begin; k < end; ++k) {
        const ExchangeTexts::Item& item = page.Items[k];
        const std::string_view source = page.Text(item);
        Line(out, 3);
        out.Append("<trans-unit id=\"");
        out.AppendNumber(item.Number);
        out.Append(item.IsPreformatted ? "\" xml:space=\"preserve\">" : "\">");
        Line(out, 4);
        out.Append("<source>");
        std::size_t open = item.IsSentence ? SentenceText(out, source) : 0;
        if (open > 0) {
            // The <g> still open ends with the text; the elements
            // around it then end on lines of their own.
            out.Append("</g>");
            while (--open > 0) {
                Line(out, 4 + static_cast<int>(open));
                out.Append("</g>");
            }
            Line(out, 4);
        } else if (!item.IsSentence) {
            Text(out, source);
        }
        out.Append("</source>");
        if (item.IsImage || item.IsContent) {
            Line(out, 4);
            out.Append(item.IsImage ? "<note>alt text</note>" : "<note>meta content</note>");
        }
        Line(out, 3);
        out.Append("</trans-unit>");
    }
}

void WriteXliffFileEnd(bool noItems, Output& out) {
    if (!noItems) {
        Line(out, 2);
        out.Append("</body>");
    }
    Line(out, 1);
    out.Append("</file>");
}

void WriteXliffFile(const ExchangeTexts& page, const XliffFileHeader& header, Output& out) {
    WriteXliffFileStart(page.Path, page.Items.empty(), header, out);
    WriteXliffUnits(page, 0, page.Items.size(), out);
    WriteXliffFileEnd(page.Items.empty(), out);
}

void WriteXliffClosing(Output& out, bool noPages) {
    if (!noPages)
        out.Append("\n</xliff>");
    out.Append("\n\n");
}

void WriteXliffPages(const std::vector<ExchangePage>& pages, const std::string& sourceLanguage,
                     const std::string& targetLanguage, Output& out, int tagMask,
                     const std::string& version) {
    const XliffFileHeader header{sourceLanguage, targetLanguage, tagMask, version};
    WriteXliffOpening(out, pages.empty());
    for (const ExchangePage& page : pages)
        WriteXliffFile(ExchangeTexts::Of(page), header, out);
    WriteXliffClosing(out, pages.empty());
}

} // namespace ravelto
