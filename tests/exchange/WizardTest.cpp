// The export and combine wizard, driven as a user would: typing into its
// fields, browsing through the fields' seam, and pressing its buttons.
#include "exchange/wizard.h"
#include "engine/Errors.h"
#include "engine/Lines.h"
#include "exchange/Combine.h"
#include "exchange/ExportFiles.h"
#include "exchange/FileEdit.h"
#include "ui/Application.h"
#include "ui/Main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Drives the export and import wizard and compares its buttons, pages and files after each step.
// WizardTest owns a dialog and opens it without blocking, so a test acts on it line by line and
// compares snapshots of type State. WizardMenuTest creates the program's own windows and starts
// the wizard from the menu handlers, which block until it closes; its steps therefore run from a
// timer. Both catch error messages through the global ErrorBoxHook, which must be cleared again
// before what it captured is gone.
std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void WriteFile(const QString& path, const std::string& bytes) {
    ravelto::WriteFileAtomic(Local(path), bytes);
}

std::string ReadFile(const QString& path) {
    return ravelto::ReadFileBytes(Local(path));
}

// What the buttons and the page show at one moment.
struct State {
    // An index into Notebook: 0 and 1 are the export's pages, 2 to 4 the import's.
    int page;
    bool finishEnabled;
    // Next and Finish are one button, FinishBtn, whose caption changes on the last page of a flow.
    QString finishText;
    bool backEnabled;
};

// Lets a failed comparison print the state in words instead of raw bytes. It must stand in the
// namespace of State for the test library to find it.
std::ostream& operator<<(std::ostream& os, const State& s) {
    return os << "{page " << s.page << ", finish " << (s.finishEnabled ? "on" : "off") << " \""
              << s.finishText.toStdString() << "\", back " << (s.backEnabled ? "on" : "off") << "}";
}

bool operator==(const State& a, const State& b) {
    return a.page == b.page && a.finishEnabled == b.finishEnabled && a.finishText == b.finishText &&
           a.backEnabled == b.backEnabled;
}

const QString Next = QStringLiteral("Next >");
const QString Finish = QStringLiteral("Finish !");

