#include "exchange/Staging.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "exchange/RunSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ravelto {

namespace {

constexpr const char* JournalName = ".ravelto-journal";
constexpr std::string_view Header = "ravelto-journal 1\n";
constexpr std::size_t IdLength = 8; // of a run's id, in the names of its files

// The folder a path is written in, as the system names it: the folder of
// the file it names (through links), the folder it names, or, where it does
// not exist yet, the nearest folder above it that does.
fs::path FolderOf(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    fs::path at = fs::weakly_canonical(absolute, error);
    if (error)
        at = absolute.lexically_normal();
    for (; !at.empty(); at = at.parent_path()) {
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0)
            return S_ISDIR(st.st_mode) ? at : at.parent_path();
        if (at == at.root_path())
            break;
    }
    return "/";
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A journal's records: a kind, its fields each ended by a NUL, a line
// break. A record cut short (the run was killed while it wrote it) and what
// follows are ignored: what it announced was not made yet.
struct Record {
    char Kind;
    std::vector<std::string> Fields;
};

std::size_t FieldsOf(char kind) {
    switch (kind) {
    case 'F': // temp, backup, target
        return 3;
    case 'D': // a folder made
        return 1;
    case 'C': // the files are being put into place
        return 0;
    default:
        return std::string::npos;
    }
}

// Whether a record names what a run of this program makes: an absolute
// folder; a staged file named after its target, and the copy named after
// the staged file. A journal that came with a site from elsewhere can thus
// not have a file renamed over another, nor one removed, that this program
// would not have made.
bool Plausible(const Record& record) {
    for (const std::string& field : record.Fields)
        if (field.empty() || field.front() != '/')
            return false;
    if (record.Kind != 'F')
        return true;
    const std::string& temp = record.Fields[0];
    const std::string& target = record.Fields[2];
    const std::string stem = target + ".ravelto-";
    if (temp.compare(0, stem.size(), stem) != 0 || record.Fields[1] != temp + ".old")
        return false;
    const std::string_view rest = std::string_view(temp).substr(stem.size());
    const std::size_t dash = rest.find('-');
    return dash == IdLength && dash + 1 < rest.size() &&
           rest.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == dash &&
           rest.find_first_not_of("0123456789", dash + 1) == std::string_view::npos;
}

// False for a file that is not a journal; a journal cut short before its
// header is one without records.
bool ParseJournal(std::string_view bytes, std::vector<Record>& records) {
    if (bytes.size() < Header.size())
        return Header.substr(0, bytes.size()) == bytes;
    if (bytes.substr(0, Header.size()) != Header)
        return false;
    std::size_t at = Header.size();
    while (at < bytes.size()) {
        Record record{bytes[at++], {}};
        const std::size_t fields = FieldsOf(record.Kind);
        if (fields == std::string::npos)
            return false;
        bool whole = true;
        for (std::size_t i = 0; i < fields && whole; ++i) {
            const std::size_t end = bytes.find('\0', at);
            whole = end != std::string_view::npos;
            if (whole) {
                record.Fields.emplace_back(bytes.substr(at, end - at));
                at = end + 1;
            }
        }
        if (!whole || at >= bytes.size())
            break;
        if (bytes[at++] != '\n' || !Plausible(record))
            return false;
        records.push_back(std::move(record));
    }
    return true;
}

std::string RandomId() {
    std::random_device random;
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string id;
    for (std::size_t i = 0; i < IdLength; ++i)
        id += Digits[random() % 36];
    return id;
}

} // namespace

Staging::Staging(const std::vector<std::string>& below, std::ostream* notes)
    : below_(below), notes_(notes), signals_(std::make_unique<RunSignals>()) {
    runId_ = RandomId();
    if (const char* crash = std::getenv("RAVELTO_CRASH_AT")) {
        const std::string point(crash);
        const std::size_t colon = point.find(':');
        crashPoint_ = point.substr(0, colon);
        crashCount_ = colon == std::string::npos ? 1 : std::strtoul(crash + colon + 1, nullptr, 10);
    }
}

Staging::~Staging() {
    if (!done_)
        signals_->RemoveAll();
    if (journalFd_ >= 0)
        ::close(journalFd_);
}

void Staging::CrashPoint(const char* point, std::size_t count) const {
    if (crashPoint_ == point && crashCount_ == count)
        ::raise(SIGKILL);
}

void Staging::Append(char kind, const std::vector<std::string>& fields) {
    std::string record(1, kind);
    for (const std::string& field : fields) {
        record += field;
        record += '\0';
    }
    record += '\n';
    if (!WriteAll(journalFd_, record))
        throw Error(Say("cannot write the run's journal %s: %s", {journal_, std::strerror(errno)}));
}

