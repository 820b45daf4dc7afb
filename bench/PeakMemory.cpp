// Loads one document as the main window does and prints the process's peak
// resident memory next to the document's size. Run once per page by bench/run,
// each in a fresh process so that the peak belongs to that load alone.
//
//   bench_peak FILE
#include "engine/Scanner.h"

#include <deque>
#include <filesystem>
#include <iostream>
#include <string>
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
    // What the items keep besides their records: the copies of the texts
    // that cleaning changed and of the rows that show neither text nor value.
    const auto held = [](const std::deque<std::string>& texts) {
        std::size_t bytes = 0;
        for (const std::string& text : texts)
            bytes += sizeof(std::string) + (text.capacity() > 15 ? text.capacity() + 1 : 0);
        return bytes;
    };
    std::cout << "size_bytes=" << std::filesystem::file_size(argv[1])
              << " peak_kb=" << usage.ru_maxrss << " items=" << stats.Items
              << " lines=" << doc.LineBuffer.size()
              << " record_bytes=" << sizeof(ravelto::TTextItem)
              << " loaded_copies=" << doc.LoadedTexts.size()
              << " loaded_bytes=" << held(doc.LoadedTexts) << " extras=" << doc.Extras.size()
              << " row_copies=" << doc.DisplayCopies.size()
              << " row_bytes=" << held(doc.DisplayCopies) << '\n';
    return 0;
}
