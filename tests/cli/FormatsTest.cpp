// ravelto-cli with PO and XLIFF files and many pages: runs the program and
// looks at the files it leaves, and at what gettext's own tools make of them.
#include "../exchange/ExchangeTestSupport.h"
#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command line in the folder cwd, its output kept.
Result Shell(const std::string& line, const std::string& cwd) {
    TempDir io;
    const std::string command = "cd " + Quoted(cwd) + " && " + line + " </dev/null >" +
                                Quoted(io / "out") + " 2>" + Quoted(io / "err");
    const int raw = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadBytes(io / "out");
    result.err = ReadBytes(io / "err");
    return result;
}

Result RunCli(const std::vector<std::string>& args, const std::string& cwd) {
    std::string line = Quoted(RAVELTO_CLI);
    for (const std::string& arg : args)
        line += " " + Quoted(arg);
    return Shell(line, cwd);
}

// Three pages that share texts: "Next" and "Up" stand in several of them,
// "Logo" is an image's text and "Docs" a meta content; one page is
// Windows-1252, one UTF-8, one lies in a subfolder.
const std::map<std::string, std::string> Site = {
    {"site/index.html",
     "<html><head><meta name=\"description\" content=\"Docs\"><title>Home</title></head>\r\n"
     "<body><p>Next</p><img alt=\"Logo\" src=\"l.png\"><p>Fish &amp; Chips &auml;</p>\r\n"
     "<p>Up</p></body></html>\r\n"},
    {"site/sub/a.htm", "<html><head><meta charset=\"utf-8\"></head><body>\n"
                       "<p>Next</p><p>Up</p><p>Stra\xc3\x9f"
                       "e \xe2\x80\x93 Weg</p>\n<pre>  one\ttwo  \n three</pre>\n</body></html>\n"},
    {"site/sub/b.html", "<html><body><p>Up</p><p>Say \"hi\"</p><p>Next</p></body></html>\n"},
};

void WriteSite(const TempDir& dir) {
    for (const auto& [path, bytes] : Site) {
        fs::create_directories(fs::path(dir / path).parent_path());
        WriteBytes(dir / path, bytes);
    }
}

ravelto::Document LoadBytes(const std::string& bytes) {
    ravelto::Document doc;
    doc.TagMask = 7;
    ravelto::LoadDocumentFromBytes(doc, bytes);
    return doc;
}

// A page after a translation that put the marker before every text: the
// same markup around the texts (its template), and every text the old one
// after the marker.
void ExpectMarked(const std::string& before, const std::string& after, const std::string& marker,
                  const std::string& what) {
    const ravelto::Document old = LoadBytes(before);
    const ravelto::Document now = LoadBytes(after);
    EXPECT_EQ(ravelto::TemplateFileBytes(now), ravelto::TemplateFileBytes(old)) << what;
    ASSERT_EQ(now.TextItems.size(), old.TextItems.size()) << what;
    for (std::size_t k = 0; k < old.TextItems.size(); ++k)
        EXPECT_EQ(ravelto::TextToUtf8(now.TextItems[k].Text, now.Encoding),
                  marker + ravelto::TextToUtf8(old.TextItems[k].Text, old.Encoding))
            << what << " text " << k + 1;
}

// Every msgstr of a PO file (but the header's) the marker and its msgid.
std::string FillPo(const std::string& po, const std::string& marker) {
    std::string out;
    std::string msgid;
    bool inMsgid = false;
    std::size_t at = 0;
    while (at < po.size()) {
        std::size_t end = po.find('\n', at);
        if (end == std::string::npos)
            end = po.size();
        const std::string line = po.substr(at, end - at);
        at = end + 1;
        if (line.rfind("msgid \"", 0) == 0) {
            msgid = line.substr(7, line.size() - 8);
            inMsgid = true;
        } else if (inMsgid && line.rfind("\"", 0) == 0) {
            msgid += line.substr(1, line.size() - 2);
        } else if (line == "msgstr \"\"" && !msgid.empty()) {
            out += "msgstr \"" + marker + msgid + "\"\n";
            inMsgid = false;
            continue;
        } else {
            inMsgid = false;
        }
        out += line + "\n";
    }
    return out;
}

