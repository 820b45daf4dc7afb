#pragma once
// A sentence in a template file. Its placeholder "%_N_%" is followed by its
// tags, so that a combine can write each where the translation puts it:
// the byte 0x02, then for each tag its spelling ("<c1>"), the length of
// its bytes in decimal, 0x02 and those bytes as the template holds the
// page's (marked, the placeholders of the tag's values in them), and at the
// end the byte 0x03. Only what reads as such a table whole is one; the
// bytes of a page after a text's placeholder are never taken for one.
#include "engine/Encoding.h"
#include "engine/Output.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// The table is written as its start, each tag's entry, its end.
void BeginSentenceTable(Output& out);
void WriteSentenceTableEntry(Output& out, std::string_view spelling, std::string_view bytes);
void EndSentenceTable(Output& out);

struct SentenceTable {
    struct Entry {
        std::string_view Spelling;
        std::string_view Bytes;
    };
    std::vector<Entry> Entries;
    std::size_t End = 0; // where the template goes on after the table
};
// The table that starts at templ[at], if one does.
std::optional<SentenceTable> ReadSentenceTable(std::string_view templ, std::size_t at);

// Writes texts[n], a sentence's text, with its tags' bytes from table, the
// placeholders in them filled with texts[n + 1], ... as a combine fills
// them; returns the number of the placeholder after them. blankFollows: a
// blank follows the sentence. Throws "text %d: <c1> is missing" (and the
// like) when the text's tags are not the table's, and "Der Index der Liste
// überschreitet das Maximum (%d)" when the texts run out.
std::size_t WriteSentenceFilled(Output& out, const SentenceTable& table,
                                const std::vector<std::string_view>& texts, std::size_t n,
                                Encoding encoding, bool blankFollows);

} // namespace ravelto
