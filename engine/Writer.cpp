#include "engine/Writer.h"

#include "engine/Encoding.h"
#include "engine/Lines.h"
#include "engine/Output.h"
#include "engine/SentenceTemplate.h"
#include "engine/Sentences.h"
#include "engine/TemplateText.h"

#include <algorithm>

namespace ravelto {

std::string_view LetterEntity(char32_t c) {
    switch (c) {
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
    default:
        return LetterEntity(byte);
    }
}

// The character reference of a character that would end a value in single
// quotes or without quotes before its end: the quote, and unquoted every
// blank of markup, "=" and "`" (which browsers take for a quote).
std::string_view ReferenceOf(unsigned char byte) {
    switch (byte) {
    case '\'':
        return "&#39;";
    case ' ':
        return "&#32;";
    case '\t':
        return "&#9;";
    case '\n':
        return "&#10;";
    case '\f':
        return "&#12;";
    case '\r':
        return "&#13;";
    case '=':
        return "&#61;";
    case '`':
        return "&#96;";
    default:
        return {};
    }
}

// Whether text at pos (an "&") begins one of the entities the scanner decodes
// when it reads a page. A text holds these decoded, so one that stands in it
// as written was typed so, and is written with "&amp;" to be shown as typed.
bool BeginsDecodedEntity(std::string_view text, std::size_t pos) {
    const std::string_view rest = text.substr(pos);
    for (const std::string_view entity : {"&quot;", "&amp;", "&lt;", "&gt;", "&auml;", "&ouml;",
                                          "&uuml;", "&Auml;", "&Ouml;", "&Uuml;", "&szlig;"})
        if (rest.starts_with(entity))
            return true;
    return false;
}

// The bytes at which AppendEncoded may have to write an entity or a
// reference, for a text, a value in single quotes and an unquoted value.
// ("<", ">" and the double quote already have their entities.)
struct SpecialBytes {
    bool Windows1252[3][256] = {};
    bool Utf8[3][256] = {};
    constexpr SpecialBytes() {
        for (int q = 0; q < 3; ++q) {
            for (const unsigned char b : {'&', '"', '<', '>'})
                Windows1252[q][b] = Utf8[q][b] = true;
            for (const unsigned char b : {0xE4, 0xF6, 0xFC, 0xC4, 0xD6, 0xDC, 0xDF})
                Windows1252[q][b] = true;
            Utf8[q][0xC3] = true; // the lead byte of the letters' two-byte forms
        }
        constexpr auto quote = static_cast<unsigned char>('\'');
        Windows1252[1][quote] = Utf8[1][quote] = true;
        for (const unsigned char b : {' ', '\t', '\n', '\f', '\r', '\'', '=', '`'})
            Windows1252[2][b] = Utf8[2][b] = true;
    }
};
constexpr SpecialBytes Special;

// The row of SpecialBytes for a place: 0 for a text or a value in double
// quotes, 1 single quotes, 2 none.
int QuotingRow(Quoting quote) {
    return quote == Quoting::Single ? 1 : quote == Quoting::Unquoted ? 2 : 0;
}

// The replacements of the entity table in one pass: none of them produces a
// text that another one (or itself) would replace, so this gives what
// applying them one after the other gives. An "&" is written as "&amp;"
// before a blank and where it begins an entity that the scanner decodes;
// one before anything else may begin an entity that the text kept
// undecoded. blankFollows: the text goes before a blank, so an "&" at its
// end is written as "&amp;" too.
void Put(std::string& out, std::string_view bytes) {
    out += bytes;
}
void Put(Output& out, std::string_view bytes) {
    out.Append(bytes);
}

template <typename Sink>
void AppendEncoded(Sink& out, std::string_view text, Encoding encoding, bool blankFollows,
                   Quoting quote) {
    const int row = QuotingRow(quote);
    const bool* special = encoding == Encoding::Utf8 ? Special.Utf8[row] : Special.Windows1252[row];
    const std::size_t n = text.size();
    std::size_t from = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!special[byte])
            continue;
        std::string_view entity;
        std::size_t length = 1;
        if (byte == '&') {
            if (i + 1 < n ? text[i + 1] == ' ' || BeginsDecodedEntity(text, i) : blankFollows)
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
            if (entity.empty())
                entity = ReferenceOf(byte); // only where the place's quoting asks for it
        }
        if (entity.empty())
            continue;
        Put(out, text.substr(from, i - from));
        Put(out, entity);
        i += length - 1;
        from = i + 1;
    }
    Put(out, text.substr(from));
}

