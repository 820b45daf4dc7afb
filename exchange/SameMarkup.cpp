#include "exchange/SameMarkup.h"

#include "engine/Encoding.h"
#include "engine/Output.h"
#include "engine/PageLanguage.h"
#include "engine/TemplateText.h"
#include "engine/Writer.h"
#include "exchange/SitePaths.h"

#include <algorithm>

namespace ravelto {

namespace {

// The page's template as the engine reads it, and where each of its pieces
// came from: the page's bytes from Source[SourceAt], or a placeholder
// (Placeholder) that stands for the text at Source[SourceAt].
struct Piece {
    std::size_t At = 0;
    std::size_t SourceAt = 0;
    bool Placeholder = false;
};

std::string TemplateOfPage(const Document& doc, std::vector<Piece>& pieces) {
    std::string text;
    {
        StringOutput out(text);
        const std::string_view source(doc.Source);
        std::size_t at = 0;
        const auto put = [&](std::string_view bytes, bool afterPlaceholder, std::size_t from) {
            out.Drain();
            pieces.push_back({text.size(), from, false});
            AppendTemplateText(out, bytes, afterPlaceholder);
            out.Drain();
        };
        const std::size_t placed = doc.Placed() ? doc.TextItems.size() : 0;
        for (std::size_t k = 0; k < placed; ++k) {
            const TTextItem& span = doc.TextItems[k];
            put(source.substr(at, span.Begin - at), k > 0, at);
            pieces.push_back({text.size(), span.Begin, true});
            out.Append(PlaceholderOf(k));
            out.Drain();
            at = span.End;
        }
        put(source.substr(at), placed > 0, at);
    }
    return text;
}

bool IsBreak(std::string_view text, std::size_t at) {
    return text[at] == '\n' ||
           (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

// A piece of text around at, within its line: from the tag it stands in or
// after (or a little before it), some way on, cut between whole UTF-8
// characters.
std::string_view Around(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    std::size_t j = at;
    bool tag = false;
    for (;; --j) {
        if (j < text.size() && text[j] == '<') {
            tag = true;
            break;
        }
        if (j == 0 || at - j >= 60 || text[j - 1] == '\n' || text[j - 1] == '\r')
            break;
    }
    std::size_t begin = tag ? j : std::max(j, at > 24 ? at - 24 : 0);
    std::size_t end = std::min(text.size(), std::max(at + 40, begin + 64));
    for (std::size_t k = at; k < end; ++k)
        if (text[k] == '\n' || text[k] == '\r') {
            end = k;
            break;
        }
    const auto inside = [&](std::size_t p) {
        return p < text.size() && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80;
    };
    while (begin > 0 && inside(begin))
        --begin;
    while (end < text.size() && inside(end))
        ++end;
    return text.substr(begin, end - begin);
}

// The form a page or template is stored in: its encoding, and an odd last
// byte or more after its last whole UTF-16 or UTF-32 unit.
std::string FormName(Storage form, Encoding encoding, std::string_view tail) {
    std::string name;
    switch (form) {
    case Storage::Bytes:
        name = encoding.Name();
        break;
    case Storage::Utf16LE:
        name = "UTF-16LE";
        break;
    case Storage::Utf16BE:
        name = "UTF-16BE";
        break;
    case Storage::Utf32LE:
        name = "UTF-32LE";
        break;
    case Storage::Utf32BE:
        name = "UTF-32BE";
        break;
    }
    if (!tail.empty())
        name += " +" + std::to_string(tail.size()) + " byte(s)";
    return name;
}

std::string Shown(std::string_view bytes, Encoding encoding) {
    return EscapedPath(TextToUtf8(bytes, encoding));
}

} // namespace

std::optional<MarkupDifference> MarkupDifferenceOf(const Document& doc,
                                                   const std::string& templateBytes) {
    if (TemplateFileBytes(doc) == templateBytes)
        return std::nullopt;
    std::vector<Piece> pieces;
    const std::string page = TemplateOfPage(doc, pieces);
    PageText read = ReadPageText(templateBytes);
    std::string& templ = read.Text;
    if (const std::optional<std::string> language = PageLanguageOf(page);
        language && PageLanguageOf(templ) != language)
        SetPageLanguage(templ, *language);
    const bool sameForm = read.Found.Form == doc.PageStorage && read.Tail == doc.StorageTail;
    if (templ == page && sameForm)
        return std::nullopt;

    if (templ == page) {
        // The same bytes in another form: the page saved in another encoding.
        MarkupDifference difference;
        difference.TemplateHas = FormName(read.Found.Form, read.Found.Text, read.Tail);
        difference.PageHas = FormName(doc.PageStorage, doc.Encoding, doc.StorageTail);
        return difference;
    }
    const auto mismatch = std::mismatch(templ.begin(), templ.end(), page.begin(), page.end());
    const auto at = static_cast<std::size_t>(mismatch.first - templ.begin());
    // The page's own bytes at that place: in the piece of the template that
    // holds it, as far into it as the template is (marks aside).
    const auto piece = std::upper_bound(pieces.begin(), pieces.end(), at,
                                        [](std::size_t a, const Piece& p) { return a < p.At; }) -
                       1;
    std::size_t sourceAt = piece->SourceAt;
    if (!piece->Placeholder) {
        const std::size_t pieceEnd =
            piece + 1 == pieces.end() ? doc.Source.size() : (piece + 1)->SourceAt;
        const std::size_t marks = static_cast<std::size_t>(
            std::count(page.begin() + static_cast<std::ptrdiff_t>(piece->At),
                       page.begin() + static_cast<std::ptrdiff_t>(at), TemplateMark));
        sourceAt =
            std::min(pieceEnd, sourceAt + (at - piece->At) - std::min(marks, at - piece->At));
        if (piece + 1 != pieces.end() && (piece + 1)->Placeholder)
            sourceAt = std::min(sourceAt, (piece + 1)->SourceAt);
    }
    const std::string_view source(doc.Source);
    MarkupDifference difference;
    for (std::size_t j = 0; j < sourceAt && j < source.size(); ++j)
        if (IsBreak(source, j))
            ++difference.Line;
    // The template's marks are no bytes of the page.
    std::string templPiece;
    {
        StringOutput out(templPiece);
        const std::string_view shown = Around(templ, at);
        const auto begin = static_cast<std::size_t>(shown.data() - templ.data());
        AppendPageText(out, shown, begin > 0 && templ[begin - 1] == '%');
    }
    difference.TemplateHas = Shown(templPiece, read.Found.Text);
    difference.PageHas = Shown(Around(source, sourceAt), doc.Encoding);
    return difference;
}

} // namespace ravelto
