// Files that earlier versions exported, when content values that tell a
// browser what to do (a refresh, the viewport) were texts like any other:
// they still combine and apply, but no translation reaches such a value.
// Combine of PO and XLIFF writes the page's own value (the file's source),
// combine of a text file the line as it stands (the only value it has),
// apply keeps the page's value; each says so on standard error, naming the
// tag.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string Page = "<html><head><meta http-equiv=\"refresh\" content=\"5\">\n"
                         "<meta name=\"viewport\" content=\"width=device-width\">\n"
                         "<meta name=\"description\" content=\"About\"></head>\n"
                         "<body><p>Hello</p></body></html>\n";

// The template an earlier version exported with --tags 7.
const std::string EarlierTemplate = "<html><head><meta http-equiv=\"refresh\" content=\"%_0_%\">\n"
                                    "<meta name=\"viewport\" content=\"%_1_%\">\n"
                                    "<meta name=\"description\" content=\"%_2_%\"></head>\n"
                                    "<body><p>%_3_%</p></body></html>\n";

const std::string Redirect = "0; url=https://elsewhere.example/";

// Its texts, translated: the refresh into a redirect.
const std::vector<std::string> Sources = {"5", "width=device-width", "About", "Hello"};
const std::vector<std::string> Targets = {Redirect, "width=1",
                                          "\xC3\x9C"
                                          "ber uns",
                                          "Hallo"};

std::string EarlierTextFile() {
    std::string lines;
    for (std::size_t k = 0; k < Targets.size(); ++k)
        lines += "<" + std::to_string(k + 1) + ">" + Targets[k] + "</>\n";
    return lines;
}

std::string EarlierPo() {
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (std::size_t k = 0; k < Sources.size(); ++k)
        po += std::string("\n") + (k < 3 ? "#. meta content\n" : "") +
              "#: site/p.html:" + std::to_string(k + 1) + "\nmsgid \"" + Sources[k] +
              "\"\nmsgstr \"" + Targets[k] + "\"\n";
    return po;
}

std::string EarlierXliff() {
    std::string xliff = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                        "<file original=\"site/p.html\" datatype=\"html\" source-language=\"en\">"
                        "<body>\n";
    for (std::size_t k = 0; k < Sources.size(); ++k)
        xliff += "<trans-unit id=\"" + std::to_string(k + 1) + "\"><source>" + Sources[k] +
                 "</source><target>" + Targets[k] + "</target></trans-unit>\n";
    return xliff + "</body></file></xliff>\n";
}

// The page with the translations of description and text, the refresh and
// the viewport as they were.
const std::string Kept = "<html><head><meta http-equiv=\"refresh\" content=\"5\">\n"
                         "<meta name=\"viewport\" content=\"width=device-width\">\n"
                         "<meta name=\"description\" content=\"&Uuml;ber uns\"></head>\n"
                         "<body><p>Hallo</p></body></html>\n";

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

// Standard error has two lines: one names the refresh tag, one the
// viewport tag; the description is not named.
void ExpectWarnings(const std::string& err, const std::string& refresh,
                    const std::string& viewport) {
    EXPECT_EQ(Count(err, "\n"), 2u) << err;
    EXPECT_EQ(Count(err, refresh), 1u) << err;
    EXPECT_EQ(Count(err, viewport), 1u) << err;
    EXPECT_EQ(err.find("description"), std::string::npos) << err;
}

struct Dir {
    TempDir dir;
    Dir() {
        std::filesystem::create_directories(dir / "site");
        std::filesystem::create_directories(dir / "out");
        WriteBytes(dir / "site/p.html", Page);
        WriteBytes(dir / "p.templ", EarlierTemplate);
        WriteBytes(dir / "p.txt", EarlierTextFile());
        WriteBytes(dir / "p.po", EarlierPo());
        WriteBytes(dir / "p.xlf", EarlierXliff());
    }
};

TEST(EarlierFiles, combineOfPoAndXliff_writesThePagesOwnValues_andWarns) {
    for (const std::string format : {"po", "xliff"}) {
        SCOPED_TRACE(format);
        Dir d;
        const std::string file = format == "po" ? "p.po" : "p.xlf";
        const Result r =
            RunCli({"combine", "--format", format, file, "p.templ", "out"}, d.dir.Path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadBytes(d.dir / "out/p.html"), Kept);
        ExpectWarnings(r.err,
                       "p.templ: text 1 stands in <meta http-equiv=\"refresh\" content=\"%_0_%\">",
                       "p.templ: text 2 stands in <meta name=\"viewport\" content=\"%_1_%\">");
    }
}

