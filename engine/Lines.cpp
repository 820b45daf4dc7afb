#include "engine/Lines.h"

#include "engine/Errors.h"
#include "engine/Output.h"
#include "engine/TempFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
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

namespace {

// A large buffer in huge pages where the system gives them on request: its
// first touches, thousands of page faults, become a few.
void AdviseHugePages(char* data, std::size_t size) {
    if (size < (std::size_t{4} << 20))
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
#ifdef MADV_HUGEPAGE
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

} // namespace

std::string ReadFileBytes(const std::string& path, FileStamp* stamp) {
    // Opened without waiting, so that a FIFO with no writer is refused at
    // once instead of holding the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        ThrowCannotOpen(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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
    std::string bytes;
    try {
        // Straight into the result, then on for what a growing file (or one
        // of unknown size) holds beyond.
        const std::size_t expected = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
        bytes.reserve(expected);
        AdviseHugePages(bytes.data(), expected);
        bytes.resize(expected);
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
    } catch (const std::bad_alloc&) {
        ::close(fd);
        ThrowNoMemory(path);
    }
    ::close(fd);
    if (stamp)
        *stamp = StampOf(bytes);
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
        return path; // a new file (or a dangling link, refused below)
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

// An Output into a file that counts what it writes, and hashes it where
// the caller keeps a stamp of the file; the first failed write ends the
// writing.
class FileOutput final : public Output {
public:
    FileOutput(int fd, bool hash) : fd_(fd), hashing_(hash) {}
    bool Ok() const { return ok_; }
    const ByteHash& Hash() const { return hash_; }
    std::uint64_t Size() const { return size_; }

protected:
    void Put(std::string_view bytes) override {
        ok_ = ok_ && WriteAll(fd_, bytes);
        size_ += bytes.size();
        if (hashing_)
            hash_.Add(bytes);
    }

private:
    int fd_;
    bool hashing_;
    bool ok_ = true;
    std::uint64_t size_ = 0;
    ByteHash hash_;
};

// The file a write replaces, as found before anything is written.
struct Destination {
    std::string Target;  // the path, or the file a link names
    bool Exists = false; // a regular file is there
    struct stat Old {};  // what it is, when it exists
    int WriteFd = -1;    // it, opened for writing when written into
    ~Destination() {
        if (WriteFd >= 0)
            ::close(WriteFd);
    }
};

// Refuses a path that names anything but a regular file or a new file in a
// folder: a device, a FIFO, a socket, a folder, a dangling symbolic link; and
// a file the user may not write (its mode, a read-only file system).
void ExamineDestination(const std::string& path, Destination& dest) {
    dest.Target = ResolveTarget(path);
    struct stat named {};
    if (::stat(dest.Target.c_str(), &named) != 0) {
        struct stat link {};
        // Nothing there is a new file; a name that is there but leads
        // nowhere (a dangling link, a loop of links) is refused.
        if (errno != ENOENT || ::lstat(path.c_str(), &link) == 0)
            ThrowCannotCreate(path);
        return;
    }
    if (!S_ISREG(named.st_mode) ||
        ::faccessat(AT_FDCWD, dest.Target.c_str(), W_OK, AT_EACCESS) != 0)
        ThrowCannotCreate(path);
    dest.Old = named;
    dest.Exists = true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Gives the new file the old one's owner, group and mode where the user may;
// returns whether it got them all, so that a rename keeps the file as it was.
bool TakeOwnerAndMode(int fd, const Destination& dest) {
    if (!dest.Exists)
        return ::fchmod(fd, NewFileMode()) == 0;
    [[maybe_unused]] const int owned = ::fchown(fd, dest.Old.st_uid, dest.Old.st_gid);
    [[maybe_unused]] const int moded = ::fchmod(fd, dest.Old.st_mode & 07777);
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == dest.Old.st_uid &&
           now.st_gid == dest.Old.st_gid && (now.st_mode & 07777) == (dest.Old.st_mode & 07777);
}

bool PutAt(int fd, const char* bytes, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, bytes, size, at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
        at += put;
    }
    return true;
}

// Takes the room the existing file grows by before its contents are
// touched, so that a full disk is found while they are still whole. False
// only when there is no room; a file system that cannot take room ahead
// goes on without.
bool ReserveRoom(const Destination& dest, std::uint64_t size) {
    if (size <= static_cast<std::uint64_t>(dest.Old.st_size))
        return true;
    if (::fallocate(dest.WriteFd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return true;
    return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
}

// Copies the new file's size bytes over the existing file's and cuts it to
// them; false when that stopped part of the way.
bool CopyIntoExisting(int from, std::uint64_t size, const Destination& dest,
                      const std::function<void()>& piece = {}) {
    const int to = dest.WriteFd;
    char buffer[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!PutAt(to, buffer, static_cast<std::size_t>(got), at))
            return false;
        at += got;
        if (piece)
            piece();
    }
    return static_cast<std::uint64_t>(at) == size && ::ftruncate(to, at) == 0 && ::fsync(to) == 0;
}

// The file as it now stands: its size, and the hash of what was written;
// nothing known when its size is not what was written.
void Stamp(int fd, const FileOutput& out, FileStamp* written) {
    if (!written)
        return;
    struct stat st {};
    *written = StampOf(out.Hash());
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != out.Size())
        *written = {};
}

// The complete new contents, written and flushed to temp, copied into the
// existing file, which keeps its names, owner, group and mode. What that
// gives up against a rename: the copy is not atomic. While it runs, other
// readers see a mixture; a SIGINT, SIGTERM or SIGHUP waits for its end, but
// a kill -9, a crash or a power cut in between leaves the file part old,
// part new, and a failing write (an I/O error) leaves it so too. In those
// cases the new file stays beside it with the complete new contents (a
// failing write names it), so that nothing is lost for good.
void WriteIntoExisting(const std::string& path, Destination& dest, TempFile& temp,
                       const FileOutput& out, FileStamp* written) {
    dest.WriteFd = ::open(dest.Target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat now {};
    if (dest.WriteFd < 0 || ::fstat(dest.WriteFd, &now) != 0 || now.st_dev != dest.Old.st_dev ||
        now.st_ino != dest.Old.st_ino)
        ThrowCannotCreate(path);
    if (!ReserveRoom(dest, out.Size()))
        ThrowCannotCreate(path);
    temp.BeginCritical();
    if (!CopyIntoExisting(temp.Fd(), out.Size(), dest)) {
        temp.Keep();
        temp.EndCritical();
        ThrowPartlyWritten(path, temp.Path());
    }
    Stamp(dest.WriteFd, out, written);
    temp.Remove();
    temp.EndCritical();
}

} // namespace

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
    WriteFileAtomic(path, [bytes](Output& out) { out.Append(bytes); });
}

void WriteFileAtomic(const std::string& path, const std::function<void(Output&)>& write,
                     FileStamp* written) {
    Destination dest;
    ExamineDestination(path, dest);

    TempFile temp(dest.Target);
    const int fd = temp.Fd();
    if (fd < 0)
        ThrowCannotCreate(path);
    // A page with other names, or one whose owner or mode a new file cannot
    // take, is written into: its contents change, the file stays.
    const bool keepsFile = TakeOwnerAndMode(fd, dest);
    const bool intoExisting = dest.Exists && (dest.Old.st_nlink > 1 || !keepsFile);
    if (!keepsFile && !dest.Exists)
        ThrowCannotCreate(path);

    FileOutput out(fd, written != nullptr);
    write(out); // what it throws leaves the new file to be removed
    out.Drain();
    if (!out.Ok() || ::fsync(fd) != 0)
        ThrowCannotCreate(path);

    if (!intoExisting) {
        FileStamp stamp;
        Stamp(fd, out, written ? &stamp : nullptr);
        if (!temp.Close())
            ThrowCannotCreate(path);
        temp.BeginCritical();
        const bool renamed = ::rename(temp.Path().c_str(), dest.Target.c_str()) == 0;
        if (renamed)
            temp.Renamed();
        temp.EndCritical();
        if (!renamed)
            ThrowCannotCreate(path);
        if (written)
            *written = stamp;
        return;
    }

    WriteIntoExisting(path, dest, temp, out, written);
}

void RefuseUnwritable(const std::string& path) {
    Destination dest;
    ExamineDestination(path, dest);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void RefuseWriteOver(const std::string& destination, const std::string& source) {
    if (SameFile(destination, source))
        ThrowCannotCreate(destination);
}

// Staged writes, for a command that writes many files all or none: each new
// file is written and flushed beside its target first, and all of them are
// put into place only when every one was written.
namespace {

// A copy of the file from as the new file to, flushed to the disk.
bool CopyToNewFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buffer[1 << 16];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    ok = ok && ::fsync(out) == 0;
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    ::close(in);
    if (!ok && out >= 0)
        ::unlink(to.c_str());
    return ok;
}

// A new empty file beside path's target, under the name names gives it,
// with the old file's owner, group and mode where it can take them, open as
// fd. Where it cannot, or the old file has other names, the old file is to
// be written into, and its bytes are copied aside first.
StagedFile NewStagedFile(const std::string& path, const NameStaged& names, int& fd) {
    // The refusals of WriteFileAtomic: no special file, none the user may not write.
    Destination dest;
    ExamineDestination(path, dest);
    StagedFile staged{path, dest.Target, {}, false, {}};
    const StagedNames named = names(staged.Target);
    staged.Temp = named.Temp;
    fd = ::open(staged.Temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        ThrowCannotCreate(path);
    const bool keepsFile = TakeOwnerAndMode(fd, dest);
    if (dest.Exists && (dest.Old.st_nlink > 1 || !keepsFile)) {
        staged.IntoExisting = true;
        staged.Backup = named.Backup;
        if (!CopyToNewFile(staged.Target, staged.Backup)) {
            ::close(fd);
            ::unlink(staged.Temp.c_str());
            ThrowCannotCreate(path);
        }
    } else if (!keepsFile) {
        ::close(fd);
        ::unlink(staged.Temp.c_str());
        ThrowCannotCreate(path);
    }
    return staged;
}

// Takes, while the file written into is still whole, the room it will grow
// by at the commit, so that a full disk stops the run before any file is put
// into place.
bool ReserveRoomFor(const StagedFile& staged, int temp) {
    if (!staged.IntoExisting)
        return true;
    struct stat size {};
    Destination dest;
    dest.Target = staged.Target;
    dest.Exists = true;
    dest.WriteFd = ::open(staged.Target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return dest.WriteFd >= 0 && ::fstat(dest.WriteFd, &dest.Old) == 0 &&
           ::fstat(temp, &size) == 0 && ReserveRoom(dest, static_cast<std::uint64_t>(size.st_size));
}

} // namespace

StagedFile StageFile(const std::string& path, const NameStaged& names,
                     const std::function<void(Output&)>& write) {
    int fd = -1;
    const StagedFile staged = NewStagedFile(path, names, fd);
    FileOutput out(fd, false);
    try {
        write(out);
    } catch (...) {
        ::close(fd);
        DiscardStagedFile(staged);
        throw;
    }
    out.Drain();
    const bool ok = out.Ok() && ::fsync(fd) == 0 && ReserveRoomFor(staged, fd);
    if (::close(fd) != 0 || !ok) {
        DiscardStagedFile(staged);
        ThrowCannotCreate(path);
    }
    return staged;
}

StagedFile StageFileByName(const std::string& path, const NameStaged& names,
                           const std::function<bool(const std::string& temp)>& fill) {
    int fd = -1;
    const StagedFile staged = NewStagedFile(path, names, fd);
    ::close(fd);
    bool ok = false;
    try {
        ok = fill(staged.Temp);
    } catch (...) {
        DiscardStagedFile(staged);
        throw;
    }
    // What the writer wrote and closed is on the disk before it replaces anything.
    const int again = ok ? ::open(staged.Temp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    ok = again >= 0 && ::fsync(again) == 0 && ReserveRoomFor(staged, again);
    if (again >= 0)
        ::close(again);
    if (!ok) {
        DiscardStagedFile(staged);
        ThrowCannotCreate(path);
    }
    return staged;
}

bool WriteFileInto(const std::string& from, const std::string& target,
                   const std::function<void()>& piece) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    Destination dest;
    dest.Target = target;
    dest.Exists = true;
    struct stat size {};
    dest.WriteFd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const bool ok = dest.WriteFd >= 0 && ::fstat(dest.WriteFd, &dest.Old) == 0 &&
                    S_ISREG(dest.Old.st_mode) && ::fstat(in, &size) == 0 &&
                    ReserveRoom(dest, static_cast<std::uint64_t>(size.st_size)) &&
                    CopyIntoExisting(in, static_cast<std::uint64_t>(size.st_size), dest, piece);
    ::close(in);
    return ok;
}

void CommitStagedFile(const StagedFile& staged, const std::function<void()>& piece) {
    if (staged.IntoExisting) {
        if (!WriteFileInto(staged.Temp, staged.Target, piece))
            ThrowPartlyWritten(staged.Path, staged.Temp);
        ::unlink(staged.Temp.c_str());
        ::unlink(staged.Backup.c_str());
        return;
    }
    if (::rename(staged.Temp.c_str(), staged.Target.c_str()) != 0)
        ThrowCannotCreate(staged.Path);
}

void DiscardStagedFile(const StagedFile& staged) noexcept {
    ::unlink(staged.Temp.c_str());
    if (!staged.Backup.empty())
        ::unlink(staged.Backup.c_str());
}

} // namespace ravelto
