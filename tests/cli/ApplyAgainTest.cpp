// The loop a translator repeats on a site through PO or XLIFF: export once,
// translate some, apply, translate more and correct, apply again, combine.
// Each page is found again by the template its export left beside the
// exchange file: its texts by their places, whatever they read now, and its
// markup, which must not have changed; a text changed in the page since is
// kept and named, and --overwrite takes the translation there too.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// In English, whatever the machine's locale (RunCli's environment), with a
// translation memory of the test's own.
Result Cli(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {"--memory", "memory.sqlite"});
    return RunCli(args, dir.Path());
}

// Three pages: one in UTF-8 with a text over two lines and an image's alt
// text; one in Windows-1252 below a folder, named as the first (its template
// out/sub/index.templ, the first's out/index.templ), with "%_" of its own in
// a comment; one without a line break at its end. "Home" stands on two pages.
const std::map<std::string, std::string> Pages = {
    {"site/index.html",
     "<!DOCTYPE html>\n"
     "<html lang=\"en\">\n"
     "<head><meta charset=\"utf-8\"><title>Welcome</title></head>\n"
     "<body>\n"
     "<h1>Our shop</h1>\n"
     "<p>Fresh bread\n"
     "  every day.</p>\n"
     "<p><img src=\"loaf.png\" alt=\"A loaf\"> <a href=\"sub/index.html\">Home</a></p>\n"
     "</body>\n"
     "</html>\n"},
    {"site/sub/index.html",
     "<html>\n"
     "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
     "<title>Caf\xe9 menu</title></head>\n"
     "<body><!-- 50%_off --><p>Coffee &amp; cake</p>\n"
     "<p><a href=\"../index.html\">Home</a></p></body></html>\n"},
    {"site/sub/about.html", "<html><head><meta charset=\"utf-8\"></head><body><h2>About us</h2>"
                            "<p>We bake since 1920.</p><p>Contact</p></body></html>"},
};

// What the translator gives each text, in two rounds (UTF-8).
const std::vector<std::pair<std::string, std::string>> FirstHalf = {
    {"Welcome", "Willkommen"},
    {"Fresh bread every day.", "Frisches Brot jeden Tag."},
    {"Home", "Startseite"},
    {"Coffee & cake", "Kaffee & Kuchen"},
    {"About us", "\xc3\x9c"
                 "ber uns"},
};
const std::vector<std::pair<std::string, std::string>> SecondHalf = {
    {"Our shop", "Unser Laden"},
    {"A loaf", "Ein Laib"},
    {"Caf\xc3\xa9 menu", "Caf\xc3\xa9-Karte"},
    {"We bake since 1920.", "Wir backen seit 1920."},
    {"Contact", "Kontakt"},
    {"Welcome", "Herzlich willkommen"}, // a correction of the first round
};

