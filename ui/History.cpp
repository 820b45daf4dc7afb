// The recent files of the File menu.
#include "ui/History.h"

#include "engine/Errors.h"
#include "ui/Main.h"
#include "ui_Main.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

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

bool RemoveRecentFile(std::array<QString, 6>& History, const QString& name) {
    const auto end = std::remove(History.begin(), History.end(), name);
    const bool held = end != History.end();
    std::fill(end, History.end(), QString());
    return held;
}

// At least ten characters of the start stay, and at least half of what is
// shown is the end; a character is never split in two.
QString ShortenedPath(const QString& path) {
    if (path.size() <= HistoryPathWidth)
        return path;
    const qsizetype kept = HistoryPathWidth - 1;
    const qsizetype name = path.size() - path.lastIndexOf(QLatin1Char('/'));
    qsizetype tail = std::clamp(name, kept / 2 + kept % 2, kept - 10);
    qsizetype head = kept - tail;
    if (path.at(head - 1).isHighSurrogate())
        --head;
    if (path.at(path.size() - tail).isLowSurrogate())
        --tail;
    return path.left(head) + QChar(0x2026) + path.right(tail);
}

QString HistoryCaption(int n, const QString& path) {
    QString shown = ShortenedPath(path);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QLatin1Char('&') + QString::number(n) + QLatin1Char(' ') + shown;
}

} // namespace ravelto

// The separator goes to position 5 of the File menu, directly after mImport,
// and the five entries to positions 6 to 10, all hidden until first shown.
void TForm1::InsertHistoryEntries() {
    QMenu* menu = ui->mFile;
    // An entry's tool tip holds its whole path; the other entries have none.
    menu->setToolTipsVisible(true);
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
        entry->setToolTip(History[n]);
        entry->setVisible(true);
        shown = true;
    }
    if (shown)
        HistorySeparator->setVisible(true);
}

// After a name left the slots every entry shows its slot again, and the
// entries of empty slots and, with none left, the separator are hidden.
void TForm1::ShowHistoryAgain() {
    bool shown = false;
    for (std::size_t n = 0; n < HistoryEntries.size(); ++n) {
        HistoryEntries[n]->setVisible(!History[n].isEmpty());
        shown = shown || !History[n].isEmpty();
    }
    UpdateHistoryMenu();
    HistorySeparator->setVisible(shown);
}

// Opens the entry's file again when it is a file that exists; the recent
// files stay as they are. A file that is gone (or is now a folder) leaves
// the list, and the file error box says it cannot be opened; the open
// document stays.
void TForm1::LoadHFile(QAction* Sender) {
    const QString path = Sender->data().toString();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        if (ravelto::RemoveRecentFile(History, path))
            ShowHistoryAgain();
        ravelto::ThrowCannotOpen(QFile::encodeName(path).toStdString());
    }
    OpenDialog.FileName = path;
    LoadFile();
}
