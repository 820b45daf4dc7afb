// Ravelto: start-up of the program.
#include "ui/Main.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    PrepareWebView();
    TApplication app(argc, argv);
    CreateWindows();
    Form1->show();
    const int result = TApplication::exec();
    DestroyWindows();
    return result;
}
