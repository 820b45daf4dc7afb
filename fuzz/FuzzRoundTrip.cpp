// Load, save and load again: a save changes nothing but the texts that changed.
//
// The first input byte picks TagMask (its low five bits: texts, alt, content,
// attribute texts, marked texts left out) and whether the page is given in
// UTF-16 (the bits above), the rest is the page. The target loads the page,
// with that mask and, where it takes texts, with whole sentences (bit 32)
// too, and checks that
//  - the load's lists agree with each other: every item placed in the
//    page, ItemCount their number, a text's row showing its text; the spans
//    ascending, none overlapping, within Source, but the values of a
//    sentence's tags, which stand inside its span; no item's text counting
//    as changed; a sentence's tags in its span, in their order, and its text
//    holding them as a translation must (TagFault finds nothing);
//  - saving the loaded page as it is gives exactly the page's bytes;
//  - with every item's text changed to a marker of its own (letters only,
//    so that nothing around it reads differently; in a sentence each text
//    between its tags, the blanks at its edges kept), the saved page loads
//    again with as many items, item k's text marker k and of item k's kind,
//    and the same template file: the markup stands as it stood, with every
//    marker once and in its place;
//  - a sentence whose first tag is taken out is refused, by a save and by
//    a combine;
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
#include "engine/InlineTags.h"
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
    if (doc.ItemCount != n || !doc.Placed()) {
        Fail("list sizes differ", std::string(which) + ": items " + std::to_string(n) +
                                      ", ItemCount " + std::to_string(doc.ItemCount) +
                                      (doc.Placed() ? "" : ", an item stands nowhere"));
    }
    // The span of the last sentence, which the values of its tags stand in.
    std::size_t sentenceBegin = 0, sentenceEnd = 0, nestedEnd = 0, topEnd = 0;
    std::size_t tagsSeen = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const TTextItem& span = doc.TextItems[k];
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
        const bool nested = !item.IsSentence && span.Begin >= sentenceBegin &&
                            span.End <= sentenceEnd && sentenceEnd > sentenceBegin;
        // A value in a sentence's tag after the one before it there,
        // anything else after the span before it that is no such value.
        const std::size_t before = nested ? nestedEnd : topEnd;
        if (span.Begin < before) {
            Fail("span overlaps the one before or goes before it",
                 where + ", the one before ends at " + std::to_string(before));
        }
        (nested ? nestedEnd : topEnd) = span.End;
        if (nested && !(item.IsImage || item.IsContent || item.IsAttribute)) {
            Fail("a text stands inside a sentence", where);
        }
        if (item.IsSentence) {
            sentenceBegin = nestedEnd = span.Begin;
            sentenceEnd = span.End;
            const Sentence* sentence = SentenceOf(doc, k);
            if (!sentence) {
                Fail("a sentence has no tags", where);
            }
            tagsSeen += sentence->TagCount;
            std::size_t at = span.Begin;
            for (const SentenceTag& tag : TagsOf(doc, *sentence)) {
                if (tag.Begin < at || tag.End > span.End || tag.Begin >= tag.End) {
                    Fail("a sentence's tag stands outside it or out of order",
                         where + ": " + tag.Spelling());
                }
                at = tag.End;
            }
            if (std::optional<std::string> fault = TagFault(item.Text, item.Text)) {
                Fail("a sentence's own tags are faulty",
                     where + ": " + *fault + " in " + Quoted(item.Text));
            }
        }
        if (!(item.IsImage || item.IsContent || item.IsAttribute) &&
            doc.DisplayText(k) != item.Text.view()) {
            Fail("a text's row does not show its text",
                 where + ": " + Quoted(doc.DisplayText(k)) + " for " + Quoted(item.Text));
        }
        if (item.IsSentence && !doc.LoadedCopy(item)) {
            Fail("a sentence's text is its bytes", where);
        }
        if (k + 1 == n && tagsSeen != doc.SentenceTags.size()) {
            Fail("the sentences' tags are not the document's",
                 std::to_string(tagsSeen) + " of " + std::to_string(doc.SentenceTags.size()));
        }
        if (TextChanged(doc, k)) {
            Fail(
                "a text just loaded counts as changed",
                where + ": text " + Quoted(item.Text) + ", span " +
                    Quoted(std::string_view(doc.Source).substr(span.Begin, span.End - span.Begin)) +
                    (!doc.LoadedCopy(item) ? ", as its bytes"
                                           : ", loaded " + Quoted(*doc.LoadedCopy(item))));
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

// The length of the blanks and "&nbsp;" that text begins with.
std::size_t BlankPrefix(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
        if (at < text.size() && text[at] == ' ') {
            ++at;
        } else if (text.substr(at, 6) == "&nbsp;") {
            at += 6;
        } else {
            return at;
        }
    }
}

