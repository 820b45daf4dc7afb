// A many-page run that ends early: a signal leaves every page as it was (or,
// once the pages are being put into place, every page new) and no file of
// the run behind; a run killed outright is finished or undone by the next
// one, which leaves every page whole and nothing of the killed run behind.
// A page with a second name is written into and keeps it.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The pages of a site, in the order its PO file names them: pages in the
// site folder and in a subfolder, and last a page with a second name
// (site/linked.keep) that is longer than one piece of a copy, so that a
// copy into it that stops midway leaves it part old, part new.
struct Site {
    std::vector<std::string> Pages;         // paths below the test's folder
    std::map<std::string, std::string> Old; // the pages as they were
    std::map<std::string, std::string> New; // as a whole apply writes them
    std::set<std::string> Files;            // every file in site/ afterwards
};

std::string PageBytes(const std::string& name, std::size_t padding) {
    std::string page = "<html><body>\n";
    for (int k = 1; k <= 3; ++k)
        page += "<p>" + name + " text " + std::to_string(k) + "</p>\n";
    page += "<!--" + std::string(padding, 'x') + "-->\n";
    for (int k = 4; k <= 5; ++k)
        page += "<p>" + name + " text " + std::to_string(k) + "</p>\n";
    return page + "</body></html>\n";
}

// Writes the site and its PO file t.po (every text translated) into dir,
// and works out the new pages by applying the PO to a copy of the site.
Site MakeSite(const TempDir& dir, std::size_t pages, std::size_t padding) {
    Site site;
    fs::create_directories(dir / "site/sub");
    for (std::size_t i = 1; i <= pages; ++i)
        site.Pages.push_back((i % 4 == 0 ? "site/sub/p" : "site/p") + std::to_string(i) + ".html");
    site.Pages.push_back("site/linked.html");
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const std::string& path : site.Pages) {
        const std::string name = fs::path(path).stem().string();
        const std::string bytes = PageBytes(name, path == "site/linked.html" ? 200000 : padding);
        WriteBytes(dir / path, bytes);
        site.Old[path] = bytes;
        for (int k = 1; k <= 5; ++k)
            po += "\n#: " + path + ":" + std::to_string(k) + "\nmsgid \"" + name + " text " +
                  std::to_string(k) + "\"\nmsgstr \"" + name + " Text " + std::to_string(k) +
                  " auf Deutsch\"\n";
    }
    WriteBytes(dir / "t.po", po);

    TempDir copy;
    fs::copy(dir / "site", copy / "site", fs::copy_options::recursive);
    fs::copy(dir / "t.po", copy / "t.po");
    const Result applied = RunCli({"apply", "t.po"}, copy.Path());
    if (applied.status != 0)
        throw std::runtime_error("the whole apply failed: " + applied.err);
    for (const std::string& path : site.Pages)
        site.New[path] = ReadBytes(copy / path);

    fs::create_hard_link(dir / "site/linked.html", dir / "site/linked.keep");
    for (const auto& entry : fs::recursive_directory_iterator(dir / "site"))
        if (!entry.is_directory())
            site.Files.insert(entry.path().lexically_relative(dir.Path()).string());
    return site;
}

void Restore(const TempDir& dir, const Site& site) {
    // Into the files, so that the second name stays one.
    for (const std::string& path : site.Pages)
        WriteBytes(dir / path, site.Old.at(path));
}

std::set<std::string> FilesIn(const TempDir& dir) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "site"))
        if (!entry.is_directory())
            files.insert(entry.path().lexically_relative(dir.Path()).string());
    return files;
}

// How many pages are old and new; a page that is neither counts as mixed.
struct Count {
    std::size_t Old = 0, New = 0, Mixed = 0;
};
Count CountPages(const TempDir& dir, const Site& site) {
    Count count;
    for (const std::string& path : site.Pages) {
        const std::string now = ReadBytes(dir / path);
        if (now == site.Old.at(path))
            ++count.Old;
        else if (now == site.New.at(path))
            ++count.New;
        else
            ++count.Mixed;
    }
    return count;
}

