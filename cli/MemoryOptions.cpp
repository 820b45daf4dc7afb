/*
 * Splits a command line into the translation memory's options, which go into choice, and the
 * remaining words, which stay in args in their order. One pass reads the words, then the
 * combinations are checked, and args is replaced only at the end. A refused call thus leaves args
 * untouched, though choice may already be partly filled.
 */
#include "cli/MemoryOptions.h"

#include "engine/Messages.h"

#include <charconv>

namespace ravelto {

std::optional<int> NumberIn(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "75%" fails on stop != end; a
    // leading blank or "+" is an error.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<std::string> TakeMemoryOptions(std::vector<std::string>& args, MemoryChoice& choice) {
    // The command is the first word after the memory's own options, which
    // may stand before it.
    std::size_t command = 0;
    // A "--memory" that is the last word ends the walk, so command never passes the end of args.
    // With "--memory m export" it goes from 0 to 2.
    while (command < args.size() && (args[command] == "--no-memory" ||
                                     (args[command] == "--memory" && command + 1 < args.size())))
        command += args[command] == "--memory" ? 2 : 1;
    const bool isExport = command < args.size() && args[command] == "export";
    std::vector<std::string> kept;
    bool pathGiven = false, minGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The "--" itself is kept too, and a later "--memory" is then an ordinary word.
        if (arg == "--") {
            kept.insert(kept.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (arg == "--no-memory") {
            choice.Off = true;
        } else if (arg == "--memory") {
            if (pathGiven || i + 1 >= args.size() || args[i + 1].empty())
                return Say("--memory takes the memory's file, once");
            choice.Path = args[++i];
            pathGiven = true;
        } else if (isExport && arg == "--prefill") {
            choice.Prefill = true;
        } else if (isExport && arg == "--mt") {
            choice.Mt = true;
        } else if (isExport && arg == "--min") {
            const std::optional<int> min =
                i + 1 < args.size() ? NumberIn(args[++i], 30, 100) : std::nullopt;
            if (!min || minGiven)
                return Say("--min takes 30 to 100, once");
            choice.PrefillMin = *min;
            minGiven = true;
        } else {
            kept.push_back(arg);
        }
    }
    // Checked after the loop, so the options may come in either order.
    if (choice.Off && pathGiven)
        return Say("--memory and --no-memory exclude each other");
    if (minGiven && !choice.Prefill)
        return Say("--min goes with --prefill");
    if (choice.Mt && !choice.Prefill)
        return Say("--mt goes with --prefill");
    if (choice.Prefill && choice.Off)
        return Say("--prefill needs the memory, which --no-memory leaves out");
    args = std::move(kept);
    return std::nullopt;
}

} // namespace ravelto
