/*
 * Checks how a window's language, tag mask and recent files travel to the store file and back. A
 * test usually seeds the store through one TRegistry, loads and saves through Fields, and then
 * inspects the result through another TRegistry. Fields keeps a snapshot of its last load, and
 * SaveSettings compares against it to tell the window's own changes from what other windows stored
 * since. A Load therefore has to come before a Save on the same object. The later tests let two
 * windows, or a window and a lock holder, compete for the same file.
 */
#include "settings/Settings.h"

#include "settings/Registry.h"
#include "ui/History.h"

#include "TestHome.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using ravelto::LoadSettings;
using ravelto::RegType;
using ravelto::SaveSettings;
using ravelto::TRegistry;

namespace {

// The backslash separates nested keys: Ravelto is a key inside SOFTWARE, as the JSON text in the
// damaged-file test also shows.
const QString kProduct = QStringLiteral("SOFTWARE\\Ravelto");

QString Name(const char* name) {
    return QString::fromLatin1(name);
}

// The main window's three settings, as a new main window holds them, and
// what it read at its start.
struct Fields {
    std::uint16_t LanguageBase = 0;
    std::array<QString, 6> History;
    std::uint8_t TagMask = 0;
    // Baseline for the next Save. Save does not refresh it, so a second Save still compares with
    // the last Load, not with the first Save.
    ravelto::SettingsRead read;

    void Load() {
        LoadSettings(LanguageBase, History, TagMask);
        // The snapshot is taken after loading, so it holds the fallbacks too: with no stored Tags,
        // both TagMask and the snapshot are 3. The aggregate's order differs from the argument
        // order of LoadSettings, with the history last.
        read = {LanguageBase, TagMask, History};
    }
    bool Save(QString* reason = nullptr) const {
        return SaveSettings(LanguageBase, History, TagMask, read, reason);
    }
};

// Product and Seed each build a new TRegistry, so a check does not depend on the object that wrote
// the values. They use EXPECT because gtest's ASSERT macros return without a value and cannot
// stand in a function that returns a pointer.
class SettingsTest : public TestHome {
protected:
    // The product key of a fresh view of the store file.
    static std::unique_ptr<TRegistry> Product() {
        auto reg = std::make_unique<TRegistry>();
        // With false the key is not created, so this also fails the test when the key is missing.
        EXPECT_TRUE(reg->OpenKey(kProduct, false));
        return reg;
    }
    static std::unique_ptr<TRegistry> Seed() {
        auto reg = std::make_unique<TRegistry>();
        // With true the key is created if needed. Values written through the result can be read by
        // a Load while this object is still alive, and some tests rely on that.
        EXPECT_TRUE(reg->OpenKey(kProduct, true));
        return reg;
    }
};

TEST_F(SettingsTest, firstRun_createsTheKeyEmptyAndTheCloseWritesLanguageAndTags) {
    Fields fields;
    // A value other than the fallback, so the 0 expected below must come from the load.
    fields.LanguageBase = 100;
    fields.Load();
    EXPECT_EQ(fields.LanguageBase, 0);
    EXPECT_EQ(fields.TagMask, 3);
    for (const QString& slot : fields.History)
        EXPECT_TRUE(slot.isEmpty());
    // Product does not create the key, so its success shows that loading did; no values are in it
    // yet.
    EXPECT_TRUE(Product()->GetValueNames().isEmpty());

    fields.Save();
    auto reg = Product();
    // Both numbers are written although the window changed nothing, because the store lacks them.
    // Empty history slots get no value, which leaves exactly two names.
    EXPECT_EQ(reg->GetValueNames().size(), 2);
    EXPECT_EQ(reg->GetDataType(Name("Language")), RegType::Dword);
    EXPECT_EQ(reg->ReadInteger(Name("Language")), 0u);
    EXPECT_EQ(reg->ReadInteger(Name("Tags")), 3u);
}

// The damaged file is kept aside with its bytes; the close writes a new one.
TEST_F(SettingsTest, damagedFile_isKeptAsideAndTheFallbacksApply) {
    // Valid JSON up to the point where it breaks off inside a value name, so parsing cannot
    // succeed.
    const QByteArray damaged =
        "{\"keys\": {\"SOFTWARE\": {\"keys\": {\"Ravelto\": {\"values\": {\"Tags";
    WriteFile(StoreFile(), damaged);
    EXPECT_EQ(ravelto::KeepDamagedSettings(), StoreFile() + QStringLiteral(".damaged"));
    // The first call moved the damaged file away, so a second one has nothing to report and
    // returns an empty string.
    EXPECT_TRUE(ravelto::KeepDamagedSettings().isEmpty()); // once
    EXPECT_EQ(ReadFile(StoreFile() + QStringLiteral(".damaged")), damaged);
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
    // The language keeps 16 bits and the mask 8. 0x10064 becomes 0x0064, which is 100, and 263 is
    // 256 + 7, which becomes 7. 0xFFFFFFFF gives language 65535, which is neither 0 nor 100 and so
    // turns into 0, while the mask stays 0xFF. A stored mask of 0, or 256 cut to 0, remains 0: the
    // fallback 3 is for a missing or unusable value, not for zero.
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
        // These four bytes would be 7 as a little-endian number, so it is the type, not the
        // content, that makes the load fall back. The explicit length keeps the zero bytes, at
        // which a plain C string would end.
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
    // The low byte of this 64-bit value is 1, so a result of 3 shows that the value was refused
    // rather than cut down.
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
        // An expandable string counts as text, but $HOME is handed over literally, without
        // expansion.
        ASSERT_TRUE(seed->WriteString(Name("History5"), QStringLiteral("$HOME/five.htm"),
                                      RegType::ExpandSz));
    }
    Fields fields;
    // Stale text in a slot without a stored value: a successful load has to clear it.
    fields.History[1] = QStringLiteral("left by the caller");
    fields.Load();
    const std::array<QString, 6> expected{
        QStringLiteral("/x/one.htm"),     QString(), QStringLiteral("/x/three.htm"), QString(),
        QStringLiteral("$HOME/five.htm"), QString(),
    };
    EXPECT_EQ(fields.History, expected);

