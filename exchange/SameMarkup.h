#pragma once
// Whether a page's markup is still that of its template: the page's bytes
// outside its texts against the template's bytes outside its placeholders.
// A page whose markup is its template's has its texts in the same places,
// one per placeholder, whatever they read now.
#include "engine/Document.h"

#include <cstddef>
#include <optional>
#include <string>

namespace ravelto {

// The first place where the two differ: the page's line (from 1) and a short
// piece of each from the tag it stands in or a little before it, in UTF-8,
// on one line; for a page that differs only in its form on disk (saved as
// UTF-8, where it was UTF-16), line 1 and the names of both forms.
struct MarkupDifference {
    std::size_t Line = 1;
    std::string TemplateHas;
    std::string PageHas;
};

// Nothing when the page (as loaded, with the kinds of text of the export)
// has the markup of the template file's bytes. The lang of the <html> tag,
// which apply sets, is not markup here: a template whose lang differs from
// the page's is taken with the page's.
std::optional<MarkupDifference> MarkupDifferenceOf(const Document& doc,
                                                   const std::string& templateBytes);

} // namespace ravelto
