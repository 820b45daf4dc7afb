/*
 * Ties a glossary of terms to the main window: the terms that occur in the chosen row are listed
 * in a pane, and dialogs add, change, remove and import them. The terms live in the open memory,
 * under its pair of languages; a TGlossaryLink owned by the form keeps a copy of them and the
 * words last selected. SetUpGlossary makes that link and must run before the pane can show
 * anything. An edit goes to the memory first, then Changed marks the copy stale and ShowTerms
 * draws the pane again, with WindowGlossary rereading the terms on the way.
 */
#include "ui/Terms.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "settings/Strings.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "ui/MemoryLink.h"
#include "ui/Suggestions.h"
#include "ui_Main.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <exception>
#include <memory>

using ravelto::Glossary;
using ravelto::Term;
using ravelto::memory::StoredTerm;

namespace {

// These names are how the actions are found again after SetUpGlossary: ApplyGlossaryLanguage looks
// them up to set their captions, and the glossary dialog's Import button looks one up to trigger
// it.
const QString AddName = QStringLiteral("mAddTerm");
const QString GlossaryName = QStringLiteral("mGlossary");
const QString ImportName = QStringLiteral("mImportGlossary");

// The size is passed along with the bytes, so a zero character inside the text does not cut it
// short; FromUtf8 does the same the other way.
std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A message of the program, in the window's language (which the language
// menu makes that of messages).
QString Q(const std::string& said) {
    return FromUtf8(said);
}

// The window's glossary: the pane, and the pair's terms as last read.
class TGlossaryLink : public QObject {
public:
    explicit TGlossaryLink(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("GlossaryLink"));
    }
    // Stays null when the form has no suggestions pane to hold it, so ShowTerms and
    // ApplyGlossaryLanguage test it before use.
    TTermsPane* Pane = nullptr;
    // What the glossary was read for; it is read again when any differs
    // or after a change.
    const ravelto::memory::Memory* ReadFrom = nullptr;
    // Compared by WindowGlossary with the memory link's languages at each call, so a change of
    // pair is noticed without anyone setting Stale.
    std::string SourceLanguage, TargetLanguage;
    // True from the start, so the first call of WindowGlossary reads the memory.
    bool Stale = true;
    // WindowGlossary hands out a pointer to this object and refills it in place, so entries taken
    // from it must not be kept past the next reread.
    Glossary Terms;
    // The words last selected in the text as loaded and in the edit field
    // for the chosen row: a field's selection goes when the focus leaves it,
    // and the other one is selected after it.
    QString OriginalWords, TranslationWords;
    // The label whose events are watched; null until SetUpGlossary sets it, and until then the
    // filter matches nothing.
    QLabel* Original = nullptr;

protected:
    // QLabel has no signal for a changed selection, so the selection is copied at the events that
    // can end one. A filter runs before the label handles the event, so at FocusOut the words are
    // still there to read. With nothing selected the words kept earlier stay, and the event goes
    // on to the label in either case.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == Original && Original->hasSelectedText() &&
            (e->type() == QEvent::FocusOut || e->type() == QEvent::MouseButtonRelease ||
             e->type() == QEvent::KeyRelease))
            OriginalWords = Original->selectedText();
        return QObject::eventFilter(watched, e);
    }
};

// Gives null before SetUpGlossary has run, which the callers test. TGlossaryLink has no Q_OBJECT,
// so the search in effect goes by the object name alone: no other direct child of the form may be
// called "GlossaryLink".
TGlossaryLink* LinkOf(const TForm1& form) {
    return form.findChild<TGlossaryLink*>(QStringLiteral("GlossaryLink"),
                                          Qt::FindDirectChildrenOnly);
}

// A result that is not null also means that form.MemoryLink is set, and the callers rely on this
// when they read its languages without another test.
ravelto::memory::Memory* MemoryOf(const TForm1& form) {
    return form.MemoryLink != nullptr ? form.MemoryLink->Get() : nullptr;
}

// The memory to change the glossary in; the error box without one.
ravelto::memory::Memory* WritableMemory(TForm1& form) {
    // Tells the user itself when there is no memory, so a caller that gets null just returns and
    // shows no message of its own.
    ravelto::memory::Memory* memory = MemoryOf(form);
    if (memory == nullptr)
        ShowErrorBox(
            Q(ravelto::Say("no memory is open: the glossary is kept in the memory's file")));
    return memory;
}

