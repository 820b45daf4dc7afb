#pragma once
// PO files (GNU gettext) through libgettextpo.
#include "exchange/Exchange.h"
#include "exchange/PoWriter.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ravelto {

// Writes the PO file of the pages to path: a header entry (UTF-8, the
// language when given, the kinds of text taken as X-Ravelto-Tags unless
// tagMask is negative), then one entry per distinct text in order of first
// appearance, with an empty msgstr, a reference "page:N" for every place it
// stands and an extracted comment "alt text" or "meta content" for image and
// content texts. Returns false when the file could not be written.
bool WritePoFile(const std::vector<ExchangePage>& pages, const std::string& language,
                 const std::string& path, int tagMask = -1);
// The same of the texts a folder's export keeps, on up to workers threads.
bool WritePoFile(const std::vector<ExchangeTexts>& pages, const std::string& language,
                 const std::string& path, int tagMask, std::size_t workers);
// The same file made to be written later (PoWriter.h).
std::unique_ptr<PoPieces> PoFilePieces(const std::vector<ExchangeTexts>& pages,
                                       const std::string& language, int tagMask,
                                       std::size_t workers);
// The same file written by libgettextpo, which lays it out alike.
bool WritePoFileByLibrary(const std::vector<ExchangePage>& pages, const std::string& language,
                          const std::string& path, int tagMask = -1);

// Reads a PO file: every reference "page:N" becomes a unit, and every text
// its translation: the msgstr, none when it is empty or the entry is fuzzy
// (unless takeFuzzy); the header's Language and X-Ravelto-Tags the content's
// Language and TagMask. Throws Error "FILE:LINE:COLUMN: what" for a file that
// does not parse and "Datei %s kann nicht geöffnet werden" for a missing one.
ExchangeContent ReadPoFile(const std::string& path, bool takeFuzzy);

} // namespace ravelto
