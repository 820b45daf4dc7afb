#pragma once
// Files as bytes and lines. Every text file the program reads is taken whole
// and split at CR LF, lone CR and lone LF; every file it writes goes to a new
// file beside the target that is then renamed over it, so a failed write
// leaves the old file as it was.
#include "engine/FileStamp.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

class Output;

// Calls line(begin, end) with the offsets of each line of bytes: a line ends
// at CR LF, a lone CR or LF, which belong to no line; a line break at the
// very end adds no line, and an empty text gives none.
template <typename Line> void ForEachLine(std::string_view bytes, Line&& line) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const auto next = [end](const char* from, char c) {
        const void* at =
            from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
        return at ? static_cast<const char*>(at) : end;
    };
    const char* start = begin;
    const char* lf = next(begin, '\n');
    const char* cr = next(begin, '\r');
    while (start != end) {
        const char* stop = std::min(lf, cr);
        line(static_cast<std::size_t>(start - begin), static_cast<std::size_t>(stop - begin));
        if (stop == end)
            break;
        start = stop + 1;
        if (stop == cr && start != end && *start == '\n')
            ++start;
        if (lf < start)
            lf = next(start, '\n');
        if (cr < start)
            cr = next(start, '\r');
    }
}

// The lines of bytes, as ForEachLine finds them.
std::vector<std::string> SplitLines(std::string_view bytes);

// The whole file's bytes; stamp, if given, receives what they were. A file
// that is no regular file (a device, a FIFO, a folder) is refused before
// anything is read. Throws "Datei %s kann nicht geöffnet werden", and "not
// enough memory to read %s".
std::string ReadFileBytes(const std::string& path, FileStamp* stamp = nullptr);

// Every line followed by CR LF, the last one too; no lines give no bytes.
std::string JoinLines(const std::vector<std::string>& lines);

// Replaces the file's contents atomically: a new file beside it (beside the
// target of a symbolic link), the old file's permissions kept, renamed into
// place. Where a rename would cost the old file its other names (hard links)
// or its owner, group or mode, the complete new contents, once written and
// flushed to the new file, are copied into the old file instead, and the new
// file removed; that copy is not atomic (see WriteIntoExisting).
// Refused, with nothing changed: a path that names something other than a
// regular file (after following links; a dangling link too), and a file the
// user may not write. An interrupt (SIGINT, SIGTERM, SIGHUP) removes the new
// file and leaves the old one.
// Throws "Datei %s kann nicht erstellt werden" and leaves the old file.
// written, if given, receives what the file holds afterwards.
void WriteFileAtomic(const std::string& path, std::string_view bytes);
// The same with the contents written by write, streamed to the new file.
void WriteFileAtomic(const std::string& path, const std::function<void(Output&)>& write,
                     FileStamp* written = nullptr);

// Refuses, as WriteFileAtomic would, a path it may not write, without
// writing anything; so that a command that writes two files can refuse
// before it writes the first.
void RefuseUnwritable(const std::string& path);

// Whether both paths name the same existing file (also through links).
bool SameFile(const std::string& a, const std::string& b);
// Refuses, with "Datei %s kann nicht erstellt werden" for destination, a
// write whose destination is the file source, which the command reads.
void RefuseWriteOver(const std::string& destination, const std::string& source);

// The two halves of such a write, for a run that replaces several files or
// none: StageFile writes the new file beside the target (throwing "Datei %s
// kann nicht erstellt werden" and leaving nothing behind when it cannot; for
// a file to be written into, also when the disk has no room for it to grow
// by), and CommitStagedFile puts it into place or DiscardStagedFile removes
// it.
struct StagedFile {
    std::string Path;   // as given
    std::string Target; // the file replaced: the target of a symbolic link
    std::string Temp;   // the new file, beside it
    // A file with other names (hard links), or with an owner, group or mode
    // that a new file could not take, is written into at the commit instead
    // of renamed over; Backup, beside it, then holds a copy of its old bytes
    // until the new ones are in.
    bool IntoExisting = false;
    std::string Backup;
};
// The names of the new file and of the copy of the old bytes, beside target;
// chosen by the caller, and asked for before either exists, so that it can
// note them first. Neither may exist.
struct StagedNames {
    std::string Temp;
    std::string Backup;
};
using NameStaged = std::function<StagedNames(const std::string& target)>;

StagedFile StageFile(const std::string& path, const NameStaged& names,
                     const std::function<void(Output&)>& write);
// The same for a writer that opens the new file by its name; fill returns
// whether it wrote it whole.
StagedFile StageFileByName(const std::string& path, const NameStaged& names,
                           const std::function<bool(const std::string& temp)>& fill);
// Renames the new file over the target, or copies it into the target and
// then removes it and the backup. piece, if given, is called after each
// piece copied. A rename that fails throws "Datei %s kann nicht erstellt
// werden", a copy that stops part of the way "%s was written only in part;
// its complete new contents are in %s"; both keep the files.
void CommitStagedFile(const StagedFile& staged, const std::function<void()>& piece = {});
// Removes the new file and the backup.
void DiscardStagedFile(const StagedFile& staged) noexcept;

// Copies the whole file from into the existing file target, which keeps its
// names, owner, group and mode, cuts target to that size and flushes it to
// the disk; false when that stopped part of the way (or never began).
bool WriteFileInto(const std::string& from, const std::string& target,
                   const std::function<void()>& piece = {});

} // namespace ravelto
