#include "engine/PageLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelto {

PageLock::PageLock(const std::string& path) {
    // A save replaces the page by renaming a new file over it, so the lock
    // that was waited for may be on a file that no longer has the name:
    // then the file that has it now is locked instead.
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            return;
        }
        int got;
        do
            got = ::flock(fd, LOCK_EX);
        while (got != 0 && errno == EINTR);
        struct stat named {};
        if (got != 0) {
            ::close(fd); // no locks on this file system: nothing to wait for
            return;
        }
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
            named.st_ino == locked.st_ino) {
            fd_ = fd;
            return;
        }
        ::close(fd);
    }
}

PageLock::~PageLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace ravelto