// Called after each edit of the glossary. Stale must be set before ShowTerms, which rereads the
// terms only if it finds the mark; the other way round the pane would show the old terms until the
// next row.
void Changed(TForm1& form) {
    if (TGlossaryLink* link = LinkOf(form))
        link->Stale = true;
    ShowTerms(form, form.ui->TextBox->currentIndex().row());
}

// The selected row's source as the memory knows it.
int ChosenRow(const TForm1& form) {
    // Gives the number of the first selected row, or -1 when none is selected; test for that
    // before turning it into an index.
    const QModelIndexList rows = form.ui->TextBox->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace

// When set, the import action takes the file's path from this function and opens no file dialog;
// an empty path counts as a cancelled choice.
std::function<QString()> GlossaryFileAnswer;

TTermsPane::TTermsPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GlossaryPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("GlossaryTitle"));
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("GlossaryTerms"));
    // A click in the list leaves the focus, and with it the caret, where it was in the edit field.
    List->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(title_);
    layout->addWidget(List, 1);
    // As wide as the suggestions pane's share gives it, not as the list asks.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TTermsPane::SetTitle(const QString& title) {
    title_->setText(title);
}

void TTermsPane::Clear() {
    List->clear();
}

// Lists the entries of the terms that FoundIn finds in text, in the order found. The items hold
// copies of the words, so the glossary may be reread after this returns.
void TTermsPane::Show(const Glossary& glossary, const std::string& text) {
    List->clear();
    std::vector<const Term*> shown;
    for (const ravelto::FoundTerm& found : glossary.FoundIn(text)) {
        // One found term can have several entries. They are told apart by address, not by their
        // words, so two translations of the same source term both get a line.
        for (const Term* entry : found.Entries) {
            // A term the text holds twice is listed once.
            if (std::find(shown.begin(), shown.end(), entry) != shown.end())
                continue;
            shown.push_back(entry);
            // Given the list as its parent, the item is appended to it and owned by it.
            auto* item = new QListWidgetItem(
                FromUtf8(entry->Source) + QStringLiteral("  \u2192  ") + FromUtf8(entry->Target),
                List);
            if (!entry->Note.empty())
                item->setToolTip(FromUtf8(entry->Note));
        }
    }
}

// Serves for a new term, with term's fields empty or prefilled, and for changing a stored one. It
// writes nothing to the memory: the caller runs it and, once accepted, stores what Entry gives.
TTermDialog::TTermDialog(const TForm1& form, const QString& title, const Term& term,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TermDialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    SourceEdit = new QLineEdit(FromUtf8(term.Source), this);
    SourceEdit->setObjectName(QStringLiteral("TermSource"));
    TargetEdit = new QLineEdit(FromUtf8(term.Target), this);
    TargetEdit->setObjectName(QStringLiteral("TermTarget"));
    NoteEdit = new QLineEdit(FromUtf8(term.Note), this);
    NoteEdit->setObjectName(QStringLiteral("TermNote"));
    fields->addRow(Q(ravelto::Say("&Source term:")), SourceEdit);
    fields->addRow(Q(ravelto::Say("T&ranslation:")), TargetEdit);
    fields->addRow(Q(ravelto::Say("&Note:")), NoteEdit);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("TermOkBtn"));
    // Enter in one of the fields presses this button, but only while it is enabled.
    OkBtn->setDefault(true);
    auto* cancel = new QPushButton(ravelto::LoadStr(form.LanguageBase + 54), this);
    cancel->setObjectName(QStringLiteral("TermCancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // A term needs both of its sides.
    const auto enable = [this] {
        // Sides are trimmed before the test, so one made of spaces counts as empty. This agrees
        // with Entry, which would turn it into an empty string.
        OkBtn->setEnabled(!SourceEdit->text().trimmed().isEmpty() &&
                          !TargetEdit->text().trimmed().isEmpty());
    };
    connect(SourceEdit, &QLineEdit::textChanged, this, enable);
    connect(TargetEdit, &QLineEdit::textChanged, this, enable);
    // The fields got their first texts before the signals were connected, so the button's state
    // has to be worked out once by hand.
    enable();
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, sizeHint().height());
    (term.Source.empty() ? SourceEdit : TargetEdit)->setFocus();
}

