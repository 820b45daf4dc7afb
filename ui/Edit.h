#pragma once
// The Edit menu's work on the document: the undo steps of accepts, the
// filling of identical texts, and finding a row. Nothing here knows the
// window; ui/EditMenu.cpp puts it on the menu.
#include "engine/Document.h"
#include "memory/Memory.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// The text item k had when the page was loaded.
std::string_view LoadedText(const Document& doc, std::size_t k);

// One item an accept changed: its text and row string before, and the text
// it got (the row string gets the same).
struct TextChange {
    std::size_t Item = 0;
    std::string OldText;
    std::string OldDisplay;
    std::string NewText;
};

// One accept: the row it was made on and every item it changed.
struct EditStep {
    int Row = 0;
    std::vector<TextChange> Changes;
    // The units the step put into the translation memory, and what putting
    // them in did, for Undo to take back and Redo to put in again.
    std::vector<memory::Unit> Units{};
    std::vector<memory::Receipt> Receipts{};
    // The texts came from the translation memory (Fill from memory, or a
    // suggestion accepted as it was offered), not typed.
    bool FromMemory = false;
};

// What accepting text on row makes of the document: the row's own item and,
// with fillIdentical, every other item of the same kind whose text as loaded
// equals the row's text as loaded and that has not changed since the load.
// Items whose text and row string already are text are left out, so an
// accept that changes nothing gives a step without changes.
EditStep AcceptStep(const Document& doc, int row, const std::string& text, bool fillIdentical);

// Gives the step's items their new texts, or their old ones back.
void ApplyNew(Document& doc, const EditStep& step);
void ApplyOld(Document& doc, const EditStep& step);

// The accepts since the load, to be taken back and done again in turn.
class UndoSteps {
public:
    void Clear();
    // A new accept: the steps that could be done again are dropped.
    void Record(EditStep step);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The step Undo takes back next, and the step Redo does again next.
    const EditStep& NextUndo() const { return undo_.back(); }
    const EditStep& NextRedo() const { return redo_.back(); }
    EditStep& NextUndo() { return undo_.back(); }
    EditStep& NextRedo() { return redo_.back(); }
    // The next step was taken back, or done again.
    void Undone();
    void Redone();

    // Whether a step changes item k.
    bool Changes(std::size_t k) const;
    // The steps done, the first first (those Undo takes back, in turn from
    // the last).
    const std::vector<EditStep>& Done() const { return undo_; }
    // Counts every change of the steps, so that what is derived from them
    // knows when to be derived again.
    std::uint64_t Generation() const { return generation_; }
    // The steps after the lists were made anew: item k is now item
    // newIndex[k], or none where that is past the new list (a number of
    // none, or k past newIndex). An item that is gone takes its changes
    // with it, and a step left without changes goes; a step whose row is
    // gone is made on its first item left.
    void MapItems(const std::vector<std::size_t>& newIndex, std::size_t items);

private:
    std::vector<EditStep> undo_;
    std::vector<EditStep> redo_;
    std::uint64_t generation_ = 0;
};

// Whether row's current text, row string or text as loaded contains needle,
// letter case aside.
bool RowMatches(const Document& doc, std::size_t row, const QString& needle);

enum class FindFrom { ThisRow, NextRow, PreviousRow };

struct FindResult {
    int Row = -1;         // -1: found nowhere
    bool Wrapped = false; // the search went on from the other end
};

// The first row that matches needle, searching from the selected row
// (-1: none) as from says, downwards except for PreviousRow, and going on
// from the other end of the list when the search passes its last or first
// row.
FindResult FindRow(const Document& doc, const QString& needle, int selected, FindFrom from);

} // namespace ravelto
