#pragma once
// Files as bytes and lines. Every text file the program reads is taken whole
// and split at CR LF, lone CR and lone LF; every file it writes goes to a new
// file beside the target that is then renamed over it, so a failed write
// leaves the old file as it was.
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

// Splits bytes into lines; a line break at the very end adds no line, and an
// empty text gives none. With offsets, where each line starts in bytes.
std::vector<std::string> SplitLines(std::string_view bytes,
                                    std::vector<std::size_t>* offsets = nullptr);

// The whole file's bytes. Throws "Datei %s kann nicht geöffnet werden".
std::string ReadFileBytes(const std::string& path);

// Every line followed by CR LF, the last one too; no lines give no bytes.
std::string JoinLines(const std::vector<std::string>& lines);

// Replaces the file's contents atomically: a new file beside it (beside the
// target of a symbolic link), the old file's permissions kept, renamed into
// place. Throws "Datei %s kann nicht erstellt werden" and leaves the old file.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

} // namespace ravelto
