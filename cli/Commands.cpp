#include "cli/Commands.h"

#include "engine/Document.h"
#include "engine/Errors.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"
#include "exchange/Apply.h"
#include "exchange/Combine.h"
#include "exchange/ExportFiles.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <ostream>

namespace ravelto {

namespace {

constexpr const char* Usage = "Usage: ravelto-cli export [--tags MASK] DOCUMENT FOLDER\n"
                              "       ravelto-cli combine TEXTFILE TEMPLATE DESTINATION\n"
                              "       ravelto-cli apply [--tags MASK] DOCUMENT TEXTFILE\n"
                              "       ravelto-cli --help | --version\n";

constexpr const char* Help =
    "\n"
    "  export   Writes the document's template (FOLDER/NAME.templ) and its texts,\n"
    "           one numbered line each (FOLDER/NAME.txt).\n"
    "  combine  Fills the template's placeholders with the lines of the text file\n"
    "           and writes the result to DESTINATION.\n"
    "  apply    Makes line k of the text file the new text of the document's k-th\n"
    "           text and rewrites the document.\n"
    "\n"
    "  --tags MASK  which texts are taken (the sum of 1 texts between tags,\n"
    "               2 alternative texts, 4 content values); 3 unless given.\n"
    "\n"
    "Exit status: 0 done, 1 the command failed (its message on standard error),\n"
    "2 wrong call.\n";

struct Call {
    std::string Command;
    std::vector<std::string> Paths;
    std::uint8_t TagMask = 3;
    bool TagsGiven = false;
};

std::optional<std::uint8_t> ParseMask(const std::string& text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// The command, its paths and its MASK; nothing when the call is wrong.
std::optional<Call> ParseCall(const std::vector<std::string>& args) {
    Call call;
    call.Command = args.front();
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            call.Paths.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--tags" && i + 1 < args.size() && !call.TagsGiven) {
            const std::optional<std::uint8_t> mask = ParseMask(args[++i]);
            if (!mask)
                return std::nullopt;
            call.TagMask = *mask;
            call.TagsGiven = true;
        } else {
            return std::nullopt;
        }
    }
    const bool known =
        ((call.Command == "export" || call.Command == "apply") && call.Paths.size() == 2) ||
        (call.Command == "combine" && call.Paths.size() == 3 && !call.TagsGiven);
    return known ? std::optional<Call>(call) : std::nullopt;
}

// The document loaded as the main window loads it.
Document Load(const std::string& path, std::uint8_t tagMask) {
    Document doc;
    doc.TagMask = tagMask;
    LoadDocument(doc, path);
    return doc;
}

void Run(const Call& call) {
    const std::vector<std::string>& paths = call.Paths;
    if (call.Command == "export") {
        ExportFiles(Load(paths[0], call.TagMask), paths[0], paths[1]);
    } else if (call.Command == "combine") {
        Combine(paths[1], paths[0], paths[2]);
    } else {
        Document doc = Load(paths[0], call.TagMask);
        ApplyTextLines(doc, ReadExchangeLines(paths[1]));
        Save(doc, paths[0]);
    }
}

} // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    for (const std::string& arg : args) {
        if (arg == "--") // what follows is a path, however it is spelled
            break;
        if (arg == "--help") {
            out << Usage << Help;
            return ExitSuccess;
        }
        if (arg == "--version") {
            out << "Ravelto " RAVELTO_VERSION "\n";
            return ExitSuccess;
        }
    }
    const std::optional<Call> call = args.empty() ? std::nullopt : ParseCall(args);
    if (!call) {
        err << Usage;
        return ExitWrongCall;
    }
    try {
        Run(*call);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return ExitFailure;
    }
    return ExitSuccess;
}

} // namespace ravelto
