#include "cli/Commands.h"
#include "cli/FullCommandSet.h"
#include "engine/Messages.h"

#include <iostream>

int main(int argc, char** argv) {
    // Messages in the language the environment asks for, as other programs of
    // the system speak it.
    ravelto::SetMessageLanguage(ravelto::MessageLanguageFromEnvironment());
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::optional<int> status = ravelto::RunCoreCall(args, std::cout, std::cerr))
        return *status;
    return ravelto::RunFullCommandSet(argv, std::cerr);
}