// One dialog per test, so a test that shows it several times also sees what it keeps from one
// showing to the next.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The captions are plain members that a showing takes over, so they have to be set before
        // Show.
        UseEnglish();
    }

    void UseEnglish() {
        dlg.NextCaption = Next;
        dlg.BackCaption = QStringLiteral("< Back");
        dlg.FinishCaption = Finish;
        dlg.CancelCaption = QStringLiteral("Cancel");
        dlg.WizardTitle = QStringLiteral("Wizard");
    }

    void UseGerman() {
        dlg.NextCaption = QStringLiteral("Weiter >");
        // The literal is split because a hex escape takes every hex digit that follows: without
        // the gap, the c of "ck" would become part of \xbc.
        dlg.BackCaption = QString::fromUtf8("< Zur\xc3\xbc"
                                            "ck");
        dlg.FinishCaption = QStringLiteral("Fertig !");
        dlg.CancelCaption = QStringLiteral("Abbrechen");
        dlg.WizardTitle = QStringLiteral("Assistent");
    }

    // Reports a wrong name with EXPECT, since ASSERT can't be used in a function that returns a
    // value. The caller then gets null.
    template <class T> T* Get(const char* name) {
        T* w = dlg.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TFileEdit* Field(const char* name) { return Get<TFileEdit>(name); }
    QPushButton* Button(const char* name) { return Get<QPushButton>(name); }

    // One showing, as the menu commands start it, without blocking.
    void Show(bool isExport) {
        // The mode must be set before the dialog opens, as it decides the first page and the
        // title.
        dlg.IsExport = isExport;
        // open() returns at once, where exec() would hold the test until the dialog closes.
        dlg.open();
        ASSERT_TRUE(dlg.isVisible());
    }

    // Taken in one go so that a test compares the page and both buttons together, and a side
    // effect on the other button is noticed too.
    State Now() {
        return {Get<QStackedWidget>("Notebook")->currentIndex(), Button("FinishBtn")->isEnabled(),
                Button("FinishBtn")->text(), Button("BackBtn")->isEnabled()};
    }

    // Types text into the field's edit, key by key.
    void Type(const char* field, const QString& text) {
        // Keys go in at the cursor and don't clear the field first, so text from an earlier
        // showing stays unless it is selected or a test calls Clear. Each key is a change of its
        // own, as with a real user.
        QTest::keyClicks(Field(field)->edit(), text);
    }
    void Clear(const char* field) { Field(field)->edit()->clear(); }

    void Press(const char* button) {
        QPushButton* b = Button(button);
        // click() on a disabled button does nothing, so without this check a test would go on from
        // the wrong page.
        ASSERT_TRUE(b->isEnabled()) << button;
        b->click();
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A template with three placeholders and its text file.
    void WritePair() {
        // The marks count from 0 but the lines of the text file from 1: %_0_% takes the line <1>.
        // The "&amp;" belongs to the template and must come through unchanged.
        WriteFile(Path("page.templ"), "<html><title>%_0_%</title>\r\n"
                                      "<p>%_1_% &amp; more</p>\r\n"
                                      "<img alt=\"%_2_%\">\r\n"
                                      "</html>\r\n");
        // The two letters beyond ASCII are single bytes here, and the combined page is expected to
        // have them as &uuml; and &szlig;.
        WriteFile(Path("page.txt"), "<1>Titel</>\r\n<2>Gr\xfc\xdf "
                                    "Gott</>\r\n<3>Bild</>\r\n");
    }

    // Goes from the import's first page to its destination page.
    void ToDestinationPage() {
        // Needs WritePair and an import showing on its first page, where both fields start out
        // empty. It ends on page 3 with the destination not yet edited.
        Type("wizText", Path("page.txt"));
        Type("wizTemplate", Path("page.templ"));
        Press("FinishBtn");
    }

    // Declared before dlg and so destroyed after it.
    QTemporaryDir dir;
    TWizardDlg dlg;
};

// The other tests find controls by object name, so a renamed control breaks them all; this one
// says which name is missing.
TEST_F(WizardTest, form_hasEveryControlByName) {
    // The labels show the texts as they stand: the notice speaks of "<nr>".
    for (const char* name :
         {"wizHeading", "wizLabel0", "wizLabel1", "wizLabel2", "wizLabel3", "wizLabel4",
          "wizOutputLabel", "wizTextLabel", "wizTempLabel", "wizHTMLLabel"})
        EXPECT_EQ(Get<QLabel>(name)->textFormat(), Qt::PlainText) << name;
    for (const char* name : {"wizOutput", "wizText", "wizTemplate", "wizDestination"})
        Field(name);
    for (const char* name : {"CancelBtn", "BackBtn", "FinishBtn"}) {
        // The buttons have a fixed size, so a longer caption in another language must not widen
        // them.
        EXPECT_EQ(Button(name)->size(), QSize(75, 25)) << name;
    }
    EXPECT_LT(Button("CancelBtn")->x(), Button("BackBtn")->x());
    EXPECT_LT(Button("BackBtn")->x(), Button("FinishBtn")->x());
    // As the default button it is the one that Enter presses.
    EXPECT_TRUE(Button("FinishBtn")->isDefault());
    EXPECT_FALSE(Get<QCheckBox>("wizLoadFile")->isChecked());
    auto* notebook = Get<QStackedWidget>("Notebook");
    ASSERT_EQ(notebook->count(), 5);
    // The order of these pages gives the numbers that State::page holds throughout this file.
    const char* pages[] = {"Export1", "Export2", "Import1", "Import2", "Import3"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(notebook->widget(i)->objectName(), QString::fromLatin1(pages[i]));

    dlg.show();
    EXPECT_EQ(dlg.size(), QSize(404, 218));
    // Equal limits mean that the window can't be resized.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    QFont heading = Get<QLabel>("wizHeading")->font();
    EXPECT_EQ(heading.family(), QStringLiteral("Arial"));
    EXPECT_EQ(heading.pixelSize(), 19);
    EXPECT_TRUE(heading.bold());
    EXPECT_EQ(Get<QLabel>("Image1")->size(), QSize(133, 200));
    // Label and picture have the same size, so the picture is shown unscaled.
    EXPECT_EQ(Get<QLabel>("Image1")->pixmap().size(), QSize(133, 200));
}

TEST_F(WizardTest, fields_browseWithTheirFiltersAndModes) {
    struct Case {
        const char* field;
        TFileEdit::Mode mode;
        // The description and the pattern in parentheses may differ: the template field says
        // *.temp but lists *.templ.
        const char* qtFilter;
    } cases[] = {
        {"wizOutput", TFileEdit::Mode::Folder, ""},
        {"wizText", TFileEdit::Mode::OpenFile, "*.txt (*.txt)"},
        {"wizTemplate", TFileEdit::Mode::OpenFile, "*.temp (*.templ)"},
        {"wizDestination", TFileEdit::Mode::SaveFile, "*.htm; *.html (*.htm *.html)"},
    };
    for (const Case& c : cases) {
        TFileEdit* f = Field(c.field);
        EXPECT_EQ(f->mode(), c.mode) << c.field;
        EXPECT_EQ(f->qtFilter(), QString::fromLatin1(c.qtFilter)) << c.field;
    }
}

// Uses the real file dialog, where other tests replace it through the field's Answer.
TEST_F(WizardTest, browse_opensTheFileDialogOfItsField_andTakesTheChosenPath) {
    // The dialog accepts only files that exist for the text and the template, so they are written
    // first.
    WritePair();
    QDir().mkpath(Path("out"));
    struct Case {
        const char* field;
        QFileDialog::FileMode fileMode;
        QFileDialog::AcceptMode acceptMode;
        const char* filter; // the shown description
        const char* chosen;
    } cases[] = {
        {"wizOutput", QFileDialog::Directory, QFileDialog::AcceptOpen, "", "out"},
        {"wizText", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, "*.txt", "page.txt"},
        {"wizTemplate", QFileDialog::ExistingFile, QFileDialog::AcceptOpen, "*.temp", "page.templ"},
        {"wizDestination", QFileDialog::AnyFile, QFileDialog::AcceptSave, "*.htm; *.html",
         "new.html"},
    };
    Show(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QFileDialog* seen = nullptr;
        // The click below blocks in the dialog's own event loop until the dialog closes. The
        // answer is therefore queued beforehand and runs once that loop is going.
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (seen == nullptr)
                return;
            EXPECT_EQ(seen->fileMode(), c.fileMode);
            EXPECT_EQ(seen->acceptMode(), c.acceptMode);
            // The folder field has no filter, so there is nothing to compare for it.
            if (c.filter[0] != 0) {
                ASSERT_EQ(seen->nameFilters().size(), 1);
                // Only the description is compared; the patterns after " (" are spelled to match
                // any letter case, which the filter test checks.
                EXPECT_TRUE(seen->nameFilters()[0].startsWith(QString::fromLatin1(c.filter) +
                                                              QStringLiteral(" (")));
            }
            seen->selectFile(Path(c.chosen));
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual and still reaches the file dialog's own version.
            static_cast<QDialog*>(seen)->accept();
        });
        Field(c.field)->button()->click();
        // Checked first, because a dialog that never came would leave the field empty and the
        // comparison below less telling.
        ASSERT_NE(seen, nullptr) << "no file dialog";
        // Compared as files, so a different spelling of the same path doesn't fail the test.
        EXPECT_EQ(QFileInfo(Field(c.field)->text()), QFileInfo(Path(c.chosen)));
        EXPECT_TRUE(QFileInfo(Field(c.field)->text()).isAbsolute());
    }
}

