// Spelling as the translator types: the underlines of a text field, the
// right-click menu's suggestions, "Add to dictionary" and "Ignore", the
// note where a language has no dictionary, and the window's speller that
// the checks on accept share.
#include "DocumentWindow.h"

#include "engine/Messages.h"
#include "settings/Settings.h"
#include "settings/options.h"
#include "ui/EditField.h"
#include "ui/Spelling.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <filesystem>

namespace {

// Waits until spelling has loaded its dictionary.
bool Ready(TSpelling& spelling) {
    // The wait runs the event loop for up to ten seconds, so a result handed over from a worker
    // can arrive. Loading also ends when no dictionary could be used, which is why the speller is
    // tested as well: a failed load makes this false instead of passing as ready.
    return QTest::qWaitFor([&] { return !spelling.Loading(); }, 10000) &&
           spelling.Speller() != nullptr;
}

// The words of the field drawn with the wavy underline, in order.
QStringList Underlined(const QPlainTextEdit& field) {
    // The highlighter keeps its underlines in each block's layout, not in the document's own
    // character formats, so they are read from there. Start and length count UTF-16 units, as
    // mid() does, and a word underlined twice in the text is listed twice.
    QStringList words;
    for (QTextBlock block = field.document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                words << block.text().mid(range.start, range.length);
    return words;
}

// Gives a cursor two characters into the first occurrence of word, so it stands inside the word
// and not at its edge. The word must be in the field: a failed search gives -1, and the cursor
// would silently stand at position 1.
QTextCursor At(QPlainTextEdit& field, const QString& word) {
    QTextCursor cursor(field.document());
    cursor.setPosition(static_cast<int>(field.toPlainText().indexOf(word)) + 2);
    return cursor;
}

// Suggestions share one object name, so text picks a single one among them; without text the first
// action of that name is returned. The text must match exactly, with any "&" of the caption. The
// menu keeps ownership of the action.
QAction* Named(QMenu& menu, const QString& name, const QString& text = {}) {
    for (QAction* action : menu.actions())
        if (action->objectName() == name && (text.isEmpty() || action->text() == text))
            return action;
    return nullptr;
}

// Each test gets a fresh folder, so a word added to a personal list in one test is unknown in the
// next. A test that needs a second run of the program calls German() again with the same words
// path.
class SpellingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Only the path is made here, not the folder. One test relies on that and puts a plain
        // file in its place.
        words = dir.filePath(QStringLiteral("dictionaries")).toStdString();
    }

    // A field with its spelling in German, the personal lists in words.
    std::unique_ptr<TSpelling> German(QPlainTextEdit& field, std::function<QString()> source = {}) {
        // Callers declare the field before the spelling they get, so that the spelling is
        // destroyed first. The source callback is kept and called later, so whatever it captures
        // by reference must outlive the spelling too.
        auto spelling = std::make_unique<TSpelling>();
        spelling->Attach(field.document(), std::move(source));
        spelling->SetLanguage(QStringLiteral("de"), words);
        // EXPECT and not ASSERT, because a fatal assertion can only return from a void function.
        EXPECT_TRUE(Ready(*spelling));
        return spelling;
    }

    QTemporaryDir dir;
    std::string words;
};