TEST(EarlierFiles, combineOfATextFile_writesTheLinesAsTheyStand_andWarns) {
    Dir d;
    const Result r = RunCli({"combine", "p.txt", "p.templ", "out/p.html"}, d.dir.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = Kept;
    expected.replace(expected.find("\"5\""), 3, "\"" + Redirect + "\"");
    expected.replace(expected.find("width=device-width"), 18, "width=1");
    EXPECT_EQ(ReadBytes(d.dir / "out/p.html"), expected);
    ExpectWarnings(r.err,
                   "p.templ: text 1 stands in <meta http-equiv=\"refresh\" content=\"%_0_%\">",
                   "p.templ: text 2 stands in <meta name=\"viewport\" content=\"%_1_%\">");
    EXPECT_NE(r.err.find("line 1 of p.txt"), std::string::npos) << r.err;
}

TEST(EarlierFiles, applyOfEveryFormat_keepsThePagesValues_andWarns) {
    const std::vector<std::vector<std::string>> calls = {
        {"apply", "--tags", "7", "p.po"},
        {"apply", "--tags", "7", "p.xlf"},
        {"apply", "--tags", "7", "--text-encoding", "utf-8", "site/p.html", "p.txt"},
    };
    for (const std::vector<std::string>& call : calls) {
        SCOPED_TRACE(call.back());
        Dir d;
        const Result r = RunCli(call, d.dir.Path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadBytes(d.dir / "site/p.html"), Kept);
        ExpectWarnings(
            r.err,
            "site/p.html: " + std::string(call.back() != "p.txt" ? "text 1 in " : "line 1 of ") +
                call.back() + " stands ",
            "<meta name=\"viewport\" content=\"width=device-width\">");
        EXPECT_NE(r.err.find("<meta http-equiv=\"refresh\" content=\"5\">"), std::string::npos)
            << r.err;
    }
}

// What this version exports of the page has no such values, and applies
// without a word; an earlier file for a page that changed since is refused,
// and the page stays: where the earlier template lies beside the file, by
// the first difference of the markup, as that version numbered the texts;
// without it as ever, by this version's numbering.
TEST(EarlierFiles, currentFilesHaveNoBehaviourValues_andAChangedPageIsRefused) {
    Dir d;
    ASSERT_EQ(
        RunCli({"export", "--tags", "7", "--format", "po", "site", "out"}, d.dir.Path()).status, 0);
    const std::string po = ReadBytes(d.dir / "out/ravelto.po");
    EXPECT_EQ(Count(po, "\nmsgid "), 2u) << po;
    EXPECT_EQ(po.find("msgid \"5\""), std::string::npos) << po;
    EXPECT_EQ(po.find("device-width"), std::string::npos) << po;
    const Result applied = RunCli({"apply", "--tags", "7", "out/ravelto.po"}, d.dir.Path());
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(applied.err, "");

    const std::string changed = "<html><head><meta http-equiv=\"refresh\" content=\"5\">\n"
                                "<meta name=\"description\" content=\"Other\"></head>\n"
                                "<body><p>Hello</p></body></html>\n";
    for (const bool withTemplate : {true, false}) {
        if (!withTemplate)
            std::filesystem::remove(d.dir / "p.templ");
        for (const std::string file : {"p.po", "p.xlf"}) {
            WriteBytes(d.dir / "site/p.html", changed);
            const Result r = RunCli({"apply", "--tags", "7", file}, d.dir.Path());
            EXPECT_EQ(r.status, 1) << file;
            EXPECT_NE(r.err.find(withTemplate
                                     ? "site/p.html changed since the export: at line 2 it has "
                                       "\"<meta name=\"description\" content=\"Other\"></head>\" "
                                       "where its template ./p.templ has \"<meta "
                                       "name=\"viewport\" content=\"%_1_%\">\""
                                     : "site/p.html has no text 3 (it has 2); the page changed "
                                       "since the export"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(ReadBytes(d.dir / "site/p.html"), changed);
        }
    }
}

} // namespace
