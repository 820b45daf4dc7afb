/*
 * Each read or write puts a PoProblems on its own stack and runs the library call through Guarded,
 * which publishes it in a thread-local pointer for the handler. The handler keeps the first
 * error's text there, and a fatal one ends the call by a jump. Afterwards both a null result and a
 * noted error count as failure.
 */
#include "exchange/PoLibrary.h"

#include "engine/Errors.h"

#include <csetjmp>

namespace ravelto {

namespace {

struct PoProblems {
    std::string First;
    std::jmp_buf Back;
};
// Of the read or write this thread is in.
thread_local PoProblems* Problems = nullptr;

void NoteProblem(int severity, po_message_t, const char* filename, std::size_t lineno,
                 std::size_t column, int, const char* text) {
    // Warnings leave First empty, so they alone fail nothing.
    if (severity != PO_SEVERITY_WARNING && Problems->First.empty()) {
        std::string where = filename ? filename : "";
        // A line or column of -1 means none: "a.po", 12, 5 and "bad\n" give "a.po:12:5: bad".
        if (filename && lineno != static_cast<std::size_t>(-1)) {
            where += ':' + std::to_string(lineno);
            if (column != static_cast<std::size_t>(-1))
                where += ':' + std::to_string(column);
        }
        std::string what = text ? text : "";
        while (!what.empty() && what.back() == '\n')
            what.pop_back();
        Problems->First = where.empty() ? what : where + ": " + what;
    }
    const bool endOfRead = !filename && lineno == static_cast<std::size_t>(-1);
    // The strings above are already destroyed here, so the jump skips no destructor of this
    // function.
    if (severity == PO_SEVERITY_FATAL_ERROR && !endOfRead)
        std::longjmp(Problems->Back, 1);
}

void NoteProblems(int severity, po_message_t message1, const char* filename1, std::size_t lineno1,
                  std::size_t column1, int multiline1, const char* text1, po_message_t, const char*,
                  std::size_t, std::size_t, int, const char*) {
    // The second message only adds to the first and is dropped.
    NoteProblem(severity, message1, filename1, lineno1, column1, multiline1, text1);
}

const po_xerror_handler Handler = {NoteProblem, NoteProblems};

// Calls the library's read or write; nothing when it met a fatal problem,
// after which nothing the library allocated is freed (the command ends soon
// after).
template <typename Call> po_file_t Guarded(PoProblems& problems, Call call) {
    Problems = &problems;
    // Stays null after a jump back, as the assignment never happened.
    volatile po_file_t result = nullptr;
    if (setjmp(problems.Back) == 0)
        result = call();
    Problems = nullptr;
    return result;
}

} // namespace

PoFile ReadPoByLibrary(const std::string& path, const std::string& notPo) {
    PoProblems problems;
    const po_file_t file = Guarded(problems, [&] { return po_file_read(path.c_str(), &Handler); });
    // The library can return a file despite errors, which must be freed before the throw.
    if (!file || !problems.First.empty()) {
        if (file)
            po_file_free(file);
        throw Error(problems.First.empty() ? notPo : problems.First);
    }
    return PoFile(file, po_file_free);
}

bool WritePoByLibrary(po_file_t file, const std::string& path) {
    PoProblems problems;
    const po_file_t written =
        Guarded(problems, [&] { return po_file_write(file, path.c_str(), &Handler); });
    return written != nullptr && problems.First.empty();
}

} // namespace ravelto
