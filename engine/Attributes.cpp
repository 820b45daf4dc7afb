/*
 * Reads names and the closing "/" from a tag's text without copying it: the name returned is a
 * view into the caller's text and must not outlive it. Letter case is folded for A to Z alone,
 * whatever the locale.
 */
#include "engine/Attributes.h"

namespace ravelto {

bool EqualsNoCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[k])
            return false;
    }
    return true;
}

std::string_view TagNameOf(std::string_view tag) {
    if (tag.starts_with('/'))
        tag.remove_prefix(1);
    std::size_t end = 0;
    while (end < tag.size() && !IsTagBlank(tag[end]) && tag[end] != '/' && tag[end] != '=')
        ++end;
    return tag.substr(0, end);
}

bool IsSelfClosing(std::string_view tag) {
    if (!tag.ends_with('/'))
        return false;
    // The "/" belongs to an unquoted value that reaches it, or to a quoted
    // one that is not closed.
    bool inValue = false;
    // Each attribute overwrites inValue, so the last one decides. In "a href=x/" the value starts
    // at 7 and is 2 long, which reaches the size of 9, so the "/" is the value's.
    ForEachAttribute(tag, [&](const TagAttribute& a) {
        inValue = a.HasValue && (!a.Closed || (a.Quote == Quoting::Unquoted &&
                                               a.ValueStart + a.ValueLength == tag.size()));
    });
    return !inValue;
}

bool IsVoidElement(std::string_view name) {
    for (const std::string_view v :
         {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
          "input", "keygen", "link", "meta", "param", "source", "track", "wbr"})
        if (EqualsNoCase(name, v))
            return true;
    return false;
}

} // namespace ravelto