// Every page new, the second name the same file, nothing else in the site.
void ExpectAllNewAndNothingLeft(const TempDir& dir, const Site& site) {
    const Count count = CountPages(dir, site);
    EXPECT_EQ(count.New, site.Pages.size());
    EXPECT_EQ(FilesIn(dir), site.Files);
    EXPECT_EQ(ReadBytes(dir / "site/linked.keep"), ReadBytes(dir / "site/linked.html"));
    EXPECT_EQ(fs::hard_link_count(dir / "site/linked.html"), 2u);
}

// Starts an apply of t.po in dir, every signal doing what it does by
// default.
pid_t StartApply(const TempDir& dir) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {RAVELTO_CLI, "apply", "t.po", nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, RAVELTO_CLI, &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return spawned == 0 ? pid : -1;
}

// Waits until ready() or the run's end; false, with its status, when it
// ended first.
template <typename Ready> bool WaitFor(pid_t pid, int& status, Ready&& ready) {
    for (;;) {
        if (ready())
            return true;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

bool StagedFileThere(const TempDir& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir / "site"))
        if (entry.path().filename().string().find(".ravelto-") != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(SiteRunsTest, signalWhileStaging_leavesEveryPageAsItWasAndNoFileOfTheRun) {
    TempDir dir;
    const Site site = MakeSite(dir, 24, 400000);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        Restore(dir, site);
        const pid_t pid = StartApply(dir);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_TRUE(WaitFor(pid, status, [&] { return StagedFileThere(dir); }))
            << "the run ended before it staged a file";
        ::kill(pid, signal);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(CountPages(dir, site).Old, site.Pages.size());
        EXPECT_EQ(FilesIn(dir), site.Files);
    }
}

// A signal that comes once the first page is in place waits for the others.
TEST(SiteRunsTest, signalWhilePuttingIntoPlace_waitsUntilEveryPageIsNew) {
    TempDir dir;
    const Site site = MakeSite(dir, 40, 20000);
    const fs::path first = dir / site.Pages.front();
    struct stat old {};
    ASSERT_EQ(::stat(first.c_str(), &old), 0);
    const pid_t pid = StartApply(dir);
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool placing = WaitFor(pid, status, [&] {
        struct stat now {};
        return ::stat(first.c_str(), &now) == 0 && now.st_ino != old.st_ino;
    });
    if (placing) {
        ::kill(pid, SIGTERM);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    // Ended by the signal, or done before it came (the last page may be put
    // into place between the look at the first one and the signal).
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << status;
    ExpectAllNewAndNothingLeft(dir, site);
}

// Killed at each point of a run; the next run over the pages finishes what
// was being put into place, or undoes what was only staged, and then does
// its own work: the pages end new either way.
TEST(SiteRunsTest, killedRun_isFinishedOrUndoneByTheNextRun) {
    TempDir dir;
    const Site site = MakeSite(dir, 12, 3000);
    const std::size_t all = site.Pages.size();
    struct Case {
        std::string at;
        std::size_t oldAfterKill, newAfterKill, mixedAfterKill;
        bool finished; // else undone
    };
    const Case cases[] = {
        {"staged:1", all, 0, 0, false},
        {"staged:" + std::to_string(all), all, 0, 0, false},
        {"commit", all, 0, 0, true},
        {"placed:1", all - 1, 1, 0, true},
        {"placed:" + std::to_string(all - 1), 1, all - 1, 0, true},
        {"into:1", 0, all - 1, 1, true}, // the linked page, written into last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        Restore(dir, site);
        const Result killed = RunCli({"apply", "t.po"}, dir.Path(), "RAVELTO_CRASH_AT=" + c.at);
        EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.err;
        const Count count = CountPages(dir, site);
        EXPECT_EQ(count.Old, c.oldAfterKill);
        EXPECT_EQ(count.New, c.newAfterKill);
        EXPECT_EQ(count.Mixed, c.mixedAfterKill);
        EXPECT_TRUE(Exists(dir / "site/.ravelto-journal"));

        const Result next = RunCli({"apply", "t.po"}, dir.Path());
        EXPECT_NE(next.err.find(std::string("ravelto-cli: ") + (c.finished ? "finished" : "undid") +
                                " a run that was killed before it ended"),
                  std::string::npos)
            << next.err;
        // A finished run leaves translated pages, which the same PO file no
        // longer fits.
        EXPECT_EQ(next.status, c.finished ? 1 : 0) << next.err;
        ExpectAllNewAndNothingLeft(dir, site);
    }
}

// The one-page apply's way with a page that has a second name: the file is
// written into, so both names show the new page.
TEST(SiteRunsTest, pageWithASecondName_keepsItAndBothShowTheNewPage) {
    TempDir dir;
    const Site site = MakeSite(dir, 3, 100);
    const auto inode = [&](const std::string& path) {
        struct stat st {};
        ::stat((dir / path).c_str(), &st);
        return st.st_ino;
    };
    const auto before = inode("site/linked.html");
    ASSERT_EQ(RunCli({"apply", "t.po"}, dir.Path()).status, 0);
    EXPECT_EQ(inode("site/linked.html"), before);
    EXPECT_EQ(inode("site/linked.keep"), before);
    ExpectAllNewAndNothingLeft(dir, site);
}

// A journal another run holds (locked) keeps a run out of its folder; one
// that is not a journal, or names files this program would not have made,
// is left for the user to look at. Either way nothing is written.
TEST(SiteRunsTest, journalOfALiveRunOrNotOfThisProgram_isRefusedAndNothingWritten) {
    TempDir dir;
    const Site site = MakeSite(dir, 3, 100);
    const std::string journal = dir / "site/.ravelto-journal";
    {
        WriteBytes(journal, "ravelto-journal 1\n");
        const int fd = ::open(journal.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        const Result result = RunCli({"apply", "t.po"}, dir.Path());
        ::close(fd);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "another run is writing files below " +
                                  fs::canonical(dir / "site").string() + " (its journal " +
                                  fs::canonical(journal).string() +
                                  "); try again when it has ended\n");
    }
    // Not a journal; and journals that came with the site, saying a run was
    // putting files into place, that would have another file renamed over a
    // page, or over a file outside, or one removed.
    const std::string site_ = fs::canonical(dir / "site").string();
    const std::string own = site_ + "/p1.html", other = site_ + "/p2.html";
    const auto record = [](const std::string& temp, const std::string& backup,
                           const std::string& target) {
        return "F" + temp + '\0' + backup + '\0' + target + '\0' + "\n";
    };
    const std::string header = "ravelto-journal 1\n";
    const std::string notJournals[] = {
        "a note of my own\n",
        header + record(other, other + ".old", own) + "C\n",
        header + record(own + ".ravelto-abcdefgh-1", own + ".ravelto-abcdefgh-1.old", "/etc/x") +
            "C\n",
        header + record(own + ".ravelto-abc-1", own + ".ravelto-abc-1.old", own) + "C\n",
        header + record(own + ".ravelto-abcdefgh-1", other, own),
        header + std::string("Dsite\0\n", 7),
    };
    for (const std::string& bytes : notJournals) {
        SCOPED_TRACE(bytes);
        WriteBytes(journal, bytes);
        const Result result = RunCli({"apply", "t.po"}, dir.Path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, fs::canonical(journal).string() +
                                  " is not a journal of this program; remove it if no run of "
                                  "ravelto-cli is writing there\n");
        EXPECT_EQ(ReadBytes(journal), bytes);
    }
    EXPECT_EQ(CountPages(dir, site).Old, site.Pages.size());
    std::set<std::string> files = site.Files;
    files.insert("site/.ravelto-journal");
    EXPECT_EQ(FilesIn(dir), files);
}

// A combine killed while it puts its pages into a new folder tree: the next
// combine finishes it or, when it was only staging, removes what it staged
// and the folders it made, then writes them all.
TEST(SiteRunsTest, killedCombine_isFinishedOrUndoneAndItsFoldersGoWithIt) {
    TempDir dir;
    const Site site = MakeSite(dir, 8, 100);
    fs::create_directory(dir / "out");
    ASSERT_EQ(RunCli({"export", "--format", "po", "site", "out"}, dir.Path()).status, 0)
        << "export";
    const auto tree = [&](const std::string& folder) {
        std::set<std::string> entries;
        if (Exists(dir / folder))
            for (const auto& entry : fs::recursive_directory_iterator(dir / folder))
                entries.insert(entry.path().lexically_relative(dir / folder).string());
        return entries;
    };
    ASSERT_EQ(RunCli({"combine", "--format", "po", "t.po", "out", "whole"}, dir.Path()).status, 0);
    const std::set<std::string> whole = tree("whole");
    ASSERT_TRUE(whole.count("sub")) << "a subfolder to make";
    for (const std::string at : {"staged:3", "placed:2"}) {
        SCOPED_TRACE(at);
        fs::remove_all(dir / "new");
        const Result killed = RunCli({"combine", "--format", "po", "t.po", "out", "new/de"},
                                     dir.Path(), "RAVELTO_CRASH_AT=" + at);
        EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.err;
        const Result next =
            RunCli({"combine", "--format", "po", "t.po", "out", "new/de"}, dir.Path());
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_NE(next.err.find(at == "placed:2" ? "finished" : "undid"), std::string::npos)
            << next.err;
        EXPECT_EQ(tree("new/de"), whole);
        for (const std::string& entry : whole) {
            if (!fs::is_directory(dir / ("whole/" + entry))) {
                EXPECT_EQ(ReadBytes(dir / ("new/de/" + entry)), ReadBytes(dir / ("whole/" + entry)))
                    << entry;
            }
        }
    }
    // A combine killed while staging, and nothing since: the next run
    // anywhere below the folder removes what it made.
    fs::remove_all(dir / "new");
    fs::create_directory(dir / "new");
    ASSERT_EQ(RunCli({"combine", "--format", "po", "t.po", "out", "new/de"}, dir.Path(),
                     "RAVELTO_CRASH_AT=staged:2")
                  .status,
              128 + SIGKILL);
    ASSERT_TRUE(Exists(dir / "new/de/sub") || Exists(dir / "new/de"));
    ASSERT_EQ(
        RunCli({"combine", "--format", "po", "t.po", "out/sub", "new/other"}, dir.Path()).status,
        0);
    EXPECT_FALSE(Exists(dir / "new/de"));
    EXPECT_FALSE(Exists(dir / "new/.ravelto-journal"));
}

namespace {

const char* const Nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

bool CanRunAsNobody() {
    return ::geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") == 0;
}

} // namespace

// As a user who may write the pages and their folders but not the folder
// above them: a page of another owner in a shared folder keeps its owner,
// group and mode; the journal goes beside the first page, and a killed run
// is still undone in both folders.
TEST(SiteRunsTest, pagesOfAnotherOwnerAndAFolderAboveThatCannotBeWritten) {
    if (!CanRunAsNobody())
        GTEST_SKIP() << "needs root and setpriv to run as another user";
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms(0755));
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const char* folder : {"a", "b"}) {
        fs::create_directory(dir / folder);
        ASSERT_EQ(::chown((dir / folder).c_str(), 0, 65534), 0);
        fs::permissions(dir / folder, fs::perms(0775));
        const std::string page = std::string(folder) + "/x.html";
        WriteBytes(dir / page, PageBytes(folder, 100));
        // Another user's page, which the group may write.
        ASSERT_EQ(::chown((dir / page).c_str(), 1000, 65534), 0);
        fs::permissions(dir / page, fs::perms(0664));
        for (int k = 1; k <= 5; ++k)
            po += "\n#: " + page + ":" + std::to_string(k) + "\nmsgid \"" + folder + " text " +
                  std::to_string(k) + "\"\nmsgstr \"" + folder + " Text " + std::to_string(k) +
                  "\"\n";
    }
    WriteBytes(dir / "t.po", po);
    fs::permissions(dir / "t.po", fs::perms(0644));
    const auto entries = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            names.insert(entry.path().lexically_relative(dir.Path()).string());
        return names;
    };
    const std::set<std::string> before = entries();

    const Result killed =
        RunCli({"apply", "t.po"}, dir.Path(), std::string("RAVELTO_CRASH_AT=staged:2 ") + Nobody);
    EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.err;
    EXPECT_TRUE(Exists(dir / "a/.ravelto-journal"));
    const Result next = RunCli({"apply", "t.po"}, dir.Path(), Nobody);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("undid a run"), std::string::npos) << next.err;
    EXPECT_EQ(entries(), before);
    for (const std::string folder : {"a", "b"}) {
        SCOPED_TRACE(folder);
        const std::string page = folder + "/x.html";
        EXPECT_NE(ReadBytes(dir / page).find("<p>" + folder + " Text 1</p>"), std::string::npos);
        struct stat st {};
        ASSERT_EQ(::stat((dir / page).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 1000u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
    }
}

// A full disk stops a run before any page is put into place, also where a
// page that is written into would grow: its room is taken while it is staged.
TEST(SiteRunsTest, fullDisk_stopsTheRunBeforeAnyPageIsPutIntoPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    TempDir dir;
    fs::create_directory(dir / "disk");
    if (std::system(("mount -t tmpfs -o size=256k tmpfs " + Quoted(dir / "disk") + " 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        std::string where;
        ~Unmount() {
            [[maybe_unused]] const int done = std::system(("umount " + Quoted(where)).c_str());
        }
    } unmount{dir / "disk"};
    // a.html is renamed, linked.html (40 KB, a second name) written into and
    // twice as long afterwards. Staged, both fit; the room linked.html then
    // grows by does not.
    const std::string a = "<p>Hello</p>\n";
    const std::string linked = "<p>" + std::string(40000, 'x') + "</p>\n";
    WriteBytes(dir / "disk/a.html", a);
    WriteBytes(dir / "disk/linked.html", linked);
    fs::create_hard_link(dir / "disk/linked.html", dir / "disk/linked.keep");
    WriteBytes(dir / "disk/filler", std::string(60 * 1024, 'f'));
    WriteBytes(dir / "t.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "#: a.html:1\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n\n"
                             "#: linked.html:1\nmsgid \"" +
                                 std::string(40000, 'x') + "\"\nmsgstr \"" +
                                 std::string(80000, 'y') + "\"\n");
    const Result result = RunCli({"apply", dir / "t.po"}, dir / "disk");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              CannotCreate("linked.html") + FolderNote(dir / "t.po", dir / "disk") + "\n");
    EXPECT_EQ(ReadBytes(dir / "disk/a.html"), a);
    EXPECT_EQ(ReadBytes(dir / "disk/linked.html"), linked);
    EXPECT_EQ(ReadBytes(dir / "disk/linked.keep"), linked);
    EXPECT_EQ(EntryCount(dir / "disk"), 4u);

    // With room, both are written.
    fs::remove(dir / "disk/filler");
    ASSERT_EQ(RunCli({"apply", dir / "t.po"}, dir / "disk").status, 0);
    EXPECT_EQ(ReadBytes(dir / "disk/a.html"), "<p>Hallo</p>\n");
    EXPECT_EQ(ReadBytes(dir / "disk/linked.keep"), "<p>" + std::string(80000, 'y') + "</p>\n");
    EXPECT_EQ(EntryCount(dir / "disk"), 3u);
}
