#include "exchange/ReaderText.h"

#include "engine/Writer.h"
#include "exchange/Apply.h"

#include <algorithm>
#include <cctype>
#include <gumbo.h>
#include <memory>
#include <unordered_map>

namespace ravelto {

namespace {

// The code point of the UTF-8 sequence at text[at] and its length; a byte
// that begins no whole sequence is itself, with length 1 and valid false.
struct CodePoint {
    char32_t Value = 0;
    std::size_t Length = 1;
    bool Valid = false;
};

CodePoint CodePointAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1, true};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return {lead, 1, false};
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return {lead, 1, false};
        value = value << 6 | (next & 0x3F);
    }
    return {value, length, true};
}

// The characters of the nodes that parsing text as the content of a <div>
// gave: the texts, or the value of the one attribute.
std::string ParsedText(const std::string& text, bool attribute) {
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0; // the page's mistakes are not ours to tell
    const auto destroy = [&options](GumboOutput* output) {
        gumbo_destroy_output(&options, output);
    };
    const std::unique_ptr<GumboOutput, decltype(destroy)> output(
        gumbo_parse_with_options(&options, text.data(), text.size()), destroy);
    std::string decoded;
    if (!output || !output->root || output->root->type != GUMBO_NODE_ELEMENT)
        return decoded;
    const GumboVector& children = output->root->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* node = static_cast<const GumboNode*>(children.data[i]);
        if (attribute && node->type == GUMBO_NODE_ELEMENT) {
            if (const GumboAttribute* value = gumbo_get_attribute(&node->v.element.attributes, "v"))
                decoded += value->value;
        } else if (!attribute &&
                   (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE)) {
            decoded += node->v.text.text;
        }
    }
    return decoded;
}

// The five bytes Windows-1252 leaves undefined, which browsers read as the
// C1 controls of their codes.
bool UndefinedIn1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// A page's text in UTF-8, and back, as TextToUtf8 and TextFromUtf8 convert
// it, but that in a Windows-1252 page its undefined bytes are those
// controls, so that they come back as the bytes they were.
std::string PageToUtf8(std::string_view text, Encoding encoding) {
    if (encoding != Encoding::Windows1252)
        return TextToUtf8(text, encoding);
    std::string out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!UndefinedIn1252(byte))
            continue;
        out += TextToUtf8(text.substr(from, i - from), encoding);
        AppendUtf8(out, byte);
        from = i + 1;
    }
    return out + TextToUtf8(text.substr(from), encoding);
}

std::string PageFromUtf8(std::string_view utf8, Encoding encoding) {
    if (encoding != Encoding::Windows1252)
        return TextFromUtf8(utf8, encoding);
    std::string out;
    std::size_t from = 0;
    for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
        const auto second = static_cast<unsigned char>(utf8[i + 1]);
        if (utf8[i] != '\xC2' || !UndefinedIn1252(second))
            continue;
        out += TextFromUtf8(utf8.substr(from, i - from), encoding);
        out += static_cast<char>(second);
        from = i + 2;
        ++i;
    }
    return out + TextFromUtf8(utf8.substr(from), encoding);
}

// Line breaks, the white space after them (the scanner joins the lines of a
// text with one blank, the next line's indentation dropped), tabs and runs
// of blanks as one blank.
std::string JoinedBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            c = ' ';
            while (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x20)
                ++i;
        } else if (c == '\t') {
            c = ' ';
        }
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += c;
    }
    return out;
}

// Where a reference that ends with ";" starts at text[at] (an "&"): its end
// after the ";", or npos.
std::size_t ReferenceEnd(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '#'))
        ++end;
    if (end == at + 1 || end >= text.size() || text[end] != ';')
        return std::string_view::npos;
    return end + 1;
}

// The reference a character is written with where the place asks for one,
// or empty.
std::string_view NeededReference(char32_t c, Quoting quote) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case 0xA0:
        return "&nbsp;";
    case '"':
        return quote == Quoting::Double || quote == Quoting::Unquoted ? "&quot;" : "";
    case '\'':
        return quote == Quoting::Single || quote == Quoting::Unquoted ? "&#39;" : "";
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    default:
        break;
    }
    if (quote != Quoting::Unquoted)
        return {};
    switch (c) {
    case ' ':
        return "&#32;";
    case '\t':
        return "&#9;";
    case '\f':
        return "&#12;";
    case '=':
        return "&#61;";
    case '`':
        return "&#96;";
    case '>':
        return "&gt;";
    default:
        return {};
    }
}

} // namespace

