#include "settings/ReplaceFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelto {

namespace {

// Writes all of bytes, going on after a partial write; errno tells a failure.
bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Makes the rename itself last; a folder that cannot be synced does not undo
// a replacement that has already happened.
void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// The file a name stands for: the end of its chain of symbolic links, which
// need not exist yet; the name itself when it is no link.
QByteArray FollowLinks(const QByteArray& name) {
    QByteArray at = name;
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[PATH_MAX];
        const ssize_t size = ::readlink(at.constData(), buffer, sizeof buffer);
        if (size <= 0 || static_cast<std::size_t>(size) == sizeof buffer)
            return at;
        QByteArray link(buffer, static_cast<qsizetype>(size));
        if (!link.startsWith('/')) {
            const qsizetype slash = at.lastIndexOf('/');
            link.prepend(slash >= 0 ? at.left(slash + 1) : QByteArray());
        }
        at = link;
    }
    return at;
}

bool Failed(int error, QString* reason) {
    if (reason != nullptr)
        *reason = SystemMessage(error);
    return false;
}

} // namespace

QString SystemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool ReplaceFile(const QString& fileName, const QByteArray& bytes, unsigned mode, QString* reason,
                 int* lockedFd) {
    // A name that is a symbolic link stays one: the file it leads to gets the
    // new contents, from a new file beside it.
    const QByteArray target = FollowLinks(QFile::encodeName(fileName));
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return Failed(errno, reason);
    struct stat old {};
    const mode_t permissions = ::stat(target.constData(), &old) == 0
                                   ? static_cast<mode_t>(old.st_mode & 07777)
                                   : static_cast<mode_t>(mode);
    int error = 0;
    int lock = -1;
    if (::fchmod(fd, permissions) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    else if (lockedFd != nullptr && ((lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0 ||
                                     ::flock(lock, LOCK_EX | LOCK_NB) != 0))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        if (lock >= 0)
            ::close(lock);
        ::unlink(temp.constData());
        return Failed(error, reason);
    }
    SyncFolder(QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath()));
    if (lockedFd != nullptr)
        *lockedFd = lock;
    return true;
}

} // namespace ravelto
