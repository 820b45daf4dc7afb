#pragma once
// The options of the translation memory that every call of ravelto-cli takes
// (--memory FILE, --no-memory; for export --prefill, --min N and --mt), read
// without the memory itself, so that a call that leaves it out can run
// without its libraries.
#include <optional>
#include <string>
#include <vector>

namespace ravelto {

struct MemoryChoice {
    bool Off = false;     // --no-memory
    std::string Path;     // --memory FILE; else the default place
    bool Prefill = false; // export --prefill
    int PrefillMin = 75;  // --min N of export --prefill
    bool Mt = false;      // export --prefill --mt: what the memory lacks, by machine translation
};

// Takes --memory FILE, --no-memory and (for export) --prefill and --min N out
// of args; what is wrong with them, if anything.
std::optional<std::string> TakeMemoryOptions(std::vector<std::string>& args, MemoryChoice& choice);

// The whole of text as a number from low to high; nothing for anything else.
std::optional<int> NumberIn(const std::string& text, int low, int high);

} // namespace ravelto
