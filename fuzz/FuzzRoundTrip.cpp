// Load, save and load again: a save changes nothing but the texts that changed.
//
// The first input byte picks TagMask (its low five bits: texts, alt, content,
// attribute texts, marked texts left out) and whether the page is given in
// UTF-16 (the bits above), the rest is the page. The target loads the page and
// checks that
//  - the load's lists agree with each other: one entry of TextItems,
//    DisplayTexts and Spans per item and ItemCount their number; the spans
//    ascending, none overlapping, within Source, and no item's text counting
//    as changed;
//  - saving the loaded page as it is gives exactly the page's bytes;
//  - with every item's text changed to a marker of its own (letters only,
//    so that nothing around it reads differently), the saved page loads
//    again with as many items, item k's text marker k and of item k's kind,
//    and the same template file: the markup stands as it stood, with every
//    marker once and in its place;
//  - exporting and combining again the unchanged texts (the template file
//    filled with the text lines "<k>text</>") runs without throwing and
//    gives a page that loads with as many items. That holds unless
//     - a text run's text decodes to blanks and "&nbsp;" only: "&amp;nbsp;"
//       is an item whose text "&nbsp;", written as it is, reads as a blank;
//     - the combined page and the page differ in a byte-order mark: a page
//       that is not UTF-8 keeps the mark's bytes as the first item's text,
//       and once the texts are written with entities it may be UTF-8, which
//       takes the mark off ("\xEF\xBB\xBF<b>\xE4</b>": two items, then one).
// A failed check prints both sides and aborts, so libFuzzer keeps the input.
#include "FuzzSupport.h"
#include "engine/Charset.h"
#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"
#include "exchange/Combine.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace ravelto;

namespace {

Document Load(std::string_view bytes, std::uint8_t mask) {
    Document doc;
    doc.TagMask = mask;
    LoadDocumentFromBytes(doc, bytes);
    return doc;
}

using fuzz::Fail;
using fuzz::Quoted;

void CheckEqual(const char* what, std::string_view expected, std::string_view actual) {
    if (expected == actual) {
        return;
    }
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    Fail(what, "first difference at byte " + std::to_string(at) +
                   "\nexpected: " + Quoted(expected) + "\nactual:   " + Quoted(actual));
}

void CheckLists(const Document& doc, const char* which) {
    std::size_t const n = doc.TextItems.size();
    if (doc.ItemCount != n || doc.DisplayTexts.size() != n || doc.Spans.size() != n) {
        Fail("list sizes differ", std::string(which) + ": items " + std::to_string(n) +
                                      ", ItemCount " + std::to_string(doc.ItemCount) +
                                      ", DisplayTexts " + std::to_string(doc.DisplayTexts.size()) +
                                      ", Spans " + std::to_string(doc.Spans.size()));
    }
    for (std::size_t k = 0; k < n; ++k) {
        const TextSpan& span = doc.Spans[k];
        std::string const where = std::string(which) + ": item " + std::to_string(k) + ", span [" +
                                  std::to_string(span.Begin) + ", " + std::to_string(span.End) +
                                  ") of " + std::to_string(doc.Source.size());
        if (doc.TextItems[k].Index != k) {
            Fail("item index differs from its position", where);
        }
        const TTextItem& item = doc.TextItems[k];
        if (span.Begin > span.End || span.End > doc.Source.size()) {
            Fail("span not within Source", where);
        }
        if (k > 0 && span.Begin < doc.Spans[k - 1].End) {
            Fail("span overlaps the one before or goes before it",
                 where + ", the one before ends at " + std::to_string(doc.Spans[k - 1].End));
        }
        if (TextChanged(doc, k)) {
            Fail(
                "a text just loaded counts as changed",
                where + ": text " + Quoted(item.Text) + ", span " +
                    Quoted(std::string_view(doc.Source).substr(span.Begin, span.End - span.Begin)) +
                    (span.Loaded == 0 ? ", as its bytes"
                                      : ", loaded " + Quoted(doc.LoadedTexts[span.Loaded - 1])));
        }
    }
}

// "Q", k in base 26 written with the letters A to Z, "Q": no two alike, and
// nothing in them that the scanner, the entity decoding or the placeholder
// search looks at.
std::string Marker(std::size_t k) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('A' + k % 26));
        k /= 26;
    } while (k > 0);
    return "Q" + digits + "Q";
}

