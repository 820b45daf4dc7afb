// The translation loop: choosing rows, accepting texts with Enter, the
// cleaning of blanks, the keys of the edit field and a save that fails.
#include "DocumentWindow.h"

#include "engine/TextItem.h"
#include "ui/Codec.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>
#include <unistd.h>
#include <utility>

namespace {

// Indented, with empty lines and LF breaks: a save keeps every byte of them.
const std::string Page = "<html>\n"
                         "  <head><title>Opening hours</title></head>\n"
                         "\n"
                         "  <body>\n"
                         "    <h1>Welcome</h1>\n"
                         "    <p>We are open every day.</p>\n"
                         "    <p>Closed on Mondays.</p>\n"
                         "  </body>\n"
                         "</html>\n";

} // namespace

class TranslateTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        path = WriteFile(QStringLiteral("hours.html"), Page);
        Open(path);
        ASSERT_EQ(Rows(), 4);
    }

    std::string OnDisk() const { return ReadFile(path); }
    std::string ItemText(int row) const {
        return Form1->Doc.TextItems[static_cast<std::size_t>(row)].Text;
    }

    QString path;
};

TEST_F(TranslateTest, clickingARow_fillsTheEditFieldAndTheLabel) {
    ClickRow(2);
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("We are open every day."));
    EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("We are open every day."));
    EXPECT_TRUE(ui->Edit1->hasFocus());
    EXPECT_TRUE(ui->OkBtn->isEnabled());
}

TEST_F(TranslateTest, enter_savesMovesOnAndShowsTheNewText) {
    ClickRow(1);
    ASSERT_TRUE(PreviewText(QStringLiteral("Welcome")).contains(QStringLiteral("Welcome")));
    Accept(QStringLiteral("Herzlich willkommen"));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Row(1), QStringLiteral("Herzlich willkommen"));
    EXPECT_EQ(ItemText(1), "Herzlich willkommen");
    // Only the translated text changed in the file.
    std::string expected = Page;
    expected.replace(expected.find("Welcome"), 7, "Herzlich willkommen");
    EXPECT_EQ(OnDisk(), expected);
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("We are open every day."));
    EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("We are open every day."));
    EXPECT_EQ(ui->Item3->text(), QStringLiteral("12 words"));
    const QString shown = PreviewText(QStringLiteral("Herzlich willkommen"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Herzlich willkommen"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Welcome"))) << shown.toStdString();

    // The next accept, of an unchanged text, saves again (a page only
    // touched by another program counts as unchanged).
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    Key(Qt::Key_Enter); // the keypad's Enter
    EXPECT_EQ(OnDisk(), ravelto::SaveToBytes(Form1->Doc));
    EXPECT_GT(QFileInfo(path).lastModified(), past.addSecs(60));
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_TRUE(PreviewText(QStringLiteral("We are open every day."))
                    .contains(QStringLiteral("Herzlich willkommen")));
}

TEST_F(TranslateTest, accept_cleansBlanksOnly) {
    struct Case {
        QString typed;
        QString cleaned;
    };
    const Case cases[] = {
        {QStringLiteral("  two   words  "), QStringLiteral("two words")},
        {QStringLiteral("a\t\tb \t c"), QStringLiteral("a\t\tb \t c")},
        {QStringLiteral("\tlead and trail\t"), QStringLiteral("\tlead and trail\t")},
        {QStringLiteral("     x"), QStringLiteral("x")},
        {QStringLiteral("one"), QStringLiteral("one")},
    };
    for (const Case& c : cases) {
        ClickRow(1);
        ui->Edit1->setText(c.typed);
        Key(Qt::Key_Return);
        ASSERT_TRUE(Errors.isEmpty());
        EXPECT_EQ(Row(1), c.cleaned) << c.typed.toStdString();
        EXPECT_EQ(ravelto::DecodeText(ItemText(1), Form1->Doc.Encoding), c.cleaned);
        EXPECT_EQ(OnDisk(), ravelto::SaveToBytes(Form1->Doc));
        EXPECT_NE(OnDisk().find(c.cleaned.toStdString()), std::string::npos);
    }
}

