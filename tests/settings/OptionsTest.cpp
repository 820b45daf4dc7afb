// The options dialog: the ticks it shows and writes back into TagMask, the
// ways it closes, and the Start-menu button.
#include "settings/options.h"
#include "settings/Strings.h"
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
        {"OKBtn", {319, 188, 75, 25}, "OK"},
        {"CancelBtn", {399, 188, 75, 25}, "Cancel"},
        {"GroupBox1", {8, 8, 305, 177}, "HTML Tags to extract"},
        {"plaintext", {8, 24, 129, 17}, "&plain text"},
        {"imgalt", {8, 48, 129, 17}, "&images alternatives"},
        {"content", {8, 72, 129, 17}, "header &content"},
        {"attributes", {8, 96, 289, 17}, "&attribute texts (title, placeholder, label)"},
        {"notranslate", {8, 120, 289, 17}, "skip texts marked &translate=no"},
        {"sentences", {8, 144, 289, 17}, "&Whole sentences across inline tags"},
        {"GroupBox2", {320, 8, 153, 177}, "Start menu"},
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
    for (const char* box :
         {"plaintext", "imgalt", "content", "attributes", "notranslate", "sentences"})
        EXPECT_EQ(Box(box)->parentWidget()->objectName(), QStringLiteral("GroupBox1")) << box;
    EXPECT_EQ(Button("CreateLinkBtn")->parentWidget()->objectName(), QStringLiteral("GroupBox2"));
    EXPECT_TRUE(Button("OKBtn")->isDefault());

    Show();
    EXPECT_EQ(dlg.size(), QSize(487, 219));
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

// The boxes of bits 8 and 16 are read and written as the three others: each
// showing ticks them from the mask, OK sets or clears their bits alone.
TEST_F(OptionsTest, attributesAndNotranslate_setAndClearBits8And16) {
    struct Case {
        std::uint8_t before;
        bool attributes, notranslate; // ticked before OK
        std::uint8_t after;
    } cases[] = {
        {3, true, false, 11},     {3, false, true, 19},  {3, true, true, 27},
        {27, false, false, 3},    {27, true, false, 11}, {0xFF, false, true, 0xF7},
        {0xE4, true, true, 0xFC}, {8, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << int(c.before));
        mask = c.before;
        // The showing must not keep the ticks of before.
        Box("attributes")->setChecked(!(c.before & 8));
        Box("notranslate")->setChecked(!(c.before & 16));
        Show();
        EXPECT_EQ(Box("attributes")->isChecked(), (c.before & 8) != 0);
        EXPECT_EQ(Box("notranslate")->isChecked(), (c.before & 16) != 0);
        EXPECT_EQ(Ticks(), c.before & 7);
        Box("attributes")->setChecked(c.attributes);
        Box("notranslate")->setChecked(c.notranslate);
        QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), 1);
        EXPECT_EQ(int(mask), int(c.after));
    }
    // Cancel keeps them.
    mask = 3;
    Show();
    Box("attributes")->setChecked(true);
    Box("notranslate")->setChecked(true);
    QTest::mouseClick(Button("CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(int(mask), 3);
}

// The captions of both languages fit their boxes, the boxes their group,
// and the group the dialog.
TEST_F(OptionsTest, captionsOfBothLanguages_fit) {
    const struct {
        const char* name;
        int number;
    } boxes[] = {{"plaintext", 32},  {"imgalt", 33},      {"content", 34},
                 {"attributes", 37}, {"notranslate", 38}, {"sentences", 81}};
    Show();
    QWidget* group = Get<QWidget>("GroupBox1");
    for (const int base : {0, 100}) {
        for (const auto& b : boxes) {
            QCheckBox* box = Box(b.name);
            box->setText(ravelto::LoadStr(base + b.number));
            ASSERT_FALSE(box->text().isEmpty()) << b.name;
            if (b.number >= 37) { // the new captions; the three older ones keep their sizes
                EXPECT_LE(box->sizeHint().width(), box->width()) << base << " " << b.name;
            }
            EXPECT_TRUE(group->rect().contains(box->geometry())) << b.name;
        }
    }
    EXPECT_TRUE(dlg.rect().contains(group->geometry()));
    EXPECT_TRUE(dlg.rect().contains(Get<QWidget>("GroupBox2")->geometry()));
    EXPECT_GE(Button("OKBtn")->y(), group->geometry().bottom());
}

// The box of bit 32 is read and written as the others, and alone.
TEST_F(OptionsTest, sentences_setsAndClearsBit32Alone) {
    struct Case {
        std::uint8_t before;
        bool ticked;
        std::uint8_t after;
    } cases[] = {{3, true, 35}, {35, false, 3}, {0xFF, false, 0xDF}, {0, true, 32}, {32, true, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << int(c.before));
        mask = c.before;
        Box("sentences")->setChecked(!(c.before & 32));
        Show();
        EXPECT_EQ(Box("sentences")->isChecked(), (c.before & 32) != 0);
        Box("sentences")->setChecked(c.ticked);
        QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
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
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("cannot create the file ") + WindowsInfo->Programs))
        << errors[0].toStdString();
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
}

} // namespace
