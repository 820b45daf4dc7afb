// The PO reader on any bytes: it reads them or refuses them with the file
// (and line where the library or the reader knows it), and never crashes,
// leaks or loops.
//
// The input is the file; the library reads files by name only, so the
// target hands it a memory file. Of a file it reads, the target checks that
// no translation holds a control character, that every place's text has a
// translation entry, and that the file the export would write of those
// places (WritePoFile) reads back with the same pages, numbers and texts.
// Left out of that check are places the export never writes: a page whose
// path holds a blank or a colon, a reference without a number or one
// beyond what gettext writes (a signed long), and texts
// with a carriage return (no page gives one: the scanner splits texts at
// line breaks).
#include "FuzzSupport.h"
#include "exchange/Po.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace ravelto;

namespace {

// A file in memory, reached by a path, that each input overwrites.
struct MemoryFile {
    explicit MemoryFile(const char* name) : Fd(memfd_create(name, 0)) {
        if (Fd < 0)
            fuzz::Fail("memfd_create failed", name);
        Path = "/proc/self/fd/" + std::to_string(Fd);
    }
    void Fill(std::string_view bytes) const {
        if (ftruncate(Fd, 0) != 0 ||
            pwrite(Fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            fuzz::Fail("cannot write the memory file", Path);
    }
    int Fd;
    std::string Path;
};

fuzz::Places PlacesOf(const ExchangeContent& content) {
    fuzz::Places places;
    for (const ExchangeFilePage& page : content.Pages)
        for (const ExchangeUnit& unit : page.Units)
            places.emplace(page.Path, unit.Number, unit.Source);
    return places;
}

bool Exported(const std::string& page, const ExchangeUnit& unit) {
    // gettext writes a reference's number as a signed long.
    return unit.Number > 0 &&
           unit.Number <= static_cast<std::size_t>(std::numeric_limits<long>::max()) &&
           page.find_first_of(" \t\n\r\f\v:") == std::string::npos &&
           unit.Source.find('\r') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile input("fuzz-po");
    static const MemoryFile output("fuzz-po-written");
    input.Fill(std::string_view(reinterpret_cast<const char*>(data), size));
    ExchangeContent content;
    if (!fuzz::ReadOrRefuse([&] { return ReadPoFile(input.Path, true); }, input.Path, content))
        return 0;
    fuzz::CheckRead(content);

    std::vector<ExchangePage> pages;
    fuzz::Places written;
    for (const ExchangeFilePage& page : content.Pages) {
        ExchangePage out{page.Path, {}};
        for (const ExchangeUnit& unit : page.Units) {
            if (!content.Texts.count(unit.Source))
                fuzz::Fail("a place's text has no translation entry", fuzz::Quoted(unit.Source));
            if (!Exported(page.Path, unit))
                continue;
            out.Items.push_back({unit.Number, unit.Source, false, false, false});
            written.emplace(page.Path, unit.Number, unit.Source);
        }
        if (!out.Items.empty())
            pages.push_back(std::move(out));
    }
    if (!WritePoFile(pages, "de", output.Path))
        fuzz::Fail("WritePoFile failed", output.Path);
    ExchangeContent again;
    fuzz::ReadOrRefuse([&] { return ReadPoFile(output.Path, false); }, output.Path, again, true);
    fuzz::CheckSamePlaces(written, PlacesOf(again));
    return 0;
}
