#pragma once
// The attributes of a tag, read from its text (what stands between "<" and
// ">") as browsers read them: a name, then "=" and a value in double quotes,
// in single quotes or without quotes, blanks allowed around the "=". No
// character reference in a name or value is decoded. Where a tag is odd,
// they are read as the scanner reads its quotes, so that putting a new text
// into a value never changes what the rest of the tag is.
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

// The blanks between a tag's names and values as the scanner reads a tag's
// text (whose lines it has joined with blanks): blank and tab.
constexpr bool IsTagBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether text is word (given in lower case) in any letter case of A to Z.
bool EqualsNoCase(std::string_view text, std::string_view lower);

// The element's name that a tag's text starts with, without the "/" of an
// end tag: up to the first blank, "/" or "=".
std::string_view TagNameOf(std::string_view tag);

// Calls each(attribute) for every attribute after the tag's name, in the
// order they stand. Quotes are read as the scanner reads them: a double or
// single quote after "=" (and blanks) opens a value up to the same quote,
// wherever that "=" stands; so no quoted part of the tag is ever split. An
// "=" where a name would start begins an attribute without a name, and a
// quoted part inside an unquoted value belongs to that value.
template <typename Each> void ForEachAttribute(std::string_view tag, Each&& each) {
    const std::size_t n = tag.size();
    enum { BeforeName, Name, AfterName, BeforeValue, Unquoted } state = BeforeName;
    bool afterEquals = false; // the last character other than a blank was "="
    TagAttribute a;
    std::size_t nameStart = 0;
    const auto take = [&] {
        each(static_cast<const TagAttribute&>(a));
        a = TagAttribute();
        state = BeforeName;
    };
    for (std::size_t i = (tag.starts_with('/') ? 1 : 0) + TagNameOf(tag).size(); i < n; ++i) {
        const char c = tag[i];
        if ((c == '"' || c == '\'') && afterEquals) {
            const std::size_t close = tag.find(c, i + 1);
            const bool closed = close != std::string_view::npos;
            const std::size_t end = closed ? close : n;
            afterEquals = false;
            a.Closed = closed;
            if (state != Unquoted) {
                if (state == BeforeName)
                    a.Name = tag.substr(i, 0);
                a.HasValue = true;
                a.Quote = c == '"' ? Quoting::Double : Quoting::Single;
                a.ValueStart = i + 1;
                a.ValueLength = end - a.ValueStart;
                take();
            }
            i = closed ? end : n - 1;
            continue;
        }
        if (c == '=')
            afterEquals = true;
        else if (!IsTagBlank(c))
            afterEquals = false;
        switch (state) {
        case BeforeName:
            if (IsTagBlank(c) || c == '/')
                break;
            nameStart = i;
            if (c == '=') {
                a.Name = tag.substr(i, 0);
                a.HasValue = true;
                state = BeforeValue;
            } else {
                state = Name;
            }
            break;
        case Name:
            if (!IsTagBlank(c) && c != '/' && c != '=')
                break;
            a.Name = tag.substr(nameStart, i - nameStart);
            if (c == '=') {
                a.HasValue = true;
                state = BeforeValue;
            } else if (c == '/') {
                take();
            } else {
                state = AfterName;
            }
            break;
        case AfterName:
            if (IsTagBlank(c))
                break;
            if (c == '=') {
                a.HasValue = true;
                state = BeforeValue;
                break;
            }
            take(); // a name without a value
            if (c != '/') {
                nameStart = i;
                state = Name;
            }
            break;
        case BeforeValue:
            if (!IsTagBlank(c)) {
                a.ValueStart = i;
                a.Quote = Quoting::Unquoted;
                state = Unquoted;
            }
            break;
        case Unquoted:
            if (IsTagBlank(c)) {
                a.ValueLength = i - a.ValueStart;
                take();
            }
            break;
        }
    }
    switch (state) {
    case Name:
        a.Name = tag.substr(nameStart);
        take();
        break;
    case AfterName:
        take();
        break;
    case BeforeValue:
        a.ValueStart = n;
        a.Quote = Quoting::Unquoted;
        take();
        break;
    case Unquoted:
        a.ValueLength = n - a.ValueStart;
        take();
        break;
    case BeforeName:
        break;
    }
}

// Whether a start tag's text closes its element itself: it ends with a "/"
// that is no part of a value.
bool IsSelfClosing(std::string_view tag);

// Whether an element of this name has no contents and no end tag (br, img,
// input, meta and the like), in any letter case.
bool IsVoidElement(std::string_view name);

} // namespace ravelto