TEST_F(SpellingTest, underline_marksMisspeltWordsButNotCorrectOnesPlaceholdersOrAddresses) {
    QPlainTextEdit field;
    QString original;
    // The lambda reads original by reference each time it is called, so changing the variable is
    // enough to give the next text another original.
    auto spelling = German(field, [&] { return original; });
    struct Case {
        const char* source;
        const char* text;
        QStringList underlined;
    };
    // The byte strings are UTF-8, and the literal is split after \xb6 because the hex escape would
    // otherwise swallow the "f" of "ffnen". In the last case the emoji is four bytes but two
    // UTF-16 units: the first "Fehlre" starts at unit 3, not at byte 5, and a wrong count would
    // cut the word in the wrong place.
    const Case cases[] = {
        {"", "Die Datei wurde gespiechert.", {QStringLiteral("gespiechert")}},
        {"", "Die Datei wurde gespeichert.", {}},
        {"", "Siehe https://example.org/hilfeseitte oder schreiben an hilfe@beispeil.de", {}},
        // The tags' names are no words; the words between them are.
        {"",
         "<c1>Dattei</c1> \xc3\xb6"
         "ffnen<br2/>",
         {QStringLiteral("Dattei")}},
        {"", "Mit %s und {0} gespiechert, siehe `grepp -v`", {QStringLiteral("gespiechert")}},
        // A word of the original is a name kept as it is.
        {"Start Fooblix", "Fooblix startet, Quuxblix nicht", {QStringLiteral("Quuxblix")}},
        // Characters outside the BMP before a word keep its place right.
        {"",
         "\xf0\x9f\x98\x80 Fehlre und Fehlre",
         {QStringLiteral("Fehlre"), QStringLiteral("Fehlre")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The original has to be set before the text, since setting the text is what starts the
        // check and nothing asks for another one afterwards.
        original = QString::fromUtf8(c.source);
        field.setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(Underlined(field), c.underlined);
    }

    // As typed: the underline is there as soon as the word is, with nothing
    // to wait for.
    original.clear();
    field.clear();
    QTest::keyClicks(&field, QStringLiteral("Ein Fehlre"));
    EXPECT_EQ(Underlined(field), QStringList{QStringLiteral("Fehlre")});
    // Two Backspaces turn "Fehlre" into "Fehl", and "er" makes it "Fehler". The underline must go
    // by typing alone, without the text being set anew.
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, QStringLiteral("er"));
    EXPECT_EQ(Underlined(field), QStringList());
}

TEST_F(SpellingTest, menu_offersSuggestionsAndOneChosenReplacesTheWordInOneUndoStep) {
    QPlainTextEdit field;
    auto spelling = German(field);
    QTest::keyClicks(&field, QStringLiteral("Die Datei wurde gespiechert."));
    ASSERT_EQ(Underlined(field), QStringList{QStringLiteral("gespiechert")});

    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // The usual entries are remembered before FillMenu adds its own, so that the same actions can
    // be looked for afterwards.
    const QList<QAction*> standard = menu->actions();
    // The last argument chooses the language of the captions: 0 gives the English ones here, 100
    // the German ones further down.
    spelling->FillMenu(menu.get(), At(field, QStringLiteral("gespiechert")), &field, 0);
    // The suggestions come from the worker; the usual entries stay below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Named(*menu, QStringLiteral("SpellingSuggestion"),
                         QStringLiteral("gespeichert")) != nullptr;
        },
        10000));
    // The placeholder entry that stands in the menu while the worker searches must go once the
    // suggestions are in.
    EXPECT_EQ(Named(*menu, QStringLiteral("SpellingWaiting")), nullptr);
    ASSERT_NE(Named(*menu, QStringLiteral("SpellingAdd")), nullptr);
    EXPECT_EQ(Named(*menu, QStringLiteral("SpellingAdd"))->text(),
              QStringLiteral("&Add to dictionary"));
    EXPECT_EQ(Named(*menu, QStringLiteral("SpellingIgnore"))->text(), QStringLiteral("&Ignore"));
    const QList<QAction*> all = menu->actions();
    // At least three entries are new: a suggestion, "Add" and "Ignore". The separator that divides
    // them from the usual ones is checked on its own below.
    ASSERT_GE(all.size(), standard.size() + 3);
    // This compares action pointers: the tail of the menu must be the very same actions in the
    // same order, not new ones with equal captions.
    EXPECT_EQ(all.mid(all.size() - standard.size()), standard);
    EXPECT_TRUE(all[all.size() - standard.size() - 1]->isSeparator());

    Named(*menu, QStringLiteral("SpellingSuggestion"), QStringLiteral("gespeichert"))->trigger();
    EXPECT_EQ(field.toPlainText(), QStringLiteral("Die Datei wurde gespeichert."));
    // The caret lands right behind the replaced word: "Die Datei wurde " is 16 characters and
    // "gespeichert" 11, which makes 27, just before the full stop.
    EXPECT_EQ(field.textCursor().position(), 27);
    EXPECT_EQ(Underlined(field), QStringList());
    // A single undo must bring the misspelt word back. If the removal and the insertion were two
    // steps, the text would now have a gap where the word was.
    field.undo();
    EXPECT_EQ(field.toPlainText(), QStringLiteral("Die Datei wurde gespiechert."));
    field.redo();
    EXPECT_EQ(field.toPlainText(), QStringLiteral("Die Datei wurde gespeichert."));

    // A word spelt right gets the usual menu only.
    std::unique_ptr<QMenu> plain(field.createStandardContextMenu());
    spelling->FillMenu(plain.get(), At(field, QStringLiteral("Datei")), &field, 0);
    // An equal count means that not even a separator was added for a correct word.
    EXPECT_EQ(plain->actions().size(), standard.size());

    // The captions in German.
    field.setPlainText(QStringLiteral("Ein Fehlre"));
    std::unique_ptr<QMenu> german(field.createStandardContextMenu());
    spelling->FillMenu(german.get(), At(field, QStringLiteral("Fehlre")), &field, 100);
    // There is no wait here: "Add" and "Ignore" are put in by FillMenu itself, and only the
    // suggestions come later.
    ASSERT_NE(Named(*german, QStringLiteral("SpellingAdd")), nullptr);
    EXPECT_EQ(Named(*german, QStringLiteral("SpellingAdd"))->text(),
              QStringLiteral("Zum &W\u00f6rterbuch hinzuf\u00fcgen"));
    EXPECT_EQ(Named(*german, QStringLiteral("SpellingIgnore"))->text(),
              QStringLiteral("&Ignorieren"));
}

