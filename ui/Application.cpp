/*
 * Builds and tears down the windows, answers the command line and turns exceptions from event
 * handlers into an error box. The calls depend on an order: AnswerInfoOptions reads the raw argv,
 * PrepareWebView changes the environment ahead of the application object, PageArgument takes the
 * arguments that object leaves, and OpenCommandLinePage needs the Form1 that CreateWindows makes.
 * Form1 is shared state: the error path tests it for null, so it works without a main window too.
 */
#include "ui/Application.h"

#include "exchange/wizard.h"
#include "settings/Strings.h"
#include "settings/options.h"
#include "settings/wininfo.h"
#include "ui/History.h"
#include "ui/Main.h"
#include "ui/PreviewGuard.h"

#include <QDir>
#include <QMessageBox>
#include <cstring>
#include <exception>
#include <unistd.h>

std::function<void(const QString&)> ErrorBoxHook;

// The pictures live in the static GUI library; the linker keeps them only
// when something refers to them.
static void InitResources() {
    // The macro declares a function of the global namespace, so this helper must stay outside any
    // namespace or the link fails.
    Q_INIT_RESOURCE(ravelto);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    InitResources();
    setApplicationName(QStringLiteral("Ravelto"));
    setApplicationVersion(QStringLiteral(RAVELTO_VERSION));
    // Lets the desktop match the window to the menu entry and its icon.
    setDesktopFileName(QStringLiteral(RAVELTO_APP_ID));
}

void PrepareWebView() {
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine's switches are the program's own, whoever starts it; only
    // the user's switches for drawing and logging are kept.
    QStringList dropped;
    // The value found in the environment is filtered and written back, because the engine takes
    // its switches from there when it starts.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            PreviewChromiumFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), &dropped));
    if (!dropped.isEmpty())
        qWarning("Ravelto leaves out these QTWEBENGINE_CHROMIUM_FLAGS: %s",
                 qPrintable(dropped.join(QLatin1Char(' '))));
    // A debugging port would let any program of the machine steer the page.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING")) {
        qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
        qWarning("Ravelto leaves out QTWEBENGINE_REMOTE_DEBUGGING");
    }
    // Qt reads this attribute while the application object is constructed; set afterwards it has
    // no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Qt delivers events through here, queued calls included, so one handler covers slots, key presses
// and the lambda of OpenCommandLinePage. Without a main window the text is made with language base
// 0.
bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowErrorBox(ravelto::ErrorText(e, Form1 ? Form1->LanguageBase : 0));
    }
    // After an exception the event counts as not handled.
    return false;
}

void ShowErrorBox(const QString& Message) {
    if (ErrorBoxHook) {
        ErrorBoxHook(Message);
        return;
    }
    // An open modal dialog becomes the parent, so the box stands over it and not behind it. Form1
    // may be null here, which gives a box without a parent.
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr)
        parent = Form1;
    QMessageBox::critical(parent, QStringLiteral("Ravelto"), Message);
}

// Form1 must exist before the dialogs: OptionsDlg is built from its tag mask and its
// FillIdentical, and both dialogs take it as their parent.
void CreateWindows() {
    WindowsInfo = new TWindowsInfo;
    Form1 = new TForm1;
    OptionsDlg = new TOptionsDlg(Form1->Doc.TagMask, Form1->FillIdentical, Form1);
    WizardDlg = new TWizardDlg(Form1);
}

void DestroyWindows() {
    // The dialogs are children of the main window and go with it.
    delete Form1;
    // Nulled at once, since notify and ShowErrorBox test this pointer before they use the window.
    Form1 = nullptr;
    OptionsDlg = nullptr;
    WizardDlg = nullptr;
    delete WindowsInfo;
    WindowsInfo = nullptr;
}

const char* const ProgramUsage = "Usage: ravelto [PAGE]\n"
                                 "       ravelto --help | --version\n";

const char* const ProgramHelp =
    "\n"
    "Starts Ravelto. With PAGE, an .htm or .html file, the page is opened as\n"
    "File > Open opens it and enters the recent files; a relative PAGE is taken\n"
    "from the current folder. Put -- before a PAGE that begins with a minus sign.\n"
    "Qt's own options, such as -style NAME or -platform NAME, are taken as well.\n"
    "\n"
    "Exit status: 0 when the window was closed, 2 wrong call.\n";

std::optional<int> AnswerInfoOptions(int argc, const char* const* argv, std::ostream& out) {
    // The first match wins: "--help --version" prints the help alone, and "-- --help" prints
    // nothing and returns nullopt.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) // what follows is the page
            break;
        if (std::strcmp(argv[i], "--help") == 0) {
            out << ProgramUsage << ProgramHelp;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            out << "Ravelto " RAVELTO_VERSION "\n";
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<QString> PageArgument(const QStringList& arguments, const QString& currentDir) {
    QStringList pages;
    bool optionsEnded = false;
    // A lone "-" counts as a page because its size is 1. After the first "--" everything but an
    // empty text is a page: "-- -a.htm" names "-a.htm", and a second "--" would name a page called
    // "--".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--"))
            optionsEnded = true;
        else if (argument.isEmpty() ||
                 (!optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))))
            return std::nullopt;
        else
            pages << argument;
    }
    if (pages.size() > 1)
        return std::nullopt;
    if (pages.isEmpty())
        return QString();
    // An absolute page keeps its folder; "../a.htm" taken from "/home/x" becomes "/home/a.htm".
    return QDir::cleanPath(QDir(currentDir).absoluteFilePath(pages.front()));
}

void OpenCommandLinePage(const QString& Page) {
    // Queued on Form1, so the call is dropped if the window is destroyed first, and an exception
    // from LoadFile reaches notify. The recent files are then left as they were, as the lines
    // after LoadFile don't run.
    QMetaObject::invokeMethod(
        Form1,
        [Page] {
            Form1->OpenDialog.FileName = Page;
            Form1->LoadFile();
            if (ravelto::EnterRecentFile(Form1->History, Form1->OpenDialog.FileName))
                Form1->UpdateHistoryMenu();
        },
        Qt::QueuedConnection);
}