// Nothing to accept: no save, nothing moves.
TEST_F(TranslateTest, emptyOrBlankEditField_changesNothing) {
    ClickRow(1);
    const auto before = QFileInfo(path).lastModified();
    for (const QString& typed : {QString(), QStringLiteral("    ")}) {
        ui->Edit1->setText(typed);
        Key(Qt::Key_Return);
        EXPECT_TRUE(ui->Edit1->text().isEmpty());
        EXPECT_EQ(OnDisk(), Page);
        EXPECT_EQ(QFileInfo(path).lastModified(), before);
        EXPECT_EQ(SelectedRow(), 1);
        EXPECT_EQ(Row(1), QStringLiteral("Welcome"));
        EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("Welcome"));
    }
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(TranslateTest, lastRow_staysSelectedAndShowsTheAcceptedText) {
    ClickRow(3);
    Accept(QStringLiteral("Montags geschlossen."));
    ASSERT_TRUE(Errors.isEmpty());
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Montags geschlossen."));
    // Above the field stands the text as it was loaded.
    EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("Closed on Mondays."));
    EXPECT_EQ(OnDisk(), ravelto::SaveToBytes(Form1->Doc));
}

TEST_F(TranslateTest, upAndDown_moveAndRefillTheEditField) {
    // Down with no row selected chooses the first row.
    Key(Qt::Key_Down);
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Opening hours"));
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("Welcome"));
    // Up on the first row stays there, and what was typed is replaced.
    Key(Qt::Key_Up);
    Key(Qt::Key_End);
    Type(QStringLiteral(" typed"));
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Opening hours typed"));
    Key(Qt::Key_Up);
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Opening hours"));
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Down);
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Closed on Mondays."));
    // Other keys are the edit field's own: typing replaces the chosen text.
    Key(Qt::Key_A);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("a"));
    EXPECT_EQ(OnDisk(), Page);
    EXPECT_TRUE(Errors.isEmpty());
}

// The keys that move through the rows or accept, in the edit field and in
// the list, with no row chosen, on an empty list and at both ends: no error
// box, no save; with no row chosen a key chooses the first row or nothing.
TEST_F(TranslateTest, rowKeys_withNoRowAnEmptyListAndAtTheEnds_showNoError) {
    const QString blank = WriteFile(QStringLiteral("blank.html"), "<p> </p>");
    enum State { NoRow, Empty, First, Last };
    struct Case {
        State state;
        int key;
        int editField; // the row chosen after the key in the edit field
        int list;      // ... and in the list
    };
    const Case cases[] = {
        {NoRow, Qt::Key_Up, 0, 0},       {NoRow, Qt::Key_Down, 0, 0},
        {NoRow, Qt::Key_Home, -1, 0},    {NoRow, Qt::Key_End, -1, 0},
        {NoRow, Qt::Key_PageUp, -1, 0},  {NoRow, Qt::Key_PageDown, -1, 0},
        {NoRow, Qt::Key_Return, -1, -1}, {NoRow, Qt::Key_Enter, -1, -1},
        {Empty, Qt::Key_Up, -1, -1},     {Empty, Qt::Key_Down, -1, -1},
        {Empty, Qt::Key_Home, -1, -1},   {Empty, Qt::Key_End, -1, -1},
        {Empty, Qt::Key_PageUp, -1, -1}, {Empty, Qt::Key_PageDown, -1, -1},
        {Empty, Qt::Key_Return, -1, -1}, {First, Qt::Key_Up, 0, 0},
        {First, Qt::Key_Home, 0, 0},     {First, Qt::Key_PageUp, 0, 0},
        {First, Qt::Key_Return, 1, 0},   {Last, Qt::Key_Down, 3, 3},
        {Last, Qt::Key_End, 3, 3},       {Last, Qt::Key_PageDown, 3, 3},
        {Last, Qt::Key_Return, 3, 3},
    };
    for (const Case& c : cases) {
        for (const bool inList : {false, true}) {
            SCOPED_TRACE(testing::Message() << "state " << c.state << " key " << std::hex << c.key
                                            << " in list " << inList);
            Open(c.state == Empty ? blank : path);
            if (c.state == First)
                ClickRow(0);
            if (c.state == Last)
                ClickRow(3);
            Errors.clear();
            QWidget* target = inList ? static_cast<QWidget*>(List()) : ui->Edit1;
            target->setFocus();
            QTest::keyClick(target, static_cast<Qt::Key>(c.key));
            EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(SelectedRow(), inList ? c.list : c.editField);
            EXPECT_EQ(OnDisk(), Page);
        }
    }
    // The Ok button with no row chosen after a second load does nothing
    // either, and the field keeps what was typed.
    ClickRow(0);
    Open(path);
    ASSERT_TRUE(ui->OkBtn->isEnabled());
    Errors.clear();
    ui->Edit1->setText(QStringLiteral("x"));
    QTest::mouseClick(ui->OkBtn, Qt::LeftButton);
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("x"));
    EXPECT_EQ(OnDisk(), Page);
    for (int r = 0; r < Rows(); ++r)
        EXPECT_NE(Row(r), QStringLiteral("x"));
}

