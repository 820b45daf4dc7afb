// The translation memory's figures: bench_memory UNITS.tsv QUERIES.txt FOLDER
// [SIZE...] builds, for each size N, a memory of the first N units (from a
// TMX file, as `memory import` reads one) and reports: import units/s, file
// bytes per unit, the time from opening until the first lookup answers,
// the mean and 95th percentile of a lookup (threshold 75, at most 5) on one
// thread, and the recall against an exhaustive scan that scores every unit
// with the same formula. bench_memory --peak TMX FOLDER imports one file
// and prints the process's peak resident memory.
#include "memory/Match.h"
#include "memory/Memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ravelto::memory;
using Clock = std::chrono::steady_clock;

namespace {

// Keeps fractions of a millisecond, which whole milliseconds would cut from a fast lookup.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Makes text fit for XML element content: "a<b" becomes "a&lt;b", and control characters below
// 0x20, tabs included, are dropped. The cast matters where char is signed: UTF-8 bytes above 0x7F
// would be negative and get dropped as well. Quotes stay as they are, so the result isn't meant
// for attributes.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out;
}

// Writes the first n pairs as English and German segments; n must not exceed the number of units,
// which main checks before the call.
void WriteTmx(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& units, std::size_t n) {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header "
           "srclang=\"en\" "
           "creationtool=\"bench\" creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"x\" "
           "adminlang=\"en\" datatype=\"plaintext\"/><body>\n";
    for (std::size_t i = 0; i < n; ++i)
        out << "<tu><tuv xml:lang=\"en\"><seg>" << Escaped(units[i].first)
            << "</seg></tuv><tuv xml:lang=\"de\"><seg>" << Escaped(units[i].second)
            << "</seg></tuv></tu>\n";
    out << "</body></tmx>\n";
}

// Adds up the database and the two files SQLite may keep beside it in write-ahead mode. The error
// code overload makes a missing file count as zero instead of throwing.
std::uintmax_t FileBytes(const std::string& path) {
    std::uintmax_t bytes = 0;
    for (const char* part : {"", "-wal", "-shm"}) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path + part, error);
        if (!error)
            bytes += size;
    }
    return bytes;
}

