// Writes one generated benchmark page.
//
//   bench_genpage MEGABYTES FILE
#include "bench/PageGenerator.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_genpage MEGABYTES FILE\n";
        return 2;
    }
    std::string const page = ravelto::bench::GeneratePage(std::stoul(argv[1]) * 1000 * 1000);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    // A file that couldn't be opened leaves the stream failed, the write then does nothing, and
    // the exit code tells the calling script.
    return out ? 0 : 1;
}
