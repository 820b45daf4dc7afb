#pragma once
// The page's own bytes in a template file. A combine finds each placeholder
// "%_N_%" by its text, so the page's own text must never read as one, not
// even together with a placeholder beside it ("%_0_%" then the page's
// "_1_%"). Every "%_" in a template therefore begins a placeholder: where
// the page holds a "%" before "_" (or before the mark itself), the mark
// byte 0x01 is written after that "%", and a combine drops every mark that
// follows a "%". Templates written before held no marks (a "%" followed by
// the byte 0x01 stands in no page worth the name), so they combine as they
// always did.
#include "engine/Output.h"

#include <string_view>

namespace ravelto {

inline constexpr char TemplateMark = '\x01';

// The page's bytes, marked: afterPlaceholder tells that a placeholder (which
// ends with "%") was written right before them.
void AppendTemplateText(Output& out, std::string_view page, bool afterPlaceholder);

// The page's bytes again from a template's: every mark that follows a "%"
// dropped; afterPercent tells that the byte before them was a "%".
void AppendPageText(Output& out, std::string_view templ, bool afterPercent);

} // namespace ravelto
