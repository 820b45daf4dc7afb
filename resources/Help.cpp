/*
 * Reads a help page from the Qt resources, strips its markup and shows it in a text widget.
 * ReadHelpPage gathers the visible lines and records which are headings; ShowHelpPage uses those
 * line numbers to set them in bold.
 */
#include "resources/Help.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

namespace ravelto {

namespace {

// A single "=" is enough; an empty line does not count.
bool IsUnderline(const QString& line) {
    return !line.isEmpty() && line.count(QLatin1Char('=')) == line.size();
}

} // namespace

HelpText ReadHelpPage(const QString& language) {
    QFile file(QStringLiteral(":/help/") + language + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList shown;
    HelpText page;
    bool afterNote = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('#'))) {
            afterNote = true;
            continue;
        }
        // A note between two paragraphs leaves one empty line, not two.
        if (line.isEmpty() && afterNote && !shown.isEmpty() && shown.last().isEmpty())
            continue;
        afterNote = false;
        if (IsUnderline(line) && !shown.isEmpty() && !shown.last().isEmpty()) {
            // The heading is the line already kept: with three lines in shown, its index is 2.
            // Trimming empty lines at the end cannot shift it.
            page.headings.push_back(static_cast<int>(shown.size()) - 1);
            continue;
        }
        shown << line;
    }
    while (!shown.isEmpty() && shown.last().isEmpty())
        shown.removeLast();
    page.text = shown.join(QLatin1Char('\n'));
    return page;
}

void ShowHelpPage(QPlainTextEdit* memo, const QString& language) {
    const HelpText page = ReadHelpPage(language);
    memo->setPlainText(page.text);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int line : page.headings) {
        // Each line of the plain text is one block, so heading indexes serve as block numbers.
        QTextCursor cursor(memo->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(bold);
    }
}

} // namespace ravelto
