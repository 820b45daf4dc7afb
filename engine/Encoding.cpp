/*
 * Decides which encoding a page's bytes are in and converts pages and single texts between that
 * encoding and UTF-8. DetectPageEncoding weighs the evidence in a fixed order: byte-order mark,
 * declared label, pattern of zero bytes, then the count of valid and stray UTF-8 sequences.
 * ReadPageText acts on the answer: UTF-16 and UTF-32 become UTF-8 in memory, other pages keep
 * their bytes, and PageBytes makes the way back. Storage therefore tells the form on disk, while
 * Encoding tells what the text in memory is written in, which TextToUtf8, TextFromUtf8 and
 * CharBytes go by.
 */
#include "engine/Encoding.h"

#include "engine/Charset.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ravelto {

namespace {

// The length of the well-formed UTF-8 sequence at bytes[i] (1 for ASCII), or
// 0 when the bytes there are no valid sequence (overlong forms, surrogates and
// code points above U+10FFFF included).
std::size_t SequenceLength(std::string_view bytes, std::size_t i) {
    // Goes through unsigned char because plain char may be signed, and the comparisons below would
    // then fail for bytes from 0x80 up. i must lie inside bytes.
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs a second byte of at least 90, or the code point would fit in three bytes. F4 90
        // 80 80 would be U+110000, one past the last code point.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off at the end counts as invalid; the test also keeps the reads below within
    // bytes.
    if (i + length > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
    return length;
}

// Checks the bytes as UTF-8; tells whether they hold a multi-byte sequence.
bool IsValidUtf8(std::string_view bytes, bool& multiByte) {
    // Reset on each call, so a caller that checks several pieces has to gather the results itself.
    // When the check fails, it tells what was seen before the bad byte.
    multiByte = false;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t length = SequenceLength(bytes, i);
        if (length == 0)
            return false;
        if (length > 1)
            multiByte = true;
        i += length;
    }
    return true;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "charset", blanks, "=", blanks, an optional quote, "utf-8", in any letter case.
bool DeclaresUtf8(std::string_view bytes) {
    // Searches the whole of bytes, not just meta tags, so charset=utf-8 in a script counts as
    // well, while @charset "utf-8" does not, for want of the "=". What follows "utf-8" is not
    // looked at.
    constexpr std::string_view name = "charset";
    constexpr std::string_view value = "utf-8";
    for (std::size_t pos = 0; pos + name.size() <= bytes.size(); ++pos) {
        const char first = bytes[pos];
        if (first != 'c' && first != 'C')
            continue;
        std::size_t k = 0;
        // The outer loop's condition keeps pos + k within bytes here; the value further down needs
        // a bound of its own.
        while (k < name.size() && Lower(bytes[pos + k]) == name[k])
            ++k;
        if (k < name.size())
            continue;
        std::size_t i = pos + name.size();
        const auto skipBlanks = [&] {
            while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t'))
                ++i;
        };
        skipBlanks();
        if (i >= bytes.size() || bytes[i] != '=')
            continue;
        ++i;
        skipBlanks();
        if (i < bytes.size() && (bytes[i] == '"' || bytes[i] == '\''))
            ++i;
        k = 0;
        while (k < value.size() && i + k < bytes.size() && Lower(bytes[i + k]) == value[k])
            ++k;
        if (k == value.size())
            return true;
    }
    return false;
}

// Valid multi-byte sequences and stray bytes of a text read as UTF-8.
} // namespace

// After a stray byte the count goes on at the very next byte, so one bad byte does not hide a good
// sequence behind it. C3 A4 E4 72 gives one multi-byte sequence (C3 A4), one stray byte (E4) and
// an ASCII letter that is not counted.
Utf8Counts CountUtf8(std::string_view bytes) {
    Utf8Counts counts;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(bytes, i);
        if (length == 0) {
            ++counts.Stray;
            ++i;
        } else {
            ++counts.MultiByte;
            i += length;
        }
    }
    return counts;
}

// Takes the same steps as CountUtf8, so the result has as many bytes as Stray counts there, in
// page order.
std::string StrayUtf8Bytes(std::string_view bytes) {
    std::string stray;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(bytes, i);
        if (length == 0)
            stray += bytes[i++];
        else
            i += length;
    }
    return stray;
}

