#include "exchange/Xliff.h"

#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Output.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>
#include <unordered_map>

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

// Every character of the element, inline elements' texts too.
std::string TextOf(const pugi::xml_node& node) {
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
        else if (child.type() == pugi::node_element)
            text += TextOf(child);
    }
    return text;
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

void CollectUnits(const pugi::xml_node& node, std::vector<pugi::xml_node>& units) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (LocalName(child) == "trans-unit")
            units.push_back(child);
        else
            CollectUnits(child, units);
    }
}

} // namespace

void WriteXliff(const std::vector<ExchangePage>& pages, const std::string& sourceLanguage,
                const std::string& targetLanguage, Output& out) {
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
        pugi::xml_node body = file.append_child("body");
        for (const ExchangeItem& item : page.Items) {
            pugi::xml_node unit = body.append_child("trans-unit");
            unit.append_attribute("id") = std::to_string(item.Number).c_str();
            if (item.IsPreformatted)
                unit.append_attribute("xml:space") = "preserve";
            unit.append_child("source").text() = item.Source.c_str();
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

ExchangeContent ReadXliffFile(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    LineCounter lines(bytes);
    const auto fail = [&](std::ptrdiff_t offset, const std::string& what) {
        throw Error(path + ":" + std::to_string(lines.LineAt(offset)) + ": " + what);
    };
    if (!parsed)
        fail(parsed.offset, std::string("not well-formed XML: ") + parsed.description());
    const pugi::xml_node root = doc.document_element();
    if (LocalName(root) != "xliff")
        fail(root.offset_debug(), "expected an <xliff> element");

    ExchangeContent content;
    content.FilePath = path;
    for (const pugi::xml_node& file : root.children()) {
        if (file.type() != pugi::node_element || LocalName(file) != "file")
            continue;
        const pugi::xml_attribute original = file.attribute("original");
        if (!original || !*original.value())
            fail(file.offset_debug(), "expected <file> with an original attribute");
        ExchangeFilePage page{original.value(), {}, lines.LineAt(file.offset_debug())};
        std::vector<pugi::xml_node> units;
        CollectUnits(Child(file, "body"), units);
        for (const pugi::xml_node& unit : units) {
            const std::string id = unit.attribute("id").value();
            std::size_t number = 0;
            const auto [stop, error] = std::from_chars(id.data(), id.data() + id.size(), number);
            if (id.empty() || error != std::errc() || stop != id.data() + id.size() || number == 0)
                fail(unit.offset_debug(),
                     "expected a text's number (1, 2, ...) as the id of <trans-unit>, found \"" +
                         id + "\"");
            const pugi::xml_node source = Child(unit, "source");
            if (!source)
                fail(unit.offset_debug(), "expected <source> in <trans-unit id=\"" + id + "\">");
            ExchangeUnit read{number, TextOf(source), std::nullopt,
                              lines.LineAt(unit.offset_debug())};
            if (const pugi::xml_node target = Child(unit, "target")) {
                std::string text = TextOf(target);
                if (text.find_first_not_of(" \t\r\n") != std::string::npos)
                    read.Target = std::move(text);
            }
            page.Units.push_back(std::move(read));
        }
        content.Pages.push_back(std::move(page));
    }
    return content;
}

} // namespace ravelto
