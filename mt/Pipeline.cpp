/*
 * Keeps a chain of Apertium programs running and sends texts through it one at a time, so that
 * their data need not be loaded for each text. Translate starts the chain when pids_ is empty, and
 * Ask writes a request ending in a unique mark and a NUL, then reads up to the NUL that comes
 * back. Trouble with the programs is thrown as Fault, which Translate answers by stopping them and
 * trying once more; Error is what reaches the caller. The descriptors, pids_ and pending_ belong
 * to the current run and are cleared by Stop, while starts_ and offMessage_ outlast it.
 */
#include "mt/Pipeline.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "mt/StreamFormat.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ravelto::mt {

namespace {

// Why the programs gave no answer; they are then stopped.
struct Fault {
    std::string Reason;
};

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::string ProgramName(const std::vector<std::string>& argv) {
    const std::size_t slash = argv.front().rfind('/');
    return slash == std::string::npos ? argv.front() : argv.front().substr(slash + 1);
}

std::string ExitReason(const std::string& program, int status) {
    if (WIFSIGNALED(status))
        return Say("%s was ended by signal %d", {program, std::to_string(WTERMSIG(status))});
    return Say("%s ended with status %d", {program, std::to_string(WEXITSTATUS(status))});
}

// The environment of the programs: ours, with a UTF-8 locale for their
// characters whatever the user's is.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    // LC_ALL overrides the other locale variables, so LANG can stay; the old LC_ALL is left out so
    // that the name does not occur twice.
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        if (entry.substr(0, 7) != "LC_ALL=" && entry.substr(0, 9) != "LC_CTYPE=")
            env.emplace_back(entry);
    }
    env.emplace_back("LC_ALL=C.UTF-8");
    return env;
}

} // namespace

Pipeline::Pipeline(InstalledPair pair, std::chrono::milliseconds answerTimeout)
    : pair_(std::move(pair)), timeout_(answerTimeout) {}

Pipeline::~Pipeline() {
    Stop();
}

void Pipeline::Start() {
    // This comes before starts_ is raised and before anything is opened, so a bad mode file throws
    // Error with nothing to undo.
    const std::vector<std::vector<std::string>> commands = ModeCommands(pair_.ModeFile);
    names_.clear();
    for (const auto& argv : commands)
        names_.push_back(ProgramName(argv));
    ++starts_;

    int socket[2];
    // A socket rather than a pipe, because Ask writes with send and its MSG_NOSIGNAL flag.
    // Close-on-exec keeps our end out of the programs; a copy there would hide the end of input
    // from the first one.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socket) != 0)
        throw Fault{Say("cannot start %s: %s", {names_.front(), std::strerror(errno)})};
    input_ = socket[0];
    int childInput = socket[1];

    std::vector<std::string> envStrings = ChildEnvironment();
    std::vector<char*> env;
    // The pointers lead into envStrings, which must neither change nor go away until the last
    // spawn.
    for (std::string& e : envStrings)
        env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    // Blocked and ignored signals are inherited through exec, so the programs get an empty mask
    // and default handling whatever this process has set.
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string failure;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            failure = Say("cannot start %s: %s", {names_[i], std::strerror(errno)});
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the order added: standard input and output are put in place first,
        // then every descriptor from 3 up is closed.
        posix_spawn_file_actions_adddup2(&actions, childInput, 0);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        std::vector<char*> argv;
        for (const std::string& a : commands[i])
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int error =
            ::posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(childInput);
        ::close(pipe[1]);
        // The read end of this program's pipe is the next one's input. The parent has closed the
        // two ends it handed over, so a program's exit shows as end of file further down the
        // chain.
        childInput = pipe[0];
        // posix_spawnp returns its error number instead of setting errno.
        if (error != 0) {
            failure = Say("cannot start %s: %s", {names_[i], std::strerror(error)});
            break;
        }
        pids_.push_back(pid);
    }
    posix_spawnattr_destroy(&attributes);
    // Set even after a failure, so that Stop closes this descriptor and ends the programs already
    // started.
    output_ = childInput;
    if (!failure.empty())
        throw Fault{failure};
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
    pending_.clear();
}

