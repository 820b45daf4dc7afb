#pragma once
// A text of the page in Apertium's stream format and back. The stream's
// special characters are escaped with a backslash; what the pipeline must
// pass through untouched goes into superblanks ("[...]"), which every
// program of a pair copies in their order: the inline-tag placeholders of a
// sentence (<c1>, </c1>, <br2/>), entity references (&lt;, &#8212;) and the
// characters *, #, @ and ~, which the programs would otherwise take for
// their own marks. In the answer, then, an unescaped *, # or @ is a mark
// (an unknown word, one that could not be generated, one without a
// translation) and is dropped.
#include <string>
#include <string_view>

namespace ravelto::mt {

// text as a request for the pipeline, without the NUL that ends it.
std::string ToStream(std::string_view text);

// The text of an answer: escapes undone, superblanks' contents back in
// their place, marks removed. Every tag of source that the answer lost is
// put at its end, one it doubled kept once, so that the tags of the result
// are those of source; a run of blanks is one blank unless source has one.
std::string FromStream(std::string_view answer, std::string_view source);

} // namespace ravelto::mt
