#pragma once
// What a signal that ends a many-page run (SIGINT, SIGTERM, SIGHUP) takes
// with it: the files and folders the run noted here before it made them,
// and its journal. The handler only reads a list that is complete before it
// is shown, and only unlinks and removes folders. While a Hold lives a
// signal waits, and then takes its course. One at a time.
#include <csignal>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ravelto {

class RunSignals {
public:
    RunSignals();
    // Lets a signal that waited take its course, after the handler is gone.
    ~RunSignals();
    RunSignals(const RunSignals&) = delete;
    RunSignals& operator=(const RunSignals&) = delete;

    void NoteFile(const std::string& path) { Note(path, 'f'); }
    void NoteFolder(const std::string& path) { Note(path, 'd'); }
    // The journal, removed after everything else; call it with signals
    // blocked (Blocked) when the journal is made in the same breath.
    void NoteJournal(const std::string& path);
    void ForgetJournal();
    // Removes every file noted, then every folder (the last made first, each
    // only when empty), then the journal.
    void RemoveAll() noexcept;
    // What is noted is no longer to be removed, now or by a signal.
    void ForgetAll();

    // From its start to its end a signal waits.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        int before_;
    };
    // While it lives, the run's signals are blocked: for a step that makes a
    // file and notes it.
    class Blocked {
    public:
        Blocked();
        ~Blocked();
        Blocked(const Blocked&) = delete;
        Blocked& operator=(const Blocked&) = delete;

    private:
        sigset_t before_;
    };

    struct Entry {
        const char* Path;
        char Kind; // 'f' a file, 'd' a folder made
    };

private:
    void Note(const std::string& path, char kind);

    std::deque<std::string> names_; // what the handler may remove
    std::string journal_;
    std::vector<std::unique_ptr<Entry[]>> lists_;
    std::size_t capacity_ = 0;
};

} // namespace ravelto
