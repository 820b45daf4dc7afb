#pragma once
// The main window Form1: its three pages, the menu, and the document state it
// owns for the whole run. Its handlers are spread over a few files by concern:
// Main.cpp (start-up, pages, help, about, close), Load.cpp (open, close,
// preview), Translate.cpp (the translation loop), History.cpp (recent files),
// WizardMenu.cpp (export and combine commands), EditMenu.cpp (undo, redo
// and find), Kinds.cpp (the options and the kinds of text they choose),
// settings/Language.cpp (ApplyLanguage) and settings/Settings.cpp.
#include "engine/Document.h"
#include "engine/Rescan.h"
#include "settings/Settings.h"
#include "ui/Edit.h"
#include "ui/OpenDialog.h"
#include "ui/Warnings.h"

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPainter;
class QRect;
class TBandGrip;
class TTagField;
class TMemoryLink;
class TSuggestions;
class TTextBoxModel;
class TPreview;
namespace Ui {
class TForm1;
}

// Which rows the list shows.
enum class TRowFilter { All, Unchanged, Changed };

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1* ui; // the controls, by the names of the form

    // Fields of the window, in the order they are declared for it.
    std::uint8_t ReturnPage = 0;
    QString TitleText;
    QString ItemsFormat;
    QString WordsFormat;
    std::uint16_t LanguageBase = 0;
    std::array<QString, 6> History; // slots 1 to 6 at [0] to [5]
    // The settings as LoadSettings read them; the close writes what changed.
    ravelto::SettingsRead SettingsRead;
    // The page, LineBuffer, TextItems (with their row texts), TagMask and ItemCount.
    ravelto::Document Doc;
    // TextItems exist from the one-time set-up until the close.
    bool DocumentCreated = false;
    // Whether an accept also fills the texts identical to the accepted one.
    bool FillIdentical = true;
    // The accepts since the load, for Undo and Redo.
    ravelto::UndoSteps Steps;
    // One flag per row: its text is one the page does not show (the title,
    // an attribute value), which the preview does not look for.
    std::vector<bool> NotShown;
    // What the checks found in the rows accepted since the load.
    TWarnings Warnings;

    // The file-open dialog; its FileName names the open document.
    TOpenDialog OpenDialog;

    // The list's rows over Doc.TextItems and their row texts (DisplayText).
    TTextBoxModel* TextBoxModel = nullptr;
    // The sandbox in which the web view shows the document.
    TPreview* Previewer = nullptr;
    // Edit1's drawing, keys and check of a sentence's tags.
    TTagField* TagField = nullptr;
    // The translation memory and its pane (ui/Suggestions.cpp); per row the
    // source the memory knows its text as the translation of (empty: none),
    // and whether Fill from memory found two translations for it.
    TMemoryLink* MemoryLink = nullptr;
    TSuggestions* Suggestions = nullptr;
    std::vector<std::string> MemoryOriginals;
    std::vector<bool> MemoryConflicts;

    // The band above the preview: its height as the grip left it (0 for the
    // start height), the grip, the filter beside the find field and the
    // rows it lets the list show.
    int BandHeight = 0;
    TBandGrip* BandGrip = nullptr;
    QComboBox* FilterBox = nullptr;
    TRowFilter Filter = TRowFilter::All;
    // The status bar's count of the texts changed.
    QLabel* ProgressLabel = nullptr;

    // The recent-files separator and entries, inserted by the one-time set-up.
    QAction* HistorySeparator = nullptr;
    std::array<QAction*, 5> HistoryEntries{};

    // Published methods.
    void LoadFile();
    void Preview();
    // Row `row` becomes the selected one, as a click on it makes it.
    void ChooseRow(int row);
    void Save();
    void LoadHFile(QAction* Sender);

    void LoadSettings();
    void SaveSettings();
    void ApplyLanguage();
    void InsertHistoryEntries(); // the one-time set-up's recent-files step
    void UpdateHistoryMenu();
    void ShowHistoryAgain(); // after a recent file left the list
    std::size_t CountWords() const;
    void ExportFiles(const QString& documentPath, const QString& folder);

    // The band's controls placed for its size and what they show.
    void LayOut();
    // The band made height pixels high (the start height at least, the
    // page's at most), the preview taking the rest.
    void SetBandHeight(int height);
    // The list's second column and the preview on or off, as the View menu
    // has them.
    void ApplyView();
    // The list shows the rows filter lets through; the chosen row stays
    // chosen where it is shown.
    void SetFilter(TRowFilter filter);
    // Whether the filter lets row through.
    bool RowPasses(int row) const;
    // Whether the row counts as translated: its text changed since the load,
    // or the memory knows it as the translation of a source (a reopened page).
    bool RowTranslated(std::size_t row) const;
    // The status bar's counts, as the document now stands.
    void UpdateProgress();
    // The label above the edit field shows row's text as loaded, whole.
    void ShowOriginal(int row);
    // The window's place, the band's height, the column and the View
    // menu's choices from the last run, and kept for the next.
    void RestoreLayout();
    void KeepLayout();

    // Draws row Index of TextBox into Rect (called by the list's delegate).
    void TextBoxDrawItem(QPainter* painter, int Index, const QRect& Rect);
    // The chosen row's original text when the row is a sentence.
    std::optional<QString> ChosenSentence() const;

public slots:
    void FormActivate();
    void FormClose();
    void mExitClick();
    void mHelpClick();
    void CloseHelpBtnClick();
    void Info1Click();
    void mLoadClick();
    void mCloseClick();
    void mOptionsClick();
    void mExportClick();
    void mImportClick();
    void mEnglishClick();
    void mDeutschClick();
    void TextBoxClick();
    void OkBtnClick();
    void mUndoClick();
    void mRedoClick();
    void mFindClick();
    void mFindNextClick();
    void mFindPrevClick();
    void mSecondColumnClick();
    void mPreviewShownClick();

public:
    // Returns true when the key was one the edit field acts on.
    bool Edit1KeyDown(int Key);

    // The Edit menu's entries enabled as they can act; the steps dropped
    // when no document is open.
    void UpdateEditMenu();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Selects row (scrolled into view) and puts its string into Edit1 and
    // TextLabel, leaving the focus where it is.
    void ShowRow(int row);
    // The band's grip and filter, the View menu and the status bar.
    void SetUpBand();
    // OK in the options dialog with other kinds of text: whether the lists
    // may be made anew under mask, asked of the user where changes would
    // lose their marks and steps; and the lists made anew after OK.
    bool ConfirmKinds(std::uint8_t mask);
    void ApplyKinds();
    // The Edit menu's parts of the window, set up by the constructor.
    void SetUpEditMenu();
    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in Edit1: the field's own typing first,
    // then the accepts. Returns whether key was one of them; acts on it
    // only with act.
    bool Edit1UndoKey(const QKeyEvent* key, bool act = true);
    // The find field: a search as typed, Enter and Escape.
    void FindEditTextEdited();
    bool FindEditKeyDown(int Key);
    void Find(ravelto::FindFrom from);

    // The lists under the kinds ConfirmKinds was asked about, for ApplyKinds.
    std::optional<ravelto::Rescanned> rescanned_;
    bool setUpDone_ = false;
    bool closed_ = false;
    QLabel* findNote_ = nullptr; // "Search wrapped", at the find field's right end
};

// The three windows of the run, created once at start-up.
extern TForm1* Form1;
