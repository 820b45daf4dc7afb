// The two interface languages across the three windows, and a language base
// that is neither of them.
#include "exchange/wizard.h"
#include "settings/Registry.h"
#include "settings/Strings.h"
#include "settings/options.h"
#include "ui/Application.h"
#include "ui/EditField.h"
#include "ui/Main.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace {

// The text a control shows: a label's, a button's, a menu's or an entry's
// caption, a group box's title.
QString TextOf(QObject* o) {
    // The casts try types that don't derive from one another, so their order is free; buttons and
    // check boxes both match as QAbstractButton. The object must not be null: every cast would
    // yield null and the failure message below would then read its name.
    if (auto* a = qobject_cast<QAction*>(o))
        return a->text();
    if (auto* m = qobject_cast<QMenu*>(o))
        return m->title();
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(o))
        return g->title();
    // A type without a branch is recorded as a failure but doesn't stop the test, so the caller
    // still gets an empty string to compare. A new kind of control in the table needs its own
    // branch above.
    ADD_FAILURE() << "no text for " << o->objectName().toStdString();
    return {};
}

// One row of the table: the name printed on a mismatch, a getter, and the text expected in each
// language. The getter runs only at the comparison, so it reads what the window shows then, not
// what it showed when the table was built.
struct Text {
    const char* what;
    std::function<QString()> get;
    QString english;
    QString german;
};

// Makes a getter that looks the control up by name each time it runs. The window pointer is
// captured by reference, so it has to be a variable that outlives the getter, such as the ones
// below; the name is kept as a bare pointer, which suits string literals.
std::function<QString()> In(QWidget*& window, const char* name) {
    return [&window, name] {
        QObject* o = window->findChild<QObject*>(QString::fromLatin1(name));
        if (o == nullptr) {
            // Caught here because TextOf can't take null; the rest of the table is still compared.
            ADD_FAILURE() << name << " missing";
            return QString();
        }
        return TextOf(o);
    };
}

// Copies of the window pointers typed as QWidget*, since In binds to a QWidget*& and a pointer
// variable of a derived class can't be passed for that. SetUp sets them anew for each test, so
// getters from In must not run before it.
QWidget* MainWindow = nullptr;
QWidget* Options = nullptr;
QWidget* Wizard = nullptr;