    // What the window did not change stays as stored; the binary value stays
    // until its slot is filled.
    fields.Save();
    EXPECT_EQ(Product()->ReadBinaryData(Name("History4")), binary);
    EXPECT_FALSE(Product()->GetDataType(Name("History2")));
    // Had the save rewritten the unchanged slot as ordinary text, the type would now be Sz.
    EXPECT_EQ(Product()->GetDataType(Name("History5")), RegType::ExpandSz);
    // The store still matches the snapshot, so the window's slots are taken as they are: the new
    // file goes to History4 and the gap at History2 remains.
    fields.History[3] = QStringLiteral("/x/four.htm");
    fields.Save();
    EXPECT_EQ(Product()->ReadString(Name("History4")), QStringLiteral("/x/four.htm"));
    EXPECT_EQ(Product()->GetDataType(Name("History4")), RegType::Sz);
}

TEST_F(SettingsTest, fiveStoredFiles_areWrittenBackUnchanged) {
    // Covers non-ASCII letters, a space, an ampersand, a percent sign and backslashes, which must
    // survive the JSON text both ways.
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
    // The sixth slot exists only in memory. A file in it must not reach History6, which keeps its
    // old value.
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
    // QStringList::contains respects letter case, so these two checks prove that the save updated
    // the existing name instead of adding a second spelling. The read below finds it under the
    // other spelling.
    EXPECT_TRUE(names.contains(Name("tags")));
    EXPECT_FALSE(names.contains(Name("Tags")));
    EXPECT_EQ(reg->ReadInteger(Name("Tags")), 1u);
}

// When the product key cannot be had at all, nothing is read or written and
// the mask falls back to 3 so that loading still extracts text; the close
// reports that it could not save.
void ExpectUnopenable(const QString& storeFile) {
    Fields fields;
    fields.LanguageBase = 100;
    fields.History[0] = QStringLiteral("left by the caller");
    fields.TagMask = 0;
    fields.Load();
    EXPECT_EQ(fields.LanguageBase, 0);
    EXPECT_EQ(fields.TagMask, 3);
    // Unlike a load that gets its key, this one leaves the history slots untouched.
    EXPECT_EQ(fields.History[0], QStringLiteral("left by the caller"));
    QString reason;
    EXPECT_FALSE(fields.Save(&reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(storeFile));
}

TEST_F(SettingsTest, configurationBelowAFile_fallsBackAndSavesNothing) {
    // A regular file stands where a parent folder is needed, so the folder cannot be created,
    // whoever runs the test.
    WriteFile(Home() + QStringLiteral("/plain"), "x");
    SetConfigHome(Home() + QStringLiteral("/plain/config"));
    ExpectUnopenable(StoreFile());
}

TEST_F(SettingsTest, readOnlyConfiguration_fallsBackAndSavesNothing) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    ASSERT_TRUE(QDir().mkpath(ConfigHome()));
    // Read and search permission without write: the folder can be entered, but nothing can be
    // created in it.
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
    // The store lacks Tags, so there is something to write, and the write fails in the read-only
    // folder.
    EXPECT_FALSE(fields.Save());
    // Gives write permission back, without which the files in the folder could not be deleted.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(Product()->ReadInteger(Name("Tags")));
}

