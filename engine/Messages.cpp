/*
 * Turns an English printf-style format and a list of string arguments into a message in the
 * current language, English or German. The English format is itself the key: Say looks it up in a
 * constant table of German formats, keeps the English one when no row matches, and hands the
 * chosen format with the unchanged arguments to FormatMessage. The language is one value shared by
 * the whole process; it starts as English and changes through SetMessageLanguage. Reading the
 * locale variables stores nothing, so a program that wants to follow them passes the result of
 * MessageLanguageFromEnvironment on to SetMessageLanguage.
 */
#include "engine/Messages.h"

#include "engine/Errors.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace ravelto {

namespace {

// The one piece of changeable state behind the messages, shared by every thread. It is atomic
// because one thread may switch the language while another composes a message: a reader then sees
// the old value or the new one, with no lock. Nothing else has to change along with it, as the
// table below is constant and the index over it does not depend on the language. The initial value
// is English, so a message composed before any call of SetMessageLanguage is English, whatever the
// environment says.
std::atomic<MessageLanguage> current{MessageLanguage::English};

// English format, German format, in any order (each format once).
constexpr std::pair<std::string_view, const char*> german[] = {
    {"numbers changed to those of the text", "Zahlen an die des Textes angepasst"},
    {"\n"
     "  check    Checks the translations of PO and XLIFF files, or of pages against\n"
     "           the texts their export wrote (--export FOLDER, the folder export\n"
     "           wrote NAME.txt to; a PAGE that is a folder means every page below\n"
     "           it), and prints one line per finding: FILE:LINE: CHECK: message.\n"
     "           The checks: numbers, ends, blanks, unchanged, doubled, brackets,\n"
     "           urls, tags (with MASK 32, whole sentences), spelling (where a\n"
     "           dictionary of the target language is installed) and terms (with\n"
     "           --glossary FILE, a .tbx, .csv or .tsv file). --checks takes a\n"
     "           comma-separated list of them; --fuzzy checks fuzzy PO entries too;\n"
     "           --target-lang overrides the file's language; --format json prints\n"
     "           a JSON array of {\"file\", \"line\", \"check\", \"message\"}. Exit\n"
     "           status 0: nothing found, 1: findings (or a file that cannot be\n"
     "           read).\n",
     "\n"
     "  check    Prüft die Übersetzungen von PO- und XLIFF-Dateien oder von Seiten\n"
     "           gegen die Texte, die ihr Export schrieb (--export ORDNER, der Ordner,\n"
     "           in den der Export NAME.txt schrieb; eine SEITE, die ein Ordner ist,\n"
     "           meint jede Seite darunter), und gibt je Befund eine Zeile aus:\n"
     "           DATEI:ZEILE: PRÜFUNG: Meldung. Die Prüfungen: numbers, ends, blanks,\n"
     "           unchanged, doubled, brackets, urls, tags (mit MASKE 32, ganze\n"
     "           Sätze), spelling (wo ein Wörterbuch der Zielsprache installiert\n"
     "           ist) und terms (mit --glossary DATEI, einer .tbx-, .csv- oder\n"
     "           .tsv-Datei). --checks nimmt eine durch Kommas getrennte Liste von\n"
     "           ihnen; --fuzzy prüft auch unscharfe PO-Einträge; --target-lang\n"
     "           ersetzt die Sprache der Datei; --format json gibt ein JSON-Array\n"
     "           von {\"file\", \"line\", \"check\", \"message\"} aus. Rückgabewert\n"
     "           0: nichts gefunden, 1: Befunde (oder eine Datei, die nicht gelesen\n"
     "           werden kann).\n"},
    {"\n"
     "  export   Writes the document's template (FOLDER/NAME.templ) and its texts,\n"
     "           one numbered line each (FOLDER/NAME.txt).\n"
     "  combine  Fills the template's placeholders with the lines of the text file\n"
     "           and writes the result to DESTINATION.\n"
     "  apply    Makes line k of the text file the new text of the document's k-th\n"
     "           text and rewrites the document.\n"
     "\n"
     "  --tags MASK  which texts are taken, the sum of\n"
     "                1  texts between tags\n"
     "                2  alternative texts of images (alt)\n"
     "                4  meta content that is reading matter (description, keywords,\n"
     "                   author, Open Graph and Twitter titles and descriptions, ...)\n"
     "                8  attribute texts: title, aria-label, placeholder, the captions\n"
     "                   of input buttons (value) and the label of option, optgroup\n"
     "                   and track\n"
     "               16  leave out the texts inside elements marked translate=\"no\"\n"
     "                   or of the class notranslate\n"
     "               32  whole sentences: the texts of a paragraph, list item, cell\n"
     "                   or heading that only inline elements (a, b, code, em, br,\n"
     "                   img, span, ...) part are one text, each inline tag in it\n"
     "                   a numbered tag (<c1>...</c1>, <br2/>) that a translation\n"
     "                   keeps, moved where it belongs\n"
     "               3 unless given.\n"
     "  --web        the texts web pages want: --tags 59 (1 + 2 + 8 + 16 + 32).\n"
     "  --text-encoding NAME  the encoding of the text file (utf-8, windows-1252,\n"
     "               iso-8859-2, ...); unless given, a byte-order mark tells it,\n"
     "               else the text file is read in the document's encoding.\n"
     "  --lang CODE  the written page's language (a BCP 47 tag such as de or\n"
     "               pt-BR): lang=\"CODE\" in its <html> tag, and xml:lang where\n"
     "               it has one.\n"
     "\n"
     "Exit status: 0 done, 1 the command failed (its message on standard error),\n"
     "2 wrong call.\n",
     "\n"
     "  export   Schreibt die Vorlage des Dokuments (ORDNER/NAME.templ) und seine\n"
     "           Texte, jeden als nummerierte Zeile (ORDNER/NAME.txt).\n"
     "  combine  Füllt die Platzhalter der Vorlage mit den Zeilen der Textdatei\n"
     "           und schreibt das Ergebnis nach ZIEL.\n"
     "  apply    Macht Zeile k der Textdatei zum neuen Text des k-ten Textes des\n"
     "           Dokuments und schreibt das Dokument neu.\n"
     "\n"
     "  --tags MASKE  welche Texte genommen werden, die Summe aus\n"
     "                1  Texten zwischen Tags\n"
     "                2  Alternativtexten von Bildern (alt)\n"
     "                4  Meta-Inhalten, die Lesestoff sind (description, keywords,\n"
     "                   author, Titel und Beschreibungen für Open Graph und Twitter, ...)\n"
     "                8  Attributtexten: title, aria-label, placeholder, den Beschriftungen\n"
     "                   von Eingabeknöpfen (value) und dem label von option, optgroup\n"
     "                   und track\n"
     "               16  ohne die Texte in Elementen mit translate=\"no\" oder der\n"
     "                   Klasse notranslate\n"
     "               32  ganze Sätze: die Texte eines Absatzes, Listenpunkts, einer Zelle\n"
     "                   oder Überschrift, die nur Inline-Elemente (a, b, code, em, br,\n"
     "                   img, span, ...) trennen, sind ein Text, jeder Inline-Tag darin\n"
     "                   ein nummerierter Tag (<c1>...</c1>, <br2/>), den eine Übersetzung\n"
     "                   behält, dorthin verschoben, wo er hingehört\n"
     "               3, wenn nicht angegeben.\n"
     "  --web        die Texte, die Webseiten brauchen: --tags 59 (1 + 2 + 8 + 16 + 32).\n"
     "  --text-encoding NAME  die Kodierung der Textdatei (utf-8, windows-1252,\n"
     "               iso-8859-2, ...); wenn nicht angegeben, sagt sie eine\n"
     "               Bytereihenfolge-Markierung, sonst wird die Textdatei in der\n"
     "               Kodierung des Dokuments gelesen.\n"
     "  --lang CODE  die Sprache der geschriebenen Seite (ein BCP-47-Kürzel wie de\n"
     "               oder pt-BR): lang=\"CODE\" in ihrem <html>-Tag, und xml:lang,\n"
     "               wo sie eines hat.\n"
     "\n"
     "Rückgabewert: 0 erledigt, 1 der Befehl ist gescheitert (seine Meldung auf der\n"
     "Standardfehlerausgabe), 2 falscher Aufruf.\n"},
    {"\n"
     "Many pages and the translators' formats (PO and XLIFF 1.2, both UTF-8):\n"
     "  export   A PAGE that is a folder means every .htm and .html page below it.\n"
     "           Each page's template goes to FOLDER/NAME.templ (a page found below\n"
     "           a folder keeps its subfolders), with --format txt (the default) its\n"
     "           text file too. --format po writes one FOLDER/ravelto.po for all\n"
     "           pages: one entry per distinct text, a reference PAGE:N for every\n"
     "           place it stands. --format xliff writes one FOLDER/ravelto.xlf: a\n"
     "           <file> per page, a <trans-unit id=\"N\"> per text. --output FILE\n"
     "           names the file; --source-lang (default en) and --target-lang set\n"
     "           the languages. A missing FOLDER is made, with its parents. The\n"
     "           file tells its MASK (the PO header's X-Ravelto-Tags, a <prop> of\n"
     "           XLIFF's <header>): apply takes it, and refuses another --tags.\n"
     "  apply    Puts the translations into the pages named, or into every page\n"
     "           the file names (by its path, from the folder apply runs in). An\n"
     "           empty msgstr or a fuzzy entry (unless --fuzzy), and a unit without\n"
     "           <target>, leave the text as it is. The format follows the file's\n"
     "           ending (.po, .xlf, .xliff) unless --format names it. Unless\n"
     "           --lang is given, the PO header's Language (pt_BR read as pt-BR)\n"
     "           or XLIFF's target-language is the pages' lang, as --lang sets it.\n"
     "           Apply again as often as you like: a page whose template lies\n"
     "           below the file's folder (where export put it) must keep the\n"
     "           template's markup, and each text takes its translation by its\n"
     "           place; a text that is neither its source nor its translation\n"
     "           (changed in the page since) is kept with a warning, unless\n"
     "           --overwrite.\n"
     "  combine  Fills each template (or every .templ below a folder) with its\n"
     "           page's translations, or its texts where none is given, and writes\n"
     "           the page into DESTFOLDER.\n"
     "  A run writes all of its files or, when one page fails, none. Apply writes\n"
     "  only below the folder it runs in (or a PAGE folder), combine below\n"
     "  DESTFOLDER: a page the file names that is absolute, climbs out with \"..\",\n"
     "  leads out through a symbolic link or has several hard links is refused;\n"
     "  a page outside is written only when the command line names it.\n",
     "\n"
     "Viele Seiten und die Formate der Übersetzer (PO und XLIFF 1.2, beide UTF-8):\n"
     "  export   Eine SEITE, die ein Ordner ist, steht für jede .htm- und .html-Seite\n"
     "           darunter. Die Vorlage jeder Seite kommt nach ORDNER/NAME.templ (eine\n"
     "           unter einem Ordner gefundene Seite behält ihre Unterordner), mit\n"
     "           --format txt (der Vorgabe) auch ihre Textdatei. --format po schreibt\n"
     "           eine ORDNER/ravelto.po für alle Seiten: einen Eintrag je eigenem Text,\n"
     "           eine Referenz SEITE:N für jede Stelle, an der er steht. --format xliff\n"
     "           schreibt eine ORDNER/ravelto.xlf: ein <file> je Seite, eine\n"
     "           <trans-unit id=\"N\"> je Text. --output DATEI nennt die Datei;\n"
     "           --source-lang (Vorgabe en) und --target-lang setzen die Sprachen. Ein\n"
     "           fehlender ORDNER wird angelegt, mit seinen übergeordneten Ordnern. Die\n"
     "           Datei sagt ihre MASKE (X-Ravelto-Tags im Kopf der PO-Datei, ein <prop>\n"
     "           in XLIFFs <header>): apply nimmt sie und lehnt ein anderes --tags ab.\n"
     "  apply    Setzt die Übersetzungen in die genannten Seiten ein, oder in jede\n"
     "           Seite, die die Datei nennt (über ihren Pfad, vom Ordner aus, in dem\n"
     "           apply läuft). Ein leerer msgstr oder ein ungenauer Eintrag (außer mit\n"
     "           --fuzzy) und eine Einheit ohne <target> lassen den Text, wie er ist.\n"
     "           Das Format folgt der Endung der Datei (.po, .xlf, .xliff), außer\n"
     "           --format nennt es. Ohne --lang wird die Language im Kopf der PO-Datei\n"
     "           (pt_BR gelesen als pt-BR) oder XLIFFs target-language das lang der\n"
     "           Seiten, so wie --lang es setzt.\n"
     "           Apply beliebig oft wieder: eine Seite, deren Vorlage unter dem\n"
     "           Ordner der Datei liegt (wohin export sie legte), muss das Markup der\n"
     "           Vorlage behalten, und jeder Text bekommt seine Übersetzung an seiner\n"
     "           Stelle; ein Text, der weder seine Quelle noch seine Übersetzung ist\n"
     "           (seither in der Seite geändert), bleibt mit einer Warnung, außer mit\n"
     "           --overwrite.\n"
     "  combine  Füllt jede Vorlage (oder jede .templ unter einem Ordner) mit den\n"
     "           Übersetzungen ihrer Seite, oder mit ihren Texten, wo keine gegeben\n"
     "           ist, und schreibt die Seite in den ZIELORDNER.\n"
     "  Ein Lauf schreibt alle seine Dateien oder, wenn eine Seite scheitert, keine.\n"
     "  Apply schreibt nur unterhalb des Ordners, in dem es läuft (oder eines\n"
     "  SEITE-Ordners), combine unterhalb des ZIELORDNERs: eine Seite, die die Datei\n"
     "  nennt und die absolut ist, mit \"..\" hinausführt, über eine symbolische\n"
     "  Verknüpfung hinausführt oder mehrere harte Verknüpfungen hat, wird abgelehnt;\n"
     "  eine Seite außerhalb wird nur geschrieben, wenn die Befehlszeile sie nennt.\n"},
    {"       ravelto-cli check [--tags MASK] [--source-lang LANG] [--target-lang LANG]\n"
     "                         [--format text|json] [--checks LIST] [--glossary FILE]\n"
     "                         [--fuzzy] [--export FOLDER] FILE.po|FILE.xlf|PAGE...\n",
     "       ravelto-cli check [--tags MASKE] [--source-lang SPRACHE] [--target-lang SPRACHE]\n"
     "                         [--format text|json] [--checks LISTE] [--glossary DATEI]\n"
     "                         [--fuzzy] [--export ORDNER] DATEI.po|DATEI.xlf|SEITE...\n"},
    {"\n"
     "The translation memory keeps every text that apply and combine translate (off with\n"
     "--no-memory), in $XDG_DATA_HOME/Ravelto/memory.sqlite unless --memory FILE or the\n"
     "environment variable RAVELTO_MEMORY names another file.\n"
     "  memory import  Reads TMX (.tmx), PO (.po: translated entries that are not fuzzy)\n"
     "           and XLIFF (.xlf, .xliff: units with a target); all of a file or nothing.\n"
     "  memory export  Writes every unit as TMX 1.4b.\n"
     "  memory lookup  Prints SCORE, SOURCE and TARGET of each match, best first, a tab\n"
     "           between them: 100 the same text, 99 the same but for case or\n"
     "           punctuation at the ends, below that how near (--min, default 75; at most\n"
     "           --limit, default 5).\n"
     "  memory stats   Prints the units of each pair of languages.\n"
     "  pretranslate   Writes every text of the pages with a match of --min (default 100)\n"
     "           or more into the pages, all pages or none.\n"
     "  export --prefill [--min N]  Fills the PO or XLIFF file from the memory: exact\n"
     "           matches as translated, the best match of N (default 75) or more as fuzzy.\n",
     "\n"
     "Das Übersetzungsgedächtnis behält jeden Text, den apply und combine übersetzen (aus mit\n"
     "--no-memory), in $XDG_DATA_HOME/Ravelto/memory.sqlite, außer --memory DATEI oder die\n"
     "Umgebungsvariable RAVELTO_MEMORY nennt eine andere Datei.\n"
     "  memory import  Liest TMX (.tmx), PO (.po: übersetzte Einträge, die nicht fuzzy sind)\n"
     "           und XLIFF (.xlf, .xliff: Einheiten mit einem target); eine Datei ganz oder gar "
     "nicht.\n"
     "  memory export  Schreibt jede Einheit als TMX 1.4b.\n"
     "  memory lookup  Gibt PUNKTE, QUELLE und ZIEL jedes Treffers aus, den besten zuerst, ein\n"
     "           Tabulator dazwischen: 100 derselbe Text, 99 derselbe bis auf Groß- und\n"
     "           Kleinschreibung oder Satzzeichen an den Enden, darunter wie nah (--min, Vorgabe "
     "75;\n"
     "           höchstens --limit, Vorgabe 5).\n"
     "  memory stats   Gibt die Einheiten jedes Sprachpaars aus.\n"
     "  pretranslate   Schreibt jeden Text der Seiten mit einem Treffer von --min (Vorgabe 100)\n"
     "           oder mehr in die Seiten, alle Seiten oder keine.\n"
     "  export --prefill [--min N]  Füllt die PO- oder XLIFF-Datei aus dem Gedächtnis: genaue\n"
     "           Treffer als übersetzt, den besten Treffer von N (Vorgabe 75) oder mehr als "
     "fuzzy.\n"},
    {"       ravelto-cli export [--tags MASK|--web] [--format txt|po|xliff] [--output FILE]\n"
     "                          [--source-lang LANG] [--target-lang LANG] PAGE... FOLDER\n"
     "       ravelto-cli apply [--tags MASK|--web] [--format po|xliff] [--fuzzy] [--lang CODE]\n"
     "                         [--overwrite] [PAGE...] EXCHANGEFILE\n"
     "       ravelto-cli combine --format po|xliff [--lang CODE] EXCHANGEFILE TEMPLATE...\n"
     "                           DESTFOLDER\n",
     "        ravelto-cli export [--tags MASKE|--web] [--format txt|po|xliff] [--output DATEI]\n"
     "                           [--source-lang SPRACHE] [--target-lang SPRACHE] SEITE... ORDNER\n"
     "        ravelto-cli apply [--tags MASKE|--web] [--format po|xliff] [--fuzzy] [--lang CODE]\n"
     "                          [--overwrite] [SEITE...] AUSTAUSCHDATEI\n"
     "        ravelto-cli combine --format po|xliff [--lang CODE] AUSTAUSCHDATEI VORLAGE...\n"
     "                            ZIELORDNER\n"},
    {"       ravelto-cli memory import [--source-lang LANG] [--target-lang LANG] FILE...\n"
     "       ravelto-cli memory export FILE.tmx\n"
     "       ravelto-cli memory lookup [--min N] [--limit K] --source-lang LANG\n"
     "                                 --target-lang LANG TEXT\n"
     "       ravelto-cli memory stats\n"
     "       ravelto-cli memory sync\n"
     "       ravelto-cli pretranslate [--min N] [--tags MASK] [--source-lang LANG]\n"
     "                                --target-lang LANG PAGE...\n",
     "       ravelto-cli memory import [--source-lang SPRACHE] [--target-lang SPRACHE] DATEI...\n"
     "       ravelto-cli memory export DATEI.tmx\n"
     "       ravelto-cli memory lookup [--min N] [--limit K] --source-lang SPRACHE\n"
     "                                 --target-lang SPRACHE TEXT\n"
     "       ravelto-cli memory stats\n"
     "       ravelto-cli memory sync\n"
     "       ravelto-cli pretranslate [--min N] [--tags MASKE] [--source-lang SPRACHE]\n"
     "                                --target-lang SPRACHE SEITE...\n"},
    {"  memory sync    Pulls what is new on the server and sends what waits, once. A memory\n"
     "           given as --memory postgresql://USER@HOST/DATABASE (or RAVELTO_MEMORY set to\n"
     "           such an address) is a team's on a PostgreSQL server, the local file its\n"
     "           replica; the connection is libpq's (the address, PG* variables,\n"
     "           ~/.pgpass). memory stats then prints the server's units, the replica's and\n"
     "           those queued.\n",
     "  memory sync    Holt, was auf dem Server neu ist, und sendet, was wartet, einmal. Ein\n"
     "           als --memory postgresql://BENUTZER@HOST/DATENBANK (oder RAVELTO_MEMORY mit\n"
     "           einer solchen Adresse) angegebenes Gedächtnis ist das eines Teams auf einem\n"
     "           PostgreSQL-Server, die lokale Datei sein Abbild; die Verbindung ist die von\n"
     "           libpq (die Adresse, PG*-Variablen, ~/.pgpass). memory stats gibt dann die\n"
     "           Einheiten des Servers, die des Abbilds und die wartenden aus.\n"},
    {"(looking for suggestions…)", "(Vorschläge werden gesucht…)"},
    {"(no suggestions)", "(keine Vorschläge)"},
    {"%d of %d pages: %s", "%d von %d Seiten: %s"},
    {"%d of %d texts filled from the memory", "%d von %d Texten aus dem Gedächtnis gefüllt"},
    {"%d units pulled from the team memory, %d sent to it, %d waiting to be sent",
     "%d Einheiten aus dem Team-Gedächtnis geholt, %d dorthin gesendet, %d warten auf das Senden"},
    {"%s (a page path of %s, taken from the folder %s)",
     "%s (ein Seitenpfad aus %s, genommen vom Ordner %s aus)"},
    {"%s and %s", "%s und %s"},
    {"%s and %s cross", "%s und %s überkreuzen sich"},
    {"%s and %s would both be exported to %s", "%s und %s würden beide nach %s exportiert"},
    {"%s changed since the export: %s has no text %d %s of it",
     "%s wurde seit dem Export geändert: %s hat ihren Text %d %s nicht"},
    {"%s changed since the export: at line %d it has %s where its template %s has %s",
     "%s wurde seit dem Export geändert: Zeile %d enthält %s, wo seine Vorlage %s %s enthält"},
    {"%s changed since the export: its text %d %s is not in %s",
     "%s wurde seit dem Export geändert: ihr Text %d %s steht nicht in %s"},
    {"%s changed since the export: its text %d is %s, %s has %s",
     "%s wurde seit dem Export geändert: ihr Text %d ist %s, %s hat %s"},
    {"%s closes before %s opens", "%s schließt, bevor %s öffnet"},
    {"%s given twice", "%s zweimal angegeben"},
    {"%s ended", "%s endete"},
    {"%s ended with status %d", "%s endete mit dem Status %d"},
    {"%s has no <html> tag; its language is not set",
     "%s hat kein <html>-Tag; ihre Sprache wird nicht gesetzt"},
    {"%s has no page for the template %s", "%s hat keine Seite für die Vorlage %s"},
    {"%s has no text %d of %s (%s)", "%s hat den Text %d von %s nicht (%s)"},
    {"%s has no texts of %s", "%s hat keine Texte von %s"},
    {"%s holds no %s file", "%s enthält keine %s-Datei"},
    {"%s holds the texts of --tags %d, not those of --tags %d given; give --tags %d or none",
     "%s enthält die Texte von --tags %d, nicht die des angegebenen --tags %d; geben Sie --tags %d "
     "oder keines an"},
    {"%s holds the texts of --tags %d, the <file> before those of --tags %d",
     "%s enthält die Texte von --tags %d, die <file> davor die von --tags %d"},
    {"%s is missing", "%s fehlt"},
    {"%s is not a journal of this program; remove it if no run of ravelto-cli is writing there",
     "%s ist kein Journal dieses Programms; entfernen Sie es, wenn kein Lauf von ravelto-cli dort "
     "schreibt"},
    {"%s is not in the dictionary", "%s steht nicht im Wörterbuch"},
    {"%s is not in the original", "%s steht nicht im Original"},
    {"%s is read as %s", "%s wird als %s gelesen"},
    {"%s leads through too many symbolic links",
     "%s führt über zu viele symbolische Verknüpfungen"},
    {"%s names no page", "%s nennt keine Seite"},
    {"%s needs --source-lang and --target-lang", "%s braucht --source-lang und --target-lang"},
    {"%s or %s", "%s oder %s"},
    {"%s stands twice", "%s steht zweimal"},
    {"%s takes %s, not %d path", "%s nimmt %s, nicht %d Pfad"},
    {"%s takes %s, not %d paths", "%s nimmt %s, nicht %d Pfade"},
    {"%s takes a language tag such as de or pt-BR", "%s nimmt ein Sprachkürzel wie de oder pt-BR"},
    {"%s takes a value", "%s nimmt einen Wert"},
    {"%s takes no --limit", "%s nimmt kein --limit"},
    {"%s takes no --min or --limit", "%s nimmt kein --min und kein --limit"},
    {"%s takes no --no-memory", "%s nimmt kein --no-memory"},
    {"%s takes no --tags", "%s nimmt kein --tags"},
    {"%s takes no options", "%s nimmt keine Optionen"},
    {"%s was ended by signal %d", "%s wurde durch das Signal %d beendet"},
    {"%s was written only in part; its complete new contents are in %s",
     "Datei %s wurde nur zum Teil geschrieben; ihr vollständiger neuer Inhalt steht in %s"},
    {"%s was written only in part; its complete new contents are in %s, its old ones in %s",
     "Datei %s wurde nur zum Teil geschrieben; ihr vollständiger neuer Inhalt steht in %s, ihr "
     "alter in %s"},
    {"%s, a control character that no page can hold",
     "%s, ein Steuerzeichen, das keine Seite enthalten kann"},
    {"%s, a reference to the control character %s that no page can hold",
     "%s, einen Verweis auf das Steuerzeichen %s, das keine Seite enthalten kann"},
    {"%s: %d fields; a glossary line has two or three (source, target, note)",
     "%s: %d Felder; eine Zeile des Glossars hat zwei oder drei (Quelle, Ziel, Anmerkung)"},
    {"%s: %d of %d texts filled from the memory, %d of them for review",
     "%s: %d von %d Texten aus dem Gedächtnis gefüllt, %d davon zur Durchsicht"},
    {"%s: %d units added, %d known already", "%s: %d Einheiten hinzugefügt, %d schon bekannt"},
    {"%s: %s", "%s: %s"},
    {"%s: %s has no text %d (it has %d); the page changed since the export",
     "%s: %s hat keinen Text %d (sie hat %d); die Seite wurde seit dem Export geändert"},
    {"%s: %s is not UTF-8, and the header names no other charset",
     "%s: %s ist nicht UTF-8, und der Kopf nennt keinen anderen Zeichensatz"},
    {"%s: %s:%d is named by this entry and by %s, which give it other texts",
     "%s: %s:%d wird von diesem Eintrag und von %s genannt, die ihm andere Texte geben"},
    {"%s: a PO file cannot name a page whose path holds a blank; use --format xliff, or rename it",
     "%s: eine PO-Datei kann keine Seite nennen, deren Pfad ein Leerzeichen enthält; nehmen Sie "
     "--format xliff oder benennen Sie die Seite um"},
    {"%s: a language of an entry has no xml:lang",
     "%s: eine Sprache eines Eintrags hat kein xml:lang"},
    {"%s: a quote inside a field that does not begin with one",
     "%s: ein Anführungszeichen in einem Feld, das nicht mit einem beginnt"},
    {"%s: a quoted field is not closed", "%s: ein Feld in Anführungszeichen ist nicht geschlossen"},
    {"%s: a reference of %s names no page", "%s: eine Referenz von %s nennt keine Seite"},
    {"%s: an entry\'s term is empty", "%s: die Benennung eines Eintrags ist leer"},
    {"%s: its language \"%s\" is no language tag such as de or pt-BR; give --lang",
     "%s: seine Sprache „%s“ ist kein Sprachkürzel wie de oder pt-BR; geben Sie --lang an"},
    {"%s: its text %d %s has two translations, in %s, and neither names this place",
     "%s: ihr Text %d %s hat zwei Übersetzungen, in %s, und keine nennt diese Stelle"},
    {"%s: line %d of %s stands for %s, which tells browsers what to do and is no text; the page "
     "keeps its own value",
     "%s: Zeile %d von %s steht an Stelle von %s, das Browsern sagt, was sie tun sollen, und kein "
     "Text ist; die Seite behält ihren eigenen Wert"},
    {"%s: not UTF-8", "%s: kein UTF-8"},
    {"%s: not XML: %s", "%s: kein XML: %s"},
    {"%s: not a PO file", "%s: keine PO-Datei"},
    {"%s: not a TBX file: it has no <text> with a <body>",
     "%s: keine TBX-Datei: sie hat kein <text> mit einem <body>"},
    {"%s: not a TBX file: its root is <%s>, not <martif> or <tbx>",
     "%s: keine TBX-Datei: ihre Wurzel ist <%s>, nicht <martif> oder <tbx>"},
    {"%s: text %d %s is neither its source %s nor the translation %s of %s: it was changed in "
     "the page and is kept (apply --overwrite takes the translation)",
     "%s: Text %d %s ist weder seine Quelle %s noch die Übersetzung %s aus %s: er wurde in der "
     "Seite geändert und bleibt (apply --overwrite übernimmt die Übersetzung)"},
    {"%s: text %d in %s stands in %s, which tells browsers what to do and is no text; the page "
     "keeps its own value",
     "%s: Text %d in %s steht in %s, das Browsern sagt, was sie tun sollen, und kein Text ist; die "
     "Seite behält ihren eigenen Wert"},
    {"%s: text %d stands in %s, which tells browsers what to do and is no text; line %d of %s is "
     "written there as it stands: check that it is the page's own value",
     "%s: Text %d steht in %s, das Browsern sagt, was sie tun sollen, und kein Text ist; Zeile %d "
     "von %s wird dort so geschrieben, wie sie ist: prüfen Sie, ob es der eigene Wert der Seite "
     "ist"},
    {"%s: text %d stands in %s, which tells browsers what to do and is no text; the page's own "
     "value is written, not its translation",
     "%s: Text %d steht in %s, das Browsern sagt, was sie tun sollen, und kein Text ist; "
     "geschrieben wird der eigene Wert der Seite, nicht seine Übersetzung"},
    {"%s: text after the closing quote of a field",
     "%s: Text nach dem schließenden Anführungszeichen eines Feldes"},
    {"%s: the X-Ravelto-Tags %s of its header is no kinds of text (0 to 255)",
     "%s: das X-Ravelto-Tags %s ihres Kopfes ist keine Textart (0 bis 255)"},
    {"%s: the charset %s of its header is not known",
     "%s: der Zeichensatz %s ihres Kopfes ist unbekannt"},
    {"%s: the memory reads TMX (.tmx), PO (.po) and XLIFF (.xlf, .xliff) files",
     "%s: das Gedächtnis liest TMX- (.tmx), PO- (.po) und XLIFF-Dateien (.xlf, .xliff)"},
    {"%s: the msgstr of %s holds %s", "%s: der msgstr von %s enthält %s"},
    {"%s: the page %s %s; apply writes such a page only when the command line names it",
     "%s: die Seite %s %s; apply schreibt eine solche Seite nur, wenn die Befehlszeile sie nennt"},
    {"%s: the page %s (the template %s) would be written to %s, which %s; combine writes only "
     "below the folder it is given",
     "%s: die Seite %s (die Vorlage %s) würde nach %s geschrieben; dieser Pfad %s; combine "
     "schreibt nur unterhalb des Ordners, den es bekommt"},
    {"%s: the page %s, outside %s; apply writes such a page only when the command line names it "
     "itself",
     "%s: die Seite %s, außerhalb von %s; apply schreibt eine solche Seite nur, wenn die "
     "Befehlszeile selbst sie nennt"},
    {"%s: the source term is empty", "%s: die Benennung der Quelle ist leer"},
    {"%s: wrong number of arguments", "%s: falsche Zahl von Argumenten"},
    {"%s:%d: %s", "%s:%d: %s"},
    {"%s:%d: %s has text %d twice", "%s:%d: %s hat den Text %d zweimal"},
    {"%s:%d: a NUL byte, which no text can hold",
     "%s:%d: ein NUL-Byte, das kein Text enthalten kann"},
    {"%s:%d: the escape \"%s\" stands for NUL, which no text can hold",
     "%s:%d: das Escape „%s“ steht für NUL, das kein Text enthalten kann"},
    {"%s:%d: the text holds %s", "%s:%d: der Text enthält %s"},
    {"%s; the files put into place so far stay, and the next run over these pages puts the others "
     "into place (%s)",
     "%s; die bisher an ihren Platz gesetzten Dateien bleiben, und der nächste Lauf über diese "
     "Seiten setzt die anderen an ihren Platz (%s)"},
    {"&%s; is no character", "&%s; ist kein Zeichen"},
    {"--format of check takes text or json", "--format von check nimmt text oder json"},
    {"--lang given twice", "--lang zweimal angegeben"},
    {"--lang takes a language tag such as de or pt-BR",
     "--lang nimmt ein Sprachkürzel wie de oder pt-BR"},
    {"--limit takes 1 to 1000, once", "--limit nimmt 1 bis 1000, einmal"},
    {"--memory and --no-memory exclude each other",
     "--memory und --no-memory schließen einander aus"},
    {"--memory takes the memory's file, once",
     "--memory nimmt die Datei des Gedächtnisses, einmal"},
    {"--min goes with --prefill", "--min gehört zu --prefill"},
    {"--min takes 30 to 100, once", "--min nimmt 30 bis 100, einmal"},
    {"--prefill goes with export --format po or xliff",
     "--prefill gehört zu export --format po oder xliff"},
    {"--prefill needs the memory, which --no-memory leaves out",
     "--prefill braucht das Gedächtnis, das --no-memory weglässt"},
    {"--tags given twice", "--tags zweimal angegeben"},
    {"--tags takes 0 to 255", "--tags nimmt 0 bis 255"},
    {"--text-encoding given twice", "--text-encoding zweimal angegeben"},
    {"--text-encoding takes the name of an encoding",
     "--text-encoding nimmt den Namen einer Kodierung"},
    {"; skipped: %d with an empty source, %d without the pair of languages",
     "; übersprungen: %d mit leerer Quelle, %d ohne das Sprachpaar"},
    {"<%s> inside <%s> is nested deeper than %d levels",
     "<%s> in <%s> ist tiefer als %d Ebenen verschachtelt"},
    {"<%s> is nested deeper than %d levels", "<%s> ist tiefer als %d Ebenen verschachtelt"},
    {"<ph ctype=\"%s\"> holds \"%s\", which is no reference to a character that XML cannot hold",
     "<ph ctype=\"%s\"> enthält „%s“, das kein Verweis auf ein Zeichen ist, das XML nicht "
     "enthalten kann"},
    {"<trans-unit id=\"%s\"> of %s: its <%s> is not UTF-8",
     "<trans-unit id=\"%s\"> von %s: sein <%s> ist nicht UTF-8"},
    {"<trans-unit id=\"%s\"> of %s: its <target> holds %s",
     "<trans-unit id=\"%s\"> von %s: sein <target> enthält %s"},
    {"DOCUMENT FOLDER", "DOKUMENT ORDNER"},
    {"DOCUMENT TEXTFILE", "DOKUMENT TEXTDATEI"},
    {"TEXTFILE TEMPLATE DESTINATION", "TEXTDATEI VORLAGE ZIEL"},
    {"The PostgreSQL server of the team's memory, such as "
     "postgresql://host/database?sslmode=require; empty for none. Its password goes in ~/.pgpass "
     "or PGPASSWORD, never here. Where RAVELTO_MEMORY is set, that memory is used instead.",
     "Der PostgreSQL-Server des Team-Gedächtnisses, etwa "
     "postgresql://host/datenbank?sslmode=require; "
     "leer für keinen. Sein Passwort gehört in ~/.pgpass oder PGPASSWORD, nie hierher. Wo "
     "RAVELTO_MEMORY gesetzt ist, wird stattdessen dieses Gedächtnis benutzt."},
    {"Usage: ravelto-cli export [--tags MASK|--web] DOCUMENT FOLDER\n"
     "       ravelto-cli combine [--text-encoding NAME] [--lang CODE] TEXTFILE TEMPLATE\n"
     "                           DESTINATION\n"
     "       ravelto-cli apply [--tags MASK|--web] [--text-encoding NAME] [--lang CODE]\n"
     "                         DOCUMENT TEXTFILE\n"
     "       ravelto-cli --help | --version\n",
     "Aufruf: ravelto-cli export [--tags MASKE|--web] DOKUMENT ORDNER\n"
     "        ravelto-cli combine [--text-encoding NAME] [--lang CODE] TEXTDATEI VORLAGE\n"
     "                            ZIEL\n"
     "        ravelto-cli apply [--tags MASKE|--web] [--text-encoding NAME] [--lang CODE]\n"
     "                          DOKUMENT TEXTDATEI\n"
     "        ravelto-cli --help | --version\n"},
    {"a <tuv> without xml:lang", "ein <tuv> ohne xml:lang"},
    {"a check warns:", "eine Prüfung warnt:"},
    {"a meta tag", "einem Meta-Tag"},
    {"a wrong call of the many-page or PO/XLIFF forms",
     "ein falscher Aufruf der Formen für viele Seiten oder PO/XLIFF"},
    {"another run is writing files below %s (its journal %s); try again when it has ended",
     "ein anderer Lauf schreibt Dateien unterhalb von %s (sein Journal %s); versuchen Sie es "
     "wieder, wenn er beendet ist"},
    {"cannot create the file %s", "Datei %s kann nicht erstellt werden"},
    {"cannot create the folder %s: %s", "der Ordner %s kann nicht erstellt werden: %s"},
    {"cannot finish the run that was killed before it ended (%s): %s",
     "der Lauf, der vor seinem Ende abgebrochen wurde, kann nicht zu Ende geführt werden (%s): %s"},
    {"cannot open the file %s", "Datei %s kann nicht geöffnet werden"},
    {"cannot read %s, the journal of a run killed before it ended: %s",
     "%s, das Journal eines Laufs, der vor seinem Ende abgebrochen wurde, kann nicht gelesen "
     "werden: %s"},
    {"cannot read %s: %s", "%s kann nicht gelesen werden: %s"},
    {"cannot read the mode file %s", "die Modusdatei %s kann nicht gelesen werden"},
    {"cannot rename %s to %s: %s", "%s kann nicht in %s umbenannt werden: %s"},
    {"cannot start %s: %s", "%s kann nicht gestartet werden: %s"},
    {"cannot tell the folder this runs in: %s",
     "der Ordner, in dem das Programm läuft, ist nicht zu ermitteln: %s"},
    {"cannot write %s, the journal of this run",
     "%s, das Journal dieses Laufs, kann nicht geschrieben werden"},
    {"cannot write %s, the journal of this run (%s)",
     "%s, das Journal dieses Laufs, kann nicht geschrieben werden (%s)"},
    {"cannot write the run's journal %s: %s",
     "das Journal %s des Laufs kann nicht geschrieben werden: %s"},
    {"changed since the load", "seit dem Laden geändert"},
    {"check of a page needs --export FOLDER, the folder its export wrote its texts to",
     "die Prüfung einer Seite braucht --export ORDNER, den Ordner, in den ihr Export ihre Texte "
     "schrieb"},
    {"check takes one or more files", "check nimmt eine oder mehrere Dateien"},
    {"climbs out of %s with \"..\"", "führt mit „..“ aus %s hinaus"},
    {"combine takes no --tags", "combine nimmt kein --tags"},
    {"expected <file> with an original attribute", "<file> mit einem original-Attribut erwartet"},
    {"expected <source> in <trans-unit id=\"%s\">", "<source> in <trans-unit id=\"%s\"> erwartet"},
    {"expected a text's number (1, 2, ...) as the id of <trans-unit>, found \"%s\"",
     "als id von <trans-unit> die Nummer eines Textes (1, 2, ...) erwartet, „%s“ gefunden"},
    {"expected an <xliff> element", "ein <xliff>-Element erwartet"},
    {"export --prefill needs --target-lang", "export --prefill braucht --target-lang"},
    {"export takes no --lang", "export nimmt kein --lang"},
    {"export takes no --text-encoding", "export nimmt kein --text-encoding"},
    {"finished a run that was killed before it ended (%s): %d file put into place",
     "einen Lauf zu Ende geführt, der vor seinem Ende abgebrochen wurde (%s): %d Datei an ihren "
     "Platz gesetzt"},
    {"finished a run that was killed before it ended (%s): %d files put into place",
     "einen Lauf zu Ende geführt, der vor seinem Ende abgebrochen wurde (%s): %d Dateien an ihren "
     "Platz gesetzt"},
    {"from the memory", "aus dem Speicher"},
    {"from the memory, the translation of %s", "aus dem Speicher, die Übersetzung von %s"},
    {"holds a control character", "enthält ein Steuerzeichen"},
    {"is a file with %d hard links, not all of them in %s, so it is a file outside as well",
     "ist eine Datei mit %d harten Verknüpfungen, nicht alle davon in %s, also auch eine Datei "
     "außerhalb"},
    {"is an absolute path, outside %s", "ist ein absoluter Pfad, außerhalb von %s"},
    {"leads through a symbolic link to %s", "führt über eine symbolische Verknüpfung zu %s"},
    {"leads through a symbolic link to %s, outside %s",
     "führt über eine symbolische Verknüpfung zu %s, außerhalb von %s"},
    {"leads through too many symbolic links", "führt über zu viele symbolische Verknüpfungen"},
    {"line %d of the text file %s does not read <%d>...</>",
     "Zeile %d der Textdatei %s lautet nicht <%d>...</>"},
    {"match %d: its numbers are changed to those of the text (the unit holds %s)",
     "Treffer %d: seine Zahlen sind in die des Textes geändert (die Einheit enthält %s)"},
    {"memory sync needs a team's memory (--memory postgresql://...)",
     "memory sync braucht ein Team-Gedächtnis (--memory postgresql://...)"},
    {"memory takes import, export, lookup, stats or sync",
     "memory nimmt import, export, lookup, stats oder sync"},
    {"no TMX file: it has no root element", "keine TMX-Datei: sie hat kein Wurzelelement"},
    {"no TMX file: its root element is <%s>", "keine TMX-Datei: ihr Wurzelelement ist <%s>"},
    {"no XLIFF file: it has no root element", "keine XLIFF-Datei: sie hat kein Wurzelelement"},
    {"no XLIFF file: its root element is <%s>", "keine XLIFF-Datei: ihr Wurzelelement ist <%s>"},
    {"no command given", "kein Befehl angegeben"},
    {"no dictionary for %s: install %s", "kein Wörterbuch für %s: %s installieren"},
    {"no random numbers: %s", "keine Zufallszahlen: %s"},
    {"not a PO file", "keine PO-Datei"},
    {"no answer within %d seconds", "keine Antwort binnen %d Sekunden"},
    {"no machine translation from %s to %s is installed",
     "keine maschinelle Übersetzung von %s nach %s ist installiert"},
    {"no machine translation from %s to %s is installed; the package %s adds it",
     "keine maschinelle Übersetzung von %s nach %s ist installiert; das Paket %s fügt sie hinzu"},
    {"--mt goes with --prefill", "--mt gehört zu --prefill"},
    {"%s: %d of %d texts with a machine translation, for review",
     "%s: %d von %d Texten mit maschineller Übersetzung, zur Durchsicht"},
    {"  export --prefill --mt  Fills what the memory does not by machine translation\n"
     "           (an installed Apertium pair such as apertium-eng-spa), as fuzzy.\n",
     "  export --prefill --mt  Füllt, was das Gedächtnis nicht füllt, maschinell übersetzt\n"
     "           (ein installiertes Apertium-Paar wie apertium-eng-spa), als fuzzy.\n"},
    {"not enough memory", "nicht genug Speicher"},
    {"not enough memory to read %s", "nicht genug Speicher, um %s zu lesen"},
    {"not well-formed XML: %s", "kein wohlgeformtes XML: %s"},
    {"only PO files in UTF-8 are read into the memory",
     "nur PO-Dateien in UTF-8 werden ins Gedächtnis gelesen"},
    {"state: changed since the load, from the memory, a check warns",
     "Stand: seit dem Laden geändert, aus dem Speicher, eine Prüfung warnt"},
    {"team memory does not answer: the local replica is used",
     "Team-Gedächtnis antwortet nicht: das lokale Abbild wird benutzt"},
    {"team memory not reachable: the local replica is used",
     "Team-Gedächtnis nicht erreichbar: das lokale Abbild wird benutzt"},
    {"team memory reachable again", "Team-Gedächtnis wieder erreichbar"},
    {"team memory refuses the connection: the local replica is used",
     "Team-Gedächtnis verweigert die Verbindung: das lokale Abbild wird benutzt"},
    {"text %d: %s", "Text %d: %s"},
    {"the < at character %d begins no tag (a < of the text is written &lt;)",
     "das < an Zeichen %d beginnt kein Tag (ein < des Textes wird &lt; geschrieben)"},
    {"the URL %s of the original is missing or changed",
     "die URL %s des Originals fehlt oder ist verändert"},
    {"the address %s holds a password, which Ravelto does not keep in its settings: put the "
     "password in ~/.pgpass or PGPASSWORD and the address without it here",
     "die Adresse %s enthält ein Passwort, das Ravelto nicht in seinen Einstellungen aufbewahrt: "
     "schreiben Sie das Passwort in ~/.pgpass oder PGPASSWORD und die Adresse ohne es hierher"},
    {"the brackets %s do not match", "die Klammern %s passen nicht zueinander"},
    {"the e-mail address %s of the original is missing or changed",
     "die E-Mail-Adresse %s des Originals fehlt oder ist verändert"},
    {"the file %s is no memory of Ravelto or is damaged",
     "die Datei %s ist kein Gedächtnis von Ravelto oder ist beschädigt"},
    {"the answer of %s was cut short", "die Antwort von %s brach ab"},
    {"the file %s is not encoded in %s", "Datei %s ist nicht in %s kodiert"},
    {"the file %s was no memory of Ravelto or was damaged: it is kept as %s, and a new memory is "
     "begun",
     "die Datei %s war kein Gedächtnis von Ravelto oder war beschädigt: sie bleibt als %s "
     "erhalten, und ein neues Gedächtnis wird begonnen"},
    {"the file does not parse", "die Datei lässt sich nicht lesen"},
    {"the folder %s", "dem Ordner %s"},
    {"the kinds of text \"%s\" of %s are no number from 0 to 255",
     "die Textarten „%s“ von %s sind keine Zahl von 0 bis 255"},
    {"the list index exceeds its maximum (%d)",
     "Der Index der Liste überschreitet das Maximum (%d)"},
    {"the number %s is not in the original", "die Zahl %s steht nicht im Original"},
    {"the number %s of the original is missing", "die Zahl %s des Originals fehlt"},
    {"the original begins with a blank the translation does not have",
     "das Original beginnt mit einem Leerraum, den die Übersetzung nicht hat"},
    {"the original ends with %s, the translation does not",
     "das Original endet mit %s, die Übersetzung nicht"},
    {"the original ends with a blank the translation does not have",
     "das Original endet mit einem Leerraum, den die Übersetzung nicht hat"},
    {"the quotation marks do not match", "die Anführungszeichen passen nicht zueinander"},
    {"the spelling dictionary %s cannot be read: %s",
     "das Wörterbuch %s kann nicht gelesen werden: %s"},
    {"the memory %s cannot be made: %s", "das Gedächtnis %s kann nicht angelegt werden: %s"},
    {"the memory %s cannot be opened: %s", "das Gedächtnis %s kann nicht geöffnet werden: %s"},
    {"the memory %s cannot be written: it cannot be the replica of a team's memory",
     "das Gedächtnis %s kann nicht geschrieben werden: es kann kein Abbild eines "
     "Team-Gedächtnisses sein"},
    {"the memory %s cannot be written: it is used for lookups, but new translations are not kept",
     "das Gedächtnis %s kann nicht geschrieben werden: es wird zum Nachschlagen benutzt, aber neue "
     "Übersetzungen werden nicht behalten"},
    {"the memory %s cannot be written: nothing of %s is kept",
     "das Gedächtnis %s kann nicht geschrieben werden: nichts von %s wird behalten"},
    {"the memory %s was made by a newer version of Ravelto (its version %d; this one knows %d): it "
     "is left as it is",
     "das Gedächtnis %s wurde von einer neueren Version von Ravelto angelegt (seine Version %d; "
     "diese kennt %d): es bleibt, wie es ist"},
    {"the memory cannot be read: %s", "das Gedächtnis kann nicht gelesen werden: %s"},
    {"the memory cannot be written: %s", "das Gedächtnis kann nicht geschrieben werden: %s"},
    {"the machine translation %s stopped twice and is switched off: %s",
     "die maschinelle Übersetzung %s ist zweimal abgebrochen und nun abgeschaltet: %s"},
    {"the machine translation was withdrawn", "die maschinelle Übersetzung wurde zurückgezogen"},
    {"the mode file %s holds %s, which this program does not run",
     "die Modusdatei %s enthält %s, was dieses Programm nicht ausführt"},
    {"the mode file %s holds no command", "die Modusdatei %s enthält keinen Befehl"},
    {"the target-language \"%s\" of %s is not the \"%s\" of the <file> before",
     "die target-language „%s“ von %s ist nicht die „%s“ der <file> davor"},
    {"the team memory %s cannot be used: %s",
     "das Team-Gedächtnis %s kann nicht benutzt werden: %s"},
    {"the team memory %s does not answer: the local replica is used, and its new units are sent "
     "when the server is back",
     "das Team-Gedächtnis %s antwortet nicht: das lokale Abbild wird benutzt, und seine neuen "
     "Einheiten werden gesendet, sobald der Server zurück ist"},
    {"the team memory %s is not reachable (%s): the local replica is used, and its new units are "
     "sent when the server is back",
     "das Team-Gedächtnis %s ist nicht erreichbar (%s): das lokale Abbild wird benutzt, und seine "
     "neuen Einheiten werden gesendet, sobald der Server zurück ist"},
    {"the team memory %s is reachable again", "das Team-Gedächtnis %s ist wieder erreichbar"},
    {"the team memory %s refuses the connection: %s",
     "das Team-Gedächtnis %s verweigert die Verbindung: %s"},
    {"the team memory %s was made by a newer version of Ravelto (its version %d; this one knows "
     "%d): it is left as it is",
     "das Team-Gedächtnis %s wurde von einer neueren Version von Ravelto angelegt (seine Version "
     "%d; "
     "diese kennt %d): es bleibt, wie es ist"},
    {"the team memory's server is an address such as postgresql://host/database, not %s",
     "der Server des Team-Gedächtnisses ist eine Adresse wie postgresql://host/datenbank, nicht "
     "%s"},
    {"the template %s may belong to %s or %s; give the folder the templates were exported to, so "
     "that their names tell",
     "die Vorlage %s kann zu %s oder zu %s gehören; geben Sie den Ordner an, in den die Vorlagen "
     "exportiert wurden, damit ihre Namen es sagen"},
    {"the term %s is not translated as %s", "der Begriff %s ist nicht als %s übersetzt"},
    {"the text file %s has %d line(s), but the page has %d text(s)",
     "die Textdatei %s hat %d Zeile(n), die Seite aber %d Text(e)"},
    {"the translation begins with a blank the original does not have",
     "die Übersetzung beginnt mit einem Leerraum, den das Original nicht hat"},
    {"the translation ends with %s, the original does not",
     "die Übersetzung endet mit %s, das Original nicht"},
    {"the translation ends with a blank the original does not have",
     "die Übersetzung endet mit einem Leerraum, den das Original nicht hat"},
    {"the translation is the original unchanged", "die Übersetzung ist das unveränderte Original"},
    {"the word %s stands twice in a row", "das Wort %s steht zweimal hintereinander"},
    {"the dictionary for %s cannot be read", "das Wörterbuch für %s kann nicht gelesen werden"},
    {"there is no spelling dictionary for %s; the Debian package %s gives it",
     "es gibt kein Wörterbuch für %s; das Debian-Paket %s bringt es mit"},
    {"the translations are not kept in the memory: %s",
     "die Übersetzungen werden nicht im Gedächtnis behalten: %s"},
    {"this command needs %s, which cannot be started: %s",
     "dieser Befehl braucht %s, das sich nicht starten lässt: %s"},
    {"this command needs %s, which is missing", "dieser Befehl braucht %s, das fehlt"},
    {"this command needs the rest of ravelto-cli, which cannot be found: %s",
     "dieser Befehl braucht den Rest von ravelto-cli, der sich nicht finden lässt: %s"},
    {"two templates would both be combined into %s",
     "zwei Vorlagen würden beide zu %s zusammengefügt"},
    {"undid a run that was killed before it ended (%s): %d staged file removed",
     "einen Lauf rückgängig gemacht, der vor seinem Ende abgebrochen wurde (%s): %d vorbereitete "
     "Datei entfernt"},
    {"undid a run that was killed before it ended (%s): %d staged files removed",
     "einen Lauf rückgängig gemacht, der vor seinem Ende abgebrochen wurde (%s): %d vorbereitete "
     "Dateien entfernt"},
    {"unknown check %s", "unbekannte Prüfung %s"},
    {"unknown command %s", "unbekannter Befehl %s"},
    {"unknown command memory %s", "unbekannter Befehl memory %s"},
    {"unknown encoding %s", "unbekannte Kodierung %s"},
    {"unknown option %s", "unbekannte Option %s"},
    // The glossary: its commands, its storage and its dialogs in the window.
    {"       ravelto-cli glossary import [--source-lang LANG] [--target-lang LANG] FILE...\n"
     "       ravelto-cli glossary export [--source-lang LANG] [--target-lang LANG] FILE.csv\n"
     "       ravelto-cli glossary list [--source-lang LANG] [--target-lang LANG]\n",
     "       ravelto-cli glossary import [--source-lang SPRACHE] [--target-lang SPRACHE] DATEI...\n"
     "       ravelto-cli glossary export [--source-lang SPRACHE] [--target-lang SPRACHE] "
     "DATEI.csv\n"
     "       ravelto-cli glossary list [--source-lang SPRACHE] [--target-lang SPRACHE]\n"},
    {"\n"
     "The glossary is kept in the memory's file (--memory FILE), its terms per pair of\n"
     "languages; the window shows those of a row and check warns where one is not\n"
     "translated as the glossary says.\n"
     "  glossary import  Reads TBX (.tbx), TSV (.tsv, .tab) and CSV files of two or\n"
     "           three columns (source, target, note); all of a file or nothing. A\n"
     "           TBX file names its languages; a CSV file may in its first line\n"
     "           (en,de), else --target-lang does (the source is en unless given).\n"
     "  glossary export  Writes the terms of the pair as CSV (source,target,note).\n"
     "  glossary list    Prints SOURCE, TARGET and NOTE of each term, a tab between.\n",
     "\n"
     "Das Glossar steht in der Datei des Gedächtnisses (--memory DATEI), seine Begriffe\n"
     "je Sprachpaar; das Fenster zeigt die einer Zeile, und check warnt, wo einer nicht\n"
     "so übersetzt ist, wie das Glossar sagt.\n"
     "  glossary import  Liest TBX- (.tbx), TSV- (.tsv, .tab) und CSV-Dateien mit zwei\n"
     "           oder drei Spalten (Quelle, Ziel, Notiz); eine Datei ganz oder gar nicht.\n"
     "           Eine TBX-Datei nennt ihre Sprachen; eine CSV-Datei kann es in ihrer\n"
     "           ersten Zeile (en,de), sonst tut es --target-lang (die Quelle ist en,\n"
     "           wenn nicht angegeben).\n"
     "  glossary export  Schreibt die Begriffe des Paars als CSV (source,target,note).\n"
     "  glossary list    Gibt QUELLE, ZIEL und NOTIZ jedes Begriffs aus, durch Tabs\n"
     "           getrennt.\n"},
    {"           Without --glossary, terms takes the glossary the memory's file keeps\n"
     "           for the pair (--memory FILE or RAVELTO_MEMORY; none with --no-memory).\n",
     "           Ohne --glossary nimmt terms das Glossar, das die Datei des Gedächtnisses\n"
     "           für das Paar hält (--memory DATEI oder RAVELTO_MEMORY; keins mit\n"
     "           --no-memory).\n"},
    {"%s: %d terms added, %d known already (%s to %s)",
     "%s: %d Begriffe hinzugefügt, %d schon bekannt (%s nach %s)"},
    {"%s: %d terms of %s to %s written", "%s: %d Begriffe von %s nach %s geschrieben"},
    {"&Add...", "&Hinzufügen..."},
    {"&Change...", "&Ändern..."},
    {"&Import glossary...", "Glossar &importieren..."},
    {"&Import...", "&Importieren..."},
    {"&Note:", "&Notiz:"},
    {"&Remove", "&Entfernen"},
    {"&Source term:", "&Quellbegriff:"},
    {"; skipped: %d without a translation", "; übergangen: %d ohne Übersetzung"},
    {"Add a term to the glossary", "Einen Begriff ins Glossar aufnehmen"},
    {"All files (*)", "Alle Dateien (*)"},
    {"C&lose", "Sch&ließen"},
    {"Change the glossary term", "Den Glossarbegriff ändern"},
    {"Glossaries (*.tbx *.csv *.tsv *.tab)", "Glossare (*.tbx *.csv *.tsv *.tab)"},
    {"Glossary (Ctrl+G: add)", "Glossar (Strg+G: aufnehmen)"},
    {"Glossary from %s to %s", "Glossar von %s nach %s"},
    {"Import a glossary", "Ein Glossar importieren"},
    {"Note", "Notiz"},
    {"Source term", "Quellbegriff"},
    {"T&ranslation:", "Ü&bersetzung:"},
    {"Translation", "Übersetzung"},
    {"a glossary term needs its source term", "ein Glossarbegriff braucht seinen Quellbegriff"},
    {"a glossary term needs its translation", "ein Glossarbegriff braucht seine Übersetzung"},
    {"glossary takes import, export or list", "glossary nimmt import, export oder list"},
    {"no memory is open: the glossary is kept in the memory's file",
     "kein Gedächtnis ist geöffnet: das Glossar steht in der Datei des Gedächtnisses"},
    {"the glossary %s names no target language: give it (--target-lang)",
     "das Glossar %s nennt keine Zielsprache: geben Sie sie an (--target-lang)"},
    {"the glossary has no terms of that pair of languages",
     "das Glossar hat keine Begriffe dieses Sprachpaars"},
    {"the glossary has terms of %d pairs of languages: name one with --source-lang and "
     "--target-lang",
     "das Glossar hat Begriffe von %d Sprachpaaren: nennen Sie eines mit --source-lang und "
     "--target-lang"},
    {"the glossary of the memory is not used: %s",
     "das Glossar des Gedächtnisses wird nicht verwendet: %s"},
    {"the glossary term is no longer there", "der Glossarbegriff ist nicht mehr da"},
    {"the memory %s cannot be written: the glossary cannot be changed",
     "das Gedächtnis %s kann nicht geschrieben werden: das Glossar kann nicht geändert werden"},
    {"unknown command glossary %s", "unbekannter Befehl glossary %s"},
};

} // namespace

