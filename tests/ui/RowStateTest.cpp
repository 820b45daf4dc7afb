// The list's state column: the mark of a typed text, of a text from the
// memory and of a failed check, after accepts, Fill from memory, a
// suggestion taken, Undo and Redo, a save that fails and a reopened page;
// and the column's tool tips.
#include "DocumentWindow.h"

#include "memory/Memory.h"
#include "settings/Settings.h"
#include "ui/MemoryLink.h"
#include "ui/RowState.h"
#include "ui/Suggestions.h"
#include "ui/TextBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QToolTip>

namespace {

const std::string Page = "<html lang=\"en\"><body>\n"
                         "<p>Close the window.</p>\n"
                         "<p>Save the file.</p>\n"
                         "<p>Open the file.</p>\n"
                         "<p>Print the page.</p>\n"
                         "</body></html>\n";

// The marks as the column draws them: what stands in each half of a cell.
struct Marks {
    int Green = 0;  // the tick of a typed text
    int Blue = 0;   // the drum of a text from the memory
    int Orange = 0; // the triangle of a failed check
    bool operator==(const Marks&) const = default;
};

Marks Count(const QImage& image, int from, int to) {
    Marks m;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < std::min(to, image.width()); ++x) {
            const QColor c = image.pixelColor(x, y);
            m.Green += c.green() > c.red() + 50 && c.green() > c.blue() + 40;
            m.Blue += c.blue() > c.red() + 80 && c.blue() > c.green() + 50;
            m.Orange += c.red() > 200 && c.green() > 120 && c.green() < 200 && c.blue() < 60;
        }
    return m;
}

class RowStateTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        ravelto::MemorySettings settings;
        settings.TargetLanguage = QStringLiteral("de");
        ravelto::SaveMemorySettings(settings);
        Form1->MemoryLink->Reopen(dir.filePath(QStringLiteral("memory.sqlite")).toStdString());
        ASSERT_NE(Form1->MemoryLink->Get(), nullptr);
        Form1->MemoryLink->Get()->AddUnit(
            {0, "en", "de", "Close the window.", "Fenster schlie\u00dfen.", "", 0, "", 0, 0, 0, 1});
        Form1->MemoryLink->Get()->AddUnit(
            {0, "en", "de", "Save the file.", "Datei speichern.", "", 0, "", 0, 0, 0, 1});
        path = WriteFile(QStringLiteral("sub/page.html"), Page);
        Open(path);
        ASSERT_EQ(Rows(), 4);
    }

    // The state cell of row as drawn, its kind of change and its check.
    std::pair<Marks, Marks> Cell(int row) {
        QApplication::processEvents();
        const QRect rect = List()->visualRect(List()->model()->index(row, 0));
        const int first = static_cast<TTextBox*>(List())->FirstColumnWidth();
        const QImage image = List()
                                 ->viewport()
                                 ->grab(QRect(first, rect.top(), RowStateWidth, rect.height()))
                                 .toImage();
        return {Count(image, 0, 14), Count(image, 14, RowStateWidth)};
    }

    // What the cell is, as far as the drawing and the state tell.
    std::string State(int row) {
        const auto [change, check] = Cell(row);
        std::string state;
        switch (RowChange(*Form1, static_cast<std::size_t>(row))) {
        case TRowChange::None:
            state = change == Marks{} ? "-" : "? mark without a state";
            break;
        case TRowChange::Typed:
            state = change.Green > 15 && change.Blue == 0 ? "typed" : "? typed, mark wrong";
            break;
        case TRowChange::FromMemory:
            state = change.Blue > 15 && change.Green == 0 ? "memory" : "? memory, mark wrong";
            break;
        }
        if (check.Orange > 10)
            state += "+warned";
        return state;
    }

    std::vector<std::string> States() {
        // No row selected, so that every cell stands on the list's ground.
        List()->selectionModel()->clearSelection();
        std::vector<std::string> states;
        for (int row = 0; row < Rows(); ++row)
            states.push_back(State(row));
        return states;
    }

    // Chooses row and waits for its suggestions.
    bool Suggested(int row) {
        ClickRow(row);
        return QTest::qWaitFor(
            [&] {
                return Form1->Suggestions->Row() == row && Form1->Suggestions->List->count() > 0;
            },
            5000);
    }

    // The tool tip a pointer resting on the state cell of row gets.
    QString TipAt(QWidget* widget, const QPoint& at) {
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
        QHelpEvent e(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    QString CellTip(int row) {
        const QRect rect = List()->visualRect(List()->model()->index(row, 0));
        const int first = static_cast<TTextBox*>(List())->FirstColumnWidth();
        return TipAt(List()->viewport(), QPoint(first + 5, rect.center().y()));
    }

    QString path;
};

using Cells = std::vector<std::string>;

// Typed, a suggestion taken as offered, a suggestion changed before the
// accept, Fill from memory; Undo and Redo give each row its state back.
TEST_F(RowStateTest, acceptsFillUndoAndRedo_markTypedAndMemoryTexts) {
    EXPECT_EQ(States(), (Cells{"-", "-", "-", "-"}));
    ClickRow(2);
    Accept(QStringLiteral("Datei \u00f6ffnen."));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(States(), (Cells{"-", "-", "typed", "-"}));

    ASSERT_TRUE(Suggested(1));
    QTest::keyClick(ui->Edit1, Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(ui->Edit1->text(), QStringLiteral("Datei speichern."));
    Key(Qt::Key_Return);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(States(), (Cells{"-", "memory", "typed", "-"}));

    // A suggestion the user changes is the user's text.
    ASSERT_TRUE(Suggested(0));
    QTest::keyClick(ui->Edit1, Qt::Key_1, Qt::ControlModifier);
    ui->Edit1->setText(
        ui->Edit1->text().replace(QStringLiteral("schlie\u00dfen"), QStringLiteral("zumachen")));
    Key(Qt::Key_Return);
    EXPECT_EQ(States(), (Cells{"typed", "memory", "typed", "-"}));

    Command([] { Form1->ui->mUndo->trigger(); });
    Command([] { Form1->ui->mUndo->trigger(); });
    EXPECT_EQ(States(), (Cells{"-", "-", "typed", "-"}));
    Command([] { Form1->ui->mRedo->trigger(); });
    EXPECT_EQ(States(), (Cells{"-", "memory", "typed", "-"}));
    Command([] { Form1->ui->mUndo->trigger(); });

    // Fill from memory: the rows it filled, in one step.
    Command([] { Form1->ui->mFillMemory->trigger(); });
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(States(), (Cells{"memory", "memory", "typed", "-"}));
    EXPECT_EQ(CellTip(0), QStringLiteral("From the memory"));
    EXPECT_EQ(CellTip(2), QStringLiteral("Changed since the load"));
    Command([] { Form1->ui->mUndo->trigger(); });
    EXPECT_EQ(States(), (Cells{"-", "-", "typed", "-"}));
    // A row without a state keeps the row's own tip.
    EXPECT_EQ(CellTip(3), QString());
}

// A save that fails leaves the row as it was; a failed check puts the
// triangle into the column beside the kind of change, and its findings
// into the tip.
TEST_F(RowStateTest, failedSaveLeavesNoMark_failedCheckIsMarked) {
    ClickRow(3);
    Accept(QStringLiteral("Seite drucken"));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(States(), (Cells{"-", "-", "-", "typed+warned"}));
    const QString tip = CellTip(3);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Changed since the load\nA check warns:\n")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(Form1->Warnings.ToolTip(3))) << tip.toStdString();

    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("sub"))).removeRecursively());
    ClickRow(2);
    Accept(QStringLiteral("Datei \u00f6ffnen."));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(States(), (Cells{"-", "-", "-", "typed+warned"}));

    // With one column the triangle stands at the row's right end.
    ui->mSecondColumn->trigger();
    QApplication::processEvents();
    const QRect rect = List()->visualRect(List()->model()->index(3, 0));
    const QImage row = List()->viewport()->grab(rect).toImage();
    EXPECT_GT(Count(row, row.width() - 16, row.width()).Orange, 10);
}

// A reopened page: the rows the memory knows as translations are from the
// memory, their tip names the original; the title's tip names the marks,
// in the window's language.
TEST_F(RowStateTest, reopenedPage_rowsTheMemoryKnowsAreFromTheMemory) {
    ClickRow(0);
    Accept(QStringLiteral("Fenster zu."));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    Command([] { Form1->ui->mClose->trigger(); });
    Open(path);
    ASSERT_EQ(Rows(), 4);
    EXPECT_EQ(States(), (Cells{"memory", "-", "-", "-"}));
    EXPECT_EQ(CellTip(0), QStringLiteral("From the memory, the translation of Close the window."));

    auto* header = static_cast<TTextBox*>(List())->Header();
    const QPoint title(static_cast<TTextBox*>(List())->FirstColumnWidth() + 5, 5);
    EXPECT_EQ(TipAt(header->viewport(), title),
              QStringLiteral("State: changed since the load, from the memory, a check warns"));
    Form1->mDeutschClick();
    EXPECT_EQ(TipAt(header->viewport(), title),
              QStringLiteral("Stand: seit dem Laden ge\u00e4ndert, aus dem Speicher, eine "
                             "Pr\u00fcfung warnt"));
    EXPECT_EQ(CellTip(0), QStringLiteral("Aus dem Speicher, die \u00dcbersetzung von Close the "
                                         "window."));
    Form1->mEnglishClick();
}

} // namespace
