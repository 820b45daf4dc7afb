// The team's memory on a PostgreSQL server of its own (started in a
// temporary folder, as the tests do): bench_team UNITS.tsv QUERIES.txt [N]
// (N default 100000) reports
//  - one client adding N units (sent to the server as it adds them), units/s;
//  - a second client's first pull of the N units, units/s;
//  - ten clients each adding 1,000 units at once, one AddUnit each: the
//    time, whether the server holds all 10,000 once, whether every replica
//    holds them after one pull;
//  - the replica's lookup (threshold 75, at most 5) against pg_trgm on the
//    server (source % $1 ordered by similarity(), at most 5) on the same
//    units and queries: mean, 95th percentile, queries with a match.
#include "memory/Memory.h"
#include "memory/Team.h"
#include "tests/memory/PgServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace ravelto::memory;
using Clock = std::chrono::steady_clock;

namespace {

// Counts in double, so the fraction survives: a lookup of 2.5 ms gives 0.0025, which the callers
// multiply by 1000.
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// What one side of the lookup comparison measured: a time in milliseconds per query, the number of
// queries that found something, and the sum of the matches they found.
struct Times {
    std::vector<double> Ms;
    int WithMatch = 0;
    std::size_t Found = 0;
    double Mean() const {
        double sum = 0;
        for (double m : Ms)
            sum += m;
        return Ms.empty() ? 0 : sum / static_cast<double>(Ms.size());
    }
    // Sorts the samples in place, so the order of the queries is lost afterwards. The index stays
    // below the size: 200 samples read index 190, a single sample reads index 0.
    double P95() {
        std::sort(Ms.begin(), Ms.end());
        return Ms.empty() ? 0 : Ms[Ms.size() * 95 / 100];
    }
};

// Client and number together make the source text unique, so ten clients with 1,000 numbers give
// 10,000 different units. The count by LIKE in main depends on the leading word.
Unit Teammate(int client, int number) {
    Unit unit;
    unit.SourceLanguage = "en";
    unit.TargetLanguage = "de";
    unit.Source = "Teammate " + std::to_string(client) + " text " + std::to_string(number);
    unit.Target = "Teamkollege " + std::to_string(client) + " Text " + std::to_string(number);
    return unit;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bench_team UNITS.tsv QUERIES.txt [N]\n";
        return 2;
    }
    const std::size_t n = argc > 3 ? std::stoul(argv[3]) : 100000;
    std::vector<Unit> units;
    {
        std::ifstream in(argv[1]);
        std::string line;
        // The size is tested before a line is read, so n limits the units kept; lines without a
        // tab do not count towards it.
        while (units.size() < n && std::getline(in, line)) {
            const auto tab = line.find('\t');
            if (tab == std::string::npos)
                continue;
            Unit unit;
            unit.SourceLanguage = "en";
            unit.TargetLanguage = "de";
            unit.Source = line.substr(0, tab);
            // Splits at the first tab; a further tab stays part of the target.
            unit.Target = line.substr(tab + 1);
            units.push_back(std::move(unit));
        }
    }
    std::vector<std::string> queries;
    {
        std::ifstream in(argv[2]);
        std::string line;
        while (std::getline(in, line))
            queries.push_back(line);
    }
    // Declared before the memories that connect to it, so it is destroyed after them.
    ravelto::testing::Server server;
    const std::string address = server.Address();
    const auto replica = [&](const std::string& name) {
        return server.Dir() + "/" + name + ".sqlite";
    };

    auto a = Team::Open(address, replica("a"));
    auto start = Clock::now();
    // Batches of 10,000, the last one shorter: 25,000 units go as 10,000, 10,000 and 5,000. The
    // min keeps the end iterator inside the vector.
    for (std::size_t at = 0; at < units.size(); at += 10000)
        a->AddUnits(std::vector<Unit>(
            units.begin() + static_cast<std::ptrdiff_t>(at),
            units.begin() + static_cast<std::ptrdiff_t>(std::min(at + 10000, units.size()))));
    // Read before the count query, so that query is not part of the measured time.
    const double added = Seconds(Clock::now() - start);
    const std::string onServer = server.Value("SELECT count(*) FROM ravelto_units");
    std::printf("add and send: %zu units (%s on the server) in %.2f s, %.0f units/s\n",
                units.size(), onServer.c_str(), added, static_cast<double>(units.size()) / added);

