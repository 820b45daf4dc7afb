// Takes the pictures of the main window for the README: the Start page, the
// Translate page with a sample page open and one text accepted, and the Help
// page. Run by scripts/screenshot under a virtual X server:
//     ravelto_screenshot PAGE OUTPUT-FOLDER
// PAGE is copied, with the files beside it, into a temporary folder first,
// so the accepted text never touches the original.
#include "ui/Application.h"
#include "ui/Main.h"
#include "ui_Main.h"

#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <cstdio>

namespace {

bool Shoot(const QString& folder, const QString& name) {
    // Let the window settle: layouts, the list and the preview's last frame.
    QTest::qWait(700);
    const QPixmap picture = Form1->screen()->grabWindow(Form1->winId());
    const QString path = QDir(folder).filePath(name);
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The sample and the files beside it (its picture) in a folder of our own.
QString CopySample(const QString& page, const QTemporaryDir& into) {
    const QFileInfo info(page);
    const QDir from = info.absoluteDir();
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), QDir(into.path()).filePath(name));
    return QDir(into.path()).filePath(info.fileName());
}

} // namespace

int main(int argc, char** argv) {
    PrepareWebView();
    TApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: ravelto_screenshot PAGE OUTPUT-FOLDER\n");
        return 2;
    }
    QTemporaryDir work;
    const QString page = CopySample(args[1], work);
    const QString out = args[2];
    QDir().mkpath(out);

    CreateWindows();
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return 1;
    bool ok = Shoot(out, QStringLiteral("start.png"));

    Ui::TForm1* ui = Form1->ui;
    Form1->OpenDialog.FileName = page;
    Form1->LoadFile();
    QListView* list = ui->TextBox;
    // The heading, chosen and translated, then the next row chosen.
    list->setCurrentIndex(list->model()->index(1, 0));
    Form1->TextBoxClick();
    ui->Edit1->setText(QStringLiteral("Ein Spaziergang auf den H\u00FCgel"));
    Form1->OkBtnClick();
    if (!QTest::qWaitFor([&] { return !ui->Browser->page()->isLoading(); }, 30000))
        std::fprintf(stderr, "the preview did not finish loading\n");
    ok = Shoot(out, QStringLiteral("translate.png")) && ok;

    Form1->mHelpClick();
    ok = Shoot(out, QStringLiteral("help.png")) && ok;

    DestroyWindows();
    return ok ? 0 : 1;
}
