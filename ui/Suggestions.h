#pragma once
// The suggestions pane below the list: the memory's matches for the chosen
// row (score, the unit's source with the words that differ from the row's
// text marked, its target), and beside them the memory's search field with
// the units that hold what it asks for. Also the window's work with the
// memory: the unit an accept puts in, Undo and Redo of it, Fill from memory
// and the original of a text the memory knows as a translation.
#include "memory/Memory.h"
#include "ui/Edit.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class TForm1;
class TMachineLink;
class TMemoryLink;

// The pane's height: its title and five suggestions.
constexpr int SuggestionsHeight = 120;

class TSuggestions : public QWidget {
    Q_OBJECT
public:
    TSuggestions(TForm1& form, TMemoryLink& link, QWidget* parent = nullptr);

    void SetLanguage(int languageBase);
    // The matches for row, shown unless another row is chosen by now.
    void Show(int row, const QString& text, const std::vector<ravelto::memory::Match>& matches);
    void Clear();
    // The row the matches shown are for (-1: none).
    int Row() const { return row_; }
    // Machine translation's text for row (a reader's text), shown after the
    // memory's matches, in the last of the five places when they fill them.
    void ShowMachine(int row, const std::string& text);
    // The row machine translation's text is shown for (-1: none).
    int MachineRow() const { return machineRow_; }
    // Whether the page's pair has machine translation (the title says so),
    // and the line after the suggestions saying why not (empty: none),
    // shown until another note replaces it.
    void SetMachineOn(bool on);
    void SetMachineNote(const QString& note);
    const QString& MachineNote() const { return note_; }
    // Whether what the pane shows is for row.
    bool Shows(int row) const { return row >= 0 && (row == row_ || row == machineRow_); }
    // Suggestion k (from 0) as the edit field takes it, if shown.
    std::optional<QString> Suggestion(int k) const;
    // The memory's units holding the search field's words, listed.
    void Search();

    QListWidget* List = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QListWidget* Hits = nullptr;
    TMachineLink* Machine = nullptr;

private:
    // The memory's matches that are shown: five at most, together with
    // machine translation's text.
    std::size_t MemoryShown() const;
    void Draw();
    void FitNote();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TForm1& form_;
    TMemoryLink& link_;
    QLabel* title_ = nullptr;
    int languageBase_ = 0;
    bool machineOn_ = false;
    int row_ = -1;
    QString text_;
    std::vector<ravelto::memory::Match> matches_;
    int machineRow_ = -1;
    std::optional<std::string> machine_;
    QString machineEdit_; // as the edit field takes it
    QString note_;
    QListWidgetItem* noteItem_ = nullptr;
};

// Opens the memory, puts the pane into the window and ties it to the list.
void SetUpMemory(TForm1& form);
// Starts the lookup for the row now chosen (-1: none).
void AskMemory(TForm1& form, int row);
// Item k's text as loaded, as a reader sees it: the memory's source.
std::string MemorySource(const TForm1& form, std::size_t k);
// After an accept that was written: the unit of row's text as loaded and
// the accepted text goes in; its receipt is kept in the step.
void KeepAccept(TForm1& form, ravelto::EditStep& step, const std::string& source,
                const QString& accepted);
// Undo took the step back, or Redo did it again.
void MemoryUndone(TForm1& form, const ravelto::EditStep& step);
void MemoryRedone(TForm1& form, ravelto::EditStep& step);
// Ctrl+1 ... Ctrl+5: suggestion k into the edit field.
void UseSuggestion(TForm1& form, int k);
// Edit -> Fill from memory.
void FillFromMemory(TForm1& form);
// After a load: the rows whose text the memory knows as a translation.
void FindTranslatedRows(TForm1& form);
// The note of a row where the memory holds two different translations.
QString ConflictNote(int languageBase);
