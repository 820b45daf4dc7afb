/*
 * Checks the choice of the message language and the German wording of the program's messages. One
 * test reads the program's own sources, collects the English format of every Say call that starts
 * with a string literal, and requires a German format with matching placeholders for each. The
 * small parser it relies on has its own test. The language and the locale variables belong to the
 * whole process, so the tests put back what they change.
 */
#include "engine/Messages.h"

#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ravelto {
namespace {

// Sets (or with nullopt unsets) the locale variables for one case and puts
// the old values back.
class LocaleVariables {
public:
    // Takes the variables in the order LC_ALL, LC_MESSAGES, LANG. Nullopt unsets a variable, while
    // an empty string sets it to empty, a difference the cases below rely on.
    LocaleVariables(std::optional<std::string> all, std::optional<std::string> messages,
                    std::optional<std::string> lang) {
        Put("LC_ALL", all);
        Put("LC_MESSAGES", messages);
        Put("LANG", lang);
    }
    ~LocaleVariables() {
        // A variable that was unset before is unset again and not left empty.
        for (auto& [name, value] : saved_)
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }

private:
    void Put(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        // The old value is copied before the variable is changed, because the pointer from getenv
        // may no longer be good after setenv or unsetenv.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    // Holds the names as bare pointers, which is enough because Put is given string literals.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// LC_ALL goes before LC_MESSAGES, and that before LANG; an empty value is passed over like an
// unset one. So C in LC_ALL gives English although the other two say German, and two empty ones
// leave the choice to LANG. The value dex shows that starting with de is not enough.
TEST(MessagesTest, languageFromEnvironment_firstSetVariableDecides) {
    const std::optional<std::string> none;
    struct Case {
        std::optional<std::string> all, messages, lang;
        MessageLanguage expected;
    } cases[] = {
        {none, none, none, MessageLanguage::English},
        {none, none, "C.UTF-8", MessageLanguage::English},
        {none, none, "en_US.UTF-8", MessageLanguage::English},
        {none, none, "de_DE.UTF-8", MessageLanguage::German},
        {none, none, "de", MessageLanguage::German},
        {none, none, "de_AT@euro", MessageLanguage::German},
        {none, none, "dex", MessageLanguage::English},
        {none, "de_CH.UTF-8", "en_GB.UTF-8", MessageLanguage::German},
        {"C", "de_DE.UTF-8", "de_DE.UTF-8", MessageLanguage::English},
        {"", "", "de_DE.UTF-8", MessageLanguage::German},
    };
    for (const Case& c : cases) {
        // Lives for one round, so the variables are back to their old values before the next case
        // sets its own.
        LocaleVariables set(c.all, c.messages, c.lang);
        EXPECT_EQ(MessageLanguageFromEnvironment(), c.expected)
            << c.all.value_or("-") << " " << c.messages.value_or("-") << " "
            << c.lang.value_or("-");
    }
}

// The English sentence is both the text said in English and the key to the German one, so a
// changed wording in the code also needs its key changed in the table.
TEST(MessagesTest, say_usesTheGermanTableOnlyWhereGermanIsChosen) {
    const MessageLanguage before = CurrentMessageLanguage();
    SetMessageLanguage(MessageLanguage::English);
    EXPECT_EQ(Say("cannot create the folder %s: %s", {"out", "Permission denied"}),
              "cannot create the folder out: Permission denied");
    SetMessageLanguage(MessageLanguage::German);
    EXPECT_EQ(Say("cannot create the folder %s: %s", {"out", "Permission denied"}),
              "der Ordner out kann nicht erstellt werden: Permission denied");
    // A format the table lacks is said in English rather than not at all.
    EXPECT_EQ(Say("no such format %s", {"x"}), "no such format x");
    SetMessageLanguage(before);
}

// The English format of every Say("...") in a source text: the string
// literal that follows the call, its adjacent pieces joined and its escapes
// read as the compiler reads them.
std::vector<std::string> SaidFormats(const std::string& code) {
    std::vector<std::string> formats;
    // The search goes on just behind the bracket, not behind the whole call, so a Say among the
    // arguments of another is found too.
    for (std::size_t at = code.find("Say("); at != std::string::npos;
         at = code.find("Say(", at + 4)) {
        // The character before must not belong to an identifier, or NotSay( would count as a call
        // of Say.
        const bool ownName = at == 0 || !(std::isalnum(static_cast<unsigned char>(code[at - 1])) ||
                                          code[at - 1] == '_');
        std::size_t i = at + 4;
        std::string format;
        bool literal = false;
        // Each round reads one literal, and the next literal is joined on if only white space lies
        // between. Anything else, such as a comma, a bracket or a comment, ends the format.
        for (;;) {
            while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i])))
                ++i;
            if (i >= code.size() || code[i] != '"')
                break;
            literal = true;
            for (++i; i < code.size() && code[i] != '"'; ++i) {
                if (code[i] != '\\') {
                    format += code[i];
                    continue;
                }
                // Steps onto the character behind the backslash, so an escaped quote is taken into
                // the format and does not end the literal.
                const char e = code[++i];
                if (e == 'n')
                    format += '\n';
                else if (e == 't')
                    format += '\t';
                else if (e == 'x') {
                    // Reads exactly two hex digits, the form used for UTF-8 bytes. After the jump
                    // of 2, i stands on the second digit and the loop's own step moves past it.
                    format += static_cast<char>(std::stoi(code.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else
                    format += e;
            }
            // Steps over the closing quote, so the next round looks for a further piece.
            ++i;
        }
        // A call such as Say(Usage) has no literal behind the bracket, so it adds nothing to the
        // list.
        if (ownName && literal)
            formats.push_back(format);
    }
    return formats;
}

// The %s and %d of a format, in order.
std::string Placeholders(std::string_view format) {
    std::string found;
    // Stopping one short of the end keeps the look at the next character inside the text, also for
    // an empty format or one ending in a percent sign.
    for (std::size_t i = 0; i + 1 < format.size(); ++i)
        if (format[i] == '%' && (format[i + 1] == 's' || format[i + 1] == 'd'))
            found += format.substr(i, 2);
    return found;
}

// The first call yields one format from two pieces with an escaped quote and a line break.
// Say(Usage) and NotSay yield none, and the last call has its literal on the next line, in hex
// escapes.
TEST(MessagesTest, saidFormats_readsJoinedLiteralsAndSkipsCallsWithoutOne) {
    const std::string code = "throw Error(Say(\"a %s \"\n   \"b\\\"c\\n\", {x}));\n"
                             "err << Say(Usage) << NotSay(\"z\") << Say(\n\"\\xc3\\xa4\");";
    const std::vector<std::string> expected = {"a %s b\"c\n", "\xc3\xa4"};
    EXPECT_EQ(SaidFormats(code), expected);
    EXPECT_EQ(Placeholders("%s is %d%%, %x"), "%s%d");
}

// Every format the sources say has its German, with the same %s and %d in
// the same order (an argument in another place would name the wrong thing).
TEST(MessagesTest, everySaidFormat_hasItsGermanWithTheSamePlaceholders) {
    namespace fs = std::filesystem;
    std::vector<std::string> formats;
    // Only the folders named here are searched, so a new source folder with messages must be added
    // to be covered. A name that does not exist makes the iterator throw, which fails the test.
    for (const char* folder :
         {"engine", "exchange", "checks", "cli", "memory", "mt", "settings", "ui"}) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(RAVELTO_SOURCE_DIR) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream code;
            code << in.rdbuf();
            for (std::string& format : SaidFormats(code.str()))
                formats.push_back(std::move(format));
        }
    }
    // The window's own messages carry their English format too.
    for (const MessageId id : {MessageId::TextLineFrame, MessageId::TextLineCount,
                               MessageId::NoMemory, MessageId::PartlyWritten})
        formats.push_back(EnglishFormat(id));
    // The scan reached the sources: the file errors of the engine are among them.
    EXPECT_NE(std::find(formats.begin(), formats.end(), "cannot open the file %s"), formats.end());
    EXPECT_NE(std::find(formats.begin(), formats.end(), "cannot create the folder %s: %s"),
              formats.end());
    EXPECT_FALSE(GermanTableListsAFormatTwice());
    for (const std::string& format : formats) {
        const char* german = GermanFormat(format);
        // Goes on after the failure so that one run lists every format without German, and so that
        // the null pointer does not reach Placeholders.
        if (german == nullptr) {
            ADD_FAILURE() << "no German for \"" << format << "\"";
            continue;
        }
        EXPECT_EQ(Placeholders(german), Placeholders(format)) << format << "\n" << german;
    }
}

