// The recent files of the File menu: entering names through Open, the
// entries' captions, reopening through an entry, and the stored slots.
#include "DocumentWindow.h"

#include "settings/Settings.h"
#include "ui/History.h"

#include <QAction>
#include <QMenu>

namespace {

const std::string Page = "<p>Some text</p>\r\n";

} // namespace

class HistoryTest : public DocumentWindow {
protected:
    // Entry n (1 to 5) by its position in the File menu.
    QAction* Entry(int n) const { return ui->mFile->actions().at(5 + n); }
    QAction* Separator() const { return ui->mFile->actions().at(5); }

    // The paths the visible entries open, from entry 1 down.
    QStringList Shown() const {
        QStringList paths;
        for (int n = 1; n <= 5; ++n)
            if (Entry(n)->isVisible())
                paths << Entry(n)->data().toString();
        return paths;
    }

    QString Page(const QString& name) { return WriteFile(name, ::Page); }
};

TEST_F(HistoryTest, noStoredSlots_showNoEntryUntilTheFirstOpen) {
    const QList<QAction*> actions = ui->mFile->actions();
    ASSERT_EQ(actions.size(), 13);
    EXPECT_EQ(actions[4], ui->mImport);
    EXPECT_EQ(actions[11], ui->N3);
    EXPECT_TRUE(Separator()->isSeparator());
    EXPECT_FALSE(Separator()->isVisible());
    EXPECT_TRUE(Shown().isEmpty());
    const QString a = Page(QStringLiteral("a.html"));
    Open(a);
    EXPECT_TRUE(Separator()->isVisible());
    EXPECT_EQ(Shown(), QStringList{a});
    EXPECT_EQ(Entry(1)->text(), QStringLiteral("&1 ") + a);
}

TEST_F(HistoryTest, fiveFilesThenASixth_newestFirst) {
    QStringList paths;
    for (int i = 1; i <= 6; ++i)
        paths << Page(QStringLiteral("page%1.html").arg(i));
    for (int i = 0; i < 5; ++i)
        Open(paths[i]);
    EXPECT_EQ(Shown(), (QStringList{paths[4], paths[3], paths[2], paths[1], paths[0]}));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Entry(n)->text(), QStringLiteral("&%1 ").arg(n) + paths[5 - n]);
    EXPECT_TRUE(Separator()->isVisible());

    Open(paths[5]);
    EXPECT_EQ(Shown(), (QStringList{paths[5], paths[4], paths[3], paths[2], paths[1]}));
    EXPECT_EQ(Form1->History[5], paths[0]); // the overflow slot, never shown
    EXPECT_TRUE(Errors.isEmpty());

    // The oldest is not stored at the close.
    Form1->close();
    std::uint16_t language = 0;
    std::array<QString, 6> stored;
    std::uint8_t mask = 0;
    ravelto::LoadSettings(language, stored, mask);
    EXPECT_EQ(stored[0], paths[5]);
    EXPECT_EQ(stored[4], paths[1]);
    EXPECT_TRUE(stored[5].isEmpty());
}

TEST_F(HistoryTest, fileAlreadyInTheList_keepsTheOrder) {
    const QString a = Page(QStringLiteral("a.html"));
    const QString b = Page(QStringLiteral("b.html"));
    Open(a);
    Open(b);
    Open(a);
    EXPECT_EQ(Shown(), (QStringList{b, a}));
    EXPECT_EQ(Form1->OpenDialog.FileName, a);
}

TEST_F(HistoryTest, pathsDifferingInLetterCase_areTwoEntries) {
    const QString lower = Page(QStringLiteral("page.html"));
    const QString upper = Page(QStringLiteral("PAGE.html"));
    Open(lower);
    Open(upper);
    EXPECT_EQ(Shown(), (QStringList{upper, lower}));
}

TEST_F(HistoryTest, entry_reopensItsFileWithoutChangingTheList) {
    const QString a = Page(QStringLiteral("a.html"));
    const QString b = WriteFile(QStringLiteral("b.html"), "<p>Page B</p>");
    Open(a);
    Open(b);
    WriteFile(QStringLiteral("a.html"), "<p>A again</p>");
    Command([this] { Entry(2)->trigger(); });
    EXPECT_EQ(Form1->OpenDialog.FileName, a);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0), QStringLiteral("A again"));
    EXPECT_EQ(Shown(), (QStringList{b, a}));
    EXPECT_EQ(Form1->History[0], b);
}

