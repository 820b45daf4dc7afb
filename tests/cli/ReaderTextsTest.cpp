// PO and XLIFF hold the texts as a reader sees them: every character
// reference decoded once on the way out, and on the way back only what HTML
// and the page's encoding need written as references.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One text of the page: its markup as the page holds it, its text as the
// exchange file holds it (in UTF-8, before the file's own escaping), a
// translation, and the markup that apply and combine write for it.
struct Entity {
    const char* name;
    std::string page;
    std::string source;
    std::string translation;
    std::string applied;   // into the page, which writes some characters as references
    std::string combined;  // into the template, which knows none of those
    std::string untouched; // combine with no translation
};

const std::string Head = "<html><head><meta charset=\"utf-8\"><title>Page</title></head><body>\n";
const std::string Tail = "</body></html>\n";

const std::vector<Entity> Entities = {
    {"decimal", "<p>A &#8212; B</p>\n", "A \xE2\x80\x94 B", "X \xE2\x80\x94 Y <z>",
     "<p>X &#8212; Y &lt;z></p>\n", "<p>X \xE2\x80\x94 Y &lt;z></p>\n",
     "<p>A \xE2\x80\x94 B</p>\n"},
    {"hexadecimal", "<p>C &#x2026; D</p>\n", "C \xE2\x80\xA6 D", "E \xE2\x80\xA6 F",
     "<p>E &#x2026; F</p>\n", "<p>E \xE2\x80\xA6 F</p>\n", "<p>C \xE2\x80\xA6 D</p>\n"},
    {"named, beyond the eleven", "<p>&copy; 2020 &rsqb; &hellip;</p>\n",
     "\xC2\xA9 2020 ] \xE2\x80\xA6", "\xC2\xA9 2021 ] \xE2\x80\xA6 & more",
     "<p>&copy; 2021 &rsqb; &#x2026; &amp; more</p>\n",
     "<p>\xC2\xA9 2021 ] \xE2\x80\xA6 &amp; more</p>\n", "<p>\xC2\xA9 2020 ] \xE2\x80\xA6</p>\n"},
    {"an entity's name as text", "<p>Write &amp;lt;b&amp;gt; for bold</p>\n",
     "Write &lt;b&gt; for bold", "Schreibe &lt;b&gt; f\xC3\xBCr fett",
     "<p>Schreibe &amp;lt;b&amp;gt; f\xC3\xBCr fett</p>\n",
     "<p>Schreibe &amp;lt;b&amp;gt; f\xC3\xBCr fett</p>\n",
     "<p>Write &amp;lt;b&amp;gt; for bold</p>\n"},
    {"&nbsp; inside", "<p>Keep 10&nbsp;km together</p>\n", "Keep 10\xC2\xA0km together",
     "Halte 10\xC2\xA0km zusammen", "<p>Halte 10&nbsp;km zusammen</p>\n",
     "<p>Halte 10&nbsp;km zusammen</p>\n", "<p>Keep 10&nbsp;km together</p>\n"},
    {"&#39; in an attribute", "<p title='It&#39;s &quot;so&quot;'>Tip</p>\n", "It's \"so\"",
     "Es ist's \"so\"", "<p title='Es ist&#39;s &quot;so&quot;'>Tip</p>\n",
     "<p title='Es ist&#39;s \"so\"'>Tip</p>\n", "<p title='It&#39;s \"so\"'>Tip</p>\n"},
};

std::string PageOf(std::string Entity::*part) {
    std::string page = Head;
    for (const Entity& e : Entities)
        page += e.*part;
    return page + Tail;
}

