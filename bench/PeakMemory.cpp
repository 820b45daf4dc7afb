// Loads one document as the main window does and prints the process's peak
// resident memory next to the document's size. Run once per page by bench/run,
// each in a fresh process so that the peak belongs to that load alone.
//
//   bench_peak FILE
#include "engine/Scanner.h"

#include <filesystem>
#include <iostream>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bench_peak FILE\n";
        return 2;
    }
    ravelto::Document doc;
    ravelto::ExtractStats const stats = ravelto::LoadDocument(doc, argv[1]);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::cout << "size_bytes=" << std::filesystem::file_size(argv[1])
              << " peak_kb=" << usage.ru_maxrss << " items=" << stats.Items
              << " lines=" << doc.LineBuffer.size() << '\n';
    return 0;
}
