/*
 * Holds the numbered interface texts in a table fixed at compile time and hands it out as a
 * read-only view. Each English row has a German partner, as 10 "&File" has 110 "&Datei", and the
 * two share one array instead of a table per language. A compile-time check guarantees that the
 * numbers rise from row to row, so whoever receives the view from StringTable may search it by
 * number and will find at most one row. Nothing is filled in at run time, so no call has to come
 * first and there is no changing state to protect.
 */
#include "resources/StringTable.h"

#include <algorithm>
#include <array>

namespace ravelto {

namespace {

// English at 0 to 99, German at the same number plus 100, the version at 999.
constexpr StringEntry kStrings[] = {
    {0, "Englisch"},
    {1, "Ravelto"},
    {2, "Version"},
    // The About box.
    {3, "About..."},
    {4, "Available memory:"},
    {5, "Qt version:"},
    {6, "Operating system:"},
    {7, "unknown"},
    {8, "Fill from &memory"},
    {9, "Suggestions from the memory (Ctrl+1 ... Ctrl+5)"},
    {10, "&File"},
    {11, "&Open"},
    {12, "&Close"},
    {13, "E&xit"},
    {14, "&Help"},
    {15, "&Language"},
    {16, "O&ptions"},
    {17, "&Export plain text"},
    {18, "&Recombine"},
    {19, "Search the memory"},
    {20, "Select a phrase to translate."},
    {21, "HTML-Files|*.HTML;*.HTM"},
    {22, "two translations in the memory"},
    {23, "%d text blocks"},
    {24, "%d Items filtered"},
    {25, "You made some changes in this HTML-file. Do you want to save them ?"},
    {26, "%d words"},
    {27, "Legend:"},
    {28, "Tar&get language:"},
    {29, "&Memory threshold:"},
    {30, "Options"},
    {31, "HTML Tags to extract"},
    {32, "&plain text"},
    {33, "&images alternatives"},
    {34, "header &content"},
    {35, "Start menu"},
    {36, "Add &Start Menu item"},
    {37, "&attribute texts (title, placeholder, label)"},
    {38, "skip texts marked &translate=no"},
    {39, "The target language must be a language tag such as de or pt-BR: 2 to 35 letters, "
         "digits and hyphens."},
    {40, "*** Strings for the Import-/Export-Wizard ****"},
    {41, "Wizard"},
    {42, "This wizard helps to separate all text blocks from an HTML document into a plain text "
         "file. It also generates a HTML template so that the text blocks can be reimported again "
         "after they have been translated."},
    {43, "Text file:"},
    {44, "Template:"},
    {45, "NOTICE: Please do not change the <nr> parts in the text file. If you remove or change "
         "them a later reimport will be impossible. Make sure you don't delete or change the "
         "template file. It is needed to import the translated texts again later."},
    {46, "This wizard recombines an extract plain text file with a saved template to complete HTML "
         "file. Make sure that your template remained unchange, and that your plain text file "
         "still contains the number tags. Otherwise the import procedure will fail !"},
    {47, "Please enter the location and name of the HTML document you want to create."},
    {48, "HTML file:"},
    {49, "Combination finished sucessfully !"},
    {50, "Load the created file."},
    {51, "Next >"},
    {52, "< Back"},
    {53, "Finish !"},
    {54, "Cancel"},
    {55, "Output folder:"},
    // The program's own messages, the Edit menu, the box for a page changed elsewhere, the
    // settings.
    {56, "The settings could not be saved"},
    {57, "Line %d of the text file %s does not read <%d>...</>"},
    {58, "The text file %s has %d line(s), but the page has %d text(s)"},
    {59, "Not enough memory to read %s"},
    {62, "E&dit"},
    {63, "&Undo"},
    {64, "&Redo"},
    {65, "&Find..."},
    {66, "Find &next"},
    {67, "Find &previous"},
    {68, "Search wrapped"},
    {69, "%s was written only in part; its complete new contents are in %s"},
    {70, "&Add to dictionary"},
    {71, "&Ignore"},
    {72, "The preview was stopped: the page took more than %d MB of memory."},
    {73, "Suggestions from the memory and MT (Ctrl+1 ... Ctrl+5)"},
    {74, "The preview was stopped: the page kept the processor busy and did not answer."},
    {75, "The preview stopped: the page's process ended."},
    {76, "Team ser&ver:"},
    {77, "The settings were damaged and could not be read. Ravelto starts with the default "
         "settings; the damaged file was kept as %s."},
    {78, "%s of %s texts changed · %s of %s words"},
    {79, "&Fill identical texts"},
    {81, "&Whole sentences across inline tags"},
    {82, "not shown in the page"},
    {83, "&All texts"},
    {84, "Ctrl+T inserts the next tag the translation lacks; with words selected, the first "
         "missing tag pair around them"},
    {85, "The kinds of text now chosen leave %d text(s) you changed without their marks and Undo "
         "steps; they stay in the page as they now read.\n\nChange the kinds of text anyway?"},
    {86, "&Change the kinds"},
    {87, "The page %s was changed by another program since Ravelto read or wrote it.\n\nOpen it "
         "again (the text just accepted is not written), or write the window's texts over the "
         "other program's change?"},
    {88, "&Open again"},
    {89, "&Write anyway"},
    {90, "&View"},
    {91, "&Translation column"},
    {92, "&Preview"},
    {93, "Text as loaded"},
    {94, "Text now"},
    {95, "Ne&xt warning"},
    {96, "Pre&vious warning"},
    {97, "%d warning(s)"},
    {98, "&Changed texts only"},
    {99, "&Unchanged texts only"},
    {100, "Deutsch"},
    {101, "Ravelto"},
    {102, "Version"},
    {103, "Info..."},
    {104, "Verfügbarer Speicher:"},
    {105, "Qt-Version:"},
    {106, "Betriebssystem:"},
    {107, "unbekannt"},
    {108, "Aus dem Spei&cher füllen"},
    {109, "Vorschläge aus dem Speicher (Strg+1 ... Strg+5)"},
    {110, "&Datei"},
    {111, "&Öffnen"},
    {112, "&Schliessen"},
    {113, "&Beenden"},
    {114, "&Hilfe"},
    {115, "&Sprache"},
    {116, "O&ptionen"},
    {117, "&Exportieren"},
    {118, "&Importieren"},
    {119, "Im Speicher suchen"},
    {120, "Wählen Sie den zu übersetzenden Textblock. "},
    {121, "HTML-Dateien|*.HTML;*.HTM"},
    {122, "zwei Übersetzungen im Speicher"},
    {123, "%d Textblöcke"},
    {124, "%d doppelte Einträge gefiltert"},
    {125, "Möchten Sie die Änderungen speichern ?"},
    {126, "%d Wörter"},
    {127, "Legende:"},
    {128, "&Zielsprache:"},
    {129, "Spei&cher-Schwelle:"},
    {130, "Optionen"},
    {131, "HTML Befehle"},
    {132, "normaler &Text"},
    {133, "&Bildbeschriftungen"},
    {134, "&Dateikopfangaben"},
    {135, "Start Menü"},
    {136, "Eintrag im &Start Menü"},
    {137, "&Attributtexte (title, placeholder, label)"},
    {138, "mit translate=no markierte Texte übe&rspringen"},
    {139, "Die Zielsprache muss ein Sprachkürzel wie de oder pt-BR sein: 2 bis 35 Buchstaben, "
          "Ziffern und Bindestriche."},
    {140, "*** Texte für den Import-/Export-Assistenten ***"},
    {141, "Assistent"},
    {142, "Dieser Assistent trennt alle Textblöcke des HTML-Dokuments und speichert diese in einer "
          "seperaten Textdatei. Außerdem generiert er eine Vorlage, um die extrahierten Textstücke "
          "später wieder zu einer kompletten HTML-Datei zusammenfügen zu können."},
    {143, "Textdatei:"},
    {144, "Vorlage:"},
    {145, "HINWEIS:\nBitte verändern Sie die in der Textdatei einfügten Steuerzeichen <0..x> "
          "nicht. Sonst können die beiden Datei später nicht wieder kombiniert werden."},
    {146, "Dieser Assistent fügt die extrahierten Texte und die erstellte Vorlagendatei wieder zu "
          "einem HTML-Dokument zusammen. Stellen Sie sicher, daß die Vorlage nicht verändert wurde "
          "und die in die Textdatei eingefügten Steuerzeichen vorhanden sind."},
    {147, "Geben Sie den Ort und den Namen des zu erstellenden HTML-Dokuments ein."},
    {148, "HTML-Datei:"},
    {149, "Die Dateien wurden erfolgreich kombiniert !"},
    {150, "HTML-Dokument jetzt laden"},
    {151, "Weiter >"},
    {152, "< Zurück"},
    {153, "Fertig !"},
    {154, "Abbrechen"},
    {155, "Verzeichnis:"},
    {156, "Die Einstellungen konnten nicht gespeichert werden"},
    {157, "Zeile %d der Textdatei %s lautet nicht <%d>...</>"},
    {158, "Die Textdatei %s hat %d Zeile(n), die Seite aber %d Text(e)"},
    {159, "Nicht genug Speicher, um %s zu lesen"},
    {162, "&Bearbeiten"},
    {163, "&Rückgängig"},
    {164, "Wieder&herstellen"},
    {165, "&Suchen..."},
    {166, "&Weitersuchen"},
    {167, "Rückwärts s&uchen"},
    {168, "Suche fortgesetzt"},
    {169, "Datei %s wurde nur zum Teil geschrieben; ihr vollständiger neuer Inhalt steht in %s"},
    {170, "Zum &Wörterbuch hinzufügen"},
    {171, "&Ignorieren"},
    {172, "Die Vorschau wurde angehalten: die Seite belegte mehr als %d MB Speicher."},
    {173, "Vorschläge aus dem Speicher und MT (Strg+1 ... Strg+5)"},
    {174, "Die Vorschau wurde angehalten: die Seite hielt den Prozessor beschäftigt und "
          "antwortete nicht."},
    {175, "Die Vorschau ist stehen geblieben: der Prozess der Seite hat sich beendet."},
    {176, "Team-Ser&ver:"},
    {177, "Die Einstellungen waren beschädigt und konnten nicht gelesen werden. Ravelto startet "
          "mit den Standardeinstellungen; die beschädigte Datei wurde als %s aufbewahrt."},
    {178, "%s von %s Texten geändert · %s von %s Wörtern"},
    {179, "&Gleiche Texte mitfüllen"},
    {181, "Ganze Sätze über Inline-Tags hin&weg"},
    {182, "in der Seite nicht zu sehen"},
    {183, "&Alle Texte"},
    {184, "Strg+T fügt das nächste Tag ein, das der Übersetzung fehlt; bei markierten Wörtern "
          "das erste fehlende Tag-Paar um sie herum"},
    {185, "Mit den nun gewählten Textarten verlieren %d von Ihnen geänderte(r) Text(e) ihre "
          "Markierungen und Rückgängig-Schritte; sie bleiben in der Seite, wie sie jetzt lauten."
          "\n\nTextarten trotzdem ändern?"},
    {186, "Textarten ä&ndern"},
    {187, "Die Seite %s wurde von einem anderen Programm geändert, seit Ravelto sie gelesen oder "
          "geschrieben hat.\n\nNeu öffnen (der eben übernommene Text wird nicht geschrieben) oder "
          "die Texte des Fensters über die Änderung des anderen Programms schreiben?"},
    {188, "&Neu öffnen"},
    {189, "&Trotzdem schreiben"},
    {190, "&Ansicht"},
    {191, "&Übersetzungsspalte"},
    {192, "&Vorschau"},
    {193, "Text beim Laden"},
    {194, "Text jetzt"},
    {195, "&Nächste Warnung"},
    {196, "V&orige Warnung"},
    {197, "%d Warnung(en)"},
    {198, "Nur &geänderte Texte"},
    {199, "Nur &unveränderte Texte"},
    {999, "2.1"},
};

// Looks for the first neighbouring pair that breaks the order; finding none, adjacent_find returns
// the end and the function yields true. Comparing neighbours is enough for the whole table,
// because if each number is below the next, it is below all that follow. For 59 followed by 62, 59
// >= 62 is false and the search moves on. Were a row 60 placed after 62, 62 >= 60 would be true,
// the search would stop at 62, and the result would be false.
constexpr bool StrictlyAscending() {
    // This runs inside a constant expression, which std::adjacent_find allows from C++20 on. The
    // table has to stay constexpr too, or its numbers could not be read during compilation.
    return std::adjacent_find(std::begin(kStrings), std::end(kStrings),
                              [](const StringEntry& a, const StringEntry& b) {
                                  // The predicate describes the violation, not the wanted order.
                                  // With >= it also catches a number used twice: two rows numbered
                                  // 62 give 62 >= 62, which is true, and the check fails. A plain
                                  // > would let the duplicate through, and a search for 62 could
                                  // then end at either row.
                                  return a.number >= b.number;
                              }) == std::end(kStrings);
}
// A row in the wrong place stops the build here. Gaps are allowed: 59 is followed by 62, and 159
// by 162. A new text numbered 60 therefore goes between 59 and 62, and its German form, 160,
// between 159 and 162. Only the order is checked, so the pairing of the languages has to be kept
// by hand. That includes the placeholders, which stand in the same order in both: 57 and 157 each
// have %d, %s, %d. If one language had them in another order, the same arguments would no longer
// fit both texts.
static_assert(StrictlyAscending(), "the string table must be sorted by number");

} // namespace

// A row's position is not its number, because the numbers have gaps. Up to 59 the two agree, but
// 62 stands at position 60, 100 at position 97 and 999 at position 194, the last. A text must
// therefore be looked up by its number field, never by using the number as an index. The ascending
// order makes a binary search possible, and a search must allow for numbers that have no row, such
// as 60, 80 or 180.
std::span<const StringEntry> StringTable() {
    // The array converts to a span that takes its length from the array's type, so adding a row
    // needs no count to be updated. No row is copied: the span points into kStrings, which has
    // static storage duration, so a caller may keep it after the call returns. Its elements are
    // const, so the table cannot be changed through it.
    return kStrings;
}

} // namespace ravelto
