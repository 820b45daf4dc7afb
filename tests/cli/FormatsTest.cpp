// ravelto-cli with PO and XLIFF files and many pages: runs the program and
// looks at the files it leaves, and at what gettext's own tools make of them.
#include "CliSupport.h"
#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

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

// The pages go in through their map keys, which are paths relative to the temporary folder. Parent
// folders are made first because site/sub has to exist before a.htm can be written into it. Tests
// that compare afterwards read the original bytes from Site again, so no copy of the site is kept
// here.
void WriteSite(const TempDir& dir) {
    for (const auto& [path, bytes] : Site) {
        fs::create_directories(fs::path(dir / path).parent_path());
        WriteBytes(dir / path, bytes);
    }
}

// The mask is set before the bytes are loaded, because loading is what collects the texts. 7 is
// the mask that the tests using ExpectMarked pass as --tags; another one here would compare other
// texts than the program exported.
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
    // Both versions are parsed with the same mask and compared as template plus texts, not byte
    // for byte. A translated page may therefore write a character in another way, for example as
    // an entity, and still count as equal.
    const ravelto::Document old = LoadBytes(before);
    const ravelto::Document now = LoadBytes(after);
    EXPECT_EQ(ravelto::TemplateFileBytes(now), ravelto::TemplateFileBytes(old)) << what;
    // The loop below reads both lists with the same index, so a differing count has to stop here.
    // ASSERT leaves just this helper: the calling test goes on with its next page and is reported
    // as failed.
    ASSERT_EQ(now.TextItems.size(), old.TextItems.size()) << what;
    // Each side is turned into UTF-8 by its own document's encoding, so a Windows-1252 page can be
    // held against a marker and a text without regard to bytes. Failures name the text counting
    // from 1, as the references in the exchange files do.
    for (std::size_t k = 0; k < old.TextItems.size(); ++k)
        EXPECT_EQ(ravelto::TextToUtf8(now.TextItems[k].Text, now.Encoding),
                  marker + ravelto::TextToUtf8(old.TextItems[k].Text, old.Encoding))
            << what << " text " << k + 1;
}

// Every msgstr of a PO file (but the header's) the marker and its msgid.
std::string FillPo(const std::string& po, const std::string& marker) {
    // Works line by line with the msgid read last as its state. The header's msgid is empty, so
    // its msgstr is copied unchanged. A translation is filled in where the line is exactly msgstr
    // "", so a msgstr that already has a text is left as it is.
    std::string out;
    std::string msgid;
    bool inMsgid = false;
    std::size_t at = 0;
    while (at < po.size()) {
        std::size_t end = po.find('\n', at);
        // A last line without a line break ends at the end of the text; at then becomes size + 1
        // and the loop stops. The output gets a line break after that line all the same.
        if (end == std::string::npos)
            end = po.size();
        const std::string line = po.substr(at, end - at);
        at = end + 1;
        if (line.rfind("msgid \"", 0) == 0) {
            // The seven characters before the text are msgid, a space and the quote; the eighth
            // one taken off is the closing quote. The line msgid "Next" has 12 characters, so 4
            // are taken from position 7. Escapes stay as written, which is why the text can go
            // into the msgstr without being escaped again.
            msgid = line.substr(7, line.size() - 8);
            inMsgid = true;
        } else if (inMsgid && line.rfind("\"", 0) == 0) {
            // A long msgid goes on in quoted lines of its own; each is added without its two
            // quotes. This is needed because the translation has to hold the whole text, and a
            // msgid wrapped in that way starts with an empty first line.
            msgid += line.substr(1, line.size() - 2);
        } else if (line == "msgstr \"\"" && !msgid.empty()) {
            // The filled line stands in place of the empty one, so the loop has to continue before
            // the copy at its end; otherwise the entry would have two msgstr lines, which gettext
            // refuses.
            out += "msgstr \"" + marker + msgid + "\"\n";
            inMsgid = false;
            continue;
        } else {
            // Any other line ends the msgid. Without this, the quoted lines that follow the
            // header's msgstr would be taken for more of the header's msgid.
            inMsgid = false;
        }
        out += line + "\n";
    }
    return out;
}

// A <target> after every <source>: the marker and the source.
std::string FillXliff(std::string xliff, const std::string& marker) {
    // The loop has no step of its own: at is moved behind the inserted target at the end of each
    // round. It expects every <source> to be without attributes and to have its closing tag.
    for (std::size_t at = 0; (at = xliff.find("<source>", at)) != std::string::npos;) {
        const std::size_t end = xliff.find("</source>", at);
        // 8 is the length of <source>, and 9 below that of </source>. With <source>Up</source> at
        // 0, end is 10, so 2 characters are taken from 8 and the target goes in at 19. The source
        // is copied with its XML escapes, so the target is as well-formed as the source.
        const std::string source = xliff.substr(at + 8, end - at - 8);
        const std::string target = "<target>" + marker + source + "</target>";
        xliff.insert(end + 9, target);
        at = end + 9 + target.size();
    }
    return xliff;
}

// Occurrences are counted without overlap, since the search goes on behind each hit. The text
// looked for must not be empty: an empty one is found everywhere and would not move the position
// on.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size())
        ++n;
    return n;
}

// The shell's own lookup decides, by its exit status, and its output is thrown away. The name goes
// into the command line as it is, so callers pass plain command names. Where a tool is missing,
// the tests leave out that check or skip.
bool HasTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

