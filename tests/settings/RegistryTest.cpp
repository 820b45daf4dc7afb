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

// A file that is not a store is set aside with its bytes, never overwritten;
// the store starts empty and takes writes as a new file. A second damaged
// file keeps the first one's copy.
TEST_F(RegistryTest, damagedFile_isSetAsideWithItsBytesAndTheStoreStartsEmpty) {
    const QByteArray valid = R"({"keys": {"SOFTWARE": {"keys": {"Ravelto": {"values": {
        "Tags": {"type": "REG_DWORD", "data": 7}}}}}}})";
    const QByteArray cases[] = {
        valid.chopped(1), // one byte cut off
        "",
        "{",
        "[1, 2, 3]",
        "\"text\"",
        R"({"keys": 5})",
        R"({"values": []})",
        R"({"keys": {"SOFTWARE": 1}})",
        QByteArray("\x00\xff\xfe garbage", 12),
    };
    const QString damaged = StoreFile() + QStringLiteral(".damaged");
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        QDir(QFileInfo(StoreFile()).absolutePath()).removeRecursively();
        WriteFile(StoreFile(), bytes);
        {
            TRegistry reg;
            EXPECT_EQ(reg.DamagedFileKeptAs(), damaged);
            EXPECT_EQ(ReadFile(damaged), bytes);
            EXPECT_FALSE(QFileInfo::exists(StoreFile()));
            EXPECT_TRUE(reg.OpenKey(kSoftware, false));
            EXPECT_FALSE(reg.OpenKey(QStringLiteral("Ravelto"), false));
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("Ravelto"), true));
            ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Tags"), 5));
        }
        TRegistry again;
        EXPECT_TRUE(again.DamagedFileKeptAs().isEmpty());
        ASSERT_TRUE(again.OpenKey(kProduct, false));
        EXPECT_EQ(again.ReadInteger(QStringLiteral("Tags")), 5u);
        EXPECT_EQ(ReadFile(damaged), bytes);
    }
    WriteFile(StoreFile(), "{{");
    TRegistry second;
    EXPECT_EQ(second.DamagedFileKeptAs(), damaged + QStringLiteral(".2"));
    EXPECT_EQ(ReadFile(damaged + QStringLiteral(".2")), QByteArray("{{"));
    EXPECT_EQ(ReadFile(damaged), cases[std::size(cases) - 1]);
}

TEST_F(RegistryTest, validFile_isNotSetAside) {
    const QByteArray file = R"({"keys": {"Software": {}}})";
    WriteFile(StoreFile(), file);
    TRegistry reg;
    EXPECT_TRUE(reg.DamagedFileKeptAs().isEmpty());
    EXPECT_TRUE(reg.OpenKey(kSoftware, false));
    EXPECT_EQ(ReadFile(StoreFile()), file);
    EXPECT_FALSE(QFileInfo::exists(StoreFile() + QStringLiteral(".damaged")));
}

// A value that does not match its type is not read; the rest still reads.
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

// What the store does not understand is kept as it was read, and the
// readers do not see it: values of unknown types or shapes, a key of
// another shape, names that differ only in letter case, other members.
TEST_F(RegistryTest, whatTheStoreDoesNotUnderstand_isWrittenBackUnchanged) {
    const QByteArray file = R"({"version": 3, "keys": {"SOFTWARE": {"keys": {
        "OtherTool": {"values": {"Licence": {"type": "REG_SZ", "data": "ABC-123"}}},
        "Odd": 5,
        "Profile": {"values": {"Name": {"type": "REG_SZ", "data": "upper"}}},
        "profile": {"values": {"Name": {"type": "REG_SZ", "data": "lower"}}},
        "Ravelto": {"note": ["kept"], "values": {
            "Good": {"type": "REG_DWORD", "data": 7, "comment": "a member of its own"},
            "Negative": {"type": "REG_DWORD", "data": -1},
            "Huge": {"type": "REG_DWORD", "data": 4294967296},
            "Fraction": {"type": "REG_DWORD", "data": 1.5},
            "Text": {"type": "REG_DWORD", "data": "7"},
            "NoText": {"type": "REG_SZ", "data": 7},
            "Quad": {"type": "REG_QWORD", "data": 12},
            "Multi": {"type": "REG_MULTI_SZ", "data": ["a", "b"]},
            "Lower": {"type": "reg_sz", "data": "x"},
            "BadHex": {"type": "REG_BINARY", "data": "xyz"},
            "Unknown": {"type": "REG_WHATEVER", "data": "00"},
            "Bare": 12,
            "Profile": {"type": "REG_DWORD", "data": 1},
            "profile": {"type": "REG_DWORD", "data": 2}
        }}}}}})";
    WriteFile(StoreFile(), file);
    const QJsonObject before = QJsonDocument::fromJson(file).object();
    ASSERT_FALSE(before.isEmpty());
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProduct, false));
        EXPECT_EQ(reg.GetValueNames(),
                  (QStringList{QStringLiteral("Good"), QStringLiteral("Profile")}));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Good")), 7u);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("PROFILE")), 1u); // the first of the twins
        for (const char* name : {"Negative", "Huge", "Fraction", "Text", "NoText", "Quad", "Multi",
                                 "Lower", "BadHex", "Unknown", "Bare"}) {
            const QString n = QString::fromLatin1(name);
            EXPECT_FALSE(reg.GetDataType(n)) << name;
            EXPECT_FALSE(reg.ReadInteger(n)) << name;
            EXPECT_FALSE(reg.ReadString(n)) << name;
            EXPECT_FALSE(reg.ReadBinaryData(n)) << name;
            EXPECT_TRUE(reg.HasValue(n)) << name;
        }
        EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Odd"), false));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\profile"), false));
        EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("upper"));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + kProduct, false));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Tags"), 5));
        ASSERT_TRUE(reg.WriteInteger(QStringLiteral("profile"), 9));
    }
    // Everything as it was, but for the two values written.
    const auto dword = [](int data) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("REG_DWORD")},
                           {QStringLiteral("data"), data}};
    };
    QJsonObject expected = before;
    QJsonObject rootKeys = expected[QStringLiteral("keys")].toObject();
    QJsonObject software = rootKeys[kSoftware].toObject();
    QJsonObject softwareKeys = software[QStringLiteral("keys")].toObject();
    QJsonObject product = softwareKeys[QStringLiteral("Ravelto")].toObject();
    QJsonObject values = product[QStringLiteral("values")].toObject();
    values[QStringLiteral("Tags")] = dword(5);
    values[QStringLiteral("Profile")] = dword(9);
    product[QStringLiteral("values")] = values;
    softwareKeys[QStringLiteral("Ravelto")] = product;
    software[QStringLiteral("keys")] = softwareKeys;
    rootKeys[kSoftware] = software;
    expected[QStringLiteral("keys")] = rootKeys;
    EXPECT_EQ(QJsonDocument::fromJson(ReadFile(StoreFile())).object(), expected)
        << ReadFile(StoreFile()).toStdString();
}