// The literals hold umlauts, so this source has to stay stored as UTF-8.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Builds the table anew on each call. Comparisons are exact, including the & marks and the blank
// that ends the German TextLabel. The Item1 and Item3 rows expect counts of 0, so the table fits
// only while no document is loaded.
std::vector<Text> AllTexts() {
    // Takes the expected text from the string table itself, for long wizard texts: German stands
    // 100 above English, as with 42 and 142. Such rows check that the label shows the right entry,
    // not how it is worded.
    auto S = [](int k) { return ravelto::LoadStr(k); };
    return {
        {"caption", [] { return Form1->windowTitle(); }, U("Ravelto"), U("Ravelto")},
        {"TitleText", [] { return Form1->TitleText; }, U("Ravelto"), U("Ravelto")},
        {"VersionLabel", In(MainWindow, "VersionLabel"), U("Version 2.1"), U("Version 2.1")},
        {"mFile", In(MainWindow, "mFile"), U("&File"), U("&Datei")},
        {"mLoad", In(MainWindow, "mLoad"), U("&Open"), U("&Öffnen")},
        {"mClose", In(MainWindow, "mClose"), U("&Close"), U("&Schliessen")},
        {"mExport", In(MainWindow, "mExport"), U("&Export plain text"), U("&Exportieren")},
        {"mImport", In(MainWindow, "mImport"), U("&Recombine"), U("&Importieren")},
        {"mExit", In(MainWindow, "mExit"), U("E&xit"), U("&Beenden")},
        {"mLanguage", In(MainWindow, "mLanguage"), U("&Language"), U("&Sprache")},
        {"mHelp", In(MainWindow, "mHelp"), U("&Help"), U("&Hilfe")},
        {"mOptions", In(MainWindow, "mOptions"), U("O&ptions"), U("O&ptionen")},
        {"TextLabel", In(MainWindow, "TextLabel"), U("Select a phrase to translate."),
         U("Wählen Sie den zu übersetzenden Textblock. ")},
        {"Filter", [] { return Form1->OpenDialog.Filter; }, U("HTML-Files|*.HTML;*.HTM"),
         U("HTML-Dateien|*.HTML;*.HTM")},
        {"Legend", In(MainWindow, "GroupBox1"), U("Legend:"), U("Legende:")},
        {"ItemsFormat", [] { return Form1->ItemsFormat; }, U("%d text blocks"), U("%d Textblöcke")},
        {"WordsFormat", [] { return Form1->WordsFormat; }, U("%d words"), U("%d Wörter")},
        {"Item1", In(MainWindow, "Item1"), U("0 text blocks"), U("0 Textblöcke")},
        {"Item3", In(MainWindow, "Item3"), U("0 words"), U("0 Wörter")},
        // Texts that stay in both languages.
        {"mEnglish", In(MainWindow, "mEnglish"), U("&English"), U("&English")},
        {"mDeutsch", In(MainWindow, "mDeutsch"), U("&Deutsch"), U("&Deutsch")},
        {"mExtra", In(MainWindow, "mExtra"), U("&Extra"), U("&Extra")},
        {"Info1", In(MainWindow, "Info1"), U("Inf&o..."), U("Inf&o...")},
        {"OkBtn", In(MainWindow, "OkBtn"), U("Ok"), U("Ok")},
        {"CloseHelpBtn", In(MainWindow, "CloseHelpBtn"), U("Ok"), U("Ok")},
        {"ProgLabel", In(MainWindow, "ProgLabel"), U("Ravelto"), U("Ravelto")},
        // The options dialog.
        {"options caption", [] { return OptionsDlg->windowTitle(); }, U("Options"), U("Optionen")},
        {"options GroupBox1", In(Options, "GroupBox1"), U("HTML Tags to extract"),
         U("HTML Befehle")},
        {"plaintext", In(Options, "plaintext"), U("&plain text"), U("normaler &Text")},
        {"imgalt", In(Options, "imgalt"), U("&images alternatives"), U("&Bildbeschriftungen")},
        {"content", In(Options, "content"), U("header &content"), U("&Dateikopfangaben")},
        {"attributes", In(Options, "attributes"), U("&attribute texts (title, placeholder, label)"),
         U("&Attributtexte (title, placeholder, label)")},
        {"notranslate", In(Options, "notranslate"), U("skip texts marked &translate=no"),
         U("mit translate=no markierte Texte übe&rspringen")},
        {"options CancelBtn", In(Options, "CancelBtn"), U("Cancel"), U("Abbrechen")},
        {"GroupBox2", In(Options, "GroupBox2"), U("Start menu"), U("Start Menü")},
        {"CreateLinkBtn", In(Options, "CreateLinkBtn"), U("Add &Start Menu item"),
         U("Eintrag im &Start Menü")},
        // The wizard.
        {"WizardTitle", [] { return WizardDlg->WizardTitle; }, U("Wizard"), U("Assistent")},
        {"wizard caption", [] { return WizardDlg->windowTitle(); }, U("Wizard"), U("Assistent")},
        {"wizTextLabel", In(Wizard, "wizTextLabel"), U("Text file:"), U("Textdatei:")},
        {"wizTempLabel", In(Wizard, "wizTempLabel"), U("Template:"), U("Vorlage:")},
        {"wizOutputLabel", In(Wizard, "wizOutputLabel"), U("Output folder:"), U("Verzeichnis:")},
        {"wizHTMLLabel", In(Wizard, "wizHTMLLabel"), U("HTML file:"), U("HTML-Datei:")},
        {"wizLabel0", In(Wizard, "wizLabel0"), S(42), S(142)},
        {"wizLabel1", In(Wizard, "wizLabel1"), S(45), S(145)},
        {"wizLabel2", In(Wizard, "wizLabel2"), S(46), S(146)},
        {"wizLabel3", In(Wizard, "wizLabel3"),
         U("Please enter the location and name of the HTML document you want to create."),
         U("Geben Sie den Ort und den Namen des zu erstellenden HTML-Dokuments ein.")},
        {"wizLabel4", In(Wizard, "wizLabel4"), U("Combination finished sucessfully !"),
         U("Die Dateien wurden erfolgreich kombiniert !")},
        {"wizLoadFile", In(Wizard, "wizLoadFile"), U("Load the created file."),
         U("HTML-Dokument jetzt laden")},
        {"NextCaption", [] { return WizardDlg->NextCaption; }, U("Next >"), U("Weiter >")},
        {"BackCaption", [] { return WizardDlg->BackCaption; }, U("< Back"), U("< Zurück")},
        {"FinishCaption", [] { return WizardDlg->FinishCaption; }, U("Finish !"), U("Fertig !")},
        {"CancelCaption", [] { return WizardDlg->CancelCaption; }, U("Cancel"), U("Abbrechen")},
    };
}

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts without stored settings, also when several run in
        // one process.
        QFile::remove(ravelto::TRegistry::FileName());
        // Has to come before the three copies below, which would otherwise not point to this
        // test's windows.
        CreateWindows();
        MainWindow = Form1;
        Options = OptionsDlg;
        Wizard = WizardDlg;
        Form1->show();
    }
    void TearDown() override { DestroyWindows(); }

    // Entries such as mLoad are QActions and not widgets, so Widget can't find them, while menus
    // such as mFile are widgets. Both helpers return null for an unknown name, and the callers use
    // the result unchecked.
    static QAction* Action(const char* name) {
        return Form1->findChild<QAction*>(QString::fromLatin1(name));
    }
    static QWidget* Widget(const char* name) {
        return Form1->findChild<QWidget*>(QString::fromLatin1(name));
    }
    // Goes through the whole table without stopping at a mismatch, so one run names every wrong
    // text. It then checks that just one language entry is ticked and just one help text is shown.
    static void ExpectLanguage(bool english) {
        for (const Text& t : AllTexts())
            EXPECT_EQ(t.get(), english ? t.english : t.german) << t.what;
        EXPECT_EQ(Action("mEnglish")->isChecked(), english);
        EXPECT_EQ(Action("mDeutsch")->isChecked(), !english);
        // isHidden tells the widget's own state; isVisible would also be false for the right help
        // text whenever a parent is not on show.
        EXPECT_EQ(Widget("Help_US")->isHidden(), !english);
        EXPECT_EQ(Widget("Help_DE")->isHidden(), english);
    }
};