void Pipeline::Stop() {
    CloseFd(input_);
    CloseFd(output_);
    for (pid_t pid : pids_) {
        // Exited negates the ids it has reaped. Passing such a value to kill would signal a
        // process group.
        if (pid <= 0)
            continue;
        ::kill(pid, SIGKILL);
        // Waiting after the kill keeps ended programs from staying behind as zombies; a wait cut
        // off by a signal is repeated.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pids_.clear();
    pending_.clear();
}

std::string Pipeline::Exited() {
    std::string reason;
    // All programs that have ended are reaped, but the reason names the first in pipeline order.
    // names_ and pids_ share their indices.
    for (std::size_t i = 0; i < pids_.size(); ++i) {
        if (pids_[i] <= 0)
            continue;
        int status = 0;
        if (::waitpid(pids_[i], &status, WNOHANG) == pids_[i]) {
            pids_[i] = -pids_[i]; // reaped: Stop leaves it alone
            if (reason.empty())
                reason = ExitReason(names_[i], status);
        }
    }
    return reason;
}

std::string Pipeline::Ask(const std::string& request) {
    if (std::string reason = Exited(); !reason.empty())
        throw Fault{reason};
    // Bytes left from an earlier answer are dropped: they answer nothing asked.
    pending_.clear();
    // Square brackets mark text that Apertium's programs pass through untranslated, so the mark
    // should come back at the end of the answer. The serial number tells it from the marks of
    // earlier requests.
    const std::string end = "[ravelto-end-" + std::to_string(++serial_) + "]";
    const std::string message = request + end + '\0';

    auto ended = [&]() -> Fault {
        // The last program closed its output: it is ending; wait a moment to
        // learn which program ended and why.
        for (int i = 0; i < 100; ++i) {
            if (std::string reason = Exited(); !reason.empty())
                return Fault{reason};
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Fault{Say("%s ended", {names_.back()})};
    };

    // Drain what the programs wrote since the last answer; an end of the
    // output means they ended meanwhile.
    char buffer[8192];
    // The descriptor is non-blocking, so with nothing left to read the call fails with EAGAIN and
    // the loop ends.
    for (;;) {
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n > 0)
            continue;
        if (n == 0)
            throw ended();
        if (errno == EINTR)
            continue;
        break;
    }

    // One deadline covers the whole exchange; partial progress does not extend it.
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    std::size_t sent = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw Fault{Say("no answer within %d seconds",
                            {std::to_string((timeout_.count() + 999) / 1000)})};
        // Reading goes on while the request is still being sent. Otherwise a long text could block
        // both sides, the programs on a full output pipe and this one on a full socket. Once all
        // is sent, input_ is left out, since it would be writable at once and make poll return
        // without waiting.
        pollfd fds[2] = {{output_, POLLIN, 0}, {input_, POLLOUT, 0}};
        const int polled =
            ::poll(fds, sent < message.size() ? 2 : 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR)
            throw Fault{Say("%s ended", {names_.front()})};
        if (polled <= 0)
            continue;
        if (sent < message.size() && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // A send may take only part of the message, so sent moves on by what was taken.
            // MSG_NOSIGNAL turns a closed socket into an error instead of SIGPIPE.
            const ssize_t n = ::send(input_, message.data() + sent, message.size() - sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                throw ended();
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n == 0)
                throw ended();
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                throw ended();
            }
            pending_.append(buffer, static_cast<std::size_t>(n));
            // An answer can arrive over several reads, so it is looked for in everything gathered
            // so far.
            const std::size_t nul = pending_.find('\0');
            if (nul == std::string::npos)
                continue;
            std::string answer = pending_.substr(0, nul);
            pending_.erase(0, nul + 1);
            const std::size_t mark = answer.rfind(end);
            if (mark == std::string::npos)
                throw Fault{Say("the answer of %s was cut short", {names_.back()})};
            answer.erase(mark);
            return answer;
        }
    }
}

std::string Pipeline::Translate(std::string_view text) {
    if (SwitchedOff())
        throw Error(offMessage_);
    // Blank text is returned unchanged, without starting the programs.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return std::string(text);
    const std::string request = ToStream(text);
    for (;;) {
        try {
            // Programs that died between two texts still have entries here; Ask then throws Fault,
            // and the next round starts afresh with the same request.
            if (pids_.empty())
                Start();
            return FromStream(Ask(request), text);
        } catch (const Fault& fault) {
            Stop();
            // Nothing in these methods lowers starts_, so the limit holds for the object's whole
            // life: the first fault leads to a restart, and one in the second run switches it off,
            // however many texts succeeded between.
            if (starts_ >= 2) {
                offMessage_ =
                    Say("the machine translation %s stopped twice and is switched off: %s",
                        {pair_.Mode, fault.Reason});
                throw Error(offMessage_);
            }
        } catch (const Error& error) {
            // The mode file itself cannot be run: no start would help.
            Stop();
            offMessage_ = error.what();
            throw;
        }
    }
}

} // namespace ravelto::mt
