#pragma once
// The files a many-page run writes: all of them, or none. Each new file is
// written and flushed beside its target first; only when every one is there
// does the run put them into place: each renamed over its page, or, for a
// page with other names (hard links) or with an owner, group or mode that a
// new file could not take, copied into the page, whose old bytes stay in a
// copy beside it until the new ones are in.
//
// The run's journal, FOLDER/.ravelto-journal in the deepest folder that
// holds every file the run may write (or, where that folder may not be
// written, in the folder of the first file), names each staged file, copy
// and made folder before it exists, and says when the run begins to put the
// files into place. While the run lives it holds an flock on its journal.
// - A run that fails, or that SIGINT, SIGTERM or SIGHUP ends while it
//   stages, removes every staged file and copy, the folders it made and the
//   journal; every page stays as it was.
// - A signal that comes while the files are put into place waits until all
//   of them are, and then ends the run.
// - A run killed outright (kill -9, a crash) leaves its journal. The next
//   run that writes into that folder or below it reads the journal first:
//   when it says the files were being put into place, it puts the rest into
//   place (copying again into a page that was being written into);
//   otherwise it removes the staged files and copies, and every page is as
//   it was. Then it removes the journal. A page is always whole, old or
//   new, except a page killed while being written into, which the next run
//   makes whole.
//
// For tests, RAVELTO_CRASH_AT makes the run kill itself (SIGKILL, as a
// kill -9 would) at one point: "staged:K" once K files are staged,
// "commit" once the journal says the files are being put into place,
// "placed:K" once K files are in place, "into:K" after the first piece
// copied into the K-th page written into. Nothing else changes with it.
#include "engine/Lines.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ravelto {

class RunSignals;

class Staging {
public:
    // below: the files the run may write and the folders it writes below;
    // notes, if given, hears what was done about a run killed earlier.
    explicit Staging(const std::vector<std::string>& below, std::ostream* notes = nullptr);
    ~Staging();
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    // Finishes or undoes, as above, what an earlier run killed in a folder
    // of these files (or above it) left; before the run reads them.
    void Recover(const std::vector<std::string>& paths);

    void Add(const std::string& path, const std::function<void(Output&)>& write);
    void AddByName(const std::string& path, const std::function<bool(const std::string&)>& fill);
    void Commit();

private:
    std::filesystem::path Folder(const std::string& path);
    void Prepare(const std::string& path);
    void OpenJournal(const std::string& fallback);
    void Append(char kind, const std::vector<std::string>& fields);
    void MakeFolders(const std::string& path);
    StagedNames Name(const std::string& target);
    void RecoverFolder(const std::string& folder);
    void RecoverJournal(const std::string& journal);
    void CrashPoint(const char* point, std::size_t count) const;

    std::vector<std::string> below_;
    std::string runFolder_; // where the journal goes, once known
    std::string journal_;
    int journalFd_ = -1;
    std::string runId_;
    std::ostream* notes_;
    std::unique_ptr<RunSignals> signals_;
    std::vector<StagedFile> files_;
    std::set<std::string> checked_;                        // folders whose journal was looked for
    std::map<std::string, std::filesystem::path> folders_; // a folder's name, and where it is
    std::string crashPoint_;
    std::size_t crashCount_ = 0;
    std::size_t intoCount_ = 0;
    bool done_ = false; // committed, or left for the next run
};

} // namespace ravelto
