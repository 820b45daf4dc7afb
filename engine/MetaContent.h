#pragma once
// Which content values are texts. The content of a meta tag is reading
// matter only where the tag's name (or its Open Graph property) says so: a
// page's description, keywords, author, the titles and descriptions it gives
// to sharing sites. Every other content value tells a browser or a robot what
// to do (a refresh, a security policy, the encoding, the viewport) and is
// never a text: changing it changes what the page does.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ravelto {

// The names whose content is reading matter, in lower case; a name or
// property matches in any letter case.
inline constexpr std::string_view ReadingMetaNames[] = {
    "description",
    "keywords",
    "author",
    "subject",
    "abstract",
    "application-name",
    "apple-mobile-web-app-title",
    "og:title",
    "og:description",
    "og:site_name",
    "og:image:alt",
    "twitter:title",
    "twitter:description",
    "twitter:image:alt",
};

// Whether a tag's text (what stands between "<" and ">") is a meta tag whose
// content is reading matter: it has no http-equiv, and it has a name or a
// property, each of them one of ReadingMetaNames.
bool IsReadingMeta(std::string_view tag);

// Where pos of a template (or a page) stands in the value of a content
// attribute of a meta tag that is not reading matter: that tag's text from
// "<" to ">"; otherwise nothing. Templates made by earlier versions have a
// placeholder there.
std::optional<std::string> BehaviourMetaAround(std::string_view templ, std::size_t pos);

} // namespace ravelto
