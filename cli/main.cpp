#include "cli/Commands.h"
#include "engine/Messages.h"

#include <iostream>

int main(int argc, char** argv) {
    // Messages in the language the environment asks for, as other programs of
    // the system speak it.
    ravelto::SetMessageLanguage(ravelto::MessageLanguageFromEnvironment());
    std::vector<std::string> args(argv + 1, argv + argc);
    return ravelto::RunCommandLine(args, std::cout, std::cerr);
}
