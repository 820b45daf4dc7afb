/*
 * Reads TMX, PO and XLIFF files into a translation memory and writes a memory out as TMX, checking
 * what comes in, what is skipped and what is refused. Most tests write a small file into a
 * temporary folder, import it into a fresh SQLite memory and compare the counts, the lookups or
 * the map that Pairs builds. The export is read back by a second memory and, where installed, by
 * xmllint and Translate Toolkit. The last test kills imports in child processes and reopens the
 * file to see that an import is stored whole or not at all.
 */
#include "memory/Files.h"
#include "memory/Memory.h"

#include "../exchange/TempDir.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace ravelto;
using namespace ravelto::memory;

namespace {

// Three units for three outcomes: the first has one source and two targets, so it yields two
// pairs; the second has a source of blanks; the third has no target. The bpt and ept elements hold
// markup that must not end up in the text. The line breaks matter as well, since a later test
// expects an error at a fixed line of this text.
constexpr const char* Tmx = R"(<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4">
  <header creationtool="x" creationtoolversion="1" segtype="sentence" o-tmf="x"
          adminlang="en" srclang="en" datatype="plaintext"/>
  <body>
    <tu creationdate="20240102T030405Z" usagecount="4">
      <prop type="x-ravelto-page">site/a.html</prop>
      <prop type="x-ravelto-text">3</prop>
      <tuv xml:lang="en"><seg>Open the <bpt i="1">&lt;b&gt;</bpt>file<ept i="1">&lt;/b&gt;</ept> &amp; save</seg></tuv>
      <tuv xml:lang="de-DE"><seg>Datei öffnen &amp; sichern</seg></tuv>
      <tuv xml:lang="fr"><seg>Ouvrir le fichier</seg></tuv>
    </tu>
    <tu>
      <tuv xml:lang="en"><seg>   </seg></tuv>
      <tuv xml:lang="de"><seg>Leer</seg></tuv>
    </tu>
    <tu>
      <tuv xml:lang="en"><seg>Only a source</seg></tuv>
    </tu>
  </body>
</tmx>
)";

// Flattens a memory into a map such as "en>de:Home" to "Start". Units that share languages and
// source share a key, and the one visited last stays, so the map can hold fewer entries than the
// memory. Tests that care about the number compare it separately.
std::map<std::string, std::string> Pairs(const Memory& memory) {
    std::map<std::string, std::string> pairs;
    memory.ForEach([&](const Unit& unit) {
        pairs[unit.SourceLanguage + ">" + unit.TargetLanguage + ":" + unit.Source] = unit.Target;
    });
    return pairs;
}

