#pragma once

#include <csignal>

namespace ravelto {

// The signals that end a command (SIGINT, SIGTERM, SIGHUP), taken over by a
// handler and given back. A signal the program ignores (as under nohup)
// stays ignored. Each user keeps one of these in static storage, so that a
// handler reaches it; the handler then calls PassOn.
class EndingSignals {
public:
    void Install(void (*handler)(int));
    void Uninstall();
    // Puts back what the signal did before and sends it again, so that it
    // ends the program (or runs the program's own handler) as it would have.
    // Async-signal-safe.
    void PassOn(int signal);
    // The signals themselves, for a mask that blocks them.
    static void AddTo(sigset_t& set) {
        for (const int s : Signals)
            ::sigaddset(&set, s);
    }

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    static constexpr int Count = sizeof Signals / sizeof Signals[0];
    struct sigaction previous_[Count] {};
    bool installed_[Count]{};
};

} // namespace ravelto