TEST(FileEditTest, qtFilter_convertsEveryPairOfDescriptionAndPatterns) {
    // The input alternates descriptions and patterns between bars. Semicolons inside the patterns
    // become blanks, those in a description stay, and pairs are joined with ";;":
    // "A|*.a;*.b|All|*" would give "A (*.a *.b);;All (*)".
    const char* cases[][2] = {
        {"", ""},
        {"*.txt|*.txt", "*.txt (*.txt)"},
        {"*.temp|*.templ", "*.temp (*.templ)"},
        {"*.htm; *.html|*.htm;*.html", "*.htm; *.html (*.htm *.html)"},
        {"HTML-Files|*.HTML;*.HTM|All|*", "HTML-Files (*.HTML *.HTM);;All (*)"},
    };
    for (auto& c : cases)
        EXPECT_EQ(TFileEdit::QtFilter(QString::fromLatin1(c[0])), QString::fromLatin1(c[1]))
            << c[0];
    // The browse dialog lists the files in any letter case.
    EXPECT_EQ(TFileEdit::QtFilter(QStringLiteral("*.htm; *.html|*.htm;*.html"), true),
              QStringLiteral("*.htm; *.html (*.[hH][tT][mM] *.[hH][tT][mM][lL])"));
}

TEST(FileEditTest, browse_putsTheChosenPathIntoTheField_cancelKeepsIt) {
    TFileEdit edit;
    QString askedWith;
    int changes = 0;
    QObject::connect(&edit, &TFileEdit::textChanged, [&] { ++changes; });
    edit.setText(QStringLiteral("/old/start.txt"));
    // setText has counted as a change already, so the count starts again here.
    changes = 0;

    // Answer stands in for the file dialog: it gets the field's present text as the place to start
    // and returns the chosen path.
    edit.Answer = [&](const QString& start) {
        askedWith = start;
        return QStringLiteral("/chosen/dir with blank/file.txt");
    };
    edit.button()->click();
    EXPECT_EQ(askedWith, QStringLiteral("/old/start.txt"));
    EXPECT_EQ(edit.text(), QStringLiteral("/chosen/dir with blank/file.txt"));
    EXPECT_EQ(changes, 1);

    // An empty string is the answer of a cancelled dialog. The field must neither change nor
    // announce a change, since a change would enable Next.
    edit.Answer = [](const QString&) { return QString(); };
    edit.button()->click();
    EXPECT_EQ(edit.text(), QStringLiteral("/chosen/dir with blank/file.txt"));
    EXPECT_EQ(changes, 1);
}

TEST_F(WizardTest, export_everyStepOfTheFlow) {
    Show(true);
    // Next starts disabled and is enabled by an edit that leaves text in the field.
    EXPECT_EQ(Now(), (State{0, false, Next, false}));
    EXPECT_EQ(Button("BackBtn")->text(), QStringLiteral("< Back"));
    EXPECT_EQ(Button("CancelBtn")->text(), QStringLiteral("Cancel"));

    // A text of any kind enables Next; whether the folder can be made is looked at only when the
    // button is pressed.
    Type("wizOutput", QStringLiteral("/o"));
    EXPECT_EQ(Now(), (State{0, true, Next, false}));
    Clear("wizOutput");
    EXPECT_EQ(Now(), (State{0, false, Next, false}));
    Type("wizOutput", dir.path());
    Press("FinishBtn");
    EXPECT_EQ(Now(), (State{1, true, Finish, true}));

    Press("BackBtn");
    // Next stays enabled after Back, because it was enabled on the page that was left. Compare the
    // import, where Back from an untouched destination leaves it disabled.
    EXPECT_EQ(Now(), (State{0, true, Next, false}));
    Press("FinishBtn");
    EXPECT_EQ(Now(), (State{1, true, Finish, true}));

    // The second press is Finish, which closes the dialog with Accepted. The dialog itself makes
    // no export; the caller reads the folder from the field.
    Press("FinishBtn");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Field("wizOutput")->text(), dir.path());
}

TEST_F(WizardTest, export_aFolderThatCannotBeMade_staysOnItsPageWithTheReason) {
    // A plain file where the path needs a folder: nothing can be made below it, so the system
    // answers "Not a directory".
    WriteFile(Path("file"), "x");
    Show(true);
    Type("wizOutput", Path("file/out"));
    QStringList errors;
    // Collects the messages instead of showing an error box, which would block the test.
    ErrorBoxHook = [&](const QString& message) { errors << message; };
    // A mouse event goes through the application's event delivery, where click() would call the
    // button's handler directly.
    QTest::mouseClick(Button("FinishBtn"), Qt::LeftButton);
    // The hook refers to a local variable, so it must be cleared before the test returns.
    ErrorBoxHook = nullptr;
    EXPECT_EQ(
        errors,
        QStringList{
            QStringLiteral("cannot create the folder %1: Not a directory").arg(Path("file/out"))});
    EXPECT_EQ(Now(), (State{0, true, Next, false}));
    EXPECT_TRUE(dlg.isVisible());

    // A missing folder goes on; nothing is made before the export.
    Clear("wizOutput");
    // Neither a nor a/b exists. Next accepts the path, as a folder that can be made later is
    // enough.
    Type("wizOutput", Path("a/b"));
    Press("FinishBtn");
    EXPECT_EQ(Now(), (State{1, true, Finish, true}));
    EXPECT_FALSE(QFileInfo::exists(Path("a")));
    dlg.reject();
}

