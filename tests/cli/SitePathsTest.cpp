// ravelto-cli apply and combine of PO and XLIFF files that come from a
// stranger: the pages such a file names are written only below the folder
// the command works in, and a refused run writes nothing anywhere.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string Page = "<p>Hello</p>\n";

// Every name below the folder, links not followed: a file's bytes and inode
// (a file renamed into place has a new one), a link's target, a folder.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        if (entry.is_symlink())
            all[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            all[name] = "folder";
        else
            all[name] = "inode " + std::to_string(st.st_ino) + ": " + ReadBytes(entry.path());
    }
    return all;
}

std::string PoHeader() {
    return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
}

// A PO file that translates "Hello" on every page named, each on a reference
// line of its own: the first page on line 4, the second on line 5, ...
std::string PoFile(const std::vector<std::string>& pages, const std::string& translation) {
    std::string po = PoHeader();
    for (const std::string& page : pages)
        po += "#: " + page + ":1\n";
    return po + "msgid \"Hello\"\nmsgstr \"" + translation + "\"\n";
}

std::string XmlAttribute(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else if (u < 0x20)
            out += "&#" + std::to_string(u) + ";";
        else
            out += c;
    }
    return out;
}

// An XLIFF file with a <file> for every page, the first page's on line 3,
// the second's on line 4, ...
std::string XliffFile(const std::vector<std::string>& pages, const std::string& translation) {
    std::string xliff = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n";
    for (const std::string& page : pages)
        xliff += "<file original=\"" + XmlAttribute(page) +
                 "\" datatype=\"html\" source-language=\"en\"><body><trans-unit id=\"1\">"
                 "<source>Hello</source><target>" +
                 translation + "</target></trans-unit></body></file>\n";
    return xliff + "</xliff>\n";
}

struct Format {
    std::string file; // the exchange file's name
    std::size_t line; // the line that names the second page
    std::string (*make)(const std::vector<std::string>&, const std::string&);
};
const Format Po{"t.po", 5, PoFile};
const Format Xliff{"t.xlf", 4, XliffFile};

// home/site is where apply runs; home/.profile, home/x.html and home/other
// lie outside it. In the site: page.html, a page of its own; link.html, a
// link to a page outside; linkdir, a link to the folder outside; hard.html,
// a second name of a file outside; sub, a folder.
struct Home {
    TempDir dir;
    std::string site = dir / "home/site";
    std::string outside = fs::canonical(dir.Path()).string() + "/home";
    Home() {
        fs::create_directories(dir / "home/site/sub");
        fs::create_directories(dir / "home/other");
        for (const char* name : {"home/.profile", "home/x.html", "home/other/page.html",
                                 "home/other/hard.html", "home/site/page.html"})
            WriteBytes(dir / name, Page);
        fs::create_symlink("../other/page.html", dir / "home/site/link.html");
        fs::create_symlink("../other", dir / "home/site/linkdir");
        fs::create_hard_link(dir / "home/other/hard.html", dir / "home/site/hard.html");
    }
};

} // namespace

TEST(SitePathsTest, applyOfAnEntryLeadingOutside_isRefusedNamingIt_andWritesNothingAnywhere) {
    const std::string named = "; apply writes such a page only when the command line names it";
    struct Case {
        std::string entry; // as the exchange file names the page
        std::string shown; // as the message shows it
        std::string why;   // what the message says of it (HOME: where the links lead)
        bool po = true;    // a PO reference cannot hold a line break
    };
    const std::vector<Case> cases = {
        {"../.profile", "../.profile", "climbs out of the folder apply runs in with \"..\""},
        {"../other/page.html", "../other/page.html",
         "climbs out of the folder apply runs in with \"..\""},
        {"sub/../../x.html", "sub/../../x.html",
         "climbs out of the folder apply runs in with \"..\""},
        {"ABS", "ABS", "is an absolute path, outside the folder apply runs in"},
        {"link.html", "link.html",
         "leads through a symbolic link to \"HOME/other/page.html\", outside the folder apply "
         "runs in"},
        {"linkdir/page.html", "linkdir/page.html",
         "leads through a symbolic link to \"HOME/other/page.html\", outside the folder apply "
         "runs in"},
        // The link leads into a folder outside; ".." after it stays there.
        {"linkdir/../x.html", "linkdir/../x.html",
         "leads through a symbolic link to \"HOME/x.html\", outside the folder apply runs in"},
        {"hard.html", "hard.html",
         "is a file with 2 hard links, not all of them in the folder apply runs in, so it is a "
         "file outside as well"},
        {"a\nb.html", "a\\nb.html", "holds a control character", false},
        {"sub/\x1b]0;x\a.html", "sub/\\x1b]0;x\\x07.html", "holds a control character"},
        {"a\xc2\x9b"
         "2J.html",
         "a\\xc2\\x9b2J.html", "holds a control character"},
    };
    for (const Format& format : {Po, Xliff}) {
        for (const Case& c : cases) {
            if (format.file == "t.po" && !c.po)
                continue;
            Home site;
            const auto resolve = [&](std::string text) {
                for (std::size_t at; (at = text.find("HOME")) != std::string::npos;)
                    text.replace(at, 4, site.outside);
                for (std::size_t at; (at = text.find("ABS")) != std::string::npos;)
                    text.replace(at, 3, site.outside + "/other/page.html");
                return text;
            };
            const std::string entry = resolve(c.entry);
            // page.html comes first: a check made page by page would stage it.
            WriteBytes(site.site + "/" + format.file, format.make({"page.html", entry}, "OWNED"));
            const auto before = Snapshot(site.dir.Path());
            const Result result = RunCli({"apply", format.file}, site.site);
            const std::string what = format.file + " " + c.shown;
            EXPECT_EQ(result.status, 1) << what;
            EXPECT_EQ(result.err, format.file + ":" + std::to_string(format.line) +
                                      ": the page \"" + resolve(c.shown) + "\" " + resolve(c.why) +
                                      named + FolderNote(format.file, site.site) + "\n")
                << what;
            EXPECT_EQ(Snapshot(site.dir.Path()), before) << what;
        }
    }
}