namespace {

// word must be in lower case, as only text is lowered. The test of at comes first because
// text.size() - at would wrap around for an at beyond the end.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (at > text.size() || text.size() - at < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (Lower(text[at + k]) != word[k])
            return false;
    return true;
}

// The slash counts as a space because it may stand between attributes or before ">". It also ends
// an unquoted value: charset=utf-8/> gives "utf-8".
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/';
}

// The charset= value inside a content attribute's value ("text/html;
// charset=iso-8859-2"), or empty.
std::string_view CharsetInContent(std::string_view content) {
    for (std::size_t at = 0; at + 7 <= content.size(); ++at) {
        if (!StartsWithNoCase(content, at, "charset"))
            continue;
        std::size_t i = at + 7;
        while (i < content.size() && (content[i] == ' ' || content[i] == '\t'))
            ++i;
        if (i >= content.size() || content[i] != '=')
            continue;
        ++i;
        while (i < content.size() && (content[i] == ' ' || content[i] == '\t'))
            ++i;
        // quote is 0 when the value is not quoted; otherwise i moves past the opening quote in the
        // same expression.
        const char quote =
            i < content.size() && (content[i] == '"' || content[i] == '\'') ? content[i++] : 0;
        std::size_t end = i;
        // A semicolon ends the value even inside quotes, a blank or tab only outside them. A
        // missing closing quote lets the value run to the semicolon or the end.
        while (end < content.size() && content[end] != quote && content[end] != ';' &&
               (quote || (content[end] != ' ' && content[end] != '\t')))
            ++end;
        return content.substr(i, end - i);
    }
    return {};
}

// The label a <meta> tag in the page's first 1,024 bytes declares, as
// browsers look for it: charset="...", or http-equiv="Content-Type" with a
// content="...; charset=..."; comments are skipped.
std::string_view DeclaredLabel(std::string_view bytes) {
    // The label returned is a view into bytes. A tag that reaches beyond this head is judged by
    // the part inside it.
    const std::string_view head = bytes.substr(0, 1024);
    std::size_t i = 0;
    while ((i = head.find('<', i)) != std::string_view::npos) {
        if (head.compare(i, 4, "<!--") == 0) {
            const std::size_t close = head.find("-->", i + 4);
            // A comment not closed within the head hides the rest of it, so no label can follow.
            if (close == std::string_view::npos)
                return {};
            i = close + 3;
            continue;
        }
        // The character after "meta" must be a space or slash, which keeps a tag such as
        // <metadata> out.
        if (!StartsWithNoCase(head, i + 1, "meta") || i + 5 >= head.size() ||
            !IsSpace(head[i + 5])) {
            ++i;
            continue;
        }
        // The attributes up to the tag's ">", each name=value, quoted or not.
        std::string_view charset, content;
        bool contentType = false;
        std::size_t k = i + 5;
        while (k < head.size() && head[k] != '>') {
            while (k < head.size() && IsSpace(head[k]))
                ++k;
            const std::size_t nameStart = k;
            while (k < head.size() && !IsSpace(head[k]) && head[k] != '=' && head[k] != '>')
                ++k;
            const std::string_view name = head.substr(nameStart, k - nameStart);
            std::string_view value;
            while (k < head.size() && (head[k] == ' ' || head[k] == '\t'))
                ++k;
            if (k < head.size() && head[k] == '=') {
                ++k;
                while (k < head.size() && (head[k] == ' ' || head[k] == '\t'))
                    ++k;
                if (k < head.size() && (head[k] == '"' || head[k] == '\'')) {
                    const char quote = head[k++];
                    const std::size_t end = head.find(quote, k);
                    // Without its closing quote the value has no known end within the head, so the
                    // search gives up.
                    if (end == std::string_view::npos)
                        return {};
                    value = head.substr(k, end - k);
                    k = end + 1;
                } else {
                    const std::size_t start = k;
                    while (k < head.size() && !IsSpace(head[k]) && head[k] != '>')
                        ++k;
                    value = head.substr(start, k - start);
                }
            }
            if (name.empty() && k < head.size() && head[k] != '>')
                ++k; // a stray character
            else if (name.size() == 7 && StartsWithNoCase(name, 0, "charset"))
                charset = value;
            else if (name.size() == 7 && StartsWithNoCase(name, 0, "content"))
                content = value;
            else if (name.size() == 10 && StartsWithNoCase(name, 0, "http-equiv"))
                contentType = value.size() == 12 && StartsWithNoCase(value, 0, "content-type");
        }
        if (!charset.empty())
            return charset;
        // Decided after the whole tag is read, since content may stand before http-equiv. A tag's
        // own charset attribute goes first, and a tag that declares nothing lets the search go on
        // to the next one.
        if (contentType && !CharsetInContent(content).empty())
            return CharsetInContent(content);
        i = k;
    }
    return {};
}

