/*
 * Works out, applies and remembers edits of the document's texts, and searches its rows.
 * AcceptStep only describes an edit; ApplyNew and ApplyOld write it to the document in either
 * direction. UndoSteps holds such steps on two stacks but never touches the document, so its
 * caller has to apply a step as well as move it. Each change of the stacks raises generation_.
 */
#include "ui/Edit.h"

#include "ui/Codec.h"

#include <algorithm>

namespace ravelto {

namespace {

// The kinds of item: plain text, image alternative text, header content.
int KindOf(const TTextItem& item) {
    if (item.IsImage)
        return 1;
    if (item.IsContent)
        return 2;
    return 0;
}

std::size_t RowsOf(const Document& doc) {
    return doc.TextItems.size();
}

// A row is skipped only when both its stored and its displayed text equal the new one. Both old
// values are kept, since ApplyOld needs them.
void AddChange(const Document& doc, std::size_t k, const std::string& text, EditStep& step) {
    if (doc.TextItems[k].Text == text && doc.DisplayText(k) == text)
        return;
    step.Changes.push_back({k, doc.TextItems[k].Text, std::string(doc.DisplayText(k)), text});
}

} // namespace

std::string_view LoadedText(const Document& doc, std::size_t k) {
    return TextAsLoaded(doc, k);
}

// The row must be a valid one, as it is used as an index unchecked. The step comes back without
// changes when the text is already there.
EditStep AcceptStep(const Document& doc, int row, const std::string& text, bool fillIdentical) {
    EditStep step;
    step.Row = row;
    const auto chosen = static_cast<std::size_t>(row);
    AddChange(doc, chosen, text, step);
    // Without the places of the texts there is nothing to compare with.
    if (!fillIdentical || !doc.Placed())
        return step;
    const std::string_view loaded = LoadedText(doc, chosen);
    const int kind = KindOf(doc.TextItems[chosen]);
    for (std::size_t k = 0; k < RowsOf(doc); ++k) {
        // Other rows follow only if they are of the same kind, still as loaded, and were loaded
        // with the same text. With three plain rows "OK", the last already edited, accepting "Gut"
        // in the first changes the second and leaves the third.
        if (k == chosen || KindOf(doc.TextItems[k]) != kind || TextChanged(doc, k) ||
            LoadedText(doc, k) != loaded)
            continue;
        AddChange(doc, k, text, step);
    }
    return step;
}

void ApplyNew(Document& doc, const EditStep& step) {
    for (const TextChange& change : step.Changes) {
        doc.SetText(change.Item, change.NewText);
    }
}

void ApplyOld(Document& doc, const EditStep& step) {
    for (const TextChange& change : step.Changes) {
        // Text and display are put back separately, because they may have differed before the
        // edit.
        doc.TextItems[change.Item].Text = change.OldText;
        doc.SetDisplayText(change.Item, change.OldDisplay);
    }
}

void UndoSteps::Clear() {
    ++generation_;
    undo_.clear();
    redo_.clear();
}

void UndoSteps::Record(EditStep step) {
    ++generation_;
    // A new edit starts from the present state, so the undone steps no longer fit and are dropped.
    redo_.clear();
    undo_.push_back(std::move(step));
}

// Needs a step in undo_, as back() of an empty stack is undefined; Redone needs one in redo_.
void UndoSteps::Undone() {
    ++generation_;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
}

void UndoSteps::Redone() {
    ++generation_;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
}

bool UndoSteps::Changes(std::size_t k) const {
    // Undone steps count too, as Redone can bring them back.
    for (const auto* steps : {&undo_, &redo_})
        for (const EditStep& step : *steps)
            for (const TextChange& change : step.Changes)
                if (change.Item == k)
                    return true;
    return false;
}

void UndoSteps::MapItems(const std::vector<std::size_t>& newIndex, std::size_t items) {
    ++generation_;
    const auto moved = [&](std::size_t k) {
        // The value items marks a text that is gone. With newIndex {0, 2, 5} and 3 items, 1
        // becomes 2, while 2 and anything from 3 on are gone.
        return k < newIndex.size() && newIndex[k] < items ? newIndex[k] : items;
    };
    for (auto* steps : {&undo_, &redo_}) {
        for (EditStep& step : *steps) {
            // The test also rewrites the index. erase_if calls it once for each change, so no
            // index is mapped twice.
            std::erase_if(step.Changes, [&](TextChange& change) {
                change.Item = moved(change.Item);
                return change.Item == items;
            });
            // If the step's own row is gone, the first change left, already renumbered, gives the
            // row instead.
            const std::size_t row = moved(static_cast<std::size_t>(step.Row));
            if (row < items)
                step.Row = static_cast<int>(row);
            else if (!step.Changes.empty())
                step.Row = static_cast<int>(step.Changes.front().Item);
        }
        // A step without changes would make an undo that does nothing.
        std::erase_if(*steps, [](const EditStep& step) { return step.Changes.empty(); });
    }
}

bool RowMatches(const Document& doc, std::size_t row, const QString& needle) {
    const auto contains = [&](std::string_view bytes) {
        // Decoded before comparing, so that case is ignored for letters outside ASCII too.
        return DecodeText(bytes, doc.Encoding).contains(needle, Qt::CaseInsensitive);
    };
    if (contains(doc.TextItems[row].Text) || contains(doc.DisplayText(row)))
        return true;
    // The loaded text is searched as well, so a row is still found by its original words after an
    // edit.
    return HasSpan(doc, row) && contains(LoadedText(doc, row));
}

FindResult FindRow(const Document& doc, const QString& needle, int selected, FindFrom from) {
    const auto rows = static_cast<long long>(RowsOf(doc));
    if (rows == 0 || needle.isEmpty())
        return {};
    const bool backwards = from == FindFrom::PreviousRow;
    long long start = 0;
    if (selected < 0 || selected >= rows)
        start = backwards ? rows - 1 : 0;
    else if (from == FindFrom::ThisRow)
        start = selected;
    else
        start = selected + (backwards ? -1 : 1);
    // Every row once, from start on, round the ends.
    for (long long step = 0; step < rows; ++step) {
        const long long at = start + (backwards ? -step : step);
        // The remainder of a negative number is negative in C++, hence the added rows. With 5
        // rows, going back from row 0 starts at -1, which gives row 4; going on from row 4 starts
        // at 5, which gives row 0. Both report a wrap, and the selected row itself is tried last.
        const long long row = ((at % rows) + rows) % rows;
        if (RowMatches(doc, static_cast<std::size_t>(row), needle))
            return {static_cast<int>(row), at < 0 || at >= rows};
    }
    return {};
}

} // namespace ravelto
