#pragma once
// ravelto-cli: export, combine and apply without a window.
#include <iosfwd>
#include <string>
#include <vector>

namespace ravelto {

enum ExitStatus { ExitSuccess = 0, ExitFailure = 1, ExitWrongCall = 2 };

// Runs one call (the arguments after the program's name). A failing command
// writes its message to err and returns ExitFailure; a call that names no
// command, a wrong number of arguments, an unknown option or a MASK that is
// not a number from 0 to 255 writes what is wrong, then the usage, to err
// and returns ExitWrongCall.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace ravelto
