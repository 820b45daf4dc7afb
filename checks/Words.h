#pragma once
// Where a text holds words to check, and where it holds what is no prose:
// inline-tag placeholders ("<c1>", "</c1>", "<br3/>"), the placeholders of
// program messages ("%s", "%1$d", "{0}", "$HOME", "&amp;"), URLs, e-mail
// addresses, file names and `code`.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

struct Stretch {
    enum class Kind { Tag, Placeholder, Url, Email, FileName, Code, Word };
    Kind What = Kind::Word;
    std::size_t Begin = 0; // bytes of the UTF-8 text
    std::size_t End = 0;
    bool operator==(const Stretch&) const = default;
};

// The stretches of text that are no prose, in order, none overlapping.
std::vector<Stretch> NoProse(std::string_view text);

// The words a speller checks, in order: runs of letters (an apostrophe
// inside one belongs to it) outside what NoProse finds, but for single
// letters, runs that hold digits or "_" (names in code, "MP3"), words in
// capitals ("FILE", "NASA") and words of mixed case ("iPhone",
// "GtkWidget"). A hyphen parts words; a command's options ("-v", "--all")
// count as code.
std::vector<Stretch> WordsToCheck(std::string_view text);

// The URLs and e-mail addresses of text, as they are written.
std::vector<std::string> AddressesIn(std::string_view text);

} // namespace ravelto
