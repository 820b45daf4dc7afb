/*
 * Checks two functions that work on plain strings, with no page loaded: one judges whether a
 * string has the form of a language tag, the other writes a language into a page's first real html
 * tag. The second edits the string in place and returns whether it found such a tag.
 */
#include "engine/PageLanguage.h"

#include <gtest/gtest.h>

#include <string>

namespace ravelto {
namespace {

TEST(IsLanguageTag, takesTheShapesOfBcp47Only) {
    // Only the form counts, not whether the language exists: "deutsch" passes because a first part
    // may have up to eight letters.
    for (const char* good :
         {"de", "pt-BR", "EN-us", "zh-Hant-TW", "sr-Latn-RS", "de-CH-1901", "es-419", "gsw",
          "zh-yue-HK", "hy-Latn-IT-arevela", "de-DE-u-co-phonebk", "en-US-x-twain", "x-private",
          "i-klingon", "sgn-BE-FR", "tlh", "deutsch"})
        EXPECT_TRUE(IsLanguageTag(good)) << good;
    // A single-letter part such as "u" or "x" needs a longer part after it, so "de-DE-u-x" fails;
    // "abcdefghi" fails with nine characters.
    for (const char* bad :
         {"", "d", "de_DE", "de-", "-de", "de--DE", "de DE", "123", "1de", "de-DE-u", "x", "de-x",
          "toolongtag", "de-abcdefghi", "de\"><script>", "d\xC3\xA9", "de-DE-u-x"})
        EXPECT_FALSE(IsLanguageTag(bad)) << bad;
}

TEST(SetPageLanguage, givesTheHtmlTagItsLangOnly) {
    struct Case {
        const char* name;
        std::string page;
        std::string written;
    };
    // An existing value keeps its quoting, or lack of it, while a missing lang goes right after
    // the tag's name. An xml:lang is updated but never added.
    const Case cases[] = {
        {"replaced", "<html lang=\"en\"><p>x</p></html>", "<html lang=\"de\"><p>x</p></html>"},
        {"added", "<!DOCTYPE html>\r\n<html>\r\n<p>x</p>",
         "<!DOCTYPE html>\r\n<html lang=\"de\">\r\n<p>x</p>"},
        {"added after the name", "<html dir=ltr class=\"a\">",
         "<html lang=\"de\" dir=ltr class=\"a\">"},
        {"own quoting, any letter case", "<HTML LANG='en-GB' dir=ltr><html lang=en>",
         "<HTML LANG='de' dir=ltr><html lang=en>"},
        {"unquoted", "<html lang=en>", "<html lang=de>"},
        {"without a value", "<html lang>", "<html lang=\"de\">"},
        {"xml:lang too",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"de\" lang=\"de\">"},
        {"xml:lang alone: lang added", "<html xml:lang=\"en\">",
         "<html lang=\"de\" xml:lang=\"de\">"},
        {"over lines, a > in a value", "<html data-x=\"a>b\"\r\n   lang=\"en\">",
         "<html data-x=\"a>b\"\r\n   lang=\"de\">"},
        {"not in a comment or a script before it",
         "<!-- <html lang=\"en\"> --><script>w(\"<html lang='x'>\")</script><html lang=\"en\">",
         "<!-- <html lang=\"en\"> --><script>w(\"<html lang='x'>\")</script><html lang=\"de\">"},
        {"not an element that starts with html", "<html-page lang=en><html>",
         "<html-page lang=en><html lang=\"de\">"},
        {"other attributes named like it", "<html data-lang=\"en\" langs=x>",
         "<html lang=\"de\" data-lang=\"en\" langs=x>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page = c.page;
        EXPECT_TRUE(SetPageLanguage(page, "de"));
        // Comparing the whole page also shows that line ends, other attributes and a second html
        // tag stay as they were.
        EXPECT_EQ(page, c.written);
    }
}

TEST(SetPageLanguage, pageWithoutHtmlTag_staysAsItIs) {
    // In the last page the quote never closes, so the ">" belongs to the value and the tag has no
    // end.
    for (const std::string page :
         {"", "<p lang=\"en\">x</p>", "<!-- <html> -->", "<!-- <html lang=en>",
          "<script><html></script>", "<htmlfoo>", "&lt;html&gt;", "<html data-x=\"open>"}) {
        std::string written = page;
        EXPECT_FALSE(SetPageLanguage(written, "de")) << page;
        EXPECT_EQ(written, page);
    }
}

} // namespace
} // namespace ravelto
