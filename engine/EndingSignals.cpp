/*
 * Swaps one handler in for several signals and later puts the saved actions back, with installed_
 * marking which entries of previous_ may be restored.
 */
#include "engine/EndingSignals.h"

namespace ravelto {

void EndingSignals::Install(void (*handler)(int)) {
    for (int i = 0; i < Count; ++i) {
        struct sigaction now {};
        ::sigaction(Signals[i], nullptr, &now);
        if (now.sa_handler == SIG_IGN) {
            installed_[i] = false;
            continue;
        }
        struct sigaction mine {};
        mine.sa_handler = handler;
        ::sigemptyset(&mine.sa_mask);
        // While the handler runs for one of these signals, the others wait.
        for (const int s : Signals)
            ::sigaddset(&mine.sa_mask, s);
        installed_[i] = ::sigaction(Signals[i], &mine, &previous_[i]) == 0;
    }
}

void EndingSignals::Uninstall() {
    for (int i = 0; i < Count; ++i) {
        if (installed_[i])
            ::sigaction(Signals[i], &previous_[i], nullptr);
        installed_[i] = false;
    }
}

// When this is called inside the handler, the raised signal is still blocked and takes effect once
// the handler returns.
void EndingSignals::PassOn(int signal) {
    for (int i = 0; i < Count; ++i)
        if (Signals[i] == signal && installed_[i]) {
            ::sigaction(signal, &previous_[i], nullptr);
            installed_[i] = false;
        }
    ::raise(signal);
}

} // namespace ravelto
