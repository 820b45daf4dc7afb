#pragma once
// The language a written page declares: the lang attribute of its <html>
// element, which browsers use to hyphenate, read aloud and offer a
// translation.
#include "engine/Document.h"

#include <optional>
#include <string>
#include <string_view>

namespace ravelto {

// Whether code has the shape of a BCP 47 language tag ("de", "pt-BR",
// "zh-Hant-TW", "sr-Latn", "x-private"): its subtags of letters and digits,
// of the lengths and in the order the grammar allows, or one of the old
// irregular tags ("i-klingon"). Whether a subtag is registered is not looked
// at.
bool IsLanguageTag(std::string_view code);

// Gives the page's <html> start tag lang="code": the value of its lang
// attribute replaced (in its own quoting), or the attribute added after the
// element's name; an xml:lang attribute is changed too. Nothing else of the
// page changes. Returns false, the page unchanged, when it has no <html> tag
// (comments and the contents of script and style are not looked into).
bool SetPageLanguage(std::string& page, std::string_view code);

// The value of the lang attribute of the page's <html> start tag, as
// written; nothing when the page has no <html> tag or the tag no lang.
std::optional<std::string> PageLanguageOf(std::string_view page);

// The same where it is a language tag; else empty.
std::string DeclaredPageLanguage(std::string_view page);

// Save, with SetPageLanguage applied to the page before it is written (in
// the page's own encoding and form). Returns SetPageLanguage's result; the
// page is written either way. Throws as Save does.
bool SaveWithLanguage(const Document& doc, const std::string& path, std::string_view code);

} // namespace ravelto