// Takes effect for messages composed afterwards, on every thread; a string that Say has returned
// before stays in its old language, so a window or log that shows such strings has to ask for them
// again to change. Switching back and forth costs nothing more than the store: the index of German
// formats is neither built nor dropped here, and pointers obtained from GermanFormat stay valid.
// The value is taken as given; the environment is not consulted, and a later call simply replaces
// an earlier one.
void SetMessageLanguage(MessageLanguage language) {
    // The store has the default, sequentially consistent order, so a thread that sees the new
    // language also sees what the setting thread wrote before it. A Say on another thread that has
    // already read the old value finishes its message in that language; no message mixes the two,
    // because Say reads the language once for each message.
    current.store(language);
}

// Gives the language that Say would choose at this moment. It is a snapshot: another thread may
// set a different language right after the call, so two messages that must agree cannot rely on
// one earlier answer. Before the first SetMessageLanguage the answer is English even under
// LANG=de_DE.UTF-8, because the locale variables count only once somebody has passed their
// language on. A caller that switches the language for a while can keep this value and give it
// back to SetMessageLanguage later.
MessageLanguage CurrentMessageLanguage() {
    // An atomic load that returns a copy, so the caller holds a plain value and no reference to
    // the shared state. It pairs with the store in SetMessageLanguage; reading and storing in two
    // calls is not one atomic step, so a change made by another thread in between would be
    // overwritten.
    return current.load();
}

