#include "engine/PageShows.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace ravelto {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the tag at page[at] ("<" there) is the start tag (or, with end,
// the end tag) of the element name: the name, then the tag's end, a blank
// or "/".
bool TagIs(std::string_view page, std::size_t at, std::string_view name, bool end) {
    std::size_t i = at + 1;
    if (end) {
        if (i >= page.size() || page[i] != '/')
            return false;
        ++i;
    }
    if (page.size() - i < name.size())
        return false;
    for (std::size_t n = 0; n < name.size(); ++n)
        if (Lower(page[i + n]) != name[n])
            return false;
    i += name.size();
    if (i == page.size())
        return true;
    const char c = page[i];
    return c == '>' || c == '/' || static_cast<unsigned char>(c) <= 32;
}

// Where the end tag of name starts at or after from, or the page's end.
std::size_t EndTagOf(std::string_view page, std::size_t from, std::string_view name) {
    for (std::size_t at = page.find('<', from); at != std::string_view::npos;
         at = page.find('<', at + 1))
        if (TagIs(page, at, name, true))
            return at;
    return page.size();
}

// The stretches of the page whose texts no reader sees: [begin, end) each, in
// the page's order. Comments and the contents of scripts and style sheets
// are passed over, so that a tag written there opens nothing.
std::vector<std::pair<std::size_t, std::size_t>> UnshownStretches(std::string_view page) {
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    std::size_t at = page.find('<');
    while (at != std::string_view::npos) {
        std::size_t next = at + 1;
        if (page.substr(at, 4) == "<!--") {
            const std::size_t close = page.find("-->", at + 4);
            next = close == std::string_view::npos ? page.size() : close + 3;
        } else if (TagIs(page, at, "script", false) || TagIs(page, at, "style", false)) {
            next = EndTagOf(page, at + 1, TagIs(page, at, "script", false) ? "script" : "style");
        } else {
            for (const std::string_view name :
                 {std::string_view("title"), std::string_view("noscript"),
                  std::string_view("template")}) {
                if (!TagIs(page, at, name, false))
                    continue;
                const std::size_t end = EndTagOf(page, at + 1, name);
                stretches.emplace_back(at, end);
                next = end;
                break;
            }
        }
        at = next < page.size() ? page.find('<', next) : std::string_view::npos;
    }
    return stretches;
}

} // namespace

std::vector<bool> TextsNotShown(const Document& doc) {
    std::vector<bool> notShown(doc.TextItems.size(), false);
    const auto stretches = UnshownStretches(doc.Source);
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k) {
        const TTextItem& item = doc.TextItems[k];
        if (item.IsImage)
            continue;
        if (item.IsContent || item.IsAttribute || item.IsBehaviour) {
            notShown[k] = true;
            continue;
        }
        if (!item.Placed())
            continue;
        const std::size_t begin = item.Begin;
        // The last stretch that starts before the text; stretches do not overlap.
        auto stretch =
            std::upper_bound(stretches.begin(), stretches.end(), begin,
                             [](std::size_t at, const std::pair<std::size_t, std::size_t>& p) {
                                 return at < p.first;
                             });
        if (stretch != stretches.begin() && begin < std::prev(stretch)->second)
            notShown[k] = true;
    }
    return notShown;
}

} // namespace ravelto
