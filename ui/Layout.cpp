#include "ui/Layout.h"

#include "engine/Document.h"
#include "engine/TextItem.h"
#include "settings/Settings.h"
#include "settings/Strings.h"
#include "ui/Codec.h"
#include "ui/Edit.h"
#include "ui/EditField.h"
#include "ui/Main.h"
#include "ui/TextBox.h"
#include "ui/WindowState.h"
#include "ui_Main.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <algorithm>

namespace {

// The band as designed: 603 by 182 pixels.
constexpr int StartBandWidth = 603;
// The grip's height along the band's lower edge, below the list.
constexpr int GripHeight = 5;
// The label above the edit field shows at most this many lines (a line
// fewer on a band of the start height).
constexpr int LabelLines = 4;
// The list keeps at least a few rows however much the label takes.
constexpr int SmallestList = 3 * TextBoxRowHeight + 2;

} // namespace

TBandGrip::TBandGrip(QWidget* band) : QWidget(band) {
    setObjectName(QStringLiteral("BandGrip"));
    setCursor(Qt::SizeVerCursor);
}

void TBandGrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        grabbed_ = parentWidget()->height() - mapToParent(e->position().toPoint()).y();
}

void TBandGrip::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton)
        emit Dragged(mapToParent(e->position().toPoint()).y() + grabbed_);
}

void LayOutBand(TForm1& form) {
    Ui::TForm1& ui = *form.ui;
    QWidget* band = ui.Panel1;
    const int dw = std::max(band->width() - StartBandWidth, 0);
    const int height = band->height();

    // The label: one line of 16 pixels, more where its text needs them.
    QLabel* label = ui.TextLabel;
    const int labelWidth = 553 + dw;
    const int lineHeight = label->fontMetrics().lineSpacing();
    label->setContentsMargins(0, 0, 0, 0);
    const int needed = label->text().isEmpty() ? 0 : label->heightForWidth(labelWidth);
    // On a band of the start height a line fewer, so that the OK button
    // keeps its room above the legend.
    const int most = height > StartBandHeight + lineHeight ? LabelLines : LabelLines - 1;
    const int lines = std::clamp((needed + lineHeight - 1) / std::max(lineHeight, 1), 1, most);
    const int labelHeight = 16 + (lines - 1) * lineHeight;
    label->setGeometry(8, 8, labelWidth, labelHeight);
    // What lies below the last whole line is a margin: a longer text is cut
    // there, not halfway through a line.
    label->setContentsMargins(0, 0, 0, std::max(labelHeight - lines * lineHeight, 0));

    // The find row: the find field, and the filter at its right while the
    // field is open or a filter is on.
    const bool findShown = !ui.FindEdit->isHidden();
    const bool filterShown = findShown || form.Filter != TRowFilter::All;
    const int rowTop = height - GripHeight - 21;
    const int listBottom = findShown || filterShown ? rowTop - 2 : height - GripHeight;
    const int legendTop = height - 70;

    // The edit field takes the lines its text needs, as far as the band has
    // room for them: the list keeps its few rows, the OK button its least
    // height above the legend; a longer text scrolls in the field. The
    // preview's share of the page stays as it is.
    const int editTop = label->geometry().bottom() + 1 + 8;
    const int editWidth = 577 + dw;
    const int room = std::min(listBottom - SmallestList - 3, legendTop - 3 - 24 - 2) - editTop;
    int editLines = ui.Edit1->WantedLines(editWidth);
    while (editLines > 1 && ui.Edit1->HeightForLines(editLines) > room)
        --editLines;
    const int editHeight = ui.Edit1->HeightForLines(editLines);
    ui.Edit1->setGeometry(8, editTop, editWidth, editHeight);
    const int listTop = editTop + editHeight + 3;

    form.FilterBox->setVisible(filterShown);
    const int listWidth = 473 + dw;
    if (findShown || filterShown) {
        const int filterWidth = filterShown ? std::min(form.FilterBox->sizeHint().width(), 160) : 0;
        if (filterShown)
            form.FilterBox->setGeometry(8 + listWidth - filterWidth, rowTop, filterWidth, 21);
        ui.FindEdit->setGeometry(8, rowTop, listWidth - (filterShown ? filterWidth + 4 : 0), 21);
    }
    ui.TextBox->setGeometry(8, listTop, listWidth, std::max(listBottom - listTop, SmallestList));

    // The legend keeps to the band's lower edge; the OK button stands below
    // the field, or just above the legend where the label or the field take
    // more lines.
    ui.GroupBox1->move(488 + dw, legendTop);
    const int okTop =
        std::max(std::min(editTop + editHeight + 11, legendTop - 41 - 7), editTop + editHeight + 2);
    ui.OkBtn->setGeometry(496 + dw, okTop, 81, std::clamp(legendTop - 7 - okTop, 24, 41));
    ui.ProgressPanel->move(208 + dw / 2, 128 + (height - StartBandHeight) / 2);
    if (form.BandGrip != nullptr) {
        form.BandGrip->setGeometry(0, height - GripHeight, band->width(), GripHeight);
        form.BandGrip->raise();
    }
}

Progress CountProgress(const ravelto::Document& doc, const std::vector<std::string>& reopened) {
    Progress p;
    const std::size_t n = doc.Placed() ? doc.TextItems.size() : 0;
    p.Texts = n;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t words = ravelto::WordCount(ravelto::LoadedText(doc, k));
        p.Words += words;
        if (ravelto::TextChanged(doc, k) || (k < reopened.size() && !reopened[k].empty())) {
            ++p.Changed;
            p.ChangedWords += words;
        }
    }
    return p;
}