TEST_F(SpellingTest, menu_suggestionsForATextTheFieldNoLongerHoldsAreDropped) {
    QPlainTextEdit field;
    auto spelling = German(field);
    field.setPlainText(QStringLiteral("Ein Tippfehlerr"));
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // The spy is connected before FillMenu asks for suggestions, so the answer cannot be missed.
    QSignalSpy found(spelling.get(), &TSpelling::SuggestionsFound);
    // No events are processed between this call and the change of the text below, so the menu
    // still shows its waiting entry when the text goes.
    spelling->FillMenu(menu.get(), At(field, QStringLiteral("Tippfehlerr")), &field, 0);
    ASSERT_NE(Named(*menu, QStringLiteral("SpellingWaiting")), nullptr);
    // The text changes before the worker's answer is back.
    field.setPlainText(QStringLiteral("Ein Tippfehler"));
    ASSERT_TRUE(found.wait(10000));
    EXPECT_EQ(found.first().first().toString(), QStringLiteral("Tippfehlerr"));
    // Lets anything the answer may have queued reach the menu first; otherwise the check for no
    // suggestion could pass merely because it came too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(Named(*menu, QStringLiteral("SpellingSuggestion")), nullptr);
    // The outdated menu is left as it was, waiting entry included, since an entry in it would
    // replace a word that is no longer there.
    EXPECT_NE(Named(*menu, QStringLiteral("SpellingWaiting")), nullptr);
    // The answer is kept: the next menu for the word has it at once.
    QStringList known;
    // The result tells whether an answer is known at all, and the list is filled through the
    // pointer.
    EXPECT_TRUE(spelling->KnownSuggestions(QStringLiteral("Tippfehlerr"), &known));
    EXPECT_TRUE(known.contains(QStringLiteral("Tippfehler"))) << known.join(u',').toStdString();
    // The word now stands at another place in another text. Its suggestions are found all the
    // same, because they are kept by word and not by position.
    field.setPlainText(QStringLiteral("Noch ein Tippfehlerr"));
    std::unique_ptr<QMenu> again(field.createStandardContextMenu());
    spelling->FillMenu(again.get(), At(field, QStringLiteral("Tippfehlerr")), &field, 0);
    EXPECT_EQ(Named(*again, QStringLiteral("SpellingWaiting")), nullptr);
    EXPECT_NE(Named(*again, QStringLiteral("SpellingSuggestion"), QStringLiteral("Tippfehler")),
              nullptr);
}

