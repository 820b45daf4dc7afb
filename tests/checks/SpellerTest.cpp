// The speller on the system's German dictionary, its personal word list
// and its choice of dictionary.
#include "checks/Speller.h"
#include "checks/Checks.h"

#include "../exchange/TempDir.h"
#include "engine/Errors.h"
#include "engine/Messages.h"

#include <gtest/gtest.h>
#include <thread>

namespace ravelto {
namespace {

// Runs Speller on the German and English dictionaries of the system, which must be installed for
// these tests to pass. The second constructor argument is the folder of the personal word list, a
// temporary one here, so the tests leave the user's own list alone. That list is how a word added
// in one Speller reaches the next, while an ignored word stays with its object. The choice of
// dictionary is tested on folders made for it.
TEST(SpellerTest, german_knowsACorrectWordAndNotAMisspeltOne) {
    TempDir home;
    const Speller speller("de-DE", home.Path());
    EXPECT_EQ(speller.DictionaryName(), "de_DE");
    EXPECT_TRUE(speller.Check("W\u00f6rterbuch"));
    EXPECT_TRUE(speller.Check("gespeichert"));
    EXPECT_FALSE(speller.Check("W\u00f6rtrebuch"));
    EXPECT_FALSE(speller.Check("gespiechert"));
    // The suggestion may stand anywhere in the list, since its order depends on the dictionary.
    const std::vector<std::string> suggestions = speller.Suggest("gespiechert");
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "gespeichert"), suggestions.end());
}

TEST(SpellerTest, spellingCheck_skipsPlaceholdersUrlsAndWordsOfTheOriginal) {
    TempDir home;
    const Speller speller("de", home.Path());
    CheckOptions options;
    options.TargetLanguage = "de";
    options.Spelling = &speller;
    options.Only = {"spelling"};
    SetMessageLanguage(MessageLanguage::English);
    const auto messages = [&](const char* source, const char* translation) {
        std::vector<std::string> got;
        for (const Finding& f : CheckPair(source, translation, options))
            got.push_back(f.Message);
        return got;
    };
    EXPECT_EQ(messages("The file was saved", "Die Datei wurde gespiechert"),
              std::vector<std::string>{"gespiechert is not in the dictionary"});
    EXPECT_TRUE(messages("The file was saved", "Die Datei wurde gespeichert").empty());
    // The translated URL differs from the source's and is misspelt, so it passes as a URL and not
    // as a word of the original.
    EXPECT_TRUE(messages("See https://x.org/hilfe", "Siehe https://x.org/hilfeseitte").empty());
    EXPECT_TRUE(messages("Press <c1>OK</c1>", "Dr\u00fccken Sie <c1>OK</c1>").empty());
    EXPECT_TRUE(messages("%s files", "%s Dateien, usw.").empty());
    // "Fooblix" is in no dictionary and passes because the source has it too.
    EXPECT_TRUE(messages("Log in to Fooblix", "Bei Fooblix anmelden").empty());
}

TEST(SpellerTest, addToDictionary_isKeptForTheNextSpellerAndIgnoreIsNot) {
    TempDir home;
    const std::string folder = home / "data/dictionaries";
    {
        Speller speller("de-DE", folder);
        // Both words must be unknown at first, or the checks after adding and ignoring would prove
        // nothing.
        EXPECT_FALSE(speller.Check("Ravelto"));
        EXPECT_FALSE(speller.Check("Quuxwort"));
        speller.AddToDictionary("Ravelto");
        speller.Ignore("Quuxwort");
        EXPECT_TRUE(speller.Check("Ravelto"));
        EXPECT_TRUE(speller.Check("Quuxwort"));
    }
    // The list is named after the dictionary, not the tag, so a speller for "de" reads what one
    // for "de-DE" wrote.
    EXPECT_EQ(ReadBytes(folder + "/de_DE.txt"), "Ravelto\n");
    Speller again("de", folder);
    EXPECT_TRUE(again.Check("Ravelto"));
    EXPECT_FALSE(again.Check("Quuxwort"));
    again.AddToDictionary("Abcwort");
    // The list is kept sorted: "Abcwort" was added later and stands first.
    EXPECT_EQ(ReadBytes(folder + "/de_DE.txt"), "Abcwort\nRavelto\n");
    // Another language keeps its own list.
    const Speller english("en", folder);
    EXPECT_FALSE(english.Check("Ravelto"));
}

TEST(SpellerTest, check_fromSeveralThreadsWhileAWordIsAdded) {
    TempDir home;
    Speller speller("de-DE", home.Path());
    std::vector<std::thread> threads;
    // One counter for each thread, so the threads never write the same element and need no lock.
    // They are read only after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Both answers must hold while words are added: "Datei" stays known and "Dtaei"
            // unknown.
            for (int k = 0; k < 2000; ++k)
                if (!speller.Check("Datei") || speller.Check("Dtaei"))
                    ++wrong[static_cast<std::size_t>(t)];
        });
    // Adds "Wortaxyz" to "Worttxyz" while the threads are checking.
    for (int k = 0; k < 20; ++k)
        speller.AddToDictionary("Wort" + std::string(1, static_cast<char>('a' + k)) + "xyz");
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_TRUE(speller.Check("Wortaxyz"));
}

TEST(SpellerTest, dictionaryFor_aTagAndThePackageThatGivesAMissingOne) {
    TempDir dicts;
    // Empty files are enough, as DictionaryFor is tested here only for the name it chooses.
    for (const char* name : {"de_DE", "de_AT", "en_US", "en_GB", "pt_BR", "eo"}) {
        WriteBytes(dicts / (std::string(name) + ".aff"), "");
        WriteBytes(dicts / (std::string(name) + ".dic"), "");
    }
    const std::vector<std::string> folders = {dicts.Path()};
    // The exact region comes first. A bare "de" takes de_DE although de_AT is there, "de-CH" falls
    // back to de_DE, and "pt" takes the one Portuguese dictionary.
    const struct {
        const char* tag;
        std::optional<std::string> name;
    } cases[] = {
        {"de-DE", "de_DE"}, {"de_DE", "de_DE"},   {"de", "de_DE"},    {"de-AT", "de_AT"},
        {"de-CH", "de_DE"}, {"en", "en_US"},      {"en-GB", "en_GB"}, {"pt", "pt_BR"},
        {"eo", "eo"},       {"fr", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictionaryFor(c.tag, folders), c.name) << c.tag;
    // The package is worked out from the tag alone: "de" gains a region, while "fr-CA" loses its
    // own.
    EXPECT_EQ(DictionaryPackageFor("de"), "hunspell-de-de");
    EXPECT_EQ(DictionaryPackageFor("de-AT"), "hunspell-de-at");
    EXPECT_EQ(DictionaryPackageFor("en"), "hunspell-en-us");
    EXPECT_EQ(DictionaryPackageFor("pt-BR"), "hunspell-pt-br");
    EXPECT_EQ(DictionaryPackageFor("fr-CA"), "hunspell-fr");

    SetMessageLanguage(MessageLanguage::English);
    TempDir empty;
    try {
        // The third argument gives the folders to search, so a French dictionary installed on the
        // system doesn't count.
        Speller speller("fr-FR", "", {empty.Path()});
        ADD_FAILURE() << "a speller without a dictionary";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "there is no spelling dictionary for fr-FR; the Debian package "
                               "hunspell-fr gives it");
    }
}

} // namespace
} // namespace ravelto
