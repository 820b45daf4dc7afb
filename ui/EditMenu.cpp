// The Edit menu: taking accepts back and doing them again, and the find
// field of the list.
#include "engine/TextItem.h"
#include "ui/Codec.h"
#include "ui/Edit.h"
#include "ui/Legend.h"
#include "ui/Main.h"
#include "ui/MemoryLink.h"
#include "ui/Suggestions.h"
#include "ui/TextBox.h"
#include "ui_Main.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace {

int SelectedRow(const QListView* view) {
    const QModelIndexList rows = view->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool IsKey(const QKeyEvent* key, QKeySequence sequence) {
    return QKeySequence(key->keyCombination()) == sequence;
}

bool IsUndoKey(const QKeyEvent* key) {
    return IsKey(key, QKeySequence(Qt::CTRL | Qt::Key_Z));
}

bool IsRedoKey(const QKeyEvent* key) {
    return IsKey(key, QKeySequence(Qt::CTRL | Qt::Key_Y)) ||
           IsKey(key, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

// The find field's ground: the usual one, or a pale red while its text is
// found nowhere.
void MarkNotFound(QLineEdit* field, bool notFound) {
    QPalette palette = field->palette();
    const QPalette usual = field->parentWidget()->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base,
                         notFound ? QColor(255, 204, 204) : usual.color(group, QPalette::Base));
        palette.setColor(group, QPalette::Text,
                         notFound ? QColor(Qt::black) : usual.color(group, QPalette::Text));
    }
    field->setPalette(palette);
}

} // namespace

void TForm1::SetUpEditMenu() {
    ui->mRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(ui->mUndo, &QAction::triggered, this, &TForm1::mUndoClick);
    connect(ui->mRedo, &QAction::triggered, this, &TForm1::mRedoClick);
    connect(ui->mFind, &QAction::triggered, this, &TForm1::mFindClick);
    connect(ui->mFindNext, &QAction::triggered, this, &TForm1::mFindNextClick);
    connect(ui->mFindPrev, &QAction::triggered, this, &TForm1::mFindPrevClick);
    // The steps name items of the lists as they stand: whenever the lists
    // are made anew (a load, the reload after Options, the close of the
    // window) they start afresh, and Close ends them.
    connect(TextBoxModel, &QAbstractItemModel::modelReset, this, [this] {
        Steps.Clear();
        UpdateEditMenu();
    });
    connect(ui->mClose, &QAction::enabledChanged, this, [this] { UpdateEditMenu(); });

    ui->FindEdit->hide();
    ui->FindEdit->installEventFilter(this);
    connect(ui->FindEdit, &QLineEdit::textEdited, this, &TForm1::FindEditTextEdited);
    findNote_ = new QLabel(ui->FindEdit);
    findNote_->setObjectName(QStringLiteral("FindNote"));
    findNote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    findNote_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette grey = findNote_->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    findNote_->setPalette(grey);
    findNote_->hide();
}

void TForm1::UpdateEditMenu() {
    const bool open = ui->mClose->isEnabled();
    if (!open) {
        Steps.Clear();
        if (!ui->FindEdit->isHidden())
            FindEditKeyDown(Qt::Key_Escape);
    }
    ui->mUndo->setEnabled(open && Steps.CanUndo());
    ui->mRedo->setEnabled(open && Steps.CanRedo());
    ui->mFind->setEnabled(open);
    ui->mFillMemory->setEnabled(open && MemoryLink != nullptr && MemoryLink->Get() != nullptr);
    ui->mFindNext->setEnabled(open);
    ui->mFindPrev->setEnabled(open);
    UpdateProgress();
}

// Takes back the last accept: its items get their texts back, the page is
// saved and shown, and the accept's row is chosen again. A save that fails
// puts the texts forward again, so that the list, the steps and the page on
// disk still agree.
void TForm1::mUndoClick() {
    if (!Steps.CanUndo())
        return;
    ravelto::EditStep& step = Steps.NextUndo();
    ravelto::ApplyOld(Doc, step);
    for (const ravelto::TextChange& change : step.Changes)
        TextBoxModel->RowChanged(static_cast<int>(change.Item));
    try {
        Save();
    } catch (...) {
        ravelto::ApplyNew(Doc, step);
        for (const ravelto::TextChange& change : step.Changes)
            TextBoxModel->RowChanged(static_cast<int>(change.Item));
        throw;
    }
    const int row = step.Row;
    MemoryUndone(*this, step);
    Steps.Undone();
    UpdateEditMenu();
    Preview();
    ShowRow(row);
    ui->OkBtn->setEnabled(true);
    SetLegendText(ui->Item3, ravelto::FormatCount(WordsFormat, ravelto::CountWords(Doc.TextItems)));
}

