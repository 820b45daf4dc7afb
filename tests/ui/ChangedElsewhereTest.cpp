// A page changed by another program while it is open: the accept does not
// write over the change but asks; opening it again shows the change, writing
// anyway writes the window's texts, and cancelling leaves both as they are.
#include "DocumentWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

const std::string Page = "<html>\n<h1>Welcome</h1>\n<p>We are open every day.</p>\n</html>\n";
// The other program's change: a text and the markup around it.
const std::string Elsewhere =
    "<html>\n<h1 class=\"big\">Welcome to the shop</h1>\n<p>We are open every day.</p>\n</html>\n";

} // namespace

class ChangedElsewhereTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        path = WriteFile(QStringLiteral("hours.html"), Page);
        Open(path);
        ASSERT_EQ(Rows(), 2);
    }

    // Answers the box, once it shows, with the button of this name; keeps
    // what it said.
    void AnswerWith(const QString& button) {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, button, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->objectName() != QStringLiteral("ChangedBox")) {
                QTimer::singleShot(20, *poll);
                return;
            }
            boxText = box->text();
            ++boxes;
            QPushButton* answer = box->findChild<QPushButton*>(button);
            ASSERT_NE(answer, nullptr) << button.toStdString();
            answer->click();
        };
        QTimer::singleShot(0, *poll);
    }

    QString path;
    QString boxText;
    int boxes = 0;
};

TEST_F(ChangedElsewhereTest, reload_keepsTheOtherChangeAndShowsIt) {
    ClickRow(0);
    WriteFile(QStringLiteral("hours.html"), Elsewhere);
    AnswerWith(QStringLiteral("ReloadBtn"));
    Accept(QStringLiteral("Willkommen"));
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(boxText.contains(path)) << boxText.toStdString();
    EXPECT_TRUE(boxText.startsWith(QStringLiteral("The page "))) << boxText.toStdString();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadFile(path), Elsewhere);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Row(0), QStringLiteral("Welcome to the shop"));
    EXPECT_EQ(SelectedRow(), -1);

    // The page as opened again is the one the next accept writes into.
    ClickRow(1);
    Accept(QStringLiteral("Jeden Tag offen."));
    EXPECT_EQ(boxes, 1);
    std::string expected = Elsewhere;
    expected.replace(expected.find("We are open every day."), 22, "Jeden Tag offen.");
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(ChangedElsewhereTest, writeAnyway_writesTheWindowsTexts) {
    ClickRow(0);
    Accept(QStringLiteral("Willkommen")); // a save of the window's own
    ASSERT_EQ(boxes, 0);
    WriteFile(QStringLiteral("hours.html"), Elsewhere);
    AnswerWith(QStringLiteral("WriteAnywayBtn"));
    Accept(QStringLiteral("Jeden Tag offen."));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(ReadFile(path), "<html>\n<h1>Willkommen</h1>\n<p>Jeden Tag offen.</p>\n</html>\n");
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(ChangedElsewhereTest, cancel_writesNothingAndMovesNothing) {
    ClickRow(0);
    WriteFile(QStringLiteral("hours.html"), Elsewhere);
    AnswerWith(QStringLiteral("CancelBtn"));
    Accept(QStringLiteral("Willkommen"));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(ReadFile(path), Elsewhere);
    // The row shows what the window last read or wrote; the field keeps
    // the typed text.
    EXPECT_EQ(Row(0), QStringLiteral("Welcome"));
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Willkommen"));
    EXPECT_EQ(SelectedRow(), 0);
    // The next accept asks again: the change is still there.
    AnswerWith(QStringLiteral("CancelBtn"));
    Accept(QStringLiteral("Willkommen"));
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(ReadFile(path), Elsewhere);
    EXPECT_TRUE(Errors.isEmpty());
}
