#include "engine/PageLanguage.h"

#include "engine/Attributes.h"
#include "engine/Lines.h"
#include "engine/Output.h"
#include "engine/Writer.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ravelto {

namespace {

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool All(std::string_view text, bool (*is)(char)) {
    return std::all_of(text.begin(), text.end(), is);
}
bool IsAlnum(char c) {
    return IsAlpha(c) || IsDigit(c);
}

// The subtags of a tag between its hyphens; empty when one is empty, longer
// than 8 characters or holds anything but letters and digits.
std::vector<std::string_view> Subtags(std::string_view code) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t hyphen = std::min(code.find('-', at), code.size());
        const std::string_view part = code.substr(at, hyphen - at);
        if (part.empty() || part.size() > 8 || !All(part, IsAlnum))
            return {};
        parts.push_back(part);
        if (hyphen == code.size())
            return parts;
        at = hyphen + 1;
    }
}

// The tags of the old registry that the grammar does not describe.
bool IsIrregular(std::string_view code) {
    for (const std::string_view tag :
         {"en-gb-oed", "i-ami", "i-bnn", "i-default", "i-enochian", "i-hak", "i-klingon", "i-lux",
          "i-mingo", "i-navajo", "i-pwn", "i-tao", "i-tay", "i-tsu", "sgn-be-fr", "sgn-be-nl",
          "sgn-ch-de"})
        if (EqualsNoCase(code, tag))
            return true;
    return false;
}

// "x" and one subtag or more: a private use, from parts[i] on to the end.
bool IsPrivateUse(const std::vector<std::string_view>& parts, std::size_t i) {
    return i + 1 < parts.size() && EqualsNoCase(parts[i], "x");
}

} // namespace

bool IsLanguageTag(std::string_view code) {
    if (IsIrregular(code))
        return true;
    const std::vector<std::string_view> parts = Subtags(code);
    if (parts.empty())
        return false;
    const std::size_t n = parts.size();
    if (IsPrivateUse(parts, 0))
        return true;
    // The language: 2 or 3 letters with up to three extended ones of 3, or 4
    // to 8 letters.
    const std::string_view language = parts[0];
    if (!All(language, IsAlpha) || language.size() < 2)
        return false;
    std::size_t i = 1;
    if (language.size() <= 3)
        for (int ext = 0; ext < 3 && i < n && parts[i].size() == 3 && All(parts[i], IsAlpha); ++ext)
            ++i;
    if (i < n && parts[i].size() == 4 && All(parts[i], IsAlpha)) // the script
        ++i;
    if (i < n && ((parts[i].size() == 2 && All(parts[i], IsAlpha)) ||
                  (parts[i].size() == 3 && All(parts[i], IsDigit)))) // the region
        ++i;
    while (i < n && (parts[i].size() >= 5 || (parts[i].size() == 4 && IsDigit(parts[i][0]))))
        ++i; // the variants
    // Extensions: a singleton other than "x", then subtags of 2 to 8.
    while (i < n && parts[i].size() == 1 && !EqualsNoCase(parts[i], "x")) {
        std::size_t j = i + 1;
        while (j < n && parts[j].size() >= 2)
            ++j;
        if (j == i + 1)
            return false;
        i = j;
    }
    if (i < n && IsPrivateUse(parts, i))
        return true;
    return i == n;
}