void Staging::OpenJournal(const std::string& fallback) {
    if (journalFd_ >= 0)
        return;
    std::string path = (fs::path(runFolder_) / JournalName).string();
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The journal is noted for the handler in the same breath as it is
        // made: a signal between would leave it.
        int fd = -1, error = 0;
        {
            const RunSignals::Blocked blocked;
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            error = errno;
            if (fd >= 0) {
                journal_ = path;
                signals_->NoteJournal(journal_);
            }
        }
        if (fd < 0 && error == EEXIST)
            throw Error(Say("another run is writing files below %s (its journal %s); try again "
                            "when it has ended",
                            {runFolder_, path}));
        // Files in folders whose common folder you may not write (pages of
        // two home folders, an exchange file in /tmp): the journal goes
        // beside the first file.
        if (fd < 0 && (error == EACCES || error == EPERM || error == EROFS) &&
            runFolder_ != fallback) {
            runFolder_ = fallback;
            path = (fs::path(runFolder_) / JournalName).string();
            continue;
        }
        if (fd < 0)
            throw Error(
                Say("cannot write %s, the journal of this run (%s)", {path, std::strerror(error)}));
        // A run recovering this folder may have taken the new, empty file
        // for one left behind, and removed it.
        struct stat held {
        }, named{};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 &&
            ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            journalFd_ = fd;
            if (!WriteAll(fd, Header))
                throw Error(
                    Say("cannot write the run's journal %s: %s", {journal_, std::strerror(errno)}));
            return;
        }
        signals_->ForgetJournal();
        ::close(fd);
    }
    throw Error(Say("cannot write %s, the journal of this run", {path}));
}

void Staging::Recover(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        RecoverFolder(Folder(path).string());
}

void Staging::RecoverFolder(const std::string& folder) {
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        if (!checked_.insert(at.string()).second)
            return; // it and every folder above it
        const std::string journal = (at / JournalName).string();
        if (journal != journal_ && Exists(journal))
            RecoverJournal(journal);
        if (at == at.root_path())
            return;
    }
}

