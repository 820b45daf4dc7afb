// The formats' set of the command line: the many-page and PO/XLIFF calls that
// leave the translation memory out, which ravelto-cli hands it.
#include "cli/CommandSets.h"
#include "cli/Commands.h"
#include "cli/Formats.h"
#include "engine/Messages.h"

#include <iostream>

int main(int argc, char** argv) {
    ravelto::SetMessageLanguage(ravelto::MessageLanguageFromEnvironment());
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    switch (ravelto::CommandSetOf(args)) {
    case ravelto::CommandSet::Pages:
        return ravelto::RunPagesCall(args, std::cout, std::cerr);
    case ravelto::CommandSet::Formats:
        return ravelto::RunFormatsAlone(args, std::cerr);
    case ravelto::CommandSet::Full:
        break;
    }
    return ravelto::RunCommandSet(ravelto::CommandSet::Full, argv, std::cerr);
}