// A high-water mark in kilobytes on Linux. It never falls during the process, so a reading taken
// before the work is needed to tell what was already used.
long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    // Tested first, because a normal run without sizes also has four arguments.
    if (argc == 4 && std::string(argv[1]) == "--peak") {
        const std::string path = std::string(argv[3]) + "/peak.sqlite";
        std::filesystem::remove(path);
        const long before = PeakKb();
        const auto start = Clock::now();
        // The opened memory is a temporary that ends with this statement, so letting it go is part
        // of the measured time.
        const ImportCount count = Memory::Open(path)->Import(argv[2]);
        const double seconds = Ms(Clock::now() - start) / 1000;
        std::printf("imported %lld units of %.0f MB in %.1f s (%.0f units/s); peak resident memory "
                    "%.0f MB (%.0f MB before the import)\n",
                    static_cast<long long>(count.Added),
                    static_cast<double>(std::filesystem::file_size(argv[2])) / 1e6, seconds,
                    static_cast<double>(count.Added) / seconds, PeakKb() / 1024.0, before / 1024.0);
        return 0;
    }
    if (argc < 4) {
        std::cerr << "usage: bench_memory UNITS.tsv QUERIES.txt FOLDER [SIZE...]\n"
                     "       bench_memory --peak TMX FOLDER\n";
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> units;
    {
        std::ifstream in(argv[1]);
        std::string line;
        while (std::getline(in, line)) {
            // Splits at the first tab only: a second one stays in the target text. Lines without a
            // tab are skipped.
            const std::size_t tab = line.find('\t');
            if (tab != std::string::npos)
                units.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        }
    }
    std::vector<std::string> queries;
    {
        std::ifstream in(argv[2]);
        std::string line;
        while (std::getline(in, line))
            queries.push_back(line);
    }
    const std::string folder = argv[3];
    std::vector<std::size_t> sizes;
    for (int i = 4; i < argc; ++i)
        sizes.push_back(std::stoul(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000, 300000, 1000000};
    // Used by both the lookups and the exhaustive scan; recall means something only while the two
    // share it.
    const int threshold = 75;
    std::printf("| units | import units/s | bytes per unit | start until the first lookup | lookup "
                "mean | lookup p95 | recall (matches found / by the exhaustive scan) | queries "
                "with a match |\n|---|---|---|---|---|---|---|---|\n");
    for (const std::size_t n : sizes) {
        // The first size beyond the units read ends the run, so sizes belong in ascending order.
        if (n > units.size())
            break;
        const std::string tmx = folder + "/units-" + std::to_string(n) + ".tmx";
        const std::string path = folder + "/memory-" + std::to_string(n) + ".sqlite";
        WriteTmx(tmx, units, n);
        // Clears what an earlier run left under the same name, so that the import starts from
        // nothing.
        for (const char* part : {"", "-wal", "-shm"})
            std::filesystem::remove(path + part);
        auto start = Clock::now();
        std::int64_t added = 0;
        {
            // The inner scope lets go of the memory before the clock stops, the file size is taken
            // and the file is opened again below.
            auto memory = Memory::Open(path);
            added = memory->Import(tmx).Added;
        }
        const double importSeconds = Ms(Clock::now() - start) / 1000;
        const double bytesPerUnit = static_cast<double>(FileBytes(path)) / static_cast<double>(n);
        std::filesystem::remove(tmx);

        // Times opening together with one lookup, so work put off until the first query is counted
        // too.
        start = Clock::now();
        auto memory = Memory::Open(path);
        memory->Lookup(queries[0], "en", "de", {threshold, 5});
        const double startMs = Ms(Clock::now() - start);

        std::vector<double> times;
        std::size_t withMatch = 0;
        // Runs on the memory that has just answered its first lookup, so the cost of starting
        // stays out of the mean and the percentile.
        for (const std::string& query : queries) {
            const auto begin = Clock::now();
            const std::vector<Match> matches = memory->Lookup(query, "en", "de", {threshold, 5});
            times.push_back(Ms(Clock::now() - begin));
            withMatch += !matches.empty();
        }
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        double mean = 0;
        for (const double t : times)
            mean += t;
        mean /= static_cast<double>(times.size());
        // The index is rounded down: 200 queries give 190, the 191st smallest time.
        const double p95 = sorted[sorted.size() * 95 / 100];

        // Recall: every unit an exhaustive scan scores at 75 or more, against
        // those the lookup (without its limit) returns. The scan compares the
        // query with every unit; it bounds each distance by what a score of
        // 75 allows, which changes no score of 75 or more.
        std::vector<std::u32string> sources, loose;
        // Both forms of each source are computed once per size and then only read, so the scan
        // threads share them without a lock.
        sources.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            sources.push_back(Collapsed(units[i].first));
            loose.push_back(Loose(sources.back()));
        }
        std::atomic<std::size_t> next{0}, expected{0}, found{0};
        const auto scan = [&] {
            // The atomic increment hands each query to exactly one thread; a thread that finishes
            // early simply takes the next.
            for (std::size_t q = next++; q < queries.size(); q = next++) {
                const std::u32string text = Collapsed(queries[q]);
                const std::u32string looseText = Loose(text);
                // Keyed by source text and score, as is the set from the lookup, so units with the
                // same source but different translations count once on both sides.
                std::set<std::pair<std::string, int>> all;
                for (std::size_t i = 0; i < n; ++i) {
                    const std::u32string& source = sources[i];
                    int score = 0;
                    if (source == text) {
                        score = 100;
                    } else if (!looseText.empty() && loose[i] == looseText) {
                        score = 99;
                    } else {
                        const std::size_t longer = std::max(text.size(), source.size());
                        const std::size_t most = MostEdits(longer, threshold);
                        const std::size_t d = BoundedDistance(text, source, most);
                        // Integer division rounds down: 3 edits in 20 characters give 1700 / 20 =
                        // 85. The cap keeps 99 and 100 for the cases above: one edit in 200 gives
                        // 99 and becomes 98. A distance beyond the bound leaves the score at 0.
                        if (d <= most && longer > 0)
                            score = std::min(98, static_cast<int>(100 * (longer - d) / longer));
                    }
                    if (score >= threshold)
                        all.emplace(units[i].first, score);
                }
                // The huge limit stands in for none, since the usual 5 would count the cut-off
                // matches as missed. The scan threads make these calls on one shared memory.
                std::set<std::pair<std::string, int>> looked;
                for (const Match& match :
                     memory->Lookup(queries[q], "en", "de", {threshold, 1 << 30}))
                    looked.emplace(match.Source.Source, match.Score);
                std::size_t hit = 0;
                for (const auto& one : all) {
                    // A hit needs the same text with the same score, so a unit returned with
                    // another score counts as missed. Matches the scan doesn't have are ignored,
                    // as this measures recall alone. Setting BENCH_MISSED lists the misses on
                    // stderr, apart from the table.
                    hit += looked.count(one);
                    if (!looked.count(one) && std::getenv("BENCH_MISSED"))
                        std::fprintf(stderr, "missed %d [%s] for [%s]\n", one.second,
                                     one.first.c_str(), queries[q].c_str());
                }
                expected += all.size();
                found += hit;
            }
        };
        std::vector<std::thread> threads;
        // A quarter of the hardware threads: 16 give 4. The minimum of one covers small machines
        // and systems where the number is unknown and reported as 0.
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency() / 4); ++t)
            threads.emplace_back(scan);
        for (std::thread& thread : threads)
            thread.join();
        std::printf(
            "| %zu | %.0f | %.0f | %.0f ms | %.2f ms | %.2f ms | %zu / %zu | %zu of %zu |\n", n,
            static_cast<double>(added) / importSeconds, bytesPerUnit, startMs, mean, p95,
            found.load(), expected.load(), withMatch, queries.size());
        // Shows each row as soon as its size is done, even when the output goes to a pipe or a
        // file.
        std::fflush(stdout);
    }
    return 0;
}