// Asks the shell, so the program is searched for on the PATH. Tests use this to leave out checks
// by tools that are not installed.
bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TEST(MemoryImport, TmxPoAndXliff) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    WriteBytes(dir / "a.tmx", Tmx);
    const ImportCount tmx = memory->Import(dir / "a.tmx");
    EXPECT_EQ(tmx.Added, 2); // de-DE and fr
    EXPECT_EQ(tmx.EmptySource, 1);
    EXPECT_EQ(tmx.WithoutPair, 1);
    // Found under "de" although the unit is stored as de-DE. The score of 100 shows that the
    // inline codes were dropped and the escaped ampersand was decoded. at(0) throws on an empty
    // result, so a missing match fails the test cleanly.
    const Match match = memory->Lookup("Open the file & save", "en", "de").at(0);
    EXPECT_EQ(match.Score, 100);
    EXPECT_EQ(match.Target, "Datei öffnen & sichern");
    EXPECT_EQ(match.Source.Page, "site/a.html");
    EXPECT_EQ(match.Source.TextNumber, 3);
    EXPECT_EQ(match.Source.UseCount, 4);
    EXPECT_EQ(match.Source.Created, ParseTmxDate("20240102T030405Z"));
    // The line before uses the parser on one side of the comparison, so this one turns the stored
    // time back into text and ties it to the date in the file.
    EXPECT_EQ(TmxDate(match.Source.Created), "20240102T030405Z");
    // Only the pair asked for; the units known already count as such.
    const ImportCount again = memory->Import(dir / "a.tmx", {"", "fr"});
    // The empty source language leaves that side open, and "fr" picks one of the two pairs. The
    // German one is passed over and not counted as known, hence 1 and not 2.
    EXPECT_EQ(again.Added, 0);
    EXPECT_EQ(again.Known, 1);

    WriteBytes(dir / "b.po", "msgid \"\"\nmsgstr \"\"\n\"Language: pt_BR\\n\"\n"
                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "#: site/a.html:4\nmsgid \"Home\"\nmsgstr \"Início\"\n\n"
                             "#, fuzzy\nmsgid \"Contact\"\nmsgstr \"Contato\"\n\n"
                             "msgid \"Empty\"\nmsgstr \"\"\n\n"
                             "msgid \"One file\"\nmsgid_plural \"%d files\"\n"
                             "msgstr[0] \"Um arquivo\"\nmsgstr[1] \"%d arquivos\"\n\n"
                             "#~ msgid \"Old\"\n#~ msgstr \"Velho\"\n");
    const ImportCount po = memory->Import(dir / "b.po");
    // Five messages follow the header and two come in. The fuzzy one is looked up below to show
    // that it is not among them.
    EXPECT_EQ(po.Added, 2);
    // The header says pt_BR with an underscore, and the unit is stored under the tag pt-BR.
    EXPECT_EQ(memory->Lookup("Home", "en", "pt-BR").at(0).Source.TargetLanguage, "pt-BR");
    EXPECT_EQ(memory->Lookup("Home", "en", "pt-BR").at(0).Source.TextNumber, 4);
    EXPECT_TRUE(memory->Lookup("Contact", "en", "pt-BR").empty());

    WriteBytes(dir / "c.xlf",
               R"(<?xml version="1.0"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
 <file original="p.html" datatype="html" source-language="en" target-language="nl">
  <body>
   <trans-unit id="1"><source>Hello <g id="1">world</g><x id="2"/></source>
     <target>Hallo <g id="1">wereld</g></target>
     <alt-trans><source>Hello</source><target>Ander</target></alt-trans></trans-unit>
   <trans-unit id="2"><source>Untranslated</source></trans-unit>
   <trans-unit id="3"><source>Bye</source><target></target></trans-unit>
  </body>
 </file>
</xliff>
)");
    const ImportCount xliff = memory->Import(dir / "c.xlf");
    // One of three units: the second has no target and the third an empty one. The pair inside
    // alt-trans is only a suggestion; taken as a pair of its own it would make this 2.
    EXPECT_EQ(xliff.Added, 1);
    EXPECT_EQ(Pairs(*memory).at("en>nl:Hello world"), "Hallo wereld");
    // Two units from the TMX, two from the PO file and one from the XLIFF file. The filtered
    // second import added nothing.
    EXPECT_EQ(memory->Size(), 5);
}

TEST(MemoryImport, AFileThatDoesNotParseIsRefusedWholeWithItsLine) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    std::string broken = Tmx;
    broken.replace(broken.find("</tu>\n    <tu>"), 5, "</tuv>");
    WriteBytes(dir / "broken.tmx", broken);
    struct Case {
        std::string file;
        std::string bytes;
        std::string where;
    };
    const Case cases[] = {
        {"broken.tmx", broken, "broken.tmx:12: "},
        {"notmx.tmx", "<?xml version=\"1.0\"?>\n<html/>\n", "notmx.tmx:2: no TMX file"},
        {"broken.po", "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\nmsgstr \"d\"\n", "broken.po:5: "},
        {"broken.xlf", "<xliff>\n<file>\n<trans-unit><source>a</target>\n", "broken.xlf:3: "},
        {"unknown.txt", "hello", "unknown.txt: the memory reads"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / c.file, c.bytes);
        try {
            memory->Import(dir / c.file);
            ADD_FAILURE() << c.file << " was imported";
        } catch (const Error& e) {
            // The name is joined to the folder first, so the message has to hold the full path,
            // followed by the line.
            EXPECT_NE(std::string(e.what()).find(dir / c.where), std::string::npos)
                << c.file << ": " << e.what();
        }
    }
    EXPECT_EQ(memory->Size(), 0); // the TMX's first unit was read before its error
    EXPECT_THROW(memory->Import(dir / "missing.tmx"), Error);
}

