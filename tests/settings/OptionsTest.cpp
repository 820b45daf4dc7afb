// The options dialog: the ticks it shows and writes back into TagMask, the
// ways it closes, and the Start-menu button.
#include "settings/options.h"
#include "settings/Settings.h"
#include "settings/Strings.h"
#include "settings/wininfo.h"
#include "ui/Application.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>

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
        {"OKBtn", {319, 240, 75, 25}, "OK"},
        {"CancelBtn", {399, 240, 75, 25}, "Cancel"},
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
    // The memory's two fields below the switches, each named by its label.
    const struct {
        const char* label;
        const char* field;
        QRect labelGeometry, fieldGeometry;
        const char* caption;
    } fields[] = {
        {"TargetLabel", "TargetEdit", {8, 218, 120, 17}, {128, 216, 96, 21}, "Tar&get language:"},
        {"ThresholdLabel",
         "ThresholdSpin",
         {8, 242, 120, 17},
         {128, 240, 64, 21},
         "&Memory threshold:"},
        {"TeamLabel", "TeamEdit", {8, 268, 120, 17}, {128, 266, 346, 21}, "Team ser&ver:"},
    };
    for (const auto& f : fields) {
        auto* label = Get<QLabel>(f.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), f.labelGeometry) << f.label;
        EXPECT_EQ(label->text(), QString::fromLatin1(f.caption)) << f.label;
        EXPECT_EQ(label->buddy(), Get<QWidget>(f.field)) << f.label;
        EXPECT_EQ(Get<QWidget>(f.field)->geometry(), f.fieldGeometry) << f.field;
    }
    EXPECT_EQ(Get<QSpinBox>("ThresholdSpin")->minimum(), 30);
    EXPECT_EQ(Get<QSpinBox>("ThresholdSpin")->maximum(), 100);

    Show();
    EXPECT_EQ(dlg.size(), QSize(487, 295));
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
    // The memory's labels in both languages fit before their fields.
    for (const int base : {0, 100}) {
        for (const auto& [name, number] :
             {std::pair{"TargetLabel", 28}, {"ThresholdLabel", 29}, {"TeamLabel", 76}}) {
            QLabel* label = Get<QLabel>(name);
            label->setText(ravelto::LoadStr(base + number));
            ASSERT_FALSE(label->text().isEmpty()) << name;
            EXPECT_LE(label->sizeHint().width(), label->width()) << base << " " << name;
            EXPECT_TRUE(dlg.rect().contains(label->geometry())) << name;
        }
    }
    EXPECT_TRUE(dlg.rect().contains(Get<QWidget>("ThresholdSpin")->geometry()));
    EXPECT_TRUE(dlg.rect().contains(Get<QWidget>("TeamEdit")->geometry()));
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

