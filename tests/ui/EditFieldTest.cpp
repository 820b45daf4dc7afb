// The edit field over several lines: a long text wraps and the field grows
// with it (five lines at most, then it scrolls) while the preview keeps its
// place; Enter, Up and Down act as in a one-line field; no line break gets
// into a text; the tag marks stay under a
// highlighter's formats; the right-click menu can be added to.
#include "ui/EditField.h"
#include "DocumentWindow.h"
#include "ui/Layout.h"
#include "ui/TagMarks.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSyntaxHighlighter>

namespace {

// A paragraph of about 600 characters.
std::string LongText() {
    std::string text;
    while (text.size() < 600)
        text += "The server keeps every change in its log before it writes the table. ";
    text.pop_back();
    return text;
}

class EditFieldTest : public DocumentWindow {
protected:
    // A band tall enough for the field's five lines.
    void TallBand() {
        Form1->SetBandHeight(StartBandHeight + 200);
        QApplication::processEvents();
    }

    // The lines the field shows, by its height.
    int LinesShown() const {
        for (int lines = 1; lines <= TEditField::MostLines; ++lines)
            if (ui->Edit1->height() == ui->Edit1->HeightForLines(lines))
                return lines;
        return 0;
    }

    // Whether the field's caret stands inside its visible part.
    bool CaretShown() const {
        const QRect caret = ui->Edit1->cursorRect();
        return ui->Edit1->viewport()->rect().contains(caret);
    }
};

// A long text wraps over five lines and scrolls; a short one takes one line
// again; typing makes the field grow and shrink line by line. The list
// moves down below the field, the band (and so the preview below it)
// stays as high as it was.
TEST_F(EditFieldTest, longText_wrapsOverFiveLinesAndScrolls_typingGrowsAndShrinksTheField) {
    const std::string text = LongText();
    Open(WriteFile(QStringLiteral("log.html"), "<p>Short</p><p>" + text + "</p>"));
    TallBand();
    const int band = ui->Panel1->height();
    const QRect preview = ui->Panel4->geometry();
    ClickRow(0);
    EXPECT_EQ(ui->Edit1->height(), 21);
    const int listTop = List()->y();

    ClickRow(1);
    ASSERT_EQ(ui->Edit1->text().toStdString(), text);
    EXPECT_EQ(LinesShown(), 5);
    EXPECT_EQ(ui->Edit1->height(), ui->Edit1->HeightForLines(5));
    EXPECT_GT(ui->Edit1->height(), 21 + 3 * ui->Edit1->fontMetrics().lineSpacing());
    EXPECT_GT(ui->Edit1->verticalScrollBar()->maximum(), 0); // the rest scrolls
    EXPECT_EQ(List()->y(), ui->Edit1->geometry().bottom() + 1 + 3);
    // Down by as much as the field (and the label above it) grew.
    EXPECT_EQ(List()->y() - listTop, ui->Edit1->height() - 21 + ui->TextLabel->height() - 16);
    EXPECT_LE(ui->OkBtn->geometry().bottom(), ui->GroupBox1->geometry().top());
    EXPECT_EQ(ui->Panel1->height(), band);
    EXPECT_EQ(ui->Panel4->geometry(), preview);
    // The end of the text is reached by scrolling.
    Key(Qt::Key_End);
    EXPECT_EQ(ui->Edit1->cursorPosition(), static_cast<int>(text.size()));
    EXPECT_TRUE(CaretShown());

    // Up to the short row: one line again, the list where it was.
    Key(Qt::Key_Up);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Short"));
    EXPECT_EQ(ui->Edit1->height(), 21);
    EXPECT_EQ(List()->y(), listTop);

    // Typed past the field's width: two lines, and back to one as the
    // words are taken back; the whole text is in view all the while.
    Key(Qt::Key_End);
    int typed = 0;
    while (LinesShown() == 1 && typed < 400) {
        Type(QStringLiteral("word "));
        ++typed;
    }
    EXPECT_EQ(LinesShown(), 2);
    EXPECT_EQ(ui->Edit1->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(CaretShown());
    EXPECT_EQ(List()->y(), listTop + ui->Edit1->HeightForLines(2) - 21);
    EXPECT_EQ(ui->Panel4->geometry(), preview);
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Backspace);
    EXPECT_EQ(LinesShown(), 1);
    EXPECT_EQ(List()->y(), listTop);
}

// The field takes only the room the band has: at the start size the list
// keeps its few rows and the OK button stands whole above the legend, and
// the text scrolls in the lines there are.
TEST_F(EditFieldTest, startSize_fieldGrowsOnlyAsFarAsTheBandHasRoom) {
    Open(WriteFile(QStringLiteral("log.html"), "<p>Short</p><p>" + LongText() + "</p>"));
    ASSERT_EQ(ui->Panel1->height(), StartBandHeight);
    ClickRow(1);
    EXPECT_GE(LinesShown(), 1);
    EXPECT_LT(LinesShown(), 5);
    EXPECT_GT(ui->Edit1->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(List()->height(), 3 * TextBoxRowHeight + 2);
    EXPECT_LE(List()->geometry().bottom(), ui->Panel1->height() - 5);
    EXPECT_GE(ui->OkBtn->height(), 24);
    EXPECT_LE(ui->OkBtn->geometry().bottom(), ui->GroupBox1->geometry().top());
    EXPECT_LT(ui->Edit1->geometry().bottom(), ui->OkBtn->geometry().top());
}

// In a wrapped text Enter accepts the whole text, and Up and Down choose
// the rows above and below wherever the caret stands in it.
TEST_F(EditFieldTest, wrappedText_enterAccepts_upAndDownMoveThroughTheRows) {
    const std::string text = LongText();
    const QString file =
        WriteFile(QStringLiteral("log.html"), "<p>First</p><p>" + text + "</p><p>Last</p>");
    Open(file);
    TallBand();
    ClickRow(1);
    ASSERT_GT(LinesShown(), 2);
    // The caret on a middle line of the wrapped text.
    ui->Edit1->setCursorPosition(static_cast<int>(text.size() / 2));
    Key(Qt::Key_Down);
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Last"));
    Key(Qt::Key_Up);
    ui->Edit1->setCursorPosition(static_cast<int>(text.size() / 2));
    Key(Qt::Key_Up);
    EXPECT_EQ(SelectedRow(), 0);

    ClickRow(1);
    Key(Qt::Key_End);
    Type(QStringLiteral(" Done."));
    Key(Qt::Key_Return);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadFile(file), "<p>First</p><p>" + text + " Done.</p><p>Last</p>");
    EXPECT_EQ(SelectedRow(), 2);
}

// No line break gets into a text, also not into a line of a pre block
// (each of its lines is a text of its own): Shift+Enter accepts as Enter
// does, and a line break pasted or typed through an input method becomes
// a blank.
TEST_F(EditFieldTest, noLineBreak_inAnyRow_pastedOnesBecomeBlanks) {
    const QString file = WriteFile(QStringLiteral("code.html"),
                                   "<pre>int x;</pre>\n<p>Plain words</p>\n<p>More</p>\n");
    Open(file);
    ASSERT_EQ(Rows(), 3);
    ClickRow(0);
    Key(Qt::Key_End);
    QGuiApplication::clipboard()->setText(QStringLiteral("\r\nint y;"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("int x; int y;"));
    Key(Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadFile(file), "<pre>int x; int y;</pre>\n<p>Plain words</p>\n<p>More</p>\n");
    ASSERT_EQ(SelectedRow(), 1);

    ui->Edit1->setCursorPosition(5);
    QGuiApplication::clipboard()->setText(QStringLiteral("and\nmore\r\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Plainand more  words"));
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u2029x\n"));
    QApplication::sendEvent(ui->Edit1, &composed);
    ui->Edit1->insert(QStringLiteral("\u2028y"));
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Plainand more  x  y words"));
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRow(), 2);
}

} // namespace

