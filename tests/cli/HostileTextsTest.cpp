// Translations that try to be markup: quotes of both kinds, ">", blanks, a
// form feed, "=", a backquote, "<script>", "javascript:", an entity typed
// as text. Each goes into every kind of text (text runs, alt, content,
// title, placeholder, button value) in every quoting the page gives them
// (double, single, none), by each way a translation reaches a page: the
// window's accept and save, apply and combine of the text file, of PO and of
// XLIFF. libxml2's HTML parser, which reads a page as browsers do, then
// finds the same elements with the same attributes as in the page before,
// and every text as it was typed.
#include "CliSupport.h"
#include "engine/Lines.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"
#include "exchange/Apply.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Every kind of text, in each quoting the scanner lists it in. With mask 15
// each text below is an item.
const std::string Page = "<!DOCTYPE html>\n"
                         "<html><head><meta charset=\"utf-8\">\n"
                         "<meta name=\"description\" content=\"c1\">\n"
                         "<meta property=\"og:title\" content=\"c2\">\n"
                         "<title>t1</title></head>\n"
                         "<body><p>x1</p>\n"
                         "<img alt=\"a1\" src=\"i.png\">\n"
                         "<b title=\"t2\">x2</b><i title='t3'>x3</i><u title=t4>x4</u>\n"
                         "<input placeholder=\"p1\"><input placeholder='p2'>"
                         "<input placeholder=p3 required>\n"
                         "<input type=submit value=\"v1\"><input type=reset value='v2'>"
                         "<input value=v3 type=button>\n"
                         "</body></html>\n";
const std::uint8_t Mask = 15;

// Where the texts stand, as "element#n" (the n-th element of that name) and
// "@attribute" for a value, or nothing for the element's text.
const char* const Places[] = {
    "meta#1@content",
    "meta#2@content",
    "title#0",
    "p#0",
    "img#0@alt",
    "b#0@title",
    "b#0",
    "i#0@title",
    "i#0",
    "u#0@title",
    "u#0",
    "input#0@placeholder",
    "input#1@placeholder",
    "input#2@placeholder",
    "input#3@value",
    "input#4@value",
    "input#5@value",
};

struct Parsed {
    std::vector<std::string> Elements;       // "name attr attr ...", in document order
    std::map<std::string, std::string> Text; // by place: decoded values and element texts
};

std::string Str(const xmlChar* s) {
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

void Walk(xmlNode* node, std::map<std::string, int>& seen, Parsed& parsed) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const std::string name = Str(node->name);
        const std::string place = name + "#" + std::to_string(seen[name]++);
        std::string element = name;
        for (xmlAttr* a = node->properties; a; a = a->next) {
            element += " " + Str(a->name);
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
            parsed.Text[place + "@" + Str(a->name)] = Str(value);
            xmlFree(value);
        }
        parsed.Elements.push_back(element);
        xmlChar* text = xmlNodeGetContent(node);
        parsed.Text[place] = Str(text);
        xmlFree(text);
        Walk(node->children, seen, parsed);
    }
}

// libxml2 holds no form feed (XML has none): it drops one or, written as a
// reference, ends the value there. HTML reads a form feed as it reads a
// blank, in a tag and in a text alike, and a reference never ends a value,
// so the pages are parsed with each form feed a blank, and texts compared so.
std::string Shown(std::string text) {
    std::replace(text.begin(), text.end(), '\f', ' ');
    return text;
}

Parsed Parse(std::string page) {
    Parsed parsed;
    page = Shown(page);
    for (std::size_t at = 0; (at = page.find("&#12;", at)) != std::string::npos;)
        page.replace(at, 5, "&#32;");
    htmlDocPtr doc =
        htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.html", "UTF-8",
                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) {
        ADD_FAILURE() << "libxml2 cannot read the page";
        return parsed;
    }
    std::map<std::string, int> seen;
    Walk(xmlDocGetRootElement(doc), seen, parsed);
    xmlFreeDoc(doc);
    return parsed;
}

// The page as written has the elements and attributes of the page before,
// and every text reads as typed.
void ExpectOnlyTexts(const std::string& written, const std::string& typed, const std::string& how) {
    SCOPED_TRACE(how);
    const std::string shown = Shown(typed);
    const Parsed before = Parse(Page);
    const Parsed after = Parse(written);
    EXPECT_EQ(after.Elements, before.Elements) << written;
    for (const char* place : Places) {
        ASSERT_TRUE(before.Text.count(place)) << place;
        const auto found = after.Text.find(place);
        ASSERT_NE(found, after.Text.end()) << place << "\n" << written;
        EXPECT_EQ(found->second, shown) << place << "\n" << written;
    }
}

std::string TextLines(std::size_t count, const std::string& text) {
    std::string lines;
    for (std::size_t k = 1; k <= count; ++k)
        lines += "<" + std::to_string(k) + ">" + text + "</>\n";
    return lines;
}