// Works out the language the user's locale asks for and returns it, leaving the current language
// alone. The first of the three variables that is set and not empty decides by itself, whether or
// not its language is one the messages exist in. With LC_ALL unset, LC_MESSAGES=fr_FR.UTF-8 and
// LANG=de_DE.UTF-8 the answer is therefore English: French has no messages here, and LANG is not
// asked any more. The setlocale state of the C library plays no part, so the function works the
// same before and after a call of setlocale.
MessageLanguage MessageLanguageFromEnvironment() {
    // The order of the names is their precedence, the usual one of POSIX: LC_ALL overrides
    // everything, LC_MESSAGES speaks for messages alone, LANG is the general default. Keep it when
    // changing the list. With LC_ALL=C and LANG=de_DE.UTF-8 the loop stops at LC_ALL and gives
    // English, which a script counts on when it sets LC_ALL=C to get untranslated output; with
    // LANG in front, the same call would give German.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // The pointer leads into the environment of the process: it is not to be freed, and a
        // later setenv, putenv or unsetenv may make it invalid. It is used only within this pass
        // of the loop, and what the function returns holds no part of it. As with any use of
        // getenv, no other thread may change the environment meanwhile, so this belongs in the
        // start of the program, before threads that might do so.
        const char* value = std::getenv(name);
        // An empty variable counts like one that is not set, and the search goes on to the next
        // name: LC_ALL="" with LC_MESSAGES unset and LANG=de_AT.UTF-8 gives German. Without the
        // second test, the empty LC_ALL would be taken as a locale that is not German and would
        // end the search with English. The null test has to stand first, because getenv returns
        // null for an unset variable and the second test reads through the pointer.
        if (!value || !*value)
            continue;
        // A view over the variable's own characters, so nothing is copied and the tests below can
        // use lengths instead of counting up to the terminating zero. The check above has to come
        // before it, since a string_view must not be made from a null pointer. From that check it
        // also follows that the view holds at least one character, though not that it holds two.
        const std::string_view locale(value);
        // German is the language code de, either alone or followed by a territory, an encoding or
        // a modifier: de, de_CH, de.UTF-8 and de@euro all match. The character after the code is
        // tested so that a longer code beginning with the same letters does not pass: in deu the
        // third character is u, which gives English. The comparison minds case, so DE_de is not
        // German. A one-letter value is no problem for substr, which returns what there is, and
        // "d" differs from "de". Index 2 is read only when the prefix matched and the size is not
        // 2, hence at least 3.
        const bool isGerman =
            locale.substr(0, 2) == "de" &&
            (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
        // Returns from inside the loop, which is what makes the first variable with a value final.
        // English here means both that the locale is English and that it is some other language or
        // C or POSIX, so the result cannot tell a caller which of these it was. Another language
        // of messages would need its own test before this line, or its users would still end up
        // with English.
        return isGerman ? MessageLanguage::German : MessageLanguage::English;
    }
    // Reached only when all three variables are unset or empty, as happens in a service or a cron
    // job started with a bare environment. The answer agrees with the initial value of the current
    // language, so passing it on to SetMessageLanguage at the start changes nothing in that case.
    return MessageLanguage::English;
}

