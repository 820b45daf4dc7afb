#pragma once
// Filling an exported PO or XLIFF file from the memory: the texts with an
// exact match get its target as translated, those with a fuzzy match of
// min or more the best one, marked for review.
#include "memory/Memory.h"

#include <functional>
#include <optional>
#include <string>

namespace ravelto::memory {

struct PrefillCount {
    std::size_t Texts = 0;
    std::size_t Exact = 0;
    std::size_t Fuzzy = 0;
    std::size_t Machine = 0; // filled by the machine translation
};

// The machine translation of a source text, or nothing where there is none.
using MachineTranslation = std::function<std::optional<std::string>(const std::string& source)>;

// PO: msgstr, and for a fuzzy match "#, fuzzy" with the match's source as the
// previous msgid. XLIFF: <target state="translated">, or
// state="needs-review-translation" with the match as <alt-trans
// match-quality="NN">. A text the memory has no match for gets the machine
// translation, where one is given, never as translated: PO "#, fuzzy" and the
// translator comment "machine translation"; XLIFF an empty <target
// state="needs-translation"> (a reader takes what a target holds, whatever its
// state) and the translation as <alt-trans origin="apertium">. The file is
// replaced whole or not at all.
PrefillCount PrefillPo(const std::string& path, const Memory& memory,
                       const std::string& sourceLanguage, const std::string& targetLanguage,
                       int min, const MachineTranslation& machine = {});
PrefillCount PrefillXliff(const std::string& path, const Memory& memory,
                          const std::string& sourceLanguage, const std::string& targetLanguage,
                          int min, const MachineTranslation& machine = {});

} // namespace ravelto::memory
