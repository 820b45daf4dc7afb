#pragma once
// ravelto-cli check: the checks of a translation over exchange files and
// translated pages.
#include <iosfwd>
#include <string>
#include <vector>

namespace ravelto {

// The usage line and the help of check, in the language of messages.
std::string CheckUsage();
std::string CheckHelp();

// Runs "check ..." (args[0] is "check"): one line per finding on out,
// "FILE:LINE: CHECK: message", or a JSON array of them with --format json.
// Returns 0 when nothing was found, 1 when something was (or a file could
// not be read: its message on err), 2 for a wrong call (what is wrong and
// the usage on err).
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace ravelto
