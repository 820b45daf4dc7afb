// The XLIFF reader on any bytes: it reads them or refuses them with the
// file and line, and never crashes, leaks or loops, whatever the nesting.
//
// The input is the file. Of a file it reads, the target checks that every
// unit has a number and no translation holds a control character, and that
// the file the export would write of those texts (WriteXliff) reads back
// with the same pages, numbers and texts in the same order. Texts with a
// carriage return are left out of that check: the scanner splits texts at
// line breaks, so no page gives one, and XML reads a CR as a line feed.
#include "FuzzSupport.h"
#include "engine/Output.h"
#include "exchange/Xliff.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace ravelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = "fuzz.xlf";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ExchangeContent content;
    if (!fuzz::ReadOrRefuse([&] { return ReadXliff(bytes, path); }, path, content))
        return 0;
    fuzz::CheckRead(content);

    std::vector<ExchangePage> pages;
    for (const ExchangeFilePage& page : content.Pages) {
        ExchangePage out{page.Path, {}};
        for (const ExchangeUnit& unit : page.Units) {
            if (unit.Number == 0)
                fuzz::Fail("a unit without a number", fuzz::Quoted(unit.Source));
            if (unit.Source.find('\r') == std::string::npos)
                out.Items.push_back({unit.Number, unit.Source, false, false, false});
        }
        pages.push_back(std::move(out));
    }
    std::string written;
    StringOutput out(written);
    WriteXliff(pages, "en", "de", out);
    out.Drain();
    ExchangeContent again;
    fuzz::ReadOrRefuse([&] { return ReadXliff(written, path); }, path, again, true);
    std::string before;
    std::string after;
    for (const ExchangePage& page : pages) {
        before += fuzz::Quoted(page.Path) + "\n";
        for (const ExchangeItem& item : page.Items)
            before += std::to_string(item.Number) + " " + fuzz::Quoted(item.Source) + "\n";
    }
    for (const ExchangeFilePage& page : again.Pages) {
        after += fuzz::Quoted(page.Path) + "\n";
        for (const ExchangeUnit& unit : page.Units)
            after += std::to_string(unit.Number) + " " + fuzz::Quoted(unit.Source) + "\n";
    }
    if (before != after)
        fuzz::Fail("the file written from what was read reads back otherwise",
                   "written:\n" + before + "read again:\n" + after);
    return 0;
}
