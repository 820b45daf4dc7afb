#pragma once
// One running Apertium pair: the programs of its mode file started side by
// side, each in null-flush mode, connected by pipes, the first reading this
// program's requests and the last writing the answers. A request is a text in
// the stream format ended by NUL; its answer ends with NUL too, so the
// programs stay up between texts and a text costs milliseconds, not the
// start-up of every program.
//
// The pipeline starts at the first text. When one of its programs ends (or
// gives no answer in time) it is stopped and started again once, and the
// text asked again; when it ends a second time the pair is switched off and
// every later text gets the message. The destructor ends the programs and
// reaps them. Not thread-safe: one thread asks at a time (Translator).
#include "mt/Pairs.h"

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace ravelto::mt {

class Pipeline {
public:
    explicit Pipeline(InstalledPair pair,
                      std::chrono::milliseconds answerTimeout = std::chrono::seconds(30));
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // The translation of a text of the page (placeholders, entities and all);
    // throws Error when the pair is switched off.
    std::string Translate(std::string_view text);

    const InstalledPair& Pair() const { return pair_; }
    bool SwitchedOff() const { return !offMessage_.empty(); }
    // The process ids of the running programs, in pipeline order (none before
    // the first text).
    const std::vector<pid_t>& Processes() const { return pids_; }
    // How often the programs have been started.
    int Starts() const { return starts_; }

private:
    void Start();
    void Stop();
    // The reason the running programs cannot answer, or empty while they all run.
    std::string Exited();
    // The raw answer to one request, or throws Fault.
    std::string Ask(const std::string& request);

    InstalledPair pair_;
    std::chrono::milliseconds timeout_;
    std::vector<pid_t> pids_; // negative once reaped
    std::vector<std::string> names_;
    int input_ = -1;  // our end of the first program's standard input
    int output_ = -1; // our end of the last program's standard output
    std::string pending_;
    unsigned long serial_ = 0;
    int starts_ = 0;
    std::string offMessage_;
};

} // namespace ravelto::mt
