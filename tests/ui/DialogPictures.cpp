// Takes a picture of the whole screen with each of the program's windows
// and dialogs in turn, for looking at them on a screen of another scale
// (QT_SCALE_FACTOR=2 under a virtual X server with a window manager):
//     ravelto_dialog_pictures PAGE OUTPUT-FOLDER
// The main window (Start page; Translate page with PAGE, one text accepted
// and the find field open), Options, About, Open, every page of the
// wizard, Changed elsewhere and the error box. PAGE is copied into a
// temporary folder first, so the accepted text never touches the original.
#include "exchange/wizard.h"
#include "settings/options.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/ChangedElsewhere.h"
#include "ui/Main.h"
#include "ui_Main.h"
#include "ui_wizard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <functional>

namespace {

QString Out;
bool Ok = true;

void Shoot(const QString& name) {
    QTest::qWait(800);
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QDir(Out).filePath(name + QStringLiteral(".png"));
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        Ok = false;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// A dialog that runs its own loop: the picture is taken from inside it,
// then the dialog is closed.
void ShootModal(const QString& name, const std::function<void()>& open) {
    QTimer::singleShot(0, [name] {
        QTest::qWait(200);
        Shoot(name);
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    open();
}

} // namespace

int main(int argc, char** argv) {
    PrepareWebView();
    TApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: ravelto_dialog_pictures PAGE OUTPUT-FOLDER\n");
        return 2;
    }
    QTemporaryDir work;
    const QString page = QDir(work.path()).filePath(QFileInfo(args[1]).fileName());
    QFile::copy(args[1], page);
    Out = args[2];
    QDir().mkpath(Out);

    CreateWindows();
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return 1;
    Shoot(QStringLiteral("start"));

    Ui::TForm1* ui = Form1->ui;
    Form1->OpenDialog.FileName = page;
    Form1->LoadFile();
    QListView* list = ui->TextBox;
    list->setCurrentIndex(list->model()->index(1, 0));
    Form1->TextBoxClick();
    ui->Edit1->setText(ui->Edit1->text() + QStringLiteral(" (de)"));
    Form1->OkBtnClick();
    (void)QTest::qWaitFor([&] { return !ui->Browser->page()->isLoading(); }, 30000);
    Form1->mFindClick();
    QTest::keyClicks(ui->FindEdit, QStringLiteral("the"));
    Shoot(QStringLiteral("translate"));

    OptionsDlg->show();
    Shoot(QStringLiteral("options"));
    OptionsDlg->hide();
    {
        TAboutDlg about(Form1, Form1->LanguageBase);
        about.show();
        Shoot(QStringLiteral("about"));
    }
    ShootModal(QStringLiteral("open"), [] {
        TOpenDialog dialog = Form1->OpenDialog;
        dialog.Answer = nullptr;
        dialog.Execute(Form1);
    });
    for (const bool exporting : {true, false}) {
        WizardDlg->IsExport = exporting;
        WizardDlg->show();
        QTest::qWait(200);
        const int first = WizardDlg->ui->Notebook->currentIndex();
        for (int k = first; k < WizardDlg->ui->Notebook->count(); ++k) {
            // Export's pages come first, then combine's.
            if (exporting && k > first + 1)
                break;
            WizardDlg->ui->Notebook->setCurrentIndex(k);
            Shoot(QStringLiteral("wizard-%1").arg(k));
        }
        WizardDlg->hide();
    }
    ShootModal(QStringLiteral("changed-elsewhere"),
               [&] { AskChangedElsewhere(Form1, page, Form1->LanguageBase); });
    ShootModal(QStringLiteral("error-box"), [&] {
        ShowErrorBox(QStringLiteral("cannot write ") + page +
                     QStringLiteral(": No space left on device"));
    });

    DestroyWindows();
    return Ok ? 0 : 1;
}