// Every msgstr but the header's the text, in PO's escapes.
std::string FillPo(const std::string& po, const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c == '\f'   ? std::string("\\f")
                   : c == '\t' ? std::string("\\t")
                               : std::string(1, c);
    }
    std::string out;
    std::size_t at = 0;
    bool header = true;
    while (at < po.size()) {
        std::size_t end = po.find('\n', at);
        if (end == std::string::npos)
            end = po.size();
        const std::string line = po.substr(at, end - at);
        at = end + 1;
        if (line == "msgstr \"\"" && !header) {
            out += "msgstr \"" + escaped + "\"\n";
            continue;
        }
        if (line.rfind("msgid \"", 0) == 0)
            header = line == "msgid \"\"" && out.find("msgid") == std::string::npos;
        out += line + "\n";
    }
    return out;
}

// A <target> with the text after every <source>.
std::string FillXliff(std::string xliff, const std::string& text) {
    std::string escaped;
    for (const char c : text)
        escaped += c == '&'   ? std::string("&amp;")
                   : c == '<' ? std::string("&lt;")
                   : c == '>' ? std::string("&gt;")
                              : std::string(1, c);
    const std::string target = "<target>" + escaped + "</target>";
    for (std::size_t at = 0; (at = xliff.find("</source>", at)) != std::string::npos;) {
        xliff.insert(at + 9, target);
        at += 9 + target.size();
    }
    return xliff;
}

struct Hostile {
    const char* name;
    std::string text;
    bool xml = true; // XML can carry it (a form feed it cannot)
};

const Hostile Texts[] = {
    {"double quotes", "x\" onclick=\"alert(1)"},
    {"single quotes", "x' onclick='alert(1)"},
    {"both quotes, no blank", "a\"'b"},
    {"the end of the tag, then a script", "x><script>alert(1)</script>"},
    {"blanks and =", "n autofocus onfocus=alert(2)"},
    {"a form feed", "n\fhidden", false},
    {"a tab", "n\thidden"},
    {"a backquote", "a`b` c"},
    {"an end tag and a start tag", "</p><p onclick=x>"},
    {"a URL's scheme", "javascript:alert(3)"},
    {"entities typed as text", "say &quot;hi&quot; &amp; &lt;b&gt;"},
    {"an ampersand before a blank and at the end", "Fish & Chips &"},
    {"letters beyond ASCII", "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x80\x93 \"x\""},
};

TEST(HostileTexts, everyWayIn_keepsTheTagsAndShowsTheTextAsTyped) {
    const ravelto::Document loaded = [] {
        ravelto::Document doc;
        doc.TagMask = Mask;
        ravelto::LoadDocumentFromBytes(doc, Page);
        return doc;
    }();
    ASSERT_EQ(loaded.TextItems.size(), std::size(Places));
    {
        // Each place is known before anything is translated.
        const Parsed before = Parse(Page);
        for (const char* place : Places)
            ASSERT_TRUE(before.Text.count(place)) << place;
    }
    for (const Hostile& h : Texts) {
        SCOPED_TRACE(h.name);
        const std::string lines = TextLines(loaded.TextItems.size(), h.text);

        // The window's accept: each item's text replaced, the page saved.
        ravelto::Document doc = loaded;
        ravelto::ApplyTextLines(doc, ravelto::SplitLines(lines));
        ExpectOnlyTexts(ravelto::SaveToBytes(doc), h.text, "accept and save");

        TempDir dir;
        WriteBytes(dir / "p.html", Page);
        const std::string tags = std::to_string(Mask);
        std::filesystem::create_directory(dir / "out");
        ASSERT_EQ(RunCli({"export", "--tags", tags, "p.html", "out"}, dir.Path()).status, 0);
        ASSERT_EQ(RunCli({"export", "--tags", tags, "--format", "po", "p.html", "out"}, dir.Path())
                      .status,
                  0);
        ASSERT_EQ(
            RunCli({"export", "--tags", tags, "--format", "xliff", "p.html", "out"}, dir.Path())
                .status,
            0);
        WriteBytes(dir / "t.txt", lines);
        WriteBytes(dir / "t.po", FillPo(ReadBytes(dir / "out/ravelto.po"), h.text));
        WriteBytes(dir / "t.xlf", FillXliff(ReadBytes(dir / "out/ravelto.xlf"), h.text));

        const auto expectRun = [&](const std::vector<std::string>& args, const std::string& page,
                                   const std::string& how) {
            const Result r = RunCli(args, dir.Path());
            ASSERT_EQ(r.status, 0) << how << ": " << r.err;
            ExpectOnlyTexts(ReadBytes(dir / page), h.text, how);
        };
        expectRun({"apply", "--tags", tags, "p.html", "t.txt"}, "p.html", "apply of a text file");
        expectRun({"combine", "t.txt", "out/p.templ", "c.html"}, "c.html",
                  "combine of a text file");
        WriteBytes(dir / "p.html", Page);
        expectRun({"apply", "--tags", tags, "t.po"}, "p.html", "apply of PO");
        std::filesystem::create_directory(dir / "po");
        expectRun({"combine", "--format", "po", "t.po", "out/p.templ", "po"}, "po/p.html",
                  "combine of PO");
        if (!h.xml)
            continue;
        WriteBytes(dir / "p.html", Page);
        expectRun({"apply", "--tags", tags, "t.xlf"}, "p.html", "apply of XLIFF");
        std::filesystem::create_directory(dir / "xlf");
        expectRun({"combine", "--format", "xliff", "t.xlf", "out/p.templ", "xlf"}, "xlf/p.html",
                  "combine of XLIFF");
    }
}

} // namespace