TEST(SitePathsTest, applyWritesInsideAndWhatTheCommandLineNames_butNoFoundLinkLeadingOut) {
    for (const Format& format : {Po, Xliff}) {
        // A ".." that stays inside, a link to a page inside.
        {
            Home site;
            fs::create_symlink("page.html", site.site + "/alias.html");
            WriteBytes(site.site + "/sub/b.html", Page);
            WriteBytes(site.site + "/" + format.file,
                       format.make({"sub/../sub/b.html", "alias.html"}, "Hallo"));
            const Result result = RunCli({"apply", format.file}, site.site);
            ASSERT_EQ(result.status, 0) << format.file << result.err;
            EXPECT_EQ(ReadBytes(site.site + "/sub/b.html"), "<p>Hallo</p>\n");
            EXPECT_EQ(ReadBytes(site.site + "/page.html"), "<p>Hallo</p>\n");
            EXPECT_TRUE(fs::is_symlink(site.site + "/alias.html"));
        }
        // A page whose every hard link lies inside: written into, both names
        // show the new page.
        {
            Home site;
            fs::create_hard_link(site.site + "/page.html", site.site + "/sub/same.html");
            WriteBytes(site.site + "/" + format.file, format.make({"page.html"}, "Hallo"));
            const Result result = RunCli({"apply", format.file}, site.site);
            ASSERT_EQ(result.status, 0) << format.file << result.err;
            EXPECT_EQ(ReadBytes(site.site + "/sub/same.html"), "<p>Hallo</p>\n");
            EXPECT_EQ(fs::hard_link_count(site.site + "/page.html"), 2u);
        }
        // Pages outside the folder apply runs in, and a hard-linked one, each
        // named on the command line: written, both names of the hard link.
        {
            Home site;
            WriteBytes(site.site + "/" + format.file,
                       format.make({"../other/page.html", "link.html", "hard.html"}, "Hallo"));
            const Result result =
                RunCli({"apply", "../other/page.html", "hard.html", format.file}, site.site);
            ASSERT_EQ(result.status, 0) << format.file << result.err;
            EXPECT_EQ(ReadBytes(site.outside + "/other/page.html"), "<p>Hallo</p>\n");
            EXPECT_EQ(ReadBytes(site.site + "/hard.html"), "<p>Hallo</p>\n");
            EXPECT_EQ(ReadBytes(site.outside + "/.profile"), Page);
        }
        // A folder named: its pages may be hard links, but a link found in
        // it that leads out of it is refused, and nothing is written; named
        // itself, the link is written through.
        {
            Home site;
            fs::remove(site.site + "/linkdir");
            WriteBytes(
                site.site + "/" + format.file,
                format.make({"site/hard.html", "site/link.html", "site/page.html"}, "Hallo"));
            const auto before = Snapshot(site.dir.Path());
            const Result refused = RunCli({"apply", "site", "site/" + format.file}, site.outside);
            EXPECT_EQ(refused.status, 1) << format.file;
            EXPECT_EQ(refused.err, "site/link.html: the page leads through a symbolic link to \"" +
                                       site.outside +
                                       "/other/page.html\", outside the folder \"site\"; apply "
                                       "writes such a page only when the command line names it "
                                       "itself\n");
            EXPECT_EQ(Snapshot(site.dir.Path()), before) << format.file;

            fs::remove(site.site + "/link.html");
            const Result folder = RunCli({"apply", "site", "site/" + format.file}, site.outside);
            ASSERT_EQ(folder.status, 0) << format.file << folder.err;
            EXPECT_EQ(ReadBytes(site.site + "/page.html"), "<p>Hallo</p>\n");
            EXPECT_EQ(ReadBytes(site.site + "/hard.html"), "<p>Hallo</p>\n");
            fs::create_symlink("../other/page.html", site.site + "/link.html");
            const Result link =
                RunCli({"apply", "site/link.html", "site/" + format.file}, site.outside);
            ASSERT_EQ(link.status, 0) << format.file << link.err;
            EXPECT_EQ(ReadBytes(site.outside + "/other/page.html"), "<p>Hallo</p>\n");
        }
    }
}

