#pragma once
// How one program of the command line hands a call to another (see
// CommandSet): the other program is at a fixed place relative to this one's
// own file (in the build: build/libexec/ravelto beside build/cli; installed:
// the package's libexec folder), never looked up in PATH, the current folder
// or the environment.
#include "cli/Commands.h"

#include <iosfwd>
#include <string>

namespace ravelto {

// Where the program of the formats' or the full set is, for the program
// whose own file is ownPath.
std::string CommandSetBeside(const std::string& ownPath, CommandSet set);

// Replaces this process by the program of set, with the same arguments (argv
// as main got it, the program's name first), environment, standard input and
// output. Returns only where that fails, with the message on err: the exit
// status then.
int RunCommandSet(CommandSet set, char** argv, std::ostream& err);

} // namespace ravelto
