/*
 * Escapes page bytes for a template and undoes it in one forward scan each, copying the stretches
 * between marks whole.
 */
#include "engine/TemplateText.h"

namespace ravelto {

namespace {

// The mark counts too: a page's own "%" and 0x01 would otherwise lose the 0x01 when combined.
bool NeedsMark(char next) {
    return next == '_' || next == TemplateMark;
}

} // namespace

void AppendTemplateText(Output& out, std::string_view page, bool afterPlaceholder) {
    if (afterPlaceholder && !page.empty() && NeedsMark(page.front()))
        out.Append(TemplateMark);
    std::size_t from = 0;
    for (std::size_t at = page.find('%'); at != std::string_view::npos;
         at = page.find('%', at + 1)) {
        if (at + 1 < page.size() && NeedsMark(page[at + 1])) {
            // The "%" goes out with this stretch, so "5%_1" becomes "5%", mark, "_1".
            out.Append(page.substr(from, at + 1 - from));
            out.Append(TemplateMark);
            from = at + 1;
        }
    }
    out.Append(page.substr(from));
}

void AppendPageText(Output& out, std::string_view templ, bool afterPercent) {
    std::size_t from = 0;
    if (afterPercent && !templ.empty() && templ.front() == TemplateMark)
        from = 1;
    for (std::size_t at = templ.find('%', from); at != std::string_view::npos;
         at = templ.find('%', at + 1)) {
        if (at + 1 < templ.size() && templ[at + 1] == TemplateMark) {
            out.Append(templ.substr(from, at + 1 - from));
            // Skips one mark only, so a second 0x01 after it is kept as the page's own.
            from = at + 2;
            ++at; // the mark is no "%"
        }
    }
    out.Append(templ.substr(from));
}

} // namespace ravelto