// The pages run 2, 3, 4. The combine happens on the way from 3 to 4, so the file is there before
// Finish is pressed.
TEST_F(WizardTest, import_everyStepOfTheFlow_writesWhatCombineWrites) {
    WritePair();
    Show(false);
    EXPECT_EQ(Now(), (State{2, false, Next, false}));

    Type("wizText", Path("page.txt"));
    EXPECT_EQ(Now(), (State{2, false, Next, false})) << "the template is still empty";
    Type("wizTemplate", Path("page.templ"));
    EXPECT_EQ(Now(), (State{2, true, Next, false}));
    // Both fields must hold text; emptying either one disables Next again.
    Clear("wizText");
    EXPECT_EQ(Now(), (State{2, false, Next, false}));
    Type("wizText", Path("page.txt"));
    Press("FinishBtn");
    EXPECT_EQ(Now(), (State{3, false, Next, true}));

    Type("wizDestination", Path("out.htm"));
    EXPECT_EQ(Now(), (State{3, true, Next, true}));
    Press("FinishBtn");
    EXPECT_EQ(Now(), (State{4, true, Finish, true}));

    // The same combine without the wizard gives the reference, so the test fails if the wizard
    // passes the paths in the wrong order or changes the result.
    ravelto::Combine(Local(Path("page.templ")), Local(Path("page.txt")), Local(Path("ref.htm")));
    EXPECT_EQ(ReadFile(Path("out.htm")), ReadFile(Path("ref.htm")));
    // The bytes are spelled out as well, so that an error in Combine itself, which would be in
    // both files, doesn't pass.
    EXPECT_EQ(ReadFile(Path("out.htm")), "<html><title>Titel</title>\r\n"
                                         "<p>Gr&uuml;&szlig; Gott &amp; more</p>\r\n"
                                         "<img alt=\"Bild\">\r\n"
                                         "</html>\r\n");

    // Back to the destination page and Next again combines anew.
    Press("BackBtn");
    // Next is still enabled, though the destination wasn't edited again, because Back keeps the
    // button as it was on the page left.
    EXPECT_EQ(Now(), (State{3, true, Next, true}));
    // Only the text file changes. The new result shows that going on reads the files again and
    // replaces the earlier output.
    WriteFile(Path("page.txt"), "<1>Title</>\r\n<2>Hello</>\r\n<3>Picture</>\r\n");
    Press("FinishBtn");
    EXPECT_EQ(Now(), (State{4, true, Finish, true}));
    EXPECT_EQ(ReadFile(Path("out.htm")), "<html><title>Title</title>\r\n"
                                         "<p>Hello &amp; more</p>\r\n"
                                         "<img alt=\"Picture\">\r\n"
                                         "</html>\r\n");

    Press("FinishBtn");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// Next is not worked out afresh from the fields when Back is pressed. It was disabled on the
// untouched destination page and so stays disabled, though both fields of page 2 hold text, until
// an edit makes the wizard look at them again.
TEST_F(WizardTest, back_fromTheDestinationPage_keepsNextAsItWas) {
    WritePair();
    Show(false);
    ToDestinationPage();
    EXPECT_EQ(Now(), (State{3, false, Next, true}));
    Press("BackBtn");
    EXPECT_EQ(Now(), (State{2, false, Next, false})) << "both fields hold text, but none changed";
    // The edit spoils the template's name, but that doesn't matter here: what counts is that both
    // fields hold text and one changed.
    Type("wizTemplate", QStringLiteral("x"));
    EXPECT_EQ(Now(), (State{2, true, Next, false}));
}

TEST_F(WizardTest, browsing_countsAsAChange) {
    WritePair();
    Show(false);
    // The answer goes into the field as a browsed path would, without a key being typed.
    Field("wizText")->Answer = [&](const QString&) { return Path("page.txt"); };
    Field("wizTemplate")->Answer = [&](const QString&) { return Path("page.templ"); };
    Field("wizText")->button()->click();
    EXPECT_FALSE(Button("FinishBtn")->isEnabled());
    Field("wizTemplate")->button()->click();
    EXPECT_TRUE(Button("FinishBtn")->isEnabled());
    EXPECT_EQ(Field("wizTemplate")->text(), Path("page.templ"));
}

// Cancel takes nothing back. The file was written on the way to page 4, and the Rejected result
// only tells the caller not to go on with it.
TEST_F(WizardTest, cancelOnTheResultPage_keepsTheWrittenFile) {
    WritePair();
    Show(false);
    ToDestinationPage();
    Type("wizDestination", Path("out.htm"));
    Press("FinishBtn");
    ASSERT_EQ(Now().page, 4);
    Press("CancelBtn");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(QFileInfo::exists(Path("out.htm")));
    EXPECT_FALSE(ReadFile(Path("out.htm")).empty());
}

// A failure must leave everything as the user had it: the page, the fields, the enabled button and
// an older file at the destination. Each case is then corrected in the same showing.
TEST_F(WizardTest, failingCombine_staysOnTheDestinationPage_writesNothing) {
    struct Case {
        const char* what;
        const char* templ;
        const char* text;
        const char* destination; // under the temporary folder
        QString message;
    };
    QTemporaryDir d;
    // Ends in a slash, so that names can simply be appended, in the fields and in the messages
    // alike.
    const QString p = d.path() + QLatin1Char('/');
    WriteFile(p + QStringLiteral("three.templ"), "%_0_%\r\n%_1_%\r\n%_2_%\r\n");
    WriteFile(p + QStringLiteral("two.txt"), "<1>a</>\r\n<2>b</>\r\n");
    WriteFile(p + QStringLiteral("three.txt"), "<1>a</>\r\n<2>b</>\r\n<3>c</>\r\n");
    // The second line carries the number 3. A reader that only counted lines would put the text c
    // in the place of b.
    WriteFile(p + QStringLiteral("lost.txt"), "<1>a</>\r\n<3>c</>\r\n");
    const Case cases[] = {
        {"missing template", "none.templ", "three.txt", "out.htm",
         QStringLiteral("cannot open the file %1none.templ").arg(p)},
        {"too few text lines", "three.templ", "two.txt", "out.htm",
         QStringLiteral("the list index exceeds its maximum (2)")},
        {"a text file that lost a line", "three.templ", "lost.txt", "out.htm",
         QStringLiteral("Line 2 of the text file %1lost.txt does not read <2>...</>").arg(p)},
        {"the template for its own destination", "three.templ", "three.txt", "three.templ",
         QStringLiteral("cannot create the file %1three.templ").arg(p)},
        {"unwritable destination", "three.templ", "three.txt", "no such folder/out.htm",
         QStringLiteral("cannot create the file %1no such folder/out.htm").arg(p)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An older result at the destination stays as it was.
        WriteFile(p + QStringLiteral("out.htm"), "old result\r\n");
        // The dialog is the same in every round. Text and template come up empty again, but the
        // destination is kept, hence the Clear before it is typed.
        Show(false);
        Type("wizText", p + QString::fromLatin1(c.text));
        Type("wizTemplate", p + QString::fromLatin1(c.templ));
        Press("FinishBtn");
        Clear("wizDestination");
        Type("wizDestination", p + QString::fromLatin1(c.destination));
        // The click's error goes to the application's error box.
        QStringList errors;
        // Set just before the click and cleared just after, so that only this click's messages are
        // collected.
        ErrorBoxHook = [&](const QString& message) { errors << message; };
        QTest::mouseClick(Button("FinishBtn"), Qt::LeftButton);
        ErrorBoxHook = nullptr;
        EXPECT_EQ(errors, QStringList{c.message});
        // Next stays enabled, so the user can try again without having to edit the field.
        EXPECT_EQ(Now(), (State{3, true, Next, true}));
        EXPECT_TRUE(dlg.isVisible());
        // This is the file written at the start of the round. Even in the first case, whose
        // destination it is, the failing combine must not have emptied it.
        EXPECT_EQ(ReadFile(p + QStringLiteral("out.htm")), "old result\r\n");
        EXPECT_EQ(Field("wizText")->text(), p + QString::fromLatin1(c.text));
        EXPECT_EQ(Field("wizDestination")->text(), p + QString::fromLatin1(c.destination));

        // Corrected, the combine goes through.
        Press("BackBtn");
        // Back leads to page 2, where both names are put right; leaving that page checks nothing,
        // so errors in them show only at the combine.
        Clear("wizText");
        Clear("wizTemplate");
        Type("wizText", p + QStringLiteral("three.txt"));
        Type("wizTemplate", p + QStringLiteral("three.templ"));
        Press("FinishBtn");
        Clear("wizDestination");
        Type("wizDestination", p + QStringLiteral("out.htm"));
        Press("FinishBtn");
        EXPECT_EQ(Now(), (State{4, true, Finish, true}));
        EXPECT_EQ(ReadFile(p + QStringLiteral("out.htm")), "a\r\nb\r\nc\r\n");
        // Closes the showing, so that the next round opens the dialog anew.
        dlg.reject();
    }
}

// Runs one dialog through changes of mode and language in a row, the same mode twice in succession
// among them, to find anything that is left over from the showing before.
TEST_F(WizardTest, everyShowing_startsAfresh_inItsModeAndLanguage) {
    struct Case {
        bool isExport;
        bool german;
        const char* caption;
        int page;
    } cases[] = {
        {true, false, "Export Wizard", 0},   {false, false, "Import Wizard", 2},
        {false, false, "Import Wizard", 2},  {true, false, "Export Wizard", 0},
        {true, true, "Export Assistent", 0}, {false, true, "Import Assistent", 2},
        {true, false, "Export Wizard", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Set between showings. The captions must be picked up each time the dialog opens, not
        // only when it is built.
        c.german ? UseGerman() : UseEnglish();
        Show(c.isExport);
        EXPECT_EQ(dlg.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(Get<QLabel>("wizHeading")->text(),
                  c.isExport ? QStringLiteral("Export") : QStringLiteral("Import"));
        // Next is disabled in every showing, also where the folder field still holds text from an
        // earlier one.
        EXPECT_EQ(Now(), (State{c.page, false, dlg.NextCaption, false}));
        EXPECT_EQ(Button("BackBtn")->text(), dlg.BackCaption);
        EXPECT_EQ(Button("CancelBtn")->text(), dlg.CancelCaption);
        // The text and the template belong to one import and start empty, unlike the folder and
        // the destination, which are kept.
        EXPECT_TRUE(Field("wizText")->text().isEmpty());
        EXPECT_TRUE(Field("wizTemplate")->text().isEmpty());

        // Leave the showing somewhere in the middle, with fields filled; the
        // folder and the destination get one letter more after what they kept.
        if (c.isExport) {
            // A shown field may have its kept text selected, and a typed key would then replace
            // it. End drops the selection, so that the letter is appended.
            QTest::keyClick(Field("wizOutput")->edit(), Qt::Key_End);
            Type("wizOutput", QStringLiteral("x"));
            Press("FinishBtn");
        } else {
            Type("wizText", QStringLiteral("t"));
            Type("wizTemplate", QStringLiteral("m"));
            // No files named t and m exist. The page lets them pass, because nothing is opened
            // before the destination is confirmed.
            Press("FinishBtn");
            QTest::keyClick(Field("wizDestination")->edit(), Qt::Key_End);
            Type("wizDestination", QStringLiteral("d"));
        }
        // Cancelled from the second page of the flow. The kept values therefore don't depend on
        // the wizard having been finished.
        Press("CancelBtn");
        EXPECT_FALSE(dlg.isVisible());
    }
    // The folder and the destination kept what they held at each showing.
    EXPECT_EQ(Field("wizOutput")->text(), QStringLiteral("xxxx"));
    // One letter was added per showing, four times for the export and three times for the import,
    // so a value lost or doubled in between would show in the length.
    EXPECT_EQ(Field("wizDestination")->text(), QStringLiteral("ddd"));
}

// A kept value alone is no reason to go on: the user has to touch the field first, which keeps a
// repeated Enter from overwriting the last result.
TEST_F(WizardTest, keptFolderAndDestination_doNotEnableNext) {
    WritePair();
    Show(true);
    Type("wizOutput", dir.path());
    Press("FinishBtn");
    Press("FinishBtn");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);

    Show(true);
    EXPECT_EQ(Field("wizOutput")->text(), dir.path());
    EXPECT_EQ(Now(), (State{0, false, Next, false}));
    // Any change will do. The added slash still names the same folder.
    Type("wizOutput", QStringLiteral("/"));
    EXPECT_EQ(Now(), (State{0, true, Next, false}));
    dlg.reject();

    Show(false);
    ToDestinationPage();
    Type("wizDestination", Path("out.htm"));
    Get<QCheckBox>("wizLoadFile")->setChecked(true);
    // The first press combines, the second one finishes.
    Press("FinishBtn");
    Press("FinishBtn");
    ASSERT_EQ(dlg.result(), QDialog::Accepted);

    Show(false);
    ToDestinationPage();
    EXPECT_EQ(Field("wizDestination")->text(), Path("out.htm"));
    // The tick is kept from one showing to the next, as the destination is.
    EXPECT_TRUE(Get<QCheckBox>("wizLoadFile")->isChecked());
    EXPECT_EQ(Now(), (State{3, false, Next, true}));
    // Turns out.htm into out.html and is, above all, an edit.
    Type("wizDestination", QStringLiteral("l"));
    EXPECT_EQ(Now(), (State{3, true, Next, true}));
}

// A plain QDialog closes on Escape and lets Enter press a focused button. The wizard does neither,
// so that no typed key can discard the entries.
TEST_F(WizardTest, keys_escapeDoesNothing_enterPressesNextWhenEnabled) {
    Show(true);
    QLineEdit* output = Field("wizOutput")->edit();
    QTest::keyClick(output, Qt::Key_Escape);
    // Sent to the dialog as well as to the field, because the key could be handled in either.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());

    QTest::keyClick(output, Qt::Key_Return);
    EXPECT_EQ(Now(), (State{0, false, Next, false})) << "Enter on a disabled Next";
    // Enter is Next's alone, also where Cancel has the focus.
    Button("CancelBtn")->setFocus();
    // By Qt's defaults Enter would press a focused button in a dialog. Here it must not reach
    // Cancel, and Next is still disabled, so nothing happens.
    QTest::keyClick(Button("CancelBtn"), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    Type("wizOutput", QStringLiteral("/o"));
    QTest::keyClick(output, Qt::Key_Return);
    EXPECT_EQ(Now(), (State{1, true, Finish, true}));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());

    // The close box ends the dialog with the cancel result.
    dlg.close();
    // Closing the window has to end with Rejected, as Cancel does, or the menu command would start
    // an export.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // Enter where Back has the focus is Finish, not Back.
    Show(true);
    // The folder field still holds "/o" from before, so it is the new typing that enables Next.
    Type("wizOutput", QStringLiteral("/o"));
    Press("FinishBtn");
    Button("BackBtn")->setFocus();
    QTest::keyClick(Button("BackBtn"), Qt::Key_Return);
    // Back would have left the dialog open on page 0; closed with Accepted means that Enter went
    // to Finish.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(WizardTest, tab_visitsThePageFieldsThenFinishCancelBack) {
    WritePair();
    Show(false);
    // The application has a focus widget only while one of its windows is active, and tabsFrom
    // relies on it.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // Both fields need text, or the disabled Next would be left out of the tab order.
    Type("wizText", QStringLiteral("t"));
    Type("wizTemplate", QStringLiteral("m"));
    Field("wizText")->edit()->setFocus();

    // Presses Tab count times and gives the names of the widgets reached. The focus is in the edit
    // inside a TFileEdit, which is why the parent's name is taken there. A browse button is not
    // among the expected stops.
    auto tabsFrom = [&](int count) {
        QStringList seen;
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            seen << (w->parentWidget() && qobject_cast<TFileEdit*>(w->parentWidget())
                         ? w->parentWidget()->objectName()
                         : w->objectName());
        }
        return seen.join(QLatin1Char(' '));
    };
    // Back is disabled on the first page, so Tab passes it by.
    EXPECT_EQ(tabsFrom(4), QStringLiteral("wizTemplate FinishBtn CancelBtn wizText"));

    Field("wizText")->edit()->setFocus();
    // Enter goes on to the destination page, where Back is enabled and joins the order.
    QTest::keyClick(Field("wizText")->edit(), Qt::Key_Return);
    ASSERT_EQ(Now().page, 3);
    Type("wizDestination", QStringLiteral("d"));
    Field("wizDestination")->edit()->setFocus();
    // The fourth Tab is back at the starting field, so the list is the whole cycle.
    EXPECT_EQ(tabsFrom(4), QStringLiteral("FinishBtn CancelBtn BackBtn wizDestination"));
}

// Every showing and every change of page puts the focus where the typing
// goes: the page's first field, or on the button that goes on where the
// page has none; never on a disabled button or on Cancel, also after the
// buttons were clicked with the mouse.
TEST_F(WizardTest, focus_isOnThePagesFirstField_afterEveryShowingAndPageChange) {
    // The files are needed because this test goes through the real combine to reach page 4.
    WritePair();
    // Asks the dialog, not the application, so it works without an active window. A hidden or
    // disabled widget is returned with that remark, so it can't match an expected name and the
    // failure says why.
    auto focused = [&]() -> QString {
        QWidget* w = dlg.focusWidget();
        if (w == nullptr)
            return QStringLiteral("nothing");
        if (!w->isEnabled() || !w->isVisible())
            return QStringLiteral("a hidden or disabled ") + w->objectName();
        if (auto* field = qobject_cast<TFileEdit*>(w->parentWidget()))
            return field->objectName();
        return w->objectName();
    };
    // A real mouse click also moves the focus to the button, which click() doesn't. That is the
    // situation in which the focus must be brought back to the field.
    auto click = [&](const char* button) {
        ASSERT_TRUE(Button(button)->isEnabled()) << button;
        QTest::mouseClick(Button(button), Qt::LeftButton);
    };
    // The second round starts with kept values and with the focus where the mouse left it in the
    // first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Show(true);
        EXPECT_EQ(focused(), QStringLiteral("wizOutput"));
        Type("wizOutput", QStringLiteral("/o"));
        click("FinishBtn");
        EXPECT_EQ(focused(), QStringLiteral("FinishBtn")) << "the notice has no field";
        click("BackBtn");
        EXPECT_EQ(focused(), QStringLiteral("wizOutput"));
        click("FinishBtn");
        click("FinishBtn");
        ASSERT_FALSE(dlg.isVisible());

        Show(false);
        EXPECT_EQ(focused(), QStringLiteral("wizText"));
        Type("wizText", Path("page.txt"));
        Type("wizTemplate", Path("page.templ"));
        click("FinishBtn");
        EXPECT_EQ(focused(), QStringLiteral("wizDestination"));
        // Empty in the first round, but in the second it still holds the destination of the first.
        Clear("wizDestination");
        Type("wizDestination", Path("out.htm"));
        click("FinishBtn");
        ASSERT_EQ(Now().page, 4);
        // The result page has no path field; its first control is the box that asks whether to
        // open the file.
        EXPECT_EQ(focused(), QStringLiteral("wizLoadFile"));
        click("BackBtn");
        EXPECT_EQ(focused(), QStringLiteral("wizDestination"));
        click("BackBtn");
        EXPECT_EQ(focused(), QStringLiteral("wizText"));
        click("FinishBtn");
        EXPECT_EQ(focused(), QStringLiteral("wizDestination"));
        // The destination is disabled for Next again on entering the page, even after a combine,
        // so one letter is added.
        Type("wizDestination", QStringLiteral("l")); // Next waits for an edit
        click("FinishBtn");
        click("FinishBtn");
        ASSERT_FALSE(dlg.isVisible());
    }
    // Shown again after a mouse Finish: the kept folder is selected, typed
    // keys replace it, and Enter on the still disabled Next leaves the wizard
    // open.
    Show(true);
    // The whole kept text is selected, so typing replaces it instead of adding to it.
    EXPECT_EQ(Field("wizOutput")->edit()->selectedText(), QStringLiteral("/o"));
    QTest::keyClicks(dlg.focusWidget(), QStringLiteral("/x"));
    EXPECT_EQ(Field("wizOutput")->text(), QStringLiteral("/x"));
    Clear("wizOutput");
    // Hidden without pressing a button; the next showing must set the focus all the same.
    dlg.hide();
    Show(true);
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
    // Had the focus stayed on a button, Enter could have pressed it and closed the wizard.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Now().page, 0);
}

// The File menu's commands with the three windows as the program creates
// them, the wizard answered from the event loop while it is shown modally.
class WizardMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Set before the windows are created, so that an error during their creation is collected
        // too.
        ErrorBoxHook = [this](const QString& message) { Errors << message; };
        CreateWindows();
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        // Stops here if the captions were not set, since the comparisons in the tests would then
        // all fail for the same reason.
        ASSERT_EQ(WizardDlg->NextCaption, QStringLiteral("Next >")) << "the one-time set-up ran";
    }
    void TearDown() override {
        // The windows go first, as they may still report errors; the hook captures this fixture
        // and must not outlive it.
        DestroyWindows();
        ErrorBoxHook = nullptr;
    }

    // Static, because it works on the program's one WizardDlg and not on a member.
    template <class T> static T* Get(const char* name) {
        T* w = WizardDlg->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static TFileEdit* Field(const char* name) { return Get<TFileEdit>(name); }
    static void Type(const char* field, const QString& text) {
        // Unlike the helper of the same name in WizardTest, this one empties the field first, so
        // it sets the text whatever was kept.
        Field(field)->edit()->clear();
        QTest::keyClicks(Field(field)->edit(), text);
    }
    static void Press(const char* button) {
        QPushButton* b = Get<QPushButton>(button);
        EXPECT_TRUE(b->isEnabled()) << button;
        b->click();
    }

    // Runs command (a menu handler that shows the wizard modally); steps act
    // on the shown wizard, which is cancelled should they leave it open.
    void Run(void (TForm1::*command)(), std::function<void()> steps) {
        bool shown = false;
        // The command below blocks in the wizard's event loop, so the steps have to come from
        // inside that loop. A timer polls for the wizard, as it isn't known when it will be up.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&shown, poll, steps] {
            // Another window or none is modal yet, so wait for the next tick.
            if (QApplication::activeModalWidget() != WizardDlg)
                return;
            // Stopped before the steps run: they may process events themselves, and another tick
            // would then start them a second time.
            poll->stop();
            // A timer must not be deleted while its own signal is being handled, so the deletion
            // waits for the event loop.
            poll->deleteLater();
            shown = true;
            steps();
            // Without this, a step that failed early would leave the wizard open and the command
            // would never return.
            if (WizardDlg->isVisible())
                WizardDlg->reject();
        });
        poll->start(10);
        (Form1->*command)();
        // Fails when the command came back without ever showing the wizard, in which case the
        // steps did not run either.
        EXPECT_TRUE(shown);
        EXPECT_FALSE(WizardDlg->isVisible());
    }

    // A copy of a sample page, opened as the document.
    QString OpenSample() {
        // The sample is copied, so the tests write beside the copy and not into the fixtures.
        const QString path = dir.filePath(QStringLiteral("article.html"));
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(RAVELTO_FIXTURES "/article.html"), path));
        // Opened with the Open command, so that it enters the recent files.
        Form1->OpenDialog.Answer = [path](const QString&) { return path; };
        // OpenDialog has the same kind of Answer as the wizard's fields, so the Open command runs
        // here without a file dialog.
        Form1->mLoadClick();
        EXPECT_FALSE(Form1->Doc.TextItems.empty());
        EXPECT_EQ(Form1->History[0], path);
        return path;
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QStringList Errors;
};

