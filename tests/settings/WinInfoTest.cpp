#include "settings/wininfo.h"

#include "engine/Errors.h"

#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

// desktop-file-validate, looked up before a test sets its own search path.
QString Validator;

// The search path holds only the test's own folder Bin(), so that a program
// installed on the machine never counts.
class WinInfoTest : public TestHome {
protected:
    void SetUp() override {
        TestHome::SetUp();
        savedPath_ = qgetenv("PATH");
        Validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        ASSERT_TRUE(QDir().mkpath(Bin()));
        qputenv("PATH", QFile::encodeName(Bin()));
        info_ = std::make_unique<TWindowsInfo>();
        WindowsInfo = info_.get();
    }
    void TearDown() override {
        WindowsInfo = nullptr;
        qputenv("PATH", savedPath_);
        TestHome::TearDown();
    }

    QString Bin() const { return Home() + QStringLiteral("/bin"); }
    QString Programs() const { return info_->Programs; }
    QString ProgramsEntry() const {
        return Programs() + QStringLiteral("/" RAVELTO_APP_ID ".desktop");
    }

    // An executable file of that path.
    static void MakeProgram(const QString& path) {
        WriteFile(path, "#!/bin/sh\n");
        ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
    }

    std::unique_ptr<TWindowsInfo> info_;
    QByteArray savedPath_;
};

