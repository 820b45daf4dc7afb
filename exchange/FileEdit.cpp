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

QString TFileEdit::QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!pattern.trimmed().isEmpty())
                patterns << pattern.trimmed();
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString TFileEdit::ask(const QString& start) {
    if (Answer)
        return Answer(start);
    switch (mode_) {
    case Mode::OpenFile:
        return QFileDialog::getOpenFileName(this, QString(), start, qtFilter());
    case Mode::SaveFile:
        // The combine overwrites without a question, so the dialog asks none either.
        return QFileDialog::getSaveFileName(this, QString(), start, qtFilter(), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    case Mode::Folder:
        return QFileDialog::getExistingDirectory(this, QString(), start);
    }
    return {};
}

void TFileEdit::browse() {
    const QString chosen = ask(text());
    if (!chosen.isEmpty())
        setText(chosen);
}