// A text as the file writes it: PO's string escapes, XML's references.
std::string InFile(const std::string& text, bool po) {
    std::string out;
    for (const char c : text) {
        if (po && (c == '"' || c == '\\'))
            out += '\\';
        if (!po && c == '&')
            out += "&amp;";
        else if (!po && c == '<')
            out += "&lt;";
        else if (!po && c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The file with each entity's translation filled in.
std::string Translated(std::string file, bool po) {
    for (const Entity& e : Entities) {
        const std::string source = InFile(e.source, po);
        const std::string from =
            po ? "msgid \"" + source + "\"\nmsgstr \"\"\n" : "<source>" + source + "</source>";
        const std::string target = InFile(e.translation, po);
        const std::string into = po ? "msgid \"" + source + "\"\nmsgstr \"" + target + "\"\n"
                                    : from + "<target>" + target + "</target>";
        const std::size_t at = file.find(from);
        EXPECT_NE(at, std::string::npos) << e.name << ": " << from << " in\n" << file;
        if (at != std::string::npos)
            file.replace(at, from.size(), into);
    }
    return file;
}

bool HasProgram(const std::string& name) {
    return Shell("command -v " + name).status == 0;
}

// What a program that users have says of the file: msgfmt of a PO file,
// xmllint of an XLIFF file.
void ExpectValid(const std::string& file, bool po, const std::string& cwd) {
    const std::string check = po ? "msgfmt --check -o /dev/null " : "xmllint --noout ";
    // Both come with the packages the build installs.
    if (!HasProgram(po ? "msgfmt" : "xmllint")) {
        ADD_FAILURE() << "no " << check;
        return;
    }
    const Result result = Shell(check + Quoted(file), cwd);
    EXPECT_EQ(result.status, 0) << file << ": " << result.err;
}

Result Cli(const std::vector<std::string>& args, const std::string& cwd) {
    Result result = RunCli(args, cwd, "LANG=C.UTF-8; unset LC_ALL LC_MESSAGES;");
    EXPECT_EQ(result.status, 0) << args.front() << ": " << result.err;
    return result;
}

} // namespace

TEST(ReaderTextsTest, entityTable_throughPoAndXliff_exportCombineApply) {
    const std::string page = PageOf(&Entity::page);
    for (const bool po : {true, false}) {
        SCOPED_TRACE(po ? "PO" : "XLIFF");
        const std::string format = po ? "po" : "xliff";
        const std::string file = po ? "out/ravelto.po" : "out/ravelto.xlf";
        TempDir dir;
        fs::create_directories(dir / "site");
        WriteBytes(dir / "site/p.html", page);
        Cli({"export", "--format", format, "--tags", "11", "site", "out"}, dir.Path());
        ExpectValid(file, po, dir.Path());

        // Each text as the reader sees it, once decoded.
        const std::string exported = ReadBytes(dir / file);
        for (const Entity& e : Entities) {
            const std::string source = InFile(e.source, po);
            EXPECT_NE(exported.find(po ? "msgid \"" + source + "\"" : "<source>" + source + "<"),
                      std::string::npos)
                << e.name << "\n"
                << exported;
        }

        // No translation: the template gets texts that show the same, in
        // the same bytes where the page needs them (an entity's name, the
        // non-breaking blank); apply leaves the page as it was.
        fs::create_directories(dir / "same");
        Cli({"combine", "--format", format, file, "out/p.templ", "same"}, dir.Path());
        EXPECT_EQ(ReadBytes(dir / "same/p.html"), PageOf(&Entity::untouched));
        Cli({"apply", file}, dir.Path());
        EXPECT_EQ(ReadBytes(dir / "site/p.html"), page);

        // Translated: only what HTML needs escaped, and in the page the
        // forms it writes its characters in. The file lies beside the
        // templates, so that apply finds each text by its place.
        const std::string translated = po ? "out/t.po" : "out/t.xlf";
        WriteBytes(dir / translated, Translated(exported, po));
        ExpectValid(translated, po, dir.Path());
        fs::create_directories(dir / "dest");
        Cli({"combine", "--format", format, translated, "out/p.templ", "dest"}, dir.Path());
        EXPECT_EQ(ReadBytes(dir / "dest/p.html"), PageOf(&Entity::combined));
        Cli({"apply", translated}, dir.Path());
        EXPECT_EQ(ReadBytes(dir / "site/p.html"), PageOf(&Entity::applied));
        // Again: every text is its translation already, none changed by hand.
        const Result again = Cli({"apply", translated}, dir.Path());
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(ReadBytes(dir / "site/p.html"), PageOf(&Entity::applied));

        // Exported again, the translated page gives the translations as its
        // texts.
        Cli({"export", "--format", format, "--tags", "11", "site", "next"}, dir.Path());
        const std::string next = ReadBytes(dir / (po ? "next/ravelto.po" : "next/ravelto.xlf"));
        for (const Entity& e : Entities) {
            const std::string text = InFile(e.translation, po);
            EXPECT_NE(next.find(po ? "msgid \"" + text + "\"" : "<source>" + text + "<"),
                      std::string::npos)
                << e.name << "\n"
                << next;
        }

        // A text changed by hand since is the reader's text in the warning,
        // and stays.
        std::string edited = PageOf(&Entity::applied);
        const std::string bold = "&amp;lt;b&amp;gt;";
        edited.replace(edited.find(bold), bold.size(), "&amp;lt;i&amp;gt;");
        WriteBytes(dir / "site/p.html", edited);
        const Result kept = Cli({"apply", translated}, dir.Path());
        EXPECT_NE(kept.err.find("\"Schreibe &lt;i&gt; f\xC3\xBCr fett\" is neither its source"),
                  std::string::npos)
            << kept.err;
        EXPECT_EQ(ReadBytes(dir / "site/p.html"), edited);
    }
}

// A file of the earlier version holds the items' own texts (the eleven
// entities decoded, every other reference as the page wrote it, "&nbsp;" a
// blank) and tells nothing of its references: it applies and combines as
// it did then.
TEST(ReaderTextsTest, earlierFiles_matchTheItemsOwnTexts_andApplyAsBefore) {
    TempDir dir;
    fs::create_directories(dir / "site");
    const std::string page = "<html><body>\n<p>A &#8212; B</p>\n<p>Write &amp;lt;</p>\n"
                             "<p>Keep 10&nbsp;km</p>\n</body></html>\n";
    WriteBytes(dir / "site/p.html", page);
    Cli({"export", "--format", "po", "site", "out"}, dir.Path());
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; "
                               "charset=UTF-8\\n\"\n\"X-Ravelto-Tags: 3\\n\"\n\n";
    WriteBytes(dir / "old.po",
               header + "#: site/p.html:1\nmsgid \"A &#8212; B\"\nmsgstr \"X &#8212; Y\"\n\n"
                        "#: site/p.html:2\nmsgid \"Write <\"\nmsgstr \"Schreibe <\"\n\n"
                        "#: site/p.html:3\nmsgid \"Keep 10 km\"\nmsgstr \"\"\n");
    fs::create_directories(dir / "dest");
    Cli({"combine", "--format", "po", "old.po", "out/p.templ", "dest"}, dir.Path());
    const std::string before = "<html><body>\n<p>X &#8212; Y</p>\n<p>Schreibe &lt;</p>\n";
    EXPECT_EQ(ReadBytes(dir / "dest/p.html"), before + "<p>Keep 10 km</p>\n</body></html>\n");
    Cli({"apply", "old.po"}, dir.Path());
    EXPECT_EQ(ReadBytes(dir / "site/p.html"), before + "<p>Keep 10&nbsp;km</p>\n</body></html>\n");

    // The new form in a file that does not say so is not the page's text.
    WriteBytes(dir / "site/p.html", page);
    WriteBytes(dir / "mixed.po", header + "#: site/p.html:1\nmsgid \"A \xE2\x80\x94 B\"\nmsgstr "
                                          "\"X\"\n\n#: site/p.html:2\nmsgid \"Write <\"\nmsgstr "
                                          "\"\"\n\n#: site/p.html:3\nmsgid \"Keep 10 km\"\n"
                                          "msgstr \"\"\n");
    const Result refused =
        RunCli({"apply", "mixed.po"}, dir.Path(), "LANG=C.UTF-8; unset LC_ALL LC_MESSAGES;");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("changed since the export"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadBytes(dir / "site/p.html"), page);
}

// A line break that the page writes as a reference is the text's own: it
// stays through both files (XLIFF, whose XML would read a carriage return
// as a line feed, holds it as a placeholder) and comes back as a reference.
TEST(ReaderTextsTest, lineBreakReferences_comeBackAsReferences) {
    const std::string page = "<html><body>\n<pre>one&#13;two</pre>\n<p>&#13;three&#10;four</p>\n"
                             "</body></html>\n";
    for (const bool po : {true, false}) {
        SCOPED_TRACE(po ? "PO" : "XLIFF");
        const std::string format = po ? "po" : "xliff";
        const std::string file = po ? "out/ravelto.po" : "out/ravelto.xlf";
        TempDir dir;
        fs::create_directories(dir / "site");
        WriteBytes(dir / "site/p.html", page);
        Cli({"export", "--format", format, "site", "out"}, dir.Path());
        ExpectValid(file, po, dir.Path());
        const std::string exported = ReadBytes(dir / file);
        EXPECT_NE(exported.find(po ? "msgid \"one\\rtwo\""
                                   : "<source>one<ph id=\"1\" ctype=\"x-ravelto-control\">&amp;"
                                     "#13;</ph>two</source>"),
                  std::string::npos)
            << exported;
        fs::create_directories(dir / "same");
        Cli({"combine", "--format", format, file, "out/p.templ", "same"}, dir.Path());
        EXPECT_EQ(ReadBytes(dir / "same/p.html"), page);
        Cli({"apply", file}, dir.Path());
        EXPECT_EQ(ReadBytes(dir / "site/p.html"), page);
    }
}
