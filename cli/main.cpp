// ravelto-cli: runs a page's own calls itself and hands every other call to
// the program that runs it.
#include "cli/CommandSets.h"
#include "cli/Commands.h"
#include "engine/Messages.h"

#include <iostream>

int main(int argc, char** argv) {
    // Messages in the language the environment asks for, as other programs of
    // the system speak it.
    ravelto::SetMessageLanguage(ravelto::MessageLanguageFromEnvironment());
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ravelto::CommandSet set = ravelto::CommandSetOf(args);
    if (set == ravelto::CommandSet::Pages)
        return ravelto::RunPagesCall(args, std::cout, std::cerr);
    return ravelto::RunCommandSet(set, argv, std::cerr);
}
