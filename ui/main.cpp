// Ravelto: start-up of the program. `ravelto [PAGE]`, `ravelto --help`,
// `ravelto --version`.
#include "ui/Main.h"
#include "ui/Application.h"

#include <QDir>
#include <iostream>
#include <optional>

int main(int argc, char** argv) {
    // These two need neither a window nor a display.
    if (const std::optional<int> status = AnswerInfoOptions(argc, argv, std::cout))
        return *status;
    PrepareWebView();
    TApplication app(argc, argv);
    // The application object has taken Qt's own options out of the list.
    const std::optional<QString> page =
        PageArgument(QCoreApplication::arguments(), QDir::currentPath());
    if (!page) {
        std::cerr << ProgramUsage;
        return ExitWrongCall;
    }
    CreateWindows();
    Form1->show();
    if (!page->isEmpty())
        OpenCommandLinePage(*page);
    const int result = TApplication::exec();
    DestroyWindows();
    return result;
}