// The three pages hold 6, 5 and 3 texts, 14 in all. Next and Up stand in every page and are one
// entry each, so the PO file has 6 + 3 + 1 = 10 entries, the number msgfmt reports further down.
TEST(FormatsTest, poExportOfSite_oneEntryPerTextWithEveryPlace_andGettextReadsIt) {
    TempDir dir;
    WriteSite(dir);
    fs::create_directory(dir / "out");
    const Result result =
        RunCli({"export", "--tags", "7", "--format", "po", "site", "out"}, dir.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, ""); // no progress where standard error is no terminal
    EXPECT_TRUE(Exists(dir / "out/index.templ"));
    EXPECT_TRUE(Exists(dir / "out/sub/a.templ"));
    EXPECT_TRUE(Exists(dir / "out/sub/b.templ"));
    // With an exchange format the texts go into that one file, so the text file that the default
    // format puts beside each template must be missing.
    EXPECT_FALSE(Exists(dir / "out/index.txt"));
    const std::string po = ReadBytes(dir / "out/ravelto.po");
    EXPECT_NE(po.find("\"Content-Type: text/plain; charset=UTF-8\\n\""), std::string::npos);
    EXPECT_NE(po.find("\"X-Generator: Ravelto 2.1\\n\""), std::string::npos);
    // The number behind a path is the text's place in its page, not a source line. In index.html,
    // Docs is 1, Home 2 and Next 3, although Next stands in the second line of the file. Apply and
    // combine find the text by this number.
    EXPECT_NE(po.find("#: site/index.html:3 site/sub/a.htm:1 site/sub/b.html:3"), std::string::npos)
        << po;
    EXPECT_NE(po.find("#. alt text\n#: site/index.html:4\nmsgid \"Logo\""), std::string::npos)
        << po;
    EXPECT_NE(po.find("#. meta content\n#: site/index.html:1\nmsgid \"Docs\""), std::string::npos)
        << po;
    // The Windows-1252 letter and the UTF-8 page's characters, all UTF-8 here.
    EXPECT_NE(po.find("msgid \"Fish & Chips \xc3\xa4\""), std::string::npos) << po;
    EXPECT_NE(po.find("msgid \"Stra\xc3\x9f"
                      "e \xe2\x80\x93 Weg\""),
              std::string::npos)
        << po;
    EXPECT_EQ(Count(po, "msgid \"Next\""), 1u);
    EXPECT_EQ(Count(po, "msgid \"Up\""), 1u);
    // The order of first appearance: the first page's texts first.
    EXPECT_LT(po.find("msgid \"Docs\""), po.find("msgid \"Home\""));
    // Up already stands in index.html, whereas the text with Say comes from sub/b.html, the last
    // page. Were the entries sorted by their text, Say would come before Up.
    EXPECT_LT(po.find("msgid \"Up\""), po.find("msgid \"Say"));
    // gettext's check is an extra one where the tool is installed; the assertions above hold
    // without it. msgfmt prints its statistics on standard error, so the numbers are looked for
    // there, and it does not count the header.
    if (HasTool("msgfmt")) {
        const Result check =
            Shell("msgfmt --check --statistics -o /dev/null out/ravelto.po", dir.Path());
        EXPECT_EQ(check.status, 0) << check.err;
        EXPECT_NE(check.err.find("0 translated messages, 10 untranslated messages"),
                  std::string::npos)
            << check.err;
    }
}

TEST(FormatsTest, poRoundTrip_everyTextTakesItsTranslation_evenAfterMsgcatReflowsAndSorts) {
    // As written; reflowed and sorted by msgcat; converted to Windows-1252 by
    // msgconv; merged with the exported file by msgmerge.
    for (const int edit : {0, 1, 2, 3}) {
        // Every round starts from a new folder, because apply rewrites the pages: a second apply
        // to the same site would be refused, as its texts are no longer those the file names.
        TempDir dir;
        WriteSite(dir);
        fs::create_directory(dir / "out");
        ASSERT_EQ(
            RunCli({"export", "--tags", "7", "--format", "po", "site", "out"}, dir.Path()).status,
            0);
        // The marker is plain ASCII, and the letters and the dash of the site exist in
        // Windows-1252. The msgconv round relies on this, since it fails on a character its target
        // encoding lacks.
        WriteBytes(dir / "t.po", FillPo(ReadBytes(dir / "out/ravelto.po"), "[M]"));
        std::string file = "t.po";
        if (edit > 0) {
            // Round 0 needs none of these tools and has already run when the test can skip here.
            // All three are asked for at once, so the later rounds run together or not at all.
            if (!HasTool("msgcat") || !HasTool("msgconv") || !HasTool("msgmerge"))
                GTEST_SKIP() << "no msgcat, msgconv or msgmerge";
            // The first command is empty and is not run, since edit 0 does not come here; it keeps
            // the index equal to the number of the round.
            const char* edits[] = {"", "msgcat --width=12 --sort-output -o m.po t.po",
                                   "msgconv --to-code=CP1252 -o m.po t.po",
                                   "msgmerge -q --width=20 -o m.po t.po out/ravelto.po"};
            ASSERT_EQ(Shell(edits[edit], dir.Path()).status, 0) << edits[edit];
            file = "m.po";
            // The tool must really have changed the file. If it left the bytes as they were, the
            // round would repeat round 0 and show nothing about reflowed, sorted or converted
            // files.
            ASSERT_NE(ReadBytes(dir / file), ReadBytes(dir / "t.po"));
        }
        if (HasTool("msgfmt")) {
            EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + file, dir.Path()).status, 0);
        }
        // No page is named in the call: the pages come from the references in the file, such as
        // site/index.html:3, taken from the folder the program runs in.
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
    // --output moves the exchange file, so there must not be a second one under the default name
    // in the export folder.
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
    EXPECT_NE(xliff.find("<source>Logo</source>\n        <note>alt text</note>"),
              std::string::npos);
    EXPECT_NE(xliff.find("<source>Say \"hi\"</source>"), std::string::npos);
    if (HasTool("xmllint")) {
        EXPECT_EQ(Shell("xmllint --noout out/site.xlf", dir.Path()).status, 0);
    }

    WriteBytes(dir / "t.xlf", FillXliff(xliff, "[X]"));
    fs::create_directory(dir / "dest");
    // Combine builds the pages from the templates in out and writes to dest, leaving site alone.
    // Apply can therefore still run on the unchanged pages afterwards, and the two results can be
    // compared.
    const Result combined =
        RunCli({"combine", "--format", "xliff", "t.xlf", "out", "dest"}, dir.Path());
    ASSERT_EQ(combined.status, 0) << combined.err;
    const Result applied = RunCli({"apply", "--tags", "7", "t.xlf"}, dir.Path());
    ASSERT_EQ(applied.status, 0) << applied.err;
    // The pair is taken by value because the expected bytes are changed below while Site is const.
    // All three pages begin with <html, and those 5 characters are replaced, so <html> becomes
    // <html lang="de"> before the comparison.
    for (auto [path, bytes] : Site) {
        // The file's target-language is the pages' language.
        bytes.replace(0, 5, "<html lang=\"de\"");
        ExpectMarked(bytes, ReadBytes(dir / path), "[X]", path);
        // substr(5) cuts off site/, so site/sub/a.htm is compared with dest/sub/a.htm. Here the
        // bytes themselves have to agree: combine and apply must write a character in the same
        // way.
        EXPECT_EQ(ReadBytes(dir / ("dest/" + path.substr(5))), ReadBytes(dir / path)) << path;
    }
}

