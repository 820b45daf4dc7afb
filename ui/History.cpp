// The recent files of the File menu.
#include "ui/Main.h"

#include <QAction>

void TForm1::InsertHistoryEntries() {}

void TForm1::UpdateHistoryMenu() {}

void TForm1::LoadHFile(QAction* Sender) {
    (void)Sender;
}
