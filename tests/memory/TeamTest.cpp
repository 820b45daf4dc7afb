// The team's memory against a real PostgreSQL server that each test starts
// in a folder of its own (a Unix socket there, no TCP) and stops at its end.
#include "memory/Team.h"
#include "engine/Errors.h"
#include "memory/Memory.h"
#include "tests/cli/CliSupport.h"
#include "tests/memory/PgServer.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace ravelto::memory {
namespace {

using ravelto::testing::Server;

class TeamTest : public ::testing::Test {
protected:
    Server server;
    std::string Replica(const std::string& name) { return server.Dir() + "/" + name + ".sqlite"; }
    std::unique_ptr<Memory> Client(const std::string& name,
                                   std::vector<std::string>* notices = nullptr) {
        return Team::Open(server.Address(), Replica(name), notices);
    }
    static Unit Made(std::string source, std::string target) {
        Unit unit;
        unit.SourceLanguage = "en";
        unit.TargetLanguage = "de";
        unit.Source = std::move(source);
        unit.Target = std::move(target);
        return unit;
    }
    static std::vector<Unit> Many(int count, const std::string& prefix) {
        std::vector<Unit> units;
        for (int i = 0; i < count; ++i)
            units.push_back(Made(prefix + " sentence " + std::to_string(i),
                                 prefix + " Satz " + std::to_string(i)));
        return units;
    }
};

TEST_F(TeamTest, twoClientsAcceptingAtOnce_bothKeptAndEachSeesTheOther) {
    auto a = Client("a");
    auto b = Client("b");
    std::thread first([&] { a->AddUnit(Made("Save the page", "Seite speichern")); });
    std::thread second([&] { b->AddUnit(Made("Save the page", "Die Seite sichern")); });
    first.join();
    second.join();
    EXPECT_EQ(server.Value("SELECT count(*) FROM ravelto_units"), "2");
    for (Memory* memory : {a.get(), b.get()}) {
        TeamOf(*memory)->Sync();
        const ExactTargets found = memory->ExactTarget("Save the page", "en", "de");
        ASSERT_EQ(found.Targets.size(), 2u);
        EXPECT_NE(std::find(found.Targets.begin(), found.Targets.end(), "Seite speichern"),
                  found.Targets.end());
        EXPECT_NE(std::find(found.Targets.begin(), found.Targets.end(), "Die Seite sichern"),
                  found.Targets.end());
    }
    // The pull that brought the other's unit brings nothing again.
    EXPECT_EQ(TeamOf(*a)->Sync().Pulled, 0);
}

TEST_F(TeamTest, twoTranslationsOfOneSource_theNewerFirstInBothReplicas) {
    auto a = Client("a");
    auto b = Client("b");
    a->AddUnit(Made("Print", "Drucken"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the memory counts seconds
    b->AddUnit(Made("Print", "Ausdrucken"));
    for (Memory* memory : {a.get(), b.get()}) {
        TeamOf(*memory)->Sync();
        EXPECT_EQ(memory->ExactTarget("Print", "en", "de").Targets,
                  (std::vector<std::string>{"Ausdrucken", "Drucken"}));
    }
}

TEST_F(TeamTest, syncingEveryHalfSecond_theOthersUnitArrivesWithoutAsking) {
    auto a = Client("a");
    auto b = Client("b");
    TeamOf(*b)->SyncEvery(std::chrono::milliseconds(500));
    a->AddUnit(Made("Accepted in one window", "In einem Fenster angenommen"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (b->ExactTarget("Accepted in one window", "en", "de").Targets.empty() &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(b->ExactTarget("Accepted in one window", "en", "de").Targets,
              std::vector<std::string>{"In einem Fenster angenommen"});
}

TEST_F(TeamTest, serverStopped_unitsQueuedAndSentOnceAfterTheRestart) {
    auto a = Client("a");
    a->AddUnit(Made("Before", "Vorher"));
    server.Stop();
    a->AddUnits(Many(50, "offline"));
    EXPECT_EQ(a->Lookup("offline sentence 7", "en", "de").at(0).Target, "offline Satz 7");
    const std::vector<std::string> told = TeamOf(*a)->TakeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("is not reachable"), std::string::npos);
    EXPECT_EQ(told[0].find("secret"), std::string::npos);
    a->AddUnit(Made("Still offline", "Immer noch offline"));
    EXPECT_EQ(TeamOf(*a)->Sync().Queued, 51);
    EXPECT_TRUE(TeamOf(*a)->TakeNotices().empty()) << "said once";
    server.Start();
    const SyncCount sent = TeamOf(*a)->Sync();
    EXPECT_TRUE(sent.Reached);
    EXPECT_EQ(sent.Pushed, 51);
    EXPECT_EQ(sent.Queued, 0);
    EXPECT_EQ(TeamOf(*a)->Sync().Pushed, 0);
    a.reset();
    auto again = Client("a");
    EXPECT_EQ(TeamOf(*again)->Sync().Pushed, 0);
    EXPECT_EQ(server.Value("SELECT count(*) FROM ravelto_units"), "52");
    auto b = Client("b");
    EXPECT_EQ(b->Size(), 52);
}

TEST_F(TeamTest, killedDuringAPush_theServerHasEachUnitOnce) {
    {
        auto warm = Client("a"); // the schema, before the child races for it
    }
    const pid_t child = fork();
    if (child == 0) {
        auto a = Client("a");
        a->AddUnits(Many(30000, "killed"));
        _exit(0);
    }
    // Killed once its units are queued, while it sends them.
    const std::string queued = Replica("a");
    for (int i = 0; i < 2000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (server.Value("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query "
                         "LIKE 'INSERT INTO ravelto_units%'") != "0")
            break;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the client ended before it was killed";
    auto a = Client("a");
    TeamOf(*a)->Sync();
    EXPECT_EQ(server.Value("SELECT count(*) FROM ravelto_units"), "30000");
    EXPECT_EQ(server.Value("SELECT count(DISTINCT source) FROM ravelto_units"), "30000");
    EXPECT_EQ(TeamOf(*a)->Sync().Queued, 0);
}

TEST_F(TeamTest, importOf100kUnits_oneTransactionAndPulledByAnother) {
    const std::string po = server.Dir() + "/big.po";
    {
        std::ofstream out(po);
        out << "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; "
               "charset=UTF-8\\n\"\n";
        for (int i = 0; i < 100000; ++i)
            out << "\nmsgid \"Imported text number " << i << "\"\nmsgstr \"Eingelesener Text " << i
                << "\"\n";
    }
    auto a = Client("a");
    const ImportCount count = TeamOf(*a)->Import(po, {"en", ""});
    EXPECT_EQ(count.Added, 100000);
    EXPECT_EQ(server.Value("SELECT count(*) FROM ravelto_units"), "100000");
    // One transaction: every change number of the file in one run.
    EXPECT_EQ(server.Value("SELECT max(change) - min(change) + 1 FROM ravelto_units"), "100000");
    auto b = Client("b");
    EXPECT_EQ(b->Size(), 100000);
    EXPECT_EQ(b->Lookup("Imported text number 99999", "en", "de").at(0).Target,
              "Eingelesener Text 99999");
}

TEST_F(TeamTest, refusedConnectionAndNewerSchema_clearMessagesWithoutThePassword) {
    struct Case {
        std::string Address, Says;
    };
    for (const Case& c : {Case{server.Address("wrong"), "password authentication failed"},
                          Case{server.Address("secret", "nosuch"), "\"nosuch\" does not exist"}}) {
        try {
            Team::Open(c.Address, Replica("a"));
            ADD_FAILURE() << c.Address << " opened";
        } catch (const Error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("refuses the connection"), std::string::npos) << what;
            EXPECT_NE(what.find(c.Says), std::string::npos) << what;
            EXPECT_NE(what.find("postgresql://ravelto@/"), std::string::npos) << what;
            EXPECT_EQ(what.find("secret"), std::string::npos) << what;
            EXPECT_EQ(what.find("wrong"), std::string::npos) << what;
        }
    }
    Client("a");
    server.Value("UPDATE ravelto_meta SET value = '99' WHERE key = 'schema' RETURNING 1");
    try {
        Client("b");
        ADD_FAILURE() << "a newer schema was taken";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("newer version of Ravelto (its version 99; this one "
                                             "knows 1)"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(server.Value("SELECT value FROM ravelto_meta WHERE key = 'schema'"), "99");
}

TEST_F(TeamTest, sqlShapedTexts_storedAndFoundAsText) {
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"'; DROP TABLE ravelto_units; --", "\"; DROP TABLE ravelto_meta; --"},
        {"Robert'); DELETE FROM ravelto_units WHERE ('1'='1", "{\"a\",NULL}\\"},
        {"$1 and $2::text", "100% \\' \\\" done"},
    };
    auto a = Client("a");
    for (const auto& [source, target] : texts)
        a->AddUnit(Made(source, target));
    auto b = Client("b");
    for (const auto& [source, target] : texts) {
        const ExactTargets found = b->ExactTarget(source, "en", "de");
        ASSERT_EQ(found.Targets.size(), 1u) << source;
        EXPECT_EQ(found.Targets[0], target);
    }
    EXPECT_EQ(server.Value("SELECT count(*) FROM ravelto_units"), "3");
    EXPECT_EQ(server.Value("SELECT value FROM ravelto_meta WHERE key = 'schema'"), "1");
}

TEST_F(TeamTest, commandLine_importSyncAndStatsOfATeamMemory) {
    const std::string po = server.Dir() + "/two.po";
    std::ofstream(po)
        << "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; "
           "charset=UTF-8\\n\"\n\nmsgid \"Open\"\nmsgstr \"\u00d6ffnen\"\n\nmsgid "
           "\"Close\"\nmsgstr \"Schlie\u00dfen\"\n";
    const auto as = [&](const std::string& client) {
        return std::string(EnglishEnvironment) + " XDG_DATA_HOME=" + server.Dir() + "/" + client;
    };
    const std::string address = server.Address();
    Result run = RunCli({"memory", "import", "--source-lang", "en", po, "--memory", address}, {},
                        {}, as("a"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, po + ": 2 units added, 0 known already\n");
    // The address may come from RAVELTO_MEMORY as well.
    run = RunCli({"memory", "sync"}, {}, {}, as("b") + " RAVELTO_MEMORY=" + Quoted(address));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2 units pulled from the team memory, 0 sent to it, 0 waiting to be sent\n");
    run = RunCli({"memory", "stats", "--memory", address}, {}, {}, as("b"));
    EXPECT_EQ(run.out, "server\ten\tde\t2\nreplica\ten\tde\t2\nqueued\t0\n") << run.err;
    run = RunCli({"memory", "lookup", "--source-lang", "en", "--target-lang", "de", "Close",
                  "--memory", address},
                 {}, {}, as("b"));
    EXPECT_EQ(run.out, "100\tClose\tSchlie\u00dfen\n") << run.err;

    run = RunCli({"memory", "stats", "--memory", server.Address("wrong")}, {}, {}, as("b"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("refuses the connection: password authentication failed"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("wrong"), std::string::npos) << run.err;
    // Whoever opens the memory by its address gets the replica.
    setenv("XDG_DATA_HOME", (server.Dir() + "/c").c_str(), 1);
    std::unique_ptr<Memory> opened = Memory::Open(address);
    ASSERT_NE(TeamOf(*opened), nullptr);
    EXPECT_EQ(opened->Path(), server.Dir() + "/c/Ravelto/memory.sqlite");
    EXPECT_EQ(opened->Size(), 2);
    run = RunCli({"memory", "sync", "--memory", server.Dir() + "/file.sqlite"}, {}, {}, as("b"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("needs a team's memory"), std::string::npos) << run.err;
}

TEST(TeamAddress, shownWithoutPassword) {
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://ann:s3cret@db.example/tm", "postgresql://ann@db.example/tm"},
        {"postgresql://ann@db.example/tm", "postgresql://ann@db.example/tm"},
        {"postgres://db.example:5433/tm", "postgres://db.example:5433/tm"},
        {"postgresql://ann:p%40ss@/tm?host=/run/pg", "postgresql://ann@/tm?host=/run/pg"},
        {"postgresql:///tm?user=ann&password=s3cret&sslmode=require",
         "postgresql:///tm?user=ann&password=&sslmode=require"},
    };
    for (const auto& [address, shown] : cases)
        EXPECT_EQ(ShownAddress(address), shown) << address;
}

} // namespace
} // namespace ravelto::memory
