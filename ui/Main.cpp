// The main window: construction, the one-time set-up, the close, the pages
// and the About box.
#include "ui/Main.h"

#include "resources/Help.h"
#include "settings/Settings.h"
#include "settings/Strings.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/EditField.h"
#include "ui/Layout.h"
#include "ui/Pictures.h"
#include "ui/Preview.h"
#include "ui/RowState.h"
#include "ui/Spelling.h"
#include "ui/Suggestions.h"
#include "ui/TagMarks.h"
#include "ui/Terms.h"
#include "ui/TextBox.h"
#include "ui/Warnings.h"
#include "ui_Main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

TForm1* Form1 = nullptr;

namespace {

// The client area below the menu at the start.
constexpr int ClientWidth = 603;
constexpr int ClientHeight = 420;
// The smallest client area: the start width, the upper band of the
// Translate page whole and a few lines of the preview below it (which also
// keeps the start page's picture below the version).
constexpr int SmallestPreview = 90;

enum Page : int { StartPage = 0, TranslatePage = 1, HelpPage = 2 };

// Keeps child along one edge of parent, as wide as parent; the parent's other
// children keep their places.
void PinToEdge(QWidget* parent, QWidget* child, Qt::Edge edge) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (edge == Qt::BottomEdge)
        layout->addStretch();
    layout->addWidget(child);
    if (edge == Qt::TopEdge)
        layout->addStretch();
}

// The help memos stand on the tooltip colours (pale yellow).
void UseToolTipColours(QWidget* memo) {
    QPalette palette = memo->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::ToolTipBase));
        palette.setColor(group, QPalette::Text, palette.color(group, QPalette::ToolTipText));
    }
    memo->setPalette(palette);
}

// The edit field shows its selection also while another control has the
// focus: should the field drop it when it loses the focus, it is put back.
void DeliverKeepingSelection(TEditField* edit, QEvent* focusOut) {
    const int start = edit->selectionStart();
    const int length = edit->selectionLength();
    const bool cursorAtStart = edit->cursorPosition() == start;
    static_cast<QObject*>(edit)->event(focusOut);
    if (start < 0 || edit->hasSelectedText())
        return;
    if (cursorAtStart)
        edit->setSelection(start + length, -length);
    else
        edit->setSelection(start, length);
}

