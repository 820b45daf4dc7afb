#pragma once
// ravelto-cli: export, combine and apply without a window.
//
// The command line is three programs, so that the common calls start without
// loading the libraries of what they do not do: the PO and XLIFF libraries,
// and those of the memory, the glossary, the checks and the team server (see
// CommandSet).
#include "exchange/Site.h"

#include <functional>
#include <iosfwd>
#include <optional>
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

// The three programs of the command line: ravelto-cli itself runs the calls
// that need only the pages (a page's export and combine, its apply without
// --lang, --version); the formats' set those of the many-page and PO/XLIFF
// forms that leave the translation memory out (export without --prefill,
// apply and combine with --no-memory); the full set every other call, a
// wrong one too (it tells what is wrong). Each hands a call it does not run
// to the one that does, before it has read or written anything.
enum class CommandSet { Pages, Formats, Full };
CommandSet CommandSetOf(const std::vector<std::string>& args);

// Runs a call that CommandSetOf gives to Pages, as RunCommandLine would.
int RunPagesCall(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage lines and the help of a page's own commands.
std::string PageCommandsUsage();
std::string PageCommandsHelp();

// The call with --web written as the MASK it stands for.
std::vector<std::string> WithWebMask(const std::vector<std::string>& args);

// What is wrong with a call of a page's own export, combine or apply, if
// anything.
std::optional<std::string> WrongPageCall(const std::vector<std::string>& args);

// What apply hands the memory: the texts it translated into the language
// --lang named, and the text file they came from.
using KeepChanged =
    std::function<void(const std::vector<SiteOptions::ChangedText>&, const std::string& origin)>;

// Runs a page's own call, one WrongPageCall finds nothing wrong with; keep,
// where given, takes what apply translated. The exit status, a failure's
// message on err.
int RunPageCall(const std::vector<std::string>& args, const KeepChanged& keep, std::ostream& err);

} // namespace ravelto