TEST(FormatsTest, translateToolkitReadsBothFiles_everyUnitCountedAndConverted) {
    if (!HasTool("pocount") || !HasTool("xliff2po"))
        GTEST_SKIP() << "no pocount or xliff2po";
    TempDir dir;
    WriteSite(dir);
    fs::create_directory(dir / "out");
    for (const char* format : {"po", "xliff"})
        ASSERT_EQ(
            RunCli({"export", "--tags", "7", "--format", format, "site", "out"}, dir.Path()).status,
            0)
            << format;
    WriteBytes(dir / "t.po", FillPo(ReadBytes(dir / "out/ravelto.po"), "[M]"));
    WriteBytes(dir / "t.xlf", FillXliff(ReadBytes(dir / "out/ravelto.xlf"), "[X]"));

    // Ten texts in the PO file, fourteen units in the XLIFF one; before the
    // translation none translated, after it all (the toolkit counts a target
    // without approved="yes" as fuzzy).
    const Result counted =
        Shell("pocount --csv out/ravelto.po t.po out/ravelto.xlf t.xlf", dir.Path());
    ASSERT_EQ(counted.status, 0) << counted.err;
    // In a row the first number counts the translated units, the fourth the fuzzy ones and the
    // sixth the untranslated ones. Hence 10 stands first for t.po but sixth for the file before
    // its translation, and the 14 units of t.xlf stand fourth.
    for (const char* row : {"out/ravelto.po,  0, 0, 0, 0, 0, 10, ", "t.po,  10, ",
                            "out/ravelto.xlf,  0, 0, 0, 0, 0, 14, ", "t.xlf,  0, 0, 0, 14, "})
        EXPECT_NE(counted.out.find(row), std::string::npos) << row << "\n" << counted.out;

    // Converted to PO, every unit keeps its translation, and gettext reads it.
    const Result converted = Shell("xliff2po --progress=none t.xlf x.po", dir.Path());
    ASSERT_EQ(converted.status, 0) << converted.err;
    const std::string po = ReadBytes(dir / "x.po");
    // Fourteen, not the ten of ravelto.po: the units of a text that several pages share each come
    // back with their own translation.
    EXPECT_EQ(Count(po, "msgstr \"[X]"), 14u) << po;
    EXPECT_NE(po.find("msgid \"Stra\xc3\x9f"
                      "e \xe2\x80\x93 Weg\"\nmsgstr \"[X]Stra\xc3\x9f"
                      "e \xe2\x80\x93 Weg\""),
              std::string::npos)
        << po;
    if (HasTool("msgfmt")) {
        EXPECT_EQ(Shell("msgfmt --check -o /dev/null x.po", dir.Path()).status, 0);
    }
}

