/*
 * Exercises the translation memory through its public calls: adding and taking back units, fuzzy
 * and exact lookups, searches by target or phrase, and the handling of its SQLite file. The index
 * is tested against Exhaustive, which scores each unit directly and so gives the set of matches
 * that Looked has to reproduce. Several tests add units both before and after Prepare, since the
 * two groups are searched differently. The file tests damage, lock or share the database and
 * reopen it, and the remaining ones use threads and child processes to write and read at the same
 * time.
 */
#include "memory/Memory.h"
#include "memory/Match.h"

#include "../exchange/TempDir.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ravelto;
using namespace ravelto::memory;

namespace {

// With the default languages a call makes an English to German unit. Looked asks for that same
// pair, so units meant for the comparison of both searches are made without naming languages.
Unit UnitOf(std::string source, std::string target, std::string from = "en",
            std::string to = "de") {
    Unit unit;
    unit.SourceLanguage = std::move(from);
    unit.TargetLanguage = std::move(to);
    unit.Source = std::move(source);
    unit.Target = std::move(target);
    return unit;
}

// The ids an exhaustive scan scores at threshold or more, with their scores.
std::set<std::pair<std::int64_t, int>> Exhaustive(const Memory& memory, const std::string& text,
                                                  int threshold) {
    // Visits units of every language pair and does not filter, while Looked asks for en to de
    // alone. The two sets can agree only in a memory that holds nothing but that pair.
    std::set<std::pair<std::int64_t, int>> found;
    const std::u32string collapsed = Collapsed(text);
    memory.ForEach([&](const Unit& unit) {
        const int score = Score(collapsed, Collapsed(unit.Source));
        if (score >= threshold)
            found.emplace(unit.Id, score);
    });
    return found;
}

std::set<std::pair<std::int64_t, int>> Looked(const Memory& memory, const std::string& text,
                                              int threshold) {
    std::set<std::pair<std::int64_t, int>> found;
    // The huge limit keeps the result from being cut, so that a missing match can only come from
    // the search itself.
    for (const Match& match : memory.Lookup(text, "en", "de", {threshold, 1 << 30}))
        found.emplace(match.Source.Id, match.Score);
    return found;
}

// Sentences of real text: the lines of the repository's own documents.
std::vector<std::string> RealSentences() {
    std::vector<std::string> sentences;
    // A file that cannot be opened gives no lines and no error here. The caller therefore checks
    // that more than 100 sentences came back.
    for (const char* name : {"/README.md", "/data/man/ravelto-cli.1", "/examples/sample.html"}) {
        std::ifstream in(std::string(RAVELTO_SOURCE) + name);
        std::string line;
        while (std::getline(in, line))
            if (line.size() >= 3 && line.size() < 300)
                sentences.push_back(line);
    }
    return sentences;
}

std::string Mutated(std::string text, std::mt19937& random) {
    // One to four edits, each a changed, removed or inserted piece. They work on bytes, so a
    // letter of several bytes may be cut apart; such stray bytes are then part of the test as
    // well.
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < edits && !text.empty(); ++k) {
        const std::size_t at = random() % text.size();
        switch (random() % 3) {
        case 0:
            text[at] = static_cast<char>('a' + random() % 26);
            break;
        case 1:
            // erase stops at the end of the text, so a length reaching past it is harmless. The
            // text can become empty this way, which ends the loop.
            text.erase(at, 1 + random() % 3);
            break;
        default:
            text.insert(at, std::string(1 + random() % 4, static_cast<char>('a' + random() % 26)));
        }
    }
    return text;
}

} // namespace