// An entry whose file was deleted, or that names a folder, does nothing: the
// open document stays, and accepts still save into it.
TEST_F(HistoryTest, deletedFileOrFolder_doesNothing) {
    const QString gone = Page(QStringLiteral("gone.html"));
    const QString folder = Page(QStringLiteral("folder.html"));
    const QString open = WriteFile(QStringLiteral("open.html"), "<p>Stays open</p>");
    Open(gone);
    Open(folder);
    Open(open);
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int n : {2, 3}) {
        Command([this, n] { Entry(n)->trigger(); });
        EXPECT_EQ(Form1->OpenDialog.FileName, open);
        ASSERT_EQ(Rows(), 1);
        EXPECT_EQ(Row(0), QStringLiteral("Stays open"));
        EXPECT_TRUE(Entry(n)->isVisible());
    }
    EXPECT_TRUE(Errors.isEmpty());
    ClickRow(0);
    Accept(QStringLiteral("Still saved"));
    EXPECT_NE(ReadFile(open).find("Still saved"), std::string::npos);
    EXPECT_EQ(Shown(), (QStringList{open, folder, gone}));
}

// Only what Open loaded enters the list.
TEST_F(HistoryTest, failedLoad_isNotEntered) {
    const QString a = Page(QStringLiteral("a.html"));
    Open(a);
    Open(dir.filePath(QStringLiteral("missing.html")));
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Shown(), QStringList{a});
}

TEST_F(HistoryTest, pathWithAmpersand_isShownAndReopenedExactly) {
    const QString odd = WriteFile(QStringLiteral("Fish & Chips/&menu&.html"), "<p>Menu</p>");
    const QString other = Page(QStringLiteral("other.html"));
    Open(odd);
    Open(other);
    EXPECT_EQ(Entry(2)->text(),
              QStringLiteral("&2 ") + QString(odd).replace(QLatin1Char('&'), QStringLiteral("&&")));
    EXPECT_EQ(Form1->History[1], odd);
    Command([this] { Entry(2)->trigger(); });
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(Form1->OpenDialog.FileName, odd);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0), QStringLiteral("Menu"));
}

TEST(HistoryCaption, doublesEveryAmpersandOfThePath) {
    EXPECT_EQ(ravelto::HistoryCaption(3, QStringLiteral("/a&b/&&c")),
              QStringLiteral("&3 /a&&b/&&&&c"));
    EXPECT_EQ(ravelto::HistoryCaption(1, QStringLiteral("/x.html")), QStringLiteral("&1 /x.html"));
}

// Stored slots 1 and 3: the restart shows entries 1 and 3; the next new file
// leaves slot 3 empty, so entry 3 keeps its caption and entry 4 shows the old
// slot 3.
class HistoryStoredTest : public HistoryTest {
protected:
    void SetUp() override {
        std::array<QString, 6> stored;
        stored[0] = QStringLiteral("/stored/one.html");
        stored[2] = QStringLiteral("/stored/three.html");
        ravelto::SaveSettings(0, stored, 3);
        HistoryTest::SetUp();
    }
};

TEST_F(HistoryStoredTest, slotsOneAndThree_showEntriesOneAndThree) {
    EXPECT_TRUE(Separator()->isVisible());
    EXPECT_TRUE(Entry(1)->isVisible());
    EXPECT_FALSE(Entry(2)->isVisible());
    EXPECT_TRUE(Entry(3)->isVisible());
    EXPECT_EQ(Entry(1)->text(), QStringLiteral("&1 /stored/one.html"));
    EXPECT_EQ(Entry(3)->text(), QStringLiteral("&3 /stored/three.html"));

    const QString fresh = Page(QStringLiteral("fresh.html"));
    Open(fresh);
    EXPECT_EQ(Form1->History[0], fresh);
    EXPECT_EQ(Form1->History[1], QStringLiteral("/stored/one.html"));
    EXPECT_TRUE(Form1->History[2].isEmpty());
    EXPECT_EQ(Form1->History[3], QStringLiteral("/stored/three.html"));
    EXPECT_EQ(Entry(2)->text(), QStringLiteral("&2 /stored/one.html"));
    EXPECT_TRUE(Entry(3)->isVisible());
    EXPECT_EQ(Entry(3)->text(), QStringLiteral("&3 /stored/three.html"));
    EXPECT_EQ(Entry(4)->text(), QStringLiteral("&4 /stored/three.html"));
    EXPECT_FALSE(Entry(5)->isVisible());
}
