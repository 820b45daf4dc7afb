// Opening and closing a document: the list, the legend, the preview, the
// progress bar and what a failed load leaves behind.
#include "DocumentWindow.h"

#include "engine/TextItem.h"
#include "settings/options.h"
#include "ui/Codec.h"
#include "ui/TextBox.h"

#include <QAction>
#include <QCheckBox>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <vector>

namespace {

const std::string SmallPage = "<html><head>\r\n"
                              "<meta name=\"description\" content=\"About the page\">\r\n"
                              "<title>Small page</title></head>\r\n"
                              "<body><h1>Hello world</h1>\r\n"
                              "<p>A first paragraph.</p>\r\n"
                              "<img src=\"a.png\" alt=\"A picture\">\r\n"
                              "</body></html>\r\n";

// Calls back at every paint of the widget it watches, with the region painted.
class PaintProbe : public QObject {
public:
    PaintProbe(QWidget* watched, std::function<void(const QRegion&)> onPaint)
        : onPaint_(std::move(onPaint)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            onPaint_(static_cast<QPaintEvent*>(e)->region());
        return false;
    }

private:
    std::function<void(const QRegion&)> onPaint_;
};

} // namespace

using LoadTest = DocumentWindow;

TEST_F(LoadTest, open_listsEveryItemAndShowsTheTranslatePage) {
    const QString path = QString::fromUtf8(RAVELTO_FIXTURES "/article.html");
    Open(path);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    const auto& doc = Form1->Doc;
    ASSERT_GT(doc.TextItems.size(), 3u);
    ASSERT_EQ(Rows(), static_cast<int>(doc.TextItems.size()));
    for (int r = 0; r < Rows(); ++r)
        EXPECT_EQ(Row(r),
                  ravelto::DecodeText(doc.DisplayText(static_cast<std::size_t>(r)), doc.Encoding))
            << r;
    EXPECT_EQ(ui->Notebook->currentIndex(), 1);
    EXPECT_EQ(Form1->windowTitle(), Form1->TitleText + QStringLiteral(" - ") + path);
    EXPECT_TRUE(ui->mClose->isEnabled());
    EXPECT_TRUE(ui->mExport->isEnabled());
    EXPECT_TRUE(ui->Edit1->text().isEmpty());
    EXPECT_TRUE(ui->TextLabel->text().isEmpty());
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_FALSE(ui->ProgressPanel->isVisible());
    EXPECT_EQ(Form1->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(ui->Item1->text(), ravelto::FormatCount(Form1->ItemsFormat, doc.TextItems.size()));
    EXPECT_EQ(ui->Item3->text(),
              ravelto::FormatCount(Form1->WordsFormat, ravelto::CountWords(doc.TextItems)));
    EXPECT_EQ(ui->Item1->text(),
              QString::number(doc.TextItems.size()) + QStringLiteral(" text blocks"));
}

TEST_F(LoadTest, open_previewShowsTheDocument) {
    Open(WriteFile(QStringLiteral("small.html"), SmallPage));
    const QString text = PreviewText(QStringLiteral("A first paragraph."));
    EXPECT_TRUE(text.contains(QStringLiteral("Hello world"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("A first paragraph."))) << text.toStdString();
}

// Every row is drawn with the icon of its item's kind at left + 2 and its
// text from left + 18 on.
TEST_F(LoadTest, rows_drawTheIconOfTheirKind) {
    Open(WriteFile(QStringLiteral("small.html"), SmallPage));
    const auto& items = Form1->Doc.TextItems;
    int kinds[3] = {0, 0, 0};
    for (std::size_t r = 0; r < items.size(); ++r) {
        const int expected = items[r].IsImage ? 1 : items[r].IsContent ? 2 : 0;
        ASSERT_EQ(IconIndexOf(items[r]), expected);
        ++kinds[expected];
        QImage row(200, TextBoxRowHeight, QImage::Format_ARGB32);
        row.fill(Qt::magenta);
        {
            QPainter painter(&row);
            painter.setBrush(Qt::white);
            painter.setPen(Qt::black);
            Form1->TextBoxDrawItem(&painter, static_cast<int>(r), row.rect());
        }
        const QImage icon =
            ImageListIcon(expected).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(12, 12));
        EXPECT_EQ(row.copy(2, 0, 12, 12), icon) << "row " << r;
        EXPECT_EQ(row.pixelColor(0, 12), QColor(Qt::white)); // the row's background
        bool textDrawn = false;
        for (int x = 18; x < row.width() && !textDrawn; ++x)
            for (int y = 0; y < row.height(); ++y)
                textDrawn = textDrawn || row.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_TRUE(textDrawn) << "row " << r;
        for (int x = 14; x < 18; ++x)
            for (int y = 0; y < row.height(); ++y)
                ASSERT_EQ(row.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    }
    EXPECT_EQ(kinds[0], 3); // title, heading, paragraph
    EXPECT_EQ(kinds[1], 1); // the alt text
    EXPECT_EQ(kinds[2], 0); // content values are not taken with the default mask
    EXPECT_EQ(List()->sizeHintForRow(0), TextBoxRowHeight);
    EXPECT_TRUE(List()->uniformItemSizes());
}

// The list's delegate prepares the row with the list's colours, or with the
// selection's for a selected row, before the window draws it.
TEST_F(LoadTest, rows_selectedRowTakesTheSelectionColours) {
    Open(WriteFile(QStringLiteral("small.html"), SmallPage));
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
    for (const bool selected : {false, true}) {
        QImage row(600, TextBoxRowHeight, QImage::Format_ARGB32);
        row.fill(Qt::magenta);
        QStyleOptionViewItem option;
        option.initFrom(List());
        option.rect = row.rect();
        option.palette = palette;
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        if (selected)
            option.state |= QStyle::State_Selected;
        {
            QPainter painter(&row);
            List()->itemDelegate()->paint(&painter, option, List()->model()->index(1, 0));
        }
        const QColor ground = selected ? QColor(0, 0, 128) : QColor(Qt::white);
        const QColor ink = selected ? QColor(255, 255, 0) : QColor(Qt::black);
        EXPECT_EQ(row.pixelColor(1, 6), ground) << selected;
        EXPECT_EQ(row.pixelColor(599, 6), ground) << selected;
        bool inked = false;
        for (int x = 18; x < 120; ++x)
            for (int y = 0; y < row.height(); ++y)
                inked = inked || row.pixelColor(x, y) == ink;
        EXPECT_TRUE(inked) << selected;
    }
}

TEST_F(LoadTest, emptyFile_givesAnEmptyListAndAZeroRange) {
    Open(WriteFile(QStringLiteral("empty.html"), ""));
    ASSERT_TRUE(Errors.isEmpty());
    EXPECT_EQ(ui->Notebook->currentIndex(), 1);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(ui->Item1->text(), QStringLiteral("0 text blocks"));
    EXPECT_EQ(ui->Item3->text(), QStringLiteral("0 words"));
    EXPECT_EQ(ui->ProgressBar->minimum(), 0);
    EXPECT_EQ(ui->ProgressBar->maximum(), 0);
}

TEST_F(LoadTest, progressRange_isTwiceTheLinesLeftMinusTwo) {
    struct Case {
        std::string bytes;
        int maximum;
    };
    const Case cases[] = {
        {"<p>one line</p>", 0},
        {"<p>\n\n\nfour lines, two empty</p>\n", 2},
        {"<p>\na\nb\nc</p>\n", 6},
    };
    for (const Case& c : cases) {
        Open(WriteFile(QStringLiteral("p.html"), c.bytes));
        EXPECT_EQ(ui->ProgressBar->maximum(), c.maximum) << c.bytes;
        EXPECT_LE(ui->ProgressBar->value(), ui->ProgressBar->maximum());
    }
    EXPECT_TRUE(Errors.isEmpty());
}

// While a load runs the panel stands centred with the bar, the cursor is the
// hourglass, and the bar's range is set from the lines read, then from the
// lines left; the bar is repainted during the load and ends full.
TEST_F(LoadTest, progress_isShownWhileTheLoadRuns) {
    Open(WriteFile(QStringLiteral("small.html"), SmallPage)); // the Translate page is shown
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += "<p>line " + std::to_string(i) + "</p>\n" + (i % 3 == 0 ? "\n" : "");
    const int read = 4000;
    const int left = 3000;
    struct Frame {
        int maximum, value, x;
        bool panelShown, panelPainted;
        Qt::CursorShape cursor;
    };
    std::vector<Frame> frames;
    // The panel, bevel and all, is painted while it is shown: the region it
    // has been painted in since.
    QRegion panelPainted;
    PaintProbe panelProbe(ui->ProgressPanel, [&](const QRegion& region) {
        if (ui->ProgressPanel->isVisible())
            panelPainted += region;
    });
    PaintProbe probe(ui->ProgressBar, [&](const QRegion&) {
        frames.push_back({ui->ProgressBar->maximum(), ui->ProgressBar->value(),
                          ui->ProgressPanel->x(), ui->ProgressPanel->isVisible(),
                          (QRegion(ui->ProgressPanel->rect()) - panelPainted).isEmpty(),
                          Form1->cursor().shape()});
    });
    Open(WriteFile(QStringLiteral("big.html"), big));
    ASSERT_EQ(Rows(), 3000);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames.front().maximum, 2 * read - 2);
    EXPECT_EQ(frames.back().maximum, 2 * left - 2);
    EXPECT_EQ(frames.back().value, frames.back().maximum);
    for (const Frame& f : frames) {
        EXPECT_TRUE(f.panelShown);
        EXPECT_TRUE(f.panelPainted);
        EXPECT_EQ(f.cursor, Qt::WaitCursor);
        EXPECT_LE(f.value, f.maximum);
        EXPECT_EQ(f.x, Form1->width() / 2 - ui->ProgressPanel->width() / 2);
    }
    EXPECT_FALSE(ui->ProgressPanel->isVisible());
    EXPECT_EQ(Form1->cursor().shape(), Qt::ArrowCursor);
}

// A name that names no readable file: the error box, and the window as Close
// leaves it, with no row left over from the document before.
TEST_F(LoadTest, unreadableFile_showsTheErrorAndEmptiesTheWindow) {
    Open(WriteFile(QStringLiteral("small.html"), SmallPage));
    ASSERT_GT(Rows(), 0);
    const auto history = Form1->History;
    const QString missing = dir.filePath(QStringLiteral("gone.html"));
    const QString folder = dir.filePath(QStringLiteral("folder.html"));
    QDir().mkpath(folder);
    for (const QString& path : {missing, folder}) {
        Errors.clear();
        Open(path);
        ASSERT_EQ(Errors.size(), 1) << path.toStdString();
        EXPECT_EQ(Errors[0], QStringLiteral("cannot open the file ") + path);
        EXPECT_EQ(Rows(), 0);
        EXPECT_TRUE(Form1->Doc.TextItems.empty());
        EXPECT_EQ(ui->Notebook->currentIndex(), 0);
        EXPECT_FALSE(ui->mClose->isEnabled());
        EXPECT_FALSE(ui->mExport->isEnabled());
        EXPECT_FALSE(ui->ProgressPanel->isVisible());
        EXPECT_EQ(Form1->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(Form1->History, history); // a failed load is no recent file
        EXPECT_EQ(Form1->OpenDialog.FileName, path);
    }
}

TEST_F(LoadTest, reopeningTheOpenFile_readsItAgainFromDisk) {
    const QString path = WriteFile(QStringLiteral("small.html"), SmallPage);
    Open(path);
    ClickRow(1);
    Accept(QStringLiteral("Hallo Welt"));
    ASSERT_TRUE(Errors.isEmpty());
    Open(path);
    EXPECT_EQ(Row(1), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_TRUE(ui->Edit1->text().isEmpty());
    const QString shown = PreviewText(QStringLiteral("Hallo Welt"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Hallo Welt"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Hello world"))) << shown.toStdString();
    WriteFile(QStringLiteral("small.html"), "<p>Changed on disk</p>");
    Open(path);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0), QStringLiteral("Changed on disk"));
    EXPECT_TRUE(PreviewText(QStringLiteral("Changed on disk")).contains(QStringLiteral("Changed")));
}

