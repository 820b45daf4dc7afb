// The checks of one pair, each with a table of pairs that pass and pairs
// that fail, from English into German and into French.
#include "checks/Checks.h"

#include "engine/Messages.h"

#include <gtest/gtest.h>

namespace ravelto {
namespace {

// One row of a table. The vectors are compared whole, so messages must list the texts in the order
// the check gives them: for numbers, what is missing comes before what was added.
struct Case {
    const char* source;
    const char* translation;
    const char* language;
    std::vector<std::string> messages; // of the check under test; none: it passes
};

// The messages one check gives for a pair, in English.
std::vector<std::string> Messages(const char* check, const Case& c, CheckOptions options = {}) {
    // The message language is shared state outside the options, so it is set again for every pair;
    // a test that switched to German cannot change the texts expected here.
    SetMessageLanguage(MessageLanguage::English);
    options.TargetLanguage = c.language;
    // This and the language overwrite whatever the caller passed. Since options is a copy, one
    // row's language does not reach the next row.
    options.Only = {check};
    std::vector<std::string> messages;
    // With Only set, a finding from another check is an error in itself. EXPECT_EQ records it and
    // goes on, so the message still shows up in the comparison of the table.
    for (const Finding& f : CheckPair(c.source, c.translation, options)) {
        EXPECT_EQ(f.Check, check);
        messages.push_back(f.Message);
    }
    return messages;
}

// The options set switches such as WholeSentences or KeepAsIs for the whole table; language and
// check name come from the row and from check. A row that fails does not stop the others, and the
// printed pair tells which one it was.
void RunTable(const char* check, const std::vector<Case>& cases, const CheckOptions& options = {}) {
    for (const Case& c : cases)
        EXPECT_EQ(Messages(check, c, options), c.messages)
            << check << ": \"" << c.source << "\" -> \"" << c.translation << "\" (" << c.language
            << ")";
}

// The same digits mean different numbers by language: "1,000" is one thousand in English but a
// decimal in German, so "1,000 Dateien" misses 1000 and adds 1.000. Repeats and order do not
// count: 1, 3, 3 against 3, 1 passes. A leading zero does not count either, so 09:00 matches 9:00.
TEST(ChecksTest, numbers_areComparedAsSetsInEachLanguagesWriting) {
    RunTable(
        "numbers",
        {
            {"Version 15 is out.", "Version 15 ist erschienen.", "de", {}},
            {"Version 15 is out.", "La version 15 est sortie.", "fr", {}},
            {"1,000 files", "1.000 Dateien", "de", {}},
            {"1,000 files", "1 000 fichiers", "fr", {}},
            {"1,000 files", "1\u202f000 fichiers", "fr", {}},
            {"It takes 2.5 seconds", "Es dauert 2,5 Sekunden", "de", {}},
            {"It takes 2.5 seconds", "Cela prend 2,5 secondes", "fr", {}},
            {"from 1 to 3 and 3 again", "von 3 bis 1", "de", {}}, // as sets
            {"at 09:00", "um 9:00 Uhr", "de", {}},
            {"Version 1.2.3", "Version 1.2.3", "de", {}},
            {"Press <c1>OK</c1> twice", "Zweimal <c1>OK</c1> dr\u00fccken", "de", {}},
            {"See https://example.org/a1", "Siehe https://example.org/a1", "de", {}},
            {"Version 15 is out.",
             "Version 51 ist erschienen.",
             "de",
             {"the number 15 of the original is missing", "the number 51 is not in the original"}},
            // A point that cannot group digits is read as written.
            {"2.5 seconds", "2.5 secondes", "fr", {}},
            {"2.5 seconds",
             "25 secondes",
             "fr",
             {"the number 2.5 of the original is missing", "the number 25 is not in the original"}},
            {"1,000 files",
             "1,000 Dateien",
             "de",
             {"the number 1000 of the original is missing",
              "the number 1.000 is not in the original"}},
            {"3 files", "Dateien", "de", {"the number 3 of the original is missing"}},
            {"Files", "7 fichiers", "fr", {"the number 7 is not in the original"}},
        });
}

// A mark matches its counterpart in the target language, so ";" answers "?" in Greek but fails in
// German. Three dots equal the single ellipsis character, and a mark is still found before a
// closing tag or quotation mark. Where both texts end in different marks, as "?" against ".", one
// message about the original is expected, not two.
TEST(ChecksTest, ends_allowTheTargetLanguagesMarks) {
    RunTable(
        "ends",
        {
            {"Saved.", "Gespeichert.", "de", {}},
            {"Name:", "Nom\u00a0:", "fr", {}},
            {"Delete it?", "Le supprimer\u00a0?", "fr", {}},
            {"Really?", "\u00bfDe verdad?", "es", {}},
            {"Done!", "Fertig!", "de", {}},
            {"Loading\u2026", "Laden...", "de", {}},
            {"Saved.", "\u4fdd\u5b58\u3057\u307e\u3057\u305f\u3002", "ja", {}},
            {"Why?", "\u0644\u0645\u0627\u0630\u0627\u061f", "ar", {}},
            {"Why?", "\u0393\u03b9\u03b1\u03c4\u03af;", "el", {}},
            {"Click <c1>here</c1>.", "Klicken Sie <c1>hier</c1>.", "de", {}},
            {"Say \"yes.\"", "Sagen Sie \u201eja.\u201c", "de", {}},
            {"File", "Datei", "de", {}},
            {"Saved.",
             "Gespeichert",
             "de",
             {"the original ends with \".\", the translation does not"}},
            {"Delete it?",
             "Le supprimer.",
             "fr",
             {"the original ends with \"?\", the translation does not"}},
            {"Open",
             "\u00d6ffnen\u2026",
             "de",
             {"the translation ends with \"\u2026\", the original does not"}},
            {"Name:", "Nom", "fr", {"the original ends with \":\", the translation does not"}},
            {"Why?", "Warum;", "de", {"the original ends with \"?\", the translation does not"}},
        });
}

// A no-break space counts as a blank like any other, so "Summe:" followed by one matches "Total:
// ". Line breaks at the edge are compared too: two at the start against one is a missing blank,
// and a space before a final line break is an extra one. The space inside "Total :" is not at the
// edge and does not make up for the lost one.
TEST(ChecksTest, blanks_atTheEdgesMustMatchTheOriginal) {
    RunTable("blanks", {
                           {"Name", "Nom", "fr", {}},
                           {" of ", " von ", "de", {}},
                           {"Total: ", "Summe:\u00a0", "de", {}},
                           {"Name",
                            " Nom",
                            "fr",
                            {"the translation begins with a blank the original does not have"}},
                           {"Name",
                            "Name ",
                            "de",
                            {"the translation ends with a blank the original does not have"}},
                           {" of",
                            "von",
                            "de",
                            {"the original begins with a blank the translation does not have"}},
                           {"Total: ",
                            "Total :",
                            "fr",
                            {"the original ends with a blank the translation does not have"}},
                           {"Saved.\n",
                            "Gespeichert. \n",
                            "de",
                            {"the translation ends with a blank the original does not have"}},
                           {"\n\nSaved",
                            "\nGespeichert",
                            "de",
                            {"the original begins with a blank the translation does not have"}},
                           {"Saved\n", "Gespeichert\n", "de", {}},
                       });
}

// Text without words to translate may stay the same: a bare number, a URL, or a placeholder
// between tags. One word is enough to report the pair, as "Version 2" shows, even where the
// translation could rightly be identical.
TEST(ChecksTest, unchanged_onlyWhereTheOriginalHasLetters) {
    RunTable("unchanged",
             {
                 {"File", "Datei", "de", {}},
                 {"42", "42", "de", {}},
                 {"https://example.org", "https://example.org", "fr", {}},
                 {"<c1>%s</c1>", "<c1>%s</c1>", "de", {}},
                 {"File", "File", "de", {"the translation is the original unchanged"}},
                 {"Version 2", "Version 2", "fr", {"the translation is the original unchanged"}},
             });
    // Without this switch an identical pair with letters is reported, as "File" is in the table
    // above.
    CheckOptions keep;
    keep.KeepAsIs = true; // a name the row keeps as it is
    RunTable("unchanged", {{"Ravelto", "Ravelto", "de", {}}}, keep);
}

TEST(ChecksTest, doubled_wordsInARowButNotWhereTheGrammarWantsThem) {
    RunTable("doubled",
             {
                 {"the file", "die Datei", "de", {}},
                 {"the women who", "die Frauen, die die Kinder", "de", {}},
                 {"we wash", "nous nous lavons", "fr", {}},
                 {"line\nline", "Zeile\nZeile", "de", {}},
                 {"-b FILE  FILE exists", "-b DATEI  DATEI existiert", "de", {}},
                 {"the file", "la la fichier", "fr", {"the word la stands twice in a row"}},
                 {"Open the file",
                  "\u00d6ffnen Sie die Datei Datei",
                  "de",
                  {"the word Datei stands twice in a row"}},
                 {"Open the file",
                  "\u00d6ffnen \u00d6FFNEN",
                  "de",
                  {"the word \u00d6FFNEN stands twice in a row"}},
             });
}

// Counting is not enough: "]en octets[" has one bracket of each kind but in the wrong order, and
// fails. Quotation marks need a partner in the translation's own style, not the original's, so an
// opening German mark alone is reported.
TEST(ChecksTest, brackets_andQuotesBalancedWhereTheOriginalIsBalanced) {
    RunTable("brackets",
             {
                 {"Size (in bytes)", "Gr\u00f6\u00dfe (in Bytes)", "de", {}},
                 {"Say \"yes\"", "Sagen Sie \u201eja\u201c", "de", {}},
                 {"Say \"yes\"", "Dites \u00ab\u00a0oui\u00a0\u00bb", "fr", {}},
                 {"a) first", "a) erstens", "de", {}}, // unbalanced in the original too
                 {"See https://en.wikipedia.org/wiki/A_(B)",
                  "Voir https://en.wikipedia.org/wiki/A_(B)",
                  "fr",
                  {}},
                 {"Size (in bytes)",
                  "Gr\u00f6\u00dfe (in Bytes",
                  "de",
                  {"the brackets ( ) do not match"}},
                 {"Size [in bytes]", "Taille ]en octets[", "fr", {"the brackets [ ] do not match"}},
                 {"Say \"yes\"", "Sagen Sie \u201eja", "de", {"the quotation marks do not match"}},
             });
}

// The full stop that ends the sentence is not part of the URL, as the message without it shows. A
// changed address gives one message, for the original's address; the new one in the translation is
// not reported separately.
TEST(ChecksTest, urls_andEmailAddressesMustStandAsTheyAre) {
    RunTable("urls",
             {
                 {"See https://example.org/help.", "Siehe https://example.org/help.", "de", {}},
                 {"Write to help@example.org", "\u00c9crivez \u00e0 help@example.org", "fr", {}},
                 {"See www.example.org", "Voir www.example.org", "fr", {}},
                 {"See https://example.org/help.",
                  "Siehe https://example.org/hilfe.",
                  "de",
                  {"the URL https://example.org/help of the original is missing or changed"}},
                 {"Write to help@example.org",
                  "\u00c9crivez \u00e0 aide@example.org",
                  "fr",
                  {"the e-mail address help@example.org of the original is missing or changed"}},
             });
}

TEST(ChecksTest, tags_refuseAndRunOnlyForWholeSentences) {
    CheckOptions sentences;
    sentences.WholeSentences = true;
    RunTable("tags",
             {
                 {"Press <c1>OK</c1>", "Dr\u00fccken Sie <c1>OK</c1>", "de", {}},
                 {"Press <c1>OK</c1>", "Appuyez sur <c1>OK", "fr", {"</c1> is missing"}},
             },
             sentences);
    // Without whole sentences a "<" is text and nothing is compared.
    RunTable("tags", {{"Press <c1>OK</c1>", "Appuyez sur <c1>OK", "fr", {}}});
    // CheckPair is called directly here because Messages keeps just the texts, and this part tests
    // the Refuses flag with all checks running.
    CheckOptions options = sentences;
    options.TargetLanguage = "de";
    const std::vector<Finding> found = CheckPair("a <c1>b</c1>", "a b", options);
    ASSERT_FALSE(found.empty());
    const auto tags = std::find_if(found.begin(), found.end(),
                                   [](const Finding& f) { return f.Check == "tags"; });
    // This has to stop the test, since the next line dereferences the iterator.
    ASSERT_NE(tags, found.end());
    EXPECT_TRUE(tags->Refuses);
    // Findings of other checks for the same pair may be present, but they must not refuse the
    // translation.
    EXPECT_TRUE(std::none_of(found.begin(), found.end(),
                             [](const Finding& f) { return f.Check != "tags" && f.Refuses; }));
}

TEST(ChecksTest, everyCheckTogether_inTheirOrderAndInGerman) {
    CheckOptions options;
    options.TargetLanguage = "de";
    // An empty translation is a text not translated yet.
    EXPECT_TRUE(CheckPair("Version 15.", "", options).empty());
    // "beta" and "Beta" differ in case and the wording changes, yet no check objects: a good
    // translation must stay silent with all of them on.
    EXPECT_TRUE(CheckPair("Version 15 (beta) is out.", "Version 15 (Beta) ist erschienen.", options)
                    .empty());
    SetMessageLanguage(MessageLanguage::German);
    // One pair breaks five checks at once: a blank in front, 51 for 15, "ist ist", an open bracket
    // and no full stop. The number gives two findings, hence six in all.
    const std::vector<Finding> found =
        CheckPair("Version 15 (beta) is out.", " Version 51 (Beta ist ist erschienen", options);
    // English is restored before the findings are read. The expected texts are still German, so a
    // message must be worded while CheckPair runs, not when it is used.
    SetMessageLanguage(MessageLanguage::English);
    std::vector<std::string> got;
    for (const Finding& f : found)
        got.push_back(f.Check + ": " + f.Message);
    // The order is part of the test: findings are grouped by check, and a reordering of the checks
    // would fail here.
    const std::vector<std::string> expected = {
        "numbers: die Zahl 15 des Originals fehlt",
        "numbers: die Zahl 51 steht nicht im Original",
        "ends: das Original endet mit \".\", die \u00dcbersetzung nicht",
        "blanks: die \u00dcbersetzung beginnt mit einem Leerraum, den das Original nicht hat",
        "doubled: das Wort ist steht zweimal hintereinander",
        "brackets: die Klammern ( ) passen nicht zueinander",
    };
    EXPECT_EQ(got, expected);
    for (const std::string& name : CheckNames())
        EXPECT_FALSE(name.empty());
}

// Numbers come back in one form for all languages: groups removed, a point for decimals, leading
// zeros dropped, in the order of the text. So 1,234,567.5 and 1.234.567,5 both give 1234567.5, and
// 2024-05-01 gives 2024, 5, 1. A blank groups digits in French, but in English "1 234" is two
// numbers. Digits in placeholders and tags are skipped.
TEST(ChecksTest, numbersIn_readsEachLanguagesGroupsAndDecimals) {
    const struct {
        const char* text;
        const char* language;
        // Kept as text because a version such as 1.2.3 is one entry and has no numeric value.
        std::vector<std::string> numbers;
    } cases[] = {
        {"1,234,567.5 and 3", "en", {"1234567.5", "3"}},
        {"1.234.567,5 und 3", "de", {"1234567.5", "3"}},
        {"1'234.5", "de-CH", {"1234.5"}},
        {"1 234,5", "fr", {"1234.5"}},
        {"1 234", "en", {"1", "234"}},
        {"v1.2.3 on 2024-05-01", "en", {"1.2.3", "2024", "5", "1"}},
        {"%1$s has %d <c2>items</c2>", "en", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumbersIn(c.text, c.language), c.numbers) << c.text;
}

} // namespace
} // namespace ravelto
