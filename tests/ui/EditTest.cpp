// The Edit menu: taking accepts back and doing them again, the filling of
// identical texts, the find field, and the menu's captions and states.
#include "DocumentWindow.h"

#include "settings/Settings.h"
#include "settings/options.h"
#include "ui/Edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// "Next" three times as a text, once as an image's alternative text, which
// is of another kind; line ends of both sorts, so that a save shows any byte
// it does not keep.
const std::string Page = "<html>\r\n"
                         "<head><title>Manual</title></head>\n"
                         "<body>\r\n"
                         "<p><a href=\"a.html\">Next</a> <a href=\"b.html\">Up</a></p>\n"
                         "<h1>Command-line flags</h1>\n"
                         "<p>Flags &amp; options</p>\r\n"
                         "<p><a href=\"c.html\">Next</a></p>\n"
                         "<img src=\"n.png\" alt=\"Next\">\n"
                         "<p>  Next  </p>\n"
                         "<p>Home</p>\n"
                         "</body></html>\n";

// The rows of the page.
enum Row { Title, Next1, Up, Flags, Options, Next2, NextImage, Next3, Home, RowCount };

std::size_t Occurrences(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

} // namespace

class EditTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        path = WriteFile(QStringLiteral("manual.html"), Page);
        Open(path);
        ASSERT_EQ(Rows(), RowCount);
        ASSERT_EQ(Row(NextImage), QStringLiteral("Next"));
        ASSERT_TRUE(Form1->Doc.TextItems[NextImage].IsImage);
    }

    std::string OnDisk() const { return ReadFile(path); }
    void Undo() {
        Command([] { Form1->ui->mUndo->trigger(); });
    }
    void Redo() {
        Command([] { Form1->ui->mRedo->trigger(); });
    }
    void AcceptOn(int row, const QString& text) {
        ClickRow(row);
        Accept(text);
    }
    QString ToolTip(int row) const {
        return List()->model()->index(row, 0).data(Qt::ToolTipRole).toString();
    }
    // Keys to the window, wherever the focus is.
    void WindowKey(int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : Form1, static_cast<Qt::Key>(key), modifiers);
    }
    void TypeFind(const QString& text) {
        for (char32_t c : text.toUcs4())
            QTest::sendKeyEvent(QTest::Click, ui->FindEdit, Qt::Key_unknown,
                                QString::fromUcs4(&c, 1), Qt::NoModifier);
    }
    bool NoteShown() const {
        auto* note = ui->FindEdit->findChild<QLabel*>(QStringLiteral("FindNote"));
        return note != nullptr && !note->isHidden();
    }
    bool MarkedNotFound() const {
        return ui->FindEdit->palette().color(QPalette::Base) !=
               ui->Panel1->palette().color(QPalette::Base);
    }

    QString path;
};

// One accept of a "Next" writes all three texts "Next", not the image's; one
// Undo gives the page's bytes of before, the row and its text back; Redo
// writes the three again and moves on as the accept did.
TEST_F(EditTest, acceptFillsIdenticalTexts_undoGivesTheBytesBefore_redoWritesThemAgain) {
    const std::string before = OnDisk();
    const QString wordsBefore = ui->Item3->text();
    AcceptOn(Next2, QStringLiteral("Weiter"));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    const std::string accepted = OnDisk();
    EXPECT_EQ(Occurrences(accepted, "Weiter"), 3u);
    EXPECT_NE(accepted.find("alt=\"Next\""), std::string::npos);
    EXPECT_NE(accepted.find("<p>  Weiter  </p>"), std::string::npos) << accepted;
    for (int row : {Next1, Next2, Next3}) {
        EXPECT_EQ(Row(row), QStringLiteral("Weiter")) << row;
        EXPECT_TRUE(ravelto::TextChanged(Form1->Doc, static_cast<std::size_t>(row))) << row;
        EXPECT_EQ(ToolTip(row), QStringLiteral("Original: Next")) << row;
    }
    EXPECT_EQ(Row(NextImage), QStringLiteral("Next"));
    EXPECT_TRUE(ToolTip(NextImage).isEmpty());
    EXPECT_EQ(SelectedRow(), NextImage);

    Undo();
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(OnDisk(), before);
    for (int row : {Next1, Next2, Next3}) {
        EXPECT_EQ(Row(row), QStringLiteral("Next")) << row;
        EXPECT_TRUE(ToolTip(row).isEmpty()) << row;
    }
    EXPECT_EQ(SelectedRow(), Next2);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Next"));
    EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("Next"));
    EXPECT_EQ(ui->Item3->text(), wordsBefore);
    EXPECT_FALSE(ui->mUndo->isEnabled());
    EXPECT_TRUE(ui->mRedo->isEnabled());
    EXPECT_TRUE(PreviewText(QStringLiteral("Next")).contains(QStringLiteral("Next")));

    Redo();
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(OnDisk(), accepted);
    EXPECT_EQ(Row(Next1), QStringLiteral("Weiter"));
    EXPECT_EQ(SelectedRow(), NextImage);
    EXPECT_TRUE(ui->mUndo->isEnabled());
    EXPECT_FALSE(ui->mRedo->isEnabled());
}

