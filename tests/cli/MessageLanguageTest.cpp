// The command line speaks the language its environment asks for: English,
// German where LC_ALL, LC_MESSAGES or LANG (the first one set) names de.
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Environment {
    const char* shown;
    std::string env; // the env command the program runs under
    bool german;
};

// env -u removes what the machine running the tests has set, which could otherwise decide the
// language. The last two rows set LC_ALL against LANG: LC_ALL=C gives English although LANG names
// German, so the first variable set decides even when it names no language.
const Environment Environments[] = {
    {"LANG=C.UTF-8", "env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8", false},
    {"LANG=en_US.UTF-8", "env -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8", false},
    {"LANG=de_DE.UTF-8", "env -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8", true},
    {"LC_ALL=de_DE.UTF-8 LANG=C", "env -u LC_MESSAGES LC_ALL=de_DE.UTF-8 LANG=C", true},
    {"LC_ALL=C LANG=de_DE.UTF-8", "env -u LC_MESSAGES LC_ALL=C LANG=de_DE.UTF-8", false},
};

TEST(MessageLanguageTest, messagesOfFailuresAndWrongCalls_inTheEnvironmentsLanguage) {
    TempDir dir;
    WriteBytes(dir / "p.html", "<p>One</p>\n");
    WriteBytes(dir / "p.txt", "<1>Eins</>\r\n");
    // A PO file whose page is not there: its path is taken from the folder
    // apply runs in, and the message says which that is.
    WriteBytes(dir / "t.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "#: gone.html:1\nmsgid \"One\"\nmsgstr \"Eins\"\n");
    // A temporary folder may be reached through a symbolic link. The message is expected to show
    // the resolved path, so the expected text is built from that.
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    // Status 1 is a call that was right but failed, 2 a call that was wrong. The cases are built
    // inside the test because their texts hold the paths of its folder.
    struct Case {
        const char* shown;
        std::vector<std::string> args;
        int status;
        std::string english, german; // what standard error starts with
    } cases[] = {
        {"a missing page",
         {"apply", dir / "missing.html", dir / "p.txt"},
         1,
         "cannot open the file " + (dir / "missing.html") + "\n",
         "Datei " + (dir / "missing.html") +
             " kann nicht ge\xc3\xb6"
             "ffnet werden\n"},
        {"a wrong call",
         {"export", dir / "p.html"},
         2,
         "export takes DOCUMENT FOLDER, not 1 path\nUsage: ravelto-cli export",
         "export nimmt DOKUMENT ORDNER, nicht 1 Pfad\nAufruf: ravelto-cli export"},
        {"an unknown option",
         {"apply", "--nonsense", dir / "p.html", dir / "p.txt"},
         2,
         "unknown option --nonsense\n",
         "unbekannte Option --nonsense\n"},
        {"a page path of an exchange file",
         {"apply", "t.po"},
         1,
         "cannot open the file gone.html (a page path of t.po, taken from the folder " + folder +
             ")\n",
         "Datei gone.html kann nicht ge\xc3\xb6"
         "ffnet werden (ein Seitenpfad aus t.po, genommen vom Ordner " +
             folder + " aus)\n"},
    };
    for (const Environment& environment : Environments) {
        for (const Case& c : cases) {
            const std::string what = std::string(environment.shown) + ", " + c.shown;
            const Result result = RunCli(c.args, dir.Path(), {}, environment.env);
            EXPECT_EQ(result.status, c.status) << what;
            const std::string& expected = environment.german ? c.german : c.english;
            // Compares only the beginning, since more may follow, such as the rest of the usage
            // after a wrong call. If the output is shorter than expected, substr returns all of it
            // and the comparison fails without an exception.
            EXPECT_EQ(result.err.substr(0, expected.size()), expected) << what << "\n"
                                                                       << result.err;
        }
        // Some of the failed calls name this page along with a usable text file, so a call that
        // went ahead in spite of its error would show here as "Eins".
        EXPECT_EQ(ReadBytes(dir / "p.html"), "<p>One</p>\n") << environment.shown;
    }
}

// The help, too: its usage and every line of its explanation.
TEST(MessageLanguageTest, help_inTheEnvironmentsLanguage) {
    for (const Environment& environment : Environments) {
        const Result result = RunCli({"--help"}, {}, {}, environment.env);
        EXPECT_EQ(result.status, 0) << environment.shown;
        const char* start = environment.german ? "Aufruf: ravelto-cli" : "Usage: ravelto-cli";
        // rfind with position 0 can match only at the very start, so the usage has to be the first
        // thing printed.
        EXPECT_EQ(result.out.rfind(start, 0), 0u) << environment.shown << "\n" << result.out;
        const char* english[] = {"Exit status:", "Many pages and the translators' formats"};
        // The literals are split after the escapes because a hex escape takes in every hex digit
        // that follows: "\xbc" directly before "ckgabewert" would swallow the c.
        const char* german[] = {"R\xc3\xbc"
                                "ckgabewert:",
                                "Viele Seiten und die Formate der \xc3\x9c"
                                "bersetzer"};
        for (const char* line : environment.german ? german : english)
            EXPECT_NE(result.out.find(line), std::string::npos) << environment.shown << " " << line;
        // The other language's lines must be missing too, so a help text that is only partly
        // translated, or printed in both languages, fails.
        for (const char* line : environment.german ? english : german)
            EXPECT_EQ(result.out.find(line), std::string::npos) << environment.shown << " " << line;
    }
}

} // namespace
