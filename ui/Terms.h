#pragma once
// The glossary in the window: beside the suggestions, the terms the chosen
// row's text holds with their translations (the notes as tool tips); the
// Edit menu's entries that add a term from the selected words of the
// original and of the translation (Ctrl+G), list the pair's terms to add,
// change and remove them, and import a TBX, CSV or TSV file; and the
// glossary the terms check of an accept asks. The terms are those the
// memory's file keeps for the pair the memory uses.
#include "checks/Glossary.h"
#include "memory/Terms.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TForm1;

// The pane's list of the chosen row's terms.
class TTermsPane : public QWidget {
    Q_OBJECT
public:
    explicit TTermsPane(QWidget* parent = nullptr);
    void SetTitle(const QString& title);
    // The terms found in the text, one line per translation.
    void Show(const ravelto::Glossary& glossary, const std::string& text);
    void Clear();

    QListWidget* List = nullptr;

private:
    QLabel* title_ = nullptr;
};

// The dialog that takes a term's source, translation and note.
class TTermDialog : public QDialog {
    Q_OBJECT
public:
    TTermDialog(const TForm1& form, const QString& title, const ravelto::Term& term,
                QWidget* parent);
    ravelto::Term Entry() const;

    QLineEdit* SourceEdit = nullptr;
    QLineEdit* TargetEdit = nullptr;
    QLineEdit* NoteEdit = nullptr;
    QPushButton* OkBtn = nullptr;
};

// The pair's terms, to add, change, remove and import.
class TGlossaryDialog : public QDialog {
    Q_OBJECT
public:
    TGlossaryDialog(TForm1& form, QWidget* parent);
    // The table anew from the memory.
    void Fill();

    QTableWidget* Table = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* ChangeBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* ImportBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

private:
    void AddBtnClick();
    void ChangeBtnClick();
    void RemoveBtnClick();

    TForm1& form_;
    std::vector<ravelto::memory::StoredTerm> terms_;
};

// Answers Import glossary's file dialog instead of a person where set (the
// tests): the file chosen, or an empty text for Cancel.
extern std::function<QString()> GlossaryFileAnswer;

// Puts the pane beside the suggestions and the entries into the Edit menu.
void SetUpGlossary(TForm1& form);
// The captions in the window's language.
void ApplyGlossaryLanguage(TForm1& form);
// The glossary of the pair the memory uses, for the terms check; none
// without a memory or without terms.
const ravelto::Glossary* WindowGlossary(TForm1& form);
// Imports the file into the glossary of the window's pair, the counts in
// the status bar; a file that does not parse in the error box. Returns
// whether it was imported.
bool ImportGlossary(TForm1& form, const QString& path);
// Ctrl+G: the term dialog with the selected words of the original and of
// the translation; OK puts the term in.
void AddTermFromSelection(TForm1& form);
// The glossary's terms shown for the row now chosen (-1: none).
void ShowTerms(TForm1& form, int row);
