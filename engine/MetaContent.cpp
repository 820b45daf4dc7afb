#include "engine/MetaContent.h"

#include "engine/Attributes.h"

namespace ravelto {

namespace {

bool IsReadingMetaName(std::string_view name) {
    for (const std::string_view reading : ReadingMetaNames)
        if (EqualsNoCase(name, reading))
            return true;
    return false;
}

// Whether an attribute's name is "content" or ends with it, in any letter
// case, as the scanner once found content values.
bool NamesContent(std::string_view name) {
    constexpr std::string_view content = "content";
    return name.size() >= content.size() &&
           EqualsNoCase(name.substr(name.size() - content.size()), content);
}

// Where the tag whose text starts at templ[start] ends: its ">", the quotes
// read as the scanner reads them (after "=" and blanks); npos if none.
std::size_t TagEnd(std::string_view templ, std::size_t start) {
    bool afterEquals = false;
    for (std::size_t i = start; i < templ.size(); ++i) {
        const char c = templ[i];
        if ((c == '"' || c == '\'') && afterEquals) {
            const std::size_t close = templ.find(c, i + 1);
            if (close == std::string_view::npos)
                return std::string_view::npos;
            i = close;
            afterEquals = false;
            continue;
        }
        if (c == '>')
            return i;
        if (c == '=')
            afterEquals = true;
        else if (!IsTagSpace(c))
            afterEquals = false;
    }
    return std::string_view::npos;
}

// Whether text starts with the name "meta" (any letter case) and a blank
// of markup or the tag's end.
bool StartsMeta(std::string_view text) {
    return text.size() > 4 && EqualsNoCase(text.substr(0, 4), "meta") &&
           (IsTagSpace(text[4]) || text[4] == '/' || text[4] == '>');
}

} // namespace

bool IsReadingMeta(std::string_view tag) {
    if (!EqualsNoCase(TagNameOf(tag), "meta") || tag.starts_with('/'))
        return false;
    bool named = false;
    bool reading = true;
    ForEachAttribute(tag, [&](const TagAttribute& a) {
        if (EqualsNoCase(a.Name, "http-equiv")) {
            reading = false;
        } else if (EqualsNoCase(a.Name, "name") || EqualsNoCase(a.Name, "property")) {
            named = true;
            if (!a.HasValue || !IsReadingMetaName(tag.substr(a.ValueStart, a.ValueLength)))
                reading = false;
        }
    });
    return named && reading;
}

std::optional<std::string> BehaviourMetaAround(std::string_view templ, std::size_t pos) {
    // The tag that holds pos begins at the last "<" before it: a meta tag's
    // values hold none.
    const std::size_t open = templ.rfind('<', pos);
    if (open == std::string_view::npos || !StartsMeta(templ.substr(open + 1)))
        return std::nullopt;
    const std::size_t end = TagEnd(templ, open + 1);
    if (end == std::string_view::npos || end < pos)
        return std::nullopt;
    // The tag's text as the scanner reads it, its lines joined with blanks.
    std::string tag(templ.substr(open + 1, end - open - 1));
    for (char& c : tag)
        if (c == '\n' || c == '\r')
            c = ' ';
    const std::size_t at = pos - open - 1;
    bool inContent = false;
    ForEachAttribute(tag, [&](const TagAttribute& a) {
        if (a.HasValue && a.ValueStart <= at && at <= a.ValueStart + a.ValueLength &&
            NamesContent(a.Name))
            inContent = true;
    });
    if (!inContent || IsReadingMeta(tag))
        return std::nullopt;
    return std::string(templ.substr(open, end + 1 - open));
}

} // namespace ravelto