// Whatever the index leaves out, an exhaustive scan must not find: random
// texts of a small alphabet (many near ones) and real sentences with a few
// edits, at thresholds from the lowest to the highest.
TEST(MemoryLookup, FindsEveryMatchAnExhaustiveScanFinds) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    std::mt19937 random(42);
    std::vector<std::string> texts;
    for (int i = 0; i < 600; ++i) {
        std::string text;
        const std::size_t n = 1 + random() % 30;
        // Picks one of five characters, the blank among them. With so few letters many texts lie
        // close together, and some repeat or consist of blanks.
        for (std::size_t k = 0; k < n; ++k)
            text.push_back("abc d"[random() % 5]);
        texts.push_back(text);
    }
    const std::vector<std::string> real = RealSentences();
    ASSERT_GT(real.size(), 100u);
    texts.insert(texts.end(), real.begin(), real.end());
    // Half before the index is built, half after: both parts of it are searched.
    const std::size_t half = texts.size() / 2;
    // The running number makes each target different. Two equal sources would otherwise merge into
    // one unit with a higher use count.
    for (std::size_t i = 0; i < half; ++i)
        memory->AddUnit(UnitOf(texts[i], "t" + std::to_string(i)));
    memory->Prepare();
    for (std::size_t i = half; i < texts.size(); ++i)
        memory->AddUnit(UnitOf(texts[i], "t" + std::to_string(i)));
    std::size_t compared = 0, matched = 0;
    // Six thresholds with 120 queries each make the 720 comparisons expected below.
    for (const int threshold : {30, 50, 75, 90, 99, 100}) {
        for (int q = 0; q < 120; ++q) {
            const std::string& base = texts[random() % texts.size()];
            // Every third query is a stored text without edits, so exact matches are asked for at
            // each threshold and not only near ones.
            const std::string query = q % 3 == 0 ? base : Mutated(base, random);
            const auto expected = Exhaustive(*memory, query, threshold);
            // Both sets hold ids together with scores, so a unit that is found but scored
            // differently fails too.
            ASSERT_EQ(Looked(*memory, query, threshold), expected)
                << "threshold " << threshold << ", query \"" << query << "\"";
            ++compared;
            matched += expected.size();
        }
    }
    EXPECT_EQ(compared, 720u);
    EXPECT_GT(matched, 720u); // the queries did find matches to compare
}

TEST(MemoryLookup, BestFirstWithTiesAndLanguages) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    memory->AddUnit(UnitOf("Save the file", "Datei speichern"));
    memory->AddUnit(UnitOf("Save the files", "Dateien speichern"));
    memory->AddUnit(UnitOf("save the file", "Die Datei sichern"));
    memory->AddUnit(UnitOf("Save the file", "Datei sichern (Schweiz)", "en", "de-CH"));
    memory->AddUnit(UnitOf("Save the file", "Enregistrer", "en", "fr"));
    memory->AddUnit(UnitOf("Something else entirely", "Etwas anderes"));

    // The second blank and the capitals of "EN" must make no difference. The pair in braces is the
    // lowest score and the largest number of matches.
    const std::vector<Match> matches = memory->Lookup("Save  the file", "EN", "de", {75, 5});
    // Six units are stored: the French one has the wrong language, and "Something else entirely"
    // stays below 75.
    ASSERT_EQ(matches.size(), 4u);
    EXPECT_EQ(matches[0].Score, 100);
    EXPECT_EQ(matches[0].Target, "Datei speichern");
    EXPECT_TRUE(matches[0].SameLanguages);
    EXPECT_EQ(matches[1].Score, 100); // de-CH after the very tag
    EXPECT_EQ(matches[1].Target, "Datei sichern (Schweiz)");
    EXPECT_FALSE(matches[1].SameLanguages);
    EXPECT_EQ(matches[2].Score, 99);
    // One letter more in 14 gives 92, behind the 99 of the text that differs in case alone.
    EXPECT_EQ(matches[3].Target, "Dateien speichern");
    // de-CH finds de after its own; fr finds no German.
    const std::vector<Match> swiss = memory->Lookup("Save the file", "en", "de-ch");
    ASSERT_GE(swiss.size(), 2u);
    EXPECT_EQ(swiss[0].Target, "Datei sichern (Schweiz)");
    EXPECT_EQ(swiss[1].Target, "Datei speichern");
    EXPECT_EQ(memory->Lookup("Save the file", "en", "fr").size(), 1u);
    // Four matches reach 75 here as well, and the limit cuts them to the best two.
    EXPECT_EQ(memory->Lookup("Save the file", "en", "de", {75, 2}).size(), 2u);
    EXPECT_TRUE(memory->Lookup("Nothing like it at all", "en", "de").empty());
    // A more recent use wins a tie.
    memory->AddUnit(UnitOf("Open", "Öffnen"));
    // Puts the two uses a second apart, so their times differ even if kept in whole seconds.
    // Without it the tie could fall either way.
    sleep(1);
    memory->AddUnit(UnitOf("Open", "Aufmachen"));
    const std::vector<Match> open = memory->Lookup("Open", "en", "de");
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].Target, "Aufmachen");
}

