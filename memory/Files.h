#pragma once
// The files a memory reads and writes: TMX 1.4, PO and XLIFF 1.2 in, TMX
// 1.4b out. Each is read as a stream, so that a file of any size is read in
// bounded memory.
#include "memory/Memory.h"

#include <functional>
#include <string>

namespace ravelto {
class Output;
}

namespace ravelto::memory {

// A unit as a file holds it; times 0 where the file tells none.
struct FileUnit {
    std::string SourceLanguage;
    std::string TargetLanguage;
    std::string Source;
    std::string Target;
    std::string Page;
    std::int64_t TextNumber = 0;
    std::int64_t Created = 0;
    std::int64_t Changed = 0;
    std::int64_t Used = 0;
    std::int64_t UseCount = 0;
};

// Calls each for every unit of the file (TMX, PO or XLIFF by its ending) that
// has a source and a target in the languages; counts those skipped in
// skipped. Throws Error "FILE:LINE: reason" for a file that does not parse.
void ReadUnits(const std::string& path, const ImportOptions& options,
               const std::function<void(const FileUnit&)>& each, ImportCount& skipped);

// TMX 1.4b of the units that forEach hands to its callback.
void WriteTmx(Output& out, const std::string& headerSourceLanguage,
              const std::function<void(const std::function<void(const Unit&)>&)>& forEach);

// "20261225T172600Z" and back; 0 for a date that does not parse.
std::string TmxDate(std::int64_t seconds);
std::int64_t ParseTmxDate(const std::string& date);

} // namespace ravelto::memory
