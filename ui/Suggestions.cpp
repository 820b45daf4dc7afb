/*
 * Shows translation suggestions for the chosen row and keeps the translation memory in step with
 * accepted, undone and redone edits. A row change runs AskMemory, which clears the panel and asks
 * the memory and machine translation; their answers arrive separately through Show and
 * ShowMachine, and Draw lists them together. UseSuggestion puts a chosen line into the edit field,
 * and KeepAccept stores the accepted text as a unit whose receipts let MemoryUndone take it back.
 * After a model reset, FindTranslatedRows fills form.MemoryOriginals, which MemorySource prefers
 * over the page's text. FillFromMemory applies exact matches to the whole page as one edit step.
 * SetUpMemory makes the objects and connections that the rest relies on.
 */
#include "ui/Suggestions.h"

#include "engine/Messages.h"

#include "engine/PageLanguage.h"
#include "engine/TextItem.h"
#include "exchange/ReaderText.h"
#include "settings/Settings.h"
#include "settings/Strings.h"
#include "ui/Application.h"
#include "ui/Codec.h"
#include "ui/Legend.h"
#include "ui/MachineLink.h"
#include "ui/Main.h"
#include "ui/MemoryLink.h"
#include "ui/Preview.h"
#include "ui/RowState.h"
#include "ui/TagMarks.h"
#include "ui/TeamSync.h"
#include "ui/TextBox.h"
#include "ui_Main.h"

#include <QBoxLayout>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QShortcut>
#include <exception>

using ravelto::memory::Match;
using ravelto::memory::Unit;

namespace {

std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A rich-text line of the list.
QListWidgetItem* AddLine(QListWidget* list, const QString& html) {
    auto* item = new QListWidgetItem(list);
    auto* label = new QLabel(html, list);
    label->setTextFormat(Qt::RichText);
    label->setContentsMargins(4, 1, 4, 1);
    // The label covers its row; letting the mouse through means that a double click reaches the
    // list and its itemDoubleClicked signal.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The item has no text of its own, so its row gets its height from the label.
    item->setSizeHint(label->sizeHint());
    list->setItemWidget(item, label);
    return item;
}

// A target of the memory (a reader's text) as the edit field shows a row's
// text: in the page's own form, its references written as the page writes
// them.
QString EditFormOf(const TForm1& form, std::size_t row, const std::string& target) {
    // A sentence's unit holds the field's own form (its tags as <c1> and its
    // references as the page writes them), which must not be escaped again.
    if (row < form.Doc.TextItems.size() && form.Doc.TextItems[row].IsSentence)
        return FromUtf8(target);
    const ravelto::PageForms forms(form.Doc);
    return FromUtf8(
        ravelto::PageFormOf(target, ravelto::Encoding::Utf8, ravelto::Quoting::Text, &forms));
}

// The pair of the open page: its lang, else the setting; the setting's target.
void ChoosePair(TForm1& form) {
    // The page's declared language wins over the setting for the source alone; the target and the
    // threshold come from the settings. Runs again at each model reset, through FindOriginals.
    const ravelto::MemorySettings settings = ravelto::LoadMemorySettings();
    std::string source = ravelto::DeclaredPageLanguage(form.Doc.Source);
    if (source.empty())
        source = Utf8(settings.SourceLanguage);
    form.MemoryLink->SourceLanguage = source;
    form.MemoryLink->TargetLanguage = Utf8(settings.TargetLanguage);
    form.MemoryLink->Threshold = settings.Threshold;
}

} // namespace

// Lays out the suggestions on the left and the memory search on the right, three parts to two in
// width. The link is kept by reference and must outlive the panel.
TSuggestions::TSuggestions(TForm1& form, TMemoryLink& link, QWidget* parent)
    : QWidget(parent), form_(form), link_(link) {
    setObjectName(QStringLiteral("Suggestions"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 2, 8, 2);
    auto* left = new QVBoxLayout;
    title_ = new QLabel(this);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("SuggestionList"));
    // A click in the list leaves the keyboard focus, and so the caret, in the edit field.
    List->setFocusPolicy(Qt::NoFocus);
    // The note wraps at the viewport's width, so the viewport's resizing is watched, not the
    // panel's.
    List->viewport()->installEventFilter(this);
    left->addWidget(title_);
    left->addWidget(List, 1);
    auto* right = new QVBoxLayout;
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("MemorySearch"));
    SearchEdit->setClearButtonEnabled(true);
    Hits = new QListWidget(this);
    Hits->setObjectName(QStringLiteral("MemoryHits"));
    Hits->setFocusPolicy(Qt::NoFocus);
    right->addWidget(SearchEdit);
    right->addWidget(Hits, 1);
    outer->addLayout(left, 3);
    outer->addLayout(right, 2);
    setFixedHeight(SuggestionsHeight);
    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { Search(); });
    // The list's row is the number that Suggestion expects. The note's row lies past the last
    // suggestion and yields nothing.
    connect(List, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { UseSuggestion(form_, List->row(item)); });
}

