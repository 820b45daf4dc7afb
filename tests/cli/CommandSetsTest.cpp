// ravelto-cli runs a page's own calls without the libraries of the PO and
// XLIFF formats, the memory, the checks and the team server, and hands every
// other call to the program of its set in libexec: the same arguments,
// statuses and output, and a clear failure where that program is missing.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the dynamic loader of each program image that ran said it loaded:
// one list of library files per image, in the order the images ran (an exec
// keeps the process, so its images follow each other in one log).
std::vector<std::vector<std::string>> ImagesLoaded(const std::string& folder) {
    // Starts with one empty list for the first image. Each transfer of control closes the current
    // list by adding the next one, so two images leave three lists, the last of which is dropped
    // at the end.
    std::vector<std::vector<std::string>> images(1);
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string log = ReadBytes(entry.path().string());
        for (std::size_t at = 0; at < log.size();) {
            std::size_t end = log.find('\n', at);
            // A last line without a line end runs to the end of the log; at then lies past the
            // size and the loop stops.
            end = end == std::string::npos ? log.size() : end;
            const std::string line = log.substr(at, end - at);
            at = end + 1;
            if (line.find("transferring control: ") != std::string::npos) {
                images.emplace_back();
            } else if (const std::size_t file = line.find("file="); file != std::string::npos) {
                // The name ends at the first blank, and the 5 skips "file=": from "file=libpq.so.5
                // [0]" it keeps "libpq.so.5". The loader may name a library more than once, which
                // does no harm because the lists are only searched.
                const std::size_t stop = line.find(' ', file);
                images.back().push_back(line.substr(file + 5, stop - file - 5));
            }
        }
    }
    images.pop_back(); // what loads after the last image took control: none
    return images;
}

// True if at least one of the libraries was loaded. The name must be followed directly by ".so",
// so "libpq" matches libpq.so.5 but not libpqxx.so, and a version that stands before ".so", as in
// libldap-2.5, has to be part of the name given.
bool LoadsAny(const std::vector<std::string>& loaded, const std::vector<std::string>& libraries) {
    for (const std::string& file : loaded)
        for (const std::string& library : libraries)
            if (file.rfind(library + ".so", 0) == 0)
                return true;
    return false;
}

const std::vector<std::string> FormatLibraries = {"libpugixml", "libgettextpo", "libunistring",
                                                  "libgumbo"};
const std::vector<std::string> HeavyLibraries = {
    "libpq", "libsqlite3", "libxml2", "libnuspell", "libicuuc", "libgssapi_krb5", "libldap-2.5"};

// Two texts, so an export gives items 1 and 2. The unnamed namespace keeps this apart from the
// other test file's constant of the same name.
constexpr const char* Page = "<html lang=\"en\"><body><p>Hello</p><p>World</p></body></html>\n";

} // namespace

TEST(CommandSets, eachCallLoadsOnlyTheLibrariesOfWhatItDoes) {
    TempDir dir;
    WriteBytes(dir / "a.html", Page);
    WriteBytes(dir / "t.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "#: a.html:1\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n\n"
                             "#: a.html:2\nmsgid \"World\"\nmsgstr \"Welt\"\n");
    // A second copy for u.po. By the time that file is applied, t.po has already been applied to
    // a.html, whose texts may no longer be the English ones u.po looks for.
    WriteBytes(dir / "c.html", Page);
    WriteBytes(dir / "u.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "#: c.html:1\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n\n"
                             "#: c.html:2\nmsgid \"World\"\nmsgstr \"Welt\"\n");
    // Which program is expected to do the work: ravelto-cli itself for Pages, or the second image
    // it hands the call to for the other two.
    enum Set { Pages, Formats, Full };
    struct Case {
        std::vector<std::string> args;
        int status;
        Set set;
    };
    const std::string memory = dir / "m.sqlite";
    const Case cases[] = {
        {{"export", "a.html", "out"}, 0, Pages},
        {{"export", "--web", "--format", "txt", "a.html", "out"}, 0, Pages},
        {{"combine", "out/a.txt", "out/a.templ", "b.html"}, 0, Pages},
        {{"apply", "a.html", "out/a.txt"}, 0, Pages},
        {{"apply", "--no-memory", "--lang", "de", "a.html", "out/a.txt"}, 0, Pages},
        {{"--version"}, 0, Pages},
        {{"export", "--format", "po", "a.html", "po"}, 0, Formats},
        {{"export", "a.html", "b.html", "many"}, 0, Formats},
        {{"apply", "--no-memory", "t.po"}, 0, Formats},
        {{"apply", "--memory", memory, "u.po"}, 0, Full},
        {{"apply", "--memory", memory, "--lang", "de", "a.html", "out/a.txt"}, 0, Full},
        {{"export", "--memory", memory, "--prefill", "--format", "po", "--target-lang", "de",
          "a.html", "po"},
         0,
         Full},
        {{"memory", "stats", "--memory", memory}, 0, Full},
        {{"--help"}, 0, Full},
        {{"export", "a.html"}, 2, Full},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += " " + arg;
        SCOPED_TRACE(shown);
        // The logs get a folder of their own, because ImagesLoaded reads each file it finds there.
        TempDir logs;
        // The variables are set by env for the program it starts, so neither the shell nor env
        // itself writes a log, and the first image is ravelto-cli.
        const Result run = RunCli(c.args, dir.Path(), {},
                                  std::string(EnglishEnvironment) +
                                      " LD_DEBUG=files LD_DEBUG_OUTPUT=" + Quoted(logs / "ld"));
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::vector<std::vector<std::string>> images = ImagesLoaded(logs.Path());
        // One image means ravelto-cli did the work itself, two that it handed the call on. This
        // must stop the test on a mismatch, since images[1] is read below.
        ASSERT_EQ(images.size(), c.set == Pages ? 1u : 2u);
        // ravelto-cli itself maps none of them, whatever it hands on.
        EXPECT_FALSE(LoadsAny(images[0], FormatLibraries));
        EXPECT_FALSE(LoadsAny(images[0], HeavyLibraries));
        if (c.set == Formats) {
            EXPECT_TRUE(LoadsAny(images[1], FormatLibraries));
            EXPECT_FALSE(LoadsAny(images[1], HeavyLibraries));
        } else if (c.set == Full) {
            // One of the three is enough here, whereas the formats program above must load none of
            // the heavy libraries.
            EXPECT_TRUE(LoadsAny(images[1], {"libpq", "libsqlite3", "libnuspell"}));
        }
    }
}

