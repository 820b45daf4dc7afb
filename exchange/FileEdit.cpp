#include "exchange/FileEdit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>

TFileEdit::TFileEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    button_->setText(QStringLiteral("..."));
    // The button is reached with the mouse; Tab moves from field to field.
    button_->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(edit_);
    setFocusPolicy(edit_->focusPolicy());
    connect(edit_, &QLineEdit::textChanged, this, &TFileEdit::textChanged);
    connect(button_, &QToolButton::clicked, this, &TFileEdit::browse);
}

QString TFileEdit::text() const {
    return edit_->text();
}

void TFileEdit::setText(const QString& text) {
    edit_->setText(text);
}

namespace {

// "*.txt" becomes "*.[tT][xX][tT]": the dialog lists the files in any letter case.
QString AnyCase(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        if (c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

} // namespace

QString TFileEdit::QtFilter(const QString& filter, bool anyCase) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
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

QString TFileEdit::ask(const QString& start) {
    if (Answer)
        return Answer(start);
    QFileDialog dialog(this);
    // The dialog shows the descriptions only, as the filter names them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    switch (mode_) {
    case Mode::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Mode::SaveFile:
        // The combine overwrites without a question, so the dialog asks none either.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    case Mode::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (mode_ != Mode::Folder && !filter_.isEmpty())
        dialog.setNameFilter(QtFilter(filter_, true));
    if (mode_ == Mode::Folder)
        dialog.setDirectory(start);
    else if (!start.isEmpty())
        dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void TFileEdit::browse() {
    const QString chosen = ask(text());
    if (!chosen.isEmpty())
        setText(chosen);
}
