// Load, save and load again: the markup of a page survives a save.
//
// The first input byte picks TagMask (its low three bits), the rest is the
// page. The target loads the page, saves it to bytes, loads those bytes and
// checks that
//  - each load's lists agree with each other (one placeholder per item, where
//    the scanner says it stands, in ascending lines);
//  - no "<" or ">" was invented or dropped by the save: counting each one
//    with its entity ("&lt;", "&gt;"), the saved bytes hold as many as the
//    page, plus at most one for each "&amp;" of the page (an item's text
//    decodes "&amp;lt;" to "&lt;", which is written back as "&lt;");
//  - both loads give the same markup lines in Template: every line but the
//    placeholder lines of text items, "&nbsp;" lines and empty lines, with
//    an extracted attribute value masked out (its text may decode one step
//    further on the second load) and leading blanks taken off (a text run
//    kept as it stood may begin with one, which the second load strips);
//  - both loads give the same items, of the same kinds and texts, when the
//    page holds no "&amp;" (whose decoding goes one step further on each
//    load), no control character other than tab, CR and LF (a text that
//    starts a saved line loses those to the second load's clean-up of line
//    starts) and both loads read the same encoding.
// A failed check prints both sides and aborts, so libFuzzer keeps the input.
#include "engine/Document.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "\n*** %s\n%s\n", what, detail.c_str());
    std::abort();
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

void CheckLists(const Document& doc, const char* which) {
    std::size_t const n = doc.TextItems.size();
    if (doc.ItemCount != n || doc.Placeholders.size() != n || doc.DisplayTexts.size() != n) {
        Fail("list sizes differ", std::string(which) + ": items " + std::to_string(n) +
                                      ", ItemCount " + std::to_string(doc.ItemCount) +
                                      ", Placeholders " + std::to_string(doc.Placeholders.size()) +
                                      ", DisplayTexts " + std::to_string(doc.DisplayTexts.size()));
    }
    for (std::size_t k = 0; k < n; ++k) {
        const PlaceholderPos& pos = doc.Placeholders[k];
        std::string const placeholder = PlaceholderOf(k);
        std::string const where = std::string(which) + ": item " + std::to_string(k) + " at line " +
                                  std::to_string(pos.Line) + " offset " +
                                  std::to_string(pos.Offset);
        if (doc.TextItems[k].Index != k) {
            Fail("item index differs from its position", where);
        }
        if (k > 0 && pos.Line <= doc.Placeholders[k - 1].Line) {
            Fail("placeholders not in ascending lines", where);
        }
        if (pos.Line >= doc.Template.size() ||
            doc.Template[pos.Line].compare(pos.Offset, placeholder.size(), placeholder) != 0) {
            Fail("placeholder not where the scanner says", where);
        }
        const TTextItem& item = doc.TextItems[k];
        if (!item.IsImage && !item.IsContent && doc.Template[pos.Line] != placeholder) {
            Fail("text item's line is not its placeholder alone",
                 where + ": " + Quoted(doc.Template[pos.Line]));
        }
    }
}

std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

void CheckBrackets(std::string_view page, std::string_view saved) {
    std::size_t const slack = Count(page, "&amp;");
    for (auto [bracket, entity] : {std::pair{"<", "&lt;"}, std::pair{">", "&gt;"}}) {
        std::size_t const before = Count(page, bracket) + Count(page, entity);
        std::size_t const after = Count(saved, bracket) + Count(saved, entity);
        if (after < before || after > before + slack) {
            Fail("a save invented or dropped a bracket",
                 std::string(bracket) + " with " + entity + ": page " + std::to_string(before) +
                     ", saved " + std::to_string(after) + ", &amp; in page " +
                     std::to_string(slack) + "\nsaved: " + Quoted(saved));
        }
    }
}

// Template without the lines that hold text, in order, each attribute value
// that was extracted replaced by a mark, each line without leading blanks.
// When the saved bytes begin with the bytes of a byte-order mark (the first
// line began with them), the second load takes them for one: dropBom takes
// them off the first line here as well.
std::vector<std::string> MarkupLines(const Document& doc, bool dropBom) {
    std::vector<std::string> lines = doc.Template;
    std::vector<bool> text(lines.size(), false);
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k) {
        const PlaceholderPos& pos = doc.Placeholders[k];
        if (doc.TextItems[k].IsImage || doc.TextItems[k].IsContent) {
            lines[pos.Line].replace(pos.Offset, PlaceholderOf(k).size(), "\x01value\x01");
        } else {
            text[pos.Line] = true;
        }
    }
    if (dropBom && !lines.empty() && lines.front().starts_with(Utf8Bom)) {
        lines.front().erase(0, Utf8Bom.size());
    }
    std::vector<std::string> markup;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        while (!line.empty() && static_cast<unsigned char>(line.front()) <= 32) {
            line.remove_prefix(1);
        }
        if (!text[i] && !line.empty() && line != "&nbsp;") {
            markup.emplace_back(line);
        }
    }
    return markup;
}

void CheckMarkup(const Document& first, const Document& second) {
    std::vector<std::string> const a = MarkupLines(first, second.HasBom && !first.HasBom);
    std::vector<std::string> const b = MarkupLines(second, false);
    if (a == b) {
        return;
    }
    std::string detail;
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        std::string const x = i < a.size() ? Quoted(a[i]) : "(none)";
        std::string const y = i < b.size() ? Quoted(b[i]) : "(none)";
        detail += (x == y ? "   " : "!! ") + std::to_string(i) + ": " + x;
        detail += x == y ? "\n" : "\n      second: " + y + "\n";
    }
    Fail("markup differs after a save", detail);
}

bool HasControlCharacter(std::string_view page) {
    return std::any_of(page.begin(), page.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\r' && c != '\n';
    });
}

void CheckItems(const Document& first, const Document& second, std::string_view page) {
    if (page.find("&amp;") != std::string_view::npos || HasControlCharacter(page) ||
        first.Encoding != second.Encoding || first.HasBom != second.HasBom) {
        return;
    }
    std::size_t const n = std::max(first.TextItems.size(), second.TextItems.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (k >= first.TextItems.size() || k >= second.TextItems.size()) {
            Fail("item count differs after a save", std::to_string(first.TextItems.size()) +
                                                        " then " +
                                                        std::to_string(second.TextItems.size()));
        }
        const TTextItem& a = first.TextItems[k];
        const TTextItem& b = second.TextItems[k];
        if (a.Text != b.Text || a.IsImage != b.IsImage || a.IsContent != b.IsContent) {
            Fail("item differs after a save",
                 "item " + std::to_string(k) + ": " + Quoted(a.Text) + " then " + Quoted(b.Text));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto const mask = static_cast<std::uint8_t>(data[0] & 7);
    std::string_view const page(reinterpret_cast<const char*>(data) + 1, size - 1);

    Document const first = Load(page, mask);
    CheckLists(first, "first load");
    std::string const saved = SaveToBytes(first);
    CheckBrackets(page, saved);
    Document const second = Load(saved, mask);
    CheckLists(second, "second load");
    CheckMarkup(first, second);
    CheckItems(first, second, page);
    return 0;
}