// The list acts on the key first; returns whether the key chose another row,
// which counts as a click on it. Without a chosen row a key starts from no
// row (Down chooses the first), not from where the focus put the cursor.
bool DeliverTellingRowChange(QListView* list, QEvent* keyPress) {
    if (!list->selectionModel()->hasSelection())
        list->selectionModel()->clearCurrentIndex();
    const QModelIndex before = list->currentIndex();
    static_cast<QObject*>(list)->event(keyPress);
    const QModelIndex after = list->currentIndex();
    return after.isValid() && after != before;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui(new Ui::TForm1) {
    ui->setupUi(this);
    Previewer = new TPreview(ui->Browser);
    ReturnPage = 0;

    ui->Bevel1->setFixedHeight(2);
    PinToEdge(ui->Panel1, ui->Bevel1, Qt::TopEdge);
    ui->Image1->setPixmap(ResourcePicture(QStringLiteral(":/start.png"), devicePixelRatioF()));
    ui->Image1->setFixedSize(243, 196);
    PinToEdge(ui->Panel3, ui->Image1, Qt::BottomEdge);
    UseToolTipColours(ui->Help_US);
    UseToolTipColours(ui->Help_DE);
    ravelto::ShowHelpPage(ui->Help_US, QStringLiteral("en"));
    ravelto::ShowHelpPage(ui->Help_DE, QStringLiteral("de"));
    SetUpTextBox(*this, ui->TextBox);
    SetUpEditMenu();

    // The text as loaded above the field, to be read whole and copied from.
    ui->TextLabel->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    // The status bar's count first: the warnings' count joins its bar.
    SetUpBand();
    SetUpWarnings(*this);
    const int menuHeight = menuBar()->sizeHint().height();
    const int statusHeight = statusBar()->sizeHint().height();
    setMinimumSize(ClientWidth, menuHeight + StartBandHeight + SuggestionsHeight + SmallestPreview +
                                    statusHeight);
    resize(ClientWidth, ClientHeight + menuHeight + statusHeight);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    connect(ui->mLoad, &QAction::triggered, this, &TForm1::mLoadClick);
    connect(ui->mClose, &QAction::triggered, this, &TForm1::mCloseClick);
    connect(ui->mExport, &QAction::triggered, this, &TForm1::mExportClick);
    connect(ui->mImport, &QAction::triggered, this, &TForm1::mImportClick);
    connect(ui->mExit, &QAction::triggered, this, &TForm1::mExitClick);
    connect(ui->mEnglish, &QAction::triggered, this, &TForm1::mEnglishClick);
    connect(ui->mDeutsch, &QAction::triggered, this, &TForm1::mDeutschClick);
    connect(ui->mHelp, &QAction::triggered, this, &TForm1::mHelpClick);
    connect(ui->mOptions, &QAction::triggered, this, &TForm1::mOptionsClick);
    connect(ui->Info1, &QAction::triggered, this, &TForm1::Info1Click);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TForm1::OkBtnClick);
    connect(ui->CloseHelpBtn, &QPushButton::clicked, this, &TForm1::CloseHelpBtnClick);
    // Enter and Escape on the Help page are its Ok, wherever the focus is on
    // the page; the keys are the page's only while it is shown.
    for (QKeySequence key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                             QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(key, ui->Help);
        connect(shortcut, &QShortcut::activated, this, &TForm1::CloseHelpBtnClick);
    }
    // A row chosen with the mouse; a row chosen with the keyboard is seen by
    // the event filter.
    connect(ui->TextBox, &QAbstractItemView::clicked, this, &TForm1::TextBoxClick);
    // The chosen row is lit up in the preview; a click on a text in the
    // preview chooses its row, as a click on the row does.
    connect(ui->TextBox->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = ui->TextBox->selectionModel()->selectedIndexes();
        Previewer->Mark(rows.isEmpty() ? -1 : rows.first().row());
    });
    connect(Previewer, &TPreview::Chosen, this, [this](int row) {
        if (!ui->mClose->isEnabled() || row < 0 || row >= TextBoxModel->rowCount())
            return;
        ChooseRow(row);
    });

    ui->Edit1->installEventFilter(this);
    ui->TextBox->installEventFilter(this);
    TagField = new TTagField(
        ui->Edit1, [this] { return ChosenSentence(); },
        [this] { return ravelto::LoadStr(LanguageBase + 84); }, this);
    // The band makes room for the lines the field's text takes.
    connect(ui->Edit1, &TEditField::LinesChanged, this, &TForm1::LayOut);
    SetUpMemory(*this);
    SetUpSpelling(*this);
    SetUpGlossary(*this);
    SetUpRowState(*this);
    connect(ui->mFillMemory, &QAction::triggered, this, [this] { FillFromMemory(*this); });
}

TForm1::~TForm1() {
    // The preview's page goes while its view still stands.
    delete Previewer;
    delete ui;
}

// The one-time set-up runs when the window is first shown, which is when the
// platform first makes it the active window. Later activations (after a modal
// dialog, after switching applications) and later showings don't repeat it.
// The show, unlike the activation, comes at the same moment on every platform,
// the headless one included.
bool TForm1::event(QEvent* e) {
    if (e->type() == QEvent::Show && !setUpDone_) {
        setUpDone_ = true;
        FormActivate();
    }
    return QMainWindow::event(e);
}

