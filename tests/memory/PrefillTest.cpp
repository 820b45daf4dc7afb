// The prefilled PO file is laid out by the export's own writer; its bytes
// must be those libgettextpo writes for the same messages, so that a file
// filled from the memory looks as one a translator's tool saved.
#include "memory/Prefill.h"
#include "memory/Memory.h"

#include "../exchange/TempDir.h"

#include <gettext-po.h>
#include <gtest/gtest.h>

#include <string>

using namespace ravelto;
using namespace ravelto::memory;

namespace {

void Ignore(int, po_message_t, const char*, std::size_t, std::size_t, int, const char*) {}
void Ignore2(int, po_message_t, const char*, std::size_t, std::size_t, int, const char*,
             po_message_t, const char*, std::size_t, std::size_t, int, const char*) {}
const po_xerror_handler Quiet = {Ignore, Ignore2};

// The file as libgettextpo reads and writes it again.
std::string ByLibrary(const std::string& path, const std::string& to) {
    const po_file_t file = po_file_read(path.c_str(), &Quiet);
    EXPECT_NE(file, nullptr);
    if (!file)
        return {};
    EXPECT_NE(po_file_write(file, to.c_str(), &Quiet), nullptr);
    po_file_free(file);
    return ReadBytes(to);
}

const std::string LongSource = "When the server is started with the option below, every request "
                               "that arrives before the listener is ready waits for it.";

// An export's file: its header, texts with references on several lines, an
// alt text, escapes, letters beyond ASCII, a translator's comment and one
// text translated already.
const char* const Exported = R"(msgid ""
msgstr ""
"Project-Id-Version: site\n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Language: de\n"

#: a.html:1 b.html:4
msgid "Getting started"
msgstr ""

#: a.html:2 a-long-name-of-a-page-in-a-folder/with-another-folder/index.html:12
#: c.html:7
msgid ""
"When the server is started with the option below, every request that "
"arrives before the listener is ready waits for it, as it always did."
msgstr ""

#. alt text
#: a.html:3
msgid "Ein \"Bild\" mit\tTab und Gr\303\266\303\237e"
msgstr ""

# checked with the authors
#: a.html:4
msgid "Nothing in the memory"
msgstr ""

#: a.html:5
msgid "Already done"
msgstr "Schon fertig"
)";

} // namespace

TEST(PrefillPo, exactFuzzyAndMachineEntries_areTheBytesTheLibraryWrites) {
    TempDir dir;
    const std::unique_ptr<Memory> memory = Memory::Open(dir / "m.sqlite");
    const auto add = [&](const std::string& source, const std::string& target) {
        Unit unit;
        unit.SourceLanguage = std::string("en");
        unit.TargetLanguage = std::string("de");
        unit.Source = source;
        unit.Target = target;
        memory->AddUnit(unit);
    };
    add("Getting started", "Erste Schritte");
    add(LongSource, "Wird der Server mit der Option unten gestartet, wartet jede Anfrage, die vor "
                    "dem Zuh\xC3\xB6rer eintrifft, auf ihn.");
    add("Ein \"Bild\" mit\tTab und Gr\xC3\xB6\xC3\x9F"
        "e",
        "A \"picture\" with\ttab and size");
    const std::string path = dir / "ravelto.po";
    WriteBytes(path, Exported);

    const PrefillCount count =
        PrefillPo(path, *memory, "en", "de", 70, [](const std::string& source) {
            return source == "Nothing in the memory" ? std::optional<std::string>("Nichts da")
                                                     : std::nullopt;
        });
    EXPECT_EQ(count.Texts, 5u);
    EXPECT_EQ(count.Exact, 2u);
    EXPECT_EQ(count.Fuzzy, 1u);
    EXPECT_EQ(count.Machine, 1u);

    const std::string direct = ReadBytes(path);
    // What the fill wrote is there: the fuzzy entry with its previous text
    // wrapped, the machine's with both comments.
    EXPECT_NE(direct.find("#, fuzzy\n#| msgid \"\"\n#| \"When the server"), std::string::npos)
        << direct;
    EXPECT_NE(direct.find("# checked with the authors\n# machine translation\n#: a.html:4\n"
                          "#, fuzzy\nmsgid \"Nothing in the memory\"\nmsgstr \"Nichts da\""),
              std::string::npos)
        << direct;
    EXPECT_NE(direct.find("msgstr \"A \\\"picture\\\" with\\ttab and size\""), std::string::npos)
        << direct;
    EXPECT_EQ(direct, ByLibrary(path, dir / "library.po"));
}
