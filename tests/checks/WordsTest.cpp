// Which words of a text a speller checks.
#include "checks/Words.h"

#include <gtest/gtest.h>

namespace ravelto {
namespace {

// Tests the two scans of a text: WordsToCheck gives the stretches a speller should see, which this
// helper cuts out by byte offsets with End exclusive, and AddressesIn gives URLs and email
// addresses as strings.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    for (const Stretch& w : WordsToCheck(text))
        words.emplace_back(text.substr(w.Begin, w.End - w.Begin));
    return words;
}

TEST(WordsTest, wordsToCheck_skipWhatIsNoProse) {
    // Many skipped parts are misspelt, as in "exmaple" or "grpe", so a part wrongly taken for
    // prose shows up as an extra word. Hyphens split a word and single letters drop out, so
    // "E-Mail-Adresse" gives "Mail" and "Adresse"; an apostrophe inside a word stays.
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"Die Datei wurde gespeichert.", {"Die", "Datei", "wurde", "gespeichert"}},
        {"Stra\u00dfe \u00fcber \u00c4rger", {"Stra\u00dfe", "\u00fcber", "\u00c4rger"}},
        {"<c1>Hallo</c1> Welt<br2/>", {"Hallo", "Welt"}},
        {"<c12>Vrsion</c12>", {"Vrsion"}}, // inside a tag pair is text; only the tags are skipped
        {"Siehe https://exmaple.org/hilfe/seite.", {"Siehe"}},
        {"Siehe www.exmaple.org oder", {"Siehe", "oder"}},
        {"Schreiben Sie an hilfe@exmaple.org.", {"Schreiben", "Sie", "an"}},
        {"\u00d6ffnen Sie /etc/hostz und index.htlm", {"\u00d6ffnen", "Sie", "und"}},
        {"Mit `grpe -r` suchen", {"Mit", "suchen"}},
        {"%s Dateien, %1$d Ordner, {count} Elemente, $HOME &amp;",
         {"Dateien", "Ordner", "Elemente"}},
        {"--verbose und -v zeigen mehr", {"und", "zeigen", "mehr"}},
        {"MP3 x86_64 GtkWidget iPhone NASA a", {}},
        {"E-Mail-Adresse l'homme geht\u2019s", {"Mail", "Adresse", "l'homme", "geht\u2019s"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Words(c.text), c.words) << c.text;
}

TEST(WordsTest, addressesIn_findsUrlsAndEmailAddressesWithoutTheSentencesMarks) {
    // The closing parenthesis, comma and full stop belong to the sentence, while "?b=1" belongs to
    // the URL.
    EXPECT_EQ(AddressesIn("See (https://example.org/a?b=1), mail a.b@example.org."),
              (std::vector<std::string>{"https://example.org/a?b=1", "a.b@example.org"}));
    EXPECT_EQ(AddressesIn("\u201ehttps://example.org\u201c und ftp://x.y/z"),
              (std::vector<std::string>{"https://example.org", "ftp://x.y/z"}));
    // Spaces around the @ or nothing after "://" make no address.
    EXPECT_TRUE(AddressesIn("a @ b, 2 @ 3. nothing://").empty());
}

} // namespace
} // namespace ravelto
