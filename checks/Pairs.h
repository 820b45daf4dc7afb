#pragma once
// The pairs of original and translation that an exchange file holds, for
// the checks: each with the file and line that name it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravelto {

struct TextPair {
    std::size_t Line = 0; // where the file names it; 0 when unknown
    std::string Source;
    std::string Translation;
};

struct PairFile {
    std::string Path;
    std::vector<TextPair> Pairs;         // in the file's order
    std::string Language;                // the translations' language, where the file tells it
    std::optional<std::uint8_t> TagMask; // the kinds of text of a Ravelto export
};

// The translated entries of a PO file (any PO file, not only Ravelto's): the
// msgid with its msgstr, and for plural forms the msgid with msgstr[0] and
// the msgid_plural with every further msgstr[N]. Untranslated entries, the
// header and obsolete entries are left out, fuzzy ones unless takeFuzzy.
// The line is the entry's msgid. Texts in the charset of the header come
// as UTF-8. Throws Error "FILE:LINE:COLUMN: what" for a file that does not
// parse, and "cannot open the file %s".
PairFile ReadPoPairs(const std::string& path, bool takeFuzzy);

// The units of an XLIFF file that have a target, as exchange/ reads them.
PairFile ReadXliffPairs(const std::string& path);

} // namespace ravelto