// An item changed since the load is not filled; one taken back by Undo is
// as loaded again and filled once more.
TEST_F(EditTest, fillIdentical_leavesItemsChangedSinceTheLoad) {
    AcceptOn(Next3, QStringLiteral("Vorwärts"));
    ASSERT_EQ(Row(Next1), QStringLiteral("Vorwärts"));
    AcceptOn(Next1, QStringLiteral("Weiter"));
    EXPECT_EQ(Row(Next1), QStringLiteral("Weiter"));
    EXPECT_EQ(Row(Next2), QStringLiteral("Vorwärts"));
    EXPECT_EQ(Row(Next3), QStringLiteral("Vorwärts"));
    EXPECT_EQ(Occurrences(OnDisk(), "Vorw&auml;rts"), 2u) << OnDisk();
    Undo();
    EXPECT_EQ(Row(Next1), QStringLiteral("Vorwärts"));
    Undo();
    for (int row : {Next1, Next2, Next3})
        EXPECT_EQ(Row(row), QStringLiteral("Next")) << row;
    AcceptOn(Next2, QStringLiteral("Weiter"));
    for (int row : {Next1, Next2, Next3})
        EXPECT_EQ(Row(row), QStringLiteral("Weiter")) << row;
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// Three accepts and three Undos give the page as loaded; a new accept after
// an Undo drops what Redo could have done.
TEST_F(EditTest, undoStepByStep_toTheLoad_newAcceptDropsTheRedo) {
    const std::string loaded = OnDisk();
    AcceptOn(Title, QStringLiteral("Handbuch"));
    AcceptOn(Next1, QStringLiteral("Weiter"));
    AcceptOn(Options, QStringLiteral("Schalter & Optionen"));
    ASSERT_EQ(Occurrences(OnDisk(), "Schalter &amp; Optionen"), 1u);
    for (int i = 0; i < 3; ++i)
        Undo();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(OnDisk(), loaded);
    EXPECT_FALSE(ui->mUndo->isEnabled());
    Undo(); // nothing left to take back
    EXPECT_EQ(OnDisk(), loaded);
    EXPECT_EQ(SelectedRow(), Title);

    Redo();
    ASSERT_EQ(Row(Title), QStringLiteral("Handbuch"));
    AcceptOn(Home, QStringLiteral("Start"));
    EXPECT_FALSE(ui->mRedo->isEnabled());
    const std::string now = OnDisk();
    WindowKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(OnDisk(), now);
    EXPECT_EQ(Row(Next1), QStringLiteral("Next"));
    EXPECT_TRUE(ui->mUndo->isEnabled());
}

// Ctrl+Z in the edit field takes back the typing first and leaves the file;
// with no typing left it takes back the last accept. Ctrl+Z and Ctrl+Shift+Z
// elsewhere in the window are the menu's.
TEST_F(EditTest, ctrlZInEditField_undoesTheTypingFirst_thenTheAccept) {
    const std::string loaded = OnDisk();
    AcceptOn(Up, QStringLiteral("Hoch"));
    const std::string accepted = OnDisk();
    ClickRow(Home);
    Key(Qt::Key_End);
    Type(QStringLiteral(" page"));
    ASSERT_EQ(ui->Edit1->text(), QStringLiteral("Home page"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Home"));
    EXPECT_EQ(OnDisk(), accepted);
    EXPECT_EQ(Row(Up), QStringLiteral("Hoch"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(OnDisk(), loaded);
    EXPECT_EQ(SelectedRow(), Up);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Up"));
    EXPECT_TRUE(ui->Edit1->hasFocus());

    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(OnDisk(), accepted);
    ClickRow(Home);
    List()->setFocus();
    WindowKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(OnDisk(), loaded);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// With the option off only the chosen text is written; the option is kept
// with the settings and read at the next start, on when never stored.
TEST_F(EditTest, fillIdenticalOff_writesOnlyTheChosenText_andIsKept) {
    EXPECT_TRUE(Form1->FillIdentical);
    EXPECT_TRUE(ravelto::LoadFillIdentical());
    auto* box = OptionsDlg->findChild<QCheckBox*>(QStringLiteral("fillidentical"));
    ASSERT_NE(box, nullptr);
    Command([box] {
        QTimer::singleShot(0, OptionsDlg, [box] {
            EXPECT_TRUE(box->isChecked());
            box->setChecked(false);
            OptionsDlg->OKBtnClick();
        });
        Form1->ui->mOptions->trigger();
    });
    EXPECT_FALSE(Form1->FillIdentical);
    ASSERT_EQ(Rows(), RowCount);
    AcceptOn(Next1, QStringLiteral("Weiter"));
    EXPECT_EQ(Occurrences(OnDisk(), "Weiter"), 1u);
    EXPECT_EQ(Row(Next2), QStringLiteral("Next"));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();

    Form1->close();
    EXPECT_FALSE(ravelto::LoadFillIdentical());
    DestroyWindows();
    CreateWindows();
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    EXPECT_FALSE(Form1->FillIdentical);
}

// A load and Close start the steps afresh (Options keep them: KindsTest).
TEST_F(EditTest, loadAndClose_startAfresh) {
    const std::function<void()> freshStarts[] = {
        [this] { Open(path); },
        [] { Form1->ui->mClose->trigger(); },
    };
    int way = 0;
    for (const auto& start : freshStarts) {
        SCOPED_TRACE(way++);
        Open(path);
        AcceptOn(Up, QStringLiteral("Hoch"));
        AcceptOn(Home, QStringLiteral("Start"));
        Undo();
        ASSERT_TRUE(ui->mUndo->isEnabled());
        ASSERT_TRUE(ui->mRedo->isEnabled());
        const std::string saved = OnDisk();
        Command(start);
        EXPECT_FALSE(ui->mUndo->isEnabled());
        EXPECT_FALSE(ui->mRedo->isEnabled());
        Undo();
        Redo();
        EXPECT_EQ(OnDisk(), saved);
        // Writes the page back as loaded for the next way.
        WriteFile(QStringLiteral("manual.html"), Page);
    }
    EXPECT_FALSE(ui->mFind->isEnabled());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// An Undo whose save fails shows the error and keeps the steps and the texts
// as they were; once the page can be written it takes the accept back.
TEST_F(EditTest, failedSave_keepsTheUndoSteps) {
    const QString inSub = WriteFile(QStringLiteral("sub/manual.html"), Page);
    Open(inSub);
    AcceptOn(Flags, QStringLiteral("Befehlszeilenoptionen"));
    AcceptOn(Next1, QStringLiteral("Weiter"));
    ASSERT_TRUE(Errors.isEmpty());
    QDir sub(dir.filePath(QStringLiteral("sub")));
    ASSERT_TRUE(sub.removeRecursively());
    Undo();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("cannot create the file ") + inSub);
    EXPECT_EQ(Row(Next1), QStringLiteral("Weiter"));
    EXPECT_EQ(Row(Next3), QStringLiteral("Weiter"));
    EXPECT_TRUE(ui->mUndo->isEnabled());
    EXPECT_FALSE(ui->mRedo->isEnabled());

    ASSERT_TRUE(QDir().mkpath(sub.path()));
    Undo();
    Undo();
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(ReadFile(inSub), Page);
}

// Find: typing searches at once from the selected row down, in the current
// and the loaded texts, letter case aside; Enter chooses the row found and
// the next Enter accepts into it.
TEST_F(EditTest, find_selectsAsTyped_enterChoosesTheRow_nextEnterAcceptsIntoIt) {
    AcceptOn(Next1, QStringLiteral("Weiter"));
    ClickRow(Up);
    WindowKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_FALSE(ui->FindEdit->isHidden());
    EXPECT_TRUE(ui->FindEdit->hasFocus());
    TypeFind(QStringLiteral("f"));
    EXPECT_EQ(SelectedRow(), Flags);
    TypeFind(QStringLiteral("LAGS &"));
    EXPECT_EQ(SelectedRow(), Options);
    EXPECT_TRUE(ui->FindEdit->hasFocus());
    EXPECT_FALSE(MarkedNotFound());

    QTest::keyClick(ui->FindEdit, Qt::Key_Return);
    EXPECT_TRUE(ui->Edit1->hasFocus());
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Flags & options"));
    EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("Flags & options"));
    Accept(QStringLiteral("Schalter"));
    EXPECT_EQ(Row(Options), QStringLiteral("Schalter"));
    EXPECT_NE(OnDisk().find("<p>Schalter</p>"), std::string::npos);

    // A row is found by its text as loaded too; Ctrl+F again selects the
    // field's text, so typing replaces it.
    ClickRow(Title);
    WindowKey(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(ui->FindEdit->selectedText(), QStringLiteral("fLAGS &"));
    TypeFind(QStringLiteral("next"));
    EXPECT_EQ(ui->FindEdit->text(), QStringLiteral("next"));
    EXPECT_EQ(SelectedRow(), Next1);
    EXPECT_EQ(Row(Next1), QStringLiteral("Weiter"));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// F3 and Shift+F3 go on from anywhere, round the ends with the note; a text
// found nowhere marks the field and moves nothing; Escape closes the field.
TEST_F(EditTest, findNextAndPrevious_wrapWithANote_missingTextMovesNothing) {
    ClickRow(Title);
    const int listHeight = List()->height();
    WindowKey(Qt::Key_F, Qt::ControlModifier);
    TypeFind(QStringLiteral("next"));
    EXPECT_EQ(SelectedRow(), Next1);
    ui->Edit1->setFocus();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int row;
        bool wrapped;
    } steps[] = {
        {Qt::Key_F3, {}, Next2, false},
        {Qt::Key_F3, {}, NextImage, false},
        {Qt::Key_F3, {}, Next3, false},
        {Qt::Key_F3, {}, Next1, true},
        {Qt::Key_F3, Qt::ShiftModifier, Next3, true},
        {Qt::Key_F3, Qt::ShiftModifier, NextImage, false},
    };
    for (const auto& step : steps) {
        WindowKey(step.key, step.modifiers);
        EXPECT_EQ(SelectedRow(), step.row) << step.row;
        EXPECT_EQ(NoteShown(), step.wrapped) << step.row;
        EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Next")) << step.row;
    }
    EXPECT_TRUE(ui->Edit1->hasFocus());

    ui->FindEdit->setFocus();
    TypeFind(QStringLiteral("zz"));
    EXPECT_EQ(SelectedRow(), NextImage);
    EXPECT_TRUE(MarkedNotFound());
    EXPECT_FALSE(NoteShown());
    WindowKey(Qt::Key_F3);
    EXPECT_EQ(SelectedRow(), NextImage);
    QTest::keyClick(ui->FindEdit, Qt::Key_Backspace);
    QTest::keyClick(ui->FindEdit, Qt::Key_Backspace);
    EXPECT_FALSE(MarkedNotFound());

    QTest::keyClick(ui->FindEdit, Qt::Key_Escape);
    EXPECT_TRUE(ui->FindEdit->isHidden());
    EXPECT_TRUE(ui->Edit1->hasFocus());
    EXPECT_EQ(List()->height(), listHeight);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// The Edit menu between File and Language, its captions in both languages,
// its keys, and its entries enabled only while they can act; the find field
// fits the window at its start size in both languages.
TEST_F(EditTest, editMenu_captionsKeysAndStates) {
    const QList<QAction*> bar = Form1->menuBar()->actions();
    ASSERT_GE(bar.size(), 4);
    EXPECT_EQ(bar[1]->menu(), ui->mEdit);
    EXPECT_EQ(bar[2]->menu(), ui->mView);
    EXPECT_EQ(bar[3]->menu(), ui->mLanguage);
    const QList<QAction*> entries = ui->mEdit->actions();
    ASSERT_EQ(entries.size(), 15);
    EXPECT_TRUE(entries[2]->isSeparator());
    EXPECT_TRUE(entries[6]->isSeparator());
    EXPECT_TRUE(entries[8]->isSeparator());
    EXPECT_TRUE(entries[11]->isSeparator());

    const struct {
        const char* name;
        const char* english;
        const char* german;
        const char* keys;
    } cases[] = {
        {"mUndo", "&Undo", "&R\u00fcckg\u00e4ngig", "Ctrl+Z"},
        {"mRedo", "&Redo", "Wieder&herstellen", "Ctrl+Y; Ctrl+Shift+Z"},
        {"mFind", "&Find...", "&Suchen...", "Ctrl+F"},
        {"mFindNext", "Find &next", "&Weitersuchen", "F3"},
        {"mFindPrev", "Find &previous", "R\u00fcckw\u00e4rts s&uchen", "Shift+F3"},
        {"mNextWarning", "Ne&xt warning", "&N\u00e4chste Warnung", "F4"},
        {"mPrevWarning", "Pre&vious warning", "V&orige Warnung", "Shift+F4"},
        {"mFillMemory", "Fill from &memory", "Aus dem Spei&cher f\u00fcllen", ""},
        {"mAddTerm", "Add &term to the glossary...", "&Term ins Glossar aufnehmen...", "Ctrl+G"},
        {"mGlossary", "&Glossary...", "&Glossar...", ""},
        {"mImportGlossary", "&Import glossary...", "Glossar &importieren...", ""},
    };
    const int order[] = {0, 1, 3, 4, 5, 9, 10, 7, 12, 13, 14};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        QAction* action = Form1->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(entries[order[i]], action) << c.name;
        EXPECT_EQ(QKeySequence::listToString(action->shortcuts()), QString::fromLatin1(c.keys));
        Form1->mDeutschClick();
        EXPECT_EQ(action->text(), QString::fromUtf8(c.german)) << c.name;
        EXPECT_EQ(ui->mEdit->title(), QStringLiteral("&Bearbeiten"));
        Form1->mEnglishClick();
        EXPECT_EQ(action->text(), QString::fromLatin1(c.english)) << c.name;
        EXPECT_EQ(ui->mEdit->title(), QStringLiteral("E&dit"));
    }

    // The find field and its note inside the band, in both languages.
    WindowKey(Qt::Key_F, Qt::ControlModifier);
    TypeFind(QStringLiteral("next"));
    ClickRow(Home);
    for (bool german : {false, true}) {
        SCOPED_TRACE(german);
        german ? Form1->mDeutschClick() : Form1->mEnglishClick();
        WindowKey(Qt::Key_F3); // round the end
        ASSERT_TRUE(NoteShown());
        auto* note = ui->FindEdit->findChild<QLabel*>(QStringLiteral("FindNote"));
        EXPECT_EQ(note->text(),
                  german ? QStringLiteral("Suche fortgesetzt") : QStringLiteral("Search wrapped"));
        EXPECT_GE(note->width(), note->sizeHint().width());
        EXPECT_TRUE(ui->FindEdit->rect().contains(note->geometry()));
        EXPECT_TRUE(ui->Panel1->rect().contains(ui->FindEdit->geometry()));
        EXPECT_LE(ui->FindEdit->geometry().right(), ui->OkBtn->geometry().left());
        EXPECT_LE(List()->geometry().bottom(), ui->FindEdit->geometry().top());
        ClickRow(Home);
    }
    EXPECT_EQ(Form1->size().width(), 603);

    // The option's box shows its caption whole, left of the dialog's OK.
    auto* box = OptionsDlg->findChild<QCheckBox*>(QStringLiteral("fillidentical"));
    ASSERT_NE(box, nullptr);
    for (bool german : {false, true}) {
        german ? Form1->mDeutschClick() : Form1->mEnglishClick();
        OptionsDlg->open();
        EXPECT_EQ(box->text(), german ? QStringLiteral("&Gleiche Texte mitf\u00fcllen")
                                      : QStringLiteral("&Fill identical texts"));
        EXPECT_LE(box->sizeHint().width(), box->width()) << german;
        OptionsDlg->reject();
    }
    EXPECT_LT(box->geometry().right(),
              OptionsDlg->findChild<QWidget*>(QStringLiteral("OKBtn"))->geometry().left());

    // Without a document nothing is enabled; with one, Find; Undo once
    // there is an accept, Redo once one was taken back.
    Command([] { Form1->ui->mClose->trigger(); });
    for (const char* name : {"mUndo", "mRedo", "mFind", "mFindNext", "mFindPrev"})
        EXPECT_FALSE(Form1->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
    Open(path);
    EXPECT_TRUE(ui->mFind->isEnabled());
    EXPECT_TRUE(ui->mFindNext->isEnabled());
    EXPECT_TRUE(ui->mFindPrev->isEnabled());
    EXPECT_FALSE(ui->mUndo->isEnabled());
    EXPECT_FALSE(ui->mRedo->isEnabled());
    AcceptOn(Up, QStringLiteral("Hoch"));
    EXPECT_TRUE(ui->mUndo->isEnabled());
    EXPECT_FALSE(ui->mRedo->isEnabled());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// The search of the list, without the window: from where, in which
// direction, round which end.
TEST(FindRowTest, searchesFromTheSelectedRowRoundTheEnds) {
    ravelto::Document doc;
    for (const char* text : {"Alpha", "beta", "Gamma", "alphabet"})
        doc.TextItems.emplace_back(doc.TextItems.size(), text);
    using ravelto::FindFrom;
    const struct {
        const char* needle;
        int selected;
        FindFrom from;
        int row;
        bool wrapped;
    } cases[] = {
        {"ALPHA", -1, FindFrom::ThisRow, 0, false},
        {"alpha", 0, FindFrom::ThisRow, 0, false},
        {"alpha", 0, FindFrom::NextRow, 3, false},
        {"alpha", 3, FindFrom::NextRow, 0, true},
        {"alpha", 3, FindFrom::ThisRow, 3, false},
        {"alpha", 0, FindFrom::PreviousRow, 3, true},
        {"alpha", -1, FindFrom::PreviousRow, 3, false},
        {"beta", 2, FindFrom::ThisRow, 1, true},
        {"gamma", 2, FindFrom::NextRow, 2, true}, // the only one: found again
        {"delta", 1, FindFrom::NextRow, -1, false},
        {"", 1, FindFrom::ThisRow, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.needle << " from " << c.selected);
        const ravelto::FindResult found =
            ravelto::FindRow(doc, QString::fromLatin1(c.needle), c.selected, c.from);
        EXPECT_EQ(found.Row, c.row);
        EXPECT_EQ(found.Wrapped, c.wrapped);
    }
}

// The steps after the lists were made anew: an item's changes follow it to
// its new number, a gone item's changes go, and so does a step left without
// any; a step whose own row is gone is made on its first item left.
TEST(UndoStepsMapItems, changesFollowTheirItemsAndGoWithThem) {
    const auto change = [](std::size_t item) {
        return ravelto::TextChange{item, "old", "old", "new"};
    };
    ravelto::UndoSteps steps;
    steps.Record({1, {change(1), change(4)}}); // filled an identical text too
    steps.Record({2, {change(2)}});
    steps.Record({3, {change(3)}});
    steps.Undone();
    constexpr std::size_t Gone = ravelto::Rescanned::Gone;
    const std::vector<std::size_t> newIndex = {0, Gone, 5, Gone, 7};
    EXPECT_TRUE(steps.Changes(3));
    steps.MapItems(newIndex, 8);
    EXPECT_FALSE(steps.CanRedo());
    EXPECT_FALSE(steps.Changes(3));
    ASSERT_TRUE(steps.CanUndo());
    EXPECT_EQ(steps.NextUndo().Row, 5);
    ASSERT_EQ(steps.NextUndo().Changes.size(), 1u);
    EXPECT_EQ(steps.NextUndo().Changes[0].Item, 5u);
    steps.Undone();
    EXPECT_EQ(steps.NextUndo().Row, 7);
    ASSERT_EQ(steps.NextUndo().Changes.size(), 1u);
    EXPECT_EQ(steps.NextUndo().Changes[0].Item, 7u);
    EXPECT_TRUE(steps.Changes(7));
    EXPECT_FALSE(steps.Changes(1));
}