std::string DecodeReferences(std::string_view utf8, Quoting quote) {
    if (utf8.find('&') == std::string_view::npos)
        return std::string(utf8);
    // Each reference goes to the parser alone, as "&", the letters, digits
    // and "#" after it, a ";" and the character after those (which tells
    // whether a name without ";" is one in a value): all ASCII, so that the
    // parser meets none of the text's other characters (it would take some
    // controls for U+FFFD). A character after them that is neither a letter,
    // a digit nor "=" is all one to it; "!" stands for it.
    const bool attribute = quote != Quoting::Text;
    std::string text;
    text.reserve(utf8.size());
    std::size_t at = 0;
    for (std::size_t amp; (amp = utf8.find('&', at)) != std::string_view::npos;) {
        text.append(utf8.substr(at, amp - at));
        std::size_t end = amp + 1;
        while (end < utf8.size() &&
               (std::isalnum(static_cast<unsigned char>(utf8[end])) != 0 || utf8[end] == '#'))
            ++end;
        if (end < utf8.size() && utf8[end] == ';')
            ++end;
        if (end == amp + 1 || (end == amp + 2 && utf8[amp + 1] == ';')) {
            text += '&'; // no reference can start here
            at = amp + 1;
            continue;
        }
        const char after =
            end < utf8.size() &&
                    (std::isalnum(static_cast<unsigned char>(utf8[end])) != 0 || utf8[end] == '=')
                ? utf8[end]
                : '!';
        std::string reference(utf8.substr(amp, end - amp));
        reference += after;
        std::string decoded =
            ParsedText(attribute ? "<a v=\"" + reference + "\">" : reference, attribute);
        if (!decoded.empty() && decoded.back() == after)
            decoded.pop_back();
        text += decoded;
        at = end;
    }
    text.append(utf8.substr(at));
    return text;
}

std::string ReaderText(const Document& doc, std::size_t k) {
    const TTextItem& item = doc.TextItems[k];
    // A document read without its offsets has only the item's own text; a
    // sentence's text holds its inline tags and stays the item's own.
    if (!item.Placed() || item.IsSentence)
        return TextToUtf8(item.Text, doc.Encoding);
    std::string text = PageToUtf8(
        std::string_view(doc.Source).substr(item.Begin, item.End - item.Begin), doc.Encoding);
    if (!item.IsPreformatted)
        text = JoinedBlanks(text);
    return DecodeReferences(text, item.Quote);
}

PageForms::PageForms(const Document& doc) {
    if (!doc.Placed())
        return;
    const auto add = [&](char32_t c, std::string_view form) {
        if (Of(c).empty())
            forms_.emplace_back(c, std::string(form));
    };
    std::unordered_map<std::string, std::string> decoded; // of each reference met
    for (const TTextItem& span : doc.TextItems) {
        const std::string text = PageToUtf8(
            std::string_view(doc.Source).substr(span.Begin, span.End - span.Begin), doc.Encoding);
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text.compare(at, 2, "\xC2\xA0") == 0) {
                add(0xA0, "\xC2\xA0");
                continue;
            }
            if (text[at] != '&')
                continue;
            const std::size_t end = ReferenceEnd(text, at);
            if (end == std::string::npos)
                continue;
            const std::string reference = text.substr(at, end - at);
            auto [it, isNew] = decoded.try_emplace(reference);
            if (isNew)
                it->second = DecodeReferences(reference, span.Quote);
            const CodePoint c = CodePointAt(it->second, 0);
            if (!it->second.empty() && c.Valid && c.Length == it->second.size())
                add(c.Value, reference);
            at = end - 1;
        }
    }
}

std::string_view PageForms::Of(char32_t c) const {
    for (const auto& [character, form] : forms_)
        if (character == c)
            return form;
    return {};
}