// A value the readers cannot read is replaced by a write of its name; a key
// cannot be created over a member of its exact name that is no key.
TEST_F(RegistryTest, writeOverWhatIsNotUnderstood) {
    WriteFile(StoreFile(), R"({"keys": {"SOFTWARE": {"keys": {"Ravelto": 5}, "values": {
        "Tags": {"type": "REG_DWORD", "data": "7"}}}}})");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSoftware, false));
    EXPECT_FALSE(reg.ReadInteger(QStringLiteral("tags")));
    ASSERT_TRUE(reg.WriteInteger(QStringLiteral("tags"), 3));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Tags")), 3u);
    EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("Tags")});
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Ravelto"), true));
    const QJsonObject software =
        QJsonDocument::fromJson(ReadFile(StoreFile()))[QStringLiteral("keys")][kSoftware]
            .toObject();
    EXPECT_EQ(software[QStringLiteral("keys")][QStringLiteral("Ravelto")], QJsonValue(5));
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

// A store that is a symbolic link (settings kept in a dotfiles folder)
// stays a link: the file it leads to, through a chain of relative links,
// gets the new contents, whether it exists yet or not, and no new file is
// left beside any of them.
TEST_F(RegistryTest, storeThatIsASymbolicLink_isWrittenThroughTheLink) {
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "the file exists" : "the link leads to no file yet");
        QDir(Home() + QStringLiteral("/dotfiles")).removeRecursively();
        QDir(ConfigHome()).removeRecursively();
        const QString folder = QFileInfo(StoreFile()).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/dotfiles/sub")));
        const QString real = Home() + QStringLiteral("/dotfiles/sub/registry.json");
        const QString middle = Home() + QStringLiteral("/dotfiles/middle.json");
        ASSERT_EQ(::symlink("sub/registry.json", QFile::encodeName(middle).constData()), 0);
        ASSERT_EQ(
            ::symlink("../../dotfiles/middle.json", QFile::encodeName(StoreFile()).constData()), 0);
        if (exists)
            WriteFile(real, R"({"keys": {}})");
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kProduct, true)) << reg.ErrorString().toStdString();
            ASSERT_TRUE(reg.WriteInteger(QStringLiteral("Tags"), 5));
        }
        EXPECT_TRUE(QFileInfo(StoreFile()).isSymLink());
        EXPECT_TRUE(QFileInfo(middle).isSymLink());
        EXPECT_EQ(QFileInfo(StoreFile()).symLinkTarget(), middle);
        EXPECT_EQ(QFileInfo(StoreFile()).canonicalFilePath(), QFileInfo(real).canonicalFilePath());
        EXPECT_TRUE(ReadFile(real).contains("\"Tags\""));
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{QStringLiteral("registry.json")});
        EXPECT_EQ(QDir(Home() + QStringLiteral("/dotfiles/sub"))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{QStringLiteral("registry.json")});
        TRegistry again;
        ASSERT_TRUE(again.OpenKey(kProduct, false));
        EXPECT_EQ(again.ReadInteger(QStringLiteral("Tags")), 5u);
    }
}

} // namespace
