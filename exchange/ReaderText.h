#pragma once
// The texts of a page as its reader sees them, the form PO and XLIFF files
// carry: every character reference decoded once, as a browser decodes it
// ("&#8212;" is a dash, "&amp;lt;" the four characters "&lt;", "&nbsp;"
// U+00A0). The text file of a page keeps the item's own text instead.
//
// On the way back a text is written with only what HTML and the page's
// encoding need: "&" and "<" as references, in an attribute's value the
// characters that would end it, a character the encoding lacks as "&#N;".
#include "engine/Attributes.h"
#include "engine/Document.h"
#include "engine/Encoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ravelto {

// UTF-8 HTML text with its character references decoded, each once, by the
// rules browsers follow (a few named ones without ";" too; in an
// attribute's value not where a letter, digit or "=" follows). quote tells
// whether the text stands in an attribute's value and how it is quoted.
std::string DecodeReferences(std::string_view utf8, Quoting quote = Quoting::Text);

// Item k's text as a reader sees it, in UTF-8: its bytes in the page, the
// line breaks and runs of blanks and tabs in it one blank (outside
// preformatted text), its character references decoded. A sentence with its
// inline tags (TagSentences) gives the item's own text.
std::string ReaderText(const Document& doc, std::size_t k);

// How a page writes characters as references: the reference its texts
// first write each character with, "&mdash;" for U+2014 where a text
// holds "&mdash;"; U+00A0 also where the page holds it as it is.
class PageForms {
public:
    PageForms() = default;
    explicit PageForms(const Document& doc);
    // The form of a character, empty where the page writes it in none.
    std::string_view Of(char32_t c) const;

private:
    std::vector<std::pair<char32_t, std::string>> forms_;
};

// A reader's text (UTF-8) as page bytes for a place of the given quoting in
// a page of the encoding: "&" as "&amp;", "<" as "&lt;"; in a value in
// double quotes the double quote as "&quot;", in single quotes the single
// one as "&#39;", in a value without quotes both, ">" and every character
// that would end it as references ("" for an empty one); U+00A0 as
// "&nbsp;", a line break as "&#10;" or "&#13;" (a text is one line); every character the page
// writes as a reference (forms) in that form; with asciiOnly (a page whose bytes tell no encoding)
// every other character as a reference (ä ö ü Ä Ö Ü ß by their names, the others as
// "&#N;"), else those the encoding lacks as "&#N;".
std::string PageFormOf(std::string_view utf8, Encoding encoding, Quoting quote,
                       const PageForms* forms = nullptr, bool asciiOnly = false);

// A translation's line breaks as blanks (a text is one line), unless its
// source holds line breaks too (references of the page, which come back as
// references).
std::string TypedText(std::string target, std::string_view source);

// Puts translations, texts as a reader sees them (none: the item stays),
// into the page's bytes: each one cleaned as an accepted text (line breaks
// a translator typed as blanks, TypedText), written in the page's form (PageFormOf with
// the page's own forms) in place of its item's span; one that cleans to
// nothing or to the text the page already shows leaves the page's bytes.
// The item's text becomes the translation, marked as unchanged, since
// Source itself holds it now (the LineBuffer is not updated); a sentence's
// translation becomes its item's text, for the writer to put. Returns
// whether any byte of Source changed.
bool PutReaderTexts(Document& doc, const std::vector<std::optional<std::string>>& targets);

} // namespace ravelto