// UTF-16 or UTF-32 without a byte-order mark, by where the zero bytes stand
// in the first 1,024 bytes (at least 16): in UTF-16, two in five pairs or
// more have a zero byte on the same side, and none on the other, as markup
// in UTF-16 has.
std::optional<Storage> Utf16ByZeros(std::string_view bytes) {
    // UTF-32 first: every unit's highest byte is zero (and the one below it
    // at most 0x10), and two in five units or more hold a character below
    // U+0100.
    const std::size_t units = std::min<std::size_t>(bytes.size(), 1024) / 4;
    // UTF-32 has to be tried before UTF-16: Latin text in it has zero bytes on both sides of its
    // pairs, which the UTF-16 test below turns down.
    if (units >= 4) {
        const auto byte = [&](std::size_t k, int i) {
            return static_cast<unsigned char>(bytes[4 * k + i]);
        };
        std::size_t latinLE = 0, latinBE = 0;
        bool le = true, be = true;
        for (std::size_t k = 0; k < units; ++k) {
            // A single unit that breaks the rule excludes that byte order. The limit of 0x10 comes
            // from the last code point, U+10FFFF.
            le = le && byte(k, 3) == 0 && byte(k, 2) <= 0x10;
            be = be && byte(k, 0) == 0 && byte(k, 1) <= 0x10;
            latinLE += byte(k, 0) != 0 && byte(k, 1) == 0 && byte(k, 2) == 0 && byte(k, 3) == 0;
            latinBE += byte(k, 3) != 0 && byte(k, 0) == 0 && byte(k, 1) == 0 && byte(k, 2) == 0;
        }
        // Two in five, in whole numbers: with 4 units, 2 Latin ones pass (10 >= 8) and 1 does not
        // (5 < 8).
        if (le && latinLE * 5 >= units * 2)
            return Storage::Utf32LE;
        if (be && latinBE * 5 >= units * 2)
            return Storage::Utf32BE;
    }
    const std::size_t pairs = std::min<std::size_t>(bytes.size(), 1024) / 2;
    if (pairs < 8)
        return std::nullopt;
    std::size_t even = 0, odd = 0;
    for (std::size_t k = 0; k < pairs; ++k) {
        // A "<" is 3C 00 in little-endian and 00 3C in big-endian, so zeros at odd places speak
        // for the first and at even places for the second. With 8 pairs at least 4 zeros are
        // needed (20 >= 16).
        even += bytes[2 * k] == '\0';
        odd += bytes[2 * k + 1] == '\0';
    }
    if (odd * 5 >= pairs * 2 && even == 0)
        return Storage::Utf16LE;
    if (even * 5 >= pairs * 2 && odd == 0)
        return Storage::Utf16BE;
    return std::nullopt;
}

// The encoding a label names, for a page whose bytes are ASCII-compatible.
std::optional<Encoding> EncodingOfLabel(std::string_view label) {
    const std::optional<std::string> name = EncodingNameOf(label);
    if (!name)
        return std::nullopt;
    if (*name == "windows-1252")
        return Encoding::Windows1252;
    // The label was read as plain ASCII bytes, so the page cannot be in UTF-16, whatever it says;
    // it is taken as UTF-8.
    if (*name == "utf-8" || *name == "utf-16le" || *name == "utf-16be")
        return Encoding::Utf8;
    if (const Charset* charset = CharsetNamed(*name))
        return Encoding::Of(*charset);
    // A known set that iconv cannot convert counts as no declaration, and the caller goes on to
    // its other evidence.
    return std::nullopt;
}

// The names state the byte order, so iconv writes no byte-order mark of its own; a mark in the
// page passes through as U+FEFF.
const char* IconvNameOf(Storage form) {
    switch (form) {
    case Storage::Utf16LE:
        return "UTF-16LE";
    case Storage::Utf16BE:
        return "UTF-16BE";
    case Storage::Utf32LE:
        return "UTF-32LE";
    case Storage::Utf32BE:
        return "UTF-32BE";
    case Storage::Bytes:
        break;
    }
    return "UTF-8";
}

} // namespace

