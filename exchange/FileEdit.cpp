/*
 * Joins a line edit and a "..." button into one widget. The line edit holds the only copy of the
 * path, so typing, setText and a browse all change the same text and are reported through
 * textChanged. A click runs browse, which hands the current text to ask; ask gets a path from
 * Answer if set, else from a modal dialog built for mode_. An empty answer means Cancel and leaves
 * the field as it was.
 */
#include "exchange/FileEdit.h"

#include "ui/OpenDialog.h"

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
    // Focus given to the whole widget lands in the line edit, and the copied policy lets Tab and
    // clicks treat the pair as that one field.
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

QString TFileEdit::QtFilter(const QString& filter, bool anyCase) {
    return QtFileFilter(filter, anyCase);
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
    // A folder chooser has no names to filter. The patterns match in any letter case, so that
    // "*.txt" also shows PAGE.TXT.
    if (mode_ != Mode::Folder && !filter_.isEmpty())
        dialog.setNameFilter(QtFilter(filter_, true));
    if (mode_ == Mode::Folder)
        dialog.setDirectory(start);
    else if (!start.isEmpty())
        dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty list, which browse takes as Cancel.
    return dialog.selectedFiles().value(0);
}

void TFileEdit::browse() {
    const QString chosen = ask(text());
    if (!chosen.isEmpty())
        setText(chosen);
}
