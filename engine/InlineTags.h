#pragma once
// A sentence's text holds its inline markup as numbered tags: "<c1>" and
// "</c1>" around the words of an element, "<br3/>" for an element with no
// text. NAME is letters naming the element, k its number in the sentence. A
// "<" that is text stands as "&lt;", so every "<" of such a text begins a tag.
// The page's own bytes of each tag stay in the page; the translator may move
// the tags but not lose, add, double or cross them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

struct InlineTag {
    enum class Kind { Open, Close, Empty };
    Kind TagKind = Kind::Open;
    std::string Name;         // the letters
    unsigned long Number = 0; // k
    std::size_t Begin = 0;    // where the tag stands in the text, in bytes
    std::size_t End = 0;

    // The tag as it is written: "<c1>", "</c1>", "<br3/>".
    std::string Spelling() const;
    bool operator==(const InlineTag& other) const {
        return TagKind == other.TagKind && Name == other.Name && Number == other.Number;
    }
};

struct TagScan {
    std::vector<InlineTag> Tags;
    // The byte offset of the first "<" that begins no tag, if there is one.
    std::optional<std::size_t> StrayAt;
};

// The tags of text in their order.
TagScan ScanTags(std::string_view text);

// Why the tags of translation are not those of source, in the message
// language ("<c1> is missing"), or nothing when they are: every tag of the
// source once, none other, each closing tag after its opening one, no two
// crossing.
std::optional<std::string> TagFault(std::string_view source, std::string_view translation);

// The first tag of source, in its order, that translation lacks (what a key
// of the window inserts next), or nothing when it lacks none.
std::optional<std::string> NextMissingTag(std::string_view source, std::string_view translation);

} // namespace ravelto