std::string_view Encoding::Name() const {
    switch (kind_) {
    case Kind::Windows1252:
        return "windows-1252";
    case Kind::Utf8:
        return "utf-8";
    case Kind::Legacy:
        break;
    }
    // charset_ is read for Legacy alone; the other two kinds have returned before this point.
    return charset_->Name;
}

PageEncoding DetectPageEncoding(std::string_view bytes) {
    if (bytes.starts_with(Utf8Bom))
        return {Encoding::Utf8, Storage::Bytes};
    // Must come before the test for FF FE, as the UTF-32LE mark begins with those two bytes. The
    // length is given because the literal contains zeros, at which it would otherwise end.
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)))
        return {Encoding::Utf8, Storage::Utf32LE};
    if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
        return {Encoding::Utf8, Storage::Utf32BE};
    if (bytes.starts_with("\xFF\xFE"))
        return {Encoding::Utf8, Storage::Utf16LE};
    if (bytes.starts_with("\xFE\xFF"))
        return {Encoding::Utf8, Storage::Utf16BE};
    // A declaration outweighs the content: a page that declares iso-8859-2 is read so even if its
    // bytes would pass as UTF-8. Without a label the argument is empty, which names nothing.
    if (const std::optional<Encoding> declared = EncodingOfLabel(DeclaredLabel(bytes)))
        return {*declared, Storage::Bytes};
    if (const std::optional<Storage> form = Utf16ByZeros(bytes))
        return {Encoding::Utf8, *form};
    const Utf8Counts counts = CountUtf8(bytes);
    // A majority is enough, so a UTF-8 page with a few broken bytes is still read as UTF-8.
    if (counts.MultiByte > counts.Stray)
        return {Encoding::Utf8, Storage::Bytes};
    // With no stray bytes here there are no multi-byte sequences either, or the test above would
    // have returned. The page is plain ASCII, and a charset=utf-8 anywhere in it decides.
    if (counts.Stray == 0 && DeclaresUtf8(bytes))
        return {Encoding::Utf8, Storage::Bytes};
    return {Encoding::Windows1252, Storage::Bytes};
}

Encoding DetectEncoding(std::string_view bytes) {
    return DetectPageEncoding(bytes).Text;
}

// Lets the further pieces settle a first one that came out as Windows-1252 but is valid UTF-8 too,
// such as plain ASCII. With first "<p>" and one piece holding C3 BC the answer is UTF-8; if
// another piece holds a lone FC, it stays Windows-1252. Without further pieces the first decides.
Encoding DetectEncoding(std::string_view first, const std::vector<std::string>& rest) {
    const Encoding own = DetectEncoding(first);
    bool multiByte = false;
    if (own != Encoding::Windows1252 || !IsValidUtf8(first, multiByte))
        return own;
    bool utf8 = false;
    for (const std::string& piece : rest) {
        if (!IsValidUtf8(piece, multiByte))
            return own;
        // One piece with a multi-byte sequence or a declaration is enough, but the loop goes on
        // because a later invalid piece still overrules it.
        utf8 = utf8 || multiByte || DeclaresUtf8(piece);
    }
    return utf8 ? Encoding::Utf8 : own;
}

// An empty text passes as well. A label that EncodingOfLabel cannot resolve counts as no
// declaration.
bool IsUndeclaredAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
           !EncodingOfLabel(DeclaredLabel(bytes)) && !DeclaresUtf8(bytes);
}

std::string_view CharBytes(unsigned char cp1252, Encoding encoding) {
    // The index found here is used for both tables below and for Charset::Letters, so the four
    // lists must keep the same order. 0xFC is entry 2, which is C3 BC in UTF-8.
    static constexpr unsigned char Codes[7] = {0xE4, 0xF6, 0xFC, 0xC4, 0xD6, 0xDC, 0xDF};
    static constexpr std::string_view Utf8Letters[7] = {
        "\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\x84", "\xC3\x96", "\xC3\x9C", "\xC3\x9F"};
    static constexpr std::string_view Windows1252Letters[7] = {"\xE4", "\xF6", "\xFC", "\xC4",
                                                               "\xD6", "\xDC", "\xDF"};
    for (std::size_t k = 0; k < 7; ++k) {
        if (Codes[k] != cp1252)
            continue;
        switch (encoding.Which()) {
        case Encoding::Kind::Windows1252:
            return Windows1252Letters[k];
        case Encoding::Kind::Utf8:
            return Utf8Letters[k];
        case Encoding::Kind::Legacy:
            // The view looks into the Charset, which CharsetNamed keeps for the run. It is empty
            // where the set lacks the letter, just as for a code outside the table.
            return encoding.Set()->Letters[k];
        }
    }
    return {};
}