// A <target> after every <source>: the marker and the source.
std::string FillXliff(std::string xliff, const std::string& marker) {
    for (std::size_t at = 0; (at = xliff.find("<source>", at)) != std::string::npos;) {
        const std::size_t end = xliff.find("</source>", at);
        const std::string source = xliff.substr(at + 8, end - at - 8);
        const std::string target = "<target>" + marker + source + "</target>";
        xliff.insert(end + 9, target);
        at = end + 9 + target.size();
    }
    return xliff;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

bool HasTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TEST(FormatsTest, poExportOfSite_oneEntryPerTextWithEveryPlace_andGettextReadsIt) {
    TempDir dir;
    WriteSite(dir);
    fs::create_directory(dir / "out");
    const Result result = RunCli({"export", "--tags", "7", "--format", "po", "site", "out"}, dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, ""); // no progress where standard error is no terminal
    EXPECT_TRUE(Exists(dir / "out/index.templ"));
    EXPECT_TRUE(Exists(dir / "out/sub/a.templ"));
    EXPECT_TRUE(Exists(dir / "out/sub/b.templ"));
    EXPECT_FALSE(Exists(dir / "out/index.txt"));
    const std::string po = ReadBytes(dir / "out/ravelto.po");
    EXPECT_NE(po.find("\"Content-Type: text/plain; charset=UTF-8\\n\""), std::string::npos);
    EXPECT_NE(po.find("\"X-Generator: Ravelto 2.1\\n\""), std::string::npos);
    EXPECT_NE(po.find("#: site/index.html:3 site/sub/a.htm:1 site/sub/b.html:3"), std::string::npos) << po;
    EXPECT_NE(po.find("#. alt text\n#: site/index.html:4\nmsgid \"Logo\""), std::string::npos) << po;
    EXPECT_NE(po.find("#. meta content\n#: site/index.html:1\nmsgid \"Docs\""), std::string::npos) << po;
    // The Windows-1252 letter and the UTF-8 page's characters, all UTF-8 here.
    EXPECT_NE(po.find("msgid \"Fish & Chips \xc3\xa4\""), std::string::npos) << po;
    EXPECT_NE(po.find("msgid \"Stra\xc3\x9f" "e \xe2\x80\x93 Weg\""), std::string::npos) << po;
    EXPECT_EQ(Count(po, "msgid \"Next\""), 1u);
    EXPECT_EQ(Count(po, "msgid \"Up\""), 1u);
    // The order of first appearance: the first page's texts first.
    EXPECT_LT(po.find("msgid \"Docs\""), po.find("msgid \"Home\""));
    EXPECT_LT(po.find("msgid \"Up\""), po.find("msgid \"Say"));
    if (HasTool("msgfmt")) {
        const Result check = Shell("msgfmt --check --statistics -o /dev/null out/ravelto.po", dir.Path());
        EXPECT_EQ(check.status, 0) << check.err;
        EXPECT_NE(check.err.find("0 translated messages, 10 untranslated messages"), std::string::npos)
            << check.err;
    }
}

TEST(FormatsTest, poRoundTrip_everyTextTakesItsTranslation_evenAfterMsgcatReflowsAndSorts) {
    for (const bool reflow : {false, true}) {
        TempDir dir;
        WriteSite(dir);
        fs::create_directory(dir / "out");
        ASSERT_EQ(RunCli({"export", "--tags", "7", "--format", "po", "site", "out"}, dir.Path()).status, 0);
        WriteBytes(dir / "t.po", FillPo(ReadBytes(dir / "out/ravelto.po"), "[M]"));
        std::string file = "t.po";
        if (reflow) {
            if (!HasTool("msgcat"))
                GTEST_SKIP() << "no msgcat";
            ASSERT_EQ(Shell("msgcat --width=12 --sort-output -o m.po t.po", dir.Path()).status, 0);
            file = "m.po";
            ASSERT_NE(ReadBytes(dir / file), ReadBytes(dir / "t.po"));
        }
        if (HasTool("msgfmt")) {
            EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + file, dir.Path()).status, 0);
        }
        const Result applied = RunCli({"apply", "--tags", "7", file}, dir.Path());
        ASSERT_EQ(applied.status, 0) << applied.err;
        for (const auto& [path, bytes] : Site)
            ExpectMarked(bytes, ReadBytes(dir / path), "[M]", path);
    }
}

