// The full command set, which ravelto-cli starts for the calls it does not
// run itself.
#include "cli/Commands.h"
#include "engine/Messages.h"

#include <iostream>

int main(int argc, char** argv) {
    ravelto::SetMessageLanguage(ravelto::MessageLanguageFromEnvironment());
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return ravelto::RunCommandLine(args, std::cout, std::cerr);
}