// home/out holds the templates of home/site/page.html and
// home/site/sub/b.html; combine writes into home/dest.
struct Exported : Home {
    std::string dest = dir / "home/dest";
    Exported() {
        WriteBytes(site + "/sub/b.html", Page);
        fs::create_directories(dest);
        fs::create_directories(dir / "home/out");
        for (const char* name : {"link.html", "linkdir", "hard.html"})
            fs::remove(site + "/" + name);
        const Result exported = RunCli({"export", "site", "out"}, dir / "home");
        if (exported.status != 0)
            throw std::runtime_error("export failed: " + exported.err);
    }
};

TEST(SitePathsTest, combineIntoADestinationLeadingOutside_isRefusedNamingIt_andWritesNothing) {
    const std::string below = "; combine writes only below the folder it is given\n";
    struct Case {
        std::string page;        // the page of out/page.templ in the exchange file
        std::string shown;       // the page refused, as the message shows it
        std::string destination; // the destination shown
        std::string why;         // (HOME: where the links lead)
        void (*prepare)(const Exported&);
    };
    const std::vector<Case> cases = {
        {"site/page.html", "site/page.html", "dest/page.html",
         "leads through a symbolic link to \"HOME/other/page.html\", outside the folder \"dest\"",
         [](const Exported& e) {
             fs::create_symlink("../other/page.html", e.dest + "/page.html");
         }},
        // Combine makes the folders a template asks for, never through a link.
        {"site/page.html", "site/sub/b.html", "dest/sub/b.html",
         "leads through a symbolic link to \"HOME/other/b.html\", outside the folder \"dest\"",
         [](const Exported& e) { fs::create_symlink("../other", e.dest + "/sub"); }},
        {"site/page.html", "site/page.html", "dest/page.html",
         "is a file with 2 hard links, not all of them in the folder \"dest\", so it is a file "
         "outside as well",
         [](const Exported& e) {
             fs::create_hard_link(e.outside + "/other/page.html", e.dest + "/page.html");
         }},
        // The extension comes from the exchange file.
        {"site/page.ht\nml", "site/page.ht\\nml", "dest/page.ht\\nml", "holds a control character",
         [](const Exported&) {}},
        {"site/page.\x1b[2Jhtml", "site/page.\\x1b[2Jhtml", "dest/page.\\x1b[2Jhtml",
         "holds a control character", [](const Exported&) {}},
    };
    for (const Format& format : {Po, Xliff}) {
        for (const Case& c : cases) {
            if (format.file == "t.po" && c.page.find('\n') != std::string::npos)
                continue;
            Exported e;
            c.prepare(e);
            std::string why = c.why;
            if (const std::size_t at = why.find("HOME"); at != std::string::npos)
                why.replace(at, 4, e.outside);
            // The page of out/sub/b.templ comes first, so that its
            // destination would be the first to be staged.
            WriteBytes(e.dir / ("home/" + format.file),
                       format.make({"site/sub/b.html", c.page}, "OWNED"));
            const auto before = Snapshot(e.dir.Path());
            const Result result =
                RunCli({"combine", "--format", format.file == "t.po" ? "po" : "xliff", format.file,
                        "out", "dest"},
                       e.dir / "home");
            const std::string what = format.file + " " + c.destination;
            EXPECT_EQ(result.status, 1) << what;
            const bool sub = c.destination == "dest/sub/b.html";
            EXPECT_EQ(result.err, format.file + ":" + std::to_string(format.line - (sub ? 1 : 0)) +
                                      ": the page \"" + c.shown + "\" (the template out/" +
                                      (sub ? "sub/b" : "page") + ".templ) would be written to \"" +
                                      c.destination + "\", which " + why + below)
                << what;
            EXPECT_EQ(Snapshot(e.dir.Path()), before) << what;
        }
    }
}

TEST(SitePathsTest, combineWritesBelowItsFolder_whereverTheExchangeFileSaysThePagesLay) {
    for (const Format& format : {Po, Xliff}) {
        Exported e;
        // The pages' paths only pick the templates; an inner link is fine.
        fs::create_directories(e.dest + "/real");
        fs::create_symlink("real", e.dest + "/sub");
        WriteBytes(e.dir / ("home/" + format.file),
                   format.make({"../../elsewhere/sub/b.html", "/srv/page.html"}, "Hallo"));
        const Result result = RunCli({"combine", "--format", format.file == "t.po" ? "po" : "xliff",
                                      format.file, "out", "dest"},
                                     e.dir / "home");
        ASSERT_EQ(result.status, 0) << format.file << result.err;
        EXPECT_EQ(ReadBytes(e.dest + "/page.html"), "<p>Hallo</p>\n");
        EXPECT_EQ(ReadBytes(e.dest + "/real/b.html"), "<p>Hallo</p>\n");
        EXPECT_EQ(ReadBytes(e.outside + "/other/page.html"), Page);
    }
}
