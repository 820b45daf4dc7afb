// Ordinary mistakes on the command line: each is refused with exit status 1
// and its message, and every file (page, text file, template, destination)
// is as it was, byte for byte; or, where the call is right after all (a page
// with several names, a page in a shared folder), it is written without
// costing the page its names, owner or mode.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Everything in a folder: each name with its kind, mode, owner, its link's
// target or its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                           std::to_string(st.st_gid) + " " + std::to_string(st.st_nlink) + " ";
        if (entry.is_symlink())
            what += "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            what += ReadBytes(entry.path().string());
        entries[name] = what;
    }
    return entries;
}

// The user the permission cases run as: nobody, when the tests run as root.
const char* const Nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

bool CanRunAsNobody() {
    return ::geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") == 0;
}

const std::string Page = "<html>\r\n<head><meta name=\"description\" content=\"About\">"
                         "<title>Title</title></head>\r\n<p>One</p>\r\n<img alt=\"Logo\">"
                         "<p>Two</p>\r\n</html>\r\n";
// The texts of Page with --tags 7, and with the default 3.
const std::string Texts7 = "<1>About</>\r\n<2>Title</>\r\n<3>One</>\r\n<4>Logo</>\r\n<5>Two</>\r\n";
const std::string Texts3 = "<1>Title</>\r\n<2>One</>\r\n<3>Logo</>\r\n<4>Two</>\r\n";
const std::string Templ3 = "<html>\r\n<head><meta name=\"description\" content=\"About\">"
                           "<title>%_0_%</title></head>\r\n<p>%_1_%</p>\r\n<img alt=\"%_2_%\">"
                           "<p>%_3_%</p>\r\n</html>\r\n";

struct Refusal {
    const char* name;
    std::function<void(const TempDir&)> setUp; // beyond page.html, page.txt, page.templ
    std::vector<std::string> args;             // "@" stands for the folder
    std::string message;                       // "@" stands for the folder
    bool asNobody = false;
};

// Runs the case's call on a folder of the page and its exchange files.
void ExpectRefused(const Refusal& c) {
    SCOPED_TRACE(c.name);
    const bool asNobody = c.asNobody && ::geteuid() == 0;
    TempDir dir;
    const auto place = [&](std::string s) {
        for (std::size_t at; (at = s.find('@')) != std::string::npos;)
            s.replace(at, 1, dir.Path());
        return s;
    };
    fs::create_directory(dir / "sub");
    WriteBytes(dir / "page.html", Page);
    WriteBytes(dir / "page.txt", Texts3);
    WriteBytes(dir / "page.templ", Templ3);
    WriteBytes(dir / "t7.txt", Texts7);
    c.setUp(dir);
    if (asNobody)
        fs::permissions(dir.Path(), fs::perms(0777));
    const auto before = Snapshot(dir.Path());
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(place(arg));

    // A FIFO read by mistake must not hold the program: it is stopped
    // after a while, which fails the case.
    const Result result = RunCli(args, {}, asNobody ? Nobody : "timeout 20");

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, place(c.message) + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

} // namespace

