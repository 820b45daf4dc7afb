/*
 * Turns a command line into an exit status by trying the families of commands in a fixed order:
 * help and version, check, memory, glossary, the PO/XLIFF forms and last the one-page form. A
 * branch that recognises the call returns its status, so a later test sees just what the earlier
 * ones let through. The memory options are taken once, between check and the rest, and their
 * MemoryChoice is passed on to the branches below.
 */
#include "cli/Check.h"
#include "cli/Commands.h"
#include "cli/Formats.h"
#include "cli/GlossaryCalls.h"
#include "cli/MemoryCalls.h"

#include "engine/Messages.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace ravelto {

int RunCommandLine(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
    // --web is the MASK for web pages.
    std::vector<std::string> args = WithWebMask(given);
    // All arguments are looked at before a command runs, so "check --help" prints the help and
    // checks nothing.
    for (const std::string& arg : args) {
        if (arg == "--") // what follows is a path, however it is spelled
            break;
        if (arg == "--help") {
            out << PageCommandsUsage() << FormatsUsage() << CheckUsage() << MemoryUsage()
                << GlossaryUsage() << PageCommandsHelp() << FormatsHelp() << CheckHelp()
                << MemoryHelp() << GlossaryHelp();
            return ExitSuccess;
        }
        if (arg == "--version") {
            out << "Ravelto " RAVELTO_VERSION "\n";
            return ExitSuccess;
        }
    }
    // This comes before TakeMemoryOptions because check parses --memory and --no-memory itself,
    // and gives --format values of its own.
    if (!args.empty() && args.front() == "check")
        return RunCheck(args, out, err);
    MemoryChoice memory;
    if (const std::optional<std::string> wrong = TakeMemoryOptions(args, memory)) {
        err << *wrong << '\n' << PageCommandsUsage() << FormatsUsage() << MemoryUsage();
        return ExitWrongCall;
    }
    if (IsMemoryCall(args))
        return RunMemoryCall(args, memory, out, err);
    if (IsGlossaryCall(args))
        return RunGlossaryCall(args, memory, out, err);
    // Memory and glossary calls have returned by now, so this turns down --prefill for the
    // one-page forms.
    if (memory.Prefill && !IsFormatsCall(args)) {
        err << Say("--prefill goes with export --format po or xliff") << '\n'
            << PageCommandsUsage() << FormatsUsage() << MemoryUsage();
        return ExitWrongCall;
    }
    if (IsFormatsCall(args)) {
        const std::optional<FormatsCall> call = ParseFormatsCall(args);
        if (!call) {
            // What is wrong comes first: what the one-page form finds wrong,
            // for a call without the options of the formats.
            const bool formatOptions =
                std::any_of(args.begin(), args.end(), [](const std::string& a) {
                    // With one of these options present, the one-page form's complaint would miss
                    // the point, so a general message replaces it.
                    return a == "--format" || a == "--output" || a == "--source-lang" ||
                           a == "--target-lang" || a == "--fuzzy";
                });
            // If the one-page form finds nothing wrong, the usage alone is printed.
            if (const std::optional<std::string> wrong = WrongPageCall(WithoutTextFormat(args)))
                err << (formatOptions ? Say("a wrong call of the many-page or PO/XLIFF forms")
                                      : *wrong)
                    << '\n';
            err << PageCommandsUsage() << FormatsUsage() << MemoryUsage();
            return ExitWrongCall;
        }
        try {
            RunFormatsCallWithMemory(*call, memory, err);
        } catch (const std::exception& e) {
            // A failure while running gives ExitFailure, apart from ExitWrongCall for a call that
            // could not be understood.
            err << e.what() << '\n';
            return ExitFailure;
        }
        return ExitSuccess;
    }
    const std::vector<std::string> plain = WithoutTextFormat(args);
    if (const std::optional<std::string> wrong = WrongPageCall(plain)) {
        err << *wrong << '\n' << PageCommandsUsage() << FormatsUsage() << MemoryUsage();
        return ExitWrongCall;
    }
    // A page's apply puts the texts it translates into a language named in
    // the memory.
    return RunPageCall(
        plain,
        [&](const std::vector<SiteOptions::ChangedText>& changed, const std::string& origin) {
            // The lambda refers to memory and err in this function's frame, so it must not be kept
            // after the return.
            KeepTranslations(memory, changed, "en", origin, err);
        },
        err);
}

} // namespace ravelto
