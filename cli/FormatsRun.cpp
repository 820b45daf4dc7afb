#include "cli/Commands.h"
#include "cli/Formats.h"
#include "cli/MemoryOptions.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "exchange/Po.h"
#include "exchange/SitePaths.h"
#include "exchange/Xliff.h"

#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace ravelto {

namespace {

// The paths of the pages an exchange file names, as it names them; none
// where the file cannot be read.
std::vector<std::string> PagesNamedBy(const std::string& file, const SiteOptions& options) {
    std::vector<std::string> pages;
    try {
        const ExchangeContent content = options.Format == ExchangeFormat::Po
                                            ? ReadPoFile(file, options.TakeFuzzy)
                                            : ReadXliffFile(file, options.TakeFuzzy);
        for (const ExchangeFilePage& page : content.Pages)
            pages.push_back(page.Path);
    } catch (const std::exception&) {
    }
    return pages;
}

bool IsPathByte(char c) {
    return c != ' ' && c != '"' && c != '(' && c != ')' && c != ',' && c != ';' && c != '\n';
}

// Whether message names one of the paths, as a whole and not as part of a
// longer path ("a.html" is not named by "site/a.html").
bool NamesOneOf(const std::string& message, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        for (const std::string& shown : {path, EscapedPath(path)}) {
            if (shown.empty())
                continue;
            for (std::size_t at = message.find(shown); at != std::string::npos;
                 at = message.find(shown, at + 1)) {
                const std::size_t end = at + shown.size();
                const bool before = at == 0 || !IsPathByte(message[at - 1]);
                // "page:3", a place in it, names the page too.
                const bool after =
                    end == message.size() || !IsPathByte(message[end]) || message[end] == ':';
                if (before && after)
                    return true;
            }
        }
    }
    return false;
}

// A page path that an exchange file names is taken from the folder apply runs
// in; a message that names one says which folder that was.
class FolderNote {
public:
    FolderNote(const std::string& exchangeFile, const SiteOptions& options)
        : file_(exchangeFile), options_(options) {}

    std::string On(const std::string& message) {
        if (!read_) {
            pages_ = PagesNamedBy(file_, options_);
            std::error_code error;
            folder_ = std::filesystem::current_path(error).string();
            read_ = true;
        }
        if (folder_.empty() || !NamesOneOf(message, pages_))
            return message;
        return Say("%s (a page path of %s, taken from the folder %s)",
                   {message, file_, EscapedPath(folder_)});
    }

private:
    std::string file_;
    const SiteOptions& options_;
    bool read_ = false;
    std::vector<std::string> pages_;
    std::string folder_;
};

} // namespace

void RunFormatsCall(const FormatsCall& call, SiteOptions options, std::ostream& err) {
    if (&err == &std::cerr && ::isatty(STDERR_FILENO))
        options.Progress = &err;
    std::vector<std::string> warnings;
    options.Warnings = &warnings;
    options.Notes = &err;
    const std::vector<std::string>& paths = call.Paths;
    if (call.Command == "export") {
        ExportSite({paths.begin(), paths.end() - 1}, paths.back(), options);
    } else if (call.Command == "apply" && paths.size() > 1) {
        ApplySite({paths.begin(), paths.end() - 1}, paths.back(), options);
    } else if (call.Command == "apply") {
        // The pages are those the file names, by their paths from here.
        FolderNote note(paths.back(), options);
        try {
            ApplySite({}, paths.back(), options);
        } catch (const Error& error) {
            throw Error(note.On(error.what()));
        }
        for (std::string& warning : warnings)
            warning = note.On(warning);
    } else {
        CombineSite(paths.front(), {paths.begin() + 1, paths.end() - 1}, paths.back(), options);
    }
    for (const std::string& warning : warnings)
        err << "ravelto-cli: " << warning << '\n';
}

int RunFormatsAlone(const std::vector<std::string>& given, std::ostream& err) {
    std::vector<std::string> args = WithWebMask(given);
    MemoryChoice memory; // --no-memory, which only apply and combine heed
    TakeMemoryOptions(args, memory);
    const FormatsCall call = ParseFormatsCall(args).value();
    try {
        RunFormatsCall(call, call.Options, err);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return ExitFailure;
    }
    return ExitSuccess;
}

} // namespace ravelto
