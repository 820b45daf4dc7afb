#include "settings/Settings.h"

#include "settings/Registry.h"

#include "TestHome.h"

#include <QFileInfo>

#include <memory>

#include <unistd.h>

using ravelto::LoadSettings;
using ravelto::RegType;
using ravelto::SaveSettings;
using ravelto::TRegistry;

namespace {

const QString kProduct = QStringLiteral("SOFTWARE\\Ravelto");

QString Name(const char* name) {
    return QString::fromLatin1(name);
}

// The main window's three settings, as a new main window holds them.
struct Fields {
    std::uint16_t LanguageBase = 0;
    std::array<QString, 6> History;
    std::uint8_t TagMask = 0;

    void Load() { LoadSettings(LanguageBase, History, TagMask); }
    void Save() const { SaveSettings(LanguageBase, History, TagMask); }
};

class SettingsTest : public TestHome {
protected:
    // The product key of a fresh view of the store file.
    static std::unique_ptr<TRegistry> Product() {
        auto reg = std::make_unique<TRegistry>();
        EXPECT_TRUE(reg->OpenKey(kProduct, false));
        return reg;
    }
    static std::unique_ptr<TRegistry> Seed() {
        auto reg = std::make_unique<TRegistry>();
        EXPECT_TRUE(reg->OpenKey(kProduct, true));
        return reg;
    }
};

TEST_F(SettingsTest, firstRun_createsTheKeyEmptyAndTheCloseWritesLanguageAndTags) {
    Fields fields;
    fields.LanguageBase = 100;
    fields.Load();
    EXPECT_EQ(fields.LanguageBase, 0);
    EXPECT_EQ(fields.TagMask, 3);
    for (const QString& slot : fields.History)
        EXPECT_TRUE(slot.isEmpty());
    EXPECT_TRUE(Product()->GetValueNames().isEmpty());

    fields.Save();
    auto reg = Product();
    EXPECT_EQ(reg->GetValueNames().size(), 2);
    EXPECT_EQ(reg->GetDataType(Name("Language")), RegType::Dword);
    EXPECT_EQ(reg->ReadInteger(Name("Language")), 0u);
    EXPECT_EQ(reg->ReadInteger(Name("Tags")), 3u);
}

TEST_F(SettingsTest, damagedFile_readsTheFallbacksAndIsReplacedWhole) {
    WriteFile(StoreFile(),
              "{\"keys\": {\"SOFTWARE\": {\"keys\": {\"Ravelto\": {\"values\": {\"Tags");
    Fields fields;
    fields.Load();
    EXPECT_EQ(fields.LanguageBase, 0);
    EXPECT_EQ(fields.TagMask, 3);
    fields.History[0] = QStringLiteral("/home/a/b.htm");
    fields.Save();
    auto reg = Product();
    EXPECT_EQ(reg->ReadInteger(Name("Tags")), 3u);
    EXPECT_EQ(reg->ReadString(Name("History1")), QStringLiteral("/home/a/b.htm"));
}

// The low bits of a stored number count; a language that is then neither
// English (0) nor German (100) is taken as English.
TEST_F(SettingsTest, storedNumbers_keepTheirLowBitsAndZeroStays) {
    struct Case {
        std::uint32_t language, tags;
        std::uint16_t languageBase;
        std::uint8_t tagMask;
    };
    const Case cases[] = {
        {100, 7, 100, 7},
        {0, 0, 0, 0},
        {50, 1, 0, 1},
        {99, 2, 0, 2},
        {101, 3, 0, 3},
        {0x10064, 263, 100, 7},
        {0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFF},
        {65536, 256, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        auto seed = Seed();
        ASSERT_TRUE(seed->WriteInteger(Name("Language"), c.language));
        ASSERT_TRUE(seed->WriteInteger(Name("Tags"), c.tags));
        Fields fields;
        fields.Load();
        EXPECT_EQ(fields.LanguageBase, c.languageBase);
        EXPECT_EQ(fields.TagMask, c.tagMask);
    }
}

// Only a number counts: a string, a binary value or one of another number
// type falls back, and the other values are read all the same.
TEST_F(SettingsTest, numberOfAnotherType_fallsBackAlone) {
    {
        auto seed = Seed();
        ASSERT_TRUE(seed->WriteString(Name("Language"), QStringLiteral("100")));
        ASSERT_TRUE(seed->WriteBinaryData(Name("Tags"), QByteArray("\x07\0\0\0", 4)));
        ASSERT_TRUE(seed->WriteString(Name("History1"), QStringLiteral("/x/one.htm")));
    }
    Fields fields;
    fields.TagMask = 0;
    fields.Load();
    EXPECT_EQ(fields.LanguageBase, 0);
    EXPECT_EQ(fields.TagMask, 3);
    EXPECT_EQ(fields.History[0], QStringLiteral("/x/one.htm"));

    auto seed = Seed();
    ASSERT_TRUE(seed->WriteBinaryData(Name("Tags"), QByteArray(8, '\x01'), RegType::Qword));
    fields.Load();
    EXPECT_EQ(fields.TagMask, 3);
}

TEST_F(SettingsTest, historyGapAndOtherTypes_leaveTheirSlotsEmpty) {
    const QByteArray binary("/x/two.htm", 10);
    {
        auto seed = Seed();
        ASSERT_TRUE(seed->WriteString(Name("History1"), QStringLiteral("/x/one.htm")));
        ASSERT_TRUE(seed->WriteString(Name("History3"), QStringLiteral("/x/three.htm")));
        ASSERT_TRUE(seed->WriteBinaryData(Name("History4"), binary));
        ASSERT_TRUE(seed->WriteString(Name("History5"), QStringLiteral("$HOME/five.htm"),
                                      RegType::ExpandSz));
    }
    Fields fields;
    fields.History[1] = QStringLiteral("left by the caller");
    fields.Load();
    const std::array<QString, 6> expected{
        QStringLiteral("/x/one.htm"),     QString(), QStringLiteral("/x/three.htm"), QString(),
        QStringLiteral("$HOME/five.htm"), QString(),
    };
    EXPECT_EQ(fields.History, expected);

    // An empty slot writes and deletes nothing: the binary value stays until
    // its slot is filled.
    fields.Save();
    EXPECT_EQ(Product()->ReadBinaryData(Name("History4")), binary);
    EXPECT_FALSE(Product()->GetDataType(Name("History2")));
    EXPECT_EQ(Product()->GetDataType(Name("History5")), RegType::Sz);
    fields.History[3] = QStringLiteral("/x/four.htm");
    fields.Save();
    EXPECT_EQ(Product()->ReadString(Name("History4")), QStringLiteral("/x/four.htm"));
    EXPECT_EQ(Product()->GetDataType(Name("History4")), RegType::Sz);
}

TEST_F(SettingsTest, fiveStoredFiles_areWrittenBackUnchanged) {
    const QString paths[] = {
        QStringLiteral("/a/1.htm"),        QString::fromUtf8("/ä/ö ü/2.html"),
        QStringLiteral("/a/R&D 100%.htm"), QStringLiteral("C:\\win\\4.htm"),
        QStringLiteral("/a/5.htm"),
    };
    {
        auto seed = Seed();
        for (int n = 1; n <= 5; ++n)
            ASSERT_TRUE(seed->WriteString(QStringLiteral("History%1").arg(n), paths[n - 1]));
    }
    const QByteArray before = ReadFile(StoreFile());
    Fields fields;
    fields.Load();
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(fields.History[n - 1], paths[n - 1]);
    fields.Save();
    Fields again;
    again.Load();
    EXPECT_EQ(again.History, fields.History);
    auto reg = Product();
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(reg->ReadString(QStringLiteral("History%1").arg(n)), paths[n - 1]);
    EXPECT_NE(before, ReadFile(StoreFile())); // Language and Tags were added
}

TEST_F(SettingsTest, sixthHistoryValue_isNeverReadOrWritten) {
    {
        auto seed = Seed();
        ASSERT_TRUE(seed->WriteString(Name("History6"), QStringLiteral("/x/six.htm")));
    }
    Fields fields;
    fields.Load();
    EXPECT_TRUE(fields.History[5].isEmpty());
    fields.History[5] = QStringLiteral("/x/work.htm");
    fields.Save();
    EXPECT_EQ(Product()->ReadString(Name("History6")), QStringLiteral("/x/six.htm"));
}

TEST_F(SettingsTest, namesWithoutLetterCase_areFoundAndKeepTheirCase) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("software\\RAVELTO"), true));
        ASSERT_TRUE(reg.WriteInteger(Name("LANGUAGE"), 100));
        ASSERT_TRUE(reg.WriteInteger(Name("tags"), 5));
        ASSERT_TRUE(reg.WriteString(Name("history2"), QStringLiteral("/x/2.htm")));
    }
    Fields fields;
    fields.Load();
    EXPECT_EQ(fields.LanguageBase, 100);
    EXPECT_EQ(fields.TagMask, 5);
    EXPECT_EQ(fields.History[1], QStringLiteral("/x/2.htm"));
    fields.TagMask = 1;
    fields.Save();
    auto reg = Product();
    const QStringList names = reg->GetValueNames();
    EXPECT_TRUE(names.contains(Name("tags")));
    EXPECT_FALSE(names.contains(Name("Tags")));
    EXPECT_EQ(reg->ReadInteger(Name("Tags")), 1u);
}