void TSuggestions::SetLanguage(int languageBase) {
    // Kept so that SetMachineOn can set the title again without being told the language.
    languageBase_ = languageBase;
    title_->setText(ravelto::LoadStr(languageBase + (machineOn_ ? 73 : 9)));
    SearchEdit->setPlaceholderText(ravelto::LoadStr(languageBase + 19));
}

void TSuggestions::SetMachineOn(bool on) {
    machineOn_ = on;
    SetLanguage(languageBase_);
}

void TSuggestions::SetMachineNote(const QString& note) {
    note_ = note;
    Draw();
}

// The note's line wraps at the list's width, so that all of it is read
// however narrow the window.
void TSuggestions::FitNote() {
    // Null while no note is shown; a resize then has nothing to fit.
    if (noteItem_ == nullptr)
        return;
    auto* label = qobject_cast<QLabel*>(List->itemWidget(noteItem_));
    // The lower bound of 50 pixels keeps the wrapping sensible while the list is very narrow or
    // not yet laid out.
    const int width = std::max(List->viewport()->width(), 50);
    label->setFixedWidth(width);
    noteItem_->setSizeHint(QSize(width, label->heightForWidth(width)));
}

bool TSuggestions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List->viewport() && event->type() == QEvent::Resize)
        FitNote();
    // The event is passed on, so the list handles its resize as usual.
    return QWidget::eventFilter(watched, event);
}

// Drops the suggestions of both kinds but not the note, which Draw shows again.
void TSuggestions::Clear() {
    row_ = -1;
    text_.clear();
    matches_.clear();
    machineRow_ = -1;
    machine_.reset();
    Draw();
}

void TSuggestions::Show(int row, const QString& text, const std::vector<Match>& matches) {
    // Memory and machine answers come in either order. A machine text for row 7 stays when matches
    // for row 7 arrive, but goes when matches for row 8 do.
    if (row != machineRow_) {
        machineRow_ = -1;
        machine_.reset();
    }
    row_ = row;
    text_ = text;
    matches_ = matches;
    Draw();
}

void TSuggestions::ShowMachine(int row, const std::string& text) {
    // The counterpart of the test in Show: matches of another row must not stand beside this
    // machine text.
    if (row != row_) {
        row_ = -1;
        text_.clear();
        matches_.clear();
    }
    machineRow_ = row;
    machine_ = text;
    // A sentence is translated in the page's form, placeholders and
    // references as the edit field shows them; another text as a reader
    // reads it.
    machineEdit_ = EditFormOf(form_, static_cast<std::size_t>(row), text);
    Draw();
}

// Five lines can be taken by key, and a machine text needs one. Six matches give five lines alone,
// or four with the machine text as Ctrl+5; two matches put the machine text at Ctrl+3.
std::size_t TSuggestions::MemoryShown() const {
    return std::min(matches_.size(), machine_ ? std::size_t{4} : std::size_t{5});
}

