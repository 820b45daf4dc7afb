// The files the program writes for itself on a full disk, and the window's
// messages about its settings: a close that cannot save, a damaged store at
// the start.
#include "engine/Errors.h"
#include "settings/Registry.h"
#include "settings/Settings.h"
#include "settings/options.h"
#include "settings/wininfo.h"
#include "ui/Application.h"
#include "ui/Main.h"

#include "FullDisk.h"
#include "TestHome.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

using ravelto::TRegistry;

namespace {

const QString kProduct = QStringLiteral("SOFTWARE\\Ravelto");
const QString kNoSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

class StoreFaultsTest : public TestHome {
protected:
    // A store with settings of the program and a value of another program.
    void Seed() {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\OtherTool"), true));
        ASSERT_TRUE(reg.WriteString(QStringLiteral("Licence"), QStringLiteral("ABC-123")));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Ravelto"), true));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Language"), 0));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Tags"), 1));
        ASSERT_TRUE(reg.WriteString(QStringLiteral("History1"), QStringLiteral("/a/one.htm")));
    }

    // The configuration folder on a full disk, the store seeded before.
    void FillConfiguration() {
        const QString why = disk_.Mount(ConfigHome());
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        Seed();
        before_ = ReadFile(StoreFile());
        ASSERT_FALSE(before_.isEmpty());
        ASSERT_TRUE(disk_.Fill());
    }

    void ExpectStoreAsBefore() {
        EXPECT_EQ(ReadFile(StoreFile()), before_);
        EXPECT_EQ(FilesIn(QFileInfo(StoreFile()).path()),
                  QStringList{QStringLiteral("registry.json")})
            << "no temporary file left";
    }

    FullDisk disk_;
    QByteArray before_;
};

// A write that does not fit fails, is undone in memory and leaves the old
// file whole; so do a new key and the close's one write of all settings.
TEST_F(StoreFaultsTest, fullDisk_storeWritesFail_oldFileAndValuesStay) {
    FillConfiguration();
    if (IsSkipped())
        return;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProduct, false));
        EXPECT_FALSE(reg.WriteInteger(QStringLiteral("Tags"), 2));
        EXPECT_EQ(reg.ErrorString(), kNoSpace);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Tags")), 1u);
        EXPECT_FALSE(reg.WriteString(QStringLiteral("History2"), QStringLiteral("/a/two.htm")));
        EXPECT_FALSE(reg.ReadString(QStringLiteral("History2")));
        EXPECT_FALSE(reg.DeleteValue(QStringLiteral("History1")));
        EXPECT_EQ(reg.ReadString(QStringLiteral("History1")), QStringLiteral("/a/one.htm"));
        EXPECT_FALSE(reg.OpenKey(QStringLiteral("New"), true));
        EXPECT_FALSE(reg.OpenKey(QStringLiteral("New"), false));
    }
    ExpectStoreAsBefore();

    TRegistry batch(TRegistry::Mode::Batch);
    ASSERT_TRUE(batch.OpenKey(kProduct, false));
    ASSERT_TRUE(batch.WriteInteger(QStringLiteral("Tags"), 7));
    ASSERT_TRUE(batch.WriteInteger(QStringLiteral("Language"), 100));
    EXPECT_FALSE(batch.Commit());
    EXPECT_EQ(batch.ErrorString(), kNoSpace);
    EXPECT_EQ(batch.ReadInteger(QStringLiteral("Tags")), 1u);
    EXPECT_EQ(batch.ReadInteger(QStringLiteral("Language")), 0u);
    ExpectStoreAsBefore();
}

TEST_F(StoreFaultsTest, fullDisk_saveSettingsReportsTheReason_fileStays) {
    FillConfiguration();
    if (IsSkipped())
        return;
    std::uint16_t language = 0;
    std::array<QString, 6> history;
    std::uint8_t tags = 0;
    ravelto::LoadSettings(language, history, tags);
    const ravelto::SettingsRead read{language, tags, history};
    QString reason;
    EXPECT_TRUE(ravelto::SaveSettings(language, history, tags, read, &reason))
        << "nothing changed, nothing to write";
    history[1] = history[0];
    history[0] = QStringLiteral("/a/new.htm");
    EXPECT_FALSE(ravelto::SaveSettings(100, history, 7, read, &reason));
    EXPECT_EQ(reason, kNoSpace);
    ExpectStoreAsBefore();
}