TEST_F(LoadTest, close_goesToTheStartPageAndKeepsTheRest) {
    const QString path = WriteFile(QStringLiteral("small.html"), SmallPage);
    Open(path);
    const int rows = Rows();
    Command([] { Form1->ui->mClose->trigger(); });
    EXPECT_EQ(ui->Notebook->currentIndex(), 0);
    EXPECT_FALSE(ui->mClose->isEnabled());
    EXPECT_FALSE(ui->mExport->isEnabled());
    EXPECT_EQ(Form1->windowTitle(), Form1->TitleText + QStringLiteral(" - ") + path);
    EXPECT_EQ(Form1->OpenDialog.FileName, path);
    EXPECT_EQ(Rows(), rows);
    // The Open command's key still works on the start page.
    QString offered;
    Form1->OpenDialog.Answer = [&](const QString& start) {
        offered = start;
        return QString();
    };
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(offered, path);
    EXPECT_EQ(ui->Notebook->currentIndex(), 0);
}

// OK in the options dialog with other kinds of text makes the open page's
// lists anew, and the chosen row stays chosen; Cancel, or OK with no
// document open, changes no list.
TEST_F(LoadTest, options_newListsOnlyAfterOkWithADocumentOpen) {
    Open(WriteFile(QStringLiteral("small.html"), SmallPage));
    ASSERT_EQ(Rows(), 4);
    // The dialog is answered from within its own event loop, its boxes
    // ticked as mask says.
    auto options = [this](int result, std::uint8_t mask) {
        Command([result, mask] {
            QTimer::singleShot(0, OptionsDlg, [result, mask] {
                const std::pair<const char*, std::uint8_t> boxes[] = {
                    {"plaintext", 1}, {"imgalt", 2}, {"content", 4}};
                for (const auto& [name, bit] : boxes)
                    OptionsDlg->findChild<QCheckBox*>(QString::fromLatin1(name))
                        ->setChecked((mask & bit) != 0);
                if (result == TOptionsDlg::ResultOK)
                    OptionsDlg->OKBtnClick();
                else
                    OptionsDlg->reject();
            });
            Form1->mOptionsClick();
        });
    };
    ClickRow(1);
    options(TOptionsDlg::ResultCancel, 1 | 4); // text runs and content values, no alt texts
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Row(3), QStringLiteral("A picture"));
    EXPECT_EQ(Form1->Doc.TagMask, 3);
    EXPECT_EQ(SelectedRow(), 1);

    ui->mHelp->trigger();
    options(TOptionsDlg::ResultOK, 1 | 4);
    ASSERT_EQ(Rows(), 4); // the content value instead of the alt text
    EXPECT_EQ(Row(0), QStringLiteral("About the page"));
    EXPECT_TRUE(Form1->Doc.TextItems[0].IsContent);
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Hello world"));
    EXPECT_EQ(ui->Item1->text(), QStringLiteral("4 text blocks"));
    EXPECT_EQ(ui->Notebook->currentIndex(), 2); // the help stays where it was

    Command([] { Form1->ui->mClose->trigger(); });
    options(TOptionsDlg::ResultOK, 1);
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Form1->Doc.TagMask, 1);
    EXPECT_EQ(ui->Notebook->currentIndex(), 0);
    EXPECT_TRUE(Errors.isEmpty());
}