// AppendEncoded for a text in the page's encoding. A text in a legacy
// character set is encoded as the UTF-8 text it is, so that the table meets
// its letters as characters, never as bytes of a longer character. An empty
// unquoted value is written as "" (nothing would leave the next attribute
// as its value).
template <typename Sink>
void AppendHtml(Sink& out, std::string_view text, Encoding encoding, bool blankFollows,
                Quoting quote = Quoting::Text) {
    if (quote == Quoting::Unquoted && text.empty()) {
        Put(out, "\"\"");
        return;
    }
    if (encoding.Which() != Encoding::Kind::Legacy) {
        AppendEncoded(out, text, encoding, blankFollows, quote);
        return;
    }
    std::string utf8;
    AppendEncoded(utf8, TextToUtf8(text, encoding), Encoding::Utf8, blankFollows, quote);
    Put(out, TextFromUtf8(utf8, encoding));
}

} // namespace

std::string EncodeHtmlText(std::string_view text, Encoding encoding, bool blankFollows,
                           Quoting quote) {
    std::string out;
    out.reserve(text.size());
    AppendHtml(out, text, encoding, blankFollows, quote);
    return out;
}

void WriteHtmlText(Output& out, std::string_view text, Encoding encoding, bool blankFollows,
                   Quoting quote) {
    AppendHtml(out, text, encoding, blankFollows, quote);
}

namespace {

// Whether the bytes of page that end at pos end with "&nbsp;".
bool NbspBefore(std::string_view page, std::size_t pos) {
    return pos >= 6 && page.substr(pos - 6, 6) == "&nbsp;";
}

// pos moved back over the characters of code 32 or less and "&nbsp;" before it.
std::size_t SkipBlanksBack(std::string_view page, std::size_t pos, bool nbsp) {
    for (;;) {
        if (pos > 0 && static_cast<unsigned char>(page[pos - 1]) <= 32)
            --pos;
        else if (nbsp && NbspBefore(page, pos))
            pos -= 6;
        else
            return pos;
    }
}

} // namespace

Quoting QuotingBefore(std::string_view page, std::size_t pos) {
    pos = SkipBlanksBack(page, pos, true);
    if (pos == 0)
        return Quoting::Text;
    const char c = page[pos - 1];
    if (c == '=')
        return Quoting::Unquoted;
    if (c != '"' && c != '\'')
        return Quoting::Text;
    const std::size_t eq = SkipBlanksBack(page, pos - 1, false);
    if (eq == 0 || page[eq - 1] != '=')
        return Quoting::Text;
    return c == '"' ? Quoting::Double : Quoting::Single;
}

std::string EncodeItem(const TTextItem& item, Encoding encoding) {
    std::string text;
    text.reserve(item.Text.size() + 2);
    if (item.LeadingSpace)
        text += ' ';
    text += item.Text;
    if (item.TrailingSpace)
        text += ' ';
    return EncodeHtmlText(text, encoding);
}

namespace {

std::size_t WriteItem(const Document& doc, Output& out, std::size_t k);

// Source's bytes [from, to) with the items from k on that stand in them
// written in their places; returns the first item after them. Only a
// sentence holds items in its span: those of its tags' values.
std::size_t WriteRange(const Document& doc, Output& out, std::size_t from, std::size_t to,
                       std::size_t k) {
    const std::string_view source(doc.Source);
    while (k < doc.TextItems.size() && doc.TextItems[k].Begin < to) {
        out.Append(source.substr(from, doc.TextItems[k].Begin - from));
        from = doc.TextItems[k].End;
        k = WriteItem(doc, out, k);
    }
    out.Append(source.substr(from, to - from));
    return k;
}

// The first item after k that does not stand in k's span.
std::size_t AfterNested(const Document& doc, std::size_t k) {
    std::size_t after = k + 1;
    while (after < doc.TextItems.size() && doc.TextItems[after].Begin < doc.TextItems[k].End)
        ++after;
    return after;
}

// The first item of [k, after) that stands at or after pos.
std::size_t ItemFrom(const Document& doc, std::size_t k, std::size_t after, std::size_t pos) {
    const auto first = doc.TextItems.begin() + static_cast<std::ptrdiff_t>(k);
    const auto last = doc.TextItems.begin() + static_cast<std::ptrdiff_t>(after);
    return k + static_cast<std::size_t>(
                   std::lower_bound(first, last, pos,
                                    [](const TTextItem& s, std::size_t p) { return s.Begin < p; }) -
                   first);
}

// Item k in its place; returns the next item to write. A changed sentence
// is written as its tags stand in its text, each tag with the page's bytes.
std::size_t WriteItem(const Document& doc, Output& out, std::size_t k) {
    const std::string_view source(doc.Source);
    const TTextItem& span = doc.TextItems[k];
    const Sentence* sentence = SentenceOf(doc, k);
    if (!TextChanged(doc, k)) {
        if (sentence)
            return WriteRange(doc, out, span.Begin, span.End, k + 1);
        out.Append(source.substr(span.Begin, span.End - span.Begin));
        return k + 1;
    }
    const bool blankFollows = span.End < source.size() && source[span.End] == ' ';
    if (!sentence) {
        AppendHtml(out, doc.TextItems[k].Text, doc.Encoding, blankFollows, span.Quote);
        return k + 1;
    }
    const std::size_t after = AfterNested(doc, k);
    const std::vector<SentencePiece> pieces = SentencePieces(doc.TextItems[k].Text);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const SentencePiece& piece = pieces[i];
        if (!piece.IsTag) {
            AppendHtml(out, piece.Text, doc.Encoding, i + 1 == pieces.size() && blankFollows);
            continue;
        }
        // A tag not of the sentence is never written (RefuseBrokenSentences).
        if (const SentenceTag* tag = FindSentenceTag(doc, *sentence, piece.Tag))
            WriteRange(doc, out, tag->Begin, tag->End, ItemFrom(doc, k + 1, after, tag->Begin));
    }
    return after;
}

} // namespace

