// The translation loop: choosing a row, accepting its new text, drawing rows.
#include "engine/FileStamp.h"
#include "engine/InlineTags.h"
#include "engine/Messages.h"
#include "engine/PageLock.h"
#include "engine/TextItem.h"
#include "engine/Writer.h"
#include "exchange/Apply.h"
#include "ui/ChangedElsewhere.h"
#include "ui/Codec.h"
#include "ui/Edit.h"
#include "ui/EditField.h"
#include "ui/Legend.h"
#include "ui/Main.h"
#include "ui/Preview.h"
#include "ui/RowState.h"
#include "ui/Suggestions.h"
#include "ui/TagMarks.h"
#include "ui/TextBox.h"
#include "ui/Warnings.h"
#include "ui_Main.h"

#include <QListView>
#include <QPainter>
#include <QRect>

namespace {

// The one selected row, or -1.
int SelectedRow(const QListView* view) {
    const QModelIndexList rows = view->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Selects a row from the program: no click event follows.
void SelectRow(QListView* view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
}

int RowCount(const QListView* view) {
    return view->model()->rowCount();
}

// The first row from row in direction step (+1 or -1) that the filter
// shows, or -1; from -1 upwards there is none.
int NextShownRow(const TForm1& form, int row, int step) {
    if (row < 0 && step < 0)
        return -1;
    const int count = RowCount(form.ui->TextBox);
    for (int k = row + step; k >= 0 && k < count; k += step)
        if (form.RowPasses(k))
            return k;
    return -1;
}

// The edit field takes a row's text whole, however long, selected as a
// whole so that typing replaces it, and shows it from its start: the
// cursor stands at the start of the selection. A sentence's field draws
// its tags as marks and names the tag key in its tooltip.
void FillEditField(TForm1& form, const QString& text) {
    TEditField* edit = form.ui->Edit1;
    edit->setText(text);
    edit->setSelection(static_cast<int>(text.size()), -static_cast<int>(text.size()));
    form.TagField->ClearFault();
    form.TagField->Reformat();
}

// The bytes of text as UTF-8, for the engine's look at tags.
std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

namespace {

enum class TSaved { Written, Reloaded, NotWritten };

// Writes the page, unless another program changed it since the window read
// or wrote it: then the box asks whether to open it again or to write
// anyway. A write that fails throws. The page's lock is held from the look
// at the page to the end of the write, so that a command-line apply never
// slips in between.
TSaved SavePage(TForm1& form) {
    const std::string path = ravelto::EncodePath(form.OpenDialog.FileName);
    {
        const ravelto::PageLock lock(path);
        if (!ravelto::ChangedOnDisk(form.Doc.OnDisk, path)) {
            ravelto::Save(form.Doc, path, &form.Doc.OnDisk);
            return TSaved::Written;
        }
    }
    switch (AskChangedElsewhere(&form, form.OpenDialog.FileName, form.LanguageBase)) {
    case TChangedAnswer::Reload:
        form.LoadFile();
        return TSaved::Reloaded;
    case TChangedAnswer::WriteAnyway: {
        const ravelto::PageLock lock(path);
        ravelto::Save(form.Doc, path, &form.Doc.OnDisk);
        return TSaved::Written;
    }
    case TChangedAnswer::Cancel:
        break;
    }
    return TSaved::NotWritten;
}

} // namespace

void TForm1::Save() {
    SavePage(*this);
}

// Without a chosen row (none yet, or an empty list) there is nothing to
// show and nothing happens.
void TForm1::TextBoxClick() {
    const int row = SelectedRow(ui->TextBox);
    if (row < 0)
        return;
    const QString text =
        ravelto::DecodeText(Doc.DisplayText(static_cast<std::size_t>(row)), Doc.Encoding);
    FillEditField(*this, text);
    ShowOriginal(row);
    ui->Edit1->setFocus();
    ui->OkBtn->setEnabled(true);
}

void TForm1::ChooseRow(int row) {
    SelectRow(ui->TextBox, row);
    ui->TextBox->scrollTo(TextBoxModel->index(row));
    TextBoxClick();
}

// The accept: the cleaned text goes into the row and the item, the file is
// rewritten, the preview shows the new text (in place where it can), and the
// next row is chosen.
void TForm1::OkBtnClick() {
    if (ui->Edit1->text().isEmpty())
        return;
    const QByteArray typed = ui->Edit1->text().toUtf8();
    // A line of preformatted text keeps the blanks inside it.
    const int chosen = SelectedRow(ui->TextBox);
    const bool preformatted = chosen >= 0 &&
                              static_cast<std::size_t>(chosen) < Doc.TextItems.size() &&
                              Doc.TextItems[static_cast<std::size_t>(chosen)].IsPreformatted;
    const QString cleaned = QString::fromUtf8(ravelto::CleanAcceptedText(
        std::string_view(typed.constData(), typed.size()), preformatted));
    // A sentence whose tags are not the original's is not written: the
    // field says what is wrong and keeps what was typed. The message is in
    // the window's language.
    if (const std::optional<QString> source = ChosenSentence()) {
        ravelto::SetMessageLanguage(LanguageBase == 100 ? ravelto::MessageLanguage::German
                                                        : ravelto::MessageLanguage::English);
        if (const std::optional<std::string> fault =
                ravelto::TagFault(Utf8(*source), Utf8(cleaned))) {
            TagField->ShowFault(QString::fromStdString(*fault));
            return;
        }
    }
    if (cleaned != ui->Edit1->text())
        ui->Edit1->setText(cleaned);
    if (cleaned.isEmpty())
        return;
    int row = SelectedRow(ui->TextBox);
    if (row < 0)
        return;
    const std::string text = ravelto::EncodeText(cleaned, Doc.Encoding);
    // The row's item and the ones identical to it get the text in the same
    // save; only a save that succeeds becomes a step to take back. A save
    // that fails, or that is called off because another program changed the
    // page, gives the items their old texts back, so that the rows, the
    // preview, the word count and the steps show what the file holds; the
    // field keeps what was typed, to be accepted again. A page opened again
    // has its own texts.
    ravelto::EditStep step = ravelto::AcceptStep(Doc, row, text, FillIdentical);
    const std::string memorySource = MemorySource(*this, static_cast<std::size_t>(row));
    ravelto::ApplyNew(Doc, step);
    for (const ravelto::TextChange& change : step.Changes)
        TextBoxModel->RowChanged(static_cast<int>(change.Item));
    const auto takeBack = [this, &step] {
        ravelto::ApplyOld(Doc, step);
        for (const ravelto::TextChange& change : step.Changes)
            TextBoxModel->RowChanged(static_cast<int>(change.Item));
    };
    TSaved saved = TSaved::NotWritten;
    try {
        saved = SavePage(*this);
    } catch (...) {
        takeBack();
        throw;
    }
    if (saved == TSaved::NotWritten)
        takeBack();
    if (saved != TSaved::Written)
        return;
    // The preview shows each new text in place where it can.
    for (const ravelto::TextChange& change : step.Changes)
        Previewer->ChangeText(static_cast<int>(change.Item), cleaned);
    if (!step.Changes.empty()) {
        KeepAccept(*this, step, memorySource, cleaned);
        Steps.Record(std::move(step));
        UpdateEditMenu();
    }
    CheckAccepted(*this, row);
    // The filter may now leave out the accepted row: the next one it shows
    // is chosen, or the accepted one when none follows.
    const int accepted = row;
    SetFilter(Filter);
    row = NextShownRow(*this, accepted, +1);
    if (row < 0)
        row = accepted;
    SelectRow(ui->TextBox, row);
    const QString next =
        ravelto::DecodeText(Doc.DisplayText(static_cast<std::size_t>(row)), Doc.Encoding);
    FillEditField(*this, next);
    ShowOriginal(row);
    SetLegendText(ui->Item3, ravelto::FormatCount(WordsFormat, ravelto::CountWords(Doc.TextItems)));
}

void TForm1::ShowRow(int row) {
    SelectRow(ui->TextBox, row);
    const QString text =
        ravelto::DecodeText(Doc.DisplayText(static_cast<std::size_t>(row)), Doc.Encoding);
    FillEditField(*this, text);
    ShowOriginal(row);
}

// Enter accepts; Up and Down choose the row above or below and fill the edit
// field from it; with no row chosen yet both choose the first. The modifier
// keys play no part.
bool TForm1::Edit1KeyDown(int Key) {
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OkBtnClick();
        return true;
    case Qt::Key_Up: {
        const int row = SelectedRow(ui->TextBox);
        int above = NextShownRow(*this, row, -1);
        if (above >= 0)
            SelectRow(ui->TextBox, above);
        else if (row < 0 && (above = NextShownRow(*this, -1, +1)) >= 0)
            SelectRow(ui->TextBox, above);
        TextBoxClick();
        return true;
    }
    case Qt::Key_Down: {
        const int below = NextShownRow(*this, SelectedRow(ui->TextBox), +1);
        if (below >= 0)
            SelectRow(ui->TextBox, below);
        TextBoxClick();
        return true;
    }
    default:
        return false;
    }
}

namespace {

// One text of a row in its column, cut at the column's edge; a sentence's
// tags drawn as marks. Returns where a plain text's letters stand.
QRect DrawRowText(QPainter* painter, const QRect& rect, std::string_view text, bool sentence,
                  ravelto::Encoding encoding) {
    QRect drawn;
    if (rect.width() <= 0)
        return drawn;
    // No character is narrower than a pixel nor longer than four bytes, so more
    // of a long text is never seen.
    const std::size_t shown = static_cast<std::size_t>(rect.width()) * 4;
    const QString decoded = ravelto::DecodeText(text.substr(0, shown), encoding);
    painter->save();
    painter->setClipRect(rect);
    if (sentence)
        DrawMarkedText(painter, rect, decoded);
    else
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, decoded, &drawn);
    painter->restore();
    return drawn;
}

} // namespace

