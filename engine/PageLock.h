#pragma once
// An advisory lock on a page for as long as one run reads and writes it, so
// that two of the program's runs (the window's save, a command-line apply)
// never lose each other's update. Other programs that take no lock are not
// held back by it.
#include <string>

namespace ravelto {

class PageLock {
public:
    // Waits until the page at path is locked. A page that cannot be opened
    // or is no regular file is not locked; the read or write that follows
    // reports what is wrong with it.
    explicit PageLock(const std::string& path);
    ~PageLock();
    PageLock(const PageLock&) = delete;
    PageLock& operator=(const PageLock&) = delete;

    bool Locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace ravelto