// However a row is chosen, its text stands in the field selected as a
// whole, from its start: typing replaces it, End or Home puts the cursor
// at an end of it to edit it. After the Open the keys go to the list.
TEST_F(TranslateTest, choosingARow_selectsItsTextSoTypingReplacesIt) {
    EXPECT_TRUE(List()->hasFocus());
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"list key", [&] { QTest::keyClick(List(), Qt::Key_Down); }},
        {"click", [&] { ClickRow(2); }},
        {"edit field key", [&] { Key(Qt::Key_Down); }},
        {"preview", [&] { Form1->ChooseRow(1); }},
        {"find",
         [&] {
             ui->mFind->trigger();
             for (QChar c : QStringLiteral("closed"))
                 QTest::sendKeyEvent(QTest::Click, ui->FindEdit, Qt::Key_unknown, QString(c),
                                     Qt::NoModifier);
             QTest::keyClick(ui->FindEdit, Qt::Key_Return);
         }},
    };
    for (const auto& [way, choose] : ways) {
        SCOPED_TRACE(way);
        choose();
        const int row = SelectedRow();
        ASSERT_GE(row, 0);
        EXPECT_TRUE(ui->Edit1->hasFocus());
        EXPECT_EQ(ui->Edit1->selectedText(), Row(row));
        EXPECT_EQ(ui->Edit1->cursorPosition(), 0);
        Type(QStringLiteral("Neu"));
        EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Neu"));
    }
    ClickRow(1);
    Key(Qt::Key_End);
    Type(QStringLiteral("!"));
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Welcome!"));
    Key(Qt::Key_Left);
    Key(Qt::Key_Home);
    Type(QStringLiteral("A "));
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("A Welcome!"));
    EXPECT_EQ(OnDisk(), Page);
}

// Once a row is chosen the list keeps one: Ctrl with a click or with Space
// on the selected row leaves it selected, and Enter still accepts.
TEST_F(TranslateTest, ctrlOnTheSelectedRow_keepsItSelected) {
    ClickRow(2);
    const QRect rect = List()->visualRect(List()->model()->index(2, 0));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    EXPECT_EQ(SelectedRow(), 2);
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(SelectedRow(), 2);
    // Ctrl with a click on another row chooses that one.
    ClickRow(1);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("We are open every day."));
    Accept(QStringLiteral("Open daily."));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ItemText(2), "Open daily.");
    EXPECT_EQ(SelectedRow(), 3);
}