std::size_t BlankSuffix(std::string_view text) {
    std::size_t at = text.size();
    for (;;) {
        if (at > 0 && text[at - 1] == ' ') {
            --at;
        } else if (at >= 6 && text.substr(at - 6, 6) == "&nbsp;") {
            at -= 6;
        } else {
            return text.size() - at;
        }
    }
}

// Item k's marker: for a sentence, its text with each text between its
// tags (but the blanks at its edges) the marker.
std::string MarkerOf(const TTextItem& item, std::size_t k) {
    if (!item.IsSentence) {
        return Marker(k);
    }
    std::string marked;
    std::size_t at = 0;
    const auto piece = [&](std::string_view text) {
        const std::size_t head = BlankPrefix(text);
        if (head == text.size()) {
            marked += text;
            return;
        }
        const std::size_t tail = BlankSuffix(text);
        marked += text.substr(0, head);
        marked += Marker(k);
        marked += text.substr(text.size() - tail);
    };
    for (const InlineTag& tag : ScanTags(item.Text).Tags) {
        piece(std::string_view(item.Text).substr(at, tag.Begin - at));
        marked += tag.Spelling();
        at = tag.End;
    }
    piece(std::string_view(item.Text).substr(at));
    return marked;
}

void CheckMarkers(const Document& first, std::uint8_t mask) {
    Document changed = first;
    for (std::size_t k = 0; k < changed.TextItems.size(); ++k) {
        changed.TextItems[k].Text = MarkerOf(first.TextItems[k], k);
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
        if (b.Text != changed.TextItems[k].Text || a.IsImage != b.IsImage ||
            a.IsContent != b.IsContent || a.IsAttribute != b.IsAttribute ||
            a.IsPreformatted != b.IsPreformatted || a.IsSentence != b.IsSentence) {
            Fail("an item differs from its marker",
                 "item " + std::to_string(k) + ": expected " + Quoted(changed.TextItems[k].Text) +
                     ", got " + Quoted(b.Text) + " (kinds image/content/attribute/preformatted " +
                     std::to_string(a.IsImage) + std::to_string(a.IsContent) +
                     std::to_string(a.IsAttribute) + std::to_string(a.IsPreformatted) + " then " +
                     std::to_string(b.IsImage) + std::to_string(b.IsContent) +
                     std::to_string(b.IsAttribute) + std::to_string(b.IsPreformatted) + ")" + page);
        }
    }
    CheckEqual("the template file differs once the texts are markers", TemplateFileBytes(first),
               TemplateFileBytes(second));
}

// A sentence that lost its first tag is written by neither a save nor a
// combine.
void CheckRefused(const Document& first) {
    if (first.Sentences.empty()) {
        return;
    }
    const std::size_t k = first.Sentences.front().Item;
    Document broken = first;
    std::string text = broken.TextItems[k].Text;
    const InlineTag tag = ScanTags(text).Tags.front();
    text.erase(tag.Begin, tag.End - tag.Begin);
    broken.TextItems[k].Text = text;
    bool refused = false;
    try {
        SaveToBytes(broken);
    } catch (const std::exception&) {
        refused = true;
    }
    if (!refused) {
        Fail("a sentence without one of its tags is saved", tag.Spelling() + " in " + Quoted(text));
    }
    // A template that does not read in the page's form (a UTF-16 one
    // without a mark whose first bytes hold a U+0000) combines as other
    // bytes, sentences or not.
    const std::string templ = TemplateFileBytes(first);
    if (ReadPageText(templ).Found.Form != first.PageStorage) {
        return;
    }
    std::vector<std::string> lines;
    for (const TTextItem& item : broken.TextItems) {
        lines.push_back("<" + std::to_string(item.Index + 1) + ">" + item.Text + "</>");
    }
    refused = false;
    try {
        CombineText(templ, lines);
    } catch (const std::exception&) {
        refused = true;
    }
    if (!refused) {
        Fail("a sentence without one of its tags is combined",
             tag.Spelling() + " in " + Quoted(text));
    }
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

    for (const std::uint8_t m : {mask, static_cast<std::uint8_t>(mask | TagSentences)}) {
        if (m != mask && !(mask & TagPlainText)) {
            break; // no texts, no sentences
        }
        Document const first = Load(page, m);
        CheckLists(first, "first load");
        CheckEqual("a save with nothing changed changes the page", page, SaveToBytes(first));
        CheckMarkers(first, m);
        CheckCombine(first, m);
        CheckRefused(first);
    }
    return 0;
}