TEST(MemoryExport, TmxThatReadsBackWithEveryUnitAndItsProperties) {
    TempDir dir;
    auto memory = Memory::Open(dir / "memory.sqlite");
    Unit unit;
    unit.SourceLanguage = "en";
    unit.TargetLanguage = "de";
    unit.Source = "Fish & <chips> \"quoted\"";
    unit.Target = "Fisch & <Pommes>";
    unit.Page = "site/menu.html";
    unit.TextNumber = 7;
    memory->AddUnit(unit);
    // The same unit a second time raises its use count and adds no unit, which gives the
    // usagecount of 2 looked for below.
    memory->AddUnit(unit);
    unit.Source = "Home";
    unit.Target = "Start";
    // The unit object is used again, so page and number are cleared, or "Home" would carry those
    // of the menu page.
    unit.Page.clear();
    unit.TextNumber = 0;
    memory->AddUnit(unit);
    unit.Target = "Startseite"; // the same source twice
    memory->AddUnit(unit);
    memory->ExportTmx(dir / "out.tmx");
    const std::string tmx = ReadBytes(dir / "out.tmx");
    for (const char* part :
         {"<tmx version=\"1.4\">", "srclang=\"en\"", "creationdate=\"", "changedate=\"",
          "usagecount=\"2\"", "<prop type=\"x-ravelto-page\">site/menu.html</prop>",
          "<seg>Fish &amp; &lt;chips&gt; \"quoted\"</seg>"})
        EXPECT_NE(tmx.find(part), std::string::npos) << part;
    if (Have("xmllint")) {
        EXPECT_EQ(std::system(("xmllint --noout " + dir / "out.tmx").c_str()), 0);
    }

    auto other = Memory::Open(dir / "other.sqlite");
    // Three units although Pairs has two keys: "Start" and "Startseite" share the source "Home".
    // The count is what shows that neither got lost.
    EXPECT_EQ(other->Import(dir / "out.tmx").Added, 3);
    EXPECT_EQ(Pairs(*other), Pairs(*memory));
    EXPECT_EQ(other->Lookup("Fish & <chips> \"quoted\"", "en", "de").at(0).Source.UseCount, 2);
    EXPECT_EQ(other->Lookup("Fish & <chips> \"quoted\"", "en", "de").at(0).Source.TextNumber, 7);

    // Translate Toolkit reads it with every unit, the two of one source too
    // (what its tmx2po does, which Debian does not ship: each unit of its
    // tmxfile becomes a PO entry).
    if (std::system("/usr/bin/python3 -c 'import translate.storage.tmx' 2>/dev/null") != 0)
        GTEST_SKIP() << "no Translate Toolkit";
    // Each entry gets its running number as context. Without it the two entries for "Home" would
    // have the same key in the PO file and count as duplicates.
    WriteBytes(dir / "tmx2po.py", "import sys\n"
                                  "from translate.storage import tmx, po\n"
                                  "source = tmx.tmxfile.parsefile(sys.argv[1])\n"
                                  "out = po.pofile()\n"
                                  "out.settargetlanguage('de')\n"
                                  "for unit in source.units:\n"
                                  "    entry = out.addsourceunit(unit.source)\n"
                                  "    entry.target = unit.target\n"
                                  "    entry.setcontext(str(len(out.units)))\n"
                                  "out.savefile(sys.argv[2])\n"
                                  "print(len(source.units))\n");
    // An ASSERT, because the checks below read the two files this command writes.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + dir / "tmx2po.py" + " " + dir / "out.tmx" + " " +
                           dir / "out.po" + " >" + dir / "count")
                              .c_str()),
              0);
    EXPECT_EQ(ReadBytes(dir / "count"), "3\n");
    auto back = Memory::Open(dir / "back.sqlite");
    EXPECT_EQ(back->Import(dir / "out.po", {"en", "de"}).Added, 3);
    EXPECT_EQ(Pairs(*back), Pairs(*memory));
}

