// Load and save of real and generated pages, next to the floors of reading the
// same file and splitting it into lines, or finding its tags. Run by bench/run; not a test.
//
//   bench_engine [--sizes=1,10,100] [--nul-sizes=1,2,4,8] [--page=PATH]...
//                [benchmark flags]
//
// --nul-sizes: pages of that many MB of NUL bytes, which end texts: one run
// between two paragraphs (nul-run), one inside a pre element (nul-pre), and
// a text whose every third byte is a NUL (nul-text); 0 for none.
#include "bench/PageGenerator.h"
#include "engine/Lines.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace ravelto;

namespace {

// A page on disk and its length in bytes. Name ends up in the benchmark's name, and Size turns
// iterations into bytes per second.
struct Page {
    std::string Name;
    std::string Path;
    std::int64_t Size = 0;
};

// Reads the file anew in each iteration, so the figure includes the read as well as the split. The
// vector starts empty each time, which makes its growth part of the floor too.
void Floor(benchmark::State& state, const Page& page) {
    for (auto _ : state) {
        const std::string bytes = ReadFileBytes(page.Path);
        std::vector<LineSpan> lines;
        ForEachLine(bytes, [&](std::size_t begin, std::size_t end) {
            lines.push_back({begin, end});
        });
        // Marks the result as used, so that the optimizer can't drop the work that built it.
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(state.iterations() * page.Size);
}

// The floor of a scan: reading the page and finding the "<" and ">" of
// every tag over the whole buffer, which no scanner can do without.
void ScanFloor(benchmark::State& state, const Page& page) {
    // Declared outside the loop because the counter is set after it; the last iteration's count is
    // the one reported.
    std::size_t tags = 0;
    for (auto _ : state) {
        const std::string bytes = ReadFileBytes(page.Path);
        const char* at = bytes.data();
        const char* const end = at + bytes.size();
        // Without this reset the count would grow with the number of iterations.
        tags = 0;
        while (at < end) {
            // memchr is given a length, so NUL bytes in the page don't stop it. For "<p>a</p>" it
            // finds 0 and 2, goes on at 3, finds 4 and 7, and ends at 8 with two tags. A "<" with
            // no ">" after it ends the search uncounted.
            const void* open = std::memchr(at, '<', static_cast<std::size_t>(end - at));
            if (!open)
                break;
            const char* o = static_cast<const char*>(open) + 1;
            const void* close = std::memchr(o, '>', static_cast<std::size_t>(end - o));
            if (!close)
                break;
            ++tags;
            at = static_cast<const char*>(close) + 1;
        }
        benchmark::DoNotOptimize(tags);
    }
    state.SetBytesProcessed(state.iterations() * page.Size);
    state.counters["tags"] = static_cast<double>(tags);
}

void Load(benchmark::State& state, const Page& page) {
    std::size_t items = 0;
    for (auto _ : state) {
        // Made and destroyed inside the iteration, so a load starts from an empty document and the
        // time includes freeing it.
        Document doc;
        items = LoadDocument(doc, page.Path).Items;
        benchmark::DoNotOptimize(doc.TextItems.data());
    }
    state.SetBytesProcessed(state.iterations() * page.Size);
    state.counters["items"] = static_cast<double>(items);
}

// The three steps of a load one by one, to see where its time goes.
void Read(benchmark::State& state, const Page& page) {
    for (auto _ : state) {
        Document doc;
        ReadLines(doc, page.Path);
        benchmark::DoNotOptimize(doc.LineBuffer.data());
    }
    state.SetBytesProcessed(state.iterations() * page.Size);
}

// PrepareLines works on the document in place, so each iteration needs one that has been read but
// not prepared. The page is read once, and the copy is made while the timer is paused.
void Prepare(benchmark::State& state, const Page& page) {
    Document read;
    ReadLines(read, page.Path);
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = read;
        state.ResumeTiming();
        PrepareLines(doc);
        benchmark::DoNotOptimize(doc.LineBuffer.data());
    }
    state.SetBytesProcessed(state.iterations() * page.Size);
}

// Like Prepare, but starts from a document that has passed both earlier steps, which must run in
// this order.
void Extract(benchmark::State& state, const Page& page) {
    Document prepared;
    ReadLines(prepared, page.Path);
    PrepareLines(prepared);
    for (auto _ : state) {
        state.PauseTiming();
        // On the heap, so that it can be freed at a chosen point: the reset below runs with the
        // timer paused and keeps the destructor out of the figure.
        auto doc = std::make_unique<Document>(prepared);
        state.ResumeTiming();
        ExtractItems(*doc);
        benchmark::DoNotOptimize(doc->TextItems.data());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * page.Size);
}

// The load happens once, before the timed loop. The rate is counted in bytes of the page on disk,
// not of the string produced, so it compares directly with the other benchmarks.
void SaveBytes(benchmark::State& state, const Page& page) {
    Document doc;
    LoadDocument(doc, page.Path);
    for (auto _ : state) {
        std::string bytes = SaveToBytes(doc);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * page.Size);
}

void SaveFile(benchmark::State& state, const Page& page, const std::string& target) {
    Document doc;
    LoadDocument(doc, page.Path);
    // Save writes to this copy, never to the page itself, and finds an existing file from the
    // first iteration on.
    fs::copy_file(page.Path, target, fs::copy_options::overwrite_existing);
    for (auto _ : state) {
        Save(doc, target);
    }
    state.SetBytesProcessed(state.iterations() * page.Size);
    fs::remove(target);
}

// Splits at commas: "1,10" gives "1" and leaves "10", which has no comma, so it is taken whole and
// the list becomes empty. An empty list gives no sizes; an item that isn't a number makes
// std::stoul throw.
std::vector<std::size_t> ParseSizes(std::string_view list) {
    std::vector<std::size_t> sizes;
    while (!list.empty()) {
        std::size_t const comma = list.find(',');
        sizes.push_back(std::stoul(std::string(list.substr(0, comma))));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return sizes;
}

Page WriteGeneratedPage(const fs::path& folder, std::size_t megabytes) {
    Page page;
    page.Name = "generated-" + std::to_string(megabytes) + "MB";
    page.Path = (folder / (page.Name + ".html")).string();
    std::string const bytes = ravelto::bench::GeneratePage(megabytes * 1000 * 1000);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a benchmark reads it.
    std::ofstream(page.Path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
    // The real length, which can exceed the megabytes asked for; rates must count the bytes
    // actually read.
    page.Size = std::ssize(bytes);
    return page;
}

// A page of about megabytes MB, most of it NUL bytes, in one of the shapes
// above.
Page WriteNulPage(const fs::path& folder, std::string_view shape, std::size_t megabytes) {
    Page page;
    page.Name = std::string(shape) + "-" + std::to_string(megabytes) + "MB";
    page.Path = (folder / (page.Name + ".html")).string();
    const std::size_t size = megabytes * 1000 * 1000;
    std::string bytes = "<html><body>";
    // The last shape appends three bytes at a time with an explicit length, as a plain C string
    // would end before its NUL. With 15 bytes of markup in front, a size of 1,000,000 takes
    // 333,329 rounds and stops at 1,000,002.
    if (shape == "nul-run")
        bytes += "<p>First</p>" + std::string(size, '\0') + "<p>Last</p>";
    else if (shape == "nul-pre")
        bytes += "<pre>First" + std::string(size, '\0') + "</pre><p>Last</p>";
    else
        for (bytes += "<p>"; bytes.size() < size;)
            bytes.append("ab\0", 3);
    bytes += "</body></html>\n";
    std::ofstream(page.Path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
    page.Size = std::ssize(bytes);
    return page;
}

// file_size throws when the file can't be examined, so main checks that the path exists first.
Page ExistingPage(const std::string& path) {
    return {fs::path(path).filename().string(), path,
            static_cast<std::int64_t>(fs::file_size(path))};
}

void Register(const Page& page, const fs::path& folder) {
    // Gives names such as "Load/generated-10MB", which a benchmark filter can select. Real time is
    // used because waiting for the disk counts here, and CPU time would leave it out.
    auto const add = [&](const char* what, auto function) {
        benchmark::RegisterBenchmark((std::string(what) + "/" + page.Name).c_str(), function, page)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    add("Floor", Floor);
    add("ScanFloor", ScanFloor);
    add("Load", Load);
    add("Read", Read);
    add("Prepare", Prepare);
    add("Extract", Extract);
    add("SaveToBytes", SaveBytes);
    // SaveFile takes a target as well, so it can't go through add. The target lies in the
    // temporary folder, also for a page given with --page.
    std::string const target = (folder / ("saved-" + page.Name + ".html")).string();
    benchmark::RegisterBenchmark(("Save/" + page.Name).c_str(), SaveFile, page, target)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the loop below: it takes the library's own flags out of argv, and what is
    // left is either known here or an error.
    benchmark::Initialize(&argc, argv);
    std::vector<std::size_t> sizes = {1, 10, 100};
    std::vector<std::size_t> nulSizes = {1, 2, 4, 8};
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string_view const arg = argv[i];
        if (arg.starts_with("--sizes=")) {
            // Replaces the default sizes rather than adding to them; 8 is the length of
            // "--sizes=".
            sizes = ParseSizes(arg.substr(8));
        } else if (arg.starts_with("--nul-sizes=")) {
            nulSizes = ParseSizes(arg.substr(12));
        } else if (arg.starts_with("--page=")) {
            paths.emplace_back(arg.substr(7));
        } else {
            std::cerr << "unknown argument: " << arg << '\n';
            return 2;
        }
    }
    // The process id keeps the files of two runs at the same time apart.
    fs::path const folder =
        fs::temp_directory_path() / ("ravelto-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);

    std::vector<Page> pages;
    for (const std::string& path : paths) {
        if (fs::exists(path)) {
            pages.push_back(ExistingPage(path));
        } else {
            std::cerr << "skipped, not found: " << path << '\n';
        }
    }
    for (std::size_t megabytes : sizes) {
        pages.push_back(WriteGeneratedPage(folder, megabytes));
    }
    // Three shapes in four default sizes make twelve pages. Zero is skipped, which is how
    // --nul-sizes=0 turns them off.
    for (const char* shape : {"nul-run", "nul-pre", "nul-text"})
        for (std::size_t megabytes : nulSizes)
            if (megabytes > 0)
                pages.push_back(WriteNulPage(folder, shape, megabytes));
    for (const Page& page : pages) {
        Register(page, folder);
    }
    // Registering only recorded the benchmarks; they read their pages now, so the folder must stay
    // until this returns.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
