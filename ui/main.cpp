// Ravelto: start-up of the program.
#include "ui/Main.h"
#include "ui/Application.h"

#include <unistd.h>

int main(int argc, char** argv) {
    // The web view's sandbox refuses to run as root (as in CI); only then is
    // it switched off.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication app(argc, argv);
    CreateWindows();
    Form1->show();
    const int result = TApplication::exec();
    DestroyWindows();
    return result;
}