// The pages as they must read after the first round, and with every
// translation: each translated text in its place, written as the page's
// encoding and HTML need it, the <html> tag with lang="de", and not one other
// byte changed.
const std::map<std::string, std::string> AfterFirstHalf = {
    {"site/index.html", "<!DOCTYPE html>\n"
                        "<html lang=\"de\">\n"
                        "<head><meta charset=\"utf-8\"><title>Willkommen</title></head>\n"
                        "<body>\n"
                        "<h1>Our shop</h1>\n"
                        "<p>Frisches Brot jeden Tag.</p>\n"
                        "<p><img src=\"loaf.png\" alt=\"A loaf\"> <a "
                        "href=\"sub/index.html\">Startseite</a></p>\n"
                        "</body>\n"
                        "</html>\n"},
    {"site/sub/index.html",
     "<html lang=\"de\">\n"
     "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
     "<title>Caf\xe9 menu</title></head>\n"
     "<body><!-- 50%_off --><p>Kaffee &amp; Kuchen</p>\n"
     "<p><a href=\"../index.html\">Startseite</a></p></body></html>\n"},
    {"site/sub/about.html",
     "<html lang=\"de\"><head><meta charset=\"utf-8\"></head><body><h2>\xC3\x9C"
     "ber uns</h2>"
     "<p>We bake since 1920.</p><p>Contact</p></body></html>"},
};
const std::map<std::string, std::string> Translated = {
    {"site/index.html", "<!DOCTYPE html>\n"
                        "<html lang=\"de\">\n"
                        "<head><meta charset=\"utf-8\"><title>Herzlich willkommen</title></head>\n"
                        "<body>\n"
                        "<h1>Unser Laden</h1>\n"
                        "<p>Frisches Brot jeden Tag.</p>\n"
                        "<p><img src=\"loaf.png\" alt=\"Ein Laib\"> <a "
                        "href=\"sub/index.html\">Startseite</a></p>\n"
                        "</body>\n"
                        "</html>\n"},
    {"site/sub/index.html",
     "<html lang=\"de\">\n"
     "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
     "<title>Caf\xe9-Karte</title></head>\n"
     "<body><!-- 50%_off --><p>Kaffee &amp; Kuchen</p>\n"
     "<p><a href=\"../index.html\">Startseite</a></p></body></html>\n"},
    {"site/sub/about.html",
     "<html lang=\"de\"><head><meta charset=\"utf-8\"></head><body><h2>\xC3\x9C"
     "ber uns</h2>"
     "<p>Wir backen seit 1920.</p><p>Kontakt</p></body></html>"},
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The exchange file with these translations filled in, as a translator's
// editor would: PO entries by msgid, XLIFF units by source (a <target>
// given or replaced).
std::string Translate(std::string file, bool po,
                      const std::vector<std::pair<std::string, std::string>>& translations) {
    for (auto [source, target] : translations) {
        if (po) {
            const std::string entry = "msgid \"" + source + "\"\nmsgstr \"";
            const std::size_t at = file.find(entry);
            EXPECT_NE(at, std::string::npos) << source;
            if (at == std::string::npos)
                continue;
            const std::size_t begin = at + entry.size();
            file.replace(begin, file.find("\"\n", begin) - begin, target);
            continue;
        }
        source = Replaced(source, "&", "&amp;");
        target = Replaced(target, "&", "&amp;");
        const std::string element = "<source>" + source + "</source>";
        std::size_t count = 0;
        for (std::size_t at = file.find(element); at != std::string::npos;
             at = file.find(element, at + 1), ++count) {
            std::size_t end = at + element.size();
            const std::size_t old = file.find("<target>", end);
            if (old != std::string::npos && old < file.find("</trans-unit>", end))
                file.erase(end, file.find("</target>", old) + 9 - end);
            file.insert(end, "<target>" + target + "</target>");
        }
        EXPECT_GT(count, 0u) << source;
    }
    return file;
}

struct Format {
    std::string Name;
    std::string File;
    bool Po;
};
const std::vector<Format> Formats = {{"po", "out/ravelto.po", true},
                                     {"xliff", "out/ravelto.xlf", false}};

// The site in dir, exported with the target language de.
void ExportSite(const TempDir& dir, const Format& format) {
    fs::create_directories(dir / "site/sub");
    for (const auto& [path, bytes] : Pages)
        WriteBytes(dir / path, bytes);
    const Result exported =
        Cli(dir, {"export", "--format", format.Name, "--target-lang", "de", "site", "out"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    ASSERT_TRUE(Exists(dir / "out/index.templ"));
    ASSERT_TRUE(Exists(dir / "out/sub/index.templ"));
}

void TranslateFile(const TempDir& dir, const Format& format,
                   const std::vector<std::pair<std::string, std::string>>& translations) {
    WriteBytes(dir / format.File, Translate(ReadBytes(dir / format.File), format.Po, translations));
}

void ExpectPages(const TempDir& dir, const std::map<std::string, std::string>& pages,
                 const std::string& folder = {}) {
    for (const auto& [path, bytes] : pages) {
        const std::string at = folder.empty() ? path : folder + path.substr(4);
        EXPECT_EQ(ReadBytes(dir / at), bytes) << at;
    }
}

// The site exported, its first half translated and applied, the file then
// given the second half, as the translator has it before the second apply.
void FirstRoundApplied(const TempDir& dir, const Format& format) {
    ASSERT_NO_FATAL_FAILURE(ExportSite(dir, format));
    TranslateFile(dir, format, FirstHalf);
    const Result first = Cli(dir, {"apply", format.File});
    ASSERT_EQ(first.status, 0) << first.err;
    TranslateFile(dir, format, SecondHalf);
}

std::size_t LinesOf(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text)
        n += c == '\n';
    return n;
}

TEST(ApplyAgain, translateSomeApplyTranslateMoreApplyCombine_everyPageEndsWithEveryTranslation) {
    for (const Format& format : Formats) {
        SCOPED_TRACE(format.Name);
        TempDir dir;
        ASSERT_NO_FATAL_FAILURE(ExportSite(dir, format));

        TranslateFile(dir, format, FirstHalf);
        const Result first = Cli(dir, {"apply", format.File});
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.err, "");
        ExpectPages(dir, AfterFirstHalf);

        // The same file again changes nothing, not even a page's date.
        const auto written = fs::last_write_time(dir / "site/index.html");
        const Result same = Cli(dir, {"apply", format.File});
        ASSERT_EQ(same.status, 0) << same.err;
        EXPECT_EQ(same.err, "");
        ExpectPages(dir, AfterFirstHalf);
        EXPECT_EQ(fs::last_write_time(dir / "site/index.html"), written);

        // The rest, a correction of a first-round text, and a text changed in
        // the page by hand meanwhile: the new translations go in, the
        // correction too (the memory knows the page's text as a translation
        // of its source), and the text changed by hand stays and is named.
        TranslateFile(dir, format, SecondHalf);
        std::string about = ReadBytes(dir / "site/sub/about.html");
        about = Replaced(about, "We bake since 1920.", "We bake since 1921!");
        WriteBytes(dir / "site/sub/about.html", about);
        const auto pagesNow = [&] {
            std::map<std::string, std::string> now;
            for (const auto& [path, bytes] : Pages)
                now[path] = ReadBytes(dir / path);
            return now;
        };
        const std::map<std::string, std::string> before = pagesNow();
        // Without the memory, apply cannot tell the correction from a change
        // by hand: both stay, named.
        const Result blind = Cli(dir, {"apply", "--no-memory", format.File});
        ASSERT_EQ(blind.status, 2) << "--memory and --no-memory together are a wrong call";
        const Result unaware =
            RunCli({"apply", "--memory", "other.sqlite", format.File}, dir.Path());
        ASSERT_EQ(unaware.status, 0) << unaware.err;
        const std::string where = format.File + (format.Po ? "" : ":");
        EXPECT_NE(unaware.err.find("ravelto-cli: site/index.html: text 1 \"Willkommen\" is neither "
                                   "its source \"Welcome\" nor the translation \"Herzlich "
                                   "willkommen\" of " +
                                   where),
                  std::string::npos)
            << unaware.err;
        EXPECT_EQ(LinesOf(unaware.err), 2u) << unaware.err;
        for (const auto& [path, bytes] : before)
            WriteBytes(dir / path, bytes);

        const Result second = Cli(dir, {"apply", format.File});
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_NE(second.err.find("ravelto-cli: site/sub/about.html: text 2 \"We bake since "
                                  "1921!\" is neither its source \"We bake since 1920.\" nor the "
                                  "translation \"Wir backen seit 1920.\" of " +
                                  where),
                  std::string::npos)
            << second.err;
        EXPECT_NE(second.err.find("it was changed in the page and is kept (apply --overwrite "
                                  "takes the translation)"),
                  std::string::npos);
        EXPECT_EQ(LinesOf(second.err), 1u) << second.err;
        std::map<std::string, std::string> kept = Translated;
        kept["site/sub/about.html"] =
            Replaced(kept["site/sub/about.html"], "Wir backen seit 1920.", "We bake since 1921!");
        ExpectPages(dir, kept);

        // --overwrite takes the file's translation there too.
        const Result overwrite = Cli(dir, {"apply", "--overwrite", format.File});
        ASSERT_EQ(overwrite.status, 0) << overwrite.err;
        EXPECT_EQ(overwrite.err, "");
        ExpectPages(dir, Translated);

        // Combine of the same file gives the same pages from the templates.
        const Result combined =
            Cli(dir, {"combine", "--format", format.Name, format.File, "out", "combined"});
        ASSERT_EQ(combined.status, 0) << combined.err;
        ExpectPages(dir, Translated, "combined");
    }
}

TEST(ApplyAgain, markupChangedSinceTheExport_isRefusedWithTheFirstDifference_andNoPageWritten) {
    struct Case {
        std::string what;
        std::string page;
        std::string from, to; // the change in the page, after the first apply
        std::string message;  // standard error, before where the page's path is from
    };
    const std::vector<Case> cases = {
        {"an attribute", "site/index.html", "href=\"sub/index.html\"", "href=\"sub/start.html\"",
         "site/index.html changed since the export: at line 7 it has \"<a "
         "href=\"sub/start.html\">Startseite</a></p>\" where its template out/index.templ has "
         "\"<a href=\"sub/index.html\">%_4_%</a></p>\""},
        {"a text added", "site/sub/about.html", "<p>Contact</p>", "<p>Contact</p><p>Open daily</p>",
         "site/sub/about.html changed since the export: at line 1 it has \"<p>Open "
         "daily</p></body></html>\" where its template out/sub/about.templ has "
         "\"</body></html>\""},
        {"a text removed with its tag", "site/sub/index.html", "<title>Caf\xe9 menu</title>", "",
         "site/sub/index.html changed since the export: at line 2 it has \"</head>\" where its "
         "template out/sub/index.templ has \"<title>%_0_%</title></head>\""},
        {"a tag's name", "site/index.html", "<h1>Our shop</h1>", "<h2>Our shop</h2>",
         "site/index.html changed since the export: at line 5 it has \"<h2>Our shop</h2>\" where "
         "its template out/index.templ has \"<h1>%_1_%</h1>\""},
    };
    for (const Format& format : Formats) {
        for (const Case& c : cases) {
            SCOPED_TRACE(format.Name + ": " + c.what);
            TempDir dir;
            ASSERT_NO_FATAL_FAILURE(FirstRoundApplied(dir, format));
            std::map<std::string, std::string> before = AfterFirstHalf;
            const std::string changed = Replaced(before[c.page], c.from, c.to);
            ASSERT_NE(changed, before[c.page]);
            before[c.page] = changed;
            WriteBytes(dir / c.page, changed);

            const Result r = Cli(dir, {"apply", format.File});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.message + " (a page path of " + format.File +
                                 ", taken from the folder " + dir.Path() + ")\n");
            ExpectPages(dir, before); // no page written, the others neither
            EXPECT_EQ(EntryCount(dir / "site"), 2u);
            EXPECT_EQ(EntryCount(dir / "site/sub"), 2u);
        }
    }
}