QString ProgressText(const Progress& p, int languageBase) {
    const QLocale locale(languageBase == 100 ? QLocale::German : QLocale::English,
                         languageBase == 100 ? QLocale::Germany : QLocale::UnitedStates);
    const auto n = [&locale](std::size_t value) {
        return locale.toString(static_cast<qulonglong>(value));
    };
    QString text = ravelto::LoadStr((languageBase == 100 ? 100 : 0) + 78);
    for (const QString& value : {n(p.Changed), n(p.Texts), n(p.ChangedWords), n(p.Words)})
        text.replace(text.indexOf(QStringLiteral("%s")), 2, value);
    return text;
}

// The window's parts of the layout, wired by the constructor.

void TForm1::LayOut() {
    LayOutBand(*this);
}

void TForm1::SetBandHeight(int height) {
    BandHeight = height;
    QWidget* page = ui->Translate;
    if (ui->Panel4->isHidden()) {
        ui->Panel1->setMinimumHeight(StartBandHeight);
        ui->Panel1->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const int wanted = height <= 0 ? StartBandHeight : height;
    const int most = std::max(page->height(), StartBandHeight);
    ui->Panel1->setFixedHeight(std::clamp(wanted, StartBandHeight, most));
}

void TForm1::ApplyView() {
    auto* box = static_cast<TTextBox*>(ui->TextBox);
    box->SetTwoColumns(ui->mSecondColumn->isChecked());
    ui->Panel4->setVisible(ui->mPreviewShown->isChecked());
    SetBandHeight(BandHeight);
}

void TForm1::mSecondColumnClick() {
    ApplyView();
}

void TForm1::mPreviewShownClick() {
    ApplyView();
}

bool TForm1::RowPasses(int row) const {
    if (Filter == TRowFilter::All || row < 0 ||
        !ravelto::HasSpan(Doc, static_cast<std::size_t>(row)))
        return true;
    return RowTranslated(static_cast<std::size_t>(row)) == (Filter == TRowFilter::Changed);
}

bool TForm1::RowTranslated(std::size_t row) const {
    return (ravelto::HasSpan(Doc, row) && ravelto::TextChanged(Doc, row)) ||
           (row < MemoryOriginals.size() && !MemoryOriginals[row].empty());
}

void TForm1::SetFilter(TRowFilter filter) {
    const bool changed = filter != Filter;
    Filter = filter;
    ui->mShowAll->setChecked(filter == TRowFilter::All);
    ui->mShowUnchanged->setChecked(filter == TRowFilter::Unchanged);
    ui->mShowChanged->setChecked(filter == TRowFilter::Changed);
    FilterBox->setCurrentIndex(static_cast<int>(filter));
    QListView* list = ui->TextBox;
    const int rows = list->model()->rowCount();
    list->setUpdatesEnabled(false);
    for (int row = 0; row < rows; ++row) {
        const bool hidden = !RowPasses(row);
        if (list->isRowHidden(row) != hidden)
            list->setRowHidden(row, hidden);
    }
    list->setUpdatesEnabled(true);
    if (list->currentIndex().isValid() && !list->isRowHidden(list->currentIndex().row()))
        list->scrollTo(list->currentIndex());
    if (changed)
        LayOut();
}

void TForm1::UpdateProgress() {
    if (ProgressLabel == nullptr)
        return;
    if (!ui->mClose->isEnabled()) {
        ProgressLabel->clear();
        return;
    }
    ProgressLabel->setText(ProgressText(CountProgress(Doc, MemoryOriginals), LanguageBase));
}

void TForm1::ShowOriginal(int row) {
    const auto k = static_cast<std::size_t>(row);
    if (row < 0 || k >= Doc.TextItems.size())
        return;
    const std::string_view loaded = ravelto::HasSpan(Doc, k)
                                        ? ravelto::LoadedText(Doc, k)
                                        : std::string_view(Doc.TextItems[k].Text);
    ui->TextLabel->setText(ravelto::DecodeText(loaded, Doc.Encoding));
    LayOut();
}

void TForm1::RestoreLayout() {
    // The store was read (and a damaged one set aside) by LoadSettings just
    // before.
    const ravelto::WindowLayout kept = ravelto::LoadWindowLayout();
    if (!kept.Place.isEmpty())
        restoreGeometry(kept.Place);
    KeepMaximisedThroughNewWindows(this);
    ui->mSecondColumn->setChecked(kept.SecondColumn);
    ui->mPreviewShown->setChecked(kept.PreviewShown);
    if (kept.FirstColumn > 0)
        static_cast<TTextBox*>(ui->TextBox)->SetFirstColumnWidth(kept.FirstColumn);
    BandHeight = kept.BandHeight;
    ApplyView();
}

void TForm1::KeepLayout() {
    ravelto::WindowLayout layout;
    layout.Place = saveGeometry();
    layout.BandHeight = BandHeight;
    layout.FirstColumn = static_cast<TTextBox*>(ui->TextBox)->UserColumnWidth();
    layout.SecondColumn = ui->mSecondColumn->isChecked();
    layout.PreviewShown = ui->mPreviewShown->isChecked();
    ravelto::SaveWindowLayout(layout);
}
