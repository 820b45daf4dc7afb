#pragma once
// PO files written directly, byte for byte as GNU gettext's po_file_write
// lays them out (UTF-8, the default page width of 79 columns), without the
// library's per-character conversion and its search of every earlier
// reference of an entry for each new one.
#include "exchange/Exchange.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

class Output;

struct PoReference {
    std::string_view File; // "./" at its start is not written
    std::size_t Line = 0;
};

// One entry as the writer lays it out: "# " comments, "#. " extracted
// comments, "#:" references, "#, fuzzy" (only where msgstr is not empty),
// "#| msgid", msgid and msgstr.
struct PoEntry {
    std::vector<std::string> Comments;
    std::vector<std::string> Extracted;
    std::vector<PoReference> References;
    bool Fuzzy = false;
    std::optional<std::string> PreviousMsgid;
    std::string Msgid;
    std::string Msgstr;
};

// Writes the entries, blank lines between them. Returns false, having
// written nothing, where a text is not UTF-8 (which the file's header
// promises).
bool WritePoEntries(const std::vector<PoEntry>& entries, Output& out);

// The export's PO file of the pages (see WritePoFile) to path: its header
// entry's msgstr header, then one entry per distinct text. Returns false
// when a text is not UTF-8 or the file could not be written whole.
bool WritePoPages(const std::vector<ExchangePage>& pages, const std::string& header,
                  const std::string& path);

// The same of the pages' texts as a folder's export keeps them, the entries
// found and laid out by up to workers threads; the bytes are those of one.
bool WritePoTexts(const std::vector<ExchangeTexts>& pages, const std::string& header,
                  const std::string& path, std::size_t workers);
// That file: its entries found by up to workers threads when it is made,
// then laid out by as many in pieces a little ahead of the writing, which
// takes them in order.
class PoPieces {
public:
    PoPieces(const std::vector<ExchangeTexts>& pages, const std::string& header,
             std::size_t workers);
    ~PoPieces();
    PoPieces(const PoPieces&) = delete;
    PoPieces& operator=(const PoPieces&) = delete;

    // Whether the whole file is there; false, having written nothing, where
    // a text is not UTF-8 (which the header promises). Once.
    bool Write(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ravelto
