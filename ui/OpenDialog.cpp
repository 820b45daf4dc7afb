/*
 * Asks for a file to open and keeps the confirmed path in FileName, which is also the starting
 * point of the next dialog. Execute builds a new dialog on each call, gives it the filter that
 * QtFileFilter converts from the "|" form, and has ShowColumnsWhole set the columns before it
 * runs.
 */
#include "ui/OpenDialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>

namespace {

// "*.HTM" becomes "*.[hH][tT][mM]".
QString AnyCase(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        // Digits, "*" and "." have no case and stay bare; inside brackets "*" would no longer be a
        // wildcard.
        if (c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

} // namespace

bool TOpenDialog::Execute(QWidget* parent) {
    QString chosen;
    if (Answer) {
        chosen = Answer(FileName);
    } else {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilter(QtFilter());
        ShowColumnsWhole(dialog);
        if (!FileName.isEmpty())
            dialog.selectFile(FileName);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles().value(0);
    }
    // A cancelled dialog leaves chosen empty, as an empty Answer does, so both end here with
    // FileName untouched.
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

QString TOpenDialog::QtFilter() const {
    return QtFileFilter(Filter, true);
}

QString QtFileFilter(const QString& filter, bool anyCase) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts go in pairs: "Pages|*.htm;*.html" gives "Pages (*.htm *.html)" when anyCase is off. A
    // last description without patterns has no partner and is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!pattern.trimmed().isEmpty())
                patterns << (anyCase ? AnyCase(pattern.trimmed()) : pattern.trimmed());
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

void ShowColumnsWhole(QFileDialog& dialog) {
    // Qt's own dialog names its detail list "treeView"; a dialog of the
    // desktop has none and sizes its columns itself.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr)
        return;
    // The name takes the room the others leave.
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}
