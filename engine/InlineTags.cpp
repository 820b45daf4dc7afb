/*
 * Finds numbered tags such as <b1>, </b1> and <x2/> in a text and checks that a translation
 * carries those of its source. TagAt parses a single tag, ScanTags collects them in text order,
 * and TagFault and NextMissingTag compare the two lists. TagFault reports only the first fault it
 * meets, and its check of the nesting relies on the earlier checks having shown that both texts
 * hold the same tags.
 */
#include "engine/InlineTags.h"

#include "engine/Messages.h"

#include <algorithm>

namespace ravelto {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The tag that begins at text[at] (a '<'), or nothing.
std::optional<InlineTag> TagAt(std::string_view text, std::size_t at) {
    InlineTag tag;
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/') {
        tag.TagKind = InlineTag::Kind::Close;
        ++i;
    }
    // The name is ASCII letters only and ends at the first digit, so <h12> has the name "h" and
    // the number 12.
    const std::size_t nameBegin = i;
    while (i < text.size() && IsLetter(text[i]))
        ++i;
    if (i == nameBegin)
        return std::nullopt;
    tag.Name = std::string(text.substr(nameBegin, i - nameBegin));
    const std::size_t numberBegin = i;
    // A number of more than nine digits is no tag number of ours.
    while (i < text.size() && IsDigit(text[i]) && i - numberBegin < 9)
        tag.Number = tag.Number * 10 + static_cast<unsigned long>(text[i++] - '0');
    // Refuses a missing number and a leading zero: <b>, <b0> and <b01> are no tags. Each number
    // thus has one spelling, which Spelling gives back exactly.
    if (i == numberBegin || text[numberBegin] == '0')
        return std::nullopt;
    // Only an opening tag can turn into an empty one; in </b1/> the second slash is left for the
    // next test, which refuses it.
    if (i < text.size() && text[i] == '/' && tag.TagKind == InlineTag::Kind::Open) {
        tag.TagKind = InlineTag::Kind::Empty;
        ++i;
    }
    // A tenth digit also ends up here, since the loop above stops after nine.
    if (i >= text.size() || text[i] != '>')
        return std::nullopt;
    tag.Begin = at;
    // One past the '>', where ScanTags goes on searching.
    tag.End = i + 1;
    return tag;
}

bool Has(const std::vector<InlineTag>& tags, const InlineTag& tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Turns a byte offset into a position counted from 1: in "ä<" as UTF-8 the < is at byte 2, one
// character comes before it, and the result is "2".
std::string CharacterNumber(std::string_view text, std::size_t byte) {
    // Counted in characters, as the user sees them: UTF-8 continuation bytes
    // are not counted.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++characters;
    return std::to_string(characters + 1);
}

} // namespace

std::string InlineTag::Spelling() const {
    const std::string number = std::to_string(Number);
    switch (TagKind) {
    case Kind::Open:
        return "<" + Name + number + ">";
    case Kind::Close:
        return "</" + Name + number + ">";
    case Kind::Empty:
        return "<" + Name + number + "/>";
    }
    return std::string();
}

TagScan ScanTags(std::string_view text) {
    TagScan scan;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        const std::optional<InlineTag> tag = TagAt(text, at);
        if (!tag) {
            if (!scan.StrayAt)
                scan.StrayAt = at;
            // Steps over the '<' alone, so that a tag right behind it is still found: "<<b1>"
            // gives a stray at 0 and a tag at 1.
            ++at;
            continue;
        }
        at = tag->End;
        scan.Tags.push_back(*tag);
    }
    return scan;
}

std::optional<std::string> TagFault(std::string_view source, std::string_view translation) {
    // Stray '<' characters in the source are ignored; only those of the translation are reported.
    const std::vector<InlineTag> wanted = ScanTags(source).Tags;
    const TagScan given = ScanTags(translation);
    if (given.StrayAt)
        return Say("the < at character %d begins no tag (a < of the text is written &lt;)",
                   {CharacterNumber(translation, *given.StrayAt)});
    for (std::size_t i = 0; i < given.Tags.size(); ++i) {
        const InlineTag& tag = given.Tags[i];
        if (!Has(wanted, tag))
            return Say("%s is not in the original", {tag.Spelling()});
        // Searches only behind position i, so a tag does not match itself.
        if (std::find(given.Tags.begin() + static_cast<std::ptrdiff_t>(i) + 1, given.Tags.end(),
                      tag) != given.Tags.end())
            return Say("%s stands twice", {tag.Spelling()});
    }
    for (const InlineTag& tag : wanted)
        if (!Has(given.Tags, tag))
            return Say("%s is missing", {tag.Spelling()});
    // Every tag once: now the order. Open tags wait on a stack for their
    // closing ones.
    std::vector<const InlineTag*> open;
    for (const InlineTag& tag : given.Tags) {
        if (tag.TagKind == InlineTag::Kind::Open) {
            // The pointers stay valid because given is constant and its vector never reallocates.
            open.push_back(&tag);
            continue;
        }
        if (tag.TagKind != InlineTag::Kind::Close)
            continue;
        // The closing tag is recast as its opening one, so that == can find the partner on the
        // stack.
        InlineTag opening = tag;
        opening.TagKind = InlineTag::Kind::Open;
        // The whole stack is searched, not just its top, to tell a tag that is not open from one
        // that is open but not innermost.
        const auto match = std::find_if(open.begin(), open.end(),
                                        [&](const InlineTag* o) { return *o == opening; });
        if (match == open.end())
            return Say("%s closes before %s opens", {tag.Spelling(), opening.Spelling()});
        // In <a1><b2></a1></b2> the first closing tag finds <a1> below <b2>, so these two are
        // reported as crossing.
        if (match != open.end() - 1)
            return Say("%s and %s cross", {opening.Spelling(), open.back()->Spelling()});
        open.pop_back();
    }
    // Tags still open here are no fault: both texts hold the same tags, so the source does not
    // close them either.
    return std::nullopt;
}

// Goes by the order of the source, so adding the returned tag and calling again yields the next
// one, until nothing is missing.
std::optional<std::string> NextMissingTag(std::string_view source, std::string_view translation) {
    const std::vector<InlineTag> given = ScanTags(translation).Tags;
    for (const InlineTag& tag : ScanTags(source).Tags)
        if (!Has(given, tag))
            return tag.Spelling();
    return std::nullopt;
}

} // namespace ravelto
