#pragma once
// ravelto-cli's calls of the translators' formats and of many pages: export
// to PO or XLIFF, apply and combine them, export many pages' text files.
#include "exchange/Site.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace ravelto {

// The usage lines and the help of these calls, in the language of messages.
std::string FormatsUsage();
std::string FormatsHelp();

// Whether the call is one of these: it names PO or XLIFF (an option, or for
// apply a file ending in .po, .xlf or .xliff), or many pages or a folder of
// them. Every other call is a page's own export, combine or apply.
bool IsFormatsCall(const std::vector<std::string>& args);

// The same call without "--format txt", which names what a page's own
// commands do anyway.
std::vector<std::string> WithoutTextFormat(const std::vector<std::string>& args);

struct FormatsCall {
    std::string Command;
    std::vector<std::string> Paths;
    SiteOptions Options;
};

// Nothing when the call is wrong.
std::optional<FormatsCall> ParseFormatsCall(const std::vector<std::string>& args);

// Runs it with options (call.Options, with what the translation memory gives
// and takes where the caller adds it); progress goes to err while err is a
// terminal's standard error. Throws what the command fails with.
void RunFormatsCall(const FormatsCall& call, SiteOptions options, std::ostream& err);

// Runs a call that CommandSetOf gives to Formats, as RunCommandLine would:
// the exit status, a failure's message on err.
int RunFormatsAlone(const std::vector<std::string>& args, std::ostream& err);

} // namespace ravelto