TEST(MemoryLookup, NumbersOfAFuzzyMatchAreChangedAndSaidSo) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    memory->AddUnit(UnitOf("Version 1.5 is out now", "Version 1.5 ist jetzt da"));
    const std::vector<Match> matches = memory->Lookup("Version 2.0 is out now", "en", "de");
    // Two of 22 characters differ, which leaves a score of 90.
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_LT(matches[0].Score, 100);
    // The suggestion carries the new number, while the stored unit inside the match, checked last,
    // keeps the old one.
    EXPECT_EQ(matches[0].Target, "Version 2.0 ist jetzt da");
    EXPECT_TRUE(matches[0].NumbersChanged);
    EXPECT_EQ(matches[0].Source.Target, "Version 1.5 ist jetzt da");
}

TEST(MemoryUnits, AddTakeBackAndExactTargets) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    // Called on an empty memory, so all units of this test arrive after the preparation and must
    // still be found.
    memory->Prepare();
    const Receipt first = memory->AddUnit(UnitOf("Home", "Startseite"));
    EXPECT_TRUE(first.Created);
    // The blank at the end is collapsed away, so this is the same unit again: the receipt has the
    // old id and Created is false.
    const Receipt again = memory->AddUnit(UnitOf("Home ", "Startseite"));
    EXPECT_FALSE(again.Created);
    EXPECT_EQ(again.Id, first.Id);
    EXPECT_EQ(memory->Size(), 1);
    EXPECT_EQ(memory->Lookup("Home", "en", "de").at(0).Source.UseCount, 2);
    // What taking back does depends on the receipt. This one stands for a repeated use, so the
    // count drops from 2 to 1 and the unit stays; the receipt of the first adding, used further
    // down, removes the unit.
    memory->TakeBack(again);
    EXPECT_EQ(memory->Lookup("Home", "en", "de").at(0).Source.UseCount, 1);
    EXPECT_EQ(memory->ExactTarget("Home", "en", "de").Targets,
              std::vector<std::string>{"Startseite"});
    EXPECT_TRUE(memory->ExactTarget("Home", "en", "de").One());

    // Two different targets are told apart.
    const Receipt other = memory->AddUnit(UnitOf("Home", "Zuhause"));
    // One() is true for exactly one distinct target. With "Startseite" and "Zuhause" stored side
    // by side there is no single answer.
    EXPECT_FALSE(memory->ExactTarget("Home", "en", "de").One());
    EXPECT_EQ(memory->ExactTarget("Home", "en", "de").Targets.size(), 2u);
    memory->TakeBack(other);
    EXPECT_TRUE(memory->ExactTarget("Home", "en", "de").One());
    memory->TakeBack(first);
    EXPECT_TRUE(memory->Lookup("Home", "en", "de").empty());
    EXPECT_EQ(memory->Size(), 0);

    // The same in a second program's view of the file.
    memory->AddUnit(UnitOf("Contact", "Kontakt"));
    // A second connection to the same file in this process stands in for another program.
    auto second = Memory::Open(dir / "memory.sqlite");
    EXPECT_EQ(second->ExactTarget("Contact", "en", "de").Targets.size(), 1u);
    second->AddUnit(UnitOf("Imprint", "Impressum"));
    EXPECT_EQ(memory->ExactTarget("Imprint", "en", "de").Targets.size(), 1u); // seen at once
}

// Held steady, a thread's lookups skip the look at the file: another
// program's unit is seen once the guard is gone, the memory's own at once;
// another thread is not held.
TEST(MemoryUnits, HeldSteady_anotherProgramsUnitSeenAfterTheGuard) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    auto second = Memory::Open(dir / "memory.sqlite");
    memory->AddUnit(UnitOf("Home", "Startseite"));
    {
        // The guard needs a name: an unnamed one would be destroyed at the end of the statement
        // and hold nothing.
        const Memory::Steady steady = memory->HoldSteady();
        EXPECT_TRUE(memory->ExactTarget("Home", "en", "de").One());
        second->AddUnit(UnitOf("Imprint", "Impressum"));
        // Already in the file, but this thread does not look there while the guard lives.
        EXPECT_TRUE(memory->ExactTarget("Imprint", "en", "de").Targets.empty());
        std::size_t onAnotherThread = 0;
        // Joined at once, so the guard is still held while the other thread looks and the result
        // can be read without a lock.
        std::thread([&] {
            onAnotherThread = memory->ExactTarget("Imprint", "en", "de").Targets.size();
        }).join();
        EXPECT_EQ(onAnotherThread, 1u);
        memory->AddUnit(UnitOf("Contact", "Kontakt"));
        EXPECT_EQ(memory->SourcesOf("Kontakt", "en", "de").size(), 1u);
    }
    EXPECT_EQ(memory->ExactTarget("Imprint", "en", "de").Targets,
              std::vector<std::string>{"Impressum"});
}