// The memory's target language and threshold come from the settings at each
// showing; OK stores them, Cancel does not; a dialog of the next run shows
// what OK stored.
TEST_F(OptionsTest, targetLanguageAndThreshold_loadedAndStoredByOK_keptForTheNextRun) {
    ravelto::MemorySettings stored;
    stored.SourceLanguage = QStringLiteral("en-GB");
    stored.TargetLanguage = QStringLiteral("fr");
    stored.Threshold = 60;
    ravelto::SaveMemorySettings(stored);
    auto* target = Get<QLineEdit>("TargetEdit");
    auto* threshold = Get<QSpinBox>("ThresholdSpin");
    Show();
    EXPECT_EQ(target->text(), QStringLiteral("fr"));
    EXPECT_EQ(threshold->value(), 60);

    // Cancel keeps the stored values, and the next showing shows them again.
    target->setText(QStringLiteral("es"));
    threshold->setValue(40);
    QTest::mouseClick(Button("CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(ravelto::LoadMemorySettings().TargetLanguage, QStringLiteral("fr"));
    EXPECT_EQ(ravelto::LoadMemorySettings().Threshold, 60);
    Show();
    EXPECT_EQ(target->text(), QStringLiteral("fr"));
    EXPECT_EQ(threshold->value(), 60);

    target->setText(QStringLiteral(" pt-BR "));
    threshold->setValue(90);
    QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
    const ravelto::MemorySettings now = ravelto::LoadMemorySettings();
    EXPECT_EQ(now.TargetLanguage, QStringLiteral("pt-BR"));
    EXPECT_EQ(now.Threshold, 90);
    EXPECT_EQ(now.SourceLanguage, QStringLiteral("en-GB")); // not the dialog's

    // The next run: a dialog of its own, reading the store afresh.
    std::uint8_t otherMask = 3;
    TOptionsDlg next(otherMask);
    next.open();
    EXPECT_EQ(next.findChild<QLineEdit*>(QStringLiteral("TargetEdit"))->text(),
              QStringLiteral("pt-BR"));
    EXPECT_EQ(next.findChild<QSpinBox*>(QStringLiteral("ThresholdSpin"))->value(), 90);
    next.reject();
}

// A target language that is no language tag is refused by OK with the error
// box: the dialog stays open and neither the store nor the mask changes.
TEST_F(OptionsTest, targetLanguageThatIsNoTag_refusedByOK_nothingStored) {
    ravelto::MemorySettings stored;
    stored.TargetLanguage = QStringLiteral("fr");
    stored.Threshold = 60;
    ravelto::SaveMemorySettings(stored);
    QStringList errors;
    ErrorBoxHook = [&](const QString& message) { errors << message; };
    auto* target = Get<QLineEdit>("TargetEdit");
    for (const char* bad : {"", "d", "  ", "de_DE", "de DE", "frÃ©"}) {
        SCOPED_TRACE(bad);
        errors.clear();
        mask = 3;
        Show();
        Box("content")->setChecked(true);
        target->setText(QString::fromUtf8(bad));
        Get<QSpinBox>("ThresholdSpin")->setValue(95);
        QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("language tag"))) << errors[0].toStdString();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(int(mask), 3);
        EXPECT_EQ(ravelto::LoadMemorySettings().TargetLanguage, QStringLiteral("fr"));
        EXPECT_EQ(ravelto::LoadMemorySettings().Threshold, 60);
        dlg.reject();
    }
    ErrorBoxHook = nullptr;
    // Typed, the field takes no character a tag cannot have, nor a 36th.
    Show();
    target->clear();
    QTest::keyClicks(target, QStringLiteral("zh_Hant TW!"));
    EXPECT_EQ(target->text(), QStringLiteral("zhHantTW"));
    target->clear();
    QTest::keyClicks(target, QString(40, QLatin1Char('a')));
    EXPECT_EQ(target->text().size(), 35);
    QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(ravelto::LoadMemorySettings().TargetLanguage, QString(35, QLatin1Char('a')));
}

// The team memory's server: stored by OK, shown at the next showing, empty
// for none; an address with a password (in its user part or as a
// parameter) or no server's address at all is refused with the error box,
// which names it without the password, and nothing is stored.
TEST_F(OptionsTest, teamServer_storedWithoutPassword_oneWithAPasswordRefused) {
    QStringList errors;
    ErrorBoxHook = [&](const QString& message) { errors << message; };
    auto* team = Get<QLineEdit>("TeamEdit");
    Show();
    EXPECT_TRUE(team->text().isEmpty());
    EXPECT_TRUE(team->toolTip().contains(QLatin1String("RAVELTO_MEMORY")))
        << team->toolTip().toStdString();
    EXPECT_TRUE(team->toolTip().contains(QLatin1String("~/.pgpass")));
    const char* good = "postgresql://anna@db.example.org:5433/team?sslmode=require";
    team->setText(QString::fromLatin1(good));
    QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(ravelto::LoadMemorySettings().TeamServer, QString::fromLatin1(good));
    Show();
    EXPECT_EQ(team->text(), QString::fromLatin1(good));

    const struct {
        const char* address;
        const char* says;
    } refused[] = {
        {"postgresql://anna:s3cr3t@db.example.org/team", "~/.pgpass"},
        {"postgres://anna:s3cr3t@/team?host=/run/postgresql", "~/.pgpass"},
        {"postgresql://db.example.org/team?sslmode=require&password=s3cr3t", "~/.pgpass"},
        {"db.example.org/team", "postgresql://"},
        {"mysql://db.example.org/team", "postgresql://"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.address);
        errors.clear();
        Show();
        team->setText(QString::fromLatin1(c.address));
        QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QLatin1String(c.says))) << errors[0].toStdString();
        EXPECT_FALSE(errors[0].contains(QLatin1String("s3cr3t"))) << errors[0].toStdString();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(ravelto::LoadMemorySettings().TeamServer, QString::fromLatin1(good));
        dlg.reject();
    }
    // Emptied: no team memory.
    Show();
    team->setText(QStringLiteral("  "));
    QTest::mouseClick(Button("OKBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_TRUE(ravelto::LoadMemorySettings().TeamServer.isEmpty());
    ErrorBoxHook = nullptr;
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