TEST(MessagesTest, fileErrors_keepTheirGermanAndSayEnglishWhereEnglishIsChosen) {
    const MessageLanguage before = CurrentMessageLanguage();
    // Runs the call and hands back the error's text. The text for no error matches none of the
    // expected ones, so a call that fails to throw is noticed.
    const auto what = [](auto raise) {
        try {
            raise();
        } catch (const Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // Some German texts are split after a hex escape because the next letter, f or b, is itself a
    // hex digit and would be read as part of the escape.
    struct Case {
        std::function<void()> raise;
        std::string english, german;
    } cases[] = {
        {[] { ThrowCannotOpen("/d/a.html"); }, "cannot open the file /d/a.html",
         "Datei /d/a.html kann nicht ge\xc3\xb6"
         "ffnet werden"},
        {[] { ThrowCannotCreate("/d/a.txt"); }, "cannot create the file /d/a.txt",
         "Datei /d/a.txt kann nicht erstellt werden"},
        {[] { ThrowListIndex(-1); }, "the list index exceeds its maximum (-1)",
         "Der Index der Liste \xc3\xbc"
         "berschreitet das Maximum (-1)"},
        {[] { ThrowNotEncodedIn("t.txt", "utf-8"); }, "the file t.txt is not encoded in utf-8",
         "Datei t.txt ist nicht in utf-8 kodiert"},
        {[] { ThrowTextLineCount("t.txt", 2, 3); },
         "the text file t.txt has 2 line(s), but the page has 3 text(s)",
         "die Textdatei t.txt hat 2 Zeile(n), die Seite aber 3 Text(e)"},
    };
    for (const Case& c : cases) {
        // The language is chosen before the error is raised, and each case is raised anew for the
        // second language, so the text is made under the language it is compared in.
        SetMessageLanguage(MessageLanguage::English);
        EXPECT_EQ(what(c.raise), c.english);
        SetMessageLanguage(MessageLanguage::German);
        EXPECT_EQ(what(c.raise), c.german);
    }
    SetMessageLanguage(before);
}

} // namespace
} // namespace ravelto