TEST(MemoryUnits, SourcesOfATarget) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    memory->AddUnit(UnitOf("Home", "Startseite"));
    // Called between the units, so that one source is found among the prepared units and the other
    // among those added later.
    memory->Prepare();
    memory->AddUnit(UnitOf("Start page", "Startseite", "en", "de-AT"));
    memory->AddUnit(UnitOf("Start", "Anfang"));
    // Blanks around the target are ignored, and "de" also reaches the unit stored as de-AT.
    const std::vector<Unit> sources = memory->SourcesOf(" Startseite ", "en", "de");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].Source, "Home"); // the very tags first
    EXPECT_EQ(sources[1].Source, "Start page");
    EXPECT_TRUE(memory->SourcesOf("Startseite", "en", "fr").empty());
    EXPECT_TRUE(memory->SourcesOf("Home", "en", "de").empty()); // a source is no target
}

TEST(MemoryUnits, Concordance) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    memory->AddUnit(UnitOf("Open the file menu", "Das Menü Datei öffnen"));
    memory->AddUnit(UnitOf("Close the file", "Die Datei schließen"));
    memory->AddUnit(UnitOf("Open a window", "Ein Fenster öffnen"));
    memory->AddUnit(UnitOf("Open the FILE", "Öffnen", "en", "fr"));
    // Three sources contain the phrase if case is ignored, but the third belongs to French.
    EXPECT_EQ(memory->Concordance("the file", "en", "de").size(), 2u);
    // Found through the target text, so both sides of a unit are searched, without regard to case.
    EXPECT_EQ(memory->Concordance("FENSTER", "en", "de").size(), 1u);
    EXPECT_EQ(memory->Concordance("Open  the", "en", "de").size(), 1u);
    EXPECT_TRUE(memory->Concordance("nowhere", "en", "de").empty());
    EXPECT_EQ(memory->Concordance("the", "en", "de", 1).size(), 1u);
}

TEST(MemoryStats, UnitsPerPair) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    memory->AddUnit(UnitOf("a b c", "x"));
    // The capital tags count as the same pair as the lower-case ones, which leaves two pairs for
    // three units.
    memory->AddUnit(UnitOf("d e f", "y", "EN", "DE"));
    memory->AddUnit(UnitOf("a b c", "z", "en", "fr"));
    const std::vector<PairCount> stats = memory->Stats();
    ASSERT_EQ(stats.size(), 2u);
    // The sum is compared because the order of the pairs is not part of the test.
    EXPECT_EQ(stats[0].Units + stats[1].Units, 3);
    // The values are 2 for the same tag whatever its case and separator, 1 if one tag is the bare
    // language of the other, and 0 otherwise. "den" does not count as a kind of "de", and two
    // regions of one language are unrelated.
    EXPECT_EQ(TagRelation("de", "DE-de"), 1);
    EXPECT_EQ(TagRelation("pt-BR", "pt_br"), 2);
    EXPECT_EQ(TagRelation("de", "dE"), 2);
    EXPECT_EQ(TagRelation("de", "den"), 0);
    EXPECT_EQ(TagRelation("de-AT", "de-CH"), 0);
}

