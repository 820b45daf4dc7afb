// The recent files of the File menu.
#include "ui/History.h"

#include "ui/Main.h"
#include "ui_Main.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace ravelto {

bool EnterRecentFile(std::array<QString, 6>& History, const QString& name) {
    for (std::size_t n = 0; n < 5; ++n)
        if (History[n] == name)
            return false;
    for (std::size_t n = 5; n > 0; --n)
        History[n] = History[n - 1];
    History[0] = name;
    return true;
}

QString HistoryCaption(int n, const QString& path) {
    QString shown = path;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QLatin1Char('&') + QString::number(n) + QLatin1Char(' ') + shown;
}

} // namespace ravelto

// The separator goes to position 5 of the File menu, directly after mImport,
// and the five entries to positions 6 to 10, all hidden until first shown.
void TForm1::InsertHistoryEntries() {
    QMenu* menu = ui->mFile;
    QAction* before = menu->actions().value(5);
    HistorySeparator = new QAction(menu);
    HistorySeparator->setSeparator(true);
    HistorySeparator->setVisible(false);
    menu->insertAction(before, HistorySeparator);
    for (QAction*& entry : HistoryEntries) {
        entry = new QAction(menu);
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, [this, entry] { LoadHFile(entry); });
        menu->insertAction(before, entry);
    }
}

// Shows every filled slot; an empty slot leaves its entry as it was, and
// nothing is hidden again.
void TForm1::UpdateHistoryMenu() {
    bool shown = false;
    for (std::size_t n = 0; n < HistoryEntries.size(); ++n) {
        if (History[n].isEmpty())
            continue;
        QAction* entry = HistoryEntries[n];
        entry->setText(ravelto::HistoryCaption(static_cast<int>(n + 1), History[n]));
        entry->setData(History[n]); // the path exactly, whatever the caption makes of it
        entry->setVisible(true);
        shown = true;
    }
    if (shown)
        HistorySeparator->setVisible(true);
}

// Opens the entry's file again when it is a file that exists; otherwise
// nothing happens. The recent files stay as they are.
void TForm1::LoadHFile(QAction* Sender) {
    const QString path = Sender->data().toString();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    OpenDialog.FileName = path;
    LoadFile();
}