// When the product key cannot be had at all, nothing is read or written and
// the mask falls back to 3 so that loading still extracts text.
void ExpectUnopenable(const QString& storeFile) {
    Fields fields;
    fields.LanguageBase = 100;
    fields.History[0] = QStringLiteral("left by the caller");
    fields.TagMask = 0;
    fields.Load();
    EXPECT_EQ(fields.LanguageBase, 0);
    EXPECT_EQ(fields.TagMask, 3);
    EXPECT_EQ(fields.History[0], QStringLiteral("left by the caller"));
    fields.Save();
    EXPECT_FALSE(QFileInfo::exists(storeFile));
}

TEST_F(SettingsTest, configurationBelowAFile_fallsBackAndSavesNothing) {
    WriteFile(Home() + QStringLiteral("/plain"), "x");
    SetConfigHome(Home() + QStringLiteral("/plain/config"));
    ExpectUnopenable(StoreFile());
}

TEST_F(SettingsTest, readOnlyConfiguration_fallsBackAndSavesNothing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    ASSERT_TRUE(QDir().mkpath(ConfigHome()));
    ASSERT_TRUE(QFile::setPermissions(ConfigHome(), QFile::ReadOwner | QFile::ExeOwner));
    ExpectUnopenable(StoreFile());
    QFile::setPermissions(ConfigHome(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// With a read-only folder but the key already there, the settings still load.
TEST_F(SettingsTest, readOnlyConfigurationWithTheKey_stillLoads) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    {
        auto seed = Seed();
        ASSERT_TRUE(seed->WriteInteger(Name("Language"), 100));
    }
    const QString folder = QFileInfo(StoreFile()).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    Fields fields;
    fields.Load();
    EXPECT_EQ(fields.LanguageBase, 100);
    EXPECT_EQ(fields.TagMask, 3);
    fields.Save(); // fails quietly
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(Product()->ReadInteger(Name("Tags")));
}

} // namespace
