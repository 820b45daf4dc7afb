/*
 * Serialises access to the store through flock and moves a damaged store file out of the way. The
 * open descriptor is the lock: Acquire obtains it, Adopt takes over one that is already locked,
 * and Release closes it. Failures hand the system's message back through reason.
 */
#include "settings/StoreLock.h"

#include "settings/ReplaceFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ravelto {

namespace {

constexpr auto kLockWait = std::chrono::seconds(5);

bool Failed(int error, QString& reason) {
    reason = SystemMessage(error);
    return false;
}

} // namespace

// mkpath leaves the errno of the step that failed.
bool MakeFolder(const QString& folder, QString& reason) {
    // Cleared first so that an old error is not reported; EIO stands in when mkpath fails without
    // setting errno.
    errno = 0;
    if (QDir().mkpath(folder))
        return true;
    return Failed(errno != 0 ? errno : EIO, reason);
}

void TStoreLock::Release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Dropping the old lock first leaves no gap, since the new file was locked before it took the
// store's name.
void TStoreLock::Adopt(int fd) {
    Release();
    fd_ = fd;
}

bool TStoreLock::Acquire(const QString& fileName, bool makeFolder, QString& reason) {
    Release();
    const QString folderName = QFileInfo(fileName).absolutePath();
    if (makeFolder && !MakeFolder(folderName, reason))
        return false;
    const QByteArray file = QFile::encodeName(fileName);
    const QByteArray folder = QFile::encodeName(folderName);
    // One deadline serves all rounds, so a retry after a replacement does not start a fresh five
    // seconds.
    const QDeadlineTimer deadline(kLockWait);
    for (;;) {
        bool onFile = true;
        int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            onFile = false;
            fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // Succeeds with no descriptor held.
            if (fd < 0 && errno == ENOENT && !makeFolder)
                return true;
        }
        if (fd < 0)
            return Failed(errno, reason);
        // Polls without blocking, because a blocking flock has no time limit.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if ((error != EWOULDBLOCK && error != EINTR) || deadline.hasExpired()) {
                ::close(fd);
                return Failed(error, reason);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // While this call waited, the holder may have renamed a new file into place, leaving the
        // lock on the old inode. Device and inode must therefore match what the name leads to now;
        // a lock on the folder counts only while the file is still missing. Otherwise the next
        // round starts over.
        struct stat held {};
        struct stat now {};
        const bool fileNow = ::stat(file.constData(), &now) == 0;
        const bool stands = onFile ? fileNow && ::fstat(fd, &held) == 0 &&
                                         held.st_dev == now.st_dev && held.st_ino == now.st_ino
                                   : !fileNow && errno == ENOENT;
        if (stands) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
}

QString SetAside(const QString& fileName, QString& reason) {
    const QByteArray from = QFile::encodeName(fileName);
    for (int n = 1; n < 1000; ++n) {
        QString to = fileName + QStringLiteral(".damaged");
        if (n > 1)
            to += QLatin1Char('.') + QString::number(n);
        const QByteArray toBytes = QFile::encodeName(to);
        // Checks for the name and renames in one step; EEXIST moves on to the next number.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, toBytes.constData(),
                        RENAME_NOREPLACE) == 0)
            return to;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS) {
            Failed(errno, reason);
            return QString();
        }
        // A file system without a rename that refuses to replace.
        struct stat taken {};
        // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
        if (::lstat(toBytes.constData(), &taken) == 0)
            continue;
        if (::rename(from.constData(), toBytes.constData()) == 0)
            return to;
        Failed(errno, reason);
        return QString();
    }
    // Reached when all 999 names are taken.
    Failed(EEXIST, reason);
    return QString();
}

} // namespace ravelto
