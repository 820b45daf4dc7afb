#pragma once
// ravelto-cli hands every call it does not run itself to the full command
// set, a second program at a fixed place relative to its own file: in the
// build beside it, once installed in the package's libexec folder. It is
// never looked up in PATH, the current folder or the environment.
#include <iosfwd>
#include <string>

namespace ravelto {

// Where the full command set of the program at ownPath is.
std::string FullCommandSetBeside(const std::string& ownPath);

// Replaces this process by the full command set, with the same arguments
// (argv as main got it, the program's name first), environment, standard
// input and output. Returns only where that fails, with the message on err:
// the exit status then.
int RunFullCommandSet(char** argv, std::ostream& err);

} // namespace ravelto
