#pragma once
// The application object and the start-up and shut-down of the three windows.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <ostream>

// The application's standard error box: an exception that leaves any event
// handler is caught here and shown in a critical message box titled
// "Ravelto" with the exception's text. The command that threw stops where it
// stood; the event loop and the windows go on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    // Call PrepareWebView() before the application object exists.
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// What the embedded web view needs before the application object exists: a
// shared OpenGL context, the engine's switches that keep the preview off the
// network (QTWEBENGINE_CHROMIUM_FLAGS, see PreviewChromiumFlags) and, only
// when the program runs as root (as in CI), Chromium's sandbox switched off,
// since the sandbox refuses to start as root. The switches are the same
// either way.
void PrepareWebView();

// Shows Message in the standard error box (or hands it to ErrorBoxHook).
void ShowErrorBox(const QString& Message);

// When set, receives the error box's message instead of the modal box, so
// that tests see the box without a person to close it.
extern std::function<void(const QString&)> ErrorBoxHook;

// The shell folders, then Form1, OptionsDlg and WizardDlg, in this order.
void CreateWindows();
// Destroys the three windows and the shell folders; the globals become null.
void DestroyWindows();

// The command line of the window: ravelto [PAGE], ravelto --help | --version.
// What --help prints after the usage lines, and the usage lines themselves,
// which a wrong call writes to standard error.
extern const char* const ProgramUsage;
extern const char* const ProgramHelp;

// The exit status of a wrong call.
constexpr int ExitWrongCall = 2;

// Answers --help and --version, wherever they stand before "--", on out,
// before there is an application object or a display: the exit status, or
// nothing when the window is to start.
std::optional<int> AnswerInfoOptions(int argc, const char* const* argv, std::ostream& out);

// The page named by the arguments that the application object leaves once it
// has taken Qt's own options (the program's name first): its full path, a
// relative one taken from currentDir; an empty text when no page is named;
// nothing for a wrong call, that is an unknown option, an empty argument or
// more than one page. "--" ends the options.
std::optional<QString> PageArgument(const QStringList& arguments, const QString& currentDir);

// Opens Page, from the event loop, as File -> Open does once its dialog is
// confirmed: LoadFile, then the recent files. A page that cannot be read
// goes to the error box and leaves the start page.
void OpenCommandLinePage(const QString& Page);