// Draws matches, then the machine text, then the note. Suggestion counts in the same order, so a
// change here has to be made there too.
void TSuggestions::Draw() {
    List->clear();
    // Clearing the list deleted the note's item, so the pointer must be reset before anything,
    // such as a resize, uses it.
    noteItem_ = nullptr;
    int k = 1;
    for (std::size_t i = 0; i < MemoryShown(); ++i) {
        const Match& match = matches_[i];
        const QString source = FromUtf8(match.Source.Source);
        // The numbers are filled in first and both texts by one call of arg. A text that itself
        // holds "%4" is thus left as it is and not taken for a place to fill.
        QString line =
            QStringLiteral("<b>Ctrl+%1</b>&nbsp;&nbsp;<b>%2&nbsp;%</b>&nbsp;&nbsp;%3"
                           "&nbsp;&nbsp;&rarr;&nbsp;&nbsp;%4")
                .arg(k)
                .arg(match.Score)
                .arg(MarkDifferences(text_, source), FromUtf8(match.Target).toHtmlEscaped());
        if (match.NumbersChanged)
            line += QStringLiteral("&nbsp;&nbsp;<i>(%1)</i>")
                        .arg(FromUtf8(ravelto::Say("numbers changed to those of the text"))
                                 .toHtmlEscaped());
        AddLine(List, line);
        ++k;
    }
    // Machine translation's text is marked as such, without a score.
    if (machine_)
        AddLine(List, QStringLiteral("<b>Ctrl+%1</b>&nbsp;&nbsp;<b>MT</b>&nbsp;&nbsp;%2")
                          .arg(k)
                          .arg(FromUtf8(*machine_).toHtmlEscaped()));
    // Why there is none, after every suggestion; not one to take.
    if (!note_.isEmpty()) {
        noteItem_ = AddLine(List, QStringLiteral("<i>%1</i>").arg(note_.toHtmlEscaped()));
        // Without flags the line cannot be selected.
        noteItem_->setFlags(Qt::NoItemFlags);
        qobject_cast<QLabel*>(List->itemWidget(noteItem_))->setWordWrap(true);
        // Comes after word wrap is turned on, as the height for a given width depends on it.
        FitNote();
    }
    // An exact match stands chosen.
    if (!matches_.empty() && matches_.front().Score == 100)
        List->setCurrentRow(0);
}

// k counts from 0 while the captions count from 1: k = 0 is Ctrl+1. With two matches and a machine
// text, 0 and 1 are the matches, 2 is the machine text, and 3 gives nothing.
std::optional<QString> TSuggestions::Suggestion(int k) const {
    if (k < 0)
        return std::nullopt;
    const std::size_t memory = MemoryShown();
    // row_ and matches_ are set and cleared together, so the match is put into the form of the row
    // it was found for.
    if (static_cast<std::size_t>(k) < memory)
        return EditFormOf(form_, static_cast<std::size_t>(row_),
                          matches_[static_cast<std::size_t>(k)].Target);
    if (machine_ && static_cast<std::size_t>(k) == memory)
        return machineEdit_;
    return std::nullopt;
}

// Runs at each change of the search text. An empty search or a missing memory leaves the list
// empty.
void TSuggestions::Search() {
    Hits->clear();
    const QString words = SearchEdit->text().simplified();
    ravelto::memory::Memory* memory = link_.Get();
    if (words.isEmpty() || memory == nullptr)
        return;
    std::vector<Unit> units;
    try {
        // At most 50 hits are asked for. An error ends the search quietly, as a message would
        // otherwise come back with each letter typed.
        units = memory->Concordance(Utf8(words), link_.SourceLanguage, link_.TargetLanguage, 50);
    } catch (const std::exception&) {
        return;
    }
    for (const Unit& unit : units)
        AddLine(Hits, MarkWords(FromUtf8(unit.Source), words) +
                          QStringLiteral("&nbsp;&nbsp;&rarr;&nbsp;&nbsp;") +
                          MarkWords(FromUtf8(unit.Target), words));
}

// Gives the text under which a row is looked up and stored. An original found by FindOriginals
// comes first, then the text as loaded, then the current text for a row without a span. Asking,
// accepting and filling must agree on it, or stored units are not found again.
std::string MemorySource(const TForm1& form, std::size_t k) {
    if (k < form.MemoryOriginals.size() && !form.MemoryOriginals[k].empty())
        return form.MemoryOriginals[k];
    if (!ravelto::HasSpan(form.Doc, k))
        return k < form.Doc.TextItems.size() ? form.Doc.TextItems[k].Text.str() : std::string();
    const std::string loaded =
        Utf8(ravelto::DecodeText(ravelto::LoadedText(form.Doc, k), form.Doc.Encoding));
    // A sentence stays in the edit field's form, matching EditFormOf, which hands sentence targets
    // back unchanged.
    if (form.Doc.TextItems[k].IsSentence)
        return loaded;
    return ravelto::DecodeReferences(loaded, form.Doc.TextItems[k].IsAttribute
                                                 ? ravelto::Quoting::Double
                                                 : ravelto::Quoting::Text);
}