std::string PageFormOf(std::string_view utf8, Encoding encoding, Quoting quote,
                       const PageForms* forms, bool asciiOnly) {
    if (quote == Quoting::Unquoted && utf8.empty())
        return "\"\"";
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    for (std::size_t at = 0; at < utf8.size();) {
        const CodePoint c = CodePointAt(utf8, at);
        const std::string_view bytes = utf8.substr(at, c.Length);
        at += c.Length;
        if (!c.Valid) {
            out += bytes; // the encoding's conversion tells such a byte
            continue;
        }
        std::string_view form = forms ? forms->Of(c.Value) : std::string_view();
        if (form.empty())
            form = NeededReference(c.Value, quote);
        if (!form.empty()) {
            out += form;
        } else if (asciiOnly && c.Value >= 0x80) {
            const std::string_view letter = LetterEntity(c.Value);
            if (letter.empty())
                out += "&#" + std::to_string(static_cast<std::uint32_t>(c.Value)) + ";";
            else
                out += letter;
        } else {
            out += bytes;
        }
    }
    return PageFromUtf8(out, encoding);
}

std::string TypedText(std::string target, std::string_view source) {
    if (source.find_first_of("\r\n") == std::string_view::npos)
        std::replace_if(
            target.begin(), target.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return target;
}

bool PutReaderTexts(Document& doc, const std::vector<std::optional<std::string>>& targets) {
    if (!doc.Placed())
        return false;
    struct Put {
        std::size_t Item;
        std::string Text;  // as the reader sees it
        std::string Bytes; // as the page writes it
    };
    std::vector<Put> puts;
    std::optional<PageForms> forms;
    const std::size_t count = std::min(targets.size(), doc.TextItems.size());
    for (std::size_t k = 0; k < count; ++k) {
        if (!targets[k])
            continue;
        const std::string shown = ReaderText(doc, k);
        std::string text =
            CleanAcceptedText(TypedText(*targets[k], shown), doc.TextItems[k].IsPreformatted);
        if (text.empty() || text == shown)
            continue;
        if (doc.TextItems[k].IsSentence) {
            // Its text goes in as the item's own, the writer putting its tags.
            doc.SetText(k, TextFromUtf8(text, doc.Encoding));
            continue;
        }
        if (!forms)
            forms.emplace(doc);
        std::string bytes = PageFormOf(text, doc.Encoding, doc.TextItems[k].Quote, &*forms);
        puts.push_back({k, std::move(text), std::move(bytes)});
    }
    if (puts.empty())
        return false;
    const std::string_view source(doc.Source);
    std::string written;
    written.reserve(source.size() + source.size() / 16);
    bool changed = false;
    std::size_t at = 0;    // in source
    std::ptrdiff_t by = 0; // how far the spans after the last put moved
    std::size_t next = 0;  // the next put
    std::vector<std::ptrdiff_t> moved(doc.TextItems.size()); // how far each span moved
    // The page must stay below the size the offsets hold.
    std::size_t grown = source.size();
    for (const Put& put : puts)
        grown += put.Bytes.size() - (doc.TextItems[put.Item].End - doc.TextItems[put.Item].Begin);
    RefuseLargePage(grown);
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k) {
        TTextItem& span = doc.TextItems[k];
        const std::size_t begin = span.Begin;
        span.Begin = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(span.Begin) + by);
        span.End = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(span.End) + by);
        moved[k] = by;
        if (next == puts.size() || puts[next].Item != k)
            continue;
        Put& put = puts[next++];
        const std::size_t length = span.End - span.Begin;
        written.append(source.substr(at, begin - at));
        written += put.Bytes;
        changed = changed || source.substr(begin, length) != put.Bytes;
        at = begin + length;
        by += static_cast<std::ptrdiff_t>(put.Bytes.size()) - static_cast<std::ptrdiff_t>(length);
        span.End = static_cast<std::uint32_t>(span.Begin + put.Bytes.size());
        // The text put is the one loaded now, and its row shows it (the
        // spans are those of the new page already, Source still the old).
        doc.SetText(k, {});
        doc.KeepLoaded(span, PageFromUtf8(put.Text, doc.Encoding));
    }
    written.append(source.substr(at));
    // The texts that look into the page look at their bytes where they moved.
    const char* const was = doc.Source.data();
    const std::size_t size = doc.Source.size();
    doc.Source = std::move(written);
    for (std::size_t k = 0; k < moved.size(); ++k) {
        const char* const to = doc.Source.data() + moved[k];
        doc.TextItems[k].Text.MoveView(was, size, to);
    }
    return changed;
}

} // namespace ravelto
