// A save interrupted by a signal: the page stays as it was and no temporary
// file is left beside it; a kill -9 leaves the old or the new page, never a
// mixture; a full disk leaves the page as it was.
#include "CliSupport.h"
#include "engine/Lines.h"
#include "engine/PageLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A page of about megabytes MB, and a text file that changes every text.
void WriteLargePage(const TempDir& dir, std::size_t megabytes) {
    std::string page = "<html><body>\n";
    std::string texts;
    for (std::size_t k = 1; page.size() < megabytes * 1000 * 1000; ++k) {
        page += "<p>Paragraph " + std::to_string(k) + " of a long page</p>\n";
        texts +=
            "<" + std::to_string(k) + ">Absatz " + std::to_string(k) + " einer langen Seite</>\n";
    }
    page += "</body></html>\n";
    WriteBytes(dir / "page.html", page);
    WriteBytes(dir / "page.txt", texts);
}

// The temporary files beside the page.
std::vector<std::string> TempFiles(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("page.html.", 0) == 0)
            names.push_back(name);
    }
    return names;
}

// Starts an apply of the text file to the page, with every signal doing
// what it does by default, and returns its process id.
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
    const std::string page = dir / "page.html";
    const std::string text = dir / "page.txt";
    const char* argv[] = {RAVELTO_CLI, "apply", page.c_str(), text.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, RAVELTO_CLI, nullptr, &attr, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attr);
    return spawned == 0 ? pid : -1;
}

// Waits until the apply writes its temporary file; false when it ended first.
bool WaitForTheWrite(const TempDir& dir, pid_t pid) {
    for (;;) {
        if (!TempFiles(dir).empty())
            return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace

TEST(CliSignalTest, interruptDuringTheSave_leavesThePageAndNoTemporaryFile) {
    TempDir dir;
    WriteLargePage(dir, 40);
    const std::string page = ReadBytes(dir / "page.html");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t pid = StartApply(dir);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForTheWrite(dir, pid)) << "the apply ended before it wrote";
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(TempFiles(dir), std::vector<std::string>{});
        EXPECT_EQ(ReadBytes(dir / "page.html"), page);
    }
}

TEST(CliSignalTest, killDuringTheSave_leavesTheOldOrTheNewPage) {
    TempDir dir;
    WriteLargePage(dir, 40);
    const std::string old = ReadBytes(dir / "page.html");
    const pid_t pid = StartApply(dir);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForTheWrite(dir, pid));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ReadBytes(dir / "page.html"), old);
    // Nothing can remove the temporary file of a process killed so.
    for (const std::string& name : TempFiles(dir))
        fs::remove(dir / name);

    ASSERT_EQ(RunCli({"apply", dir / "page.html", dir / "page.txt"}).status, 0);
    const std::string applied = ReadBytes(dir / "page.html");
    ASSERT_NE(applied, old);
    // Killed at random moments of a run: always one page or the other.
    for (int delayMs : {5, 20, 60, 120, 250}) {
        WriteBytes(dir / "page.html", old);
        const pid_t run = StartApply(dir);
        ASSERT_GT(run, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(run, SIGKILL);
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        const std::string now = ReadBytes(dir / "page.html");
        EXPECT_TRUE(now == old || now == applied) << delayMs << " ms: " << now.size() << " bytes";
        for (const std::string& name : TempFiles(dir))
            fs::remove(dir / name);
    }
}

// A file system that fills up: a small tmpfs of its own, mounted in a mount
// namespace of the test's own (as root, or as a user where user namespaces
// are allowed), with ever less room left beside the page. Each apply leaves
// the old page and a message, or the new page; never a mixture, never a
// stray file. With a second name the page is written into, which must find
// the full disk before it touches the page.
TEST(CliSignalTest, fullDisk_leavesTheOldPageOrTheNew) {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace to mount a small file system in";
    TempDir dir;
    fs::create_directory(dir / "full");
    std::string page = "<html>\n";
    std::string texts;
    for (int k = 1; k <= 2000; ++k) {
        page += "<p>" + std::to_string(k) + "</p>\n";
        texts += "<" + std::to_string(k) + ">a much longer text than the page held " +
                 std::to_string(k) + "</>\n";
    }
    WriteBytes(dir / "page.html", page);
    WriteBytes(dir / "new.html", page);
    WriteBytes(dir / "page.txt", texts);
    ASSERT_EQ(RunCli({"apply", dir / "new.html", dir / "page.txt"}).status, 0);
    const std::string script =
        "set -e; cd " + Quoted(dir.Path()) +
        "; mount -t tmpfs -o size=256k none full; for linked in 0 1; do"
        " for kb in $(seq 0 8 248); do rm -f full/*;"
        " cp page.html full/; [ $linked = 0 ] || ln full/page.html full/other.html;"
        " head -c ${kb}k /dev/zero > full/filler 2>/dev/null || true; set +e; " +
        EnglishEnvironment + " " + Quoted(RAVELTO_CLI) +
        " apply full/page.html page.txt 2>err; status=$?; set -e;"
        " if cmp -s page.html full/page.html; then now=old;"
        " elif cmp -s new.html full/page.html; then now=new; else now=mixed; fi;"
        " [ $linked = 0 ] || cmp -s full/page.html full/other.html || now=$now-unlinked;"
        " echo \"$linked $kb $status $now $(ls full | wc -l) $(cat err)\" >> results;"
        " done; done";
    ASSERT_EQ(std::system(("unshare -rm sh -c " + Quoted(script)).c_str()), 0);
    const std::vector<std::string> runs = ravelto::SplitLines(ReadBytes(dir / "results"));
    ASSERT_EQ(runs.size(), 64u);
    int refused[2] = {0, 0}, written[2] = {0, 0};
    for (const std::string& run : runs) {
        const bool linked = run[0] == '1';
        const std::size_t entries = linked ? 3 : 2;
        const std::string message = CannotCreate("full/page.html");
        if (run.find(" 1 old " + std::to_string(entries) + " " + message) != std::string::npos)
            ++refused[linked];
        else if (run.find(" 0 new " + std::to_string(entries) + " ") != std::string::npos &&
                 run.back() == ' ')
            ++written[linked];
        else
            ADD_FAILURE() << run;
    }
    for (const int linked : {0, 1}) {
        EXPECT_GT(refused[linked], 0) << linked;
        EXPECT_GT(written[linked], 0) << linked;
    }
}

// An apply that starts while another run of the program saves the page (the
// window holds the page's lock while it writes) waits for that save and
// then reads the page it wrote, so that its change is not lost.
TEST(CliSignalTest, applyDuringAnotherSave_waitsAndKeepsThatSavesChange) {
    TempDir dir;
    WriteBytes(dir / "page.html", "<p>One</p>\r\n");
    WriteBytes(dir / "page.txt", "<1>Eins</>\r\n");
    pid_t pid = -1;
    {
        const ravelto::PageLock lock(dir / "page.html");
        ASSERT_TRUE(lock.Locked());
        pid = StartApply(dir);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the apply did not wait";
        EXPECT_EQ(ReadBytes(dir / "page.html"), "<p>One</p>\r\n");
        // The other save replaces the file by a new one, as every save does.
        ravelto::WriteFileAtomic(dir / "page.html", "<p class=\"new\">One</p>\r\n");
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes(dir / "page.html"), "<p class=\"new\">Eins</p>\r\n");
}