void AskMemory(TForm1& form, int row) {
    if (form.MemoryLink == nullptr)
        return;
    // Covers -1, which stands for no row: pending answers are forgotten, the panel emptied and
    // machine translation told as well.
    if (row < 0 || static_cast<std::size_t>(row) >= form.Doc.TextItems.size()) {
        form.MemoryLink->Forget();
        form.Suggestions->Clear();
        AskMachine(form, -1);
        return;
    }
    // The matches of the row before go at once; those of this row come
    // when found.
    form.Suggestions->Clear();
    // The answer comes later through the link's Found signal, which SetUpMemory connects to Show.
    form.MemoryLink->Ask(row, MemorySource(form, static_cast<std::size_t>(row)));
    AskMachine(form, row);
}

void KeepAccept(TForm1& form, ravelto::EditStep& step, const std::string& source,
                const QString& accepted) {
    // Set before the early return, so that the row's state is right even if no unit is stored. The
    // suggestions for the row must still be shown at this point, since accepted is compared with
    // them.
    step.FromMemory = AcceptsSuggestion(form, step.Row, accepted);
    // An accept that changed nothing, or has no source to file it under, stores no unit.
    if (form.MemoryLink == nullptr || step.Changes.empty() || source.empty())
        return;
    Unit unit;
    unit.SourceLanguage = form.MemoryLink->SourceLanguage;
    unit.TargetLanguage = form.MemoryLink->TargetLanguage;
    unit.Source = source;
    const std::size_t k = static_cast<std::size_t>(step.Row);
    const bool attribute = k < form.Doc.TextItems.size() && form.Doc.TextItems[k].IsAttribute;
    const bool sentence = k < form.Doc.TextItems.size() && form.Doc.TextItems[k].IsSentence;
    // The target is stored in the same form as MemorySource gives the source: a sentence as typed,
    // other texts with their references decoded by the quoting of their place.
    unit.Target =
        sentence ? Utf8(accepted)
                 : ravelto::DecodeReferences(Utf8(accepted), attribute ? ravelto::Quoting::Double
                                                                       : ravelto::Quoting::Text);
    unit.Page = Utf8(form.OpenDialog.FileName);
    // Stored counting from 1, while rows count from 0: row 0 is text 1.
    unit.TextNumber = step.Row + 1;
    // Kept in the step so that MemoryRedone can put the same units again after an undo.
    step.Units = {unit};
    // The page is written; a memory that cannot take the unit says so and
    // the accept stands.
    try {
        step.Receipts = form.MemoryLink->Put(step.Units);
    } catch (const std::exception& e) {
        // Without receipts a later undo has nothing of this step to take back.
        step.Receipts.clear();
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
}

void MemoryUndone(TForm1& form, const ravelto::EditStep& step) {
    if (form.MemoryLink == nullptr)
        return;
    try {
        // Takes back what the receipts name, so they must be those of the step's latest Put.
        form.MemoryLink->TakeBack(step.Receipts);
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
}

void MemoryRedone(TForm1& form, ravelto::EditStep& step) {
    if (form.MemoryLink == nullptr)
        return;
    try {
        // Each Put gives new receipts, and they replace those used up by the undo. FillFromMemory
        // calls this too, for the first storing of its units.
        step.Receipts = form.MemoryLink->Put(step.Units);
    } catch (const std::exception& e) {
        step.Receipts.clear();
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
}

void UseSuggestion(TForm1& form, int k) {
    if (form.Suggestions == nullptr || !form.ui->Edit1->isVisible())
        return;
    const int row = form.ui->TextBox->currentIndex().row();
    // The panel may still hold another row's suggestions, or none; they must not go into this
    // row's field.
    if (!form.Suggestions->Shows(row))
        return;
    const std::optional<QString> text = form.Suggestions->Suggestion(k);
    if (!text)
        return;
    form.Suggestions->List->setCurrentRow(k);
    // The text goes into the field alone; the page is not changed here.
    form.ui->Edit1->setText(*text);
    form.TagField->ClearFault();
    // Follows setText, as it has to work on the new text.
    form.TagField->Reformat();
    form.ui->Edit1->setFocus();
}

QString ConflictNote(int languageBase) {
    return ravelto::LoadStr(languageBase + 22);
}

namespace {

// Finds which texts of a reopened page are translations already and notes their originals in
// form.MemoryOriginals, which the caller must have sized to the page.
void FindOriginals(TForm1& form) {
    if (form.MemoryLink == nullptr)
        return;
    // Machine translation needs the pair without a memory too.
    ChoosePair(form);
    if (form.MemoryLink->Get() == nullptr)
        return;
    const ravelto::memory::Memory& memory = *form.MemoryLink->Get();
    // One look at the file for the whole page, not two for each text.
    const ravelto::memory::Memory::Steady steady = memory.HoldSteady();
    for (std::size_t k = 0; k < form.Doc.TextItems.size(); ++k) {
        // The originals were just emptied by FindTranslatedRows, so this is the page's own text
        // and not an earlier finding.
        const std::string text = MemorySource(form, k);
        if (text.empty())
            continue;
        try {
            // A text that is also a source of its own is left as it is.
            if (!memory
                     .ExactTarget(text, form.MemoryLink->SourceLanguage,
                                  form.MemoryLink->TargetLanguage)
                     .Targets.empty())
                continue;
            // If the memory holds "House" with the target "Haus" and the page reads "Haus", which
            // is no source itself, "House" is found here and becomes the row's original.
            const std::vector<Unit> sources = memory.SourcesOf(
                text, form.MemoryLink->SourceLanguage, form.MemoryLink->TargetLanguage);
            // A source equal to the text would say nothing about a translation, so such a row
            // stays unmarked.
            if (!sources.empty() && sources.front().Source != text)
                form.MemoryOriginals[k] = sources.front().Source;
        } catch (const std::exception&) {
            // One failure ends the whole search; originals found up to then are kept.
            return;
        }
    }
}

} // namespace

void FindTranslatedRows(TForm1& form) {
    // Both lists get one entry for each text before FindOriginals writes to them by index, and
    // entries of the page before are gone.
    form.MemoryOriginals.assign(form.Doc.TextItems.size(), std::string());
    form.MemoryConflicts.assign(form.Doc.TextItems.size(), false);
    FindOriginals(form);
    // The reopened rows count as translated: in the status bar and the filters.
    form.UpdateProgress();
    if (form.Filter != TRowFilter::All && form.FilterBox != nullptr)
        form.SetFilter(form.Filter);
}

// Gathers all changes first, then applies them, saves, stores the units and records one step, so
// that a single undo reverts the whole fill.
void FillFromMemory(TForm1& form) {
    if (form.MemoryLink == nullptr || form.MemoryLink->Get() == nullptr ||
        !form.ui->mClose->isEnabled())
        return;
    const ravelto::memory::Memory& memory = *form.MemoryLink->Get();
    // Must live until the loop is done, so that the file is not looked at anew for each text.
    const ravelto::memory::Memory::Steady steady = memory.HoldSteady();
    ravelto::EditStep step;
    // With no current row the index is -1; the step then names row 0.
    step.Row = std::max(form.ui->TextBox->currentIndex().row(), 0);
    form.MemoryConflicts.assign(form.Doc.TextItems.size(), false);
    for (std::size_t k = 0; k < form.Doc.TextItems.size(); ++k) {
        // Only the texts untouched since the load, and not known as
        // translations already.
        if (ravelto::HasSpan(form.Doc, k) && ravelto::TextChanged(form.Doc, k))
            continue;
        if (k < form.MemoryOriginals.size() && !form.MemoryOriginals[k].empty())
            continue;
        const std::string source = MemorySource(form, k);
        if (source.empty())
            continue;
        const ravelto::memory::ExactTargets targets = memory.ExactTarget(
            source, form.MemoryLink->SourceLanguage, form.MemoryLink->TargetLanguage);
        if (targets.Targets.empty())
            continue;
        // Several different targets leave no ground for choosing one: the row is marked as a
        // conflict and its text stays.
        if (!targets.One()) {
            form.MemoryConflicts[k] = true;
            form.TextBoxModel->RowChanged(static_cast<int>(k));
            continue;
        }
        // Brought into the page's form and encoding first, because it is compared with and stored
        // among texts kept that way.
        const std::string text =
            ravelto::EncodeText(EditFormOf(form, k, targets.Targets.front()), form.Doc.Encoding);
        // A text that already reads like its target needs no change and adds no unit.
        if (text == form.Doc.TextItems[k].Text)
            continue;
        // The old text and its display are noted before ApplyNew runs; ApplyOld needs them to
        // restore the page.
        step.Changes.push_back(
            {k, form.Doc.TextItems[k].Text, std::string(form.Doc.DisplayText(k)), text});
        Unit unit;
        unit.SourceLanguage = form.MemoryLink->SourceLanguage;
        unit.TargetLanguage = form.MemoryLink->TargetLanguage;
        unit.Source = source;
        // The unit keeps the target as the memory has it, not the encoded form written to the
        // page.
        unit.Target = targets.Targets.front();
        unit.Page = Utf8(form.OpenDialog.FileName);
        unit.TextNumber = static_cast<std::int64_t>(k) + 1;
        step.Units.push_back(std::move(unit));
    }
    // Conflicts found on the way stay marked even if nothing is filled in.
    if (step.Changes.empty())
        return;
    step.FromMemory = true;
    ravelto::ApplyNew(form.Doc, step);
    for (const ravelto::TextChange& change : step.Changes)
        form.TextBoxModel->RowChanged(static_cast<int>(change.Item));
    try {
        form.Save();
    } catch (...) {
        // If saving fails, the document and the list go back to the old texts before the error is
        // passed on, and neither the memory nor the undo steps hear of the fill.
        ravelto::ApplyOld(form.Doc, step);
        for (const ravelto::TextChange& change : step.Changes)
            form.TextBoxModel->RowChanged(static_cast<int>(change.Item));
        throw;
    }
    // The texts used are used once more in the memory.
    MemoryRedone(form, step);
    // Recorded after the units were stored, since the step has to carry their receipts for an
    // undo.
    form.Steps.Record(std::move(step));
    form.UpdateEditMenu();
    form.Preview();
    SetLegendText(form.ui->Item3,
                  ravelto::FormatCount(form.WordsFormat, ravelto::CountWords(form.Doc.TextItems)));
}

// The link comes first, because the panel takes a reference to it; the connections then need both.
void SetUpMemory(TForm1& form) {
    form.MemoryLink = new TMemoryLink(&form);
    for (const QString& notice : form.MemoryLink->Notices())
        ShowErrorBox(notice);
    SetUpTeamMemory(form);
    form.Suggestions = new TSuggestions(form, *form.MemoryLink, form.ui->Translate);
    // Below the edit field and the list, above the page; as wide as the
    // window.
    auto* layout = qobject_cast<QBoxLayout*>(form.ui->Translate->layout());
    layout->insertWidget(layout->indexOf(form.ui->Panel1) + 1, form.Suggestions);
    QObject::connect(form.MemoryLink, &TMemoryLink::Found, form.Suggestions,
                     [&form](int row, const QString& text, const std::vector<Match>& matches) {
                         // An answer can arrive after the user has moved on; one for a row no
                         // longer current is dropped.
                         if (form.ui->TextBox->currentIndex().row() == row)
                             form.Suggestions->Show(row, text, matches);
                     });
    QObject::connect(form.ui->TextBox->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     form.Suggestions,
                     [&form](const QModelIndex& current) { AskMemory(form, current.row()); });
    QObject::connect(form.TextBoxModel, &QAbstractItemModel::modelReset, form.Suggestions, [&form] {
        // The originals are found before anything is asked, as MemorySource reads them. The panel
        // is then emptied until a row is chosen.
        FindTranslatedRows(form);
        AskMemory(form, -1);
    });
    // k from 0 to 4 gives Ctrl+1 to Ctrl+5, as many keys as MemoryShown leaves lines for.
    for (int k = 0; k < 5; ++k) {
        auto* key =
            new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + k)), &form);
        key->setContext(Qt::WindowShortcut);
        QObject::connect(key, &QShortcut::activated, &form, [&form, k] { UseSuggestion(form, k); });
    }
    form.Suggestions->SetLanguage(form.LanguageBase);
    SetUpMachine(form);
}
