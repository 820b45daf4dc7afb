// The export and combine wizard: which page follows which, what the buttons
// read and when Next may be pressed.
#include "exchange/wizard.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "exchange/Combine.h"
#include "exchange/ExportFiles.h"
#include "ui/Pictures.h"
#include "ui_wizard.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>

TWizardDlg* WizardDlg = nullptr;

namespace {

enum Page { Export1 = 0, Export2 = 1, Import1 = 2, Import2 = 3, Import3 = 4 };

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The control of each page that takes the focus when the page is shown.
QWidget* FirstControl(const Ui::TWizardDlg& ui, int page) {
    switch (page) {
    case Export1:
        return ui.wizOutput;
    case Export2:
        return ui.FinishBtn; // the notice has no field: the button that goes on
    case Import1:
        return ui.wizText;
    case Import2:
        return ui.wizDestination;
    case Import3:
        return ui.wizLoadFile;
    default:
        return nullptr;
    }
}

} // namespace

TWizardDlg::TWizardDlg(QWidget* parent) : QDialog(parent), ui(new Ui::TWizardDlg) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QFont heading(QStringLiteral("Arial"));
    heading.setPixelSize(19);
    heading.setBold(true);
    ui->wizHeading->setFont(heading);
    ui->Image1->setPixmap(ResourcePicture(QStringLiteral(":/wizard.png"), devicePixelRatioF()));

    ui->wizOutput->setMode(TFileEdit::Mode::Folder);
    ui->wizText->setFilter(QStringLiteral("*.txt|*.txt"));
    ui->wizTemplate->setFilter(QStringLiteral("*.temp|*.templ"));
    ui->wizDestination->setMode(TFileEdit::Mode::SaveFile);
    ui->wizDestination->setFilter(QStringLiteral("*.htm; *.html|*.htm;*.html"));

    connect(ui->FinishBtn, &QPushButton::clicked, this, &TWizardDlg::FinishBtnClick);
    connect(ui->BackBtn, &QPushButton::clicked, this, &TWizardDlg::BackBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TWizardDlg::reject);
    connect(ui->wizOutput, &TFileEdit::textChanged, this, &TWizardDlg::wizOutputChange);
    connect(ui->wizText, &TFileEdit::textChanged, this, &TWizardDlg::wizTextChange);
    connect(ui->wizTemplate, &TFileEdit::textChanged, this, &TWizardDlg::wizTemplateChange);
    connect(ui->wizDestination, &TFileEdit::textChanged, this, &TWizardDlg::wizDestinationChange);
}

TWizardDlg::~TWizardDlg() {
    delete ui;
}

void TWizardDlg::Combine() {
    ravelto::Combine(LocalPath(ui->wizTemplate->text()), LocalPath(ui->wizText->text()),
                     LocalPath(ui->wizDestination->text()));
}

void TWizardDlg::FormActivate() {
    ui->wizText->setText(QString());
    ui->wizTemplate->setText(QString());
    const QString mode = IsExport ? QStringLiteral("Export") : QStringLiteral("Import");
    ui->wizHeading->setText(mode);
    setWindowTitle(mode + QLatin1Char(' ') + WizardTitle);
    ui->Notebook->setCurrentIndex(IsExport ? Export1 : Import1);
    ui->FinishBtn->setEnabled(false);
    ui->BackBtn->setEnabled(false);
    ui->FinishBtn->setText(NextCaption);
    ui->BackBtn->setText(BackCaption);
    ui->CancelBtn->setText(CancelCaption);
    FocusPage();
}

// Typing goes into the page shown: a button that was clicked last, or that
// lost the focus by being disabled, does not keep it. The field is entered
// as a Tab enters it, so a text it kept from the last showing is selected and
// typing replaces it (at a showing the dialog itself hands its focus such a
// focus-in).
void TWizardDlg::FocusPage() {
    if (QWidget* first = FirstControl(*ui, ui->Notebook->currentIndex()))
        first->setFocus(Qt::TabFocusReason);
}

void TWizardDlg::FinishBtnClick() {
    switch (ui->Notebook->currentIndex()) {
    case Export1: {
        // A missing folder is made by the export; one that cannot be is
        // told here, the page staying for the user to correct it.
        const std::string folder = LocalPath(ui->wizOutput->text());
        if (const std::optional<std::string> why = ravelto::WhyFolderCannotBeMade(folder))
            throw ravelto::Error(ravelto::Say("cannot create the folder %s: %s", {folder, *why}));
        ui->BackBtn->setEnabled(true);
        ui->Notebook->setCurrentIndex(Export2);
        ui->FinishBtn->setText(FinishCaption);
        FocusPage();
        break;
    }
    case Import1:
        ui->Notebook->setCurrentIndex(Import2);
        ui->BackBtn->setEnabled(true);
        ui->FinishBtn->setText(NextCaption);
        ui->FinishBtn->setEnabled(false);
        FocusPage();
        break;
    case Import2:
        // A failing combine throws before the page changes, so the wizard
        // stays where it was for the user to correct a path.
        Combine();
        ui->Notebook->setCurrentIndex(Import3);
        ui->FinishBtn->setText(FinishCaption);
        ui->BackBtn->setEnabled(true);
        FocusPage();
        break;
    case Export2:
    case Import3:
        accept();
        break;
    default:
        break;
    }
}

void TWizardDlg::BackBtnClick() {
    ui->FinishBtn->setText(NextCaption);
    switch (ui->Notebook->currentIndex()) {
    case Export2:
        ui->BackBtn->setEnabled(false);
        ui->Notebook->setCurrentIndex(Export1);
        break;
    case Import2:
        ui->BackBtn->setEnabled(false);
        ui->Notebook->setCurrentIndex(Import1);
        break;
    case Import3:
        ui->Notebook->setCurrentIndex(Import2);
        break;
    default:
        return;
    }
    FocusPage();
}

void TWizardDlg::wizOutputChange() {
    ui->FinishBtn->setEnabled(!ui->wizOutput->text().isEmpty());
}

void TWizardDlg::wizTextChange() {
    ui->FinishBtn->setEnabled(!ui->wizText->text().isEmpty() && !ui->wizTemplate->text().isEmpty());
}

void TWizardDlg::wizTemplateChange() {
    wizTextChange();
}

void TWizardDlg::wizDestinationChange() {
    ui->FinishBtn->setEnabled(!ui->wizDestination->text().isEmpty());
}

void TWizardDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormActivate();
}

// No button answers Escape; Cancel and the close box still end the dialog.
void TWizardDlg::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Cancel)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
