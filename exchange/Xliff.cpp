#include "exchange/Xliff.h"

#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"
#include "engine/Output.h"
#include "engine/Sentences.h"
#include "exchange/Holdable.h"
#include "exchange/XliffTags.h"
#include "exchange/XliffWriter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <pugixml.hpp>
#include <unordered_map>
#include <utility>

namespace ravelto {

namespace {

constexpr const char* XliffNamespace = "urn:oasis:names:tc:xliff:document:1.2";

class OutputWriter final : public pugi::xml_writer {
public:
    explicit OutputWriter(Output& out) : out_(out) {}
    void write(const void* data, std::size_t size) override {
        out_.Append(std::string_view(static_cast<const char*>(data), size));
    }

private:
    Output& out_;
};

// The 1-based lines of byte offsets into the file, counted on from the
// offset asked for before (units come in the file's order).
class LineCounter {
public:
    explicit LineCounter(std::string_view bytes) : bytes_(bytes) {}
    std::size_t LineAt(std::ptrdiff_t offset) {
        const std::size_t to =
            std::min(bytes_.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
        if (to < at_) {
            at_ = 0;
            line_ = 1;
        }
        line_ += static_cast<std::size_t>(
            std::count(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
        at_ = to;
        return line_;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

// A character XML 1.0 cannot hold (the C0 controls but tab, line feed and
// carriage return; U+FFFE and U+FFFF) stands in a text as a placeholder
// element whose native code is the character's reference, which
// translation tools show as a tag and copy into the target:
// <ph id="1" ctype="x-ravelto-control">&amp;#1;</ph>.
constexpr const char* ControlType = "x-ravelto-control";

// How many bytes of the character at text[at] XML cannot hold; 0 where it
// can. A carriage return is one too: XML reads it as a line feed.
std::size_t NoXmlAt(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 && c != '\t' && c != '\n')
        return 1;
    if (c == 0xEF && (text.substr(at, 3) == "\xEF\xBF\xBE" || text.substr(at, 3) == "\xEF\xBF\xBF"))
        return 3;
    return 0;
}

void AppendXmlText(pugi::xml_node element, std::string_view text) {
    if (text.empty()) {
        element.text() = "";
        return;
    }
    // Text before, between and after the placeholders, empty where there is
    // none, keeps the indenting writer from putting blanks around them.
    std::size_t ids = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t size = NoXmlAt(text, i);
        if (size == 0)
            continue;
        element.append_child(pugi::node_pcdata)
            .set_value(std::string(text.substr(at, i - at)).c_str());
        const auto c = static_cast<unsigned char>(text[i]);
        const unsigned code = size == 1 ? c : (text[i + 2] == '\xBE' ? 0xFFFEu : 0xFFFFu);
        pugi::xml_node ph = element.append_child("ph");
        ph.append_attribute("id") = std::to_string(++ids).c_str();
        ph.append_attribute("ctype") = ControlType;
        ph.text() = ("&#" + std::to_string(code) + ";").c_str();
        i += size - 1;
        at = i + 1;
    }
    element.append_child(pugi::node_pcdata).set_value(std::string(text.substr(at)).c_str());
}

// The local name of an element, without its prefix.
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element && LocalName(child) == name)
            return child;
    return {};
}

// How deep <group> elements below <body>, and inline elements inside a
// <source> or <target>, may nest. Files the program writes have no groups
// and no inline elements; translation tools nest a few levels.
constexpr std::size_t MaxDepth = 64;

// Reads the file's nodes; every walk over the tree is a loop that keeps
// its depth, never a recursion, so that no nesting can exhaust the stack.
class Reader {
public:
    Reader(std::string_view bytes, const std::string& path) : path_(path), lines_(bytes) {}

    [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) {
        Fail(node.offset_debug(), what);
    }
    [[noreturn]] void Fail(std::ptrdiff_t offset, const std::string& what) {
        throw Error(path_ + ":" + std::to_string(lines_.LineAt(offset)) + ": " + what);
    }
    std::size_t LineOf(const pugi::xml_node& node) { return lines_.LineAt(node.offset_debug()); }

