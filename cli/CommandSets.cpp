/*
 * Replaces the running process by a sibling program: the path of its own executable gives the
 * folder, the folder gives the sibling's path, and execv keeps the process and swaps what runs in
 * it. Control comes back to the caller only on failure.
 */
#include "cli/CommandSets.h"

#include "engine/Messages.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace ravelto {

std::string CommandSetBeside(const std::string& ownPath, CommandSet set) {
    const char* program = set == CommandSet::Formats ? RAVELTO_FORMATS_CLI : RAVELTO_FULL_CLI;
    return (std::filesystem::path(ownPath).parent_path() / program).lexically_normal().string();
}

int RunCommandSet(CommandSet set, char** argv, std::ostream& err) {
    // The program's own file as the kernel started it, symbolic links
    // followed: a link to it in another folder finds the same programs.
    char own[PATH_MAX];
    // readlink adds no terminating null and cuts a long path silently, so a result that fills the
    // buffer counts as too long.
    const ssize_t length = ::readlink("/proc/self/exe", own, sizeof own);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof own) {
        const int error = length < 0 ? errno : ENAMETOOLONG;
        err << Say("this command needs the rest of ravelto-cli, which cannot be found: %s",
                   {std::strerror(error)})
            << '\n';
        return ExitFailure;
    }
    const std::string program =
        CommandSetBeside(std::string(own, static_cast<std::size_t>(length)), set);
    // execv discards what the streams still hold in memory, so it is written out first.
    std::cout.flush();
    std::cerr.flush();
    ::execv(program.c_str(), argv);
    const int error = errno;
    err << (error == ENOENT ? Say("this command needs %s, which is missing", {program})
                            : Say("this command needs %s, which cannot be started: %s",
                                  {program, std::strerror(error)}))
        << '\n';
    return ExitFailure;
}

} // namespace ravelto