// With two columns the first shows the kind icon and the text as loaded,
// the state column a changed row's marks, the last the text now; with one the row shows
// the icon and the text now.
void TForm1::TextBoxDrawItem(QPainter* painter, int Index, const QRect& Rect) {
    constexpr int IconWidth = 12;
    painter->fillRect(Rect, painter->brush());
    if (Index < 0 || static_cast<std::size_t>(Index) >= Doc.TextItems.size())
        return;
    const auto k = static_cast<std::size_t>(Index);
    const ravelto::TTextItem& item = Doc.TextItems[k];
    painter->drawPixmap(Rect.left() + 2, Rect.top(), ImageListIcon(IconIndexOf(item)));
    const int left = Rect.left() + IconWidth + 6;
    const auto* box = static_cast<const TTextBox*>(ui->TextBox);
    QRect nowRect(left, Rect.top(), Rect.right() - left + 1, Rect.height());
    QRect drawn;
    if (!box->TwoColumns() || !ravelto::HasSpan(Doc, k)) {
        drawn = DrawRowText(painter, nowRect, item.Text, item.IsSentence, Doc.Encoding);
    } else {
        const int second = Rect.left() + box->FirstColumnWidth();
        DrawRowText(painter, QRect(left, Rect.top(), second - 4 - left, Rect.height()),
                    ravelto::LoadedText(Doc, k), item.IsSentence, Doc.Encoding);
        DrawRowState(*this, painter, k, QRect(second, Rect.top(), RowStateWidth, Rect.height()));
        const int now = second + RowStateWidth + 4;
        nowRect = QRect(now, Rect.top(), Rect.right() - now + 1, Rect.height());
        drawn = DrawRowText(painter, nowRect, item.Text, item.IsSentence, Doc.Encoding);
    }
    // A text the page does not show gets a note after it, in an ink halfway
    // between the row's text and its ground.
    if (item.IsSentence || k >= NotShown.size() || !NotShown[k] || nowRect.width() <= 0)
        return;
    const QColor ink = painter->pen().color();
    const QColor ground = painter->brush().color();
    painter->save();
    painter->setClipRect(nowRect);
    painter->setPen(QColor((ink.red() + ground.red()) / 2, (ink.green() + ground.green()) / 2,
                           (ink.blue() + ground.blue()) / 2));
    QRect note = nowRect;
    note.setLeft(std::min(drawn.right(), nowRect.right()) + 1 + 8);
    painter->drawText(note, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      QStringLiteral("(") + NotShownNote(LanguageBase) + QStringLiteral(")"));
    painter->restore();
}

std::optional<QString> TForm1::ChosenSentence() const {
    const int row = SelectedRow(ui->TextBox);
    if (row < 0 || static_cast<std::size_t>(row) >= Doc.TextItems.size() ||
        !Doc.TextItems[static_cast<std::size_t>(row)].IsSentence)
        return std::nullopt;
    // The tags are the page's: those of the text as loaded.
    const auto k = static_cast<std::size_t>(row);
    return ravelto::DecodeText(ravelto::HasSpan(Doc, k) ? ravelto::LoadedText(Doc, k)
                                                        : std::string_view(Doc.TextItems[k].Text),
                               Doc.Encoding);
}
