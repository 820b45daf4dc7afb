#pragma once
// The store file's side of the settings store (settings/Registry.h): its
// advisory lock, and setting a damaged file aside.
#include <QString>

namespace ravelto {

// The advisory lock of the store: an flock on the store file, or on its
// folder while there is no file. A lock counts only while what it was taken
// on still stands for the store: a file that was replaced meanwhile, or a
// file that appeared while the folder was locked, is locked again.
class TStoreLock {
public:
    TStoreLock() = default;
    TStoreLock(const TStoreLock&) = delete;
    TStoreLock& operator=(const TStoreLock&) = delete;
    ~TStoreLock() { Release(); }

    // Waits a few seconds at most for another holder. Without makeFolder, a
    // missing folder means there is no store to lock, and that succeeds.
    bool Acquire(const QString& fileName, bool makeFolder, QString& reason);
    void Release();
    // The store was replaced by a file already locked through fd.
    void Adopt(int fd);

private:
    int fd_ = -1;
};

// Makes folder and its parents; false with the system's reason otherwise.
bool MakeFolder(const QString& folder, QString& reason);

// Renames a damaged store file to the first free name of fileName.damaged,
// fileName.damaged.2, ...; never over another file. The name it got, or an
// empty text with the system's reason.
QString SetAside(const QString& fileName, QString& reason);

} // namespace ravelto
