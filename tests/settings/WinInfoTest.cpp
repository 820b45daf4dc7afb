#include "settings/wininfo.h"

#include "engine/Errors.h"

#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

class WinInfoTest : public TestHome {
protected:
    void SetUp() override {
        TestHome::SetUp();
        info_ = std::make_unique<TWindowsInfo>();
        WindowsInfo = info_.get();
    }
    void TearDown() override {
        WindowsInfo = nullptr;
        TestHome::TearDown();
    }

    std::unique_ptr<TWindowsInfo> info_;
};

// desktop-file-validate passes the entry: no errors and no warnings (hints
// are suggestions only).
void ExpectValidEntry(const QString& path) {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {path});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("error:"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("warning:"))) << output.toStdString();
}

QByteArray Entry(const QByteArray& exec, const QByteArray& path) {
    QByteArray entry = "[Desktop Entry]\nType=Application\nName=Ravelto\nExec=" + exec + "\n";
    if (!path.isEmpty())
        entry += "Path=" + path + "\n";
    return entry + "Terminal=false\nIcon=ravelto\nCategories=Office;Translation;\n";
}

TEST_F(WinInfoTest, folders_followTheUserDirsFileAndTheDataAndConfigFolders) {
    WriteFile(ConfigHome() + QStringLiteral("/user-dirs.dirs"),
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
              "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
    for (const char* name : {"Schreibtisch", "Dokumente", "Vorlagen"})
        ASSERT_TRUE(QDir(Home()).mkpath(QString::fromLatin1(name)));
    const TWindowsInfo info;
    const QString expected[] = {
        QString(),
        Home() + QStringLiteral("/Schreibtisch"),
        QString(),
        DataHome() + QStringLiteral("/fonts"),
        QString(),
        Home() + QStringLiteral("/Dokumente"),
        DataHome() + QStringLiteral("/applications"),
        QString(),
        QString(),
        DataHome() + QStringLiteral("/applications"),
        ConfigHome() + QStringLiteral("/autostart"),
        Home() + QStringLiteral("/Vorlagen"),
        QString(),
    };
    for (int selector = 0; selector <= 12; ++selector)
        EXPECT_EQ(info.Folder(static_cast<std::uint8_t>(selector)), expected[selector]) << selector;
    EXPECT_TRUE(info.Folder(255).isEmpty());
    EXPECT_EQ(info.Desktop, expected[1]);
    EXPECT_EQ(info.Programs, info.StartMenu);
    EXPECT_EQ(info.Templates, expected[11]);
}

TEST_F(WinInfoTest, programsFolder_getsTheEntryNamedDesktop) {
    const QString folder = DataHome() + QStringLiteral("/applications");
    ASSERT_FALSE(QFileInfo::exists(folder));
    CreateShortcut(QStringLiteral("/opt/ravelto/ravelto"), QString(),
                   QStringLiteral("/opt/ravelto/"), QStringLiteral("Ravelto.lnk"), 6);
    const QString link = folder + QStringLiteral("/Ravelto.desktop");
    EXPECT_EQ(ReadFile(link), Entry("/opt/ravelto/ravelto", "/opt/ravelto/"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Ravelto.desktop")});
    ExpectValidEntry(link);
}

TEST_F(WinInfoTest, otherSelectors_takeTheNameAsTheFullPath) {
    for (int selector : {0, 12, 200}) {
        SCOPED_TRACE(selector);
        const QString dir = Home() + QStringLiteral("/links/%1").arg(selector);
        CreateShortcut(QStringLiteral("/usr/bin/ravelto"), QStringLiteral("--x"), Home(),
                       dir + QStringLiteral("/Ravelto.LNK"), static_cast<std::uint8_t>(selector));
        const QString link = dir + QStringLiteral("/Ravelto.desktop");
        EXPECT_EQ(ReadFile(link), Entry("/usr/bin/ravelto --x", QFile::encodeName(Home())));
        ExpectValidEntry(link);
    }
    EXPECT_FALSE(QFileInfo::exists(DataHome() + QStringLiteral("/applications")));
    // A name without the link ending is kept as it is.
    const QString plain = Home() + QStringLiteral("/links/ravelto.desktop");
    CreateShortcut(QStringLiteral("/usr/bin/ravelto"), QString(), QString(), plain, 0);
    EXPECT_EQ(ReadFile(plain), Entry("/usr/bin/ravelto", QByteArray()));
    ExpectValidEntry(plain);
}

TEST_F(WinInfoTest, secondSave_replacesTheFirst) {
    CreateShortcut(QStringLiteral("/old/ravelto"), QStringLiteral("--old --twice"),
                   QStringLiteral("/old"), QStringLiteral("Ravelto.lnk"), 6);
    CreateShortcut(QStringLiteral("/new/ravelto"), QString(), QStringLiteral("/new"),
                   QStringLiteral("Ravelto.lnk"), 6);
    const QString folder = info_->Programs;
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Ravelto.desktop")});
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/Ravelto.desktop")), Entry("/new/ravelto", "/new"));
}

// Arguments are one command line; each argument and the target are quoted
// when they hold a reserved character, and percent signs are doubled.
TEST_F(WinInfoTest, execLine_quotesTargetAndArguments) {
    struct Case {
        const char* target;
        const char* arguments;
        const char* workingDir;
        const char* exec; // as the file holds it
        const char* path;
    };
    const Case cases[] = {
        {"/opt/My Apps/ravelto", "", "/opt/My Apps/", R"("/opt/My Apps/ravelto")", "/opt/My Apps/"},
        {"/opt/ravelto", "--lang de", "", "/opt/ravelto --lang de", ""},
        {"/opt/ravelto", R"("a b.htm" c)", "", R"(/opt/ravelto "a b.htm" c)", ""},
        {"/opt/100%/ravelto", "50%", "", "/opt/100%%/ravelto 50%%", ""},
        {"/opt/$x/r`a\"v", "", "", R"("/opt/\\$x/r\\`a\\"v")", ""},
        {R"(/opt/back\slash)", "", R"(/w\d)", R"("/opt/back\\\\slash")", R"(/w\\d)"},
        {"/opt/a&b/ravelto", "it's", "", R"("/opt/a&b/ravelto" "it's")", ""},
        {"/opt/\xc3\xa4/ravelto", "", "", "/opt/\xc3\xa4/ravelto", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CreateShortcut(QString::fromUtf8(c.target), QString::fromUtf8(c.arguments),
                       QString::fromUtf8(c.workingDir), QStringLiteral("Ravelto.lnk"), 6);
        const QString link = info_->Programs + QStringLiteral("/Ravelto.desktop");
        EXPECT_EQ(ReadFile(link), Entry(c.exec, c.path));
        ExpectValidEntry(link);
    }
}

// A folder the user does not have writes nothing; the error names the path
// the link would have had.
TEST_F(WinInfoTest, emptyFolder_writesNothingAndRaises) {
    for (std::uint8_t selector : {2, 4, 7, 8}) {
        SCOPED_TRACE(selector);
        ASSERT_TRUE(info_->Folder(selector).isEmpty());
        try {
            CreateShortcut(QStringLiteral("/opt/ravelto"), QString(), QString(),
                           QStringLiteral("Ravelto.lnk"), selector);
            ADD_FAILURE() << "no error raised";
        } catch (const ravelto::Error& e) {
            EXPECT_STREQ(e.what(), "Datei /Ravelto.desktop kann nicht erstellt werden");
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Ravelto.desktop")));
}

TEST_F(WinInfoTest, failedSave_raisesAndLeavesTheOldLink) {
    // A folder that cannot be made: its parent is a file.
    WriteFile(Home() + QStringLiteral("/plain"), "x");
    const QString blocked = Home() + QStringLiteral("/plain/sub/Ravelto.lnk");
    const std::string message = "Datei " + QFile::encodeName(Home()).toStdString() +
                                "/plain/sub/Ravelto.desktop kann nicht erstellt werden";
    try {
        CreateShortcut(QStringLiteral("/opt/ravelto"), QString(), QString(), blocked, 0);
        ADD_FAILURE() << "no error raised";
    } catch (const ravelto::Error& e) {
        EXPECT_EQ(e.what(), message);
    }
    // A folder of the link's name is in the way; whatever was there stays.
    const QString dirInTheWay = Home() + QStringLiteral("/links/Ravelto.desktop");
    ASSERT_TRUE(QDir().mkpath(dirInTheWay));
    WriteFile(dirInTheWay + QStringLiteral("/inside"), "kept");
    EXPECT_THROW(CreateShortcut(QStringLiteral("/opt/ravelto"), QString(), QString(),
                                Home() + QStringLiteral("/links/Ravelto.lnk"), 0),
                 ravelto::Error);
    EXPECT_EQ(ReadFile(dirInTheWay + QStringLiteral("/inside")), QByteArray("kept"));
}

TEST_F(WinInfoTest, withoutWindowsInfo_aFolderSelectorRaises) {
    WindowsInfo = nullptr;
    EXPECT_THROW(CreateShortcut(QStringLiteral("/opt/ravelto"), QString(), QString(),
                                QStringLiteral("Ravelto.lnk"), 6),
                 ravelto::Error);
    EXPECT_FALSE(QFileInfo::exists(DataHome() + QStringLiteral("/applications")));
}

} // namespace
