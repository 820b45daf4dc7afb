// The options command and the kinds of text it chooses: the open page's
// lists are made anew from the page as read, so that the texts still listed
// keep their changes, marks and Undo steps.
#include "ui/Kinds.h"
#include "engine/PageShows.h"
#include "engine/Rescan.h"
#include "settings/Strings.h"
#include "settings/options.h"
#include "ui/Codec.h"
#include "ui/Legend.h"
#include "ui/Main.h"
#include "ui/Preview.h"
#include "ui/Spelling.h"
#include "ui/TeamSync.h"
#include "ui/TextBox.h"
#include "ui_Main.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>

// Only OK with other kinds of text and a page open makes the lists anew; OK
// with the same kinds leaves the open page's rows, marks, steps and preview
// as they are and reads nothing.
void TForm1::mOptionsClick() {
    const std::uint8_t before = Doc.TagMask;
    rescanned_.reset();
    OptionsDlg->ConfirmKinds = [this](std::uint8_t mask) { return ConfirmKinds(mask); };
    const int result = OptionsDlg->exec();
    OptionsDlg->ConfirmKinds = nullptr;
    if (result == TOptionsDlg::ResultOK) {
        FollowMemorySettings(*this);
        ApplySpellingSettings(*this);
    }
    if (result == TOptionsDlg::ResultOK && Doc.TagMask != before && ui->mClose->isEnabled())
        ApplyKinds();
    rescanned_.reset();
}

namespace {

// How many of the old lists' texts that were changed or that a step names
// lose their marks and steps: those the new lists drop, or, where the new
// lists cannot be used and the page is read again, all of them.
std::size_t Dropped(const ravelto::Document& doc, const ravelto::UndoSteps& steps,
                    const ravelto::Rescanned& rescanned) {
    std::size_t dropped = 0;
    const std::size_t items = doc.Placed() ? doc.TextItems.size() : 0;
    for (std::size_t k = 0; k < items; ++k)
        if ((!rescanned.SavesTheSame || rescanned.NewIndex[k] == ravelto::Rescanned::Gone) &&
            (ravelto::TextChanged(doc, k) || steps.Changes(k)))
            ++dropped;
    return dropped;
}

} // namespace

bool AskDropKinds(QWidget* parent, std::size_t count, int languageBase) {
    const auto S = [languageBase](int k) { return ravelto::LoadStr(languageBase + k); };
    QMessageBox box(QMessageBox::Question, QStringLiteral("Ravelto"),
                    S(85).replace(QStringLiteral("%d"), QString::number(count)),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("KindsBox"));
    QPushButton* change = box.addButton(S(86), QMessageBox::AcceptRole);
    change->setObjectName(QStringLiteral("ChangeKindsBtn"));
    QPushButton* cancel = box.addButton(S(54), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == change;
}

bool TForm1::ConfirmKinds(std::uint8_t mask) {
    if (!ui->mClose->isEnabled())
        return true;
    rescanned_ = ravelto::Rescan(Doc, mask);
    const std::size_t dropped = Dropped(Doc, Steps, *rescanned_);
    if (dropped == 0)
        return true;
    if (AskDropKinds(QApplication::activeModalWidget(), dropped, LanguageBase))
        return true;
    rescanned_.reset();
    return false;
}

// The chosen row stays chosen where its text is still listed, and the edit
// field keeps what was typed; the preview looks for the new lists' texts.
void TForm1::ApplyKinds() {
    if (!rescanned_ || rescanned_->Doc.TagMask != Doc.TagMask)
        rescanned_ = ravelto::Rescan(Doc, Doc.TagMask);
    // New lists that would not write what the file holds are not taken: the
    // page is read again, as the question said.
    if (!rescanned_->SavesTheSame) {
        rescanned_.reset();
        LoadFile();
        return;
    }
    const QModelIndexList selected = ui->TextBox->selectionModel()->selectedIndexes();
    const std::size_t chosen =
        selected.isEmpty() ? ravelto::Rescanned::Gone
                           : rescanned_->NewIndex[static_cast<std::size_t>(selected.first().row())];
    ravelto::UndoSteps steps = Steps;
    TextBoxModel->BeginChange();
    Doc = std::move(rescanned_->Doc);
    steps.MapItems(rescanned_->NewIndex, Doc.TextItems.size());
    rescanned_.reset();
    NotShown = ravelto::TextsNotShown(Doc);
    TextBoxModel->EndChange();
    // The lists made anew drop the steps; the kept ones come back.
    Steps = std::move(steps);
    UpdateEditMenu();
    if (chosen != ravelto::Rescanned::Gone) {
        const QModelIndex row = TextBoxModel->index(static_cast<int>(chosen));
        ui->TextBox->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        ui->TextBox->scrollTo(row);
    } else {
        ui->Edit1->clear();
        ui->TextLabel->clear();
    }
    SetLegendText(ui->Item1, ravelto::FormatCount(ItemsFormat, Doc.ItemCount));
    SetLegendText(ui->Item3, ravelto::FormatCount(WordsFormat, ravelto::CountWords(Doc.TextItems)));
    Preview();
}