// Does the accept again that Undo took back, moving on to the next row as
// the accept did.
void TForm1::mRedoClick() {
    if (!Steps.CanRedo())
        return;
    ravelto::EditStep& step = Steps.NextRedo();
    ravelto::ApplyNew(Doc, step);
    for (const ravelto::TextChange& change : step.Changes)
        TextBoxModel->RowChanged(static_cast<int>(change.Item));
    try {
        Save();
    } catch (...) {
        ravelto::ApplyOld(Doc, step);
        for (const ravelto::TextChange& change : step.Changes)
            TextBoxModel->RowChanged(static_cast<int>(change.Item));
        throw;
    }
    int row = step.Row;
    MemoryRedone(*this, step);
    Steps.Redone();
    UpdateEditMenu();
    Preview();
    if (row < TextBoxModel->rowCount() - 1)
        ++row;
    ShowRow(row);
    ui->OkBtn->setEnabled(true);
    SetLegendText(ui->Item3, ravelto::FormatCount(WordsFormat, ravelto::CountWords(Doc.TextItems)));
}

bool TForm1::Edit1UndoKey(const QKeyEvent* key, bool act) {
    if (!act)
        return IsUndoKey(key) || IsRedoKey(key);
    if (IsUndoKey(key)) {
        if (ui->Edit1->isUndoAvailable())
            ui->Edit1->undo();
        else if (ui->mUndo->isEnabled())
            mUndoClick();
        return true;
    }
    if (IsRedoKey(key)) {
        if (ui->Edit1->isRedoAvailable())
            ui->Edit1->redo();
        else if (ui->mRedo->isEnabled())
            mRedoClick();
        return true;
    }
    return false;
}

// The find field below the list, with the focus and its text selected.
void TForm1::mFindClick() {
    if (ui->FindEdit->isHidden()) {
        ui->FindEdit->show();
        LayOut();
        ui->TextBox->scrollTo(ui->TextBox->currentIndex());
    }
    ui->FindEdit->setFocus(Qt::ShortcutFocusReason);
    ui->FindEdit->selectAll();
}

void TForm1::mFindNextClick() {
    Find(ravelto::FindFrom::NextRow);
}

void TForm1::mFindPrevClick() {
    Find(ravelto::FindFrom::PreviousRow);
}

void TForm1::FindEditTextEdited() {
    Find(ravelto::FindFrom::ThisRow);
}

// A row found is selected and shown, as a row chosen from the keyboard is;
// a text found nowhere marks the field and moves nothing. Without a text to
// find, Find next and Find previous open the field.
void TForm1::Find(ravelto::FindFrom from) {
    const QString needle = ui->FindEdit->text();
    if (needle.isEmpty()) {
        MarkNotFound(ui->FindEdit, false);
        findNote_->hide();
        ui->FindEdit->setTextMargins(0, 0, 0, 0);
        if (from != ravelto::FindFrom::ThisRow)
            mFindClick();
        return;
    }
    if (ui->FindEdit->isHidden()) {
        QWidget* focus = focusWidget();
        mFindClick();
        if (focus != nullptr)
            focus->setFocus(Qt::OtherFocusReason);
    }
    const ravelto::FindResult found = ravelto::FindRow(Doc, needle, SelectedRow(ui->TextBox), from);
    MarkNotFound(ui->FindEdit, found.Row < 0);
    findNote_->setVisible(found.Wrapped);
    if (found.Wrapped) {
        const int width = findNote_->sizeHint().width();
        findNote_->setGeometry(ui->FindEdit->width() - width - 6, 0, width, ui->FindEdit->height());
        ui->FindEdit->setTextMargins(0, 0, width + 6, 0);
    } else {
        ui->FindEdit->setTextMargins(0, 0, 0, 0);
    }
    if (found.Row < 0)
        return;
    ShowRow(found.Row);
    ui->OkBtn->setEnabled(true);
}

// Enter chooses the row found, as a click on it does; Escape closes the
// field and goes back to the edit field.
bool TForm1::FindEditKeyDown(int Key) {
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (SelectedRow(ui->TextBox) >= 0)
            TextBoxClick();
        return true;
    case Qt::Key_Escape: {
        const bool hadFocus = ui->FindEdit->hasFocus();
        ui->FindEdit->hide();
        LayOut();
        if (hadFocus || ui->Edit1->isVisible())
            ui->Edit1->setFocus(Qt::OtherFocusReason);
        return true;
    }
    default:
        return false;
    }
}
