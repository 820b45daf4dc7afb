// The checks of an accepted text: the warned rows, their tool tips and
// marks, the count, F4 and Shift+F4, and a warning that never keeps the page
// from being written.
#include "DocumentWindow.h"

#include <QLabel>
#include <QStatusBar>

namespace {

const std::string Page = "<html><body>\n"
                         "<p>Version 15 is out.</p>\n"
                         "<p>Open the file.</p>\n"
                         "<p>Good morning</p>\n"
                         "<p>Settings</p>\n"
                         "</body></html>\n";

} // namespace

class WarningsTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        path = WriteFile(QStringLiteral("news.html"), Page);
        Open(path);
        ASSERT_EQ(Rows(), 4);
    }

    QString Tip(int row) const {
        return List()->model()->index(row, 0).data(Qt::ToolTipRole).toString();
    }
    QString CountShown() const {
        const auto* label = Form1->findChild<QLabel*>(QStringLiteral("WarningCount"));
        return label != nullptr && label->isVisible() ? label->text() : QString();
    }
    QAction* Entry(const char* name) const {
        return Form1->findChild<QAction*>(QString::fromLatin1(name));
    }

    QString path;
};

TEST_F(WarningsTest, failedChecks_warnButThePageIsWritten) {
    ClickRow(0);
    Accept(QStringLiteral("Version 51 ist da.")); // numbers
    Accept(QStringLiteral("Die Datei laden"));    // ends
    Accept(QStringLiteral("Guten Morgen"));       // clean
    Accept(QStringLiteral("Settings"));           // left as it was
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();

    const std::string written = ReadFile(path);
    EXPECT_NE(written.find("<p>Version 51 ist da.</p>"), std::string::npos) << written;
    EXPECT_NE(written.find("<p>Die Datei laden</p>"), std::string::npos) << written;

    EXPECT_TRUE(Form1->Warnings.Has(0));
    EXPECT_TRUE(Form1->Warnings.Has(1));
    EXPECT_FALSE(Form1->Warnings.Has(2));
    EXPECT_TRUE(Form1->Warnings.Has(3));
    EXPECT_TRUE(Tip(0).contains(QStringLiteral("numbers: "))) << Tip(0).toStdString();
    EXPECT_TRUE(Tip(0).contains(QStringLiteral("15"))) << Tip(0).toStdString();
    EXPECT_FALSE(Tip(0).contains(QStringLiteral("ends: "))) << Tip(0).toStdString();
    EXPECT_TRUE(Tip(1).contains(QStringLiteral("ends: "))) << Tip(1).toStdString();
    EXPECT_EQ(Form1->Warnings.ToolTip(2), QString());
    EXPECT_FALSE(Tip(2).contains(QStringLiteral("ends: "))) << Tip(2).toStdString();
    EXPECT_TRUE(Tip(3).contains(QStringLiteral("unchanged: "))) << Tip(3).toStdString();
    EXPECT_EQ(CountShown(), QStringLiteral("3 warning(s)"));

    // Correcting a row takes its warning away.
    ClickRow(0);
    Accept(QStringLiteral("Version 15 ist da."));
    EXPECT_FALSE(Form1->Warnings.Has(0)) << Tip(0).toStdString();
    EXPECT_EQ(CountShown(), QStringLiteral("2 warning(s)"));
}

TEST_F(WarningsTest, f4AndShiftF4_walkTheWarnedRows) {
    EXPECT_TRUE(Entry("mNextWarning")->isEnabled());
    ClickRow(0);
    Accept(QStringLiteral("Version 51 ist da."));
    Accept(QStringLiteral("Die Datei öffnen."));
    Accept(QStringLiteral("Guten Morgen!"));
    ASSERT_EQ(Form1->Warnings.Count(), 2) << Tip(0).toStdString() << Tip(2).toStdString();
    ClickRow(1);
    Key(Qt::Key_F4);
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Guten Morgen!"));
    Key(Qt::Key_F4); // again at the top
    EXPECT_EQ(SelectedRow(), 0);
    Key(Qt::Key_F4, Qt::ShiftModifier); // back over the end
    EXPECT_EQ(SelectedRow(), 2);
    Key(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRow(), 0);

    // Undo gives row 2 its text back, and with it no warning.
    ClickRow(3);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Row(2), QStringLiteral("Good morning"));
    EXPECT_FALSE(Form1->Warnings.Has(2));
    EXPECT_EQ(CountShown(), QStringLiteral("1 warning(s)"));
    Key(Qt::Key_F4);
    EXPECT_EQ(SelectedRow(), 0);
    Key(Qt::Key_F4);
    EXPECT_EQ(SelectedRow(), 0); // the only one

    // A new load starts without warnings; the entries stay until the close.
    Open(path);
    EXPECT_EQ(Form1->Warnings.Count(), 0);
    EXPECT_EQ(CountShown(), QString());
    Command([] { Form1->ui->mClose->trigger(); });
    EXPECT_FALSE(Entry("mNextWarning")->isEnabled());
    EXPECT_FALSE(Entry("mPrevWarning")->isEnabled());
}
