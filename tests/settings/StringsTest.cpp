/*
 * Checks the lookup of the program's texts by number and the wording of its error messages.
 * Numbers 0 to 99 hold the English texts, 100 to 199 the German ones, and 999 stands apart from
 * both. One test compares chosen texts, two check which numbers have a text at all, and the last
 * picks an error's language with the same offset, 0 or 100.
 */
#include "settings/Strings.h"

#include "engine/Errors.h"

#include <gtest/gtest.h>

using ravelto::LoadStr;

namespace {

struct Sample {
    int number;
    const char* text; // UTF-8
};

TEST(StringsTest, samplesOfBothLanguages_readAsWritten) {
    // A \x escape takes in every hex digit after it, so a literal is split where the next letter
    // is one of a to f: \xc3\x96 with ffnen right behind it would read as one overlong escape.
    // Before other letters, as in f\xc3\xbcgt, no split is needed.
    const Sample samples[] = {
        {0, "Englisch"},
        {100, "Deutsch"},
        {1, "Ravelto"},
        {101, "Ravelto"},
        {10, "&File"},
        {111, "&\xc3\x96"
              "ffnen"},
        {112, "&Schliessen"},
        {17, "&Export plain text"},
        {18, "&Recombine"},
        {20, "Select a phrase to translate."},
        {120, "W\xc3\xa4hlen Sie den zu \xc3\xbc"
              "bersetzenden Textblock. "},
        {21, "HTML-Files|*.HTML;*.HTM"},
        {123, "%d Textbl\xc3\xb6"
              "cke"},
        {26, "%d words"},
        {135, "Start Men\xc3\xbc"},
        {37, "&attribute texts (title, placeholder, label)"},
        {137, "&Attributtexte (title, placeholder, label)"},
        {38, "skip texts marked &translate=no"},
        {138, "mit translate=no markierte Texte \xc3\xbc"
              "be&rspringen"},
        {40, "*** Strings for the Import-/Export-Wizard ****"},
        {142, "Dieser Assistent trennt alle Textbl\xc3\xb6"
              "cke des HTML-Dokuments und speichert "
              "diese in einer seperaten Textdatei. Au\xc3\x9f"
              "erdem generiert er eine Vorlage, "
              "um die extrahierten Textst\xc3\xbc"
              "cke sp\xc3\xa4ter wieder zu einer kompletten "
              "HTML-Datei zusammenf\xc3\xbcgen zu k\xc3\xb6nnen."},
        {45, "NOTICE: Please do not change the <nr> parts in the text file. If you remove or "
             "change them a later reimport will be impossible. Make sure you don't delete or "
             "change the template file. It is needed to import the translated texts again "
             "later."},
        {145, "HINWEIS:\nBitte ver\xc3\xa4ndern Sie die in der Textdatei einf\xc3\xbcgten "
              "Steuerzeichen <0..x> nicht. Sonst k\xc3\xb6nnen die beiden Datei sp\xc3\xa4ter "
              "nicht wieder kombiniert werden."},
        {46, "This wizard recombines an extract plain text file with a saved template to "
             "complete HTML file. Make sure that your template remained unchange, and that your "
             "plain text file still contains the number tags. Otherwise the import procedure "
             "will fail !"},
        {146, "Dieser Assistent f\xc3\xbcgt die extrahierten Texte und die erstellte "
              "Vorlagendatei wieder zu einem HTML-Dokument zusammen. Stellen Sie sicher, "
              "da\xc3\x9f die Vorlage nicht ver\xc3\xa4ndert wurde und die in die Textdatei "
              "eingef\xc3\xbcgten Steuerzeichen vorhanden sind."},
        {49, "Combination finished sucessfully !"},
        {52, "< Back"},
        {152, "< Zur\xc3\xbc"
              "ck"},
        {54, "Cancel"},
        {154, "Abbrechen"},
        {55, "Output folder:"},
        {155, "Verzeichnis:"},
        {56, "The settings could not be saved"},
        {156, "Die Einstellungen konnten nicht gespeichert werden"},
        {81, "&Whole sentences across inline tags"},
        {181, "Ganze S\xc3\xa4tze \xc3\xbc"
              "ber Inline-Tags hin&weg"},
        {177, "Die Einstellungen waren besch\xc3\xa4"
              "digt und konnten nicht gelesen werden. Ravelto startet mit den "
              "Standardeinstellungen; die besch\xc3\xa4"
              "digte Datei wurde als %s aufbewahrt."},
        {999, "2.1"},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.number);
        // The match is exact: access key marks, the trailing space of 120 and the line break in
        // 145 count.
        EXPECT_EQ(LoadStr(s.number), QString::fromUtf8(s.text));
    }
}

TEST(StringsTest, numbersWithoutText_giveTheEmptyText) {
    // A negative number, two gaps in the English half, the first number past the German half, both
    // neighbours of 999, and larger ones.
    for (int number : {-1, 60, 80, 200, 998, 1000, 1099, 1500})
        EXPECT_TRUE(LoadStr(number).isEmpty()) << number;
}

// Every English text has its German one a hundred numbers up, and no other
// number has a text.
TEST(StringsTest, languagesHaveTheSameNumbers) {
    int texts = 0;
    for (int k = 0; k < 100; ++k) {
        // Both have a text or both lack one: 55 and 155 have one, 60 and 160 do not.
        EXPECT_EQ(LoadStr(k).isEmpty(), LoadStr(100 + k).isEmpty()) << k;
        texts += LoadStr(k).isEmpty() ? 0 : 1;
    }
    // Counting the English half is enough, as the loop has matched the German half to it. 97 of
    // 100 leaves three gaps, 60 and 80 among them; adding or removing a pair of texts changes this
    // count.
    EXPECT_EQ(texts, 97);
    for (int number = 200; number < 2000; ++number) {
        if (number != 999) {
            EXPECT_TRUE(LoadStr(number).isEmpty()) << number;
        }
    }
}

// The program's own messages are shown in the window's language; the class
// library's stay German.
TEST(StringsTest, errorText_ownMessagesInTheWindowsLanguage) {
    // One error object gives both sentences, so the language is chosen when the text is asked for,
    // not when the error is made.
    const ravelto::MessageError frame(ravelto::MessageId::TextLineFrame, {"3", "/t.txt", "3"});
    EXPECT_EQ(ravelto::ErrorText(frame, 0),
              QStringLiteral("Line 3 of the text file /t.txt does not read <3>...</>"));
    EXPECT_EQ(ravelto::ErrorText(frame, 100),
              QStringLiteral("Zeile 3 der Textdatei /t.txt lautet nicht <3>...</>"));
    const ravelto::MessageError memory(ravelto::MessageId::NoMemory, {"/p.html"});
    EXPECT_EQ(ravelto::ErrorText(memory, 100),
              QStringLiteral("Nicht genug Speicher, um /p.html zu lesen"));
    // A plain Error carries a finished sentence, so asking for English with 0 still returns the
    // German text unchanged.
    const ravelto::Error create("Datei /x kann nicht erstellt werden");
    EXPECT_EQ(ravelto::ErrorText(create, 0), QStringLiteral("Datei /x kann nicht erstellt werden"));
}

} // namespace