    // The characters of raw XML text (the parser leaves references as they
    // stand): the five named entities and character references decoded,
    // anything else that starts with "&" kept as it is. A reference to no
    // character (&#0;, a surrogate, beyond U+10FFFF) is refused.
    std::string Decoded(std::string_view raw, const pugi::xml_node& node) {
        std::string text;
        text.reserve(raw.size());
        for (std::size_t at = 0; at < raw.size();) {
            const std::size_t amp = raw.find('&', at);
            text.append(raw.substr(at, amp - at));
            if (amp == std::string_view::npos)
                break;
            // A reference's name is letters, digits and "#" up to the ";"; the
            // search stops at anything else, so that a text of many "&" is
            // read in one pass.
            std::size_t semicolon = amp + 1;
            while (semicolon < raw.size() &&
                   (std::isalnum(static_cast<unsigned char>(raw[semicolon])) != 0 ||
                    raw[semicolon] == '#'))
                ++semicolon;
            const std::string_view name = semicolon < raw.size() && raw[semicolon] == ';'
                                              ? raw.substr(amp + 1, semicolon - amp - 1)
                                              : std::string_view();
            at = amp + 1;
            if (name.size() > 1 && name[0] == '#') {
                const bool hex = name[1] == 'x';
                const std::string_view digits = name.substr(hex ? 2 : 1);
                std::uint32_t code = 0;
                const auto [stop, error] = std::from_chars(
                    digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
                if (digits.empty() || stop != digits.data() + digits.size() ||
                    (error != std::errc() && error != std::errc::result_out_of_range)) {
                    text += '&';
                    continue;
                }
                if (error != std::errc() || code == 0 || code > 0x10FFFF ||
                    (code >= 0xD800 && code <= 0xDFFF))
                    Fail(node, Say("&%s; is no character", {std::string(name)}));
                AppendUtf8(text, code);
                at = semicolon + 1;
                continue;
            }
            static constexpr std::pair<std::string_view, char> Named[] = {
                {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
            char named = '&';
            for (const auto& [entity, c] : Named)
                if (name == entity)
                    named = c;
            text += named;
            if (named != '&' || name == "amp")
                at = semicolon + 1;
        }
        return text;
    }

    std::string Attribute(const pugi::xml_node& node, const char* name) {
        return Decoded(node.attribute(name).value(), node);
    }

    // The character a placeholder of ours stands for (see ControlType).
    std::string ControlOf(const pugi::xml_node& ph) {
        std::string native;
        for (const pugi::xml_node& child : ph.children())
            if (child.type() == pugi::node_pcdata)
                native += Decoded(child.value(), child);
        std::uint32_t code = 0;
        const char* digits = native.data() + 2;
        const char* end = native.data() + native.size() - 1;
        const bool form = native.size() > 3 && native.starts_with("&#") && native.ends_with(";");
        if (!form || std::from_chars(digits, end, code).ptr != end ||
            (code >= 0x20 && code != 0xFFFE && code != 0xFFFF) || code == '\t' || code == '\n')
            Fail(ph, Say("<ph ctype=\"%s\"> holds \"%s\", which is no reference to a character "
                         "that XML cannot hold",
                         {std::string(ControlType), native}));
        std::string text;
        AppendUtf8(text, code);
        return text;
    }

    // A sentence's text from an element that holds its tags as <g> and
    // <x> (XliffTags.h), its other inline elements' texts as they stand.
    std::string SentenceOf(const pugi::xml_node& element) {
        std::string text;
        std::vector<std::string> closing; // of the open <g> elements
        for (pugi::xml_node node = element.first_child(); node;) {
            if (node.type() == pugi::node_pcdata)
                text += SentenceTextOf(Decoded(node.value(), node));
            else if (node.type() == pugi::node_cdata)
                text += SentenceTextOf(node.value());
            const std::string_view name =
                node.type() == pugi::node_element ? LocalName(node) : std::string_view();
            bool enter = node.type() == pugi::node_element && node.first_child();
            if (name == "ph" && std::string_view(node.attribute("ctype").value()) == ControlType) {
                text += ControlOf(node);
                enter = false;
            } else if (name == "x") {
                text += XliffTagSpelling(node, InlineTag::Kind::Empty);
                enter = false;
            }
            if (enter) {
                if (closing.size() + 1 > MaxDepth) {
                    std::string what = "<";
                    what.append(node.name()).append("> inside <").append(element.name());
                    what.append("> is nested deeper than ").append(std::to_string(MaxDepth));
                    Fail(node, what.append(" levels"));
                }
                closing.emplace_back();
                if (name == "g") {
                    text.append(XliffTagSpelling(node, InlineTag::Kind::Open));
                    closing.back() = XliffTagSpelling(node, InlineTag::Kind::Close);
                }
                node = node.first_child();
                continue;
            }
            if (name == "g") { // empty
                text.append(XliffTagSpelling(node, InlineTag::Kind::Open));
                text.append(XliffTagSpelling(node, InlineTag::Kind::Close));
            }
            while (node && !node.next_sibling()) {
                node = node.parent();
                if (!node || node == element)
                    return text;
                text += closing.back();
                closing.pop_back();
            }
            node = node.next_sibling();
        }
        return text;
    }

    // Every character of the element, inline elements' texts too; plain,
    // where given, takes them without those our placeholders stand for.
    std::string TextOf(const pugi::xml_node& element, std::string* plain = nullptr) {
        std::string text;
        std::size_t depth = 0; // of node below element
        for (pugi::xml_node node = element.first_child(); node;) {
            std::string part;
            if (node.type() == pugi::node_pcdata)
                part = Decoded(node.value(), node);
            else if (node.type() == pugi::node_cdata)
                part = node.value();
            text += part;
            if (plain)
                *plain += part;
            if (node.type() == pugi::node_element && LocalName(node) == "ph" &&
                std::string_view(node.attribute("ctype").value()) == ControlType) {
                text += ControlOf(node);
                node = Next(node, element, depth);
                continue;
            }
            if (node.type() == pugi::node_element && node.first_child()) {
                if (++depth > MaxDepth)
                    Fail(node, Say("<%s> inside <%s> is nested deeper than %d levels",
                                   {std::string(node.name()), std::string(element.name()),
                                    std::to_string(MaxDepth)}));
                node = node.first_child();
                continue;
            }
            node = Next(node, element, depth);
        }
        return text;
    }

    // The <trans-unit> elements below body, in the file's order, however
    // the <group> elements between hold them.
    std::vector<pugi::xml_node> UnitsBelow(const pugi::xml_node& body) {
        std::vector<pugi::xml_node> units;
        std::size_t depth = 0;
        for (pugi::xml_node node = body.first_child(); node;) {
            if (node.type() == pugi::node_element) {
                if (LocalName(node) == "trans-unit") {
                    units.push_back(node);
                } else if (node.first_child()) {
                    if (++depth > MaxDepth)
                        Fail(node, Say("<%s> is nested deeper than %d levels",
                                       {std::string(node.name()), std::to_string(MaxDepth)}));
                    node = node.first_child();
                    continue;
                }
            }
            node = Next(node, body, depth);
        }
        return units;
    }

private:
    // The node after node in document order that is not inside it, below
    // top; none at the end. depth goes down with every level climbed.
    static pugi::xml_node Next(pugi::xml_node node, const pugi::xml_node& top, std::size_t& depth) {
        while (!node.next_sibling()) {
            node = node.parent();
            if (!node || node == top)
                return {};
            --depth;
        }
        return node.next_sibling();
    }

    const std::string& path_;
    LineCounter lines_;
};

} // namespace

void WriteXliff(const std::vector<ExchangePage>& pages, const std::string& sourceLanguage,
                const std::string& targetLanguage, Output& out, int tagMask) {
    WriteXliffPages(pages, sourceLanguage, targetLanguage, out, tagMask, RAVELTO_VERSION);
}

void WriteXliffByLibrary(const std::vector<ExchangePage>& pages, const std::string& sourceLanguage,
                         const std::string& targetLanguage, Output& out, int tagMask) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node xliff = doc.append_child("xliff");
    xliff.append_attribute("version") = "1.2";
    xliff.append_attribute("xmlns") = XliffNamespace;
    for (const ExchangePage& page : pages) {
        pugi::xml_node file = xliff.append_child("file");
        file.append_attribute("original") = page.Path.c_str();
        file.append_attribute("datatype") = "html";
        file.append_attribute("source-language") = sourceLanguage.c_str();
        if (!targetLanguage.empty())
            file.append_attribute("target-language") = targetLanguage.c_str();
        file.append_child("header").append_child("tool").append_attribute("tool-id") = "ravelto";
        file.child("header").child("tool").append_attribute("tool-name") = "Ravelto";
        file.child("header").child("tool").append_attribute("tool-version") = RAVELTO_VERSION;
        pugi::xml_node group = file.child("header").append_child("prop-group");
        group.append_attribute("name") = "ravelto";
        if (tagMask >= 0) {
            pugi::xml_node prop = group.append_child("prop");
            prop.append_attribute("prop-type") = "tags";
            prop.text() = std::to_string(tagMask).c_str();
        }
        // The sources are the texts as a reader sees them (earlier files held
        // the items' own texts).
        pugi::xml_node references = group.append_child("prop");
        references.append_attribute("prop-type") = "references";
        references.text() = "decoded";
        pugi::xml_node body = file.append_child("body");
        for (const ExchangeItem& item : page.Items) {
            pugi::xml_node unit = body.append_child("trans-unit");
            unit.append_attribute("id") = std::to_string(item.Number).c_str();
            if (item.IsPreformatted)
                unit.append_attribute("xml:space") = "preserve";
            if (item.IsSentence)
                AppendSentenceXml(unit.append_child("source"), item.Source, AppendXmlText);
            else
                AppendXmlText(unit.append_child("source"), item.Source);
            if (item.IsImage)
                unit.append_child("note").text() = "alt text";
            else if (item.IsContent)
                unit.append_child("note").text() = "meta content";
        }
    }
    OutputWriter writer(out);
    doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    out.Append('\n');
}

bool UnfinishedState(std::string_view state) {
    return state == "new" || state.substr(0, 6) == "needs-";
}

ExchangeContent ReadXliff(std::string_view bytes, const std::string& path, bool takeUnfinished) {
    pugi::xml_document doc;
    // References are decoded by the reader, which refuses those of no
    // character instead of cutting the text at a NUL.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(),
                        (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_escapes);
    Reader reader(bytes, path);
    if (!parsed)
        reader.Fail(parsed.offset, Say("not well-formed XML: %s", {parsed.description()}));
    const pugi::xml_node root = doc.document_element();
    if (LocalName(root) != "xliff")
        reader.Fail(root, Say("expected an <xliff> element"));

    ExchangeContent content;
    content.FilePath = path;
    for (const pugi::xml_node& file : root.children()) {
        if (file.type() != pugi::node_element || LocalName(file) != "file")
            continue;
        ExchangeFilePage page{reader.Attribute(file, "original"), {}, reader.LineOf(file)};
        if (page.Path.empty())
            reader.Fail(file, Say("expected <file> with an original attribute"));
        // What the file tells of its texts holds for all of them: every
        // <file> that tells it tells the same.
        const std::string language = reader.Attribute(file, "target-language");
        if (!language.empty() && !content.Language.empty() && language != content.Language)
            reader.Fail(file, Say("the target-language \"%s\" of %s is not the \"%s\" of the "
                                  "<file> before",
                                  {language, page.Path, content.Language}));
        if (!language.empty())
            content.Language = language;
        std::optional<std::uint8_t> mask;
        bool decoded = false;
        for (const pugi::xml_node& group : Child(file, "header").children()) {
            if (group.type() != pugi::node_element || LocalName(group) != "prop-group" ||
                std::string_view(group.attribute("name").value()) != "ravelto")
                continue;
            for (const pugi::xml_node& prop : group.children()) {
                if (prop.type() != pugi::node_element || LocalName(prop) != "prop")
                    continue;
                const std::string_view type = prop.attribute("prop-type").value();
                if (type == "references")
                    decoded = decoded || reader.TextOf(prop) == "decoded";
                if (type != "tags")
                    continue;
                const std::string text = reader.TextOf(prop);
                unsigned value = 0;
                const char* end = text.data() + text.size();
                const auto [stop, error] = std::from_chars(text.data(), end, value);
                if (text.empty() || error != std::errc() || stop != end || value > 255)
                    reader.Fail(prop, Say("the kinds of text \"%s\" of %s are no number from 0 to "
                                          "255",
                                          {text, page.Path}));
                mask = static_cast<std::uint8_t>(value);
            }
        }
        if (mask && content.TagMask && mask != content.TagMask)
            reader.Fail(file,
                        Say("%s holds the texts of --tags %d, the <file> before those of "
                            "--tags %d",
                            {page.Path, std::to_string(*mask), std::to_string(*content.TagMask)}));
        if (mask)
            content.TagMask = mask;
        // The texts are a reader's where every <file> tells so; one that does
        // not holds those of an earlier version, as the others are then read.
        content.ReaderTexts = decoded && (content.Pages.empty() || content.ReaderTexts);
        for (const pugi::xml_node& unit : reader.UnitsBelow(Child(file, "body"))) {
            const std::string id = reader.Attribute(unit, "id");
            std::size_t number = 0;
            const auto [stop, error] = std::from_chars(id.data(), id.data() + id.size(), number);
            if (id.empty() || error != std::errc() || stop != id.data() + id.size() || number == 0)
                reader.Fail(unit, Say("expected a text's number (1, 2, ...) as the id of "
                                      "<trans-unit>, found \"%s\"",
                                      {id}));
            const pugi::xml_node source = Child(unit, "source");
            if (!source)
                reader.Fail(unit, Say("expected <source> in <trans-unit id=\"%s\">", {id}));
            // The parser takes the bytes of a file that is not UTF-16 or
            // Latin-1 as UTF-8, which they must be.
            const auto notUtf8 = [&](const pugi::xml_node& node) {
                reader.Fail(node, Say("<trans-unit id=\"%s\"> of %s: its <%s> is not UTF-8",
                                      {id, page.Path, std::string(LocalName(node))}));
            };
            // A source with tags of ours is a sentence's (XliffTags.h).
            const bool sentence = HoldsSentenceTags(source);
            ExchangeUnit read{number, sentence ? reader.SentenceOf(source) : reader.TextOf(source),
                              std::nullopt, reader.LineOf(unit)};
            if (!IsUtf8(read.Source))
                notUtf8(source);
            if (const pugi::xml_node target = Child(unit, "target")) {
                // A control character comes into a text only as one of our
                // placeholders, and only where the source holds it too.
                std::string plain;
                std::string text = reader.TextOf(target, &plain);
                if (sentence)
                    text = reader.SentenceOf(target);
                if (!IsUtf8(text))
                    notUtf8(target);
                std::optional<std::string> what = UnholdableIn(plain);
                if (!what)
                    what = UnholdableAdded(text, read.Source);
                if (what)
                    reader.Fail(target, Say("<trans-unit id=\"%s\"> of %s: its <target> holds %s",
                                            {id, page.Path, *what}));
                const bool done =
                    takeUnfinished || !UnfinishedState(target.attribute("state").value());
                if (done && text.find_first_not_of(" \t\r\n") != std::string::npos)
                    read.Target = std::move(text);
            }
            page.Units.push_back(std::move(read));
        }
        content.Pages.push_back(std::move(page));
    }
    return content;
}

ExchangeContent ReadXliffFile(const std::string& path, bool takeUnfinished) {
    return ReadXliff(ReadFileBytes(path), path, takeUnfinished);
}

} // namespace ravelto
