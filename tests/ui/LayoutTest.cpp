// The Translate page as a window to work in all day: the band grows with
// the window, the grip between the band and the preview, the place kept
// from one start to the next, the two columns, the original above the
// field, the status bar's count and the filter.
#include "ui/Layout.h"
#include "DocumentWindow.h"
#include "engine/Document.h"
#include "settings/Registry.h"
#include "ui/Codec.h"
#include "ui/Suggestions.h"
#include "ui/TextBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {

const std::string Page = "<html>\n"
                         "  <body>\n"
                         "    <h1>Opening hours</h1>\n"
                         "    <p>Welcome</p>\n"
                         "    <p>We are open every day.</p>\n"
                         "    <p>Closed on Mondays, in the summer weeks and on the holidays.</p>\n"
                         "  </body>\n"
                         "</html>\n";

class LayoutTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        path = WriteFile(QStringLiteral("hours.html"), Page);
    }

    template <class T = QWidget> T* Find(const char* name) const {
        T* found = Form1->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString Status() const { return Find<QLabel>("ProgressLabel")->text(); }

    // Row row as the list draws it, one picture per column.
    std::pair<QImage, QImage> Columns(int row) const {
        const QRect rect = List()->visualRect(List()->model()->index(row, 0));
        const QImage image = List()->viewport()->grab(rect).toImage();
        const int first = static_cast<TTextBox*>(List())->FirstColumnWidth();
        return {image.copy(0, 0, first, image.height()),
                image.copy(first, 0, image.width() - first, image.height())};
    }

    // Rows the list shows whole.
    int RowsInView() const { return List()->viewport()->height() / TextBoxRowHeight; }

    QString path;
};

// A larger window: the list, the edit field and the find field grow in
// width by as much as the window, the list in height by as much as the
// band; the OK button and the legend keep to the right edge.
TEST_F(LayoutTest, largerWindow_widensTheListAndTheFields) {
    Open(path);
    Form1->mFindClick();
    QApplication::processEvents();
    const QRect list = List()->geometry();
    const QRect edit = ui->Edit1->geometry();
    const QRect find = ui->FindEdit->geometry();
    const QRect ok = ui->OkBtn->geometry();
    EXPECT_EQ(list, QRect(8, 56, 473, 98));
    EXPECT_EQ(edit, QRect(8, 32, 577, 21));
    Form1->resize(Form1->width() + 400, Form1->height() + 300);
    Form1->SetBandHeight(182 + 200);
    QApplication::processEvents();
    EXPECT_EQ(ui->Panel1->size(), QSize(1003, 382));
    EXPECT_EQ(List()->geometry(), QRect(8, 56, 873, 298));
    EXPECT_EQ(ui->Edit1->geometry(), QRect(8, 32, 977, 21));
    EXPECT_EQ(ui->FindEdit->geometry().top(), find.top() + 200);
    EXPECT_EQ(ui->FindEdit->geometry().left(), 8);
    EXPECT_GT(ui->FindEdit->width(), find.width() + 300);
    EXPECT_EQ(ui->OkBtn->geometry(), ok.translated(400, 0));
    // The first column is half the rows' width until the user sets it.
    auto* box = static_cast<TTextBox*>(List());
    EXPECT_EQ(box->FirstColumnWidth(), List()->viewport()->width() / 2);
    EXPECT_EQ(box->UserColumnWidth(), 0);
    EXPECT_EQ(ui->GroupBox1->geometry().right(), 1003 - 3);
    EXPECT_LE(List()->geometry().bottom(), ui->FindEdit->geometry().top());
    EXPECT_LE(ui->FindEdit->geometry().right(), ui->OkBtn->geometry().left());
    // Back at the start size everything stands where it was designed.
    Form1->SetBandHeight(0);
    Form1->resize(Form1->width() - 400, Form1->height() - 300);
    QApplication::processEvents();
    EXPECT_EQ(List()->geometry(), list);
    EXPECT_EQ(ui->FindEdit->geometry(), find);
    EXPECT_EQ(ui->OkBtn->geometry(), ok);
}

// The grip below the list: dragged down it gives the list the height the
// preview loses, down to no preview at all, never less than the start
// height. Maximised on 1600 by 1000 the list then shows 30 rows and more.
TEST_F(LayoutTest, grip_givesTheListTheHeightThePreviewLoses) {
    Open(path);
    Form1->resize(1600, 1000);
    QApplication::processEvents();
    auto* grip = Find("BandGrip");
    ASSERT_EQ(grip->geometry().bottom(), ui->Panel1->height() - 1);
    const QPoint start = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, start);
    QTest::mouseMove(grip, start + QPoint(0, 450));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, start + QPoint(0, 450));
    QApplication::processEvents();
    EXPECT_EQ(ui->Panel1->height(), 182 + 450);
    // The memory's suggestions stand between the band and the preview.
    EXPECT_EQ(ui->Panel4->geometry().top(), 182 + 450 + SuggestionsHeight);
    EXPECT_GE(RowsInView(), 30);
    // Further than the page: the preview goes, the band fills the page.
    Form1->SetBandHeight(5000);
    QApplication::processEvents();
    EXPECT_EQ(ui->Panel1->height(), ui->Translate->height());
    EXPECT_EQ(ui->Panel4->height(), 0);
    Form1->SetBandHeight(20);
    QApplication::processEvents();
    EXPECT_EQ(ui->Panel1->height(), 182);
}