TEST(FormatsTest, xliffRoundTrip_unitsPerPage_targetsApplied_andCombineGivesTheSamePages) {
    TempDir dir;
    WriteSite(dir);
    fs::create_directory(dir / "out");
    const Result exported = RunCli({"export", "--tags", "7", "--format", "xliff", "--target-lang",
                                    "de", "--output", "out/site.xlf", "site", "out"},
                                   dir.Path());
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_FALSE(Exists(dir / "out/ravelto.xlf"));
    const std::string xliff = ReadBytes(dir / "out/site.xlf");
    EXPECT_NE(xliff.find("<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">"),
              std::string::npos);
    EXPECT_NE(xliff.find("<file original=\"site/sub/a.htm\" datatype=\"html\" "
                         "source-language=\"en\" target-language=\"de\">"),
              std::string::npos)
        << xliff;
    EXPECT_EQ(Count(xliff, "<file "), 3u);
    EXPECT_EQ(Count(xliff, "<trans-unit "), 6u + 5u + 3u);
    EXPECT_NE(xliff.find("<source>Logo</source>\n        <note>alt text</note>"), std::string::npos);
    EXPECT_NE(xliff.find("<source>Say \"hi\"</source>"), std::string::npos);
    if (HasTool("xmllint")) {
        EXPECT_EQ(Shell("xmllint --noout out/site.xlf", dir.Path()).status, 0);
    }

    WriteBytes(dir / "t.xlf", FillXliff(xliff, "[X]"));
    fs::create_directory(dir / "dest");
    const Result combined = RunCli({"combine", "--format", "xliff", "t.xlf", "out", "dest"}, dir.Path());
    ASSERT_EQ(combined.status, 0) << combined.err;
    const Result applied = RunCli({"apply", "--tags", "7", "t.xlf"}, dir.Path());
    ASSERT_EQ(applied.status, 0) << applied.err;
    for (const auto& [path, bytes] : Site) {
        ExpectMarked(bytes, ReadBytes(dir / path), "[X]", path);
        EXPECT_EQ(ReadBytes(dir / ("dest/" + path.substr(5))), ReadBytes(dir / path)) << path;
    }
}

TEST(FormatsTest, fixturesRoundTrip_bothFormats) {
    for (const std::string format : {"po", "xliff"}) {
        TempDir dir;
        fs::create_directories(dir / "pages");
        fs::create_directories(dir / "out");
        std::map<std::string, std::string> pages;
        for (const fs::path& fixture : Fixtures()) {
            const std::string path = "pages/" + fixture.filename().string();
            pages[path] = ReadBytes(fixture.string());
            WriteBytes(dir / path, pages[path]);
        }
        ASSERT_EQ(RunCli({"export", "--tags", "7", "--format", format, "pages", "out"}, dir.Path()).status, 0);
        const std::string file = format == "po" ? "out/ravelto.po" : "out/ravelto.xlf";
        const std::string bytes = ReadBytes(dir / file);
        WriteBytes(dir / file, format == "po" ? FillPo(bytes, "[F]") : FillXliff(bytes, "[F]"));
        const Result applied = RunCli({"apply", "--tags", "7", file}, dir.Path());
        ASSERT_EQ(applied.status, 0) << applied.err;
        for (const auto& [path, before] : pages)
            ExpectMarked(before, ReadBytes(dir / path), "[F]", format + " " + path);
    }
}

TEST(FormatsTest, poApply_emptyAndFuzzyLeaveTexts_fuzzyOptionTakesThem_unchangedPageNotWritten) {
    TempDir dir;
    WriteBytes(dir / "p.html", "<p>One</p><p>Two</p><p>Three</p>\n");
    WriteBytes(dir / "q.html", "<p>Three</p>\n");
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    WriteBytes(dir / "t.po", header +
                                 "#: p.html:1\nmsgid \"One\"\nmsgstr \"Eins\"\n\n"
                                 "#: p.html:2\n#, fuzzy\nmsgid \"Two\"\nmsgstr \"Zwei\"\n\n"
                                 "#: p.html:3 q.html:1\nmsgid \"Three\"\nmsgstr \"\"\n");
    const auto inode = [&](const std::string& name) {
        struct stat st {};
        ::stat((dir / name).c_str(), &st);
        return st.st_ino;
    };
    const auto untouched = inode("q.html");
    const Result plain = RunCli({"apply", "t.po"}, dir.Path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(ReadBytes(dir / "p.html"), "<p>Eins</p><p>Two</p><p>Three</p>\n");
    EXPECT_EQ(inode("q.html"), untouched); // none of its texts changed: not rewritten

    WriteBytes(dir / "p.html", "<p>One</p><p>Two</p><p>Three</p>\n");
    const Result fuzzy = RunCli({"apply", "--fuzzy", "p.html", "t.po"}, dir.Path());
    ASSERT_EQ(fuzzy.status, 0) << fuzzy.err;
    EXPECT_EQ(ReadBytes(dir / "p.html"), "<p>Eins</p><p>Zwei</p><p>Three</p>\n");

    // Applied once, the page no longer holds the texts the file names.
    const Result again = RunCli({"apply", "t.po"}, dir.Path());
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "p.html changed since the export: its text 1 is \"Eins\", t.po has \"One\"\n");
    EXPECT_EQ(ReadBytes(dir / "p.html"), "<p>Eins</p><p>Zwei</p><p>Three</p>\n");
}