void Staging::RecoverJournal(const std::string& journal) {
    const int fd = ::open(journal.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return; // another run took care of it
        throw Error(Say("cannot read %s, the journal of a run killed before it ended: %s",
                        {journal, std::strerror(errno)}));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        throw Error(Say("another run is writing files below %s (its journal %s); try again when "
                        "it has ended",
                        {fs::path(journal).parent_path().string(), journal}));
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || ::stat(journal.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return; // removed, or replaced, by another run meanwhile
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Error(Say("cannot read %s: %s", {journal, std::strerror(errno)}));
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    std::vector<Record> records;
    if (!ParseJournal(bytes, records))
        throw Error(Say("%s is not a journal of this program; remove it if no run of "
                        "ravelto-cli is writing there",
                        {journal}));
    bool committed = false;
    for (const Record& record : records)
        committed = committed || record.Kind == 'C';

    const RunSignals::Hold hold;
    std::set<std::string> folders;
    std::size_t count = 0;
    for (const Record& record : records) {
        if (record.Kind != 'F')
            continue;
        const std::string& temp = record.Fields[0];
        const std::string& backup = record.Fields[1];
        const std::string& target = record.Fields[2];
        folders.insert(fs::path(target).parent_path().string());
        const bool hasTemp = Exists(temp);
        const bool hasBackup = Exists(backup);
        if (!committed) {
            count += hasTemp;
            ::unlink(temp.c_str());
            ::unlink(backup.c_str());
            continue;
        }
        // Put into place: the new file complete beside the page; a page that
        // was being written into is written into again, from its start.
        const auto cannot = [&](const std::string& what) {
            throw Error(Say("cannot finish the run that was killed before it ended (%s): %s",
                            {journal, what}));
        };
        if (hasTemp && hasBackup) {
            if (!WriteFileInto(temp, target))
                cannot(Say("%s was written only in part; its complete new contents are in %s, its "
                           "old ones in %s",
                           {target, temp, backup}));
        } else if (hasTemp && ::rename(temp.c_str(), target.c_str()) != 0) {
            cannot(Say("cannot rename %s to %s: %s", {temp, target, std::strerror(errno)}));
        }
        count += hasTemp;
        ::unlink(temp.c_str());
        ::unlink(backup.c_str());
    }
    if (!committed)
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->Kind == 'D')
                ::rmdir(it->Fields[0].c_str());
    // Folders it made may be gone.
    folders_.clear();
    for (const std::string& folder : folders)
        SyncFolder(folder);
    ::unlink(journal.c_str());
    SyncFolder(fs::path(journal).parent_path().string());
    if (notes_) {
        const std::vector<std::string> args = {journal, std::to_string(count)};
        const std::string told =
            committed ? count == 1 ? Say("finished a run that was killed before it ended (%s): %d "
                                         "file put into place",
                                         args)
                                   : Say("finished a run that was killed before it ended (%s): %d "
                                         "files put into place",
                                         args)
            : count == 1 ? Say("undid a run that was killed before it ended (%s): %d staged file "
                               "removed",
                               args)
                         : Say("undid a run that was killed before it ended (%s): %d staged files "
                               "removed",
                               args);
        *notes_ << "ravelto-cli: " << told << "\n";
    }
}

namespace {

// The deepest folder that holds all of paths.
std::string CommonFolder(const std::vector<std::string>& paths,
                         const std::function<fs::path(const std::string&)>& folderOf) {
    fs::path common;
    for (const std::string& path : paths) {
        if (path.empty())
            continue;
        const fs::path folder = folderOf(path);
        if (common.empty()) {
            common = folder;
            continue;
        }
        fs::path shared;
        for (auto a = common.begin(), b = folder.begin();
             a != common.end() && b != folder.end() && *a == *b; ++a, ++b)
            shared /= *a;
        common = shared.empty() ? fs::path("/") : shared;
    }
    return common.empty() ? folderOf(".").string() : common.string();
}

} // namespace

fs::path Staging::Folder(const std::string& path) {
    // A file or folder that is no link lies in the folder its name says,
    // which is looked up once.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return FolderOf(path);
    std::string named = S_ISDIR(st.st_mode) ? path : fs::path(path).parent_path().string();
    if (named.empty())
        named = ".";
    const auto known = folders_.find(named);
    if (known != folders_.end())
        return known->second;
    return folders_[named] = FolderOf(named);
}

void Staging::Prepare(const std::string& path) {
    RecoverFolder(Folder(path).string());
    // Where the journal goes is known once what a killed run left is
    // settled: undoing it may have removed the folders it made.
    if (runFolder_.empty())
        runFolder_ = CommonFolder(below_, [this](const std::string& p) { return Folder(p); });
    if (journalFd_ < 0) {
        // The page's own refusal comes before any about the journal.
        RefuseUnwritable(path);
        OpenJournal(Folder(path).string());
    }
    MakeFolders(path);
}

StagedNames Staging::Name(const std::string& target) {
    const std::string absolute = fs::absolute(target).lexically_normal().string();
    const std::string base = absolute + ".ravelto-" + runId_ + "-" + std::to_string(files_.size());
    StagedNames names{base, base + ".old"};
    // Noted for a signal first, then in the journal, and only then made.
    signals_->NoteFile(names.Temp);
    signals_->NoteFile(names.Backup);
    Append('F', {names.Temp, names.Backup, absolute});
    return names;
}

void Staging::Add(const std::string& path, const std::function<void(Output&)>& write) {
    Prepare(path);
    files_.push_back(StageFile(
        path, [this](const std::string& target) { return Name(target); }, write));
    CrashPoint("staged", files_.size());
}

void Staging::AddByName(const std::string& path,
                        const std::function<bool(const std::string&)>& fill) {
    Prepare(path);
    files_.push_back(StageFileByName(
        path, [this](const std::string& target) { return Name(target); }, fill));
    CrashPoint("staged", files_.size());
}

void Staging::Commit() {
    if (journalFd_ < 0) { // nothing to write
        done_ = true;
        return;
    }
    const RunSignals::Hold hold;
    std::set<std::string> folders;
    for (const StagedFile& file : files_)
        folders.insert(Folder(file.Temp).string());
    // Every staged file and its name are on the disk before the journal
    // says that they are being put into place.
    for (const std::string& folder : folders)
        SyncFolder(folder);
    Append('C', {});
    if (::fsync(journalFd_) != 0)
        throw Error(Say("cannot write the run's journal %s: %s", {journal_, std::strerror(errno)}));
    SyncFolder(runFolder_);
    // From here on the files are the next run's to put into place, should
    // this one end early: a signal no longer removes them.
    done_ = true;
    signals_->ForgetAll();
    CrashPoint("commit", 1);
    for (std::size_t k = 0; k < files_.size(); ++k) {
        const StagedFile& file = files_[k];
        try {
            if (file.IntoExisting) {
                ++intoCount_;
                bool first = true;
                CommitStagedFile(file, [&] {
                    if (first)
                        CrashPoint("into", intoCount_);
                    first = false;
                });
            } else {
                CommitStagedFile(file);
            }
        } catch (const std::exception& error) {
            throw Error(Say("%s; the files put into place so far stay, and the next run over "
                            "these pages puts the others into place (%s)",
                            {error.what(), journal_}));
        }
        CrashPoint("placed", k + 1);
    }
    for (const std::string& folder : folders)
        SyncFolder(folder);
    ::unlink(journal_.c_str());
    SyncFolder(runFolder_);
}

void Staging::MakeFolders(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    if (parent.empty())
        return;
    std::vector<fs::path> missing;
    for (fs::path at = parent; !at.empty() && !fs::exists(at); at = at.parent_path())
        missing.push_back(at);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const std::string absolute = fs::absolute(*it).lexically_normal().string();
        signals_->NoteFolder(absolute);
        Append('D', {absolute});
        std::error_code error;
        if (!fs::create_directory(*it, error) && error)
            ThrowCannotCreate(path);
    }
}

} // namespace ravelto
