#pragma once
// Writing the files the program keeps for itself (the settings store, the
// start-menu entry and its icon) so that a failure never leaves half a file.
#include <QByteArray>
#include <QString>

namespace ravelto {

// Replaces the file fileName by one holding bytes: they go to a temporary
// file beside it, every write, the flush to the disk and the close checked,
// and only then is the temporary file renamed over the old one. On any error
// the old file stays as it was, the temporary file is removed, reason (when
// given) receives the system's message and the result is false. The folder
// must exist. A new file gets the permissions mode; a replaced one keeps its
// own. A fileName that is a symbolic link stays one: the file it leads to
// (through every link of a chain) is replaced, by a new file in its folder.
//
// With lockedFd, the new file is locked (flock) before it takes the old one's
// place, and *lockedFd receives the open descriptor that holds the lock, for
// the caller to close; nobody else can lock the new store first.
bool ReplaceFile(const QString& fileName, const QByteArray& bytes, unsigned mode,
                 QString* reason = nullptr, int* lockedFd = nullptr);

// The system's message for an errno value.
QString SystemMessage(int error);

} // namespace ravelto
