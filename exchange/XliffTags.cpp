/*
 * Translates between the inline tags of a sentence and the <g> and <x> elements of an XLIFF
 * document. One table of names serves both directions, so a tag that is written out is recognised
 * when read. Writing walks the sentence's pieces with a stack of open elements; reading first asks
 * whether an element holds such tags, then spells each one back as sentence text.
 */
#include "exchange/XliffTags.h"

#include "engine/Sentences.h"

#include <cstring>
#include <utility>
#include <vector>

namespace ravelto {

namespace {

constexpr std::pair<std::string_view, std::string_view> ctypes[] = {
    {"a", "link"},   {"b", "bold"},    {"br", "lb"},        {"c", "x-code"},
    {"i", "italic"}, {"img", "image"}, {"cm", "x-comment"}, {"u", "underlined"},
};

// Drops a namespace prefix, so "xlf:g" is treated like "g".
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool AllLetters(std::string_view text) {
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return !text.empty();
}

} // namespace

std::string CtypeOf(std::string_view name) {
    for (const auto& [tag, ctype] : ctypes)
        if (tag == name)
            return std::string(ctype);
    std::string ctype = "x-";
    ctype.append(name);
    return ctype;
}

std::string NameOfCtype(std::string_view ctype) {
    for (const auto& [tag, type] : ctypes)
        if (type == ctype)
            return std::string(tag);
    // The table is searched first, so "x-code" gives "c", not "code". A bare "x-" and
    // "x-ravelto-control" both give an empty name, as the rest must be letters only and not empty.
    if (ctype.starts_with("x-") && AllLetters(ctype.substr(2)))
        return std::string(ctype.substr(2));
    return {};
}

void AppendSentenceXml(pugi::xml_node element, std::string_view sentence,
                       void (*appendText)(pugi::xml_node, std::string_view)) {
    // The innermost open element is last. The caller's element stays at the bottom and is never
    // popped.
    std::vector<pugi::xml_node> open{element};
    // Text before, between and after the tags, empty where there is none,
    // keeps the indenting writer from putting blanks around them.
    bool textLast = false;
    const auto text = [&](std::string_view t) {
        if (t.empty())
            open.back().append_child(pugi::node_pcdata);
        else
            appendText(open.back(), t);
        textLast = true;
    };
    for (const SentencePiece& piece : SentencePieces(sentence)) {
        if (!piece.IsTag) {
            text(piece.Text);
            continue;
        }
        // For adjacent tags such as "<b1><i2>" this puts an empty text between them.
        if (!textLast)
            text({});
        const InlineTag& tag = piece.Tag;
        textLast = false;
        if (tag.TagKind == InlineTag::Kind::Close) {
            // A closing tag ends the innermost <g> whatever its name or number; with none open it
            // is dropped.
            if (open.size() > 1)
                open.pop_back();
            continue;
        }
        pugi::xml_node node =
            open.back().append_child(tag.TagKind == InlineTag::Kind::Open ? "g" : "x");
        node.append_attribute("id") = std::to_string(tag.Number).c_str();
        node.append_attribute("ctype") = CtypeOf(tag.Name).c_str();
        if (tag.TagKind == InlineTag::Kind::Open)
            open.push_back(node);
    }
    if (!textLast)
        text({});
}

bool HoldsSentenceTags(const pugi::xml_node& element) {
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = LocalName(child);
        if ((name == "g" || name == "x") && child.attribute("id") &&
            !NameOfCtype(child.attribute("ctype").value()).empty())
            return true;
        // A <g> that is not ours may still wrap one that is, so the search goes down into it.
        if (name == "g" && HoldsSentenceTags(child))
            return true;
    }
    return false;
}

std::string XliffTagSpelling(const pugi::xml_node& element, InlineTag::Kind kind) {
    InlineTag tag;
    tag.TagKind = kind;
    tag.Name = NameOfCtype(element.attribute("ctype").value());
    const char* id = element.attribute("id").value();
    const std::size_t length = std::strlen(id);
    // At most nine digits, so the value fits even a 32-bit unsigned long; a leading zero is
    // refused, and with it "0" itself.
    bool number = length > 0 && length < 10 && id[0] != '0';
    for (std::size_t i = 0; number && i < length; ++i) {
        if (id[i] < '0' || id[i] > '9')
            number = false;
        else
            tag.Number = tag.Number * 10 + static_cast<unsigned long>(id[i] - '0');
    }
    if (tag.Name.empty() || !number) {
        // An id such as "12a" fails only after its digits were added up, so the number is reset
        // too.
        tag.Name.clear();
        tag.Name.push_back('x');
        tag.Number = 0;
    }
    return tag.Spelling();
}

} // namespace ravelto