void CheckMarkers(const Document& first, std::uint8_t mask) {
    Document changed = first;
    for (std::size_t k = 0; k < changed.TextItems.size(); ++k) {
        changed.TextItems[k].Text = Marker(k);
    }
    std::string const saved = SaveToBytes(changed);
    Document const second = Load(saved, mask);
    CheckLists(second, "load of the page with markers");
    // How a page without a mark or a declaration reads (UTF-16 by its zero
    // bytes, UTF-8 by its multi-byte sequences) depends on its texts too; a
    // page that new texts make read otherwise is not compared.
    if (second.Encoding != first.Encoding || second.PageStorage != first.PageStorage)
        return;
    std::string const page = "\npage:  " + Quoted(first.Source) + "\nsaved: " + Quoted(saved);
    if (second.TextItems.size() != first.TextItems.size()) {
        Fail("item count differs once the texts are markers",
             std::to_string(first.TextItems.size()) + " then " +
                 std::to_string(second.TextItems.size()) + page);
    }
    for (std::size_t k = 0; k < second.TextItems.size(); ++k) {
        const TTextItem& a = first.TextItems[k];
        const TTextItem& b = second.TextItems[k];
        if (b.Text != Marker(k) || a.IsImage != b.IsImage || a.IsContent != b.IsContent ||
            a.IsAttribute != b.IsAttribute || a.IsPreformatted != b.IsPreformatted) {
            Fail("an item differs from its marker",
                 "item " + std::to_string(k) + ": expected " + Quoted(Marker(k)) + ", got " +
                     Quoted(b.Text) + " (kinds image/content/attribute/preformatted " +
                     std::to_string(a.IsImage) + std::to_string(a.IsContent) +
                     std::to_string(a.IsAttribute) + std::to_string(a.IsPreformatted) + " then " +
                     std::to_string(b.IsImage) + std::to_string(b.IsContent) +
                     std::to_string(b.IsAttribute) + std::to_string(b.IsPreformatted) + ")" + page);
        }
    }
    CheckEqual("the template file differs once the texts are markers", TemplateFileBytes(first),
               TemplateFileBytes(second));
}

// Whether a text run that is text would read as none: nothing in it but
// blanks, tabs and "&nbsp;".
bool ReadsAsBlank(std::string_view text) {
    constexpr std::string_view nbsp = "&nbsp;";
    while (!text.empty()) {
        if (text.front() == ' ' || text.front() == '\t') {
            text.remove_prefix(1);
        } else if (text.starts_with(nbsp)) {
            text.remove_prefix(nbsp.size());
        } else {
            return false;
        }
    }
    return true;
}

void CheckCombine(const Document& first, std::uint8_t mask) {
    // The two pages whose combine reads differently, as told above.
    std::vector<std::string> lines;
    lines.reserve(first.TextItems.size());
    for (const TTextItem& item : first.TextItems) {
        if (!item.IsImage && !item.IsContent && ReadsAsBlank(item.Text)) {
            return;
        }
        lines.push_back("<" + std::to_string(item.Index + 1) + ">" + item.Text + "</>");
    }
    std::string const templ = TemplateFileBytes(first);
    std::string combined;
    try {
        combined = CombineText(templ, lines);
    } catch (const std::exception& e) {
        Fail("combining the unchanged texts throws",
             std::string(e.what()) + "\ntemplate: " + Quoted(templ));
    }
    Document const again = Load(combined, mask);
    CheckLists(again, "load of the combined page");
    if (again.HasBom != first.HasBom || again.Encoding != first.Encoding) {
        return; // the texts written as entities made the page read otherwise (above)
    }
    if (again.TextItems.size() != first.TextItems.size()) {
        std::string texts;
        for (const TTextItem& item : first.TextItems) {
            texts += "\n  " + Quoted(item.Text);
        }
        Fail("item count differs after export and combine",
             std::to_string(first.TextItems.size()) + " then " +
                 std::to_string(again.TextItems.size()) + "\npage:     " + Quoted(first.Source) +
                 "\ntemplate: " + Quoted(templ) + "\ncombined: " + Quoted(combined) +
                 "\ntexts:" + texts);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto const mask = static_cast<std::uint8_t>(data[0] & 31);
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Bit 32 of the first byte: the page, where it is valid UTF-8, in UTF-16
    // (with a byte-order mark when bit 64 is set too, little-endian unless
    // bit 128 is), as editors save "Unicode" pages.
    std::string utf16;
    if (data[0] & 32) {
        const Storage form = data[0] & 128 ? Storage::Utf16BE : Storage::Utf16LE;
        if (std::optional<std::string> converted = ConvertToUtf8(input, "UTF-8", false)) {
            utf16 = Utf8ToStorage(*converted, form);
            if (data[0] & 64)
                utf16.insert(0, form == Storage::Utf16LE ? "\xFF\xFE" : "\xFE\xFF");
            input = utf16;
        }
    }
    std::string_view const page = input;

    Document const first = Load(page, mask);
    CheckLists(first, "first load");
    CheckEqual("a save with nothing changed changes the page", page, SaveToBytes(first));
    CheckMarkers(first, mask);
    CheckCombine(first, mask);
    return 0;
}
