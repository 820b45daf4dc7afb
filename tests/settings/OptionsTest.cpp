// The options dialog: the ticks it shows and writes back into TagMask, the
// ways it closes, and the Start-menu button.
#include "settings/options.h"
#include "settings/wininfo.h"
#include "ui/Application.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <gtest/gtest.h>

namespace {

class OptionsTest : public ::testing::Test {
protected:
    template <class T> T* Get(const char* name) {
        T* w = dlg.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QCheckBox* Box(const char* name) { return Get<QCheckBox>(name); }
    QPushButton* Button(const char* name) { return Get<QPushButton>(name); }

    // The ticks of plaintext, imgalt and content as 1, 2 and 4.
    int Ticks() {
        return (Box("plaintext")->isChecked() ? 1 : 0) | (Box("imgalt")->isChecked() ? 2 : 0) |
               (Box("content")->isChecked() ? 4 : 0);
    }
    void SetTicks(int ticks) {
        Box("plaintext")->setChecked(ticks & 1);
        Box("imgalt")->setChecked(ticks & 2);
        Box("content")->setChecked(ticks & 4);
    }

    void Show() {
        dlg.open();
        ASSERT_TRUE(dlg.isVisible());
    }

    std::uint8_t mask = 3;
    TOptionsDlg dlg{mask};
};

TEST_F(OptionsTest, form_controlsAtTheirPlacesWithTheirCaptions) {
    struct Case {
        const char* name;
        QRect geometry;
        const char* caption;
    } cases[] = {
        {"OKBtn", {159, 140, 75, 25}, "OK"},
        {"CancelBtn", {239, 140, 75, 25}, "Abbrechen"},
        {"GroupBox1", {8, 8, 145, 129}, "HTML Tags to extract"},
        {"plaintext", {8, 24, 129, 17}, "&plain text"},
        {"imgalt", {8, 48, 129, 17}, "&images alternatives"},
        {"content", {8, 72, 129, 17}, "header &content"},
        {"GroupBox2", {160, 8, 153, 129}, "Start menu"},
        {"CreateLinkBtn", {8, 32, 137, 41}, "Add &Start Menu item"},
    };
    for (const Case& c : cases) {
        QWidget* w = Get<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geometry) << c.name;
        const QString caption = qobject_cast<QGroupBox*>(w)
                                    ? qobject_cast<QGroupBox*>(w)->title()
                                    : qobject_cast<QAbstractButton*>(w)->text();
        EXPECT_EQ(caption, QString::fromLatin1(c.caption)) << c.name;
    }
    EXPECT_EQ(Box("plaintext")->parentWidget()->objectName(), QStringLiteral("GroupBox1"));
    EXPECT_EQ(Button("CreateLinkBtn")->parentWidget()->objectName(), QStringLiteral("GroupBox2"));
    EXPECT_TRUE(Button("OKBtn")->isDefault());

    Show();
    EXPECT_EQ(dlg.size(), QSize(327, 171));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_EQ(dlg.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(dlg.font().pixelSize(), 11);
}

TEST_F(OptionsTest, ok_writesTheThreeBits_keepsTheOthers) {
    struct Case {
        std::uint8_t before;
        int shown; // the ticks the showing sets
        int ticked;
        std::uint8_t after;
    } cases[] = {
        {3, 3, 0, 0},       {15, 7, 3, 11},     {0, 0, 7, 7}, {5, 5, 5, 5},
        {0xF8, 0, 2, 0xFA}, {0xFF, 7, 0, 0xF8}, {2, 2, 1, 1}, {4, 4, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << int(c.before) << ", ticks " << c.ticked);
        mask = c.before;
        SetTicks(~c.shown & 7); // the showing must not keep ticks of before
        Show();
        EXPECT_EQ(Ticks(), c.shown);
        SetTicks(c.ticked);
        QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), 1);
        EXPECT_EQ(int(mask), int(c.after));
    }
}

TEST_F(OptionsTest, enter_pressesOK) {
    mask = 15;
    Show();
    Box("content")->setChecked(false);
    QTest::keyClick(Box("plaintext"), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(int(mask), 11);
}

TEST_F(OptionsTest, cancelEscapeAndCloseBox_leaveTheMask_nextShowingShowsIt) {
    const std::function<void(TOptionsDlg&)> ways[] = {
        [](TOptionsDlg& d) {
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("CancelBtn")),
                              Qt::LeftButton);
        },
        [](TOptionsDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](TOptionsDlg& d) { d.close(); },
    };
    int way = 0;
    for (const auto& cancel : ways) {
        SCOPED_TRACE(way++);
        mask = 0x15; // bit 16 beside plain text and content
        Show();
        SetTicks(2);
        cancel(dlg);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), 2);
        EXPECT_EQ(int(mask), 0x15);
        Show();
        EXPECT_EQ(Ticks(), 5);
        dlg.reject();
    }
}

TEST_F(OptionsTest, createLinkBtn_writesTheStartMenuEntry_dialogStaysOpen) {
    if (!WindowsInfo)
        WindowsInfo = new TWindowsInfo;
    const QString entry =
        QDir::homePath() + QStringLiteral("/.local/share/applications/" RAVELTO_APP_ID ".desktop");
    ASSERT_TRUE(entry.startsWith(QString::fromLocal8Bit(qgetenv("HOME")))) << "a temporary home";
    QFile::remove(entry);

    Show();
    QTest::mouseClick(Button("CreateLinkBtn"), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The running program, found by its full path, opens the file it is given.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + QCoreApplication::applicationFilePath() +
                              QStringLiteral(" %f\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath=") + QCoreApplication::applicationDirPath() +
                              QStringLiteral("/\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=text/html;"))) << text.toStdString();
    // The entry's icon, named by the program's id, resolves in the user's icon theme.
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=" RAVELTO_APP_ID "\n"))) << text.toStdString();
    QFile icon(QDir::homePath() +
               QStringLiteral("/.local/share/icons/hicolor/64x64/apps/" RAVELTO_APP_ID ".png"));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    QFile picture(QStringLiteral(":/ravelto.png"));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(icon.readAll(), picture.readAll());

    // A second press replaces the entry; Cancel afterwards leaves it.
    QTest::mouseClick(Button("CreateLinkBtn"), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(Button("CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
    EXPECT_EQ(QDir(QFileInfo(entry).path()).entryList(QDir::Files).size(), 1)
        << "no leftover of the replacing write";
}

TEST_F(OptionsTest, createLinkBtn_failedWrite_goesToTheErrorBox_dialogStaysOpen) {
    if (!WindowsInfo)
        WindowsInfo = new TWindowsInfo;
    // A folder below a plain file can be created by nobody, not even root.
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    WindowsInfo->Programs = plain.fileName() + QStringLiteral("/applications");

    QStringList errors;
    ErrorBoxHook = [&](const QString& message) { errors << message; };
    Show();
    QTest::mouseClick(Button("CreateLinkBtn"), Qt::LeftButton);
    ErrorBoxHook = nullptr;
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Datei ") + WindowsInfo->Programs))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(" kann nicht erstellt werden")))
        << errors[0].toStdString();
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
}

} // namespace