TEST(CliMistakesTest, refusals_exitWith1AndTheirMessageAndChangeNoFile) {
    const auto none = [](const TempDir&) {};
    const std::string frame1 = TextLineFrame(1, "@/page.templ");
    const Refusal cases[] = {
        // Text files that do not belong to the page.
        {"apply of texts exported with --tags 7, without it",
         none,
         {"apply", "@/page.html", "@/t7.txt"},
         TextLineCount("@/t7.txt", 5, 4)},
        {"apply of the template for the text file",
         none,
         {"apply", "@/page.html", "@/page.templ"},
         frame1},
        {"apply of a text file that lost a line",
         [](const TempDir& d) { WriteBytes(d / "lost.txt", "<1>Titel</>\r\n<3>Eins</>\r\n"); },
         {"apply", "@/page.html", "@/lost.txt"},
         TextLineFrame(2, "@/lost.txt")},
        {"apply of a text file with a doubled line",
         [](const TempDir& d) {
             WriteBytes(d / "twice.txt", "<1>T</>\r\n<2>E</>\r\n<2>E</>\r\n<3>L</>\r\n<4>Z</>\r\n");
         },
         {"apply", "@/page.html", "@/twice.txt"},
         TextLineFrame(3, "@/twice.txt")},
        {"combine of a text file that lost a line",
         [](const TempDir& d) { WriteBytes(d / "lost.txt", "<1>Titel</>\r\n<3>Eins</>\r\n"); },
         {"combine", "@/lost.txt", "@/page.templ", "@/out.html"},
         TextLineFrame(2, "@/lost.txt")},
        {"combine with text file and template swapped",
         none,
         {"combine", "@/page.templ", "@/page.txt", "@/out.html"},
         frame1},
        // Writes over what the command reads.
        {"export of a page named .txt into its own folder",
         [](const TempDir& d) { WriteBytes(d / "p.txt", Page); },
         {"export", "@/p.txt", "@"},
         CannotCreate("@/p.txt")},
        {"export of a page named .templ into its own folder",
         [](const TempDir& d) { WriteBytes(d / "p.templ", Page); },
         {"export", "@/p.templ", "@"},
         CannotCreate("@/p.templ")},
        {"export whose text file is a link to the page",
         [](const TempDir& d) { fs::create_symlink(d / "page.html", d / "sub/page.txt"); },
         {"export", "@/page.html", "@/sub"},
         CannotCreate("@/sub/page.txt")},
        {"combine into its own template",
         none,
         {"combine", "@/page.txt", "@/page.templ", "@/page.templ"},
         CannotCreate("@/page.templ")},
        {"combine into a hard link of its text file",
         [](const TempDir& d) { fs::create_hard_link(d / "page.txt", d / "same.html"); },
         {"combine", "@/page.txt", "@/page.templ", "@/same.html"},
         CannotCreate("@/same.html")},
        // Destinations that are no regular files.
        {"combine into a FIFO",
         [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0); },
         {"combine", "@/page.txt", "@/page.templ", "@/fifo"},
         CannotCreate("@/fifo")},
        {"combine into a link to a device",
         [](const TempDir& d) { fs::create_symlink("/dev/null", d / "null"); },
         {"combine", "@/page.txt", "@/page.templ", "@/null"},
         CannotCreate("@/null")},
        {"combine into a dangling link",
         [](const TempDir& d) { fs::create_symlink(d / "gone/x.html", d / "dangling"); },
         {"combine", "@/page.txt", "@/page.templ", "@/dangling"},
         CannotCreate("@/dangling")},
        {"export whose text file's name is a FIFO",
         [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "sub/page.txt").c_str(), 0644), 0); },
         {"export", "@/page.html", "@/sub"},
         CannotCreate("@/sub/page.txt")},
        {"export whose template's name is a FIFO",
         [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "sub/page.templ").c_str(), 0644), 0); },
         {"export", "@/page.html", "@/sub"},
         CannotCreate("@/sub/page.templ")},
        // Unclear corners.
        {"export into an empty folder name",
         none,
         {"export", "@/page.html", ""},
         CannotCreate("/page.templ")},
        {"export of a device", none, {"export", "/dev/zero", "@/sub"}, CannotOpen("/dev/zero")},
        {"export of a FIFO",
         [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "fifo.html").c_str(), 0644), 0); },
         {"export", "@/fifo.html", "@/sub"},
         CannotOpen("@/fifo.html")},
        {"combine of a text file that is a device",
         none,
         {"combine", "/dev/zero", "@/page.templ", "@/out.html"},
         CannotOpen("/dev/zero")},
    };
    for (const Refusal& c : cases)
        ExpectRefused(c);
    EXPECT_FALSE(Exists("/page.templ"));
    EXPECT_FALSE(fs::is_regular_file("/dev/null"));
}

// Run as a user other than root: the file's mode holds for root too little.
TEST(CliMistakesTest, filesTheUserMayNotWrite_areRefused) {
    if (::geteuid() == 0 && !CanRunAsNobody())
        GTEST_SKIP() << "runs as root without setpriv: a file's mode does not hold root back";
    const Refusal cases[] = {
        {"apply to a page without write permission",
         [](const TempDir& d) { fs::permissions(d / "page.html", fs::perms(0444)); },
         {"apply", "@/page.html", "@/page.txt"},
         CannotCreate("@/page.html"),
         true},
        {"combine over a destination without write permission",
         [](const TempDir& d) {
             WriteBytes(d / "out.html", "earlier\r\n");
             fs::permissions(d / "out.html", fs::perms(0444));
         },
         {"combine", "@/page.txt", "@/page.templ", "@/out.html"},
         CannotCreate("@/out.html"),
         true},
    };
    for (const Refusal& c : cases)
        ExpectRefused(c);
}

