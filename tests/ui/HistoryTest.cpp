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

// An entry whose file was deleted, or that names a folder now, shows the
// file error box and leaves the list; the open document stays, and accepts
// still save into it.
TEST_F(HistoryTest, deletedFileOrFolder_showsTheFileErrorAndLeavesTheList) {
    const QString gone = Page(QStringLiteral("gone.html"));
    const QString folder = Page(QStringLiteral("folder.html"));
    const QString open = WriteFile(QStringLiteral("open.html"), "<p>Stays open</p>");
    Open(gone);
    Open(folder);
    Open(open);
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    Command([this] { Entry(3)->trigger(); });
    EXPECT_EQ(Errors, QStringList{QStringLiteral("cannot open the file ") + gone});
    EXPECT_EQ(Shown(), (QStringList{open, folder}));
    Command([this] { Entry(2)->trigger(); });
    ASSERT_EQ(Errors.size(), 2);
    EXPECT_EQ(Errors[1], QStringLiteral("cannot open the file ") + folder);
    EXPECT_EQ(Shown(), QStringList{open});
    EXPECT_EQ(Form1->History, (std::array<QString, 6>{open}));
    EXPECT_TRUE(Separator()->isVisible());
    EXPECT_EQ(Form1->OpenDialog.FileName, open);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0), QStringLiteral("Stays open"));
    ClickRow(0);
    Accept(QStringLiteral("Still saved"));
    EXPECT_NE(ReadFile(open).find("Still saved"), std::string::npos);

    // The last entry gone takes the separator with it; the next start does
    // not show it again.
    ASSERT_TRUE(QFile::remove(open));
    Command([this] { Entry(1)->trigger(); });
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_FALSE(Separator()->isVisible());
    Form1->close();
    std::uint16_t language = 0;
    std::array<QString, 6> stored;
    std::uint8_t mask = 0;
    ravelto::LoadSettings(language, stored, mask);
    EXPECT_EQ(stored, (std::array<QString, 6>{}));
}

// A file pushed into slot 6 comes back into view when an entry above leaves.
TEST_F(HistoryTest, entryLeaving_bringsBackTheFilePushedOut) {
    QStringList paths;
    for (int i = 1; i <= 6; ++i)
        paths << Page(QStringLiteral("page%1.html").arg(i));
    for (const QString& path : paths)
        Open(path);
    ASSERT_TRUE(QFile::remove(paths[3]));
    Command([this] { Entry(3)->trigger(); });
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Shown(), (QStringList{paths[5], paths[4], paths[2], paths[1], paths[0]}));
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(Entry(n)->text().startsWith(QStringLiteral("&%1 ").arg(n))) << n;
}

// A path of more than sixty characters is shortened in its middle in the
// menu; the tool tip, the store and the reopening keep all of it.
TEST_F(HistoryTest, longPath_isShortenedInTheMenuOnly) {
    const QString name = QStringLiteral("a page with a long name.html");
    const QString deep = WriteFile(
        QStringLiteral("folders/deep/down/in/the/tree/of/the/user/") + name, "<p>Deep</p>");
    ASSERT_GT(deep.size(), 60);
    Open(deep);
    const QString caption = Entry(1)->text();
    EXPECT_EQ(caption.size(), 3 + 60) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(QLatin1Char('/') + name)) << caption.toStdString();
    EXPECT_TRUE(caption.contains(QChar(0x2026)));
    EXPECT_EQ(Entry(1)->toolTip(), deep);
    EXPECT_TRUE(ui->mFile->toolTipsVisible());
    EXPECT_EQ(Form1->History[0], deep);

    const QString other = Page(QStringLiteral("other.html"));
    Open(other);
    EXPECT_EQ(Entry(2)->toolTip(), deep);
    EXPECT_EQ(Entry(1)->text(), QStringLiteral("&1 ") + ravelto::ShortenedPath(other));
    Command([this] { Entry(2)->trigger(); });
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(Form1->OpenDialog.FileName, deep);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0), QStringLiteral("Deep"));
    Form1->close();
    std::uint16_t language = 0;
    std::array<QString, 6> stored;
    std::uint8_t mask = 0;
    ravelto::LoadSettings(language, stored, mask);
    EXPECT_EQ(stored[1], deep);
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

TEST(ShortenedPath, keepsStartAndTheFilesNameWithinSixtyCharacters) {
    const QString sixty =
        QStringLiteral("/") + QString(53, QLatin1Char('d')) + QStringLiteral("/a.htm");
    ASSERT_EQ(sixty.size(), 60);
    const QString ellipsis = QString(QChar(0x2026));
    struct Case {
        QString path, shown;
    };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("/x/a.htm"), QStringLiteral("/x/a.htm")},
        {sixty, sixty},
        // One more: the end keeps thirty characters, the start the rest.
        {sixty + QLatin1Char('l'),
         sixty.left(29) + ellipsis + (sixty + QLatin1Char('l')).right(30)},
        // A name keeps all of it while ten characters of the start remain.
        {QStringLiteral("/home/user/projects/") + QString(44, QLatin1Char('n')) +
             QStringLiteral(".htm"),
         QStringLiteral("/home/user") + ellipsis + QLatin1Char('/') +
             QString(44, QLatin1Char('n')) + QStringLiteral(".htm")},
        // A name too long for that is cut in its middle too.
        {QStringLiteral("/h/") + QString(80, QLatin1Char('n')),
         QStringLiteral("/h/") + QString(7, QLatin1Char('n')) + ellipsis +
             QString(49, QLatin1Char('n'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ravelto::ShortenedPath(c.path), c.shown);
        EXPECT_LE(ravelto::ShortenedPath(c.path).size(), 60);
    }
    // A character of two code units is never split.
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e"); // U+1D11E
    QString wide;
    while (wide.size() < 90)
        wide += clef;
    const QString shown = ravelto::ShortenedPath(wide);
    EXPECT_LE(shown.size(), 60);
    EXPECT_FALSE(shown.at(shown.indexOf(QChar(0x2026)) - 1).isHighSurrogate());
    EXPECT_FALSE(shown.at(shown.indexOf(QChar(0x2026)) + 1).isLowSurrogate());
    EXPECT_TRUE(shown.startsWith(clef));
    EXPECT_TRUE(shown.endsWith(clef));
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