namespace {

// Where the ">" of a tag whose text starts at from stands: the first one
// outside a quoted value (a quote opens one after "=" and blanks); npos.
std::size_t TagEnd(std::string_view page, std::size_t from) {
    bool afterEquals = false;
    for (std::size_t j = from; j < page.size(); ++j) {
        const char c = page[j];
        if (c == '>')
            return j;
        if (c == '=') {
            afterEquals = true;
        } else if ((c == '"' || c == '\'') && afterEquals) {
            j = page.find(c, j + 1);
            if (j == std::string_view::npos)
                return j;
            afterEquals = false;
        } else if (!IsTagSpace(c)) {
            afterEquals = false;
        }
    }
    return std::string_view::npos;
}

// Where the end tag "</name" stands from pos on, in any letter case; npos.
std::size_t EndTagOf(std::string_view page, std::size_t pos, std::string_view name) {
    for (std::size_t at = page.find("</", pos); at != std::string_view::npos;
         at = page.find("</", at + 2))
        if (EqualsNoCase(page.substr(at + 2, name.size()), name))
            return at;
    return std::string_view::npos;
}

// The text of the first <html> start tag: [first, second) of page.
std::optional<std::pair<std::size_t, std::size_t>> FindHtmlTag(std::string_view page) {
    for (std::size_t i = page.find('<'); i != std::string_view::npos; i = page.find('<', i)) {
        if (page.compare(i, 4, "<!--") == 0) {
            const std::size_t close = page.find("-->", i + 4);
            if (close == std::string_view::npos)
                return std::nullopt;
            i = close + 3;
            continue;
        }
        const char next = i + 1 < page.size() ? page[i + 1] : '\0';
        if (!IsAlpha(next)) {
            // An end tag, a declaration or a processing instruction, or a
            // "<" that is text.
            const bool markup = next == '/' || next == '!' || next == '?';
            const std::size_t close = markup ? page.find('>', i + 1) : i;
            if (close == std::string_view::npos)
                return std::nullopt;
            i = close + 1;
            continue;
        }
        const std::size_t end = TagEnd(page, i + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = TagNameOf(page.substr(i + 1, end - i - 1));
        if (EqualsNoCase(name, "html"))
            return std::make_pair(i + 1, end);
        i = end + 1;
        for (const std::string_view raw : {"script", "style", "textarea", "title", "xmp"}) {
            if (EqualsNoCase(name, raw)) {
                i = EndTagOf(page, i, raw);
                if (i == std::string_view::npos)
                    return std::nullopt;
                break;
            }
        }
    }
    return std::nullopt;
}

} // namespace

bool SetPageLanguage(std::string& page, std::string_view code) {
    const auto place = FindHtmlTag(page);
    if (!place)
        return false;
    const std::string_view tag =
        std::string_view(page).substr(place->first, place->second - place->first);
    struct Edit {
        std::size_t At; // in the tag's text
        std::size_t Length;
        std::string Text;
    };
    std::vector<Edit> edits;
    bool hasLang = false;
    const std::string quoted = "\"" + std::string(code) + "\"";
    ForEachAttribute(tag, [&](const TagAttribute& a) {
        const bool lang = EqualsNoCase(a.Name, "lang");
        if (!lang && !EqualsNoCase(a.Name, "xml:lang"))
            return;
        hasLang = hasLang || lang;
        if (a.HasValue) {
            edits.push_back({a.ValueStart, a.ValueLength, std::string(code)});
        } else {
            const auto nameEnd =
                static_cast<std::size_t>(a.Name.data() - tag.data()) + a.Name.size();
            edits.push_back({nameEnd, 0, "=" + quoted});
        }
    });
    if (!hasLang)
        edits.insert(edits.begin(), {TagNameOf(tag).size(), 0, " lang=" + quoted});
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
        page.replace(place->first + edit->At, edit->Length, edit->Text);
    return true;
}

std::optional<std::string> PageLanguageOf(std::string_view page) {
    const auto place = FindHtmlTag(page);
    if (!place)
        return std::nullopt;
    const std::string_view tag = page.substr(place->first, place->second - place->first);
    std::optional<std::string> language;
    ForEachAttribute(tag, [&](const TagAttribute& a) {
        if (!language && EqualsNoCase(a.Name, "lang"))
            language = std::string(a.HasValue ? tag.substr(a.ValueStart, a.ValueLength) : "");
    });
    return language;
}

std::string DeclaredPageLanguage(std::string_view page) {
    const std::optional<std::string> language = PageLanguageOf(page);
    return language && IsLanguageTag(*language) ? *language : std::string();
}

bool SaveWithLanguage(const Document& doc, const std::string& path, std::string_view code) {
    std::string page;
    {
        StringOutput out(page);
        WritePage(doc, out);
    }
    const bool found = SetPageLanguage(page, code);
    WriteFileAtomic(path, PageBytes(page, doc.PageStorage, doc.StorageTail));
    return found;
}

} // namespace ravelto
