/*
 * Writes and reads back the table of tag bytes that follows a sentence's placeholder in a
 * template, and fills it when texts are combined. The three writers append to an Output in the
 * order start, entries, end, and ReadSentenceTable accepts just that layout. WriteSentenceFilled
 * takes the table read, fills the values into each tag's bytes, and then writes the sentence with
 * those bytes where its text has the tags.
 */
#include "engine/SentenceTemplate.h"

#include "engine/Document.h"
#include "engine/Errors.h"
#include "engine/InlineTags.h"
#include "engine/Messages.h"
#include "engine/Sentences.h"
#include "engine/TemplateText.h"
#include "engine/Writer.h"

namespace ravelto {

namespace {

// Also stands between an entry's length and its bytes, where it ends the digits.
constexpr char TableStart = '\x02';
constexpr char TableEnd = '\x03';

} // namespace

void BeginSentenceTable(Output& out) {
    out.Append(TableStart);
}

// For the spelling "<c1>" and the bytes "<code>" this writes "<c1>6", TableStart and "<code>". The
// length lets the bytes hold any character, TableEnd included.
void WriteSentenceTableEntry(Output& out, std::string_view spelling, std::string_view bytes) {
    out.Append(spelling);
    out.AppendNumber(bytes.size());
    out.Append(TableStart);
    out.Append(bytes);
}

void EndSentenceTable(Output& out) {
    out.Append(TableEnd);
}

// The entries are views into templ, which must outlive the table.
std::optional<SentenceTable> ReadSentenceTable(std::string_view templ, std::size_t at) {
    if (at >= templ.size() || templ[at] != TableStart)
        return std::nullopt;
    SentenceTable table;
    std::size_t i = at + 1;
    while (i < templ.size() && templ[i] != TableEnd) {
        const std::size_t gt = templ.find('>', i);
        if (gt == std::string_view::npos || gt - i > 40)
            return std::nullopt;
        const std::string_view spelling = templ.substr(i, gt + 1 - i);
        // The spelling must be exactly one tag from its first byte to its last.
        const TagScan scan = ScanTags(spelling);
        if (scan.Tags.size() != 1 || scan.Tags[0].Begin != 0 || scan.Tags[0].End != spelling.size())
            return std::nullopt;
        i = gt + 1;
        std::size_t length = 0;
        const std::size_t digits = i;
        // At most 12 digits are taken; a 13th is then found where TableStart must stand, and the
        // table is refused.
        while (i < templ.size() && templ[i] >= '0' && templ[i] <= '9' && i - digits < 12)
            length = length * 10 + static_cast<std::size_t>(templ[i++] - '0');
        if (i == digits || i >= templ.size() || templ[i] != TableStart ||
            templ.size() - i - 1 < length)
            return std::nullopt;
        table.Entries.push_back({spelling, templ.substr(i + 1, length)});
        i += 1 + length;
    }
    // The loop also ends when templ runs out before TableEnd.
    if (i >= templ.size())
        return std::nullopt;
    table.End = i + 1;
    return table;
}

std::size_t WriteSentenceFilled(Output& out, const SentenceTable& table,
                                const std::vector<std::string_view>& texts, std::size_t n,
                                Encoding encoding, bool blankFollows) {
    if (n >= texts.size())
        ThrowListIndex(static_cast<long long>(n));
    // Each tag's bytes with its values filled in, in the page's order.
    std::size_t m = n + 1;
    // Filled before anything is written, because values are numbered in table order while the
    // translation may order the tags differently.
    std::vector<std::string> filled(table.Entries.size());
    std::string spellings;
    for (std::size_t e = 0; e < table.Entries.size(); ++e) {
        const std::string_view bytes = table.Entries[e].Bytes;
        spellings += table.Entries[e].Spelling;
        StringOutput tag(filled[e]);
        std::size_t at = 0;
        bool afterPlaceholder = false;
        for (;;) {
            const std::string placeholder = PlaceholderOf(m);
            // Only the next number is looked for, so the placeholders must ascend without gaps
            // across the entries.
            const std::size_t p = bytes.find(placeholder, at);
            if (p == std::string_view::npos)
                break;
            if (m >= texts.size())
                ThrowListIndex(static_cast<long long>(m));
            AppendPageText(tag, bytes.substr(at, p - at), afterPlaceholder);
            at = p + placeholder.size();
            const bool blank = at < bytes.size() && bytes[at] == ' ';
            WriteHtmlText(tag, texts[m], encoding, blank, QuotingBefore(bytes, p));
            afterPlaceholder = true;
            ++m;
        }
        AppendPageText(tag, bytes.substr(at), afterPlaceholder);
        tag.Drain();
    }
    // Checked before the first write to out, so a faulty sentence leaves nothing of itself there.
    if (const std::optional<std::string> fault = TagFault(spellings, texts[n]))
        throw Error(Say("text %d: %s", {std::to_string(n + 1), *fault}));
    const std::vector<SentencePiece> pieces = SentencePieces(texts[n]);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const SentencePiece& piece = pieces[i];
        if (!piece.IsTag) {
            // blankFollows matters only to a text that ends the sentence.
            WriteHtmlText(out, piece.Text, encoding, i + 1 == pieces.size() && blankFollows);
            continue;
        }
        const std::string spelling = piece.Tag.Spelling();
        for (std::size_t e = 0; e < table.Entries.size(); ++e)
            if (table.Entries[e].Spelling == spelling)
                out.Append(filled[e]);
    }
    // Still n + 1 when no tag held a placeholder.
    return m;
}

} // namespace ravelto
