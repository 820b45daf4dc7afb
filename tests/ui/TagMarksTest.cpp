// A sentence's tags in the window's widgets: the pieces and marks of a row,
// the marks drawn into a picture, and the edit field's tag key, caret and
// Backspace, on a line edit of their own.
#include "ui/TagMarks.h"
#include "ui/EditField.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(MarkPieces, splitsWordsAndTags) {
    struct Case {
        const char* text;
        // "w" a run, "t:label" a tag, each with its characters.
        std::vector<std::pair<std::string, QString>> pieces;
    } cases[] = {
        {"no tags", {{"w", QStringLiteral("no tags")}}},
        {"To <c1>queried</c1>.",
         {{"w", QStringLiteral("To ")},
          {"t:c1", QStringLiteral("<c1>")},
          {"w", QStringLiteral("queried")},
          {"t:/c1", QStringLiteral("</c1>")},
          {"w", QStringLiteral(".")}}},
        {"<a1><b2>x</b2></a1><br3/>",
         {{"t:a1", QStringLiteral("<a1>")},
          {"t:b2", QStringLiteral("<b2>")},
          {"w", QStringLiteral("x")},
          {"t:/b2", QStringLiteral("</b2>")},
          {"t:/a1", QStringLiteral("</a1>")},
          {"t:br3", QStringLiteral("<br3/>")}}},
        // A "<" that begins no tag stays in its run; characters beyond one
        // byte count as one.
        {"a < b <x> \xc3\xa4<i12>\xe2\x82\xac</i12>",
         {{"w", QStringLiteral("a < b <x> \u00e4")},
          {"t:i12", QStringLiteral("<i12>")},
          {"w", QStringLiteral("\u20ac")},
          {"t:/i12", QStringLiteral("</i12>")}}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const std::vector<TMarkPiece> pieces = MarkPieces(text);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        int at = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::string kind = pieces[i].IsTag ? "t:" + pieces[i].Label.toStdString() : "w";
            EXPECT_EQ(kind, c.pieces[i].first) << i;
            EXPECT_EQ(pieces[i].Begin, at) << i;
            EXPECT_EQ(text.mid(pieces[i].Begin, pieces[i].End - pieces[i].Begin),
                      c.pieces[i].second)
                << i;
            at = pieces[i].End;
        }
        EXPECT_EQ(at, text.size());
    }
}

// Pixels of the mark's grey within box (the mark's fill or edge).
int GreyPixels(const QImage& image, const QRect& box) {
    int grey = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixelColor(x, y) == MarkFill || image.pixelColor(x, y) == MarkEdge)
                ++grey;
    return grey;
}

TEST(DrawMarkedText, drawsGreyMarksWhereTheTagsStand_theWordsBetween) {
    QImage image(400, 13, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString text = QStringLiteral("Say <c1>queried</c1> now");
    QFont font = QApplication::font();
    font.setPixelSize(11);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        DrawMarkedText(&painter, image.rect(), text);
    }
    const std::vector<TMarkBox> boxes = LayoutMarks(text, font, 0, 0, 13);
    ASSERT_EQ(boxes.size(), 5u);
    for (const TMarkBox& box : boxes) {
        SCOPED_TRACE(text.mid(box.Piece.Begin, box.Piece.End - box.Piece.Begin).toStdString());
        ASSERT_GT(box.Box.width(), 0);
        if (box.Piece.IsTag) // most of a mark is its grey
            EXPECT_GT(GreyPixels(image, box.Box), box.Box.width() * box.Box.height() / 3);
        else // words are drawn in black on white, no mark among them
            EXPECT_EQ(GreyPixels(image, box.Box), 0);
    }
    // A mark is narrower than its tag written out, and the boxes follow
    // each other from the left.
    const QFontMetrics metrics(font);
    EXPECT_LT(boxes[1].Box.width(), metrics.horizontalAdvance(QStringLiteral("<c1>")) + 6);
    for (std::size_t i = 1; i < boxes.size(); ++i)
        EXPECT_GE(boxes[i].Box.left(), boxes[i - 1].Box.right());
    // A plain text with the same letters draws no mark.
    QImage plain(400, 13, QImage::Format_RGB32);
    plain.fill(Qt::white);
    {
        QPainter painter(&plain);
        painter.setFont(font);
        painter.setPen(Qt::black);
        DrawMarkedText(&painter, plain.rect(), QStringLiteral("Say c1 queried /c1 now"));
    }
    EXPECT_EQ(GreyPixels(plain, plain.rect()), 0);
}

class TagFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        field.resize(400, 21);
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    }
    void Set(const QString& text, int cursor) {
        field.setText(text);
        field.setCursorPosition(cursor);
    }

    std::optional<QString> source = QStringLiteral("Use <c1>x</c1> and <a2><b3>y</b3></a2><br4/>.");
    TEditField field;
    TTagField tags{&field, [this] { return source; }, [] { return QStringLiteral("tip"); }};
};

TEST_F(TagFieldTest, tagKey_insertsTheNextMissingTagAtTheCaret) {
    struct Case {
        const char* before; // "|" the caret
        const char* after;
    } cases[] = {
        // None yet: the first.
        {"Nimm | x", "Nimm <c1>| x"},
        // One missing: that one, wherever the caret stands.
        {"<c1>x|</c1> und <a2><b3>y</b3></a2>.", "<c1>x<br4/>|</c1> und <a2><b3>y</b3></a2>."},
        // A pair missing: its opening tag first, then its closing one.
        {"<c1>x</c1> <a2>|y</a2><br4/>", "<c1>x</c1> <a2><b3>|y</a2><br4/>"},
        {"<c1>x</c1> <a2><b3>y|</a2><br4/>", "<c1>x</c1> <a2><b3>y</b3>|</a2><br4/>"},
        // All there: nothing changes.
        {"<br4/><a2><b3>y</b3></a2> <c1>x|</c1>", "<br4/><a2><b3>y</b3></a2> <c1>x|</c1>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        QString before = QString::fromUtf8(c.before);
        const int caret = static_cast<int>(before.indexOf(QLatin1Char('|')));
        before.remove(caret, 1);
        Set(before, caret);
        QTest::keyClick(&field, Qt::Key_T, Qt::ControlModifier);
        QString shown = field.text();
        shown.insert(field.cursorPosition(), QLatin1Char('|'));
        EXPECT_EQ(shown.toStdString(), c.after);
    }
}

TEST_F(TagFieldTest, tagKey_withASelection_putsTheMissingPairAroundIt_oneUndoTakesItBack) {
    Set(QStringLiteral("<c1>x</c1> und y"), 0);
    field.setSelection(15, 1); // "y"
    QTest::keyClick(&field, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("<c1>x</c1> und <a2>y</a2>"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("y"));
    // The field's own undo takes the pair back in one step.
    field.undo();
    EXPECT_EQ(field.text(), QStringLiteral("<c1>x</c1> und y"));
    // No pair missing: the next missing tag goes after the selection.
    Set(QStringLiteral("<c1>x</c1> und <a2><b3>y</a2> z"), 0);
    field.setSelection(29, 2); // " z"
    QTest::keyClick(&field, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("<c1>x</c1> und <a2><b3>y</a2> z</b3>"));
    EXPECT_FALSE(field.hasSelectedText());
}

TEST_F(TagFieldTest, caretStepsOverATag_backspaceAndDeleteTakeItWhole) {
    Set(QStringLiteral("a<c1>x</c1>b"), 1);
    QTest::keyClick(&field, Qt::Key_Right);
    EXPECT_EQ(field.cursorPosition(), 5); // past "<c1>"
    QTest::keyClick(&field, Qt::Key_Left);
    EXPECT_EQ(field.cursorPosition(), 1);
    QTest::keyClick(&field, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(field.selectedText(), QStringLiteral("<c1>"));
    // A click inside a tag puts the caret at one of its ends.
    field.setCursorPosition(11);
    field.setCursorPosition(8); // inside "</c1>", coming from the right
    EXPECT_EQ(field.cursorPosition(), 6);
    field.setCursorPosition(12);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("a<c1>x</c1>"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("a<c1>x"));
    field.setCursorPosition(1);
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(field.text(), QStringLiteral("ax"));
    field.undo();
    EXPECT_EQ(field.text(), QStringLiteral("a<c1>x"));
}

// The field is drawn with its tags on the marks' grey, and without them
// for a row that is no sentence.
TEST_F(TagFieldTest, fieldDrawsTagsAsMarks_onlyForASentence) {
    const auto greyOf = [this](const QString& text) {
        field.setText(text);
        field.setCursorPosition(0);
        tags.Reformat();
        const QImage image = field.grab().toImage();
        return GreyPixels(image, image.rect());
    };
    const int marked = greyOf(QStringLiteral("Use <c1>x</c1> now"));
    EXPECT_GT(marked, 50);
    EXPECT_EQ(greyOf(QStringLiteral("Use x now")), 0);
    source.reset();
    EXPECT_EQ(greyOf(QStringLiteral("Use <c1>x</c1> now")), 0);
    // Not a sentence: Ctrl+T and Backspace are the field's own.
    field.setCursorPosition(14);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("Use <c1>x</c1 now"));
}

} // namespace