// A save that fails (the folder is gone): the error box; the rows, the
// items, the preview, the word count and the Undo steps are as the file
// holds them, the selection stays and the field keeps the typed text, so
// that Enter once the page can be written again saves it.
TEST_F(TranslateTest, failedSave_showsWhatTheFileHoldsAndKeepsTheTypedText) {
    QDir sub(dir.filePath(QStringLiteral("sub")));
    const QString inSub = WriteFile(QStringLiteral("sub/hours.html"), Page);
    Open(inSub);
    ClickRow(3);
    Accept(QStringLiteral("Montags zu."));
    ASSERT_TRUE(Errors.isEmpty());
    ASSERT_TRUE(PreviewText(QStringLiteral("Montags zu.")).contains(QStringLiteral("Welcome")));
    const QString words = ui->Item3->text();
    ClickRow(1);
    ASSERT_TRUE(sub.removeRecursively());
    QSignalSpy loads(ui->Browser, &QWebEngineView::loadStarted);
    Accept(QStringLiteral("Hallo und herzlich willkommen"));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QStringLiteral("cannot create the file ") + inSub);
    EXPECT_EQ(Row(1), QStringLiteral("Welcome"));
    EXPECT_EQ(ItemText(1), "Welcome");
    EXPECT_EQ(Row(3), QStringLiteral("Montags zu."));
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Hallo und herzlich willkommen"));
    EXPECT_EQ(ui->Item3->text(), words);
    EXPECT_FALSE(QFileInfo::exists(inSub));
    QTest::qWait(300);
    EXPECT_EQ(loads.size(), 0);
    const QString shown = PreviewText(QStringLiteral("Welcome"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Welcome"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Hallo"))) << shown.toStdString();
    EXPECT_TRUE(ui->mUndo->isEnabled());

    // Enter again once the folder is back: the text the field kept is saved.
    ASSERT_TRUE(QDir().mkpath(sub.path()));
    Key(Qt::Key_Return);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_NE(ReadFile(inSub).find("Hallo und herzlich willkommen"), std::string::npos);
    EXPECT_EQ(SelectedRow(), 2);
    // Two steps to take back, not three: the failed accept left none.
    Command([] { Form1->ui->mUndo->trigger(); });
    Command([] { Form1->ui->mUndo->trigger(); });
    EXPECT_TRUE(Errors.size() == 1) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadFile(inSub), Page);
    EXPECT_FALSE(ui->mUndo->isEnabled());
}

// A text longer than an edit field usually holds is taken whole and
// written back whole.
// The error box of a page that cannot be written says it in the window's
// language, the file error of the engine included. The page is made read-only;
// where the test runs as root, which writes a read-only file, a folder takes
// the page's name instead.
TEST_F(TranslateTest, failedSave_errorBoxInTheWindowsLanguage) {
    const bool root = ::geteuid() == 0;
    const auto unwritable = [&] {
        if (!root) {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther);
            return;
        }
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkdir(path));
    };
    const auto writable = [&] {
        if (root)
            ASSERT_TRUE(QDir().rmdir(path));
        else
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        WriteFile(QStringLiteral("hours.html"), Page);
    };
    struct Case {
        void (TForm1::*choose)();
        QString expected;
    } cases[] = {
        {&TForm1::mEnglishClick, QStringLiteral("cannot create the file ") + path},
        {&TForm1::mDeutschClick,
         QStringLiteral("Datei ") + path + QStringLiteral(" kann nicht erstellt werden")},
        {&TForm1::mEnglishClick, QStringLiteral("cannot create the file ") + path},
    };
    for (const Case& c : cases) {
        (Form1->*c.choose)();
        Open(path);
        ClickRow(1);
        unwritable();
        Errors.clear();
        Accept(QStringLiteral("Willkommen"));
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_EQ(Errors[0], c.expected);
        EXPECT_EQ(Row(1), QStringLiteral("Welcome"));
        writable();
    }
    EXPECT_EQ(OnDisk(), Page);
}