// In both terms each run of white space becomes one space and the ends are cut: "  memory   bank "
// gives "memory bank". The note is only trimmed and keeps its inner spacing.
Term TTermDialog::Entry() const {
    return {Utf8(SourceEdit->text().simplified()), Utf8(TargetEdit->text().simplified()),
            Utf8(NoteEdit->text().trimmed())};
}

// Keeps a reference to the form, so the dialog must not outlive it. Without a memory link the
// title falls back to "en" and an empty target, and the table stays empty.
TGlossaryDialog::TGlossaryDialog(TForm1& form, QWidget* parent) : QDialog(parent), form_(form) {
    setObjectName(QStringLiteral("GlossaryDialog"));
    const std::string source =
        form.MemoryLink != nullptr ? form.MemoryLink->SourceLanguage : std::string("en");
    const std::string target =
        form.MemoryLink != nullptr ? form.MemoryLink->TargetLanguage : std::string();
    setWindowTitle(Q(ravelto::Say("Glossary from %s to %s", {source, target})));
    auto* layout = new QHBoxLayout(this);
    Table = new QTableWidget(0, 3, this);
    Table->setObjectName(QStringLiteral("GlossaryTable"));
    Table->setHorizontalHeaderLabels(
        {Q(ravelto::Say("Source term")), Q(ravelto::Say("Translation")), Q(ravelto::Say("Note"))});
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->verticalHeader()->hide();
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(Table, 1);
    auto* buttons = new QVBoxLayout;
    // Each call puts its button below the earlier ones, so the order of the calls is the order on
    // the screen; the stretch added before the last call pushes Close to the bottom.
    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    AddBtn = button("AddTermBtn", Q(ravelto::Say("&Add...")));
    ChangeBtn = button("ChangeTermBtn", Q(ravelto::Say("&Change...")));
    RemoveBtn = button("RemoveTermBtn", Q(ravelto::Say("&Remove")));
    ImportBtn = button("ImportGlossaryBtn", Q(ravelto::Say("&Import...")));
    buttons->addStretch(1);
    CloseBtn = button("CloseGlossaryBtn", Q(ravelto::Say("C&lose")));
    layout->addLayout(buttons);
    connect(AddBtn, &QPushButton::clicked, this, &TGlossaryDialog::AddBtnClick);
    connect(ChangeBtn, &QPushButton::clicked, this, &TGlossaryDialog::ChangeBtnClick);
    connect(RemoveBtn, &QPushButton::clicked, this, &TGlossaryDialog::RemoveBtnClick);
    // Triggering the action runs the whole import, its dialog included, before it returns, so Fill
    // already sees the new terms.
    connect(ImportBtn, &QPushButton::clicked, this, [this] {
        if (auto* import = form_.findChild<QAction*>(ImportName))
            import->trigger();
        Fill();
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // The signal's row and column are dropped: ChangeBtnClick works on the selected row, which is
    // the one clicked.
    connect(Table, &QTableWidget::cellDoubleClicked, this, &TGlossaryDialog::ChangeBtnClick);
    connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const bool one = !Table->selectionModel()->selectedRows().isEmpty();
        ChangeBtn->setEnabled(one);
        RemoveBtn->setEnabled(one);
    });
    resize(640, 400);
    // Has to come last, since Fill uses the table and the Change and Remove buttons.
    Fill();
}

// Reads the pair's terms anew and rebuilds the table from them. Row k of the table is terms_[k],
// and ChangeBtnClick and RemoveBtnClick find a term's Id by that; sorting the table by itself
// would break the match. When the read fails, the error is shown and the table is left empty.
void TGlossaryDialog::Fill() {
    terms_.clear();
    if (const ravelto::memory::Memory* memory = MemoryOf(form_)) {
        try {
            terms_ = ravelto::memory::TermsOf(*memory, form_.MemoryLink->SourceLanguage,
                                              form_.MemoryLink->TargetLanguage);
        } catch (const std::exception& e) {
            ShowErrorBox(QString::fromUtf8(e.what()));
        }
    }
    Table->setRowCount(static_cast<int>(terms_.size()));
    for (int k = 0; k < static_cast<int>(terms_.size()); ++k) {
        const Term& entry = terms_[static_cast<std::size_t>(k)].Entry;
        // The table owns its items and deletes the one that stood in the cell before.
        Table->setItem(k, 0, new QTableWidgetItem(FromUtf8(entry.Source)));
        Table->setItem(k, 1, new QTableWidgetItem(FromUtf8(entry.Target)));
        Table->setItem(k, 2, new QTableWidgetItem(FromUtf8(entry.Note)));
    }
    Table->resizeColumnToContents(0);
    Table->resizeColumnToContents(1);
    ChangeBtn->setEnabled(false);
    RemoveBtn->setEnabled(false);
}

