#include "engine/Rescan.h"

#include "engine/Lines.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

namespace ravelto {

namespace {

// Whether item k of a and item j of b are the same text of the page: of the
// same kind, read from the same bytes the same way.
bool SameText(const Document& a, std::size_t k, const Document& b, std::size_t j) {
    const TTextItem& x = a.TextItems[k];
    const TTextItem& y = b.TextItems[j];
    return x.IsImage == y.IsImage && x.IsContent == y.IsContent && x.IsAttribute == y.IsAttribute &&
           x.IsBehaviour == y.IsBehaviour && x.IsPreformatted == y.IsPreformatted &&
           x.IsSentence == y.IsSentence && x.LeadingSpace == y.LeadingSpace &&
           x.TrailingSpace == y.TrailingSpace && x.Quote == y.Quote &&
           TextAsLoaded(a, k) == TextAsLoaded(b, j);
}

// The old page as read, the texts of the items marked in written put in its
// place as a save writes them; shift receives, for each one, where its old
// span ended and how much longer the page became up to there.
struct Shift {
    std::size_t OldEnd = 0;
    long long Total = 0;
};

std::optional<Document> Scanned(const Document& old, const std::vector<bool>& written,
                                std::uint8_t tagMask, std::vector<Shift>& shifts) {
    Document doc;
    doc.TagMask = tagMask;
    doc.EarlierContent = old.EarlierContent;
    doc.Encoding = old.Encoding;
    doc.PageStorage = old.PageStorage;
    doc.StorageTail = old.StorageTail;
    doc.HasBom = old.HasBom;
    doc.OnDisk = old.OnDisk;
    shifts.clear();
    if (std::find(written.begin(), written.end(), true) == written.end()) {
        doc.Source = old.Source;
    } else {
        const std::string_view source(old.Source);
        std::size_t at = 0;
        long long total = 0;
        for (std::size_t k = 0; k < old.TextItems.size(); ++k) {
            if (!written[k])
                continue;
            const TTextItem& span = old.TextItems[k];
            // A sentence is written with its tags' bytes, and a text inside
            // another one written in with it: neither is written in here.
            if (old.TextItems[k].IsSentence || span.Begin < at)
                return std::nullopt;
            doc.Source.append(source.substr(at, span.Begin - at));
            const bool blankFollows = span.End < source.size() && source[span.End] == ' ';
            const std::string text =
                EncodeHtmlText(old.TextItems[k].Text, old.Encoding, blankFollows, span.Quote);
            doc.Source += text;
            total +=
                static_cast<long long>(text.size()) - static_cast<long long>(span.End - span.Begin);
            shifts.push_back({span.End, total});
            at = span.End;
        }
        doc.Source.append(source.substr(at));
    }
    // The scan finds the page's lines itself: no line list is made.
    ExtractItems(doc);
    return doc;
}

// Where the old page's offset at stands in the new one.
std::size_t Moved(const std::vector<Shift>& shifts, std::size_t at) {
    const auto after =
        std::upper_bound(shifts.begin(), shifts.end(), at,
                         [](std::size_t pos, const Shift& s) { return pos < s.OldEnd; });
    if (after == shifts.begin())
        return at;
    return static_cast<std::size_t>(static_cast<long long>(at) + std::prev(after)->Total);
}

} // namespace

Rescanned Rescan(const Document& old, std::uint8_t tagMask) {
    // Items made by hand stand nowhere in the page: none is found again.
    const std::size_t items = old.Placed() ? old.TextItems.size() : 0;
    std::vector<bool> written(old.TextItems.size(), false);
    std::vector<Shift> shifts;
    for (;;) {
        Rescanned result;
        std::optional<Document> scanned = Scanned(old, written, tagMask, shifts);
        if (!scanned) {
            result.NewIndex.assign(old.TextItems.size(), Rescanned::Gone);
            return result;
        }
        result.Doc = std::move(*scanned);
        Document& doc = result.Doc;
        result.NewIndex.assign(old.TextItems.size(), Rescanned::Gone);
        // Both lists stand in the page's order: one pass over both.
        const std::vector<TTextItem>& found = doc.TextItems;
        std::vector<bool> taken(found.size(), false);
        std::size_t j = 0;
        for (std::size_t k = 0; k < items; ++k) {
            if (written[k])
                continue;
            const std::size_t begin = Moved(shifts, old.TextItems[k].Begin);
            const std::size_t end = Moved(shifts, old.TextItems[k].End);
            while (j < found.size() && found[j].Begin < begin)
                ++j;
            for (std::size_t i = j; i < found.size() && found[i].Begin == begin; ++i) {
                if (!taken[i] && found[i].End == end && SameText(old, k, doc, i)) {
                    taken[i] = true;
                    result.NewIndex[k] = i;
                    break;
                }
            }
        }
        // A changed text found nowhere is written into the page as read, and
        // the page scanned again, until every changed text is kept one way
        // or the other.
        bool more = false;
        for (std::size_t k = 0; k < items; ++k) {
            if (!written[k] && result.NewIndex[k] == Rescanned::Gone && TextChanged(old, k)) {
                written[k] = true;
                more = true;
            }
        }
        if (more)
            continue;
        for (std::size_t k = 0; k < items; ++k) {
            const std::size_t i = result.NewIndex[k];
            if (i == Rescanned::Gone)
                continue;
            // A text that looks into the old page goes over as a copy.
            if (doc.TextItems[i].Text != old.TextItems[k].Text)
                doc.TextItems[i].Text = old.TextItems[k].Text.view();
            const std::string_view shown = old.DisplayText(k);
            if (doc.DisplayText(i) != shown)
                doc.SetDisplayText(i, shown);
        }
        // A sentence whose tags the new lists part differently cannot be
        // written: that, too, is no result to take.
        try {
            result.SavesTheSame = SaveToBytes(doc) == SaveToBytes(old);
        } catch (const std::exception&) {
            result.SavesTheSame = false;
        }
        return result;
    }
}

} // namespace ravelto
