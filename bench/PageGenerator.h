#pragma once
// Generated pages for the benchmarks: a head with meta tags, a style sheet and
// a script, then nested sections of headings, paragraphs with inline tags and
// entities, lists, tables, code blocks, comments and images with alt texts.
// The same size always gives the same bytes.
#include <cstddef>
#include <string>

namespace ravelto::bench {

// A page of at least minBytes bytes (a little more: it ends with whole
// sections and the closing tags).
std::string GeneratePage(std::size_t minBytes);

} // namespace ravelto::bench