TEST_F(TranslateTest, longText_isAcceptedWhole) {
    std::string words;
    while (words.size() < 40000)
        words += "word" + std::to_string(words.size()) + " ";
    words.pop_back();
    const QString file = WriteFile(QStringLiteral("long.html"), "<p>" + words + "</p>");
    Open(file);
    ASSERT_EQ(Rows(), 1);
    ClickRow(0);
    EXPECT_EQ(ui->Edit1->text().size(), static_cast<qsizetype>(words.size()));
    Key(Qt::Key_End);
    Type(QStringLiteral("!"));
    Key(Qt::Key_Return);
    ASSERT_TRUE(Errors.isEmpty());
    EXPECT_EQ(ReadFile(file), "<p>" + words + "!</p>");
}

// A text longer than the edit field is shown from its start, after it is
// chosen and after an accept moves on to it.
TEST_F(TranslateTest, longText_showsItsStart) {
    const std::string longText = "Start of a sentence far too long for the field, " +
                                 std::string(60, 'x') + " and so on up to its end";
    Open(WriteFile(QStringLiteral("two.html"),
                   "<p>" + longText + "</p><p>" + longText + " again</p>"));
    ASSERT_EQ(Rows(), 2);
    auto expectStartShown = [&] {
        ASSERT_GT(ui->Edit1->fontMetrics().horizontalAdvance(ui->Edit1->text()),
                  ui->Edit1->width());
        EXPECT_EQ(ui->Edit1->cursorPosition(), 0);
        (void)ui->Edit1->grab(); // a paint lays the line out where it is scrolled to
        const QRect cursor = ui->Edit1->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_LT(cursor.x(), 10);
    };
    ClickRow(0);
    expectStartShown();
    Key(Qt::Key_Return);
    ASSERT_EQ(SelectedRow(), 1);
    expectStartShown();
    Key(Qt::Key_Up);
    expectStartShown();
}

// Typed characters reach the file in the document's encoding; what
// Windows-1252 cannot hold becomes a numeric reference.
TEST_F(TranslateTest, typedCharacters_reachTheFileInTheDocumentsEncoding) {
    struct Case {
        std::string page;
        QString typed;
        std::string written;
        QString reread; // the row after the file is opened again
    };
    const Case cases[] = {
        {"<p>Size</p>", QStringLiteral("Gr\u00F6\u00DFe \u00E9"), "Gr&ouml;&szlig;e \xE9",
         QStringLiteral("Gr\u00F6\u00DFe \u00E9")},
        {"<meta charset=\"utf-8\"><p>Size</p>", QStringLiteral("Gr\u00F6\u00DFe \u00E9"),
         "Gr&ouml;&szlig;e \xC3\xA9", QStringLiteral("Gr\u00F6\u00DFe \u00E9")},
        {"<p>City</p>", QStringLiteral("\u0141\u00F3d\u017A \u20AC"),
         "&#321;\xF3"
         "d&#378; \x80",
         QStringLiteral("&#321;\u00F3d&#378; \u20AC")},
        {"<meta charset=\"utf-8\"><p>City</p>", QStringLiteral("\u0141\u00F3d\u017A"),
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         QStringLiteral("\u0141\u00F3d\u017A")},
        {"<meta charset=\"iso-8859-2\"><p>City</p>", QStringLiteral("\u0141\u00F3d\u017A"),
         "\xA3\xF3"
         "d\xBC",
         QStringLiteral("\u0141\u00F3d\u017A")},
        {"<meta charset=\"koi8-r\"><p>World</p>", QStringLiteral("\u041C\u0438\u0440 \u00FC"),
         "\xED\xC9\xD2 &#252;", QStringLiteral("\u041C\u0438\u0440 &#252;")},
    };
    for (const Case& c : cases) {
        const QString file = WriteFile(QStringLiteral("enc.html"), c.page);
        Open(file);
        ASSERT_EQ(Rows(), 1);
        ClickRow(0);
        Accept(c.typed);
        ASSERT_TRUE(Errors.isEmpty());
        EXPECT_NE(ReadFile(file).find(">" + c.written + "</p>"), std::string::npos)
            << ReadFile(file);
        EXPECT_EQ(ReadFile(file), ravelto::SaveToBytes(Form1->Doc));
        // The row shows what the file holds, read back as characters.
        Open(file);
        EXPECT_EQ(Row(0), c.reread);
    }
}