TEST(MemoryFile, DamagedOrForeignFilesAreKeptAsideAndAFreshMemoryBegun) {
    TempDir dir;
    const std::string path = dir / "memory.sqlite";
    WriteBytes(path, "this is no database at all, only text that is long enough..........");
    std::vector<std::string> notices;
    auto memory = Memory::Open(path, &notices);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(path + ".damaged"), std::string::npos) << notices[0];
    EXPECT_EQ(ReadBytes(path + ".damaged"),
              "this is no database at all, only text that is long enough..........");
    memory->AddUnit(UnitOf("Hello", "Hallo"));
    EXPECT_EQ(memory->Size(), 1);
    // Closes the database before its file is removed and another is put in its place.
    memory.reset();

    // A database of another program, a second time: numbered.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    // A sound SQLite file this time, with a table the memory does not know, so it is refused for
    // its content and not for being unreadable.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE other (x); INSERT INTO other VALUES (1);", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    notices.clear();
    memory = Memory::Open(path, &notices);
    ASSERT_EQ(notices.size(), 1u);
    // The name ending in .damaged is still taken by the first file, so the second must not
    // overwrite it.
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged.2"));
    EXPECT_EQ(memory->Size(), 0);
    memory.reset();

    // A memory whose pages are overwritten in the middle.
    {
        // The block closes the memory, upon which SQLite brings its write-ahead log into the main
        // file that is read next.
        auto filled = Memory::Open(dir / "full.sqlite");
        for (int i = 0; i < 2000; ++i)
            filled->AddUnit(
                UnitOf("text number " + std::to_string(i), "Text " + std::to_string(i)));
    }
    std::string bytes = ReadBytes(dir / "full.sqlite");
    // A log left beside the file could bring back good pages over the damaged ones. Removing a
    // file that does not exist is no error.
    std::filesystem::remove(dir / "full.sqlite-wal");
    std::filesystem::remove(dir / "full.sqlite-shm");
    // The first 100 bytes are the header of an SQLite file and stay whole, so the file still
    // passes as a database. From byte 105 on, every seventh byte is overwritten.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (i > 100 && i % 7 == 0)
            bytes[i] = static_cast<char>(i);
    WriteBytes(dir / "full.sqlite", bytes);
    notices.clear();
    try {
        memory = Memory::Open(dir / "full.sqlite", &notices);
        // Damage found at once is moved aside; else the lookups say it.
        if (notices.empty())
            EXPECT_THROW(memory->Lookup("text number 5", "en", "de"), Error);
        else
            EXPECT_TRUE(std::filesystem::exists(dir / "full.sqlite.damaged"));
    } catch (const Error& e) {
        ADD_FAILURE() << "a damaged memory must not refuse to open: " << e.what();
    }
}