TEST_F(WizardMenuTest, export_writesWhatExportFilesWrites) {
    const QString document = OpenSample();
    // The reference folder is made here for the direct call of ExportFiles; the wizard's own
    // folder is left missing on purpose.
    QDir().mkpath(Path("ref"));
    // The folder and its parents are made at Finish.
    Run(&TForm1::mExportClick, [&] {
        EXPECT_EQ(WizardDlg->windowTitle(), QStringLiteral("Export Wizard"));
        Type("wizOutput", Path("new/a/out"));
        Press("FinishBtn");
        // This press is Finish. It closes the wizard with Accepted, and the menu command then
        // exports.
        Press("FinishBtn");
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();

    // The same export without the wizard, from the document that is still open, gives the files to
    // compare with.
    ravelto::ExportFiles(Form1->Doc, Local(document), Local(Path("ref")));
    for (const char* name : {"article.templ", "article.txt"}) {
        const QString out = Path("new/a/out/") + QString::fromLatin1(name);
        const QString ref = Path("ref/") + QString::fromLatin1(name);
        ASSERT_TRUE(QFileInfo::exists(out)) << name;
        EXPECT_EQ(ReadFile(out), ReadFile(ref)) << name;
    }
    // Equal files could both be empty or wrong, so a heading of the sample page is looked for as
    // well.
    EXPECT_NE(ReadFile(Path("new/a/out/article.txt")).find("Walking the Old Town"),
              std::string::npos);
}

TEST_F(WizardMenuTest, export_cancelledWritesNothing) {
    OpenSample();
    QDir().mkpath(Path("out"));
    Run(&TForm1::mExportClick, [&] {
        Type("wizOutput", Path("out"));
        Press("FinishBtn");
        // Cancelled on the second page, after the folder was accepted but before Finish.
        Press("CancelBtn");
    });
    EXPECT_TRUE(QDir(Path("out")).isEmpty());
}

TEST_F(WizardMenuTest, import_withTheBoxTicked_opensTheResult_recentFilesUntouched) {
    const QString document = OpenSample();
    // Writes article.templ and article.txt into the test's folder, the pair that the import then
    // takes.
    ravelto::ExportFiles(Form1->Doc, Local(document), Local(dir.path()));
    std::string text = ReadFile(Path("article.txt"));
    const std::size_t at = text.find("Walking the Old Town");
    ASSERT_NE(at, std::string::npos);
    // 20 is the length of the heading being replaced, "Walking the Old Town". The new text is
    // shorter, so the combined page can't be the original unchanged.
    text.replace(at, 20, "Durch die Altstadt");
    WriteFile(Path("article.txt"), text);
    // A copy, taken after the sample was opened, to show that opening the result adds no entry.
    const auto history = Form1->History;
    // A name with a blank and letters beyond ASCII, as the file system spells it.
    const QString combined = dir.filePath(QString::fromUtf8("Zusammengef\xc3\xbcgt 1.html"));

    Run(&TForm1::mImportClick, [&] {
        EXPECT_EQ(WizardDlg->windowTitle(), QStringLiteral("Import Wizard"));
        Type("wizText", Path("article.txt"));
        Type("wizTemplate", Path("article.templ"));
        Press("FinishBtn");
        // Typed keys are ASCII only; the name goes in as pasted.
        Field("wizDestination")->edit()->clear();
        Field("wizDestination")->edit()->insert(combined);
        Press("FinishBtn");
        // Ticked on the result page, after the combine. The command looks at the box only when the
        // wizard has ended.
        Get<QCheckBox>("wizLoadFile")->setChecked(true);
        Press("FinishBtn");
    });
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();

    ravelto::Combine(Local(Path("article.templ")), Local(Path("article.txt")),
                     Local(Path("ref.html")));
    EXPECT_EQ(ReadFile(combined), ReadFile(Path("ref.html")));
    // The main window has really changed to the new file, so a later command that starts from this
    // name finds the result and not the sample.
    EXPECT_EQ(Form1->OpenDialog.FileName, combined);
    const ravelto::Document& doc = Form1->Doc;
    bool shown = false;
    // The position of the heading among the texts isn't fixed, so all of them are searched.
    for (std::size_t k = 0; k < doc.TextItems.size(); ++k)
        shown = shown || doc.DisplayText(k) == "Durch die Altstadt";
    EXPECT_TRUE(shown);
    EXPECT_EQ(Form1->History, history);
}

TEST_F(WizardMenuTest, import_unticked_orCancelledAfterTheCombine_opensNothing) {
    const QString document = OpenSample();
    ravelto::ExportFiles(Form1->Doc, Local(document), Local(dir.path()));
    struct Case {
        bool tick;
        const char* last; // the button that ends the showing
        // The two cases differ in both points: Finish without the tick, and the tick without
        // Finish. Neither alone may open the result.
        const char* destination;
    } cases[] = {{false, "FinishBtn", "unticked.html"}, {true, "CancelBtn", "cancelled.html"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        Run(&TForm1::mImportClick, [&] {
            Type("wizText", Path("article.txt"));
            Type("wizTemplate", Path("article.templ"));
            Press("FinishBtn");
            Type("wizDestination", Path(c.destination));
            Press("FinishBtn");
            Get<QCheckBox>("wizLoadFile")->setChecked(c.tick);
            Press(c.last);
        });
        // The file is written in both cases, as the combine comes before the choice of opening it.
        EXPECT_TRUE(QFileInfo::exists(Path(c.destination)));
        // The sample is still the open file.
        EXPECT_EQ(Form1->OpenDialog.FileName, document);
    }
}

// F7 twice, the first time finished with the mouse: the second showing
// has its focus in the folder field, where typed keys go.
TEST_F(WizardMenuTest, export_again_focusIsInTheFolderField) {
    OpenSample();
    QDir().mkpath(Path("out"));
    for (int showing = 0; showing < 2; ++showing) {
        Run(&TForm1::mExportClick, [&] {
            QWidget* focus = WizardDlg->focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus, Field("wizOutput")->edit());
            Field("wizOutput")->edit()->clear();
            // The keys go to whatever has the focus, not to the field by name, so the comparison
            // below fails if the focus is elsewhere.
            QTest::keyClicks(focus, Path("out"));
            EXPECT_EQ(Field("wizOutput")->text(), Path("out"));
            // Clicked with the mouse so that the focus is on the button when the wizard closes,
            // which is what the second showing must put right.
            QTest::mouseClick(Get<QPushButton>("FinishBtn"), Qt::LeftButton);
            QTest::mouseClick(Get<QPushButton>("FinishBtn"), Qt::LeftButton);
        });
        EXPECT_TRUE(QFileInfo::exists(Path("out/article.txt")));
    }
}

TEST_F(WizardMenuTest, languageSwitch_reachesTheNextShowing) {
    // The language is changed while the wizard is closed, so its captions and labels have to be
    // updated for the next showing.
    Form1->mDeutschClick();
    Run(&TForm1::mImportClick, [&] {
        EXPECT_EQ(WizardDlg->windowTitle(), QStringLiteral("Import Assistent"));
        EXPECT_EQ(Get<QPushButton>("FinishBtn")->text(), QStringLiteral("Weiter >"));
        EXPECT_EQ(Get<QPushButton>("CancelBtn")->text(), QStringLiteral("Abbrechen"));
        EXPECT_EQ(Get<QLabel>("wizTextLabel")->text(), QStringLiteral("Textdatei:"));
    });
    // Back to English, to show that the switch works both ways on a wizard that has already been
    // shown.
    Form1->mEnglishClick();
    Run(&TForm1::mImportClick, [&] {
        EXPECT_EQ(WizardDlg->windowTitle(), QStringLiteral("Import Wizard"));
        EXPECT_EQ(Get<QPushButton>("FinishBtn")->text(), QStringLiteral("Next >"));
        EXPECT_EQ(Get<QPushButton>("BackBtn")->text(), QStringLiteral("< Back"));
        EXPECT_EQ(Get<QLabel>("wizTextLabel")->text(), QStringLiteral("Text file:"));
    });
}

} // namespace
