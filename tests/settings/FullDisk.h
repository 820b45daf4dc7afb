#pragma once
// A small file system of a test's own (a 64 KiB tmpfs), filled to the last
// block on request, so that writing a file there fails as it does on a full
// disk. Mounting needs root or the right to mount; where it cannot be had,
// Mount says why and the test skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class FullDisk {
public:
    FullDisk() = default;
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }

    // Mounts the file system at folder, made if missing: an empty text, or
    // why it could not be mounted.
    QString Mount(const QString& folder) {
        folder_ = folder;
        if (!QDir().mkpath(folder))
            return QStringLiteral("cannot make ") + folder;
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
            return QStringLiteral("cannot mount a tmpfs: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        mounted_ = true;
        return QString();
    }

    // Takes every block that is left; afterwards not one byte more fits
    // into a new file. Returns whether that holds.
    bool Fill() {
        const QByteArray filler = QFile::encodeName(folder_ + QStringLiteral("/filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        for (qsizetype size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.constData(), static_cast<std::size_t>(size)) > 0) {
            }
        ::close(fd);
        const QByteArray probe = QFile::encodeName(folder_ + QStringLiteral("/probe"));
        const int test = ::open(probe.constData(), O_WRONLY | O_CREAT, 0600);
        const bool full = test >= 0 && ::write(test, "x", 1) < 0 && errno == ENOSPC;
        if (test >= 0)
            ::close(test);
        ::unlink(probe.constData());
        return full;
    }

private:
    QString folder_;
    bool mounted_ = false;
};
