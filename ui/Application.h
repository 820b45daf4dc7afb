#pragma once
// The application object and the start-up and shut-down of the three windows.
#include <QApplication>
#include <QString>
#include <functional>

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
// shared OpenGL context and, only when the program runs as root (as in CI),
// its sandbox switched off, since the sandbox refuses to start as root.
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
