#include "ui/Application.h"

#include "exchange/wizard.h"
#include "settings/Strings.h"
#include "settings/options.h"
#include "settings/wininfo.h"
#include "ui/Main.h"

#include <QMessageBox>
#include <exception>
#include <unistd.h>

std::function<void(const QString&)> ErrorBoxHook;

// The pictures live in the static GUI library; the linker keeps them only
// when something refers to them.
static void InitResources() {
    Q_INIT_RESOURCE(ravelto);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    InitResources();
    setApplicationName(QStringLiteral("Ravelto"));
}

void PrepareWebView() {
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowErrorBox(ravelto::ErrorText(e, Form1 ? Form1->LanguageBase : 0));
    }
    return false;
}

void ShowErrorBox(const QString& Message) {
    if (ErrorBoxHook) {
        ErrorBoxHook(Message);
        return;
    }
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr)
        parent = Form1;
    QMessageBox::critical(parent, QStringLiteral("Ravelto"), Message);
}

void CreateWindows() {
    WindowsInfo = new TWindowsInfo;
    Form1 = new TForm1;
    OptionsDlg = new TOptionsDlg(Form1->Doc.TagMask, Form1);
    WizardDlg = new TWizardDlg(Form1);
}

void DestroyWindows() {
    // The dialogs are children of the main window and go with it.
    delete Form1;
    Form1 = nullptr;
    OptionsDlg = nullptr;
    WizardDlg = nullptr;
    delete WindowsInfo;
    WindowsInfo = nullptr;
}