void TForm1::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QMainWindow::closeEvent(e);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ui->Panel1 && e->type() == QEvent::Resize)
        LayOut();
    if (watched == ui->Translate && e->type() == QEvent::Resize)
        SetBandHeight(BandHeight);
    if (watched == ui->Edit1 && e->type() == QEvent::ShortcutOverride) {
        // The undo keys reach the field, which decides between its own
        // typing and the accepts.
        if (Edit1UndoKey(static_cast<QKeyEvent*>(e), false)) {
            e->accept();
            return true;
        }
    }
    if (watched == ui->Edit1 && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        return Edit1UndoKey(key) || Edit1KeyDown(key->key());
    }
    if (watched == ui->FindEdit && e->type() == QEvent::KeyPress)
        return FindEditKeyDown(static_cast<QKeyEvent*>(e)->key());
    if (watched == ui->Edit1 && e->type() == QEvent::FocusOut) {
        DeliverKeepingSelection(ui->Edit1, e);
        return true;
    }
    if (watched == ui->TextBox && e->type() == QEvent::KeyPress) {
        if (DeliverTellingRowChange(ui->TextBox, e))
            TextBoxClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TForm1::FormActivate() {
    History.fill(QString());
    LoadSettings();
    RestoreLayout();
    ApplyLanguage();
    ui->Notebook->setCurrentIndex(StartPage);
    ui->OkBtn->setEnabled(false);
    if (TextBoxModel != nullptr)
        TextBoxModel->BeginChange();
    Doc.TextItems.clear();
    DocumentCreated = true;
    if (TextBoxModel != nullptr)
        TextBoxModel->EndChange();
    InsertHistoryEntries();
    UpdateHistoryMenu();
}

void TForm1::FormClose() {
    if (TextBoxModel != nullptr)
        TextBoxModel->BeginChange();
    Doc.TextItems = {};
    DocumentCreated = false;
    if (TextBoxModel != nullptr)
        TextBoxModel->EndChange();
    SaveSettings();
    KeepLayout();
}

namespace {

// A message of the settings in German or, for any other base, English.
QString SettingsMessage(std::uint16_t LanguageBase, int k) {
    return ravelto::LoadStr((LanguageBase == 100 ? 100 : 0) + k);
}

} // namespace

// A damaged store file is set aside first and the user told once where it
// went, when the window is up.
void TForm1::LoadSettings() {
    const QString kept = ravelto::KeepDamagedSettings();
    ravelto::LoadSettings(LanguageBase, History, Doc.TagMask);
    FillIdentical = ravelto::LoadFillIdentical();
    SettingsRead = {LanguageBase, Doc.TagMask, History};
    if (kept.isEmpty())
        return;
    const QString message = SettingsMessage(LanguageBase, 77).replace(QStringLiteral("%s"), kept);
    QMetaObject::invokeMethod(
        this, [message] { ShowErrorBox(message); }, Qt::QueuedConnection);
}

void TForm1::SaveSettings() {
    QString reason;
    if (!ravelto::SaveSettings(LanguageBase, History, Doc.TagMask, SettingsRead, &reason))
        ShowErrorBox(SettingsMessage(LanguageBase, 56) + QStringLiteral(": ") + reason);
    ravelto::SaveFillIdentical(FillIdentical);
}

// The band's grip, the filter beside the find field, the View menu and the
// status bar's count.
void TForm1::SetUpBand() {
    BandGrip = new TBandGrip(ui->Panel1);
    connect(BandGrip, &TBandGrip::Dragged, this, &TForm1::SetBandHeight);
    FilterBox = new QComboBox(ui->Panel1);
    FilterBox->setObjectName(QStringLiteral("FilterBox"));
    FilterBox->addItems({QString(), QString(), QString()});
    FilterBox->hide();
    connect(FilterBox, &QComboBox::activated, this,
            [this](int index) { SetFilter(static_cast<TRowFilter>(index)); });
    connect(ui->mSecondColumn, &QAction::triggered, this, &TForm1::mSecondColumnClick);
    connect(ui->mPreviewShown, &QAction::triggered, this, &TForm1::mPreviewShownClick);
    connect(ui->mShowAll, &QAction::triggered, this, [this] { SetFilter(TRowFilter::All); });
    connect(ui->mShowUnchanged, &QAction::triggered, this,
            [this] { SetFilter(TRowFilter::Unchanged); });
    connect(ui->mShowChanged, &QAction::triggered, this,
            [this] { SetFilter(TRowFilter::Changed); });
    // A new list shows all its rows.
    connect(TextBoxModel, &QAbstractItemModel::modelReset, this, [this] {
        if (Filter != TRowFilter::All)
            SetFilter(TRowFilter::All);
    });
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    statusBar()->addWidget(ProgressLabel, 1);
    statusBar()->setSizeGripEnabled(true);
    ui->Panel1->setMinimumHeight(StartBandHeight);
    ui->Panel1->installEventFilter(this);
    ui->Translate->installEventFilter(this);
    LayOut();
}

void TForm1::mExitClick() {
    close();
}

void TForm1::mHelpClick() {
    const int shown = ui->Notebook->currentIndex();
    if (shown == HelpPage)
        return;
    ReturnPage = static_cast<std::uint8_t>(shown);
    ui->Notebook->setCurrentIndex(HelpPage);
}

void TForm1::CloseHelpBtnClick() {
    ui->Notebook->setCurrentIndex(ReturnPage);
}

void TForm1::Info1Click() {
    TAboutDlg about(this, LanguageBase);
    about.exec();
}

std::size_t TForm1::CountWords() const {
    return DocumentCreated ? ravelto::CountWords(Doc.TextItems) : 0;
}