// An accepted attribute text that holds quotes, blanks, "=" or ">" is
// written in its value's own quoting so that it ends neither the value nor
// the tag; the rest of the page stays.
TEST_F(TranslateTest, acceptedAttributeText_cannotEndItsValue) {
    struct Case {
        std::string page;
        QString typed;
        std::string written;
    };
    const Case cases[] = {
        {"<p title=\"tip\">x</p>", QStringLiteral("a\" onclick=\"alert(1)"),
         "<p title=\"a&quot; onclick=&quot;alert(1)\">x</p>"},
        {"<p title='tip'>x</p>", QStringLiteral("a' onclick='alert(1)"),
         "<p title='a&#39; onclick=&#39;alert(1)'>x</p>"},
        {"<input placeholder=tip>", QStringLiteral("n autofocus onfocus=alert(2)>"),
         "<input placeholder=n&#32;autofocus&#32;onfocus&#61;alert(2)&gt;>"},
    };
    Form1->Doc.TagMask = 1 | 8;
    for (const Case& c : cases) {
        const QString file = WriteFile(QStringLiteral("attr.html"), c.page);
        Open(file);
        ASSERT_GE(Rows(), 1);
        ClickRow(0);
        Accept(c.typed);
        ASSERT_TRUE(Errors.isEmpty());
        EXPECT_EQ(ReadFile(file), c.written);
        EXPECT_EQ(Row(0), c.typed);
    }
}

// A line of a pre block keeps its place, its indentation and the blanks
// typed inside it; the other lines stay as they stood.
TEST_F(TranslateTest, preformattedLine_keepsItsPlaceAndItsBlanks) {
    const std::string page = "<pre>\n  int   x;\n  y = 1;\n</pre>\n";
    const QString file = WriteFile(QStringLiteral("code.html"), page);
    Open(file);
    ASSERT_EQ(Rows(), 2);
    ClickRow(0);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("int   x;"));
    Accept(QStringLiteral("  long   z;  "));
    ASSERT_TRUE(Errors.isEmpty());
    EXPECT_EQ(Row(0), QStringLiteral("long   z;"));
    EXPECT_EQ(ReadFile(file), "<pre>\n  long   z;\n  y = 1;\n</pre>\n");
}

// A UTF-16 page is shown as its characters and written back in UTF-16, its
// mark and byte order kept.
TEST_F(TranslateTest, utf16Page_isWrittenBackInUtf16) {
    const auto utf16 = [](const QString& text) {
        std::string bytes = "\xFF\xFE";
        for (const QChar c : text) {
            bytes += static_cast<char>(c.unicode() & 0xFF);
            bytes += static_cast<char>(c.unicode() >> 8);
        }
        return bytes;
    };
    const QString file =
        WriteFile(QStringLiteral("u16.html"), utf16(QStringLiteral("<p>City</p>")));
    Open(file);
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0), QStringLiteral("City"));
    ClickRow(0);
    Accept(QStringLiteral("\u0141\u00F3d\u017A"));
    ASSERT_TRUE(Errors.isEmpty());
    EXPECT_EQ(ReadFile(file), utf16(QStringLiteral("<p>\u0141\u00F3d\u017A</p>")));
}
