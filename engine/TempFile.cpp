#include "engine/TempFile.h"

#include "engine/EndingSignals.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace ravelto {

namespace {

// The one temporary file a handler may have to remove. A signal handler
// reads only these.
enum State : int { None, Removable, Critical };
std::atomic<int> state{None};
std::atomic<int> waiting{0}; // a signal held back during Critical
char tempPath[PATH_MAX + 16];
EndingSignals endingSignals;

extern "C" void OnSignal(int signal) {
    const int saved = errno;
    if (state.load() == Critical) {
        waiting.store(signal);
        errno = saved;
        return;
    }
    if (state.exchange(None) == Removable)
        ::unlink(tempPath);
    endingSignals.PassOn(signal);
    errno = saved;
}

} // namespace

TempFile::TempFile(const std::string& target) : path_(target + ".XXXXXX") {
    if (path_.size() >= sizeof tempPath)
        return;
    endingSignals.Install(OnSignal);
    // The name is known to the handler before the file exists, and the
    // handler removes it from the moment it may exist (mkstemp puts the
    // final name into tempPath before it creates the file).
    std::memcpy(tempPath, path_.c_str(), path_.size() + 1);
    state.store(Removable);
    fd_ = ::mkstemp(tempPath);
    if (fd_ < 0) {
        state.store(None);
        endingSignals.Uninstall();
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
        endingSignals.Uninstall();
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
    endingSignals.Uninstall();
    if (const int signal = waiting.exchange(0))
        ::raise(signal);
}

} // namespace ravelto
