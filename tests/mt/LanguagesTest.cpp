/*
 * Checks the steps that lead from a pair of language tags to the Apertium commands that translate
 * it. Tags and the codes in mode names both become a Language, a code with an optional variant, so
 * that the two can be compared. From there the tests cover the package that offers a pair, the
 * choice among the mode files of a folder, and the splitting of a mode file's text into argument
 * vectors. The mode files are written into temporary folders, so the pairs found do not depend on
 * what the machine has installed.
 */
#include "mt/Languages.h"
#include "engine/Errors.h"
#include "mt/Pairs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ravelto;
using namespace ravelto::mt;

namespace {

struct TempFolder {
    std::filesystem::path Path;
    TempFolder() {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/ravelto-mt-XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~TempFolder() { std::filesystem::remove_all(Path); }
    void Write(const std::string& file, const std::string& text) const {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // file before a test reads the folder.
        std::ofstream(Path / file) << text;
    }
};

} // namespace

TEST(LanguagesTest, tagsAndModeCodes_cometoOneCodePerLanguage) {
    struct Case {
        const char* Tag;
        std::optional<Language> Expected;
    };
    // The variant keeps the spelling of the tag ("gb" stays small), a script such as Latn is
    // dropped, and whatever follows a private-use x is ignored. Serbian and Croatian share the
    // code hbs.
    const Case cases[] = {
        {"en", Language{"eng", ""}},
        {"en-US", Language{"eng", "US"}},
        {"EN_gb", Language{"eng", "gb"}},
        {"es-419", Language{"spa", "419"}},
        {"sr-Latn-RS", Language{"hbs", "RS"}},
        {"hr", Language{"hbs", ""}},
        {"ca-valencia", Language{"cat", "valencia"}},
        {"zh-yue-HK", Language{"zh", "HK"}}, // a language without a pair keeps its tag
        {"nb", Language{"nob", ""}},
        {"ast", Language{"ast", ""}},
        {"de-x-private", Language{"deu", ""}},
        {"", std::nullopt},
        {"x-private", std::nullopt},
        {"*", std::nullopt},
        {"e1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageOfTag(c.Tag), c.Expected) << c.Tag;

    EXPECT_EQ(LanguageOfModeCode("eng_US"), (Language{"eng", "US"}));
    EXPECT_EQ(LanguageOfModeCode("es"), (Language{"spa", ""}));
    // "nor" and the tag "nb" both end at nob, so a mode named with either code serves the same
    // language.
    EXPECT_EQ(LanguageOfModeCode("nor"), (Language{"nob", ""}));
    EXPECT_EQ(LanguageOfModeCode("eng-spa"), std::nullopt);
}

TEST(LanguagesTest, packageForPair_namesDebiansPackageEitherWayRoundOrNone) {
    struct Case {
        const char* Source;
        const char* Target;
        std::optional<std::string> Package;
    };
    // A package serves both directions, so es to en also gives apertium-eng-spa. The names mix
    // code styles (en-gl beside eng-cat) and cannot be put together from the language codes alone.
    const Case cases[] = {
        {"en", "es", "apertium-eng-spa"}, {"es-MX", "en-US", "apertium-eng-spa"},
        {"en", "ca", "apertium-eng-cat"}, {"gl", "en", "apertium-en-gl"},
        {"sr", "en", "apertium-hbs-eng"}, {"nn", "nb", "apertium-nno-nob"},
        {"da", "no", "apertium-dan-nor"}, {"ms", "id", "apertium-ind-zlm"},
        {"en", "de", std::nullopt},       {"ja", "en", std::nullopt},
        {"en", "en", std::nullopt},       {"", "es", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackageForTags(c.Source, c.Target), c.Package) << c.Source << " " << c.Target;
}

TEST(PairsTest, installedPairs_areTheModesOfTwoLanguages_andTheVariantOfTheTagIsPreferred) {
    TempFolder modes;
    // Only three of these names are pairs: "eng-spa-morph" has a third part and "README" has no
    // second language. The README written next lacks the .mode ending as well.
    for (const char* name : {"eng-spa", "spa-eng", "spa-eng_US", "eng-spa-morph", "README"})
        modes.Write(std::string(name) + ".mode", "lt-proc 'x.bin'\n");
    modes.Write("README", "not a mode\n");
    const std::vector<InstalledPair> pairs = InstalledPairs(modes.Path);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].Mode, "eng-spa");
    EXPECT_EQ(pairs[2].Target, (Language{"eng", "US"}));

    struct Case {
        const char* Source;
        const char* Target;
        const char* Mode; // nullptr: none
    };
    // A wanted variant is matched with case aside, so "en-us" gets spa-eng_US. Without an exact
    // match, as for en-GB, the mode without a variant is taken.
    const Case cases[] = {
        {"en", "es", "eng-spa"},       {"en-GB", "es-ES", "eng-spa"}, {"es", "en", "spa-eng"},
        {"es", "en-US", "spa-eng_US"}, {"es", "en-us", "spa-eng_US"}, {"es", "en-GB", "spa-eng"},
        {"en", "ca", nullptr},         {"es", "es", nullptr},         {"", "es", nullptr},
    };
    for (const Case& c : cases) {
        const auto pair = FindPair(pairs, c.Source, c.Target);
        // The null case needs its own branch, because a std::string must not be compared with a
        // null pointer.
        if (c.Mode == nullptr)
            EXPECT_FALSE(pair) << c.Source << " " << c.Target;
        else
            EXPECT_EQ(pair ? pair->Mode : "none", c.Mode) << c.Source << " " << c.Target;
    }
    // Only a variant installed: it serves the language.
    TempFolder onlyVariant;
    onlyVariant.Write("spa-eng_US.mode", "lt-proc 'x.bin'\n");
    const auto pair = FindPair(InstalledPairs(onlyVariant.Path), "es", "en");
    EXPECT_EQ(pair ? pair->Mode : "none", "spa-eng_US");
    EXPECT_TRUE(InstalledPairs(modes.Path / "missing").empty());
}

TEST(PairsTest, modeCommands_areArgumentVectorsInNullFlushMode) {
    // Each program gets -z as its first argument, but not twice if the file already has it. $1
    // becomes -g, and $2 vanishes without leaving an empty argument.
    const auto commands = ParseModeCommands(
        "lt-proc '/usr/share/a b/x.automorf.bin' | apertium-tagger -g $2 \"/p/x.prob\" "
        "|apertium-pretransfer| lt-proc $1 /p/x.autogen.bin | lt-proc -z -p x\\ y.bin\n",
        "x.mode");
    const std::vector<std::vector<std::string>> expected = {
        {"lt-proc", "-z", "/usr/share/a b/x.automorf.bin"},
        {"apertium-tagger", "-z", "-g", "/p/x.prob"},
        {"apertium-pretransfer", "-z"},
        {"lt-proc", "-z", "-g", "/p/x.autogen.bin"},
        {"lt-proc", "-z", "-p", "x y.bin"},
    };
    EXPECT_EQ(commands, expected);
}

TEST(PairsTest, modeCommands_refuseShellSyntaxBeyondQuotesAndPipes) {
    // Besides operators and expansions, the list holds an unclosed quote, a variable inside double
    // quotes, pipes with no command on one side, and an empty text.
    for (const char* text :
         {"lt-proc x; rm -rf y", "lt-proc $(cat f)", "lt-proc $HOME/x", "lt-proc x > out",
          "lt-proc `id`", "lt-proc x && y", "lt-proc 'x", "lt-proc \"$x\"", "lt-proc x | | y",
          "lt-proc x |", "lt-proc *.bin", "(lt-proc x)", "lt-proc ~/x", ""}) {
        EXPECT_THROW(ParseModeCommands(text, "x.mode"), Error) << text;
    }
    try {
        ParseModeCommands("lt-proc x > out", "/m/x.mode");
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "the mode file /m/x.mode holds >, which this program does not run");
    }
    // A mode file that cannot be read ends in the same Error type as one that is refused.
    EXPECT_THROW(ModeCommands("/nonexistent/x.mode"), Error);
}
