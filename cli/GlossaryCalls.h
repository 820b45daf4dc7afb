#pragma once
// ravelto-cli and the glossary kept in the memory's file: glossary import,
// export and list.
#include "checks/Glossary.h"
#include "cli/MemoryCalls.h"
#include "memory/Terms.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace ravelto {

std::string GlossaryUsage();
std::string GlossaryHelp();

bool IsGlossaryCall(const std::vector<std::string>& args);
// Runs glossary ...; the exit status (2 for a wrong call).
int RunGlossaryCall(const std::vector<std::string>& args, const MemoryChoice& choice,
                    std::ostream& out, std::ostream& err);

// The terms the memory keeps, read once for a check (the memory closed
// again, so that the check's worker processes share no connection), and
// the glossary of each pair asked for, made at the first question.
class StoredGlossaries {
public:
    // The memory at memoryPath (empty: the default place); no memory there
    // is no glossary, one that cannot be read is said in warnings.
    StoredGlossaries(const std::string& memoryPath, std::vector<std::string>& warnings);
    // Null where the memory has no terms of the pair.
    const Glossary* For(const std::string& sourceLanguage, const std::string& targetLanguage);

private:
    struct Made {
        std::string SourceLanguage, TargetLanguage;
        std::unique_ptr<Glossary> Terms;
    };
    std::vector<memory::StoredTerm> terms_;
    std::vector<Made> made_;
};

} // namespace ravelto
