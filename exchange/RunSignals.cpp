/*
 * Keeps a list of paths a run has made and removes them from a signal handler or through
 * RemoveAll. The handler receives only a signal number, so it and the RunSignals object meet in
 * file-scope atomics. State decides what a signal does: Removing cleans up and passes it on,
 * Holding stores it for later, and Off passes it on with nothing removed.
 */
#include "exchange/RunSignals.h"

#include "engine/EndingSignals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <unistd.h>

namespace ravelto {

namespace {

// What the handler reads.
enum State : int { Off, Removing, Holding };
std::atomic<int> state{Off};
std::atomic<int> held{0}; // a signal that waits
std::atomic<RunSignals::Entry*> entries{nullptr};
std::atomic<std::size_t> entryCount{0};
std::atomic<const char*> journalPath{nullptr};
std::atomic<bool> active{false};

EndingSignals endingSignals;

// Async-signal-safe: reads the atomics and a list complete before it was shown.
void RemoveNoted() noexcept {
    // The count is read before the list: a list swapped in between holds at least that many
    // entries, while the other order could pair an old list with a larger count.
    const std::size_t count = entryCount.load();
    const RunSignals::Entry* list = entries.load();
    for (std::size_t i = 0; i < count; ++i)
        if (list[i].Kind == 'f')
            ::unlink(list[i].Path);
    // Backwards, so that a folder noted after its parent goes first and leaves the parent empty
    // for rmdir.
    for (std::size_t i = count; i-- > 0;)
        if (list[i].Kind == 'd')
            ::rmdir(list[i].Path);
    if (const char* journal = journalPath.load())
        ::unlink(journal);
}

extern "C" void OnRunSignal(int signal) {
    const int saved = errno;
    if (state.load() == Holding) {
        // One slot: a later signal replaces the one waiting.
        held.store(signal);
        errno = saved;
        return;
    }
    // The exchange lets only one call do the removal.
    if (state.exchange(Off) == Removing)
        RemoveNoted();
    endingSignals.PassOn(signal);
    errno = saved;
}

} // namespace

RunSignals::RunSignals() {
    if (active.exchange(true))
        throw std::logic_error("one many-page run at a time");
    endingSignals.Install(OnRunSignal);
    state.store(Removing);
}

RunSignals::~RunSignals() {
    state.store(Off);
    endingSignals.Uninstall();
    ForgetAll();
    entries.store(nullptr);
    active.store(false);
    if (const int signal = held.exchange(0))
        ::raise(signal);
}

void RunSignals::Note(const std::string& path, char kind) {
    const std::size_t count = entryCount.load();
    if (count == capacity_) {
        // A longer list, filled before the handler is shown it; the old one
        // stays until the end, as a handler may be reading it.
        const std::size_t capacity = capacity_ ? 2 * capacity_ : 64;
        auto longer = std::make_unique<Entry[]>(capacity);
        if (count > 0)
            std::copy(lists_.back().get(), lists_.back().get() + count, longer.get());
        entries.store(longer.get());
        lists_.push_back(std::move(longer));
        capacity_ = capacity;
    }
    // A deque's emplace_back leaves its other strings in place, so the pointers in earlier entries
    // stay good.
    const std::string& name = names_.emplace_back(path);
    lists_.back()[count] = {name.c_str(), kind};
    // Last, so that the handler never counts an entry still being filled.
    entryCount.store(count + 1);
}

void RunSignals::NoteJournal(const std::string& path) {
    journal_ = path;
    journalPath.store(journal_.c_str());
}

void RunSignals::ForgetJournal() {
    journalPath.store(nullptr);
}

void RunSignals::RemoveAll() noexcept {
    RemoveNoted();
}

void RunSignals::ForgetAll() {
    entryCount.store(0);
    journalPath.store(nullptr);
}

RunSignals::Hold::Hold() : before_(state.exchange(Holding)) {}

RunSignals::Hold::~Hold() {
    state.store(before_);
    // In a nested Hold the state is Holding again here, so OnRunSignal stores the signal once more
    // and the outer Hold delivers it.
    if (const int signal = held.exchange(0))
        OnRunSignal(signal);
}

RunSignals::Blocked::Blocked() {
    sigset_t signals;
    ::sigemptyset(&signals);
    EndingSignals::AddTo(signals);
    ::pthread_sigmask(SIG_BLOCK, &signals, &before_);
}

RunSignals::Blocked::~Blocked() {
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

} // namespace ravelto