std::optional<std::string> StorageToUtf8(std::string_view bytes, Storage form) {
    // Invalid input makes this fail instead of being replaced, which tells ReadPageText that the
    // form was guessed wrongly.
    return ConvertToUtf8(bytes, IconvNameOf(form), false);
}

std::string Utf8ToStorage(std::string_view utf8, Storage form) {
    // Bad bytes become U+FFFD first, because the second conversion runs without references and
    // would give up at the first of them.
    const std::string valid = ConvertToUtf8(utf8, "UTF-8", true).value_or(std::string(utf8));
    return ConvertFromUtf8(valid, IconvNameOf(form), false).value_or(std::string());
}

PageText ReadPageText(std::string bytes) {
    PageText page{{}, DetectPageEncoding(bytes), {}};
    if (page.Found.Form != Storage::Bytes) {
        const Storage form = page.Found.Form;
        const std::size_t unit = form == Storage::Utf16LE || form == Storage::Utf16BE ? 2 : 4;
        // An incomplete last unit would make the conversion fail. Of 1025 bytes of UTF-16, 1024
        // are converted and the last one is kept in Tail.
        const std::size_t whole = bytes.size() - bytes.size() % unit;
        if (std::optional<std::string> utf8 =
                StorageToUtf8(std::string_view(bytes).substr(0, whole), form)) {
            page.Text = std::move(*utf8);
            page.Tail = bytes.substr(whole);
            return page;
        }
        // The bytes do not fit the form detected, so they are kept unchanged and read as
        // Windows-1252.
        page.Found = {Encoding::Windows1252, Storage::Bytes};
    }
    page.Text = std::move(bytes);
    return page;
}

std::string PageBytes(std::string_view text, Storage form, std::string_view tail) {
    // The tail is added after the conversion and stays unconverted, so bytes that ReadPageText cut
    // off return to the end as they were.
    std::string bytes = form == Storage::Bytes ? std::string(text) : Utf8ToStorage(text, form);
    bytes += tail;
    return bytes;
}

// Expects a code point up to U+10FFFF that is no surrogate; its size picks the length and nothing
// is checked. U+00FC gives 0xC0 | 3 and 0x80 | 0x3C, which is C3 BC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Utf8(std::u32string_view text) {
    std::string out;
    // Exact for ASCII; other characters take two to four bytes and make the string grow.
    out.reserve(text.size());
    for (const char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

std::string TextToUtf8(std::string_view text, Encoding encoding) {
    // ASCII is the same in UTF-8 and Windows-1252 (the legacy sets are left
    // to iconv); UTF-8 itself is copied by ConvertToUtf8.
    if (encoding == Encoding::Windows1252 && std::all_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        }))
        return std::string(text);
    const char* from = encoding.Which() == Encoding::Kind::Legacy
                           ? encoding.Set()->IconvName.c_str()
                       : encoding == Encoding::Utf8 ? "UTF-8"
                                                    : "CP1252";
    // Bytes without a meaning in the encoding become U+FFFD. The result is empty when iconv cannot
    // open the conversion.
    return ConvertToUtf8(text, from, true).value_or(std::string());
}

std::string TextFromUtf8(std::string_view utf8, Encoding encoding) {
    // UTF-8 is copied without a check. For other encodings a character the set lacks becomes a
    // reference: U+2192 going into Windows-1252 gives "&#8594;".
    if (encoding == Encoding::Utf8)
        return std::string(utf8);
    const char* to =
        encoding.Which() == Encoding::Kind::Legacy ? encoding.Set()->IconvName.c_str() : "CP1252";
    return ConvertFromUtf8(utf8, to, true).value_or(std::string());
}

} // namespace ravelto