TEST(FormatsTest, fixturesRoundTrip_bothFormats) {
    for (const std::string format : {"po", "xliff"}) {
        TempDir dir;
        fs::create_directories(dir / "pages");
        fs::create_directories(dir / "out");
        std::map<std::string, std::string> pages;
        // The fixtures are put side by side under their file names, so these names must differ,
        // and not just in the extension: two pages that lead to the same template name make the
        // export fail. The original bytes are kept in the map because apply changes the files on
        // disk.
        for (const fs::path& fixture : Fixtures()) {
            const std::string path = "pages/" + fixture.filename().string();
            pages[path] = ReadBytes(fixture.string());
            WriteBytes(dir / path, pages[path]);
        }
        ASSERT_EQ(RunCli({"export", "--tags", "7", "--format", format, "pages", "out"}, dir.Path())
                      .status,
                  0);
        const std::string file = format == "po" ? "out/ravelto.po" : "out/ravelto.xlf";
        const std::string bytes = ReadBytes(dir / file);
        // The filled file takes the place of the exported one, so apply reads it from inside out.
        // The page paths in it still count from the folder the program runs in, not from the
        // folder of the file.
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
    const std::string header =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    WriteBytes(dir / "t.po",
               header + "#: p.html:1\nmsgid \"One\"\nmsgstr \"Eins \xe2\x82\xac \xce\xa9\"\n\n"
                        "#: p.html:2\n#, fuzzy\nmsgid \"Two\"\nmsgstr \"Zwei\"\n\n"
                        "#: p.html:3 q.html:1\nmsgid \"Three\"\nmsgstr \"\"\n");
    // The inode number tells whether a page is still the same file. Equal bytes would not show
    // that, since a page written anew with the same content gets a new file and with it another
    // number.
    const auto inode = [&](const std::string& name) {
        struct stat st {};
        ::stat((dir / name).c_str(), &st);
        return st.st_ino;
    };
    // Taken before the first apply, to be compared after it. The file does name q.html, with the
    // entry Three, but that entry's msgstr is empty, so nothing in this page changes.
    const auto untouched = inode("q.html");
    const Result plain = RunCli({"apply", "t.po"}, dir.Path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    // A Windows-1252 page: the euro sign is its byte, the omega it lacks a reference.
    EXPECT_EQ(ReadBytes(dir / "p.html"), "<p>Eins \x80 &#937;</p><p>Two</p><p>Three</p>\n");
    EXPECT_EQ(inode("q.html"), untouched); // none of its texts changed: not rewritten

    // The first run has replaced One in this page, and apply refuses a page whose texts are not
    // those of the file, so the page has to be put back before the fuzzy run.
    WriteBytes(dir / "p.html", "<p>One</p><p>Two</p><p>Three</p>\n");
    // This call names p.html alone, and the file's reference to q.html does not make it fail. Two
    // takes its fuzzy translation now, while Three stays because an empty msgstr is no translation
    // even with --fuzzy.
    const Result fuzzy = RunCli({"apply", "--fuzzy", "p.html", "t.po"}, dir.Path());
    ASSERT_EQ(fuzzy.status, 0) << fuzzy.err;
    EXPECT_EQ(ReadBytes(dir / "p.html"), "<p>Eins \x80 &#937;</p><p>Zwei</p><p>Three</p>\n");

    // Applied once, the page no longer holds the texts the file names.
    const Result again = RunCli({"apply", "t.po"}, dir.Path());
    EXPECT_EQ(again.status, 1);
    // The message shows the page's text in UTF-8: its byte 0x80 comes out as the euro sign, while
    // the omega stays the reference &#937; that the page really holds. FolderNote is part of the
    // message because the page was found through the file and not named in the call.
    EXPECT_EQ(
        again.err,
        "p.html changed since the export: its text 1 is \"Eins \xe2\x82\xac &#937;\", t.po has "
        "\"One\"" +
            FolderNote("t.po", dir.Path()) + "\n");
    EXPECT_EQ(ReadBytes(dir / "p.html"), "<p>Eins \x80 &#937;</p><p>Zwei</p><p>Three</p>\n");
}

TEST(FormatsTest, badExchangeFiles_sayWhatAndWhere_andLeaveEveryPageAsItWas) {
    // Both files translate a.html, the first page, well; b.html fails.
    const std::string header =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "#: a.html:1\nmsgid \"Uno\"\nmsgstr \"Eins\"\n\n";
    const std::string xliffHead =
        "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\" "
        "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
        "<file original=\"a.html\" datatype=\"html\" source-language=\"en\"><body><trans-unit "
        "id=\"1\"><source>Uno</source><target>Eins</target></trans-unit></body></file>\n"
        "<file original=\"b.html\" datatype=\"html\" source-language=\"en\"><body>\n";
    struct Case {
        std::string file;
        std::string bytes;
        std::string message;      // a part of the message on standard error
        bool pagesOfFile = false; // apply to the pages the file names, not a.html and b.html
    };
    const std::vector<Case> cases = {
        {"t.po", header + "#: b.html:1\nmsgid \"One\nmsgstr \"Eins\"\n",
         "t.po:10: end-of-line within string"},
        {"t.po", header + "#: b.html:1\nmsgid \"One\"\nmsgstr \"Ei\\qns\"\n",
         "t.po:10:12: invalid control sequence"},
        {"t.po", header + "#: b.html:1\nmsgstr \"Eins\"\n", "t.po:9:7: syntax error"},
        {"t.po", header + "#: b.html:9\nmsgid \"One\"\nmsgstr \"Eins\"\n",
         "t.po: b.html has no text 9 (it has 2)"},
        {"t.po", header + "#: nowhere.html:1\nmsgid \"One\"\nmsgstr \"Eins\"\n",
         CannotOpen("nowhere.html"), true},
        {"t.po", header + "#: b.html:2\nmsgid \"One\"\nmsgstr \"Eins\"\n",
         "b.html changed since the export: its text 2 is \"Two\", t.po has \"One\""},
        {"t.xlf", xliffHead + "<trans-unit id=\"1\"><source>One</source><target>Eins</target>\n",
         "t.xlf:5: not well-formed XML: Start-end tags mismatch"},
        {"t.xlf",
         xliffHead +
             "<trans-unit id=\"7\"><source>One</source></trans-unit>\n</body></file></xliff>\n",
         "t.xlf:5: b.html has no text 7 (it has 2)"},
        {"t.xlf",
         xliffHead +
             "<trans-unit id=\"one\"><source>One</source></trans-unit>\n</body></file></xliff>\n",
         "t.xlf:5: expected a text's number (1, 2, ...) as the id of <trans-unit>, found \"one\""},
        {"t.xlf",
         xliffHead +
             "<trans-unit id=\"1\"><target>Eins</target></trans-unit>\n</body></file></xliff>\n",
         "t.xlf:5: expected <source> in <trans-unit id=\"1\">"},
        {"t.xlf",
         xliffHead + "<trans-unit id=\"1\"><source>One</source><target>Eins</target></trans-unit>\n"
                     "</body></file></xliff>\n",
         "b.html changed since the export: t.xlf has no text 2 \"Two\" of it"},
        {"t.xlf", "<xliff><file datatype=\"html\"><body/></file></xliff>\n",
         "t.xlf:1: expected <file> with an original attribute"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // a.html would change; b.html, the second page, is the one that fails.
        const std::string a = "<p>Uno</p>\n";
        // The page has two texts, which the cases rely on: number 9 or 7 is too high, number 2 is
        // Two and not One, and an XLIFF file that has just the first unit lacks the second.
        const std::string b = "<p>One</p><p>Two</p>\n";
        WriteBytes(dir / "a.html", a);
        WriteBytes(dir / "b.html", b);
        WriteBytes(dir / c.file, c.bytes);
        // The case with nowhere.html must name no page, so that the pages to open come from the
        // file. The other cases name a.html first, so the good page is dealt with before the bad
        // one.
        const Result result = c.pagesOfFile
                                  ? RunCli({"apply", c.file}, dir.Path())
                                  : RunCli({"apply", "a.html", "b.html", c.file}, dir.Path());
        EXPECT_EQ(result.status, 1) << c.bytes;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.bytes << "\n" << result.err;
        EXPECT_EQ(ReadBytes(dir / "a.html"), a);
        EXPECT_EQ(ReadBytes(dir / "b.html"), b);
        // The two pages and the exchange file. A new version of a.html left lying beside it after
        // the failure would be a fourth entry.
        EXPECT_EQ(EntryCount(dir.Path()), 3u); // no new file left behind
    }
}

TEST(FormatsTest, exportOfManyPages_txtAsEachPageAlone_andAFailureWritesNothing) {
    TempDir dir;
    WriteSite(dir);
    fs::create_directories(dir / "many");
    fs::create_directories(dir / "one");
    ASSERT_EQ(RunCli({"export", "site", "many"}, dir.Path()).status, 0);
    ASSERT_EQ(RunCli({"export", "site/sub/a.htm", "one"}, dir.Path()).status, 0);
    // From a folder, a page keeps its path below that folder: many/sub/a.templ. Given by itself it
    // lands directly in the target folder: one/a.templ. The contents must not depend on which way
    // the page came in.
    EXPECT_EQ(ReadBytes(dir / "many/sub/a.templ"), ReadBytes(dir / "one/a.templ"));
    EXPECT_EQ(ReadBytes(dir / "many/sub/a.txt"), ReadBytes(dir / "one/a.txt"));
    EXPECT_TRUE(Exists(dir / "many/index.txt"));

    // Two pages of one name, and a page that cannot be read: nothing written,
    // not even the folders the templates would need.
    WriteBytes(dir / "site/sub/b.htm", "<p>B</p>\n");
    // The folder exists beforehand and is empty, so the count at the end shows that neither a
    // template nor the subfolder sub was made by one of the two failing runs.
    fs::create_directories(dir / "out");
    const Result twice = RunCli({"export", "--format", "po", "site", "out"}, dir.Path());
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.err,
              "site/sub/b.htm and site/sub/b.html would both be exported to out/sub/b.templ\n");
    // b.htm and b.html differ in nothing but the extension and would share one template. One of
    // them has to go, or the next run would stop at this clash and not at the page that is
    // missing.
    fs::remove(dir / "site/sub/b.htm");
    const Result missing =
        RunCli({"export", "--format", "xliff", "site", "gone.html", "out"}, dir.Path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, CannotOpen("gone.html") + "\n");
    EXPECT_EQ(EntryCount(dir / "out"), 0u);
}

TEST(FormatsTest, wrongCallsOfTheFormats_exitWith2AndUsage) {
    TempDir dir;
    WriteSite(dir);
    const std::vector<std::vector<std::string>> calls = {
        {"export", "--format", "doc", "site", dir.Path()},
        {"apply", "--lang", "de_DE", "t.po"}, // a language tag has hyphens
        {"apply", "--lang", "de", "--lang", "fr", "t.xlf"},
        {"export", "--output", "x.po", "site", dir.Path()}, // txt has no exchange file
        {"export", "--format", "po", "--source-lang", "", "site", dir.Path()},
        {"apply", "--format", "po", "--output", "x", "t.po"},
        {"apply", "site/index.html", "site/sub/b.html", "t.txt"}, // one text file is one page
        {"combine", "--format", "po", "t.po", "dest"},
        {"combine", "--format", "po", "--tags", "3", "t.po", "a.templ", "dest"},
    };
    for (const auto& call : calls) {
        std::string shown;
        for (const std::string& arg : call)
            shown += "[" + arg + "] ";
        // The files t.po, t.xlf and t.txt do not exist here. Status 2 instead of the 1 of a failed
        // run shows that the arguments are judged before a file is opened.
        const Result result = RunCli(call, dir.Path());
        EXPECT_EQ(result.status, 2) << shown << result.err;
        // What is wrong, in one line, then the usage.
        EXPECT_EQ(result.err.find("\nUsage: ravelto-cli export"), result.err.find('\n'))
            << shown << result.err;
    }
    // The site folder is the one entry. Some of the calls give the temporary folder itself as
    // their target, so anything they exported would show up here.
    EXPECT_EQ(EntryCount(dir.Path()), 1u);

    // Help that was asked for is no error: it goes to standard output with status 0, whereas the
    // usage after a wrong call goes to standard error with status 2.
    const Result help = RunCli({"--help"}, dir.Path());
    EXPECT_EQ(help.status, 0);
    for (const char* form : {"[--format txt|po|xliff]", "PAGE... FOLDER", "[PAGE...] EXCHANGEFILE",
                             "combine --format po|xliff [--lang CODE] EXCHANGEFILE TEMPLATE...",
                             "FOLDER/ravelto.po", "FOLDER/ravelto.xlf"})
        EXPECT_NE(help.out.find(form), std::string::npos) << form;
}

// A small tmpfs of its own, where the system lets the test mount one.
class SmallDisk {
public:
    // The mount usually needs rights that the test may not have. Its message is thrown away and
    // the exit status is kept, so the test can ask Mounted() and skip.
    explicit SmallDisk(const std::string& where, const char* size) : where_(where) {
        const std::string command = "mount -t tmpfs -o size=" + std::string(size) + " tmpfs " +
                                    Quoted(where) + " 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
    }
    // Unmounts just what the constructor mounted. One object stands for one mount; a copy would
    // unmount the same place a second time, so it is not to be passed by value.
    ~SmallDisk() {
        if (mounted_) [[maybe_unused]]
            const int unmounted = std::system(("umount " + Quoted(where_)).c_str());
    }
    bool Mounted() const { return mounted_; }

private:
    std::string where_;
    bool mounted_ = false;
};

TEST(FormatsTest, applyOnAFullDisk_leavesEveryPageAsItWasAndNoNewFile) {
    TempDir dir;
    fs::create_directory(dir / "disk");
    // Declared after dir, so it is destroyed first: the disk is unmounted before the destructor of
    // the temporary folder runs, which could not remove a mounted folder.
    const SmallDisk disk(dir / "disk", "128k");
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Three pages of 28 KB: the run's journal and the new first page fit
    // beside them, the second not.
    const std::string page = "<p>Hello</p><!--" + std::string(28000, 'x') + "-->\n";
    // The numbers, with blocks of 4 KB: a page has 28020 bytes and takes 7 blocks, 28 KB. Three
    // pages take 84 of the 128 KB and leave 44. A new version of the first page leaves 16 KB or
    // less, too little for the second. Another page or disk size has to keep this balance.
    for (const char* name : {"a.html", "b.html", "c.html"})
        WriteBytes(dir / ("disk/" + std::string(name)), page);
    // The PO file lies outside the small disk, so it takes no room there and is not among the
    // entries counted at the end. Its references are found because the program runs in the disk's
    // folder.
    WriteBytes(dir / "t.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "#: a.html:1 b.html:1 c.html:1\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n");
    const Result result = RunCli({"apply", dir / "t.po"}, dir / "disk");
    EXPECT_EQ(result.status, 1);
    // The failure must come at the second page. If the message named a.html, the disk would have
    // been too small from the start, and the test would not show that a first page whose new
    // version had room keeps its old bytes too.
    EXPECT_EQ(result.err, CannotCreate("b.html") + FolderNote(dir / "t.po", dir / "disk") + "\n");
    for (const char* name : {"a.html", "b.html", "c.html"})
        EXPECT_EQ(ReadBytes(dir / ("disk/" + std::string(name))), page) << name;
    // Just the three pages: the journal of the run and the new version of a.html have to be
    // cleared away after the failure.
    EXPECT_EQ(EntryCount(dir / "disk"), 3u);
}

namespace {

// The site and a page of texts that only --tags 27 takes (a title
// attribute) and leaves (translate="no"), and one without an <html> tag.
void WriteTaggedSite(const TempDir& dir) {
    // Has to come first, since it makes the folder site that the two further pages are written
    // into. They are not in Site, so loops over Site leave them out and the tests check them by
    // name.
    WriteSite(dir);
    WriteBytes(dir / "site/tip.html",
               "<html><body><p title=\"Tip\">Hi</p><p translate=\"no\">Keep</p></body></html>\n");
    WriteBytes(dir / "site/bare.html", "<p>Bare</p>\n");
}

// The name that the export gives its file when --output is not used. Any format but po counts as
// XLIFF, here and in Filled, so a further format would need its own case in both.
std::string Exchange(const std::string& format) {
    return format == "po" ? "ravelto.po" : "ravelto.xlf";
}

std::string Filled(const std::string& format, const std::string& bytes) {
    return format == "po" ? FillPo(bytes, "[M]") : FillXliff(bytes, "[M]");
}

} // namespace

TEST(FormatsTest, exchangeFileTellsItsTags_applyWithoutTagsAsWith_anotherTagsRefused) {
    for (const std::string format : {"po", "xliff"}) {
        TempDir dir;
        WriteTaggedSite(dir);
        ASSERT_EQ(RunCli({"export", "--tags", "27", "--format", format, "site", "out"}, dir.Path())
                      .status,
                  0)
            << format;
        const std::string exported = ReadBytes(dir / ("out/" + Exchange(format)));
        // The PO string covers the whole header line with its quotes and its line break, so that
        // the same string can be used below to cut the line out without leaving an empty one.
        const std::string told =
            format == "po" ? "\"X-Ravelto-Tags: 27\\n\"\n" : "<prop prop-type=\"tags\">27</prop>";
        EXPECT_NE(exported.find(told), std::string::npos) << format << "\n" << exported;
        if (format == "xliff" && HasTool("xmllint")) {
            EXPECT_EQ(Shell("xmllint --noout out/ravelto.xlf", dir.Path()).status, 0);
        }
        if (format == "po" && HasTool("msgfmt")) {
            EXPECT_EQ(Shell("msgfmt --check -o /dev/null out/ravelto.po", dir.Path()).status, 0);
        }
        const std::string file = "t." + std::string(format == "po" ? "po" : "xlf");
        WriteBytes(dir / file, Filled(format, exported));
        // The untouched site is kept for two uses: to show that the refused run changed nothing,
        // and to put the pages back before the file without its tags is applied.
        fs::copy(dir / "site", dir / "before", fs::copy_options::recursive);

        // Another --tags is refused with both masks named; no page changes.
        const Result other = RunCli({"apply", "--tags", "3", file}, dir.Path());
        EXPECT_EQ(other.status, 1) << format;
        EXPECT_NE(other.err.find("holds the texts of --tags 27, not those of --tags 3"),
                  std::string::npos)
            << format << other.err;
        EXPECT_EQ(ReadBytes(dir / "site/tip.html"), ReadBytes(dir / "before/tip.html"));

        // Without --tags as with --tags 27, in two copies of the site.
        fs::create_directory(dir / "given");
        // Copied while the site is still unchanged, that is, before the apply without --tags. Each
        // of the two runs then starts from the same pages, and their results can be compared byte
        // for byte.
        fs::copy(dir / "site", dir / "given/site", fs::copy_options::recursive);
        fs::copy_file(dir / file, dir / ("given/" + file));
        const Result without = RunCli({"apply", file}, dir.Path());
        ASSERT_EQ(without.status, 0) << format << without.err;
        const Result with = RunCli({"apply", "--tags", "27", file}, dir / "given");
        ASSERT_EQ(with.status, 0) << format << with.err;
        for (const auto& [path, bytes] : Site)
            EXPECT_EQ(ReadBytes(dir / path), ReadBytes(dir / ("given/" + path))) << path;
        // The marker on Tip and on Hi, but not on Keep, shows that the run without --tags worked
        // by the mask 27 written in the file: the default takes neither the same attributes nor
        // the same exceptions.
        EXPECT_EQ(ReadBytes(dir / "site/tip.html"),
                  "<html><body><p title=\"[M]Tip\">[M]Hi</p><p translate=\"no\">Keep</p></body>"
                  "</html>\n")
            << format;
        EXPECT_EQ(ReadBytes(dir / "given/site/tip.html"), ReadBytes(dir / "site/tip.html"));

        // A file of an earlier version tells no kinds of text: --tags 27
        // applies it as before, and the default takes other texts.
        std::string earlier = Filled(format, exported);
        if (format == "po") {
            earlier.erase(earlier.find(told), told.size());
            ASSERT_EQ(earlier.find("X-Ravelto-Tags"), std::string::npos);
        }
        // Cuts out every such group, from its start tag to the end of its closing tag, whose
        // length is the 13. The search begins anew each time, as the text has become shorter. In a
        // PO file nothing is found and the loop does not run.
        for (std::size_t p;
             (p = earlier.find("<prop-group name=\"ravelto\">")) != std::string::npos;)
            earlier.erase(p, earlier.find("</prop-group>", p) + 13 - p);
        ASSERT_EQ(earlier.find("prop-type"), std::string::npos);
        // The folder is removed first because the copy does not overwrite: with the recursive
        // option alone, fs::copy reports an error for a file that already exists.
        fs::remove_all(dir / "site");
        fs::copy(dir / "before", dir / "site", fs::copy_options::recursive);
        WriteBytes(dir / ("old-" + file), earlier);
        const Result old = RunCli({"apply", "--tags", "27", "old-" + file}, dir.Path());
        ASSERT_EQ(old.status, 0) << format << old.err;
        // Its texts go in as that version wrote them (ß as its entity): the
        // pages hold the same texts in the same markup.
        for (const auto& [path, bytes] : Site) {
            // The masks are set before loading, as in LoadBytes, but to 27: with 7, texts that
            // this export contains would be compared as part of the markup.
            ravelto::Document now, given;
            now.TagMask = given.TagMask = 27;
            ravelto::LoadDocumentFromBytes(now, ReadBytes(dir / path));
            ravelto::LoadDocumentFromBytes(given, ReadBytes(dir / ("given/" + path)));
            EXPECT_EQ(ravelto::TemplateFileBytes(now), ravelto::TemplateFileBytes(given)) << path;
            ASSERT_EQ(now.TextItems.size(), given.TextItems.size()) << path;
            for (std::size_t k = 0; k < now.TextItems.size(); ++k)
                EXPECT_EQ(now.TextItems[k].Text, given.TextItems[k].Text) << path << " " << k;
        }
        const Result oldDefault = RunCli({"apply", "old-" + file}, dir.Path());
        EXPECT_EQ(oldDefault.status, 1) << format << oldDefault.err;
    }
}

TEST(FormatsTest, languageOfTheFileOrLang_setsThePagesLang_inApplyAndCombine) {
    // A case is one export, one apply or combine, and the language the pages must then have. An
    // empty targetLang leaves --target-lang out of the export, and an empty lang means that the
    // <html> tag must stay as it was.
    struct Case {
        std::string format;
        std::string targetLang; // of the export; none when empty
        std::vector<std::string> call;
        std::string lang; // the pages' lang after; none when empty
    };
    // The cases show an order: --lang wins over the language in the file, the file's language is
    // used without it, and with neither the page is left alone. The file may have an underscore,
    // and pt_BR is written to the page as pt-BR, while --lang itself takes hyphens only.
    const Case cases[] = {
        {"po", "de", {"apply", "t.po"}, "de"},
        {"po", "pt_BR", {"apply", "t.po"}, "pt-BR"},
        {"po", "de", {"apply", "--lang", "fr", "t.po"}, "fr"},
        {"po", "", {"apply", "--lang", "sr-Latn", "t.po"}, "sr-Latn"},
        {"po", "", {"apply", "t.po"}, ""},
        {"po", "de", {"combine", "--format", "po", "t.po", "out", "dest"}, "de"},
        {"xliff", "de", {"apply", "t.xlf"}, "de"},
        {"xliff", "de", {"apply", "--lang", "fr", "site", "t.xlf"}, "fr"},
        {"xliff", "de", {"combine", "--format", "xliff", "t.xlf", "out", "dest"}, "de"},
        {"xliff",
         "",
         {"combine", "--format", "xliff", "--lang", "it", "t.xlf", "out", "dest"},
         "it"},
    };
    for (const Case& c : cases) {
        std::string shown = c.format + " " + c.targetLang;
        for (const std::string& arg : c.call)
            shown += " " + arg;
        TempDir dir;
        WriteTaggedSite(dir);
        std::vector<std::string> exportCall = {"export", "--tags", "27", "--format", c.format};
        if (!c.targetLang.empty())
            exportCall.insert(exportCall.end(), {"--target-lang", c.targetLang});
        exportCall.insert(exportCall.end(), {"site", "out"});
        ASSERT_EQ(RunCli(exportCall, dir.Path()).status, 0) << shown;
        WriteBytes(dir / (c.format == "po" ? "t.po" : "t.xlf"),
                   Filled(c.format, ReadBytes(dir / ("out/" + Exchange(c.format)))));
        fs::create_directory(dir / "dest");
        const Result run = RunCli(c.call, dir.Path());
        ASSERT_EQ(run.status, 0) << shown << run.err;
        // Combine writes to dest and apply changes the pages in place, so the same checks read
        // from different folders. The paths below these folders are alike.
        const std::string folder = c.call[0] == "combine" ? "dest/" : "site/";
        const std::string html = c.lang.empty() ? "<html>" : "<html lang=\"" + c.lang + "\">";
        // The three pages of Site all begin with <html>, so the expected tag must stand at
        // position 0. The marker is checked as well, since setting the language must not take the
        // place of the translation.
        for (const auto& [path, bytes] : Site) {
            const std::string written = ReadBytes(dir / (folder + path.substr(5)));
            EXPECT_EQ(written.rfind(html, 0), 0u) << shown << " " << path << "\n" << written;
            EXPECT_NE(written.find("[M]"), std::string::npos) << shown << " " << path;
        }
        // Pages the file names say from which folder their paths were taken.
        const bool named =
            c.call[0] == "apply" && std::find(c.call.begin(), c.call.end(), "site") == c.call.end();
        // The folder note belongs to calls that took the pages from the file. It is left out for
        // combine and where site is given. In the apply calls the exchange file is the last
        // argument, which is why back() names it.
        const std::string warning = "ravelto-cli: " + folder +
                                    "bare.html has no <html> tag; its "
                                    "language is not set" +
                                    (named ? FolderNote(c.call.back(), dir.Path()) : "") + "\n";
        // Checks both directions: the warning must be there when a language was to be set, and
        // must be missing when there was none. Its absence alone would also pass if the program
        // stopped warning.
        EXPECT_EQ(run.err.find(warning) != std::string::npos, !c.lang.empty()) << shown << run.err;
        // A page without an <html> tag still gets its translation; just the language is left out,
        // and no tag is added to hold it.
        EXPECT_EQ(ReadBytes(dir / (folder + "bare.html")), "<p>[M]Bare</p>\n") << shown;
    }

    // A language that is no tag is refused, as --lang would be; --lang
    // given stands for it. No page changes.
    TempDir dir;
    WriteTaggedSite(dir);
    // The export takes the language as it is given and succeeds. The check comes when the file is
    // applied, which is where a file with such a language could also come from elsewhere.
    ASSERT_EQ(RunCli({"export", "--tags", "27", "--format", "po", "--target-lang",
                      "Deutsch, Schweiz", "site", "out"},
                     dir.Path())
                  .status,
              0);
    WriteBytes(dir / "t.po", FillPo(ReadBytes(dir / "out/ravelto.po"), "[M]"));
    const Result refused = RunCli({"apply", "t.po"}, dir.Path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "t.po: its language \"Deutsch, Schweiz\" is no language tag such as de "
                           "or pt-BR; give --lang\n");
    for (const auto& [path, bytes] : Site)
        EXPECT_EQ(ReadBytes(dir / path), bytes) << path;
    // The same file on the same pages: the refused run has left them unchanged, so their texts
    // still match and --lang is all that was needed.
    const Result given = RunCli({"apply", "--lang", "de", "t.po"}, dir.Path());
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(ReadBytes(dir / "site/sub/b.html").rfind("<html lang=\"de\">", 0), 0u);
}

TEST(FormatsTest, exportMakesAMissingFolderAndItsParents_andRefusesOneBelowAFile) {
    // The @ stands for the folder that is missing and is replaced for each run. In the last call
    // it is the folder of the exchange file, while the templates go to o, so the program has to
    // make both.
    const std::vector<std::vector<std::string>> calls = {
        {"export", "site/sub/b.html", "@"},
        {"export", "site", "@"},
        {"export", "--format", "po", "site", "@"},
        {"export", "--format", "xliff", "site", "@"},
        {"export", "--format", "xliff", "--output", "@/x.xlf", "site", "o"},
    };
    for (const std::vector<std::string>& call : calls) {
        std::string shown;
        for (const std::string& arg : call)
            shown += "[" + arg + "] ";
        // In the second round the parent is an ordinary file, so no folder can be made below it,
        // whatever rights the test runs with.
        for (const bool belowFile : {false, true}) {
            TempDir dir;
            WriteSite(dir);
            WriteBytes(dir / "file", "x");
            const std::string folder = belowFile ? "file/b/c" : "a/b/c";
            std::vector<std::string> args;
            for (const std::string& arg : call) {
                std::string placed = arg;
                // One @ in an argument is replaced, wherever it stands: @/x.xlf becomes
                // a/b/c/x.xlf. Arguments without it are passed on unchanged.
                if (const std::size_t at = placed.find('@'); at != std::string::npos)
                    placed.replace(at, 1, folder);
                args.push_back(placed);
            }
            const Result result = RunCli(args, dir.Path());
            if (!belowFile) {
                EXPECT_EQ(result.status, 0) << shown << result.err;
                EXPECT_TRUE(fs::is_directory(dir / "a/b/c")) << shown;
                EXPECT_FALSE(fs::is_empty(dir / "a/b/c")) << shown;
                continue;
            }
            EXPECT_EQ(result.status, 1) << shown;
            // The message names the folder for each of the calls, also for the last one, where the
            // argument was the path of a file in it.
            EXPECT_EQ(result.err, "cannot create the folder " + folder + ": Not a directory\n")
                << shown;
            EXPECT_EQ(ReadBytes(dir / "file"), "x");
            // For the last call this also shows that o, which could have been made, was not left
            // behind when the folder of the exchange file failed.
            EXPECT_EQ(EntryCount(dir.Path()), 2u) << shown; // site and file
        }
    }
}

// A page with no text (an image without alt, only markup) has no entry to
// name it: the PO header does, so that combine finds the page of its
// template and writes it as it was; apply leaves it untouched. A PO file of
// an earlier version, which names no such page, still combines the others
// when only their templates are given.
TEST(FormatsTest, pageWithoutTexts_combinesInBothFormats_andApplyLeavesIt) {
    const std::string empty = "<html><body><img src=\"x.png\"><br></body></html>\n";
    for (const std::string format : {"po", "xliff"}) {
        TempDir dir;
        WriteSite(dir);
        // The extension is .htm on purpose: the template is called empty.templ and does not tell
        // it, so the name dest/sub/empty.htm must come from the exchange file.
        WriteBytes(dir / "site/sub/empty.htm", empty);
        fs::create_directory(dir / "out");
        ASSERT_EQ(
            RunCli({"export", "--tags", "7", "--format", format, "site", "out"}, dir.Path()).status,
            0)
            << format;
        const std::string file = format == "po" ? "out/ravelto.po" : "out/ravelto.xlf";
        const std::string bytes = ReadBytes(dir / file);
        WriteBytes(dir / file, format == "po" ? FillPo(bytes, "[E]") : FillXliff(bytes, "[E]"));
        if (format == "po" && HasTool("msgfmt")) {
            EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + file, dir.Path()).status, 0);
        }

        fs::create_directory(dir / "dest");
        const Result combined =
            RunCli({"combine", "--format", format, file, "out", "dest"}, dir.Path());
        ASSERT_EQ(combined.status, 0) << format << ": " << combined.err;
        // Byte for byte, unlike the pages of Site below: without texts there is nothing that may
        // be written in another way.
        EXPECT_EQ(ReadBytes(dir / "dest/sub/empty.htm"), empty) << format;
        for (const auto& [path, before] : Site)
            ExpectMarked(before, ReadBytes(dir / ("dest/" + path.substr(5))), "[E]",
                         format + " " + path);

        const Result applied = RunCli({"apply", "--tags", "7", file}, dir.Path());
        ASSERT_EQ(applied.status, 0) << format << ": " << applied.err;
        EXPECT_EQ(ReadBytes(dir / "site/sub/empty.htm"), empty) << format;
        for (const auto& [path, before] : Site)
            ExpectMarked(before, ReadBytes(dir / path), "[E]", format + " " + path);
    }

    // The earlier file: the header line taken away, the other templates alone.
    TempDir dir;
    WriteSite(dir);
    WriteBytes(dir / "site/empty.html", empty);
    fs::create_directory(dir / "out");
    ASSERT_EQ(RunCli({"export", "--tags", "7", "--format", "po", "site", "out"}, dir.Path()).status,
              0);
    std::string po = FillPo(ReadBytes(dir / "out/ravelto.po"), "[E]");
    // The \\n in the string is the escape inside the PO line, a backslash and an n; the real line
    // break comes after the quote. The find in the erase therefore stops at the end of the whole
    // line, and the line goes with its break.
    const std::size_t line = po.find("\"X-Ravelto-Page-Without-Texts: site/empty.html\\n\"\n");
    ASSERT_NE(line, std::string::npos) << po;
    po.erase(line, po.find('\n', line) + 1 - line);
    WriteBytes(dir / "old.po", po);
    // The file no longer names this page, so its template has to go too: combine is given the
    // folder, and just the templates left in it belong to pages the file names.
    fs::remove(dir / "out/empty.templ");
    fs::create_directory(dir / "dest");
    const Result combined =
        RunCli({"combine", "--format", "po", "old.po", "out", "dest"}, dir.Path());
    ASSERT_EQ(combined.status, 0) << combined.err;
    ExpectMarked(Site.at("site/index.html"), ReadBytes(dir / "dest/index.html"), "[E]", "old");
}