// The inner block is the first run of the program. Its end destroys the spelling, so what the
// second German() knows about the added word can only come from the file in words.
TEST_F(SpellingTest, addToDictionary_survivesARestartAndIgnoreLastsTheSession) {
    {
        QPlainTextEdit field;
        auto spelling = German(field);
        field.setPlainText(QStringLiteral("Ravelto speichert Quuxwort"));
        ASSERT_EQ(Underlined(field),
                  (QStringList{QStringLiteral("Ravelto"), QStringLiteral("Quuxwort")}));
        QMenu menu;
        // Each word gets a menu of its own, because FillMenu adds entries for the one word under
        // the cursor.
        spelling->FillMenu(&menu, At(field, QStringLiteral("Ravelto")), &field, 0);
        ASSERT_NE(Named(menu, QStringLiteral("SpellingAdd")), nullptr);
        Named(menu, QStringLiteral("SpellingAdd"))->trigger();
        QMenu second;
        spelling->FillMenu(&second, At(field, QStringLiteral("Quuxwort")), &field, 0);
        ASSERT_NE(Named(second, QStringLiteral("SpellingIgnore")), nullptr);
        Named(second, QStringLiteral("SpellingIgnore"))->trigger();
        // Both underlines go without any edit, so adding and ignoring must check the present text
        // again by themselves; the next line makes sure that they leave the text alone.
        EXPECT_EQ(Underlined(field), QStringList());
        EXPECT_EQ(field.toPlainText(), QStringLiteral("Ravelto speichert Quuxwort"));

        // An ignored word stays ignored when the language comes back.
        spelling->SetLanguage(QStringLiteral("en"), words);
        ASSERT_TRUE(Ready(*spelling));
        // The German verb is unknown in English, which proves that the dictionary was really
        // switched before German is chosen again.
        EXPECT_TRUE(Underlined(field).contains(QStringLiteral("speichert")));
        spelling->SetLanguage(QStringLiteral("de"), words);
        ASSERT_TRUE(Ready(*spelling));
        EXPECT_EQ(Underlined(field), QStringList());
    }
    // The personal list is named after the dictionary found, de_DE, and not after the language
    // asked for, which was only "de".
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(words) / "de_DE.txt"));
    // The next run: the added word is known, the ignored one is not.
    QPlainTextEdit field;
    auto spelling = German(field);
    field.setPlainText(QStringLiteral("Ravelto speichert Quuxwort"));
    EXPECT_EQ(Underlined(field), QStringList{QStringLiteral("Quuxwort")});
}

// The exception tells the caller that the word will not be there in the next run. It does not undo
// the word's acceptance in this one, so the underline still goes.
TEST_F(SpellingTest, addToDictionary_thatCannotBeWritten_throwsAndTheWordCountsAnyway) {
    // The personal lists' folder is a file: the list cannot be written.
    QFile blocker(QString::fromStdString(words));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QPlainTextEdit field;
    auto spelling = German(field);
    field.setPlainText(QStringLiteral("Ein Fehlre"));
    EXPECT_THROW(spelling->AddToDictionary(QStringLiteral("Fehlre")), std::exception);
    EXPECT_EQ(Underlined(field), QStringList());
}

// Here the field lives longer than its spelling, the reverse of the other tests. Highlighting must
// end with the spelling, or the next key typed would call into a destroyed object.
TEST_F(SpellingTest, fieldThatOutlivesItsSpelling_takesTypingWithoutUnderlines) {
    QPlainTextEdit field;
    {
        auto spelling = German(field);
        field.setPlainText(QStringLiteral("Ein Fehlre"));
        ASSERT_EQ(Underlined(field), QStringList{QStringLiteral("Fehlre")});
    }
    // Its highlighter went with it: none is left to ask a speller that is gone.
    EXPECT_TRUE(field.document()->findChildren<QSyntaxHighlighter*>().isEmpty());
    // setPlainText leaves the caret at the start, so without this move the typed words would come
    // before "Ein".
    field.moveCursor(QTextCursor::End);
    QTest::keyClicks(&field, QStringLiteral(" und Fehlre"));
    EXPECT_EQ(field.toPlainText(), QStringLiteral("Ein Fehlre und Fehlre"));
    // The first "Fehlre" was underlined earlier and is plain now too, so the old underlines were
    // removed and not just left unrefreshed.
    EXPECT_EQ(Underlined(field), QStringList());
}

