#pragma once
// The new file that a write fills beside its target before it takes the
// target's place. It is removed again when the write fails, and also when
// the program is interrupted (SIGINT, SIGTERM, SIGHUP) while it exists: the
// signal then ends the program as it would have, and the target stays as it
// was. While the target itself is being changed (Critical), a signal waits
// until that is done.
#include <string>

namespace ravelto {

class TempFile {
public:
    // A new file target + ".XXXXXX"; Fd() is negative when it cannot be made.
    explicit TempFile(const std::string& target);
    // Removes the file unless it was renamed or kept, and lets a signal that
    // waited take its course.
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    bool Close();

    // From BeginCritical to EndCritical a signal is held back.
    void BeginCritical();
    void EndCritical();

    // The file now has the target's name, or is to stay where it is: it is
    // no longer removed.
    void Renamed() { Forget(); }
    void Keep() { Forget(); }
    // Removes the file now.
    void Remove();

private:
    void Forget();

    std::string path_;
    int fd_ = -1;
    bool active_ = false;
};

} // namespace ravelto