// The field on its own, as the tag field and a highlighter see it.
namespace {

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        field.resize(400, 21);
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    }
    int GreyPixels() {
        const QImage image = field.grab().toImage();
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == MarkFill)
                    ++grey;
        return grey;
    }

    TEditField field;
};

// The text reads back as it was given: a no-break space stays one, a line
// break is "\n"; the selection's ends, the caret and Home and End as in a
// one-line field.
TEST_F(FieldTest, textAndSelection_asALineEditHasThem) {
    field.setText(QStringLiteral("2.1.\u00A0Start\nnext line"));
    EXPECT_EQ(field.text(), QStringLiteral("2.1.\u00A0Start\nnext line"));
    EXPECT_EQ(field.cursorPosition(), 20);
    EXPECT_FALSE(field.isUndoAvailable());
    EXPECT_EQ(field.selectionStart(), -1);
    field.setSelection(10, -5); // "Start", the caret at its start
    EXPECT_EQ(field.selectedText(), QStringLiteral("Start"));
    EXPECT_EQ(field.selectionStart(), 5);
    EXPECT_EQ(field.selectionEnd(), 10);
    EXPECT_EQ(field.cursorPosition(), 5);
    field.setSelection(6, 6);
    EXPECT_EQ(field.selectedText(), QStringLiteral("tart\nn"));
    // Home and End go to the ends of the line, also where it wraps.
    field.setText(QString(300, QLatin1Char('w')).replace(50, 1, QLatin1Char(' ')));
    field.setCursorPosition(120);
    QTest::keyClick(&field, Qt::Key_Home);
    EXPECT_EQ(field.cursorPosition(), 0);
    QTest::keyClick(&field, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(field.selectionLength(), 300);
}

// The wanted lines follow the text and the width, up to five.
TEST_F(FieldTest, wantedLines_followTheTextAndTheWidth) {
    const QString word = QStringLiteral("table ");
    EXPECT_EQ(field.WantedLines(400), 1);
    field.setText(word.repeated(20)); // about 120 characters
    const int at400 = field.WantedLines(400);
    EXPECT_GT(at400, 1);
    EXPECT_LT(field.WantedLines(800), at400);
    EXPECT_EQ(field.WantedLines(5000), 1);
    field.setText(word.repeated(100));
    EXPECT_EQ(field.WantedLines(400), TEditField::MostLines);
    EXPECT_EQ(field.HeightForLines(1), 21);
    EXPECT_GT(field.HeightForLines(2), 21);
    EXPECT_EQ(field.HeightForLines(TEditField::MostLines + 3),
              field.HeightForLines(TEditField::MostLines));
    // Each line fits the field's height with no scrolling.
    field.setText(word.repeated(20));
    field.resize(400, field.HeightForLines(at400));
    QApplication::processEvents();
    EXPECT_EQ(field.verticalScrollBar()->maximum(), 0);
}

// A highlighter's formats (a spelling underline, say) and the tag marks go
// together: the marks are drawn over the tags after the formatted text.
TEST_F(FieldTest, tagMarks_drawnOverAHighlightersFormats) {
    class Underline : public QSyntaxHighlighter {
    public:
        using QSyntaxHighlighter::QSyntaxHighlighter;

    protected:
        void highlightBlock(const QString& text) override {
            QTextCharFormat wavy;
            wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
            wavy.setUnderlineColor(Qt::red);
            setFormat(0, static_cast<int>(text.size()), wavy);
        }
    };
    field.setText(QStringLiteral("Use <c1>x</c1> now"));
    field.SetMarksShown(true);
    const int marked = GreyPixels();
    EXPECT_GT(marked, 50);
    Underline underline(field.document());
    underline.rehighlight();
    EXPECT_GT(GreyPixels(), marked * 3 / 4);
    field.SetMarksShown(false);
    EXPECT_EQ(GreyPixels(), 0);
}

// The right-click menu is told before it is shown, with the text at the
// click, so that more entries can be put into it.
TEST_F(FieldTest, contextMenu_toldWithTheTextAtTheClick) {
    field.setText(QStringLiteral("Speling"));
    QMenu* told = nullptr;
    int at = -1;
    QObject::connect(&field, &TEditField::MenuOpening, &field,
                     [&](QMenu* menu, const QTextCursor& c) {
                         told = menu;
                         at = c.position();
                         menu->addAction(QStringLiteral("Spelling"));
                     });
    const QPoint click = field.cursorRect(QTextCursor(field.document())).center() + QPoint(1, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, click, field.viewport()->mapToGlobal(click));
    QApplication::sendEvent(field.viewport(), &event);
    ASSERT_NE(told, nullptr);
    EXPECT_LE(at, 1);
    EXPECT_EQ(told->actions().last()->text(), QStringLiteral("Spelling"));
    EXPECT_FALSE(told->actions().first()->text().isEmpty()); // the field's own entries first
    told->close();
}

} // namespace