// desktop-file-validate passes the entry: no errors and no warnings (hints
// are suggestions only).
void ExpectValidEntry(const QString& path) {
    const QString validator = Validator;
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

using Keys = QList<QPair<QByteArray, QByteArray>>;

// The keys of an entry's lines, in their order, with their values as written.
Keys KeysOf(const QByteArray& entry) {
    Keys keys;
    for (const QByteArray& line : entry.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            keys.append({line.left(equals), line.mid(equals + 1)});
    }
    return keys;
}

// The menu entry that installing puts into share/applications.
QByteArray InstalledEntry() {
    QFile file(QStringLiteral(RAVELTO_DATA "/" RAVELTO_APP_ID ".desktop"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The installed entry with the Exec and TryExec values of a link, and its
// Path after Exec when there is one: every other line of the link is the
// installed entry's.
Keys Entry(const QByteArray& exec, const QByteArray& tryExec, const QByteArray& path) {
    Keys keys;
    for (const auto& [key, value] : KeysOf(InstalledEntry())) {
        if (key == "Exec") {
            keys.append({key, exec});
            if (!path.isEmpty())
                keys.append({"Path", path});
        } else {
            keys.append({key, key == "TryExec" ? tryExec : value});
        }
    }
    return keys;
}

Keys LinkAt(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? KeysOf(file.readAll()) : Keys();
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

TEST_F(WinInfoTest, installedEntry_isTheOneTheProgramCarries) {
    QFile carried(QStringLiteral(":/" RAVELTO_APP_ID ".desktop"));
    ASSERT_TRUE(carried.open(QIODevice::ReadOnly));
    EXPECT_EQ(carried.readAll(), InstalledEntry());
    const Keys keys = KeysOf(InstalledEntry());
    EXPECT_TRUE(keys.contains({"Exec", "ravelto %f"}));
    EXPECT_TRUE(keys.contains({"Icon", RAVELTO_APP_ID}));
}

// The program's link takes the name of the installed entry, so that it
// replaces that entry in the menu rather than standing beside it.
TEST_F(WinInfoTest, programsFolder_getsTheEntryNamedByTheProgramsId) {
    const QString folder = DataHome() + QStringLiteral("/applications");
    ASSERT_FALSE(QFileInfo::exists(folder));
    CreateShortcut(QStringLiteral("/opt/ravelto/ravelto"), QString(),
                   QStringLiteral("/opt/ravelto/"), QStringLiteral("Ravelto.lnk"), 6);
    ASSERT_EQ(Programs(), folder);
    EXPECT_EQ(LinkAt(ProgramsEntry()),
              Entry("/opt/ravelto/ravelto %f", "/opt/ravelto/ravelto", "/opt/ravelto/"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList{QStringLiteral(RAVELTO_APP_ID ".desktop")});
    ExpectValidEntry(ProgramsEntry());
}

TEST_F(WinInfoTest, otherSelectors_takeTheNameAsTheFullPath) {
    for (int selector : {0, 12, 200}) {
        SCOPED_TRACE(selector);
        const QString dir = Home() + QStringLiteral("/links/%1").arg(selector);
        CreateShortcut(QStringLiteral("/usr/bin/ravelto"), QStringLiteral("--x"), Home(),
                       dir + QStringLiteral("/Ravelto.LNK"), static_cast<std::uint8_t>(selector));
        const QString link = dir + QStringLiteral("/" RAVELTO_APP_ID ".desktop");
        EXPECT_EQ(LinkAt(link),
                  Entry("/usr/bin/ravelto --x %f", "/usr/bin/ravelto", QFile::encodeName(Home())));
        ExpectValidEntry(link);
    }
    EXPECT_FALSE(QFileInfo::exists(DataHome() + QStringLiteral("/applications")));
    // Another link name loses only its ending; a name without it is kept.
    const QString links = Home() + QStringLiteral("/links/");
    CreateShortcut(QStringLiteral("/usr/bin/ravelto"), QString(), QString(),
                   links + QStringLiteral("Other.lnk"), 0);
    EXPECT_EQ(LinkAt(links + QStringLiteral("Other.desktop")),
              Entry("/usr/bin/ravelto %f", "/usr/bin/ravelto", QByteArray()));
    CreateShortcut(QStringLiteral("/usr/bin/ravelto"), QString(), QString(),
                   links + QStringLiteral("ravelto.desktop"), 0);
    EXPECT_EQ(LinkAt(links + QStringLiteral("ravelto.desktop")),
              Entry("/usr/bin/ravelto %f", "/usr/bin/ravelto", QByteArray()));
    ExpectValidEntry(links + QStringLiteral("ravelto.desktop"));
}

TEST_F(WinInfoTest, secondSave_replacesTheFirst) {
    CreateShortcut(QStringLiteral("/old/ravelto"), QStringLiteral("--old --twice"),
                   QStringLiteral("/old"), QStringLiteral("Ravelto.lnk"), 6);
    CreateShortcut(QStringLiteral("/new/ravelto"), QString(), QStringLiteral("/new"),
                   QStringLiteral("Ravelto.lnk"), 6);
    EXPECT_EQ(QDir(Programs()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral(RAVELTO_APP_ID ".desktop")});
    EXPECT_EQ(LinkAt(ProgramsEntry()), Entry("/new/ravelto %f", "/new/ravelto", "/new"));
}

// Arguments are one command line; each argument and the target are quoted
// when they hold a reserved character, percent signs are doubled, and the
// file to open comes last.
TEST_F(WinInfoTest, execLine_quotesTargetAndArguments) {
    struct Case {
        const char* target;
        const char* arguments;
        const char* workingDir;
        const char* exec; // as the file holds them
        const char* tryExec;
        const char* path;
    };
    const Case cases[] = {
        {"/opt/My Apps/ravelto", "", "/opt/My Apps/", R"("/opt/My Apps/ravelto" %f)",
         "/opt/My Apps/ravelto", "/opt/My Apps/"},
        {"/opt/ravelto", "--lang de", "", "/opt/ravelto --lang de %f", "/opt/ravelto", ""},
        {"/opt/ravelto", R"("a b.htm" c)", "", R"(/opt/ravelto "a b.htm" c %f)", "/opt/ravelto",
         ""},
        {"/opt/100%/ravelto", "50%", "", "/opt/100%%/ravelto 50%% %f", "/opt/100%/ravelto", ""},
        {"/opt/$x/r`a\"v", "", "", R"("/opt/\\$x/r\\`a\\"v" %f)", "/opt/$x/r`a\"v", ""},
        {R"(/opt/back\slash)", "", R"(/w\d)", R"("/opt/back\\\\slash" %f)", R"(/opt/back\\slash)",
         R"(/w\\d)"},
        {"/opt/a&b/ravelto", "it's", "", R"("/opt/a&b/ravelto" "it's" %f)", "/opt/a&b/ravelto", ""},
        {"/opt/\xc3\xa4/ravelto", "", "", "/opt/\xc3\xa4/ravelto %f", "/opt/\xc3\xa4/ravelto", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CreateShortcut(QString::fromUtf8(c.target), QString::fromUtf8(c.arguments),
                       QString::fromUtf8(c.workingDir), QStringLiteral("Ravelto.lnk"), 6);
        EXPECT_EQ(LinkAt(ProgramsEntry()), Entry(c.exec, c.tryExec, c.path));
        ExpectValidEntry(ProgramsEntry());
    }
}

// A program that the search path finds under its own name is written as the
// installed entry writes it; the name of any other file is not enough.
TEST_F(WinInfoTest, programOnTheSearchPath_isNamedAsTheInstalledEntryNamesIt) {
    const Keys installed = KeysOf(InstalledEntry());
    const auto value = [](const Keys& keys, const QByteArray& key) {
        for (const auto& [k, v] : keys)
            if (k == key)
                return v;
        return QByteArray();
    };
    const QString program = Bin() + QStringLiteral("/ravelto");
    MakeProgram(program);
    CreateShortcut(program, QString(), Bin() + QLatin1Char('/'), QStringLiteral("Ravelto.lnk"), 6);
    const Keys link = LinkAt(ProgramsEntry());
    EXPECT_EQ(value(link, "Exec"), value(installed, "Exec"));
    EXPECT_EQ(value(link, "TryExec"), value(installed, "TryExec"));
    EXPECT_EQ(value(link, "Icon"), value(installed, "Icon"));
    EXPECT_EQ(link, Entry("ravelto %f", "ravelto", QFile::encodeName(Bin() + QLatin1Char('/'))));

    // A link on the search path to the program names the same file.
    const QString elsewhere = Home() + QStringLiteral("/opt/ravelto");
    MakeProgram(elsewhere);
    ASSERT_TRUE(QFile::remove(program));
    ASSERT_TRUE(QFile::link(elsewhere, program));
    CreateShortcut(elsewhere, QString(), QString(), QStringLiteral("Ravelto.lnk"), 6);
    EXPECT_EQ(value(LinkAt(ProgramsEntry()), "Exec"), QByteArray("ravelto %f"));

    // The search path finds another program of that name, or none: the full path.
    ASSERT_TRUE(QFile::remove(program));
    MakeProgram(program);
    CreateShortcut(elsewhere, QString(), QString(), QStringLiteral("Ravelto.lnk"), 6);
    EXPECT_EQ(value(LinkAt(ProgramsEntry()), "Exec"), QFile::encodeName(elsewhere) + " %f");
    const QString missing = Home() + QStringLiteral("/gone/ravelto");
    CreateShortcut(missing, QString(), QString(), QStringLiteral("Ravelto.lnk"), 6);
    EXPECT_EQ(value(LinkAt(ProgramsEntry()), "Exec"), QFile::encodeName(missing) + " %f");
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
            EXPECT_STREQ(e.what(), "cannot create the file /" RAVELTO_APP_ID ".desktop");
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/" RAVELTO_APP_ID ".desktop")));
}

TEST_F(WinInfoTest, failedSave_raisesAndLeavesTheOldLink) {
    // A folder that cannot be made: its parent is a file.
    WriteFile(Home() + QStringLiteral("/plain"), "x");
    const QString blocked = Home() + QStringLiteral("/plain/sub/Ravelto.lnk");
    const std::string message = "cannot create the file " +
                                QFile::encodeName(Home()).toStdString() +
                                "/plain/sub/" RAVELTO_APP_ID ".desktop";
    try {
        CreateShortcut(QStringLiteral("/opt/ravelto"), QString(), QString(), blocked, 0);
        ADD_FAILURE() << "no error raised";
    } catch (const ravelto::Error& e) {
        EXPECT_EQ(e.what(), message);
    }
    // A folder of the link's name is in the way; whatever was there stays.
    const QString dirInTheWay = Home() + QStringLiteral("/links/" RAVELTO_APP_ID ".desktop");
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

// A desktop entry is UTF-8 text: a path in another encoding cannot be named.
TEST(Utf8Path, takesUtf8BytesOnly) {
    struct Case {
        QByteArray bytes;
        std::optional<QString> path;
    };
    const Case cases[] = {
        {"/opt/ravelto/ravelto", QStringLiteral("/opt/ravelto/ravelto")},
        {"/opt/caf\xc3\xa9/ravelto", QString::fromUtf8("/opt/caf\xc3\xa9/ravelto")},
        {"/opt/caf\xe9/ravelto", std::nullopt},      // Latin-1
        {"/opt/\xc3/ravelto", std::nullopt},         // cut short
        {"/opt/\xed\xa0\x80/ravelto", std::nullopt}, // a lone surrogate
        {QByteArray("/opt/a\0b", 8), std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(Utf8Path(c.bytes), c.path);
    }
}

TEST_F(WinInfoTest, programPath_isTheRunningTestProgram) {
    const std::optional<QString> path = ProgramPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

// A program without a path to name writes no entry; an older entry stays.
TEST_F(WinInfoTest, emptyTarget_writesNothingAndRaises) {
    CreateShortcut(QStringLiteral("/opt/ravelto"), QString(), QString(),
                   QStringLiteral("Ravelto.lnk"), 6);
    const QByteArray before = ReadFile(ProgramsEntry());
    try {
        CreateShortcut(QString(), QString(), QString(), QStringLiteral("Ravelto.lnk"), 6);
        ADD_FAILURE() << "no error raised";
    } catch (const ravelto::Error& e) {
        EXPECT_EQ(e.what(),
                  "cannot create the file " + QFile::encodeName(ProgramsEntry()).toStdString());
    }
    EXPECT_EQ(ReadFile(ProgramsEntry()), before);
    EXPECT_EQ(LinkFile(QStringLiteral("Ravelto.lnk"), 6), ProgramsEntry());
}

} // namespace