namespace {

// Built once, at the first message; the table may list its formats in any
// order, so that messages are added where they belong.
const std::unordered_map<std::string_view, const char*>& GermanTable() {
    // A static inside the function is built by the first call; should several threads arrive
    // together, one builds it and the others wait. The keys are views and the values pointers into
    // the string literals of the table, which last as long as the program, so no text is copied; a
    // row made from a temporary string would leave both dangling. Adjacent literals of a long help
    // text join to one key, line breaks and indentation included. If two rows have the same key,
    // the map keeps one of them, and GermanTableListsAFormatTwice notices the difference in size.
    static const std::unordered_map<std::string_view, const char*> table(std::begin(german),
                                                                         std::end(german));
    // Hands out a reference to const, so callers share the one map and cannot add to it. After its
    // construction nothing changes it any more, which is why several threads may search it at once
    // without a lock. Code that wanted to add rows at run time would break that and would need a
    // lock around every lookup as well.
    return table;
}

} // namespace

// Finds the German format for an English one, whatever the current language is; the choice of
// language lies with Say. The argument must be the format as written in the table, before any
// placeholder is filled: "%s is missing" gives "%s fehlt", while "a.po is missing" gives null. The
// match is exact to the byte, so a changed comma, blank or line break in an English message has to
// be changed in its row too, or the message quietly stays English. The pointer returned leads to a
// string literal: it stays valid throughout the run and must not be freed.
const char* GermanFormat(std::string_view englishFormat) {
    // Bound by reference on purpose: a plain auto would copy the map with its hundreds of entries
    // for each message that is looked up. The first call through here also pays for building the
    // index; later ones cost one hash and comparison of the key.
    const auto& table = GermanTable();
    // The map's keys are string_views, so the lookup compares characters, not addresses: a format
    // written in another source file is found although its literal may lie elsewhere in memory.
    // Keys of type const char* would compare pointers and miss it. The whole text has to agree,
    // not a beginning of it, so "%s and %s" and "%s and %s cross" are separate rows that do not
    // get in each other's way. find is used because the map is const and an unknown format must
    // not add an entry.
    const auto it = table.find(englishFormat);
    // Null means that the table has no row for the format, and not that its German wording is the
    // same: "%s: %s" is listed with an identical German text and gives a pointer. A caller can
    // thus tell a message that needs no change from one that nobody has translated. Every user of
    // the result has to test it before use, as Say does by keeping the English format on null.
    return it != table.end() ? it->second : nullptr;
}

