#include "engine/TempFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace ravelto {

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SignalCount = sizeof Signals / sizeof Signals[0];

// The one temporary file a handler may have to remove. A signal handler
// reads only these.
enum State : int { None, Removable, Critical };
std::atomic<int> state{None};
std::atomic<int> waiting{0}; // a signal held back during Critical
char tempPath[PATH_MAX + 16];
struct sigaction previous[SignalCount];
bool installed[SignalCount];

int IndexOf(int signal) {
    for (int i = 0; i < SignalCount; ++i)
        if (Signals[i] == signal)
            return i;
    return -1;
}

// Puts back what the signal did before and sends it again, so that it ends
// the program (or runs the program's own handler) as it would have.
void PassOn(int signal) {
    const int i = IndexOf(signal);
    if (i >= 0 && installed[i]) {
        ::sigaction(signal, &previous[i], nullptr);
        installed[i] = false;
    }
    ::raise(signal);
}

extern "C" void OnSignal(int signal) {
    const int saved = errno;
    if (state.load() == Critical) {
        waiting.store(signal);
        errno = saved;
        return;
    }
    if (state.exchange(None) == Removable)
        ::unlink(tempPath);
    PassOn(signal);
    errno = saved;
}

void Install() {
    for (int i = 0; i < SignalCount; ++i) {
        struct sigaction now {};
        ::sigaction(Signals[i], nullptr, &now);
        // A signal the program ignores (as under nohup) stays ignored.
        if (now.sa_handler == SIG_IGN) {
            installed[i] = false;
            continue;
        }
        struct sigaction mine {};
        mine.sa_handler = OnSignal;
        ::sigemptyset(&mine.sa_mask);
        for (const int s : Signals)
            ::sigaddset(&mine.sa_mask, s);
        installed[i] = ::sigaction(Signals[i], &mine, &previous[i]) == 0;
    }
}

void Uninstall() {
    for (int i = 0; i < SignalCount; ++i) {
        if (installed[i])
            ::sigaction(Signals[i], &previous[i], nullptr);
        installed[i] = false;
    }
}

} // namespace

TempFile::TempFile(const std::string& target) : path_(target + ".XXXXXX") {
    if (path_.size() >= sizeof tempPath)
        return;
    Install();
    // The name is known to the handler before the file exists, and the
    // handler removes it from the moment it may exist (mkstemp puts the
    // final name into tempPath before it creates the file).
    std::memcpy(tempPath, path_.c_str(), path_.size() + 1);
    state.store(Removable);
    fd_ = ::mkstemp(tempPath);
    if (fd_ < 0) {
        state.store(None);
        Uninstall();
        return;
    }
    path_ = tempPath;
    active_ = true;
}

bool TempFile::Close() {
    if (fd_ < 0)
        return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

void TempFile::BeginCritical() {
    state.store(Critical);
}

void TempFile::EndCritical() {
    state.store(active_ ? Removable : None);
    if (const int signal = waiting.exchange(0)) {
        // The target is complete now; the signal ends the program as it
        // would have, and this file goes first.
        Remove();
        Uninstall();
        ::raise(signal);
    }
}

void TempFile::Remove() {
    if (!active_)
        return;
    state.store(None);
    ::unlink(path_.c_str());
    active_ = false;
}

void TempFile::Forget() {
    state.store(None);
    active_ = false;
}

TempFile::~TempFile() {
    Close();
    Remove();
    Uninstall();
    if (const int signal = waiting.exchange(0))
        ::raise(signal);
}

} // namespace ravelto
