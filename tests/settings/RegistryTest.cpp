#include "settings/Registry.h"

#include "TestHome.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

using ravelto::RegType;
using ravelto::TRegistry;

namespace {

class RegistryTest : public TestHome {};

const QString kSoftware = QStringLiteral("SOFTWARE");
const QString kProduct = QStringLiteral("SOFTWARE\\Ravelto");

TEST_F(RegistryTest, storeFile_followsTheConfigurationFolder) {
    EXPECT_EQ(TRegistry::FileName(), StoreFile());
}

TEST_F(RegistryTest, missingFile_onlySoftwareExistsAndReadingWritesNothing) {
    TRegistry reg;
    EXPECT_TRUE(reg.OpenKey(kSoftware, false));
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Ravelto"), false));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Other"), false));
    EXPECT_FALSE(reg.ReadInteger(QStringLiteral("Language")));
    EXPECT_FALSE(QFileInfo::exists(StoreFile()));
}

TEST_F(RegistryTest, damagedFile_readsAsEmptyStoreAndStaysUntilReplacedWhole) {
    const QByteArray cases[] = {
        "",
        "{",
        "[1, 2, 3]",
        "\"text\"",
        "{\"keys\": {\"SOFTWARE\": {\"keys\": {\"Ravelto\": ",
        QByteArray("\x00\xff\xfe garbage", 12),
    };
    for (const QByteArray& damaged : cases) {
        SCOPED_TRACE(damaged.toStdString());
        WriteFile(StoreFile(), damaged);
        {
            TRegistry reg;
            EXPECT_TRUE(reg.OpenKey(kSoftware, false));
            EXPECT_FALSE(reg.OpenKey(QStringLiteral("Ravelto"), false));
            EXPECT_EQ(ReadFile(StoreFile()), damaged);
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("Ravelto"), true));
            ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Tags"), 5));
        }
        QJsonParseError error;
        QJsonDocument::fromJson(ReadFile(StoreFile()), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError);
        TRegistry again;
        ASSERT_TRUE(again.OpenKey(kProduct, false));
        EXPECT_EQ(again.ReadInteger(QStringLiteral("Tags")), 5u);
    }
}

// A value that does not match its type is left out; the rest still reads.
TEST_F(RegistryTest, valueOfMismatchedTypeInFile_isLeftOut) {
    WriteFile(StoreFile(), R"({"keys": {"Software": {"values": {
        "Good": {"type": "REG_DWORD", "data": 7},
        "Negative": {"type": "REG_DWORD", "data": -1},
        "Huge": {"type": "REG_DWORD", "data": 4294967296},
        "Fraction": {"type": "REG_DWORD", "data": 1.5},
        "Text": {"type": "REG_DWORD", "data": "7"},
        "NoText": {"type": "REG_SZ", "data": 7},
        "BadHex": {"type": "REG_BINARY", "data": "xyz"},
        "Unknown": {"type": "REG_WHATEVER", "data": "00"}
    }}}})");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSoftware, false));
    EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("Good")});
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Good")), 7u);
}

TEST_F(RegistryTest, valuesOfEachType_surviveTheFileWithTheirType) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\Ravelto\\Deep"), true));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Zero"), 0));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Max"), 0xFFFFFFFFu));
        ASSERT_TRUE(reg.WriteString(QStringLiteral("Text"), QString::fromUtf8("C:/Übung & 100%")));
        ASSERT_TRUE(reg.WriteString(QStringLiteral("Expand"), QStringLiteral("%HOME%/a.htm"),
                                    RegType::ExpandSz));
        ASSERT_TRUE(reg.WriteString(QStringLiteral("Empty"), QString()));
        ASSERT_TRUE(reg.WriteBinaryData(QStringLiteral("Bytes"), QByteArray("\x00\x01\xff", 3)));
        ASSERT_TRUE(
            reg.WriteBinaryData(QStringLiteral("Quad"), QByteArray(8, '\x02'), RegType::Qword));
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\Ravelto\\Deep"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Zero")), 0u);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Max")), 0xFFFFFFFFu);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Text")), QString::fromUtf8("C:/Übung & 100%"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Expand")), QStringLiteral("%HOME%/a.htm"));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Expand")), RegType::ExpandSz);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Empty")), QString());
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bytes")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Bytes")), RegType::Binary);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Quad")), RegType::Qword);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Quad")), QByteArray(8, '\x02'));
}