// Running out of memory while reading says so, with the file's name.
TEST(CliMistakesTest, outOfMemory_namesTheFileItWasReading) {
    TempDir dir;
    {
        // A page far larger than the memory allowed, taking no room on disk.
        WriteBytes(dir / "big.html", "<p>x</p>");
        fs::resize_file(dir / "big.html", 2ull << 30);
    }
    const Result result = RunCli({"export", dir / "big.html", dir.Path()}, {}, "ulimit -v 400000;");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "not enough memory to read " + (dir / "big.html") + "\n");
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
    EXPECT_EQ(fs::file_size(dir / "big.html"), 2ull << 30);
}

// A NUL byte and text that looks like a placeholder come back where they
// stood: export then combine, and export then apply of the unchanged texts,
// give the page byte for byte.
TEST(CliMistakesTest, nulBytesAndPlaceholderText_surviveTheRoundTrips) {
    const std::string pages[] = {
        "<p>Hello World and more\0tail</p>\r\n"s,
        "<!-- %_1_% -->\r\n<p>One</p>\r\n<p title=\"%_0_%\">Two</p>\r\n"s,
        "<p>%_0_% and\0%_1_%\x01</p>\r\n"s,
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(::testing::PrintToString(page));
        TempDir dir;
        WriteBytes(dir / "p.html", page);
        ASSERT_EQ(RunCli({"export", dir / "p.html", dir.Path()}).status, 0);
        EXPECT_EQ(ReadBytes(dir / "p.txt").find('\0'), std::string::npos);
        const Result combined = RunCli({"combine", dir / "p.txt", dir / "p.templ", dir / "c.html"});
        EXPECT_EQ(combined.status, 0) << combined.err;
        EXPECT_EQ(ReadBytes(dir / "c.html"), page);
        const Result applied = RunCli({"apply", dir / "p.html", dir / "p.txt"});
        EXPECT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(ReadBytes(dir / "p.html"), page);
    }
}

// A page with several names gets the new text under every name; a page of
// another owner in a shared, group-writable folder keeps its owner and mode.
TEST(CliMistakesTest, apply_keepsThePagesNamesOwnerAndMode) {
    TempDir dir;
    WriteBytes(dir / "page.html", Page);
    WriteBytes(dir / "page.txt", "<1>Titel</>\r\n<2>Eins</>\r\n<3>Bild</>\r\n<4>Zwei</>\r\n");
    fs::create_hard_link(dir / "page.html", dir / "other.html");
    ASSERT_EQ(RunCli({"apply", dir / "page.html", dir / "page.txt"}).status, 0);
    const std::string applied = ReadBytes(dir / "page.html");
    EXPECT_NE(applied.find("<title>Titel</title>"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "other.html"), applied);
    EXPECT_EQ(fs::hard_link_count(dir / "page.html"), 2u);
    EXPECT_EQ(EntryCount(dir.Path()), 3u);

    if (!CanRunAsNobody())
        GTEST_SKIP() << "a page of another owner needs root and setpriv to try";
    // The folder and the page are the group's; the page belongs to user 1000.
    WriteBytes(dir / "shared.html", Page);
    ASSERT_EQ(::chown(dir.Path().c_str(), 0, 65534), 0);
    fs::permissions(dir.Path(), fs::perms(0775));
    fs::permissions(dir / "page.txt", fs::perms(0644));
    ASSERT_EQ(::chown((dir / "shared.html").c_str(), 1000, 65534), 0);
    fs::permissions(dir / "shared.html", fs::perms(0664));
    const Result result = RunCli({"apply", dir / "shared.html", dir / "page.txt"}, {}, Nobody);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir / "shared.html"), applied);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "shared.html").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1000u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(EntryCount(dir.Path()), 4u);
}
