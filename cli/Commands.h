#pragma once
// ravelto-cli: export, combine and apply without a window.
//
// The program comes in two parts. ravelto-cli itself runs the calls that need
// only the pages and the exchange files (RunCoreCall); every other call (the
// memory, the glossary, the checks, machine translation, help and wrong calls)
// it hands to the full command set (RunCommandLine), a program of its own that
// links their libraries, so that the common calls start without loading them.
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

// Runs the call as RunCommandLine would where it is one that needs neither
// the translation memory nor the checks (a page's export, combine and apply
// without --lang, the many-page and PO/XLIFF export without --prefill, their
// apply and combine with --no-memory, --version): its exit status. Nothing,
// before it has read or written anything, for every other call and for a
// wrong one, which RunCommandLine then runs or tells.
std::optional<int> RunCoreCall(const std::vector<std::string>& args, std::ostream& out,
                               std::ostream& err);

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
