#pragma once
// The way back from the export: the template with each placeholder filled by
// the matching line of the text file, written as a new HTML file.
#include "engine/Encoding.h"

#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

class Output;

// The lines of an exchange file: the whole file split at CR LF, lone CR and
// lone LF; a NUL byte ends the file's text. Throws "Datei %s kann nicht
// geöffnet werden".
std::vector<std::string> ReadExchangeLines(const std::string& path);

// The text of text-file line `line` for placeholder n: the line without its
// first digits(n + 1) + 2 and its last 3 characters; empty when too short.
std::string CutText(std::string_view line, std::size_t n);

// The template's text with its placeholders filled in ascending order,
// wherever they stand (several in one line too): the search for "%_n_%"
// goes on after the place where "%_n-1_%" stood. The bytes between them are
// the page's own, their marks dropped (TemplateText). Each text is written as a
// save writes an item's text, in the template's encoding, so that nothing a
// text holds becomes markup. The template is read as a page is (ReadPageText):
// one of a UTF-16 page gives a UTF-16 page, its odd last byte kept. Throws
// "Der Index der Liste überschreitet das Maximum (%d)" when the text lines
// run out.
std::string CombineText(std::string_view templ, const std::vector<std::string>& textLines);
void WriteCombined(std::string_view templ, const std::vector<std::string>& textLines, Output& out);
// The same for a template read, with the texts themselves (text n fills
// "%_n_%", in encoding, not yet written as HTML, or, with asWritten, already
// the page's bytes, but for a sentence and the texts in its tags, which are
// the items' own), written in the template's form; every combine writes its
// pages with it.
void WriteFilled(const PageText& templ, const std::vector<std::string_view>& texts,
                 Encoding encoding, Output& out, bool asWritten = false);

// A placeholder of a template made by an earlier version that stands in the
// content of a meta tag that is not reading matter (a refresh, a security
// policy, a viewport; BehaviourMetaAround): the item's number from 0 and the
// tag's text, "<" to ">".
struct BehaviourPlaceholder {
    std::size_t Item = 0;
    std::string Tag;
};
// Those of a template, its placeholders found as WriteCombined finds them.
std::vector<BehaviourPlaceholder> BehaviourPlaceholders(std::string_view templ);

// Whether line reads "<k>...</>", k in decimal without leading zeros.
bool IsTextLine(std::string_view line, std::size_t k);
// Refuses a text file that a translator's editor mangled, lost a line of or
// doubled one: line k must read "<k>...</>". Throws "line %d of the text
// file %s does not read <%d>...</>" for the first line that does not.
void CheckTextFrames(const std::vector<std::string>& textLines, const std::string& textPath);

// Reads both files (a NUL byte ends the text file's text; the template is
// read whole), checks the text file's lines (CheckTextFrames), combines them
// and writes the destination atomically; writes nothing when anything fails,
// and refuses a destination that is the template or the text file. The
// template's bytes around the placeholders are written as the page held
// them (its marks dropped, TemplateText). The text file is read as
// ReadTextFile reads it, in textEncoding when that names one, and its texts
// go in in the page's encoding. A language given becomes the written page's
// (SetPageLanguage); the result is false when it was given and the page has
// no <html> tag, which is then written as it is. A placeholder that stands
// where no text is (BehaviourPlaceholders) is filled with its line as it
// stands, the only value there is, and warnings, if given, receives a line
// that names the tag.
bool Combine(const std::string& templatePath, const std::string& textPath,
             const std::string& destinationPath, std::string_view textEncoding = {},
             std::string_view language = {}, std::vector<std::string>* warnings = nullptr);

} // namespace ravelto
