#pragma once
// A sentence's tags in XLIFF 1.2: "<c1>queried</c1>" as
// <g id="1" ctype="x-code">queried</g>, "<br3/>" as <x id="3" ctype="lb"/>.
// The ctype tells the tag's name: x-code for c, bold for b, italic for i,
// underlined for u, link for a, lb for br, image for img, x-comment for a
// comment (cm), x-NAME for every other NAME.
#include "engine/InlineTags.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace ravelto {

std::string CtypeOf(std::string_view name);
// The name of a ctype; empty for one that names none.
std::string NameOfCtype(std::string_view ctype);

// Appends sentence (a sentence's text) to element, its texts through
// appendText(element, text), its tags as <g> and <x>.
void AppendSentenceXml(pugi::xml_node element, std::string_view sentence,
                       void (*appendText)(pugi::xml_node, std::string_view));

// Whether element holds a <g> or <x> with an id and a ctype of ours.
bool HoldsSentenceTags(const pugi::xml_node& element);

// The tag a <g> (Open or Close) or <x> (Empty) stands for: "<c1>", "</c1>",
// "<br3/>"; one whose id is no number or whose ctype names nothing gives a
// "<x0>" that no sentence has, for the writer to refuse.
std::string XliffTagSpelling(const pugi::xml_node& element, InlineTag::Kind kind);

} // namespace ravelto
