#pragma once
// Running the ravelto-cli program itself, for the command-line tests.
#include "../exchange/ExchangeTestSupport.h"

#include <cstdlib>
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

// Runs the program with args in the folder cwd; prefix (a shell command's
// words, such as "ulimit -v 100000;" or "setpriv ...") goes before it.
inline Result RunCli(const std::vector<std::string>& args, const std::string& cwd = {},
                     const std::string& prefix = {}) {
    std::string line = prefix + " " + Quoted(RAVELTO_CLI);
    for (const std::string& arg : args)
        line += " " + Quoted(arg);
    return Shell(line, cwd);
}