// The window's size and place, the band's height, the first column's width
// and the View menu's choices come back at the next start; the store's
// other values stay.
TEST_F(LayoutTest, restart_keepsTheWindowTheGripAndTheColumns) {
    {
        ravelto::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE"), true));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Ravelto"), true));
        ASSERT_TRUE(reg.WriteString(QStringLiteral("SomethingNewer"), QStringLiteral("kept")));
    }
    Form1->setGeometry(40, 30, 1100, 760);
    Form1->SetBandHeight(400);
    static_cast<TTextBox*>(List())->SetFirstColumnWidth(333);
    ui->mPreviewShown->trigger();
    QApplication::processEvents();
    const QRect place = Form1->geometry();
    ASSERT_TRUE(ui->Panel4->isHidden());
    Form1->close();
    DestroyWindows();
    CreateWindows();
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    ui = Form1->ui;
    QApplication::processEvents();
    EXPECT_EQ(Form1->geometry().size(), place.size());
    EXPECT_EQ(Form1->BandHeight, 400);
    EXPECT_EQ(static_cast<TTextBox*>(List())->Header()->sectionSize(0), 333);
    EXPECT_FALSE(ui->mPreviewShown->isChecked());
    EXPECT_TRUE(ui->Panel4->isHidden());
    EXPECT_TRUE(ui->mSecondColumn->isChecked());
    ui->mPreviewShown->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ui->Panel1->height(), 400);
    ravelto::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE"), false));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Ravelto"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("SomethingNewer")).value_or(QString()),
              QStringLiteral("kept"));
}

// The first column keeps the text as loaded, the second shows the text now
// and a changed row's mark: after an accept, after its undo and after a
// save that fails. The status bar counts along.
TEST_F(LayoutTest, columnsAndCount_followAcceptUndoAndAFailedSave) {
    QDir sub(dir.filePath(QStringLiteral("sub")));
    Open(WriteFile(QStringLiteral("sub/hours.html"), Page));
    QApplication::processEvents();
    // Words as loaded: 2 + 1 + 5 + 11.
    EXPECT_EQ(Status(), QStringLiteral("0 of 4 texts changed · 0 of 19 words"));
    // The rows compared while selected, in the selection's ink; the mark
    // looked for in a row not selected.
    const auto greenAt = [](const QImage& image, int from, int to) {
        int green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = from; x < std::min(to, image.width()); ++x) {
                const QColor c = image.pixelColor(x, y);
                green += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
            }
        return green;
    };
    ClickRow(2);
    const auto [loaded, now] = Columns(2);
    EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("We are open every day."));
    Accept(QStringLiteral("Wir haben jeden Tag offen, auch am Sonntag."));
    ASSERT_TRUE(Errors.isEmpty());
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(Status(), QStringLiteral("1 of 4 texts changed · 5 of 19 words"));
    EXPECT_GT(greenAt(Columns(2).second, 0, 14), 20);
    EXPECT_EQ(greenAt(Columns(1).second, 0, 14), 0);
    ClickRow(2);
    EXPECT_EQ(Columns(2).first, loaded);
    EXPECT_NE(Columns(2).second, now);
    // The label above the field keeps the text as loaded.
    EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("We are open every day."));
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Wir haben jeden Tag offen, auch am Sonntag."));

    ui->mUndo->trigger();
    QApplication::processEvents();
    ASSERT_EQ(SelectedRow(), 2);
    EXPECT_EQ(Columns(2).first, loaded);
    EXPECT_EQ(Columns(2).second, now);
    EXPECT_EQ(Status(), QStringLiteral("0 of 4 texts changed · 0 of 19 words"));

    ClickRow(3);
    const auto before = Columns(3);
    ASSERT_TRUE(sub.removeRecursively());
    Accept(QStringLiteral("Montags zu."));
    ASSERT_EQ(Errors.size(), 1);
    QApplication::processEvents();
    ASSERT_EQ(SelectedRow(), 3);
    EXPECT_EQ(Columns(3), before);
    ClickRow(0);
    EXPECT_EQ(greenAt(Columns(3).second, 0, 14), 0);
    EXPECT_EQ(Status(), QStringLiteral("0 of 4 texts changed · 0 of 19 words"));

    // In German with German separators.
    Form1->mDeutschClick();
    EXPECT_EQ(Status(), QStringLiteral("0 von 4 Texten geändert · 0 von 19 Wörtern"));
}

// Large counts with the thousands separators of each language.
TEST(ProgressTextTest, separatesThousandsInEachLanguage) {
    const Progress p{412, 1647, 3102, 19565};
    EXPECT_EQ(ProgressText(p, 0),
              QStringLiteral("412 of 1,647 texts changed · 3,102 of 19,565 words"));
    EXPECT_EQ(ProgressText(p, 100),
              QStringLiteral("412 von 1.647 Texten geändert · 3.102 von 19.565 Wörtern"));
}