// Ticking the boxes of attribute texts and of marked texts reads the open
// page again: its tool tip and search hint are rows drawn with the "A" icon,
// its marked code is no row; an accepted tool tip changes the title alone.
TEST_F(LoadTest, options_attributeAndMarkedTexts_rowsWithTheirIcons) {
    const std::string page = "<html><body><p>See <code class=\"notranslate\">os.open</code></p>\r\n"
                             "<a href=\"next.html\" title=\"Next page\">Next</a>\r\n"
                             "<input type=\"search\" placeholder='Search'>\r\n</body></html>\r\n";
    const QString path = WriteFile(QStringLiteral("docs.html"), page);
    Open(path);
    ASSERT_EQ(Rows(), 3); // See, os.open, Next
    Command([] {
        QTimer::singleShot(0, OptionsDlg, [] {
            OptionsDlg->findChild<QCheckBox*>(QStringLiteral("attributes"))->setChecked(true);
            OptionsDlg->findChild<QCheckBox*>(QStringLiteral("notranslate"))->setChecked(true);
            OptionsDlg->OKBtnClick();
        });
        Form1->mOptionsClick();
    });
    EXPECT_EQ(Form1->Doc.TagMask, 27);
    const QString rows[] = {QStringLiteral("See"), QStringLiteral("Next page"),
                            QStringLiteral("Next"), QStringLiteral("Search")};
    const int icons[] = {0, 3, 0, 3};
    ASSERT_EQ(Rows(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Row(r), rows[r]);
        const auto& item = Form1->Doc.TextItems[static_cast<std::size_t>(r)];
        EXPECT_EQ(IconIndexOf(item), icons[r]) << "row " << r;
        QImage row(200, TextBoxRowHeight, QImage::Format_ARGB32);
        row.fill(Qt::white);
        {
            QPainter painter(&row);
            painter.setBrush(Qt::white);
            painter.setPen(Qt::black);
            Form1->TextBoxDrawItem(&painter, r, row.rect());
        }
        const QImage icon =
            ImageListIcon(icons[r]).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(row.copy(2, 0, 12, 12), icon) << "row " << r;
    }
    EXPECT_NE(ImageListIcon(3).toImage(), ImageListIcon(0).toImage());

    ClickRow(1);
    Accept(QStringLiteral("Weiter 'hier'"));
    ASSERT_TRUE(Errors.isEmpty());
    std::string expected = page;
    expected.replace(expected.find("Next page"), 9, "Weiter 'hier'");
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(SelectedRow(), 2);
}

// A language switch with a document open: the caption loses the name, the
// list, the selection and the edit field stay, and accepting goes on.
TEST_F(LoadTest, languageSwitch_keepsTheOpenDocumentWorking) {
    const QString path = WriteFile(QStringLiteral("small.html"), SmallPage);
    Open(path);
    ClickRow(2);
    ui->Edit1->setText(QStringLiteral("Hallo Welt"));
    Command([] { Form1->ui->mDeutsch->trigger(); });
    EXPECT_EQ(Form1->windowTitle(), Form1->TitleText);
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(ui->Item1->text(), ravelto::FormatCount(Form1->ItemsFormat, 4));
    EXPECT_TRUE(Form1->OpenDialog.QtFilter().startsWith(QStringLiteral("HTML-Dateien (")));
    Key(Qt::Key_Return);
    ASSERT_TRUE(Errors.isEmpty());
    EXPECT_EQ(ReadFile(path), ravelto::SaveToBytes(Form1->Doc));
    EXPECT_NE(ReadFile(path).find("Hallo Welt"), std::string::npos);
    EXPECT_EQ(SelectedRow(), 3);
}
