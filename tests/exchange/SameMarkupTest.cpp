// A page against the template its export wrote: texts that changed do not
// count, the lang that apply sets does not either; anything else is named
// by the page's line as it is now and a piece of each.
#include "exchange/SameMarkup.h"
#include "engine/Document.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ravelto::Document;
using ravelto::MarkupDifference;

// Checks the markup comparison from end to end. Two pages are loaded per case: the exported one is
// turned into template bytes, in which a mark such as %_0_% stands for each text, and the current
// one is compared with those bytes. The result is empty when only permitted things changed,
// otherwise it holds a line of the current page and both pieces.
Document Loaded(const std::string& bytes) {
    Document doc;
    ravelto::LoadDocumentFromBytes(doc, bytes);
    return doc;
}

// Little-endian UTF-16 after its byte-order mark. The zero byte after each character is right for
// ASCII alone: "<p" becomes ff fe 3c 00 70 00.
std::string Utf16(const std::string& ascii) {
    std::string bytes = "\xff\xfe";
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(SameMarkup, pageAgainstTheTemplateOfItsExport) {
    struct Case {
        std::string what;
        std::string exported; // the page the template was written from
        std::string now;      // the page as apply finds it
        std::optional<MarkupDifference> expected;
    };
    const std::vector<Case> cases = {
        {"texts changed only", "<p>One</p>\n<p>Two</p>\n", "<p>Eins</p>\n<p>Zwei und mehr</p>\n",
         std::nullopt},
        {"lang added", "<html><body><p>A</p></body></html>",
         "<html lang=\"de\"><body><p>B</p></body></html>", std::nullopt},
        {"lang and xml:lang changed", "<html lang=\"en\" xml:lang=\"en\"><p>A</p></html>",
         "<html lang=\"de\" xml:lang=\"de\"><p>A</p></html>", std::nullopt},
        {"the page's own %_", "<a href=\"x?a=5%_1\">Go</a>", "<a href=\"x?a=5%_1\">Los</a>",
         std::nullopt},
        {"an attribute, lines ending in CR LF", "<p>A</p>\r\n<p>B</p>\r\n<div>C</div>\r\n",
         "<p>A</p>\r\n<p>B</p>\r\n<div class=\"x\">C</div>\r\n",
         MarkupDifference{3, "<div>%_2_%</div>", "<div class=\"x\">C</div>"}},
        {"after a text that was three lines and is one", "<p>One\ntwo\nthree</p>\n<b>x</b>\n",
         "<p>Eins</p>\n<i>x</i>\n", MarkupDifference{2, "<b>%_1_%</b>", "<i>x</i>"}},
        {"a text and its tag gone at the end", "<p>A</p>\n<p>B</p>\n", "<p>A</p>\n",
         MarkupDifference{2, "<p>%_1_%</p>", ""}},
        {"after the page's own %_, shown without the template's mark",
         "<a href=\"x?a=5%_1\">Go</a>", "<a href=\"x?a=5%_2\">Go</a>",
         MarkupDifference{1, "<a href=\"x?a=5%_1\">%_0_%</a>", "<a href=\"x?a=5%_2\">Go</a>"}},
        {"the lang of another tag", "<p lang=\"en\">A</p>", "<p lang=\"de\">A</p>",
         MarkupDifference{1, "<p lang=\"en\">%_0_%</p>", "<p lang=\"de\">A</p>"}},
        {"a UTF-16 page saved as UTF-8", Utf16("<p>A</p>"), "\xef\xbb\xbf<p>A</p>",
         MarkupDifference{1, "UTF-16LE", "utf-8"}},
        {"a UTF-16 page saved as UTF-8 without its byte-order mark", Utf16("<p>A</p>"), "<p>A</p>",
         MarkupDifference{1, "\xef\xbb\xbf<p>%_0_%</p>", "<p>A</p>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string templ = ravelto::TemplateFileBytes(Loaded(c.exported));
        const std::optional<MarkupDifference> found =
            ravelto::MarkupDifferenceOf(Loaded(c.now), templ);
        // Once both agree on having a value, c.expected may be dereferenced below whenever found
        // holds one.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->Line, c.expected->Line);
        EXPECT_EQ(found->TemplateHas, c.expected->TemplateHas);
        EXPECT_EQ(found->PageHas, c.expected->PageHas);
    }
}

} // namespace