// The filter shows the unchanged or the changed rows only; Down and the
// accept go from one shown row to the next; a new page shows all its rows.
TEST_F(LayoutTest, filter_showsUnchangedOrChangedRowsOnly) {
    Open(path);
    ClickRow(1);
    Accept(QStringLiteral("Willkommen"));
    ASSERT_TRUE(Errors.isEmpty());
    const auto hidden = [this] {
        QList<int> rows;
        for (int row = 0; row < Rows(); ++row)
            if (List()->isRowHidden(row))
                rows << row;
        return rows;
    };
    ui->mShowChanged->trigger();
    EXPECT_EQ(hidden(), (QList<int>{0, 2, 3}));
    EXPECT_TRUE(Find("FilterBox")->isVisible());
    EXPECT_EQ(Find<QComboBox>("FilterBox")->currentIndex(), 2);
    ui->mShowUnchanged->trigger();
    EXPECT_EQ(hidden(), (QList<int>{1}));
    EXPECT_TRUE(ui->mShowUnchanged->isChecked());
    EXPECT_FALSE(ui->mShowAll->isChecked());
    // From row 0 Down skips the changed row 1.
    ClickRow(0);
    Key(Qt::Key_Down);
    EXPECT_EQ(SelectedRow(), 2);
    // The accepted row leaves the list; the next unchanged one is chosen.
    Accept(QStringLiteral("Jeden Tag offen."));
    EXPECT_EQ(hidden(), (QList<int>{1, 2}));
    EXPECT_EQ(SelectedRow(), 3);
    // The box beside the find field chooses the same.
    auto* box = Find<QComboBox>("FilterBox");
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_TRUE(hidden().isEmpty());
    EXPECT_FALSE(box->isVisible());
    ui->mShowChanged->trigger();
    Open(path);
    EXPECT_TRUE(hidden().isEmpty());
    EXPECT_TRUE(ui->mShowAll->isChecked());
}

// The View menu: its entries in both languages, their keys; the second
// column and the preview go off and come back.
TEST_F(LayoutTest, viewMenu_switchesTheSecondColumnAndThePreview) {
    const QList<QAction*> entries = ui->mView->actions();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0], ui->mSecondColumn);
    EXPECT_EQ(entries[1], ui->mPreviewShown);
    EXPECT_TRUE(entries[2]->isSeparator());
    EXPECT_EQ(ui->mSecondColumn->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(ui->mPreviewShown->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));
    EXPECT_EQ(ui->mView->title(), QStringLiteral("&View"));
    Form1->mDeutschClick();
    EXPECT_EQ(ui->mView->title(), QStringLiteral("&Ansicht"));
    EXPECT_EQ(ui->mSecondColumn->text(), QStringLiteral("&Übersetzungsspalte"));
    Form1->mEnglishClick();

    Open(path);
    auto* box = static_cast<TTextBox*>(List());
    EXPECT_TRUE(box->Header()->isVisible());
    const int top = List()->viewport()->geometry().top();
    ui->mSecondColumn->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(box->TwoColumns());
    EXPECT_FALSE(box->Header()->isVisible());
    EXPECT_LT(List()->viewport()->geometry().top(), top);
    ui->mSecondColumn->trigger();
    EXPECT_TRUE(box->TwoColumns());
    ui->mPreviewShown->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ui->Panel4->isHidden());
    EXPECT_EQ(ui->Panel1->height(), ui->Translate->height() - SuggestionsHeight);
    ui->mPreviewShown->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(ui->Panel4->isHidden());
    EXPECT_EQ(ui->Panel1->height(), 182);
}

// The text as loaded above the field: whole and wrapped over the lines it
// needs (three at most at the start size), selectable; the field and the
// list move down by as much, and a short text puts them back.
TEST_F(LayoutTest, originalAboveTheField_wrapsALongText) {
    std::string text;
    while (text.size() < 600)
        text += "A rather long sentence of the manual, ";
    Open(WriteFile(QStringLiteral("long.html"), "<p>Short</p><p>" + text + "</p>"));
    ClickRow(1);
    QLabel* label = ui->TextLabel;
    EXPECT_EQ(label->text().toStdString(), text.substr(0, text.size() - 1));
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(label->height(), 16 + 2 * label->fontMetrics().lineSpacing());
    EXPECT_EQ(ui->Edit1->y(), label->geometry().bottom() + 1 + 8);
    EXPECT_EQ(List()->y(), ui->Edit1->geometry().bottom() + 1 + 3);
    EXPECT_LE(List()->geometry().bottom(), ui->Panel1->height() - 5);
    // The legend stays whole inside the band, the OK button above it.
    EXPECT_TRUE(ui->Panel1->rect().contains(ui->GroupBox1->geometry()));
    EXPECT_LE(ui->OkBtn->geometry().bottom(), ui->GroupBox1->geometry().top());
    ClickRow(0);
    EXPECT_EQ(label->height(), 16);
    EXPECT_EQ(ui->Edit1->y(), 32);
    EXPECT_EQ(List()->geometry(), QRect(8, 56, 473, 121));
}

} // namespace