TEST(CommandSets, argumentsStatusesAndOutputReachTheOtherProgramsIntact) {
    TempDir dir;
    fs::create_directories(dir / "Seiten ß");
    WriteBytes(dir / "Seiten ß/ein Blatt ü.html", Page);
    // Blanks and letters beyond ASCII, in paths and in a text.
    const Result exported = RunCli({"export", "--format", "xliff", "--target-lang", "de",
                                    "Seiten ß/ein Blatt ü.html", "aus gabe"},
                                   dir.Path());
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The file records the page's path as it was given, relative to the folder the program ran in,
    // with the blanks and the letters beyond ASCII unchanged.
    EXPECT_NE(
        ReadBytes(dir / "aus gabe/ravelto.xlf").find("original=\"Seiten ß/ein Blatt ü.html\""),
        std::string::npos);

    const std::string memory = dir / "ein Gedächtnis/m ü.sqlite";
    fs::create_directories(dir / "ein Gedächtnis");
    WriteBytes(dir / "Größen der Dateien.tmx",
               "<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n"
               "<tu><tuv xml:lang=\"en\"><seg>Size of the file</seg></tuv>"
               "<tuv xml:lang=\"de\"><seg>Größe der Datei</seg></tuv></tu>\n"
               "</body></tmx>\n");
    const Result imported =
        RunCli({"memory", "import", "--memory", memory, "Größen der Dateien.tmx"}, dir.Path());
    EXPECT_EQ(imported.status, 0) << imported.err;
    // The count shows that the file was found by its name and its one unit stored; the lookup
    // below depends on that unit.
    EXPECT_EQ(imported.out, "Größen der Dateien.tmx: 1 units added, 0 known already\n");
    EXPECT_TRUE(Exists(memory));
    const Result found = RunCli({"memory", "lookup", "--memory", memory, "--source-lang", "en",
                                 "--target-lang", "de", "Size of the file"},
                                dir.Path());
    EXPECT_EQ(found.status, 0) << found.err;
    // The fields are separated by tabs: the score, 100 for a text that is the same, then the
    // source and its translation.
    EXPECT_EQ(found.out, "100\tSize of the file\tGröße der Datei\n");

    // Each program's own statuses, and an empty argument kept as one.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // what standard error starts with
    };
    // In the first case the empty argument must survive the hand-over: if it were dropped,
    // "--memory" would take the word "memory" as its file and the call would mean something else.
    // An empty err leaves the message open and checks the status alone.
    const Case cases[] = {
        {{"--memory", "", "memory", "stats"}, 2, "--memory takes the memory's file, once\n"},
        {{"memory", "lookup", "--memory", memory}, 2, ""},
        {{"memory", "import", "--memory", memory, "kein Ort.tmx"},
         1,
         "cannot open the file kein Ort.tmx"},
        {{"export", "--format", "po", "fehlt ü.html", "aus"},
         1,
         "cannot open the file fehlt ü.html"},
        {{"export", "--format", "pot", "a.html", "aus"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Result run = RunCli(c.args, dir.Path());
        EXPECT_EQ(run.status, c.status) << run.err;
        // Compares as many bytes as the case gives, so the reason that follows a path is not fixed
        // here.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    }
}

TEST(CommandSets, aMissingProgramIsSaidAndNoOtherIsRun) {
    TempDir dir;
    // ravelto-cli alone in a folder, with programs of the sets' names beside
    // it, in the folder it runs in and on PATH: none of them is its own.
    const std::string bin = dir / "bin";
    fs::create_directories(bin);
    // A copy and not a link, because a link leads back to the installed program and its sets, as
    // the last test shows.
    fs::copy_file(RAVELTO_CLI, bin + "/ravelto-cli");
    for (const char* name : {"ravelto-cli-formats", "ravelto-cli-full"}) {
        // A script that leaves the file "ran" behind if it is started, which is checked once the
        // calls are done.
        WriteBytes(bin + "/" + name, "#!/bin/sh\ntouch \"" + dir / "ran" + "\"\n");
        // They must be executable; otherwise a wrong search could find one, fail to start it and
        // go unnoticed.
        fs::permissions(bin + "/" + name, fs::perms::owner_all);
    }
    WriteBytes(dir / "a.html", Page);
    // The place the program is expected to look: libexec/ravelto next to its bin folder. It does
    // not exist yet, so the weak form is needed, which resolves the part of the path that does.
    const std::string sets = fs::weakly_canonical(dir / "libexec/ravelto").string();
    // RunCli would start the installed program, so the copy gets its own command line. Its folder
    // is both the working folder and the first on PATH, which puts the scripts wherever a careless
    // search would look.
    const auto runCopy = [&](const std::vector<std::string>& args, const std::string& language) {
        std::string line = "env -u LC_ALL -u LC_MESSAGES LANG=" + language +
                           " PATH=" + Quoted(bin) + ":/usr/bin:/bin " +
                           Quoted(bin + "/ravelto-cli");
        for (const std::string& arg : args)
            line += " " + Quoted(arg);
        return Shell(line, bin);
    };
    struct Case {
        std::vector<std::string> args;
        std::string program;
    };
    const Case cases[] = {
        {{"memory", "stats"}, "ravelto-cli-full"},
        {{"--help"}, "ravelto-cli-full"},
        {{"export", "--format", "po", dir / "a.html", dir / "po"}, "ravelto-cli-formats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Result english = runCopy(c.args, "C.UTF-8");
        EXPECT_EQ(english.status, 1);
        EXPECT_EQ(english.out, "");
        EXPECT_EQ(english.err,
                  "this command needs " + sets + "/" + c.program + ", which is missing\n");
        // The message comes from ravelto-cli itself, so it has to know both languages without the
        // program that is missing.
        const Result german = runCopy(c.args, "de_DE.UTF-8");
        EXPECT_EQ(german.status, 1);
        EXPECT_EQ(german.err, "dieser Befehl braucht " + sets + "/" + c.program + ", das fehlt\n");
    }
    EXPECT_FALSE(Exists(dir / "ran"));
    // The export that could not be handed on must not have created its output folder either.
    EXPECT_FALSE(Exists(dir / "po"));

    // One that is there but cannot be started.
    fs::create_directories(sets);
    WriteBytes(sets + "/ravelto-cli-full", "#!/bin/sh\n");
    // Without an execute bit the start is refused even for root, so the test does not depend on
    // the user it runs as.
    fs::permissions(sets + "/ravelto-cli-full", fs::perms::owner_read | fs::perms::owner_write);
    const Result refused = runCopy({"memory", "stats"}, "C.UTF-8");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "this command needs " + sets +
                               "/ravelto-cli-full, which cannot be started: Permission denied\n");

    // A page's own calls need neither.
    const Result page = runCopy({"export", dir / "a.html", dir / "out"}, "C.UTF-8");
    // At this point one program is missing and the other cannot be started, yet a plain export
    // works because it needs neither.
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(ReadBytes(dir / "out/a.txt"), "<1>Hello</>\r\n<2>World</>\r\n");
}

TEST(CommandSets, aLinkToTheProgramFindsItsSets) {
    TempDir dir;
    // There is no libexec beside the link's folder, so the program has to follow the link to its
    // real place to find its sets.
    fs::create_symlink(RAVELTO_CLI, dir / "ravelto-cli");
    WriteBytes(dir / "a.html", Page);
    const std::string link = dir / "ravelto-cli";
    const Result help = Shell(std::string(EnglishEnvironment) + " " + Quoted(link) + " --help");
    EXPECT_EQ(help.status, 0) << help.err;
    // Help comes from the full program and the PO export below from the formats program, so the
    // two calls together cover both sets.
    EXPECT_NE(help.out.find("ravelto-cli memory import"), std::string::npos);
    const Result po = Shell(std::string(EnglishEnvironment) + " " + Quoted(link) +
                                " export --format po a.html po",
                            dir.Path());
    EXPECT_EQ(po.status, 0) << po.err;
    EXPECT_TRUE(Exists(dir / "po/ravelto.po"));
}