TEST_F(LanguageTest, switch_changesEveryTextOfTheThreeWindows_andBack) {
    EXPECT_EQ(Form1->LanguageBase, 0);
    ExpectLanguage(true);
    Action("mDeutsch")->trigger();
    EXPECT_EQ(Form1->LanguageBase, 100);
    ExpectLanguage(false);
    // Triggering a checkable action can flip its tick, so the second trigger also shows that the
    // active language stays ticked.
    Action("mDeutsch")->trigger(); // the language already active: the same texts
    ExpectLanguage(false);
    Action("mEnglish")->trigger();
    EXPECT_EQ(Form1->LanguageBase, 0);
    ExpectLanguage(true);
    Action("mEnglish")->trigger();
    ExpectLanguage(true);
}

// The document is filled by hand, without loading a page, so ItemCount has to be set to match the
// two items. The labels expected after the switch come from these: 2 blocks, and 2 + 3 = 5 words.
TEST_F(LanguageTest, switch_withADocument_showsItsCountsAndKeepsTheRest) {
    Form1->Doc.TextItems.emplace_back(0, "Hello, world.");
    Form1->Doc.TextItems.emplace_back(1, "Three more words");
    Form1->Doc.ItemCount = 2;
    auto* notebook = Form1->findChild<QStackedWidget*>(QStringLiteral("Notebook"));
    // A page other than the first, and a half typed text, would show a switch that resets the view
    // or the field.
    notebook->setCurrentIndex(1);
    auto* edit = Form1->findChild<TEditField*>(QStringLiteral("Edit1"));
    edit->setText(QStringLiteral("half typed"));
    Form1->setWindowTitle(QStringLiteral("Ravelto - /docs/page.htm"));

    Action("mDeutsch")->trigger();
    EXPECT_EQ(TextOf(Widget("Item1")), QStringLiteral("2 Textblöcke"));
    EXPECT_EQ(TextOf(Widget("Item3")), QStringLiteral("5 Wörter"));
    // The title is not among the things kept: the path set above gives way to the plain caption.
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Ravelto"));
    EXPECT_EQ(notebook->currentIndex(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("half typed"));
    EXPECT_EQ(Form1->Doc.TextItems.size(), 2u);

    Action("mEnglish")->trigger();
    EXPECT_EQ(TextOf(Widget("Item1")), QStringLiteral("2 text blocks"));
    EXPECT_EQ(TextOf(Widget("Item3")), QStringLiteral("5 words"));
}

// A base from the store that is neither language: every text is taken at that
// base unchanged, and the marks and the memo stay as they were.
TEST_F(LanguageTest, baseOf50_takesTextsAtThatBase_keepsMarksAndMemo) {
    // Each round first makes a real switch, so the ticks and help text kept at base 50 are shown
    // to be those of the last language, whichever it was.
    for (bool english : {true, false}) {
        Action(english ? "mEnglish" : "mDeutsch")->trigger();
        // No menu entry leads to this base, so it is set directly and applied by hand.
        Form1->LanguageBase = 50;
        Form1->ApplyLanguage();
        EXPECT_EQ(Action("mEnglish")->isChecked(), english);
        EXPECT_EQ(Action("mDeutsch")->isChecked(), !english);
        EXPECT_EQ(Widget("Help_US")->isHidden(), !english);
        EXPECT_EQ(Widget("Help_DE")->isHidden(), english);

        // A text's number is the base plus a fixed offset: the title has offset 1, so base 50
        // gives 51, which is the wizard's Next caption in English.
        EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Next >"));               // text 51
        // Only the word before the number moves with the base; 2.1 is the same as at bases 0 and
        // 100.
        EXPECT_EQ(TextOf(Widget("VersionLabel")), QStringLiteral("< Back 2.1")); // 52 and 999
        // A number that yields no text empties the caption; the one from the language before does
        // not linger.
        EXPECT_EQ(TextOf(Widget("mFile")), QString());
        EXPECT_EQ(TextOf(Action("mLoad")), QString());
        EXPECT_EQ(TextOf(Widget("TextLabel")), QStringLiteral("&Add to dictionary")); // 70
        EXPECT_EQ(Form1->OpenDialog.Filter, QStringLiteral("&Ignore"));               // 71
        // Text 73 (23 is the count of text blocks), without a number to put in.
        EXPECT_EQ(TextOf(Widget("Item1")),
                  QStringLiteral("Suggestions from the memory and MT (Ctrl+1 ... Ctrl+5)"));
        // The word count has offset 26; this text has no place for a number either, so it appears
        // as it is.
        EXPECT_EQ(TextOf(Widget("Item3")), QStringLiteral("Team ser&ver:")); // 76
        EXPECT_EQ(OptionsDlg->windowTitle(), QString());
        // Offset 51 reaches past 100 here and lands on the German window title.
        EXPECT_EQ(WizardDlg->NextCaption, QStringLiteral("Ravelto"));   // 101
        EXPECT_EQ(WizardDlg->FinishCaption, QStringLiteral("Info...")); // 103
        // Texts that don't come from the table stay.
        EXPECT_EQ(TextOf(Action("mEnglish")), QStringLiteral("&English"));
        EXPECT_EQ(TextOf(Widget("CloseHelpBtn")), QStringLiteral("Ok"));
    }
}

} // namespace