void WritePage(const Document& doc, Output& out) {
    RefuseBrokenSentences(doc);
    WriteRange(doc, out, 0, doc.Source.size(), 0);
}

namespace {

// Source's bytes [from, to) as a template holds them, the items from k on
// that stand in them as placeholders; returns the first item after them.
// afterPlaceholder: a placeholder (or a sentence's tags) was written last.
std::size_t WriteTemplateRange(const Document& doc, Output& out, std::size_t from, std::size_t to,
                               std::size_t k, bool& afterPlaceholder) {
    const std::string_view source(doc.Source);
    while (k < doc.TextItems.size() && doc.TextItems[k].Begin < to) {
        const TTextItem& span = doc.TextItems[k];
        AppendTemplateText(out, source.substr(from, span.Begin - from), afterPlaceholder);
        out.Append("%_");
        out.AppendNumber(k);
        out.Append("_%");
        afterPlaceholder = true;
        from = span.End;
        const Sentence* sentence = SentenceOf(doc, k);
        if (!sentence) {
            ++k;
            continue;
        }
        // The sentence's tags follow its placeholder, each with its bytes
        // and the placeholders of its values.
        const std::size_t after = AfterNested(doc, k);
        BeginSentenceTable(out);
        std::string bytes;
        for (const SentenceTag& tag : TagsOf(doc, *sentence)) {
            const std::string_view page = source.substr(tag.Begin, tag.End - tag.Begin);
            std::string_view written = page;
            // A tag's bytes as they stand, unless they hold a value's
            // placeholder or a "%" to mark.
            const std::size_t inner = ItemFrom(doc, k + 1, after, tag.Begin);
            if ((inner < after && doc.TextItems[inner].Begin < tag.End) ||
                page.find('%') != std::string_view::npos) {
                bytes.clear();
                StringOutput tagOut(bytes);
                bool afterInner = false;
                WriteTemplateRange(doc, tagOut, tag.Begin, tag.End, inner, afterInner);
                tagOut.Drain();
                written = bytes;
            }
            WriteSentenceTableEntry(out, tag.Spelling(), written);
        }
        EndSentenceTable(out);
        k = after;
    }
    AppendTemplateText(out, source.substr(from, to - from), afterPlaceholder);
    return k;
}

// The template as the engine reads it: UTF-8 for a page kept in UTF-16 or
// UTF-32.
void WriteTemplateText(const Document& doc, Output& out) {
    bool afterPlaceholder = false;
    WriteTemplateRange(doc, out, 0, doc.Source.size(), 0, afterPlaceholder);
}

} // namespace

void WriteTemplate(const Document& doc, Output& out) {
    WriteInForm(out, doc.PageStorage, doc.StorageTail,
                [&](Output& text) { WriteTemplateText(doc, text); });
}

namespace {

// The page as the engine reads it: UTF-8 for a page kept in UTF-16 or UTF-32.
std::string PageUtf8(const Document& doc) {
    std::string bytes;
    bytes.reserve(doc.Source.size() + doc.Source.size() / 16);
    StringOutput out(bytes);
    WritePage(doc, out);
    out.Drain();
    return bytes;
}

} // namespace

std::string SaveToBytes(const Document& doc) {
    if (doc.PageStorage == Storage::Bytes)
        return PageUtf8(doc);
    return PageBytes(PageUtf8(doc), doc.PageStorage, doc.StorageTail);
}

void WriteInForm(Output& out, Storage form, std::string_view tail,
                 const std::function<void(Output&)>& write) {
    if (form == Storage::Bytes) {
        write(out);
        out.Append(tail);
        return;
    }
    std::string text;
    StringOutput utf8(text);
    write(utf8);
    utf8.Drain();
    out.Append(PageBytes(text, form, tail));
}

std::string TemplateFileBytes(const Document& doc) {
    std::string bytes;
    bytes.reserve(doc.Source.size());
    StringOutput out(bytes);
    WriteTemplate(doc, out);
    out.Drain();
    return bytes;
}

void Save(const Document& doc, const std::string& path, FileStamp* written) {
    if (doc.PageStorage != Storage::Bytes) {
        const std::string bytes = SaveToBytes(doc);
        WriteFileAtomic(
            path, [&](Output& out) { out.Append(bytes); }, written);
        return;
    }
    WriteFileAtomic(
        path, [&](Output& out) { WritePage(doc, out); }, written);
}

} // namespace ravelto
