#pragma once
// Running the ravelto-cli program itself, for the command-line tests.
#include "../exchange/ExchangeTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Quoted(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command line, its standard input closed, in the folder cwd
// (the test's own if empty), its output kept.
inline Result Shell(const std::string& line, const std::string& cwd = {}) {
    TempDir io;
    std::string command = cwd.empty() ? std::string() : "cd " + Quoted(cwd) + " && ";
    command += line + " </dev/null >" + Quoted(io / "out") + " 2>" + Quoted(io / "err");
    const int raw = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadBytes(io / "out");
    result.err = ReadBytes(io / "err");
    return result;
}

// What an English message that names a page path of an exchange file ends
// with: the folder apply took the path from (the run's folder, as the system
// names it).
inline std::string FolderNote(const std::string& exchangeFile, const std::string& folder) {
    return " (a page path of " + exchangeFile + ", taken from the folder " +
           std::filesystem::canonical(folder).string() + ")";
}

// The environment the program speaks English in, whatever the tests run
// under; a test of its languages gives its own.
constexpr const char* EnglishEnvironment = "env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8";

// Runs the program with args in the folder cwd; prefix (a shell command's
// words, such as "ulimit -v 100000;" or "setpriv ...") goes before it, then
// environment (an env command that sets the locale variables).
inline Result RunCli(const std::vector<std::string>& args, const std::string& cwd = {},
                     const std::string& prefix = {},
                     const std::string& environment = EnglishEnvironment) {
    std::string line = prefix + " " + environment + " " + Quoted(RAVELTO_CLI);
    for (const std::string& arg : args)
        line += " " + Quoted(arg);
    return Shell(line, cwd);
}