// ---- two windows ---------------------------------------------------------

std::array<QString, 6> Slots(std::initializer_list<const char*> names) {
    std::array<QString, 6> list;
    std::size_t n = 0;
    for (const char* name : names)
        list[n++] = QString::fromLatin1(name);
    return list;
}

TEST(MergeRecentFiles, takesTheWindowsChangesOntoWhatIsStoredNow) {
    struct Case {
        const char* what;
        std::array<QString, 6> history, read;
        std::array<QString, 6> stored; // slots 1 to 5 used
        // No value means that the stored list is to be left alone.
        std::optional<std::array<QString, 6>> merged;
    };
    // Files the window entered come first, then the stored ones, without duplicates and cut to
    // five: /n2, /n1 before /x2, /x1, /a, /b, /c ends at /a. A file that was read but is no longer
    // in the window's six slots counts as taken out, so /b disappears from the stored list. In the
    // last case /e was merely pushed into slot 6, so the window has taken nothing out. If the
    // store is still as it was read, the window's first five slots are used with their gaps.
    const Case cases[] = {
        {"nothing entered or taken out", Slots({"/a", "/b"}), Slots({"/a", "/b"}),
         Slots({"/x", "/a"}), std::nullopt},
        {"a file the store held opened again", Slots({"/a", "/b"}), Slots({"/a", "/b"}),
         Slots({"/a", "/b"}), std::nullopt},
        {"store as read: the window's slots, gaps kept", Slots({"/n", "/a", "", "/c"}),
         Slots({"/a", "", "/c"}), Slots({"/a", "", "/c"}), Slots({"/n", "/a", "", "/c"})},
        {"another window entered a file", Slots({"/n", "/a", "/b"}), Slots({"/a", "/b"}),
         Slots({"/x", "/a", "/b"}), Slots({"/n", "/x", "/a", "/b"})},
        {"both entered two, cut to five", Slots({"/n2", "/n1", "/a", "/b", "/c", "/d"}),
         Slots({"/a", "/b", "/c", "/d", "/e"}), Slots({"/x2", "/x1", "/a", "/b", "/c"}),
         Slots({"/n2", "/n1", "/x2", "/x1", "/a"})},
        {"both entered the same file", Slots({"/n", "/a"}), Slots({"/a"}), Slots({"/n", "/a"}),
         Slots({"/n", "/a"})},
        {"the window took one out", Slots({"/a", "/c"}), Slots({"/a", "/b", "/c"}),
         Slots({"/x", "/a", "/b", "/c"}), Slots({"/x", "/a", "/c"})},
        {"pushed into slot 6 is not taken out", Slots({"/n", "/a", "/b", "/c", "/d", "/e"}),
         Slots({"/a", "/b", "/c", "/d", "/e"}), Slots({"/x", "/a", "/b", "/c", "/d"}),
         Slots({"/n", "/x", "/a", "/b", "/c"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<QString, 5> stored;
        // The store has five slots and the window six, so the unused sixth is dropped here.
        std::copy_n(c.stored.begin(), 5, stored.begin());
        const std::optional<std::array<QString, 5>> merged =
            ravelto::MergeRecentFiles(c.history, c.read, stored);
        // Must stop the case on a mismatch, since the loop below dereferences both optionals.
        ASSERT_EQ(merged.has_value(), c.merged.has_value());
        if (merged) {
            for (std::size_t n = 0; n < 5; ++n)
                EXPECT_EQ((*merged)[n], (*c.merged)[n]) << n;
        }
    }
}

// Window B opens a file and closes while window A, open since before, still
// runs; A closes last. Each keeps what the other changed.
TEST_F(SettingsTest, twoWindows_closingInTurn_keepEachOthersChanges) {
    {
        auto seed = Seed();
        ASSERT_TRUE(seed->WriteInteger(Name("Language"), 0));
        ASSERT_TRUE(seed->WriteInteger(Name("Tags"), 3));
        for (int n = 1; n <= 5; ++n)
            ASSERT_TRUE(seed->WriteString(QStringLiteral("History%1").arg(n),
                                          QStringLiteral("/old/%1.htm").arg(n)));
    }
    Fields a;
    Fields b;
    // Both windows load before either saves, so they start from the same snapshot.
    a.Load();
    b.Load();
    ravelto::EnterRecentFile(b.History, QStringLiteral("/b/third.htm"));
    b.LanguageBase = 100;
    ASSERT_TRUE(b.Save());
    // A still holds the old list and language 0, but they equal its snapshot, so B's values must
    // survive this save.
    ASSERT_TRUE(a.Save()); // A changed nothing
    Fields next;
    next.Load();
    EXPECT_EQ(next.History[0], QStringLiteral("/b/third.htm"));
    EXPECT_EQ(next.LanguageBase, 100);

    // Both enter a file; the one that closes last comes first.
    a = Fields();
    b = Fields();
    a.Load();
    b.Load();
    ravelto::EnterRecentFile(a.History, QStringLiteral("/a/first.htm"));
    a.TagMask = 7;
    ravelto::EnterRecentFile(b.History, QStringLiteral("/b/second.htm"));
    ASSERT_TRUE(b.Save());
    ASSERT_TRUE(a.Save());
    next.Load();
    // The store held third, old 1 to old 4. B's save makes it second, third, old 1 to old 3; A's
    // save puts first in front, and the cut to five drops old 3.
    EXPECT_EQ(next.History,
              Slots({"/a/first.htm", "/b/second.htm", "/b/third.htm", "/old/1.htm", "/old/2.htm"}));
    EXPECT_EQ(next.LanguageBase, 100);
    EXPECT_EQ(next.TagMask, 7);
}

// A recent file the window took out is gone from the store too, and the
// slots after it move up.
TEST_F(SettingsTest, fileTakenOut_leavesTheStore) {
    {
        auto seed = Seed();
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(seed->WriteString(QStringLiteral("History%1").arg(n),
                                          QStringLiteral("/x/%1.htm").arg(n)));
    }
    Fields fields;
    fields.Load();
    ASSERT_TRUE(ravelto::RemoveRecentFile(fields.History, QStringLiteral("/x/1.htm")));
    ASSERT_TRUE(fields.Save());
    auto reg = Product();
    EXPECT_EQ(reg->ReadString(Name("History1")), QStringLiteral("/x/2.htm"));
    EXPECT_EQ(reg->ReadString(Name("History2")), QStringLiteral("/x/3.htm"));
    // With /x/1.htm gone, two files remain, and the third value is deleted rather than stored as
    // an empty string.
    EXPECT_FALSE(reg->HasValue(Name("History3")));
}

// The close reads the store under its lock: while another writer holds the
// lock it waits, and then merges with what that writer stored, although
// the writer replaced the file meanwhile.
TEST_F(SettingsTest, closeWaitsForTheLock_thenMergesWithWhatTheHolderStored) {
    {
        auto seed = Seed();
        ASSERT_TRUE(seed->WriteString(Name("History1"), QStringLiteral("/a/old.htm")));
    }
    // The contents before and after the other writer's change are captured as bytes in advance, so
    // that the change can later be played by plain file operations while the lock is held.
    const QByteArray ours = ReadFile(StoreFile());
    {
        auto other = Seed();
        ASSERT_TRUE(other->WriteString(Name("History1"), QStringLiteral("/o/theirs.htm")));
        ASSERT_TRUE(other->WriteString(Name("History2"), QStringLiteral("/a/old.htm")));
    }
    const QByteArray theirs = ReadFile(StoreFile());
    // Puts the earlier content back, so that the window's snapshot knows only /a/old.htm.
    WriteFile(StoreFile(), ours);

    Fields window;
    window.Load();
    ravelto::EnterRecentFile(window.History, QStringLiteral("/w/mine.htm"));
    const int held = ::open(QFile::encodeName(StoreFile()).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    // An flock lock belongs to the open file description, so it also blocks another open of the
    // same file within this process. That lets one test play both sides.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Read here while the thread may be writing it, hence atomic; saved is read only after join
    // and can be a plain bool.
    std::atomic<bool> done = false;
    bool saved = false;
    std::thread closer([&] {
        saved = window.Save();
        done = true;
    });
    // Gives the thread time to reach the lock; a save that ignored it would normally be finished
    // by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "the close did not wait for the lock";
    const QString replacement = StoreFile() + QStringLiteral(".new");
    WriteFile(replacement, theirs);
    // The rename puts a new file under the store's name, while the lock stays on the old one. A
    // close that went on with the file it had opened before waiting would merge with the old
    // content and lose /o/theirs.htm.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(),
                       QFile::encodeName(StoreFile()).constData()),
              0);
    ::close(held);
    closer.join();
    EXPECT_TRUE(saved);
    Fields next;
    next.Load();
    // The window's own file comes first, then the two the other writer stored; /a/old.htm appears
    // once although both sides had it.
    EXPECT_EQ(next.History, Slots({"/w/mine.htm", "/o/theirs.htm", "/a/old.htm"}));
}

} // namespace