TEST(MemoryFile, ANewerVersionIsRefusedAndLeftAsItIs) {
    TempDir dir;
    const std::string path = dir / "memory.sqlite";
    // The temporary memory is closed at the end of the statement, so the file is complete and free
    // when it is opened directly below.
    Memory::Open(path)->AddUnit(UnitOf("Hello", "Hallo"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // SQLite stores this number in the file header for programs to use and gives it no meaning of
    // its own. Here it is raised above what the memory accepts.
    sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string before = ReadBytes(path);
    try {
        Memory::Open(path);
        FAIL() << "a newer memory was opened";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("newer version"), std::string::npos) << e.what();
    }
    // Compares the whole file, so a refused memory may not be changed in any byte, nor moved
    // aside, as the next check shows.
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

// Checked in a child process, which root leaves for the user nobody first
// (root could write the file anyway).
TEST(MemoryFile, AReadOnlyMemoryIsUsedForLookupsWithANotice) {
    TempDir dir;
    const std::string path = dir / "memory.sqlite";
    {
        auto memory = Memory::Open(path);
        memory->AddUnit(UnitOf("Hello", "Hallo"));
    }
    ::chmod(path.c_str(), 0444);
    ::chmod(dir.Path().c_str(), 0555);
    // The memory was closed at the end of the block above, so the child inherits no open
    // connection.
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first: once the user is no longer root, setgid is not allowed
        // any more.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(10);
        std::vector<std::string> notices;
        auto memory = Memory::Open(path, &notices);
        if (notices.size() != 1 || notices[0].find("cannot be written") == std::string::npos)
            _exit(11);
        if (!memory->ReadOnly() || memory->Lookup("Hello", "en", "de").at(0).Target != "Hallo")
            _exit(12);
        // A unit added to a read-only memory is dropped without an exception: the receipt has the
        // id 0 and the size stays at 1. An import throws instead.
        if (memory->AddUnit(UnitOf("New", "Neu")).Id != 0 || memory->Size() != 1)
            _exit(13);
        try {
            memory->Import(path);
            _exit(14);
        } catch (const Error&) {
        }
        _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ::chmod(dir.Path().c_str(), 0755);
    // Tells a child that ended by a signal apart from one that reported a failed check through its
    // exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed: 10 leaving root, 11 the notice, "
                                         "12 the lookup, 13 the write, 14 the import";
}

TEST(MemoryFile, TwoProgramsWriteAtOnce) {
    TempDir dir;
    const std::string path = dir / "memory.sqlite";
    // Creates the file and closes it again before the forks, so the children do not compete to
    // create it and none inherits a connection.
    Memory::Open(path);
    std::vector<pid_t> children;
    for (int p = 0; p < 3; ++p) {
        const pid_t child = fork();
        if (child == 0) {
            int status = 0;
            try {
                auto memory = Memory::Open(path);
                // The text includes the number of the process, so no two children add the same
                // unit: 3 times 150 gives the 450 counted at the end.
                for (int i = 0; i < 150; ++i)
                    memory->AddUnit(UnitOf("Text " + std::to_string(i) + " of " + std::to_string(p),
                                           "Übersetzung " + std::to_string(i)));
            } catch (...) {
                // An exception must not leave the child's block, so it is turned into an exit code
                // that the parent checks.
                status = 1;
            }
            _exit(status);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Memory::Open(path)->Size(), 450);
}

TEST(MemoryFile, DefaultPath) {
    // Sets or removes all three variables before asking, so each line below describes its
    // environment completely. A null pointer stands for a variable that is not set.
    const auto with = [](const char* memory, const char* data, const char* home) {
        const auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("RAVELTO_MEMORY", memory);
        set("XDG_DATA_HOME", data);
        set("HOME", home);
        return DefaultPath();
    };
    const char* memory = getenv("RAVELTO_MEMORY");
    // Copied because a later setenv may invalidate the pointer that getenv returned. Afterwards
    // the pointer only tells whether the variable was set.
    const std::string keptMemory = memory ? memory : "";
    const char* home = getenv("HOME");
    const std::string keptHome = home ? home : "";
    EXPECT_EQ(with("/m/x.sqlite", "/d", "/h"), "/m/x.sqlite");
    // The variable for the memory names the file itself, while the data folder gets
    // Ravelto/memory.sqlite appended. A relative data folder, as in the last case, is passed over
    // in favour of the home folder.
    EXPECT_EQ(with(nullptr, "/d", "/h"), "/d/Ravelto/memory.sqlite");
    EXPECT_EQ(with(nullptr, nullptr, "/h"), "/h/.local/share/Ravelto/memory.sqlite");
    EXPECT_EQ(with(nullptr, "relative", "/h"), "/h/.local/share/Ravelto/memory.sqlite");
    with(memory ? keptMemory.c_str() : nullptr, nullptr, keptHome.c_str());
}

// The window looks up on threads of its own while accepts put units in.
TEST(MemoryLookup, LookupsOnOtherThreadsWhileUnitsArePutIn) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    memory->AddUnit(UnitOf("The first text of all", "Der erste Text von allen"));
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each thread asks without pause for a unit stored before it started, so the answer
            // has to be the same throughout the writing.
            while (!done) {
                const std::vector<Match> matches =
                    memory->Lookup("The first text of all", "en", "de");
                // Counted in an atomic and checked after the join, which keeps the assertions on
                // the main thread.
                if (matches.empty() || matches[0].Score != 100)
                    ++wrong;
            }
        });
    for (int i = 0; i < 300; ++i)
        memory->AddUnit(UnitOf("The text number " + std::to_string(i) + " of all", "Text"));
    // Set after the last unit is stored, so the lookups overlap with all of the writing. The
    // threads must be joined before the flag and the counter go out of scope.
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(memory->Lookup("The text number 299 of all", "en", "de", {75, 1}).at(0).Score, 100);
    // Many stored texts differ from this one by a digit or two: "299" needs one edit and "30" two,
    // both above 90. After the concurrent writing the index must still find the full set.
    EXPECT_EQ(Looked(*memory, "The text number 29 of all", 90),
              Exhaustive(*memory, "The text number 29 of all", 90));
}