// Where the user asks for German, the warning and the refusal are German.
TEST(ApplyAgain, warningAndRefusal_inGerman) {
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(FirstRoundApplied(dir, Formats.front()));
    std::string about = ReadBytes(dir / "site/sub/about.html");
    WriteBytes(dir / "site/sub/about.html",
               Replaced(about, "We bake since 1920.", "We bake since 1921!"));
    const std::string german = "env -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8";
    const Result warned = RunCli({"apply", "out/ravelto.po"}, dir.Path(), {}, german);
    ASSERT_EQ(warned.status, 0) << warned.err;
    EXPECT_NE(warned.err.find("site/sub/about.html: Text 2 \"We bake since 1921!\" ist weder "
                              "seine Quelle \"We bake since 1920.\" noch die \xc3\x9c"
                              "bersetzung \"Wir backen seit 1920.\" aus out/ravelto.po: er wurde "
                              "in der Seite ge\xc3\xa4ndert und bleibt (apply --overwrite "
                              "\xc3\xbc"
                              "bernimmt die \xc3\x9c"
                              "bersetzung)"),
              std::string::npos)
        << warned.err;

    WriteBytes(dir / "site/sub/about.html", Replaced(about, "<h2>", "<h3>"));
    const Result refused = RunCli({"apply", "out/ravelto.po"}, dir.Path(), {}, german);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("site/sub/about.html wurde seit dem Export ge\xc3\xa4ndert: Zeile "
                                "1 enth\xc3\xa4lt \"<h3>",
                                0),
              0u)
        << refused.err;
}

// Without its template (the templates moved away, a file written elsewhere
// with --output, or by an earlier version) a page must hold every text as
// the file has it: the first apply works, a second is refused as before.
// The templates are looked for below the exchange file's folder only.
TEST(ApplyAgain, pageWithoutItsTemplate_keepsTheCheckOfItsTexts) {
    for (const Format& format : Formats) {
        SCOPED_TRACE(format.Name);
        TempDir dir;
        ASSERT_NO_FATAL_FAILURE(FirstRoundApplied(dir, format));

        // The file moved into another folder than its templates.
        fs::create_directories(dir / "elsewhere");
        const std::string moved = "elsewhere/" + fs::path(format.File).filename().string();
        fs::rename(dir / format.File, dir / moved);
        const Result r = Cli(dir, {"apply", moved});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("site/index.html changed since the export"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("template"), std::string::npos) << r.err;
        ExpectPages(dir, AfterFirstHalf);

        // Back beside its templates, it applies again.
        fs::rename(dir / moved, dir / format.File);
        const Result back = Cli(dir, {"apply", "--overwrite", format.File});
        ASSERT_EQ(back.status, 0) << back.err;
        ExpectPages(dir, Translated);
    }
}

} // namespace