TEST(MemoryImport, TheTmxOfTranslateToolkit) {
    if (!Have("po2tmx"))
        GTEST_SKIP() << "no po2tmx";
    TempDir dir;
    // The header names no language, so the target language of the TMX comes from the -l option
    // alone. The second message holds tags and an ampersand as plain text, which has to survive
    // the escaping of both programs.
    WriteBytes(dir / "in.po",
               "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "#: a.c:1\nmsgid \"Print\"\nmsgstr \"Drucken\"\n\n"
               "msgid \"Print <b>all</b> & more\"\nmsgstr \"Alles & mehr drucken\"\n\n"
               "msgid \"Line one\\nline two\"\nmsgstr \"Zeile eins\\nZeile zwei\"\n");
    ASSERT_EQ(
        std::system(
            ("po2tmx -l de " + dir / "in.po" + " " + dir / "in.tmx" + " >/dev/null 2>&1").c_str()),
        0);
    auto memory = Memory::Open(dir / "memory.sqlite");
    EXPECT_EQ(memory->Import(dir / "in.tmx").Added, 3);
    EXPECT_EQ(memory->Lookup("Print <b>all</b> & more", "en", "de").at(0).Target,
              "Alles & mehr drucken");
    // The stored source has a line break where the query has a blank. White space is collapsed
    // before scoring, so the match is exact.
    EXPECT_EQ(memory->Lookup("Line one line two", "en", "de").at(0).Score, 100);
}

// An import killed in its middle leaves the memory with all of it or none.
TEST(MemoryImport, KilledInTheMiddleLeavesAllOrNone) {
    TempDir dir;
    {
        // The block closes the stream, so the whole file is on disk before a child process opens
        // it.
        std::ofstream out(dir / "big.tmx");
        out << "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n";
        for (int i = 0; i < 200000; ++i)
            out << "<tu><tuv xml:lang=\"en\"><seg>Sentence number " << i
                << " of the big file</seg></tuv><tuv xml:lang=\"de\"><seg>Satz " << i
                << "</seg></tuv></tu>\n";
        out << "</body></tmx>\n";
    }
    const std::string path = dir / "memory.sqlite";
    Unit before;
    before.SourceLanguage = "en";
    before.TargetLanguage = "de";
    before.Source = "Before";
    before.Target = "Vorher";
    // The memory is a temporary and is closed at the end of this statement. No SQLite connection
    // may be carried across the fork below.
    Memory::Open(path)->AddUnit(before);
    bool sawNone = false;
    for (const int wait : {20000, 150000, 400000}) {
        const pid_t child = fork();
        // The child must leave through _exit: returning would run the rest of the tests a second
        // time, and a normal exit would run the cleanup of the parent's objects.
        if (child == 0) {
            try {
                Memory::Open(path)->Import(dir / "big.tmx");
            } catch (...) {
            }
            _exit(0);
        }
        usleep(static_cast<useconds_t>(wait));
        // If the import has already finished, the signal changes nothing and waitpid reports a
        // normal exit.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::int64_t size = Memory::Open(path)->Size();
        // Either the one unit from before or that one and all 200000 of the file. Any other number
        // would be a part of an import.
        EXPECT_TRUE(size == 1 || size == 200001) << "after " << wait << " µs: " << size;
        // Counts only a child that the signal ended. An import that failed by itself would also
        // leave one unit but prove nothing here.
        sawNone = sawNone || (size == 1 && WIFSIGNALED(status));
        // Once the file is stored whole, a further round would find every unit known already and
        // could not show an interrupted import.
        if (size != 1)
            break;
    }
    EXPECT_TRUE(sawNone) << "no import was killed in its middle";
}