    start = Clock::now();
    // The replica file is new, and Size is read below without a Sync in between, so the units have
    // to arrive within Open.
    auto b = Team::Open(address, replica("b"));
    const double pulled = Seconds(Clock::now() - start);
    std::printf("first pull: %lld units in %.2f s, %.0f units/s\n",
                static_cast<long long>(b->Size()), pulled, static_cast<double>(b->Size()) / pulled);

    {
        std::vector<std::unique_ptr<Memory>> clients;
        for (int c = 0; c < 10; ++c)
            clients.push_back(Team::Open(address, replica("c" + std::to_string(c))));
        // Taken once all ten clients are open and before the clock starts; the difference to the
        // later count is what the threads added.
        const long long before = std::stoll(server.Value("SELECT count(*) FROM ravelto_units"));
        start = Clock::now();
        std::vector<std::thread> threads;
        // The client's number is captured by value because the loop changes it while the thread
        // runs. Each thread works on its own client, and the captured references stay valid
        // because all threads are joined below.
        for (int c = 0; c < 10; ++c)
            threads.emplace_back([&, c] {
                for (int i = 0; i < 1000; ++i)
                    clients[static_cast<std::size_t>(c)]->AddUnit(Teammate(c, i));
            });
        for (std::thread& t : threads)
            t.join();
        // Read after the last join, so the slowest client decides the time.
        const double ten = Seconds(Clock::now() - start);
        const long long after = std::stoll(server.Value("SELECT count(*) FROM ravelto_units"));
        const std::string distinct = server.Value(
            "SELECT count(DISTINCT id) FROM ravelto_units WHERE source LIKE 'Teammate %'");
        int complete = 0;
        for (auto& client : clients) {
            TeamOf(*client)->Sync();
            // Compared with the whole table, so a replica is complete only with the earlier units
            // as well as those of the other nine clients.
            complete += client->Size() == after ? 1 : 0;
        }
        std::printf("ten clients x 1000 units at once: %.2f s (%.0f units/s); server +%lld units, "
                    "%s distinct ids; %d of 10 replicas complete after one pull\n",
                    ten, 10000 / ten, after - before, distinct.c_str(), complete);
    }

    // The lookups: the replica of b, brought up to date, and the server.
    TeamOf(*b)->Sync();
    // Runs before the first lookup's clock starts, so its cost stays out of the local times.
    b->Prepare();
    Times local, trigram;
    for (const std::string& query : queries) {
        const auto t0 = Clock::now();
        const std::vector<Match> found = b->Lookup(query, "en", "de", {75, 5});
        local.Ms.push_back(Seconds(Clock::now() - t0) * 1000);
        local.WithMatch += found.empty() ? 0 : 1;
        local.Found += found.size();
    }
    PGconn* db = PQconnectdb(address.c_str());
    // Prepared once outside the timing, so the loop measures execution alone. The null type list
    // lets the server infer the type of $1, and the result is freed at once.
    PQclear(PQprepare(db, "near",
                      "SELECT source, target, similarity(source, $1) FROM ravelto_units WHERE "
                      "source % $1 ORDER BY similarity(source, $1) DESC LIMIT 5",
                      1, nullptr));
    for (const std::string& query : queries) {
        const char* values[] = {query.c_str()};
        const auto t0 = Clock::now();
        // Null lengths and formats mean a text parameter ending in a zero byte, and the last 0
        // asks for text results. The call returns when the whole result has arrived, so the time
        // includes the transfer.
        PGresult* result = PQexecPrepared(db, "near", 1, values, nullptr, nullptr, 0);
        trigram.Ms.push_back(Seconds(Clock::now() - t0) * 1000);
        // A failed query counts as one without a match; its time is kept all the same.
        const int rows = PQresultStatus(result) == PGRES_TUPLES_OK ? PQntuples(result) : 0;
        trigram.WithMatch += rows > 0 ? 1 : 0;
        trigram.Found += static_cast<std::size_t>(rows);
        PQclear(result);
    }
    PQfinish(db);
    std::printf("| lookup over %lld units | mean | p95 | queries with a match | matches |\n",
                static_cast<long long>(b->Size()));
    std::printf("| replica (score 75+) | %.2f ms | %.2f ms | %d of %zu | %zu |\n", local.Mean(),
                local.P95(), local.WithMatch, queries.size(), local.Found);
    // The 0.3 is pg_trgm's default threshold for the % operator; the query sets none of its own.
    std::printf("| pg_trgm (similarity 0.3+) | %.2f ms | %.2f ms | %d of %zu | %zu |\n",
                trigram.Mean(), trigram.P95(), trigram.WithMatch, queries.size(), trigram.Found);
    return 0;
}
