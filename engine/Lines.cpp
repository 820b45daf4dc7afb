#include "engine/Lines.h"

#include "engine/Errors.h"
#include "engine/Output.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelto {

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    ForEachLine(bytes, [&](std::size_t begin, std::size_t end) {
        lines.emplace_back(bytes.substr(begin, end - begin));
    });
    return lines;
}

std::string ReadFileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowCannotOpen(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        ThrowCannotOpen(path);
    }
    const auto readSome = [&](char* into, std::size_t room) {
        for (;;) {
            const ssize_t got = ::read(fd, into, room);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR) {
                ::close(fd);
                ThrowCannotOpen(path);
            }
        }
    };
    // Straight into the result, then on for what a growing file (or one of
    // unknown size) holds beyond.
    std::string bytes(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0, '\0');
    std::size_t size = 0;
    while (size < bytes.size()) {
        const std::size_t got = readSome(bytes.data() + size, bytes.size() - size);
        if (got == 0)
            break;
        size += got;
    }
    bytes.resize(size);
    char buffer[1 << 16];
    while (const std::size_t got = readSome(buffer, sizeof buffer))
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

// The file a write really replaces: the target of a symbolic link, else the path.
std::string ResolveTarget(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path; // a new file, or a dangling name: written as given
    std::string resolved(real);
    std::free(real);
    return resolved;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// An Output into a file; the first failed write ends the writing.
class FileOutput final : public Output {
public:
    explicit FileOutput(int fd) : fd_(fd) {}
    bool Ok() const { return ok_; }

protected:
    void Put(std::string_view bytes) override { ok_ = ok_ && WriteAll(fd_, bytes); }

private:
    int fd_;
    bool ok_ = true;
};

} // namespace

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    WriteFileAtomic(path, [bytes](Output& out) { out.Append(bytes); });
}

void WriteFileAtomic(const std::string& path, const std::function<void(Output&)>& write) {
    CommitStagedFile(StageFile(path, write));
}

namespace {

// A new empty file beside path's target with the old file's permissions (and
// owner, where we may), open as fd.
StagedFile NewStagedFile(const std::string& path, int& fd) {
    StagedFile staged{path, ResolveTarget(path), {}};
    struct stat st {};
    const bool exists = ::stat(staged.Target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        ThrowCannotCreate(path);
    staged.Temp = staged.Target + ".XXXXXX";
    fd = ::mkstemp(staged.Temp.data());
    if (fd < 0)
        ThrowCannotCreate(path);
    const mode_t mode = exists ? (st.st_mode & 07777) : [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    if (exists) {
        // Keep the owner where we may (as root); otherwise the file is ours.
        [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, st.st_gid);
    }
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(staged.Temp.c_str());
        ThrowCannotCreate(path);
    }
    return staged;
}

} // namespace

StagedFile StageFile(const std::string& path, const std::function<void(Output&)>& write) {
    int fd = -1;
    const StagedFile staged = NewStagedFile(path, fd);
    FileOutput out(fd);
    try {
        write(out);
    } catch (...) {
        ::close(fd);
        ::unlink(staged.Temp.c_str());
        throw;
    }
    out.Drain();
    const bool ok = out.Ok() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlink(staged.Temp.c_str());
        ThrowCannotCreate(path);
    }
    return staged;
}

StagedFile StageFileByName(const std::string& path,
                           const std::function<bool(const std::string& temp)>& fill) {
    int fd = -1;
    const StagedFile staged = NewStagedFile(path, fd);
    ::close(fd);
    bool ok = false;
    try {
        ok = fill(staged.Temp);
    } catch (...) {
        ::unlink(staged.Temp.c_str());
        throw;
    }
    // What the writer wrote and closed is on the disk before it replaces anything.
    const int again = ok ? ::open(staged.Temp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    ok = again >= 0 && ::fsync(again) == 0;
    if (again >= 0)
        ::close(again);
    if (!ok) {
        ::unlink(staged.Temp.c_str());
        ThrowCannotCreate(path);
    }
    return staged;
}

void CommitStagedFile(const StagedFile& staged) {
    if (::rename(staged.Temp.c_str(), staged.Target.c_str()) != 0) {
        ::unlink(staged.Temp.c_str());
        ThrowCannotCreate(staged.Path);
    }
}

void DiscardStagedFile(const StagedFile& staged) noexcept {
    ::unlink(staged.Temp.c_str());
}

} // namespace ravelto
