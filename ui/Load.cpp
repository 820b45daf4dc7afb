// Opening and closing a document, and its preview.
#include "engine/PageShows.h"
#include "engine/Scanner.h"
#include "ui/Codec.h"
#include "ui/History.h"
#include "ui/Legend.h"
#include "ui/Main.h"
#include "ui/Preview.h"
#include "ui/TextBox.h"
#include "ui_Main.h"

#include <QElapsedTimer>
#include <QListView>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <climits>

namespace {

// Moves the progress bar during a load, which handles no events: the bar is
// given its new position and repainted at most every 50 ms, and at the end.
// The first time, the whole panel is painted with it, bevel and all; nothing
// else would paint it before the load ends.
class LoadProgress {
public:
    LoadProgress(QWidget* panel, QProgressBar* bar) : panel_(panel), bar_(bar) { clock_.start(); }

    // The range 0 .. 2 * lines - 2, never below 0 .. 0.
    void SetRange(std::size_t lines) {
        const std::size_t top = lines > 0 ? 2 * lines - 2 : 0;
        bar_->setRange(0, static_cast<int>(std::min<std::size_t>(top, INT_MAX)));
        Show();
    }
    void SetPosition(std::size_t position) {
        position_ = position;
        if (clock_.elapsed() >= 50)
            Show();
    }
    void Advance() { SetPosition(position_ + 1); }

    // A position beyond the maximum shows a full bar.
    void Show() {
        if (!panelPainted_) {
            panel_->repaint();
            panelPainted_ = true;
        }
        bar_->setValue(static_cast<int>(std::min<std::size_t>(position_, bar_->maximum())));
        bar_->repaint();
        clock_.restart();
    }

private:
    QWidget* panel_;
    bool panelPainted_ = false;
    QProgressBar* bar_;
    QElapsedTimer clock_;
    std::size_t position_ = 0;
};

} // namespace

void TForm1::LoadFile() {
    const QString name = OpenDialog.FileName;
    if (name.isEmpty())
        return;
    setCursor(Qt::WaitCursor);
    QWidget* panel = ui->ProgressPanel;
    panel->move(width() / 2 - panel->width() / 2, panel->y());
    panel->show();
    panel->raise();
    TextBoxModel->BeginChange();
    try {
        ravelto::ClearDocument(Doc);
        setWindowTitle(TitleText + QStringLiteral(" - ") + name);
        ravelto::ReadLines(Doc, ravelto::EncodePath(name));
        LoadProgress progress(panel, ui->ProgressBar);
        progress.SetRange(Doc.LineBuffer.size());
        ravelto::PrepareLines(Doc, [&](std::size_t visited) { progress.SetPosition(visited); });
        progress.SetRange(Doc.LineBuffer.size());
        const ravelto::ExtractStats stats =
            ravelto::ExtractItems(Doc, [&](std::size_t) { progress.Advance(); });
        NotShown = ravelto::TextsNotShown(Doc);
        progress.Show();
        SetLegendText(ui->Item1, ravelto::FormatCount(ItemsFormat, stats.Items));
        SetLegendText(ui->Item3,
                      ravelto::FormatCount(WordsFormat, ravelto::CountWords(Doc.TextItems)));
    } catch (...) {
        // The reading failed: the document's lists are empty, so the list
        // shows no rows, and the window is left as Close leaves it.
        ravelto::ClearDocument(Doc);
        NotShown.clear();
        TextBoxModel->EndChange();
        ui->Notebook->setCurrentIndex(0);
        ui->mClose->setEnabled(false);
        ui->mExport->setEnabled(false);
        panel->hide();
        unsetCursor();
        throw;
    }
    TextBoxModel->EndChange();
    ui->Notebook->setCurrentIndex(1);
    Preview();
    ui->Edit1->clear();
    ui->TextLabel->clear();
    ui->mClose->setEnabled(true);
    ui->mExport->setEnabled(true);
    panel->hide();
    unsetCursor();
    // The keys go through the rows, not the preview.
    ui->TextBox->setFocus(Qt::OtherFocusReason);
}

// The browser shows the file as it now stands on disk, afresh each time (no
// cache, nothing kept from the last showing), in the preview's sandbox, with
// the chosen row's text lit up.
void TForm1::Preview() {
    std::vector<TPreviewItem> items;
    items.reserve(Doc.TextItems.size());
    for (const ravelto::TTextItem& item : Doc.TextItems) {
        TPreviewItem shown;
        // The texts the page does not show (its title, attribute values) are
        // not looked for in it, so none takes the place of a text it shows.
        const std::size_t k = items.size();
        shown.Type = k < NotShown.size() && NotShown[k] ? TPreviewItem::Hidden
                     : item.IsImage                     ? TPreviewItem::Image
                     : item.IsSentence                  ? TPreviewItem::Sentence
                                                        : TPreviewItem::Text;
        shown.Shown = ravelto::DecodeText(item.Text, Doc.Encoding);
        items.push_back(std::move(shown));
    }
    const QModelIndexList selected = ui->TextBox->selectionModel()->selectedIndexes();
    Previewer->Show(QUrl::fromLocalFile(OpenDialog.FileName), std::move(items),
                    selected.isEmpty() ? -1 : selected.first().row());
}

void TForm1::mLoadClick() {
    if (!OpenDialog.Execute(this))
        return;
    LoadFile();
    if (ravelto::EnterRecentFile(History, OpenDialog.FileName))
        UpdateHistoryMenu();
}

void TForm1::mCloseClick() {
    ui->Notebook->setCurrentIndex(0);
    ui->mClose->setEnabled(false);
    ui->mExport->setEnabled(false);
}
