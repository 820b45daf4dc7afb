#pragma once
// XLIFF 1.2 files through pugixml.
#include "exchange/Exchange.h"

#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

class Output;

// One <file original="PAGE" datatype="html" source-language="…"> per page,
// a <trans-unit id="N"> with its <source> per item, and a <note> "alt text"
// or "meta content" for image and content texts. Unless tagMask is negative,
// each <file>'s <header> tells the kinds of text taken: <prop-group
// name="ravelto"><prop prop-type="tags">MASK</prop></prop-group>.
void WriteXliff(const std::vector<ExchangePage>& pages, const std::string& sourceLanguage,
                const std::string& targetLanguage, Output& out, int tagMask = -1);
// The same file built as a pugixml document and saved, which lays it out alike.
void WriteXliffByLibrary(const std::vector<ExchangePage>& pages, const std::string& sourceLanguage,
                         const std::string& targetLanguage, Output& out, int tagMask = -1);

// Reads an XLIFF file: every <trans-unit> of a <file> becomes a unit of
// that page, its <target> the translation (none when it is missing or
// empty); the files' target-language and kinds of text the content's
// Language and TagMask (<file> elements that disagree are refused). Throws Error "FILE:LINE: what"
// for a file that does not parse or lacks what a unit needs, for a <target> that holds a character
// no page can hold (a C0 control but tab and line breaks, raw or as a reference), a reference to no
// character (&#0;), and <group> or inline elements nested deeper than 64 levels; and "Datei %s kann
// nicht geöffnet werden".
// A <target> whose state says it is not done yet (new, needs-translation,
// needs-review-translation, ...: what a memory or machine translation put
// there for review) is taken only with takeUnfinished, as a fuzzy PO entry.
ExchangeContent ReadXliffFile(const std::string& path, bool takeUnfinished = false);
// The same for the file's bytes, path naming it in messages.
ExchangeContent ReadXliff(std::string_view bytes, const std::string& path,
                          bool takeUnfinished = false);

// Whether a <target>'s state tells a translation that is not done yet.
bool UnfinishedState(std::string_view state);

} // namespace ravelto
