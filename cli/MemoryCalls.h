#pragma once
// ravelto-cli and the translation memory: its own commands (memory import,
// export, lookup, stats; pretranslate) and what apply, combine and export
// --prefill hand it or take from it.
#include "cli/Formats.h"
#include "cli/MemoryOptions.h"
#include "exchange/Site.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ravelto {

std::string MemoryUsage();
std::string MemoryHelp();

bool IsMemoryCall(const std::vector<std::string>& args);
// Runs memory ... or pretranslate ...; the exit status.
int RunMemoryCall(const std::vector<std::string>& args, const MemoryChoice& choice,
                  std::ostream& out, std::ostream& err);

// Puts the texts apply or combine translated into the memory, unless it is
// off; a memory that cannot be opened is said on err and the texts are not
// kept, which fails nothing.
void KeepTranslations(const MemoryChoice& choice,
                      const std::vector<SiteOptions::ChangedText>& changed,
                      const std::string& sourceLanguage, const std::string& origin,
                      std::ostream& err);

// What apply asks of the memory (SiteOptions::GaveBefore): whether text is
// a translation of source the memory keeps (one an earlier apply, combine or
// the window gave), so that a page holding it takes a corrected translation.
// Opens the memory at the first question; a memory that is off or cannot be
// opened knows of none.
std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)>
EarlierTranslations(const MemoryChoice& choice);

// The exchange file's path as the memory keeps it as a unit's origin, the
// same from any folder the command runs in.
std::string OriginOf(const std::string& exchangeFile);

// Throws the message when --mt is asked and no machine translation from the
// one language to the other is installed (naming the Debian package that
// would add it), so that the export writes nothing.
void CheckMachineTranslation(const MemoryChoice& choice, const std::string& sourceLanguage,
                             const std::string& targetLanguage);

// Fills the PO or XLIFF file an export wrote from the memory, and with --mt
// what the memory lacks by machine translation.
void PrefillExchangeFile(const MemoryChoice& choice, const std::string& file,
                         const std::string& sourceLanguage, const std::string& targetLanguage,
                         std::ostream& err);

// RunFormatsCall with the memory: apply and combine put the texts they
// translate into it and ask it which texts an earlier apply gave, export
// --prefill fills its file from it. Throws what the command fails with.
void RunFormatsCallWithMemory(const FormatsCall& call, const MemoryChoice& memory,
                              std::ostream& err);

} // namespace ravelto