void TGlossaryDialog::AddBtnClick() {
    ravelto::memory::Memory* memory = WritableMemory(form_);
    if (memory == nullptr)
        return;
    TTermDialog dialog(form_, Q(ravelto::Say("Add a term to the glossary")), {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        ravelto::memory::AddTerm(*memory, {0, form_.MemoryLink->SourceLanguage,
                                           form_.MemoryLink->TargetLanguage, dialog.Entry()});
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
    // Done after a failed call too, so that the table and the pane show what the memory holds and
    // not what was typed.
    Fill();
    Changed(form_);
}

void TGlossaryDialog::ChangeBtnClick() {
    const QModelIndexList rows = Table->selectionModel()->selectedRows();
    ravelto::memory::Memory* memory = WritableMemory(form_);
    if (rows.isEmpty() || memory == nullptr)
        return;
    // Copied out of terms_, which Fill replaces, so the entry and its Id hold while the dialog is
    // open.
    const StoredTerm term = terms_.at(static_cast<std::size_t>(rows.first().row()));
    TTermDialog dialog(form_, Q(ravelto::Say("Change the glossary term")), term.Entry, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // The term is named by its Id, so it is still found when its source words are the very
        // thing changed.
        ravelto::memory::ChangeTerm(*memory, term.Id, dialog.Entry());
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
    Fill();
    Changed(form_);
}

void TGlossaryDialog::RemoveBtnClick() {
    const QModelIndexList rows = Table->selectionModel()->selectedRows();
    ravelto::memory::Memory* memory = WritableMemory(form_);
    if (rows.isEmpty() || memory == nullptr)
        return;
    try {
        ravelto::memory::RemoveTerm(*memory,
                                    terms_.at(static_cast<std::size_t>(rows.first().row())).Id);
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
    Fill();
    Changed(form_);
}

// Gives the terms of the current memory and pair, read from the memory only when one of these
// differs from the last read or Stale is set. Null means that there is nothing to show: no link,
// no memory, or no terms for the pair.
const Glossary* WindowGlossary(TForm1& form) {
    TGlossaryLink* link = LinkOf(form);
    const ravelto::memory::Memory* memory = MemoryOf(form);
    if (link == nullptr || memory == nullptr)
        return nullptr;
    if (link->Stale || link->ReadFrom != memory ||
        link->SourceLanguage != form.MemoryLink->SourceLanguage ||
        link->TargetLanguage != form.MemoryLink->TargetLanguage) {
        // What was read is noted before the read is tried. A memory that throws is therefore not
        // asked again at every row, only after a change or for another memory or pair.
        link->Stale = false;
        link->ReadFrom = memory;
        link->SourceLanguage = form.MemoryLink->SourceLanguage;
        link->TargetLanguage = form.MemoryLink->TargetLanguage;
        try {
            link->Terms =
                ravelto::memory::GlossaryOf(*memory, link->SourceLanguage, link->TargetLanguage);
        } catch (const std::exception&) {
            link->Terms = Glossary(); // a memory that cannot be read has no terms to offer
        }
    }
    return link->Terms.Terms().empty() ? nullptr : &link->Terms;
}

// Shows the terms for the given row. A row of -1, as an invalid index gives, or one past the
// page's texts clears the pane, and so does an empty glossary.
void ShowTerms(TForm1& form, int row) {
    TGlossaryLink* link = LinkOf(form);
    if (link == nullptr || link->Pane == nullptr)
        return;
    const Glossary* glossary = WindowGlossary(form);
    if (glossary == nullptr || row < 0 ||
        static_cast<std::size_t>(row) >= form.Doc.TextItems.size()) {
        link->Pane->Clear();
        return;
    }
    // Searches the row's source in the form the memory knows it, the same text that
    // AddTermFromSelection offers as a source term.
    link->Pane->Show(*glossary, MemorySource(form, static_cast<std::size_t>(row)));
}

// Returns true only when the import went through; with no memory open or on an error the user has
// been told by a box. The glossary's languages come back in used, and the status bar names those.
bool ImportGlossary(TForm1& form, const QString& path) {
    ravelto::memory::Memory* memory = WritableMemory(form);
    if (memory == nullptr)
        return false;
    // The path goes on as bytes in the encoding the system uses for file names, which need not be
    // UTF-8.
    const std::string file = QFile::encodeName(path).toStdString();
    ravelto::memory::GlossaryLanguages used;
    ravelto::memory::TermImportCount count;
    try {
        count = ravelto::memory::ImportGlossaryFile(
            *memory, file, {form.MemoryLink->SourceLanguage, form.MemoryLink->TargetLanguage, true},
            &used);
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
        return false;
    }
    // The message stays for 15 seconds.
    form.statusBar()->showMessage(
        Q(ravelto::Say("%s: %d terms added, %d known already (%s to %s)",
                       {Utf8(QFileInfo(path).fileName()), std::to_string(count.Added),
                        std::to_string(count.Known), used.Source, used.Target})),
        15000);
    Changed(form);
    return true;
}

void AddTermFromSelection(TForm1& form) {
    // The same test that enables the action, repeated for calls that do not come through it.
    if (!form.ui->mClose->isEnabled())
        return;
    ravelto::memory::Memory* memory = WritableMemory(form);
    if (memory == nullptr)
        return;
    // The words selected in the text as loaded, else the whole of a short
    // text; the words selected in the field.
    Term term;
    TGlossaryLink* link = LinkOf(form);
    // The live selection goes first; the words kept by the link step in when the label has lost
    // its selection, as it does once the user selects in the edit field.
    QString source = form.ui->TextLabel->selectedText().simplified();
    if (source.isEmpty() && link != nullptr)
        source = link->OriginalWords.simplified();
    const int row = ChosenRow(form);
    if (source.isEmpty() && row >= 0) {
        const QString whole = FromUtf8(MemorySource(form, static_cast<std::size_t>(row)));
        // Counts the spaces between words, so at most three words pass: "Save file as" has two
        // spaces and is offered whole, "Save the file as" has three and leaves the source field
        // empty.
        if (whole.simplified().count(QLatin1Char(' ')) < 3)
            source = whole.simplified();
    }
    term.Source = Utf8(source);
    // A field that is still wholly selected offers all of its text here; only the words kept by
    // the link leave that case out.
    QString target = form.ui->Edit1->selectedText().simplified();
    if (target.isEmpty() && link != nullptr)
        target = link->TranslationWords.simplified();
    term.Target = Utf8(target);
    // Either side may still be empty at this point; the dialog keeps OK disabled until both are
    // filled.
    TTermDialog dialog(form, Q(ravelto::Say("Add a term to the glossary")), term, &form);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        ravelto::memory::AddTerm(*memory, {0, form.MemoryLink->SourceLanguage,
                                           form.MemoryLink->TargetLanguage, dialog.Entry()});
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
        // Leaves the kept words alone, so they are offered again at the next try.
        return;
    }
    // The words have been used; kept longer, they would turn up in the next term added for the
    // same row.
    if (link != nullptr) {
        link->OriginalWords.clear();
        link->TranslationWords.clear();
    }
    Changed(form);
}

// Call it once, when the form's widgets, the list's model and the suggestions pane exist, since it
// connects to them directly. The actions get no text here until ApplyGlossaryLanguage at the end.
void SetUpGlossary(TForm1& form) {
    auto* link = new TGlossaryLink(&form);
    // Beside the memory's search, at the pane's right end.
    if (form.Suggestions != nullptr) {
        link->Pane = new TTermsPane(form.Suggestions);
        if (auto* layout = qobject_cast<QBoxLayout*>(form.Suggestions->layout()))
            layout->addWidget(link->Pane, 2);
    }
    auto* add = new QAction(&form);
    add->setObjectName(AddName);
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    auto* list = new QAction(&form);
    list->setObjectName(GlossaryName);
    auto* import = new QAction(&form);
    import->setObjectName(ImportName);
    form.ui->mEdit->addSeparator();
    form.ui->mEdit->addAction(add);
    form.ui->mEdit->addAction(list);
    form.ui->mEdit->addAction(import);
    QObject::connect(add, &QAction::triggered, &form, [&form] { AddTermFromSelection(form); });
    QObject::connect(list, &QAction::triggered, &form, [&form] {
        // Asked before the dialog opens, so that without a memory the user gets the message and
        // not an empty table.
        if (WritableMemory(form) == nullptr)
            return;
        TGlossaryDialog dialog(form, &form);
        dialog.exec();
    });
    QObject::connect(import, &QAction::triggered, &form, [&form] {
        // ImportGlossary makes this test as well, but here it comes before the user is asked to
        // choose a file.
        if (WritableMemory(form) == nullptr)
            return;
        if (GlossaryFileAnswer) {
            const QString path = GlossaryFileAnswer();
            if (!path.isEmpty())
                ImportGlossary(form, path);
            return;
        }
        QFileDialog dialog(&form, Q(ravelto::Say("Import a glossary")));
        dialog.setObjectName(QStringLiteral("GlossaryFileDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({Q(ravelto::Say("Glossaries (*.tbx *.csv *.tsv *.tab)")),
                               Q(ravelto::Say("All files (*)"))});
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            ImportGlossary(form, dialog.selectedFiles().first());
    });
    // Adding a term wants a page to take the words from.
    const auto enable = [&form, add] { add->setEnabled(form.ui->mClose->isEnabled()); };
    // Sets the state for now; later changes come through the signal connected next.
    enable();
    QObject::connect(form.ui->mClose, &QAction::enabledChanged, &form, enable);

    // The connection belongs to the selection model the list has now. Setting another model on the
    // list would replace it, and the pane would no longer follow the rows.
    QObject::connect(form.ui->TextBox->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     link, [&form, link](const QModelIndex& current) {
                         // The kept words belong to the row just left and must not be offered for
                         // the new one.
                         link->OriginalWords.clear();
                         link->TranslationWords.clear();
                         ShowTerms(form, current.row());
                     });
    link->Original = form.ui->TextLabel;
    form.ui->TextLabel->installEventFilter(link);
    QObject::connect(form.ui->Edit1, &QPlainTextEdit::selectionChanged, link, [&form, link] {
        // The whole text stands selected when a row is chosen: no choice.
        const QString words = form.ui->Edit1->selectedText();
        // With "Save file" in the field, selecting "file" is kept while selecting both words is
        // not. An empty selection changes nothing, so the words outlast the loss of focus.
        if (!words.isEmpty() && words != form.ui->Edit1->text())
            link->TranslationWords = words;
    });
    // A page opened anew may be of another pair.
    QObject::connect(form.TextBoxModel, &QAbstractItemModel::modelReset, link, [&form] {
        if (TGlossaryLink* l = LinkOf(form))
            l->Stale = true;
        // No row is chosen yet, so the pane is cleared. ShowTerms asks WindowGlossary before it
        // looks at the row, so the terms are reread here already; a pair that changes afterwards
        // is caught by the comparison of languages.
        ShowTerms(form, -1);
    });
    ApplyGlossaryLanguage(form);
}

// Sets the captions in the window's language, and is to be called again when that changes. Each
// object is looked up and tested, so a call before SetUpGlossary does nothing. The terms listed in
// the pane are the user's own words and stay as they are.
void ApplyGlossaryLanguage(TForm1& form) {
    if (auto* add = form.findChild<QAction*>(AddName))
        add->setText(ravelto::LoadStr(form.LanguageBase + 60));
    if (auto* list = form.findChild<QAction*>(GlossaryName))
        list->setText(ravelto::LoadStr(form.LanguageBase + 61));
    if (auto* import = form.findChild<QAction*>(ImportName))
        import->setText(Q(ravelto::Say("&Import glossary...")));
    if (TGlossaryLink* link = LinkOf(form); link != nullptr && link->Pane != nullptr)
        link->Pane->SetTitle(Q(ravelto::Say("Glossary (Ctrl+G: add)")));
}