// The start-menu button on a full disk: the error box names the file that
// could not be written, and the entry and icon written before stay whole.
TEST_F(StoreFaultsTest, fullDisk_desktopEntryAndIconStayWhole) {
    const QString why = disk_.Mount(DataHome());
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TWindowsInfo info;
    WindowsInfo = &info;
    std::uint8_t mask = 3;
    TOptionsDlg dlg(mask);
    QStringList errors;
    ErrorBoxHook = [&](const QString& message) { errors << message; };
    dlg.open();
    auto* button = dlg.findChild<QPushButton*>(QStringLiteral("CreateLinkBtn"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const QString entry = info.Programs + QStringLiteral("/" RAVELTO_APP_ID ".desktop");
    const QString iconFolder = DataHome() + QStringLiteral("/icons/hicolor/64x64/apps");
    const QString icon = iconFolder + QStringLiteral("/" RAVELTO_APP_ID ".png");
    const QByteArray entryBefore = ReadFile(entry);
    const QByteArray iconBefore = ReadFile(icon);
    ASSERT_FALSE(entryBefore.isEmpty());
    ASSERT_FALSE(iconBefore.isEmpty());
    ASSERT_TRUE(disk_.Fill());

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("cannot create the file ") + icon);
    EXPECT_TRUE(dlg.isVisible());

    // The entry's own writer, called with another target.
    EXPECT_THROW(CreateShortcut(QStringLiteral("/other/ravelto"), QString(),
                                QStringLiteral("/other/"), QStringLiteral("Ravelto.lnk"), 6),
                 ravelto::Error);
    ErrorBoxHook = nullptr;
    WindowsInfo = nullptr;
    EXPECT_EQ(ReadFile(entry), entryBefore);
    EXPECT_EQ(ReadFile(icon), iconBefore);
    EXPECT_EQ(FilesIn(info.Programs), QStringList{QStringLiteral(RAVELTO_APP_ID ".desktop")});
    EXPECT_EQ(FilesIn(iconFolder), QStringList{QStringLiteral(RAVELTO_APP_ID ".png")});
}

// The main window as the program runs it, its error box read through the hook.
class WindowSettingsTest : public StoreFaultsTest {
protected:
    void StartWindow() {
        ErrorBoxHook = [this](const QString& message) { errors << message; };
        CreateWindows();
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        DestroyWindows();
        ErrorBoxHook = nullptr;
        StoreFaultsTest::TearDown();
    }
    QAction* Action(const char* name) const {
        return Form1->findChild<QAction*>(QString::fromLatin1(name));
    }

    QStringList errors;
};

// The close that cannot write says so, in the window's language, with the
// system's reason; a close with nothing to write has nothing to say.
TEST_F(WindowSettingsTest, fullDisk_closeTellsTheSettingsCouldNotBeSaved) {
    FillConfiguration();
    if (IsSkipped())
        return;
    StartWindow();
    Form1->close();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    DestroyWindows();

    StartWindow();
    Action("mDeutsch")->trigger();
    Form1->close();
    EXPECT_EQ(errors, QStringList{QStringLiteral("Die Einstellungen konnten nicht gespeichert "
                                                 "werden: ") +
                                  kNoSpace});
    DestroyWindows();

    StartWindow();
    Form1->Doc.TagMask = 5;
    Form1->close();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[1], QStringLiteral("The settings could not be saved: ") + kNoSpace);
    ExpectStoreAsBefore();
}

// A store cut short by one byte: kept aside, the window starts with the
// defaults and says once where the old file is; the close writes a new
// store beside it.
TEST_F(WindowSettingsTest, damagedStore_isKeptAndTheWindowSaysWhereOnce) {
    Seed();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProduct, false));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Language"), 100));
    }
    const QByteArray damaged = ReadFile(StoreFile()).trimmed().chopped(1);
    WriteFile(StoreFile(), damaged);
    const QString kept = StoreFile() + QStringLiteral(".damaged");

    StartWindow();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !errors.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("The settings were damaged")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(kept)) << errors[0].toStdString();
    EXPECT_EQ(Form1->LanguageBase, 0);
    EXPECT_EQ(Form1->Doc.TagMask, 3);
    EXPECT_EQ(ReadFile(kept), damaged);
    Form1->close();
    DestroyWindows();

    StartWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(ReadFile(kept), damaged);
    TRegistry reg;
    EXPECT_TRUE(reg.DamagedFileKeptAs().isEmpty());
    ASSERT_TRUE(reg.OpenKey(kProduct, false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Tags")), 3u);
}

} // namespace
