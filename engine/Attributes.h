#pragma once
// The attributes of a tag, read from its text (what stands between "<" and
// ">") as browsers read them: a name, then "=" and a value in double quotes,
// in single quotes or without quotes, blanks allowed around the "=". No
// character reference in a name or value is decoded.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravelto {

// What ends the place an item's text stands in: the "<" of the next tag (a
// text run), or the quote of its attribute's value, or (unquoted) a blank or
// the tag's ">". A changed text is written so that it cannot end its place
// early.
enum class Quoting : std::uint8_t { Text, Double, Single, Unquoted };

struct TagAttribute {
    std::string_view Name;      // as written
    std::size_t ValueStart = 0; // the value is tag[ValueStart, ValueStart + ValueLength)
    std::size_t ValueLength = 0;
    bool HasValue = false; // "=" follows the name
    bool Closed = true;    // a quoted value has its closing quote in the tag
    Quoting Quote = Quoting::Unquoted;
};

// The blanks of markup: blank, tab, line feed, form feed, carriage return.
constexpr bool IsTagSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Whether text is word (given in lower case) in any letter case of A to Z.
bool EqualsNoCase(std::string_view text, std::string_view lower);

// The element's name that a tag's text starts with, without the "/" of an
// end tag: up to the first blank or "/".
std::string_view TagNameOf(std::string_view tag);

// Calls each(attribute) for every attribute after the tag's name, in the
// order they stand.
template <typename Each> void ForEachAttribute(std::string_view tag, Each&& each) {
    const std::size_t n = tag.size();
    std::size_t i = (tag.starts_with('/') ? 1 : 0) + TagNameOf(tag).size();
    for (;;) {
        while (i < n && (IsTagSpace(tag[i]) || tag[i] == '/'))
            ++i;
        if (i >= n)
            return;
        TagAttribute a;
        const std::size_t nameStart = i++; // the first character is the name's, even an "="
        while (i < n && !IsTagSpace(tag[i]) && tag[i] != '/' && tag[i] != '=')
            ++i;
        a.Name = tag.substr(nameStart, i - nameStart);
        std::size_t j = i;
        while (j < n && IsTagSpace(tag[j]))
            ++j;
        if (j < n && tag[j] == '=') {
            a.HasValue = true;
            i = j + 1;
            while (i < n && IsTagSpace(tag[i]))
                ++i;
            if (i < n && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i];
                a.Quote = quote == '"' ? Quoting::Double : Quoting::Single;
                a.ValueStart = i + 1;
                const std::size_t close = tag.find(quote, a.ValueStart);
                a.Closed = close != std::string_view::npos;
                const std::size_t end = a.Closed ? close : n;
                a.ValueLength = end - a.ValueStart;
                i = a.Closed ? end + 1 : n;
            } else {
                a.ValueStart = i;
                while (i < n && !IsTagSpace(tag[i]))
                    ++i;
                a.ValueLength = i - a.ValueStart;
            }
        }
        each(static_cast<const TagAttribute&>(a));
    }
}

// Whether a start tag's text closes its element itself: it ends with a "/"
// that is no part of a value.
bool IsSelfClosing(std::string_view tag);

// Whether an element of this name has no contents and no end tag (br, img,
// input, meta and the like), in any letter case.
bool IsVoidElement(std::string_view name);

} // namespace ravelto