TEST_F(RegistryTest, readOfAnotherType_fails) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    ASSERT_TRUE(reg.WriteString(QStringLiteral("Str"), QStringLiteral("100")));
    ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Num"), 100));
    ASSERT_TRUE(reg.WriteBinaryData(QStringLiteral("Bin"), QByteArray("ab")));
    EXPECT_FALSE(reg.ReadInteger(QStringLiteral("Str")));
    EXPECT_FALSE(reg.ReadInteger(QStringLiteral("Bin")));
    EXPECT_FALSE(reg.ReadString(QStringLiteral("Num")));
    EXPECT_FALSE(reg.ReadString(QStringLiteral("Bin")));
    EXPECT_FALSE(reg.ReadBinaryData(QStringLiteral("Num")));
    EXPECT_FALSE(reg.ReadString(QStringLiteral("Missing")));
    // The writers keep to their types.
    EXPECT_FALSE(reg.WriteString(QStringLiteral("Str"), QStringLiteral("x"), RegType::Binary));
    EXPECT_FALSE(reg.WriteBinaryData(QStringLiteral("Bin"), QByteArray("x"), RegType::Sz));
    EXPECT_FALSE(reg.WriteBinaryData(QStringLiteral("Bin"), QByteArray("x"), RegType::Dword));
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bin")), QByteArray("ab"));
}

TEST_F(RegistryTest, stringRead_endsAtTheFirstZeroCharacter) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProduct, true));
        ASSERT_TRUE(reg.WriteString(QStringLiteral("A"), QString::fromUtf8("one\0two", 7)));
        ASSERT_TRUE(reg.WriteString(QStringLiteral("B"), QString::fromUtf8("\0rest", 5),
                                    RegType::ExpandSz));
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("A")), QStringLiteral("one"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("B")), QString());
}

TEST_F(RegistryTest, namesWithoutLetterCase_keepTheCaseFirstWritten) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("software\\RAVELTO"), true));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Language"), 1));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("LANGUAGE"), 2));
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Ravelto"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("language")), 2u);
    EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("Language")});
    const QJsonObject software =
        QJsonDocument::fromJson(ReadFile(StoreFile()))[QStringLiteral("keys")][kSoftware]
            .toObject();
    EXPECT_TRUE(software[QStringLiteral("keys")].toObject().contains(QStringLiteral("RAVELTO")));
}

TEST_F(RegistryTest, openKey_isRelativeToTheKeyOpenedLastUnlessRooted) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSoftware, false));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("A"), true));
    ASSERT_TRUE(reg.WriteInteger(QStringLiteral("V"), 1));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("B"), true)); // SOFTWARE\A\B
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\A"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("V")), 1u);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\A\\B"), false));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\A"), false));
    reg.CloseKey();
    // With no key open, reads and writes fail and paths start at the root.
    EXPECT_FALSE(reg.ReadInteger(QStringLiteral("V")));
    EXPECT_FALSE(reg.WriteInteger(QStringLiteral("V"), 2));
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\A"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("V")), 1u);
}

// The configuration folder cannot be made (its parent is a file): creating a
// key or writing a value fails and is undone; nothing is half-written.
TEST_F(RegistryTest, unwritableStore_failsAndUndoes) {
    WriteFile(Home() + QStringLiteral("/plain"), "x");
    SetConfigHome(Home() + QStringLiteral("/plain/config"));
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kProduct, true));
    EXPECT_FALSE(reg.OpenKey(kProduct, false));
    ASSERT_TRUE(reg.OpenKey(kSoftware, false));
    EXPECT_FALSE(reg.WriteInteger(QStringLiteral("Tags"), 3));
    EXPECT_FALSE(reg.ReadInteger(QStringLiteral("Tags")));
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
}

// A write that cannot be saved leaves the old file as it was.
TEST_F(RegistryTest, failedWrite_keepsTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProduct, true));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Tags"), 1));
    }
    const QByteArray before = ReadFile(StoreFile());
    const QString folder = QFileInfo(StoreFile()).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, false));
    EXPECT_FALSE(reg.WriteInteger(QStringLiteral("Tags"), 2));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Tags")), 1u);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ReadFile(StoreFile()), before);
}

} // namespace