// Tells whether some English format stands in more than one row, for instance after a message was
// added a second time in another part of the unsorted table. A map holds each key once, so
// repeated rows make it smaller than the array it was built from. Two rows count as a repetition
// even when their German texts are equal. The answer does not say which format it is, and it says
// nothing about whether German placeholders fit the English ones; that has to be checked
// separately.
bool GermanTableListsAFormatTwice() {
    // The array's size is its number of rows, known at compile time; the map's is the number of
    // distinct keys. With three rows of which two share a key, the map has 2 entries and the array
    // 3, so the result is true; with three distinct keys it is 3 against 3 and false. The map
    // cannot be the larger one, as each of its entries comes from a row. The call builds the index
    // if no message has done so yet.
    return GermanTable().size() != std::size(german);
}

// Composes one message in the current language. The format must not be null, and it has to be the
// literal English text of a table row to be translated; a text put together at run time would find
// no row. All arguments are strings, also those for a %d, so callers turn numbers into text first.
// They go into the message as they are: an argument that is itself a phrase, such as "the folder
// %s", needs its own translation before it is passed in, or the German sentence gets an English
// part.
std::string Say(const char* englishFormat, const std::vector<std::string>& args) {
    // Starts from the English format so that there is something to format in every case: the
    // language is English, or it is German and the table has no row. An untranslated message then
    // comes out in English with all its arguments, and no caller has to deal with a failure. This
    // is also why a new message can be used before its German row is written.
    const char* format = englishFormat;
    // The language is read once here, so a switch by another thread cannot change the format
    // halfway through a message. The lookup comes only after this test; a program that speaks
    // English and uses just Say therefore never builds the German index. The pointer declared in
    // the inner condition is null for an unlisted format, and the assignment is then skipped.
    if (current.load() == MessageLanguage::German)
        if (const char* translated = GermanFormat(englishFormat))
            format = translated;
    // Both languages get the same arguments in the same order, and nothing here rearranges them. A
    // German row must therefore take as many placeholders of the same kinds, in the English order,
    // and bend its sentence to fit: "cannot rename %s to %s: %s" becomes "%s kann nicht in %s
    // umbenannt werden: %s", old name, new name and reason in turn. For "%s: %d terms of %s to %s
    // written" with a.csv, 12, en and de, the 12 has to meet the %d in German too. A row with its
    // two names swapped would still format, but would say the wrong thing.
    return FormatMessage(format, args);
}

// Lets a caller write the arguments in braces, as in Say("unknown option %s", {name}), without
// naming a vector. For a braced list the language prefers this overload to the one taking a
// vector, which serves callers that collected their arguments at run time. Empty braces come here
// too and give an empty list, which suits formats without a placeholder, such as "no command
// given". Both overloads share one implementation, so the choice of language and the fallback to
// English are the same for either.
std::string Say(const char* englishFormat, std::initializer_list<std::string> args) {
    // The vector is named explicitly because its type is what selects the other overload; passing
    // args on as it is would match this function again and recurse without end. The strings are
    // copied, since the elements of an initializer_list are const and cannot be moved from; for
    // the few short arguments of a message that matters little. The temporary vector lives until
    // the call has returned, and the result is a string of its own that keeps no reference to it.
    return Say(englishFormat, std::vector<std::string>(args));
}

} // namespace ravelto
