#pragma once
// Filling an exported PO or XLIFF file from the memory: the texts with an
// exact match get its target as translated, those with a fuzzy match of
// min or more the best one, marked for review.
#include "memory/Memory.h"

#include <string>

namespace ravelto::memory {

struct PrefillCount {
    std::size_t Texts = 0;
    std::size_t Exact = 0;
    std::size_t Fuzzy = 0;
};

// PO: msgstr, and for a fuzzy match "#, fuzzy" with the match's source as the
// previous msgid. XLIFF: <target state="translated">, or
// state="needs-review-translation" with the match as <alt-trans
// match-quality="NN">. The file is replaced whole or not at all.
PrefillCount PrefillPo(const std::string& path, const Memory& memory,
                       const std::string& sourceLanguage, const std::string& targetLanguage,
                       int min);
PrefillCount PrefillXliff(const std::string& path, const Memory& memory,
                          const std::string& sourceLanguage, const std::string& targetLanguage,
                          int min);

} // namespace ravelto::memory