// One spelling goes through three states in turn: no dictionary found, a dictionary that fails to
// load, and a working one. Each SetLanguage has to replace the note of the state before it.
TEST_F(SpellingTest, noDictionary_theNoteNamesThePackageAndNothingIsUnderlined) {
    QTemporaryDir empty;
    QPlainTextEdit field;
    TSpelling spelling;
    spelling.Attach(field.document());
    QSignalSpy changed(&spelling, &TSpelling::StateChanged);
    // The third argument gives the folders to search. An empty one makes the result independent of
    // the dictionaries installed on the machine.
    spelling.SetLanguage(QStringLiteral("fr-CA"), words, {empty.path().toStdString()});
    // With no file to load nothing is started in the background: the state is final when
    // SetLanguage returns, after a single StateChanged.
    EXPECT_FALSE(spelling.Loading());
    EXPECT_EQ(spelling.Speller(), nullptr);
    EXPECT_EQ(changed.count(), 1);
    // The notes are worded in the language set for messages, so it is fixed before their text is
    // compared. The package name is built from the language without its region: fr-CA gives
    // hunspell-fr.
    ravelto::SetMessageLanguage(ravelto::MessageLanguage::English);
    EXPECT_EQ(spelling.Note(), QStringLiteral("No dictionary for fr-CA: install hunspell-fr"));
    EXPECT_EQ(spelling.NoteDetail(), QStringLiteral("There is no spelling dictionary for fr-CA; "
                                                    "the Debian package hunspell-fr gives it"));
    field.setPlainText(QStringLiteral("Ein Fehlre"));
    EXPECT_EQ(Underlined(field), QStringList());
    QMenu menu;
    spelling.FillMenu(&menu, At(field, QStringLiteral("Fehlre")), &field, 0);
    // Without a speller no word counts as misspelt, so even "Add" and "Ignore" are left out.
    EXPECT_TRUE(menu.actions().isEmpty());

    // A dictionary nuspell cannot read: said so, the window goes on.
    QTemporaryDir broken;
    // Both files exist under the name that "de" leads to, so the search succeeds and only the
    // loading fails. A .dic file has to begin with its word count, which this one lacks.
    for (const char* name : {"de_DE.aff", "de_DE.dic"}) {
        QFile file(broken.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SET UTF-8\n");
    }
    spelling.SetLanguage(QStringLiteral("de"), words, {broken.path().toStdString()});
    // Ready() does not fit here, as it also demands a speller, and this load must end without one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !spelling.Loading(); }, 10000));
    EXPECT_EQ(spelling.Speller(), nullptr);
    EXPECT_EQ(spelling.Note(), QStringLiteral("The dictionary for de cannot be read"));
    EXPECT_TRUE(spelling.NoteDetail().contains(broken.filePath(QStringLiteral("de_DE.aff"))))
        << spelling.NoteDetail().toStdString();
    EXPECT_EQ(Underlined(field), QStringList());

    // A language with a dictionary again: the note goes, the underline comes.
    spelling.SetLanguage(QStringLiteral("de-DE"), words);
    ASSERT_TRUE(Ready(spelling));
    EXPECT_EQ(spelling.Note(), QString());
    EXPECT_EQ(spelling.NoteDetail(), QString());
    // The text was last set while there was no dictionary. The underline therefore shows that
    // finishing a load checks the text already in the field.
    EXPECT_EQ(Underlined(field), QStringList{QStringLiteral("Fehlre")});
}

// The window: its speller follows the target language of Options, says
// once where there is no dictionary, and is the one the checks on accept
// ask.
class SpellingWindowTest : public DocumentWindow {
protected:
    void SetUp() override {
        // German, whatever an earlier test of the process chose.
        ravelto::MemorySettings settings = ravelto::LoadMemorySettings();
        settings.TargetLanguage = QStringLiteral("de");
        ravelto::SaveMemorySettings(settings);
        DocumentWindow::SetUp();
        // The window owns this spelling; the fixture only borrows the pointer, and it can be asked
        // for only after the base SetUp has run.
        spelling = SpellingOf(*Form1);
        ASSERT_NE(spelling, nullptr);
    }

    // Changes the target language by way of the Options dialog, as the user would, so the test
    // covers the path from the OK button to the spelling.
    void ChooseTarget(const QString& tag) {
        Command([tag] {
            // The timer is set before the dialog opens. It fires once the event loop runs again,
            // which is then the dialog's own, and there fills in the tag and presses OK. Called
            // after mOptionsClick instead, it would come too late for a dialog that waits for its
            // answer.
            QTimer::singleShot(0, OptionsDlg, [tag] {
                OptionsDlg->findChild<QLineEdit*>(QStringLiteral("TargetEdit"))->setText(tag);
                OptionsDlg->OKBtnClick();
            });
            Form1->mOptionsClick();
        });
    }

    // The label is looked up by its object name at each call, and the result is null if the window
    // has none.
    QLabel* Note() const { return Form1->findChild<QLabel*>(QStringLiteral("SpellingNote")); }

    TSpelling* spelling = nullptr;
};

TEST_F(SpellingWindowTest, targetLanguage_switchesTheDictionaryAndAMissingOneIsNotedOnce) {
    EXPECT_EQ(spelling->Language(), QStringLiteral("de"));
    ASSERT_TRUE(Ready(*spelling));
    ASSERT_NE(Note(), nullptr);
    EXPECT_FALSE(Note()->isVisible());
    EXPECT_EQ(spelling->Speller()->DictionaryName(), "de_DE");

    // The rest needs a language without a dictionary. Where French is installed no note would
    // appear, so the test is skipped there.
    if (ravelto::DictionaryFor("fr", ravelto::DictionaryFolders()))
        GTEST_SKIP() << "this machine has a French dictionary";
    ChooseTarget(QStringLiteral("fr"));
    // A missing dictionary is told in the note only; it must not raise an error message.
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    EXPECT_EQ(spelling->Language(), QStringLiteral("fr"));
    EXPECT_EQ(spelling->Speller(), nullptr);
    EXPECT_TRUE(Note()->isVisible());
    EXPECT_TRUE(Note()->text().contains(QStringLiteral("hunspell-fr")))
        << Note()->text().toStdString();
    // In the window's language.
    Command([] { Form1->ui->mDeutsch->trigger(); });
    EXPECT_TRUE(Note()->text().contains(QStringLiteral("hunspell-fr")))
        << Note()->text().toStdString();
    EXPECT_TRUE(Note()->text().startsWith(QStringLiteral("Kein W\u00f6rterbuch")))
        << Note()->text().toStdString();
    Command([] { Form1->ui->mEnglish->trigger(); });

    ChooseTarget(QStringLiteral("en-US"));
    ASSERT_TRUE(Ready(*spelling));
    // The tag is written with a hyphen and the dictionary's name with an underscore, so en-US has
    // to lead to en_US.
    EXPECT_EQ(spelling->Speller()->DictionaryName(), "en_US");
    EXPECT_FALSE(Note()->isVisible());
}

TEST_F(SpellingWindowTest, acceptCheck_usesTheWindowsSpeller) {
    ASSERT_TRUE(Ready(*spelling));
    // Each paragraph becomes a row of its own, which gives row 0 and row 1.
    const QString path = WriteFile(QStringLiteral("p.html"),
                                   "<html><body><p>Saved</p><p>Opened</p></body></html>\n");
    Open(path);
    ASSERT_EQ(Rows(), 2);
    ClickRow(0);
    Accept(QStringLiteral("Quuxwort"));
    EXPECT_TRUE(Form1->Warnings.ToolTip(0).contains(QStringLiteral("spelling: Quuxwort")))
        << Form1->Warnings.ToolTip(0).toStdString();
    // Only row 0 was clicked. Accepting it moves on to the next row, so this text goes into row 1.
    Accept(QStringLiteral("Quuxwort Zweitwortt"));
    EXPECT_TRUE(Form1->Warnings.ToolTip(1).contains(QStringLiteral("spelling: Quuxwort")))
        << Form1->Warnings.ToolTip(1).toStdString();
    // The count is of rows with a warning and not of words: row 1 has two unknown words and counts
    // once.
    EXPECT_EQ(Form1->Warnings.Count(), 2);
    // Added to the dictionary of the field's speller, it no longer warns,
    // in the rows accepted before too.
    spelling->AddToDictionary(QStringLiteral("Quuxwort"));
    EXPECT_FALSE(Form1->Warnings.Has(0)) << Form1->Warnings.ToolTip(0).toStdString();
    EXPECT_EQ(Form1->Warnings.ToolTip(1).toStdString(),
              "spelling: Zweitwortt is not in the dictionary");
    spelling->Ignore(QStringLiteral("Zweitwortt"));
    EXPECT_EQ(Form1->Warnings.Count(), 0);
}

TEST_F(SpellingWindowTest, editField_underlinesAsTypedAndItsMenuReplacesAWord) {
    ASSERT_TRUE(Ready(*spelling));
    const QString path =
        WriteFile(QStringLiteral("p.html"), "<html><body><p>Open Fooblix now.</p></body></html>\n");
    Open(path);
    ClickRow(0);
    ui->Edit1->clear();
    Type(QStringLiteral("Fooblix jetz \u00f6ffnen"));
    // The name the original has stays plain; the misspelt word does not.
    EXPECT_EQ(Underlined(*ui->Edit1), QStringList{QStringLiteral("jetz")});

    // At() puts the cursor two characters into "jetz", so the middle of its rectangle is a point
    // within the word. The rectangle is in viewport coordinates, which is why the event is sent to
    // the viewport and its global position is mapped from there.
    const QPoint click = ui->Edit1->cursorRect(At(*ui->Edit1, QStringLiteral("jetz"))).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, click,
                            ui->Edit1->viewport()->mapToGlobal(click));
    QApplication::sendEvent(ui->Edit1->viewport(), &event);
    // The menu is a child of the field and is still open when sendEvent returns. QPointer turns
    // null if the menu is deleted, so the first check fails cleanly instead of using a dead
    // pointer.
    QPointer<QMenu> menu = ui->Edit1->findChild<QMenu*>();
    ASSERT_FALSE(menu.isNull());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Named(*menu, QStringLiteral("SpellingSuggestion"), QStringLiteral("jetzt")) !=
                   nullptr;
        },
        10000));
    EXPECT_NE(Named(*menu, QStringLiteral("SpellingAdd")), nullptr);
    // One of the field's usual entries, found by its object name, to show that the suggestions
    // were added to the normal menu and did not take its place.
    EXPECT_NE(Named(*menu, QStringLiteral("edit-copy")), nullptr);
    Named(*menu, QStringLiteral("SpellingSuggestion"), QStringLiteral("jetzt"))->trigger();
    // Triggering an action from code does not close the menu as a click would, so it is closed by
    // hand before keys are sent to the field.
    menu->close();
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Fooblix jetzt \u00f6ffnen"));
    EXPECT_EQ(Underlined(*ui->Edit1), QStringList());
    // The replacement is the field's last step of typing.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Fooblix jetz \u00f6ffnen"));

    // Another row's text is checked against its own original.
    Key(Qt::Key_Return);
    EXPECT_TRUE(Form1->Warnings.ToolTip(0).contains(QStringLiteral("spelling: jetz")))
        << Form1->Warnings.ToolTip(0).toStdString();
}

} // namespace
