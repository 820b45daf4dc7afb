// The main window: first start, the one-time set-up, the pages, the close and
// the error box. Controls are looked up by their object names.
#include "engine/Errors.h"
#include "exchange/wizard.h"
#include "settings/Registry.h"
#include "settings/Settings.h"
#include "settings/options.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/Codec.h"
#include "ui/EditField.h"
#include "ui/Legend.h"
#include "ui/Main.h"
#include "ui/TextBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <gtest/gtest.h>

namespace {

// The lookup covers all descendants of Form1 and matches both object name and type, so a right
// name with the wrong T also gives null. A miss is recorded with EXPECT, which does not end the
// test; the caller gets the null pointer and must check it before use where a miss is possible.
template <class T = QWidget> T* Find(const char* name) {
    T* found = Form1->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// QAction is a QObject but not a QWidget, so the default type of Find would not match it and the
// type has to be named here.
QAction* Action(const char* name) {
    return Find<QAction>(name);
}

// The tests address its pages by index: 0 is the start page, 1 the Translate page, 2 the Help
// page. A page inserted between them would shift these numbers in nearly every test below.
QStackedWidget* Notebook() {
    return Find<QStackedWidget>("Notebook");
}

// Runs check on the next modal window once it is shown, then closes it.
void OnNextModal(std::function<void(QWidget*)> check) {
    // Must be armed before the modal window opens, since exec() holds the caller until the window
    // closes; the timer then fires inside that nested event loop. It has no parent and goes on
    // polling until a modal window turns up, so a call has to be followed by something that opens
    // one.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        // Stopped before check runs, because check may process events and a further tick would
        // then enter this code again. The timer is released with deleteLater since its own signal
        // is still being delivered here.
        poll->stop();
        poll->deleteLater();
        // Runs while the window is still open, so check can read its labels and title. Locals
        // captured by reference are still alive, as the test is waiting in the call that opened
        // the window.
        check(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll->start(10);
}

// The next widget that Tab can reach after w.
QWidget* NextTabStop(QWidget* w) {
    // The focus chain is a ring, so coming back to w means that no other widget qualifies.
    // TabFocus is a single bit that StrongFocus and WheelFocus contain too, hence the test with &.
    // Visibility and the enabled state are not looked at: a disabled button still counts as a
    // stop.
    for (QWidget* next = w->nextInFocusChain(); next != w; next = next->nextInFocusChain())
        if (next->focusPolicy() & Qt::TabFocus)
            return next;
    return nullptr;
}

// Gives one entry for each paragraph of the document, not for each line as wrapped on the screen,
// so the result does not depend on the width of the memo. An empty memo yields one empty string,
// because a text document has at least one block.
QStringList Lines(const QPlainTextEdit* memo) {
    QStringList lines;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

// Gives each test its own set of windows around the global Form1. SetUp creates the windows but
// does not show them, which leaves a test room to store settings first; ShowAndActivate then
// brings on the first start. ReadStored looks at what was written to the settings and not at the
// fields of Form1.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts without stored settings, also when several run in
        // one process.
        QFile::remove(ravelto::TRegistry::FileName());
        CreateWindows();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
        // to use a null Form1.
        ASSERT_NE(Form1, nullptr);
    }
    void TearDown() override {
        // Cleared before the windows go: a hook set by a test may hold references to locals of the
        // test body, and these no longer exist when TearDown runs.
        ErrorBoxHook = nullptr;
        DestroyWindows();
    }
    // Shortcuts and focus work in the active window, so the wait is needed before any key is sent.
    // The ASSERT leaves only this helper; after a timeout the calling test still carries on.
    static void ShowAndActivate() {
        Form1->show();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }
    // The stored settings, read back as the next start reads them.
    struct Stored {
        std::uint16_t LanguageBase = 0;
        std::array<QString, 6> History;
        std::uint8_t TagMask = 0;
    };
    static Stored ReadStored() {
        Stored s;
        ravelto::LoadSettings(s.LanguageBase, s.History, s.TagMask);
        return s;
    }
};

TEST_F(MainWindowTest, firstStart_withoutSettings_showsEnglishStartPage) {
    ShowAndActivate();
    EXPECT_EQ(Form1->LanguageBase, 0);
    EXPECT_EQ(Form1->Doc.TagMask, 3);
    EXPECT_TRUE(Form1->DocumentCreated);
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Ravelto"));
    EXPECT_TRUE(Action("mEnglish")->isChecked());
    EXPECT_FALSE(Action("mDeutsch")->isChecked());
    // isHidden asks for the widget's own flag. isVisible would be false for both memos here, since
    // the Help page that holds them is not the current one.
    EXPECT_FALSE(Find("Help_US")->isHidden());
    EXPECT_TRUE(Find("Help_DE")->isHidden());
    EXPECT_EQ(Notebook()->currentIndex(), 0);
    EXPECT_EQ(Notebook()->currentWidget()->objectName(), QStringLiteral("Start"));
    EXPECT_FALSE(Find<QPushButton>("OkBtn")->isEnabled());
    EXPECT_FALSE(Find("ProgressPanel")->isVisibleTo(Form1));
    EXPECT_EQ(Find<QLabel>("VersionLabel")->text(), QStringLiteral("Version 2.1"));
    EXPECT_EQ(Find<QLabel>("Item1")->text(), QStringLiteral("0 text blocks"));
    EXPECT_EQ(Find<QLabel>("Item3")->text(), QStringLiteral("0 words"));

    // Every entry with its caption, key and enabled state; the recent files
    // sit hidden at 5 to 10, and nothing of them shows.
    struct Entry {
        const char* name;
        const char* caption;
        QKeySequence key;
        bool enabled;
    };
    const Entry entries[] = {
        {"mLoad", "&Open", QKeySequence(QStringLiteral("Ctrl+O")), true},
        {"mClose", "&Close", {}, false},
        {"mExport", "&Export plain text", QKeySequence(Qt::Key_F7), false},
        {"mImport", "&Recombine", QKeySequence(Qt::Key_F8), true},
        {"mExit", "E&xit", {}, true},
        {"mEnglish", "&English", {}, true},
        {"mDeutsch", "&Deutsch", {}, true},
        {"mHelp", "&Help", QKeySequence(Qt::Key_F1), true},
        {"mOptions", "O&ptions", {}, true},
        {"Info1", "Inf&o...", {}, true},
    };
    // An entry with {} as its key expects an empty QKeySequence, so a shortcut added by mistake to
    // "&Close" or "E&xit" fails as much as a missing one.
    for (const Entry& e : entries) {
        QAction* a = Action(e.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption)) << e.name;
        EXPECT_EQ(a->shortcut(), e.key) << e.name;
        EXPECT_EQ(a->isEnabled(), e.enabled) << e.name;
    }
    EXPECT_FALSE(Action("mHelp")->icon().isNull());

    const QList<QAction*> file = Find<QMenu>("mFile")->actions();
    // Thirteen is made up of five fixed entries, six places for recent files, the separator N3 and
    // mExit. The places exist from the start and are merely invisible, so the indices of the last
    // two stay 11 and 12.
    ASSERT_EQ(file.size(), 13);
    const char* order[] = {"mLoad", "mClose", "N1", "mExport", "mImport"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(file[i]->objectName(), QString::fromLatin1(order[i]));
    EXPECT_EQ(file[11]->objectName(), QStringLiteral("N3"));
    EXPECT_EQ(file[12]->objectName(), QStringLiteral("mExit"));
    for (int i = 5; i <= 10; ++i)
        EXPECT_FALSE(file[i]->isVisible()) << i;
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_TRUE(file[11]->isSeparator());

    QStringList menus;
    for (QAction* a : Find<QMenuBar>("mMenu")->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("E&dit"),
                                  QStringLiteral("&View"), QStringLiteral("&Language"),
                                  QStringLiteral("&Extra")}));
    const QList<QAction*> extra = Find<QMenu>("mExtra")->actions();
    ASSERT_EQ(extra.size(), 4);
    EXPECT_TRUE(extra[2]->isSeparator());
    EXPECT_EQ(extra[2]->objectName(), QStringLiteral("N4"));
}

TEST_F(MainWindowTest, firstStart_withStoredSettings_appliesThem) {
    std::array<QString, 6> history{QStringLiteral("/docs/a.htm")};
    // Stored after SetUp has created the windows and before the first show. That these values
    // arrive shows that the settings are read when the window first comes up, not when it is
    // constructed. 100 selects German, and 5 sets the tag bits 1 and 4, unlike the 3 of a start
    // without settings.
    ravelto::SaveSettings(100, history, 5);
    ShowAndActivate();
    EXPECT_EQ(Form1->LanguageBase, 100);
    EXPECT_EQ(Form1->Doc.TagMask, 5);
    EXPECT_EQ(Form1->History[0], QStringLiteral("/docs/a.htm"));
    EXPECT_TRUE(Action("mDeutsch")->isChecked());
    EXPECT_FALSE(Action("mEnglish")->isChecked());
    EXPECT_TRUE(Find("Help_US")->isHidden());
    EXPECT_FALSE(Find("Help_DE")->isHidden());
    EXPECT_EQ(Find<QMenu>("mFile")->title(), QStringLiteral("&Datei"));
}

// A stored language that is neither English nor German starts in English,
// with every menu titled and opening by its access key.
TEST_F(MainWindowTest, storedLanguageOfNeither_startsInEnglishWithWorkingMenus) {
    // Values beside 0 and 100, between them and above them, so neither rounding down nor a plain
    // "not 0 means German" would pass. SCOPED_TRACE names the value in a failure.
    for (std::uint16_t stored : {50, 1, 99, 101, 200}) {
        SCOPED_TRACE(stored);
        // The windows from SetUp or from the turn before go first, and new ones come after the
        // settings are replaced, so each turn is a true first start with just this language value.
        DestroyWindows();
        QFile::remove(ravelto::TRegistry::FileName());
        ravelto::SaveSettings(stored, {}, 3);
        CreateWindows();
        ShowAndActivate();
        EXPECT_EQ(Form1->LanguageBase, 0);
        EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Ravelto"));
        EXPECT_TRUE(Action("mEnglish")->isChecked());
        EXPECT_FALSE(Find("Help_US")->isHidden());
        EXPECT_EQ(Find<QLabel>("Item1")->text(), QStringLiteral("0 text blocks"));
        // The key is the letter behind the ampersand in the title: "E&dit" opens with Alt+D,
        // because Alt+E belongs to "&Extra".
        const struct {
            const char* menu;
            const char* title;
            Qt::Key key;
        } menus[] = {{"mFile", "&File", Qt::Key_F},
                     {"mEdit", "E&dit", Qt::Key_D},
                     {"mLanguage", "&Language", Qt::Key_L},
                     {"mExtra", "&Extra", Qt::Key_E}};
        for (const auto& m : menus) {
            auto* menu = Find<QMenu>(m.menu);
            EXPECT_EQ(menu->title(), QString::fromLatin1(m.title));
            QTest::keyClick(Form1, m.key, Qt::AltModifier);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, 2000))
                << m.menu;
            // Closes whichever menu is open, also after a failed wait. A popup left open would
            // take the next Alt key and make the following menus fail as well.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
        EXPECT_EQ(Action("mLoad")->text(), QStringLiteral("&Open"));
    }
}

// Checks each page at the size of the form, then again after the form has grown. Rectangles are
// relative to the parent widget, so a control inside a panel keeps its numbers when the panel
// moves.
TEST_F(MainWindowTest, geometry_followsTheFormAndItsEdges) {
    ShowAndActivate();
    EXPECT_EQ(Notebook()->size(), QSize(603, 420));
    EXPECT_EQ(Form1->centralWidget(), Notebook());

    // The parts add up to the page of 603 by 420: on the Translate page 182 + 120 + 118 = 420 in
    // height, on the Help page 352 + 68 = 420, and on the start page Panel3 ends at 360 + 243 =
    // 603.
    const struct {
        const char* name;
        QRect rect;
    } places[] = {
        {"Panel3", {360, 0, 243, 420}},
        {"ProgLabel", {29, 24, 192, 29}},
        {"Image1", {0, 224, 243, 196}},
        {"Panel1", {0, 0, 603, 182}},
        {"Bevel1", {0, 0, 603, 2}},
        {"TextLabel", {8, 8, 553, 16}},
        {"Edit1", {8, 32, 577, 21}},
        {"TextBox", {8, 56, 473, 121}},
        {"OkBtn", {496, 64, 81, 41}},
        {"GroupBox1", {488, 112, 113, 65}},
        {"ProgressPanel", {208, 128, 185, 41}},
        {"ProgressBar", {8, 8, 169, 25}},
        // The memory's suggestions, 120 high, stand between them.
        {"Suggestions", {0, 182, 603, 120}},
        {"Panel4", {0, 302, 603, 118}},
        {"Browser", {0, 0, 603, 118}},
        {"Help_US", {0, 0, 603, 352}},
        {"Panel2", {0, 352, 603, 68}},
        {"CloseHelpBtn", {264, 16, 75, 33}},
    };
    // A page has to be current, and its pending events handled, before its layout is settled. So
    // the names are sorted out by ancestor and only those on the page now shown are compared.
    auto check = [&](int page) {
        Notebook()->setCurrentIndex(page);
        QApplication::processEvents();
        for (const auto& p : places)
            if (Notebook()->widget(page)->isAncestorOf(Find(p.name))) {
                EXPECT_EQ(Find(p.name)->geometry(), p.rect) << p.name;
            }
    };
    for (int page = 0; page < 3; ++page)
        check(page);
    // The version label stands at 130,56 (88 by 19) where its text fits
    // and grows to the left where a wider face stands in for Arial.
    auto* version = Find<QLabel>("VersionLabel");
    // QRect::right() is the last column inside, one less than left plus width, hence the + 1. The
    // right edge stays at 218: were the text 100 wide, the label would start at 118 instead of
    // 130.
    EXPECT_EQ(version->geometry().right() + 1, 130 + 88);
    EXPECT_EQ(version->y(), 56);
    EXPECT_EQ(version->height(), 19);
    EXPECT_EQ(version->width(), std::max(88, version->sizeHint().width()));
    EXPECT_EQ(Find<QLabel>("Item1")->pos(), QPoint(8, 20));
    EXPECT_EQ(Find<QLabel>("Item1")->width(), 81);
    EXPECT_EQ(Find<QLabel>("Item3")->pos(), QPoint(9, 36));

    // Resized, the aligned controls follow their edges, the list and the
    // fields grow in width; the band keeps its height and the preview grows.
    Form1->resize(Form1->width() + 100, Form1->height() + 50);
    Notebook()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(Find("Panel3")->geometry(), QRect(460, 0, 243, 470));
    EXPECT_EQ(Find("Image1")->geometry(), QRect(0, 274, 243, 196));
    EXPECT_EQ(Find("ProgLabel")->geometry(), QRect(29, 24, 192, 29));
    Notebook()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(Find("Bevel1")->geometry(), QRect(0, 0, 703, 2));
    EXPECT_EQ(Find("Suggestions")->geometry(), QRect(0, 182, 703, 120));
    EXPECT_EQ(Find("Panel4")->geometry(), QRect(0, 302, 703, 168));
    EXPECT_EQ(Find("Browser")->size(), QSize(703, 168));
    EXPECT_EQ(Find("TextBox")->geometry(), QRect(8, 56, 573, 121));
    EXPECT_EQ(Find("Edit1")->geometry(), QRect(8, 32, 677, 21));
    EXPECT_EQ(Find("OkBtn")->geometry(), QRect(596, 64, 81, 41));
    Notebook()->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(Find("Panel2")->geometry(), QRect(0, 402, 703, 68));
    EXPECT_EQ(Find("CloseHelpBtn")->geometry(), QRect(264, 16, 75, 33));
}

// The legend's counts show whole, number and word, in both languages: each
// label's text fits its width in its font, and the label stays inside the
// box. Short counts keep the box's font.
TEST_F(MainWindowTest, legend_showsWholeCountsInBothLanguages) {
    ShowAndActivate();
    Notebook()->setCurrentIndex(1);
    auto* box = Find<QGroupBox>("GroupBox1");
    auto* items = Find<QLabel>("Item1");
    auto* words = Find<QLabel>("Item3");
    // Measures with the font the label has at that moment, since a long count may be set in a
    // smaller one. The floor of 7 pixels keeps the text from being made to fit by shrinking it
    // until it cannot be read.
    auto expectWhole = [&](QLabel* label) {
        SCOPED_TRACE(label->text().toStdString());
        const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_LE(needed, label->contentsRect().width());
        EXPECT_TRUE(box->contentsRect().contains(label->geometry())) << label->geometry().x();
        EXPECT_GE(QFontInfo(label->font()).pixelSize(), 7);
    };
    const int boxPixels = QFontInfo(box->font()).pixelSize();
    for (const char* language : {"mEnglish", "mDeutsch"}) {
        Action(language)->trigger();
        for (std::size_t count : {0u, 1u, 71u, 1492u, 65535u, 196229u}) {
            // The count is written straight into the document and ApplyLanguage builds the label
            // texts from it, so no file with 196229 blocks is needed.
            Form1->Doc.ItemCount = count;
            Form1->ApplyLanguage();
            ASSERT_TRUE(items->text().startsWith(QString::number(count) + QLatin1Char(' ')));
            expectWhole(items);
            expectWhole(words);
        }
        // The number of words comes from the document's text, which is empty here. Large numbers
        // are therefore put into the label directly, with the word format the form holds for the
        // chosen language. The last value is the highest of 32 bits, ten digits long.
        for (std::size_t count : {0u, 19565u, 1234567890u, 4294967295u}) {
            SetLegendText(words, ravelto::FormatCount(Form1->WordsFormat, count));
            expectWhole(words);
        }
        // Short again: the designed place and the box's own font come back.
        Form1->Doc.ItemCount = 1;
        Form1->ApplyLanguage();
        EXPECT_EQ(QFontInfo(items->font()).pixelSize(), boxPixels);
        EXPECT_EQ(QFontInfo(words->font()).pixelSize(), boxPixels);
        EXPECT_EQ(words->pos(), QPoint(9, 36));
        // The designed width of 81 can be expected only where the text fits it in the font at
        // hand; with a wider substitute font the exact rectangle is not checked.
        if (items->sizeHint().width() <= 81) {
            EXPECT_EQ(items->geometry(), QRect(8, 20, 81, items->height()));
        }
    }
}

// A text too long for the label wraps over four lines at most (on a band
// taller than at the start), the label growing by as many lines: no pixel of
// a fifth line shows below them.
TEST_F(MainWindowTest, textLabel_showsFourLinesAtMost) {
    ShowAndActivate();
    Notebook()->setCurrentIndex(1);
    // The taller band gives the label room for its extra lines. Without it the limit of four could
    // come from lack of space and not from the rule under test.
    Form1->SetBandHeight(300);
    QApplication::processEvents();
    auto* label = Find<QLabel>("TextLabel");
    QString text;
    // The piece is 31 characters long, so the loop ends at 806. Capitals with dots reach high in a
    // line and letters with descenders low, so a fifth line beginning under the fourth would leave
    // ink near its top edge.
    while (text.size() < 800)
        text += QStringLiteral("Übergrößenlabel Äquator |hdlkÖ ");
    label->setText(text);
    Form1->LayOut();
    // The label is pictured with its text and then without it. LayOut is not called in between, so
    // the height stays, both pictures have the same size, and any pixel that differs belongs to
    // the writing.
    const QImage shown = label->grab().toImage();
    label->setText(QString());
    const QImage empty = label->grab().toImage();
    ASSERT_EQ(shown.size(), empty.size());
    const int line = QFontMetrics(label->font()).lineSpacing();
    // The first line has the designed 16 pixels, and each of the three further ones adds one line
    // spacing.
    EXPECT_EQ(label->height(), 16 + 3 * line);
    auto differs = [&](int y) {
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != empty.pixel(x, y))
                return true;
        return false;
    };
    for (int n = 0; n < 4; ++n) {
        bool inked = false;
        for (int y = n * line; y < (n + 1) * line; ++y)
            inked |= differs(y);
        EXPECT_TRUE(inked) << "line " << n;
    }
    // Rows below the fourth line exist when the line spacing is under 16: with 13 the label is 55
    // high, the four lines end at 52, and rows 52 to 54 must stay blank.
    for (int y = 4 * line; y < shown.height(); ++y)
        EXPECT_FALSE(differs(y)) << "row " << y;
    // The text was emptied for the second picture, so a new layout has to take the label back to a
    // single line.
    Form1->LayOut();
    EXPECT_EQ(label->height(), 16);
}

// However small it is made, the window keeps the upper band whole and a few
// lines of the preview.
TEST_F(MainWindowTest, minimumSize_keepsTheBandAndSomePreview) {
    ShowAndActivate();
    Notebook()->setCurrentIndex(1);
    // Qt holds a resize to the minimum size of the window, so asking for 1 by 1 gives the smallest
    // window a user can reach.
    Form1->resize(1, 1);
    QApplication::processEvents();
    EXPECT_GE(Form1->width(), 603);
    for (const char* name : {"OkBtn", "GroupBox1", "Edit1", "TextBox"}) {
        QWidget* w = Find(name);
        // The geometry of these controls is relative to their parents. It is mapped to the form
        // first, as otherwise a control cut off by the window's edge could still seem to lie
        // inside.
        EXPECT_TRUE(Form1->rect().contains(QRect(w->mapTo(Form1, QPoint()), w->size()))) << name;
    }
    EXPECT_GE(Find("Browser")->height(), 60);
    // The start page's picture stays below the version.
    Notebook()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_GE(Find("Image1")->y(), Find("VersionLabel")->geometry().bottom());
}

TEST_F(MainWindowTest, looks_fontsColoursAndPictures) {
    ShowAndActivate();
    const struct {
        const char* name;
        const char* family;
        int pixels;
        bool bold;
    } fonts[] = {
        {"ProgLabel", "Arial", 24, true},          {"VersionLabel", "Arial", 17, true},
        {"TextLabel", "MS Sans Serif", 11, false}, {"TextBox", "MS Sans Serif", 11, false},
        {"Help_US", "Arial", 12, false},           {"Help_DE", "Arial", 12, false},
    };
    for (const auto& f : fonts) {
        QWidget* w = Find(f.name);
        // A widget on a page not yet shown may not have its final font; polishing applies it.
        // QFont::family() names the family asked for, not the one the system puts in its place, so
        // the check also holds on machines without Arial.
        w->ensurePolished();
        EXPECT_EQ(w->font().family(), QString::fromLatin1(f.family)) << f.name;
        EXPECT_EQ(w->font().pixelSize(), f.pixels) << f.name;
        EXPECT_EQ(w->font().bold(), f.bold) << f.name;
    }
    EXPECT_TRUE(Find<QPushButton>("OkBtn")->font().bold());
    EXPECT_EQ(Find<QPushButton>("OkBtn")->text(), QStringLiteral("Ok"));
    EXPECT_EQ(Find<QPushButton>("CloseHelpBtn")->text(), QStringLiteral("Ok"));
    EXPECT_EQ(Find<QGroupBox>("GroupBox1")->title(), QStringLiteral("Legend:"));
    EXPECT_EQ(Find<QLabel>("ProgLabel")->text(), QStringLiteral("Ravelto"));
    EXPECT_TRUE(Find<QLabel>("VersionLabel")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(Find<QLabel>("Item1")->alignment() & Qt::AlignHCenter);

    // The start page: white writing on a black panel, the picture at its foot.
    const QImage panel = Find("Panel3")->grab().toImage();
    // The point lies between the version label, which ends at 75, and the picture, which starts at
    // 224, so it shows bare panel.
    EXPECT_EQ(panel.pixelColor(4, 150), QColor(Qt::black));
    const QImage name = Find("ProgLabel")->grab().toImage();
    // Smoothed writing consists largely of shades between black and white. One fully white pixel
    // is enough to tell the colour of the letters.
    bool white = false;
    for (int y = 0; y < name.height() && !white; ++y)
        for (int x = 0; x < name.width() && !white; ++x)
            white = name.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(white);
    EXPECT_EQ(Find<QLabel>("Image1")->pixmap().size(), QSize(243, 196));

    // The help memos on the tooltip colour, read-only, wrapping, scrollable.
    for (const char* memoName : {"Help_US", "Help_DE"}) {
        auto* memo = Find<QPlainTextEdit>(memoName);
        // Compared with the palette and not with a fixed colour, because the tooltip colour
        // depends on the desktop's theme.
        EXPECT_EQ(memo->palette().color(QPalette::Base),
                  QApplication::palette().color(QPalette::ToolTipBase));
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    // The check mark has a grey picture of its own while disabled.
    const QIcon ok = Find<QPushButton>("OkBtn")->icon();
    const QSize size(20, 20);
    // Both sides are converted to one pixel format, since images of different formats do not
    // compare equal. The disabled picture is checked separately because Qt would make a grey one
    // from the normal picture if none were supplied.
    EXPECT_EQ(ok.pixmap(size, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(QStringLiteral(":/ok.png")).convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(ok.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(QStringLiteral(":/ok-disabled.png")).convertToFormat(QImage::Format_ARGB32));

    // Tab order on the Translate page.
    EXPECT_EQ(NextTabStop(Find("TextBox")), Find("Edit1"));
    EXPECT_EQ(NextTabStop(Find("Edit1")), Find("OkBtn"));
}

TEST_F(MainWindowTest, pictures_haveTheirSizes) {
    const struct {
        const char* path;
        QSize size;
    } pictures[] = {
        {":/start.png", {243, 196}},      {":/wizard.png", {133, 200}},
        {":/item-text.png", {12, 12}},    {":/item-image.png", {12, 12}},
        {":/item-content.png", {12, 12}}, {":/item-attribute.png", {12, 12}},
        {":/ok.png", {20, 20}},           {":/ok-disabled.png", {20, 20}},
        {":/help.png", {16, 16}},
    };
    // A picture missing from the resources loads as a null image of size 0 by 0, so this
    // comparison finds a wrong path as well as a wrong size.
    for (const auto& p : pictures)
        EXPECT_EQ(QImage(QString::fromLatin1(p.path)).size(), p.size) << p.path;
    const QImage icon(QStringLiteral(":/ravelto.png"));
    EXPECT_GE(icon.width(), 48);
    EXPECT_EQ(icon.width(), icon.height());

    // The list icons: a black frame round pale yellow, the letter's colour.
    const struct {
        const char* path;
        QColor letter;
    } items[] = {{":/item-text.png", Qt::black},
                 {":/item-image.png", QColor(0, 0, 255)},
                 {":/item-content.png", QColor(0, 128, 0)},
                 {":/item-attribute.png", QColor(128, 0, 0)}};
    // The pictures are 12 by 12: pixel 0,0 is a corner of the frame, 11,6 lies on its right side
    // and 1,1 is the first one inside. The letter is counted in the inner 10 by 10 pixels only,
    // because the letter of the text icon is black like the frame, which would otherwise be
    // counted too.
    for (const auto& item : items) {
        const QImage image = QImage(QString::fromLatin1(item.path));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << item.path;
        EXPECT_EQ(image.pixelColor(11, 6), QColor(Qt::black)) << item.path;
        EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 255, 225)) << item.path;
        int letter = 0;
        for (int y = 1; y < 11; ++y)
            for (int x = 1; x < 11; ++x)
                letter += image.pixelColor(x, y) == item.letter;
        EXPECT_GT(letter, 10) << item.path;
    }
}

// What the help pages say is HelpTest's; here: each begins as it always did,
// an empty line and the program's promise, and ends with the disclaimer, a
// paragraph of capitals naming the program.
TEST_F(MainWindowTest, helpTexts_promiseFirst_disclaimerLast) {
    const struct {
        const char* memo;
        const char* promise;
        const char* disclaimer;
    } pages[] = {
        {"Help_US", "Translate your HTML files without any HTML knowledge.", "WITHOUT WARRANTY"},
        {"Help_DE", "Übersetzen oder bearbeiten Sie Ihre HTML-Dateien ohne HTML-Kenntnisse.",
         "OHNE JEDE GEWÄHRLEISTUNG"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.memo);
        const QStringList lines = Lines(Find<QPlainTextEdit>(page.memo));
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0], QString());
        EXPECT_EQ(lines[1], QString::fromUtf8(page.promise));
        const qsizetype gap = lines.lastIndexOf(QString());
        ASSERT_GT(gap, 1);
        const QString disclaimer = lines.mid(gap + 1).join(QLatin1Char(' '));
        // Text that equals its own upper case form has no small letters. toUpper turns "ß" into
        // "SS", so the German disclaimer has to be spelled with "SS" to pass.
        EXPECT_EQ(disclaimer, disclaimer.toUpper());
        EXPECT_TRUE(disclaimer.contains(QString::fromUtf8(page.disclaimer)));
        EXPECT_TRUE(disclaimer.contains(QStringLiteral("RAVELTO")));
    }
}

TEST_F(MainWindowTest, setUp_runsOnce_notAgainAfterModalWindowsOrAShow) {
    ShowAndActivate();
    QMenu* file = Find<QMenu>("mFile");
    ASSERT_EQ(file->actions().size(), 13);
    // Marks that a second set-up would wipe: History emptied and reloaded,
    // the language reapplied, page 0 shown.
    Form1->History[0] = QStringLiteral("/not/stored.htm");
    Find<QLabel>("TextLabel")->setText(QStringLiteral("kept"));
    Notebook()->setCurrentIndex(2);

    // Closing a modal window makes the form active once more, which is one of the occasions where
    // a set-up tied to activation could run again. The about dialog and the hide and show below
    // are the others.
    QDialog other(Form1);
    OnNextModal([](QWidget*) {});
    other.exec();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));

    OnNextModal([](QWidget* modal) { EXPECT_NE(qobject_cast<TAboutDlg*>(modal), nullptr); });
    Action("Info1")->trigger();
    Form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));

    Form1->hide();
    ShowAndActivate();

    EXPECT_EQ(file->actions().size(), 13);
    EXPECT_EQ(Form1->History[0], QStringLiteral("/not/stored.htm"));
    EXPECT_EQ(Find<QLabel>("TextLabel")->text(), QStringLiteral("kept"));
    EXPECT_EQ(Notebook()->currentIndex(), 2);
}

TEST_F(MainWindowTest, help_returnsToThePageItCameFrom) {
    ShowAndActivate();
    auto* edit = Find<TEditField>("Edit1");
    auto* ok = Find<QPushButton>("CloseHelpBtn");
    for (int from : {0, 1}) {
        // Pressing F1 while the Help page is already open must leave ReturnPage as it is. If it
        // took the current page each time, the second press would store 2 and the Ok button would
        // lead back to Help itself.
        for (int helps : {1, 2, 3}) {
            Notebook()->setCurrentIndex(from);
            edit->setText(QStringLiteral("typed"));
            for (int i = 0; i < helps; ++i) {
                QTest::keyClick(Form1, Qt::Key_F1);
                EXPECT_EQ(Notebook()->currentIndex(), 2);
            }
            EXPECT_EQ(Form1->ReturnPage, from);
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(Notebook()->currentIndex(), from) << from << " " << helps;
            EXPECT_EQ(edit->text(), QStringLiteral("typed"));
        }
    }
    // A page left otherwise (a load or a close) keeps ReturnPage.
    QTest::keyClick(Form1, Qt::Key_F1);
    // The loops end on page 1, so the F1 before this line stores 1. The page is then changed
    // without the Ok button, and the next F1 has to replace the old 1 with 0.
    Notebook()->setCurrentIndex(0);
    QTest::keyClick(Form1, Qt::Key_F1);
    EXPECT_EQ(Form1->ReturnPage, 0);
}

// On the Help page Enter and Escape do what its Ok does, wherever the focus
// stands on the page.
TEST_F(MainWindowTest, help_enterAndEscapeGoBack) {
    ShowAndActivate();
    for (int from : {0, 1}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            for (const char* focus : {"", "Help_US", "CloseHelpBtn"}) {
                SCOPED_TRACE(testing::Message() << from << " " << key << " " << focus);
                Notebook()->setCurrentIndex(from);
                QTest::keyClick(Form1, Qt::Key_F1);
                ASSERT_EQ(Notebook()->currentIndex(), 2);
                // The empty name leaves the focus wherever opening Help put it. The other two
                // cover the read-only memo and the button, which could each handle Enter or Escape
                // themselves.
                if (focus[0] != 0)
                    Find(focus)->setFocus();
                QWidget* target = QApplication::focusWidget();
                QTest::keyClick(target ? target : Form1, key);
                EXPECT_EQ(Notebook()->currentIndex(), from);
            }
        }
    }
    // Back on the Translate page, typing goes where it went before Help.
    Notebook()->setCurrentIndex(1);
    Find("Edit1")->setFocus();
    QTest::keyClick(Form1, Qt::Key_F1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Notebook()->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), Find("Edit1"));
}

// The list's clicks and keys, and the edit field's keys, reach their handlers.
TEST_F(MainWindowTest, listAndEditField_wiredToTheirHandlers) {
    ShowAndActivate();
    Notebook()->setCurrentIndex(1);
    // The rows are added to the document directly, between BeginChange and EndChange, so that the
    // model can tell the view about them. Without the pair the list would not know of its new
    // rows.
    Form1->TextBoxModel->BeginChange();
    for (const char* text : {"alpha", "beta", "gamma"})
        Form1->Doc.TextItems.emplace_back(Form1->Doc.TextItems.size(), text);
    Form1->TextBoxModel->EndChange();
    auto* list = Find<QListView>("TextBox");
    auto* edit = Find<TEditField>("Edit1");

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down); // no row yet: the first one
    EXPECT_EQ(edit->text(), QStringLiteral("alpha"));
    EXPECT_TRUE(Find<QPushButton>("OkBtn")->isEnabled());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(edit->text(), QStringLiteral("gamma"));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // widget around it.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(edit->text(), QStringLiteral("beta"));
    EXPECT_EQ(Find<QLabel>("TextLabel")->text(), QStringLiteral("beta"));

    // Keys the edit field acts on are eaten; others type as usual.
    edit->setFocus();
    // From "beta", row 1, the Up key in the edit field moves the choice in the list to row 0. The
    // End key after it puts the cursor behind the text, so that the x is appended wherever the
    // cursor stood.
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QStringLiteral("alpha"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("alphax"));

    // Its selection stays while the list has the focus.
    edit->setSelection(1, 3);
    list->setFocus();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("lph"));
}

TEST_F(MainWindowTest, shortcuts_disabledExportDoesNothing_recombineOpensTheWizard) {
    ShowAndActivate();
    QSignalSpy exportSpy(Action("mExport"), &QAction::triggered);
    QTest::keyClick(Form1, Qt::Key_F7);
    EXPECT_EQ(exportSpy.count(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    bool shown = false;
    // Compared with the global WizardDlg, so that some other dialog would not pass. The key click
    // below returns only after the dialog has been closed, so the flag is set by the time it is
    // checked.
    OnNextModal([&](QWidget* modal) { shown = modal == WizardDlg; });
    QTest::keyClick(Form1, Qt::Key_F8);
    EXPECT_TRUE(shown);
}

TEST_F(MainWindowTest, about_showsNameVersionContactLinkAndSystem) {
    ShowAndActivate();
    QStringList texts;
    QString title;
    bool external = false;
    // The texts are copied while the dialog is open, so that nothing below depends on the dialog
    // still existing after it has closed.
    OnNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            texts << label->text();
            external |= label->openExternalLinks() &&
                        label->text().contains(QStringLiteral("href=\"https://"));
        }
    });
    Action("Info1")->trigger();
    EXPECT_EQ(title, QStringLiteral("About..."));
    const QString all = texts.join(QLatin1Char('\n'));
    // On the list, contains needs a label whose whole text is equal; on the joined string, a part
    // is enough. Hence the fixed texts are looked up in the list, and those followed by varying
    // values in the string.
    EXPECT_TRUE(texts.contains(QStringLiteral("About...")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ravelto")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version 2.1")));
    EXPECT_TRUE(all.contains(QStringLiteral("eMail : ")));
    EXPECT_TRUE(external);
    EXPECT_TRUE(all.contains(QStringLiteral("Available memory: ")));
    EXPECT_TRUE(all.contains(QString::fromLatin1(qVersion())));
    EXPECT_FALSE(SystemInfoLines().first().endsWith(QStringLiteral("unknown")));
}

TEST_F(MainWindowTest, close_byExitOrCloseBox_releasesAndSavesOnce) {
    for (bool byExit : {true, false}) {
        // The first turn uses the windows from SetUp. The second needs new ones, because the close
        // has released the document of the old ones.
        if (!byExit) {
            DestroyWindows();
            CreateWindows();
        }
        ShowAndActivate();
        Action("mDeutsch")->trigger();
        // A path with an umlaut, spaces and an ampersand also shows that such characters come
        // through the settings unchanged. The path at index 2 and the tag mask differ between the
        // turns, so values left from the first cannot pass for those of the second.
        Form1->History[0] = QStringLiteral("/docs/ä & b.htm");
        Form1->History[2] = QString::fromLatin1(byExit ? "/docs/exit.htm" : "/docs/box.htm");
        Form1->Doc.TagMask = byExit ? 5 : 6;
        Form1->Doc.TextItems.emplace_back(0, "two words");
        if (byExit)
            Action("mExit")->trigger();
        else
            Form1->windowHandle()->close();
        // Closing hides the window and empties its document but does not delete Form1, so its
        // members can still be examined here.
        EXPECT_FALSE(Form1->isVisible());
        EXPECT_TRUE(Form1->Doc.TextItems.empty());
        EXPECT_FALSE(Form1->DocumentCreated);
        EXPECT_EQ(Form1->CountWords(), 0u);

        Stored stored = ReadStored();
        EXPECT_EQ(stored.LanguageBase, 100);
        EXPECT_EQ(stored.TagMask, byExit ? 5 : 6);
        EXPECT_EQ(stored.History[0], QStringLiteral("/docs/ä & b.htm"));
        EXPECT_EQ(stored.History[2],
                  QStringLiteral("/docs/") +
                      (byExit ? QStringLiteral("exit.htm") : QStringLiteral("box.htm")));

        // A second close saves nothing again.
        Form1->LanguageBase = 0;
        // LanguageBase was just set to 0, so a second saving would show as 0 in the settings
        // instead of 100.
        Form1->close();
        EXPECT_EQ(ReadStored().LanguageBase, 100);
    }
}

// The options dialog's boxes of bits 8 and 16 reach the settings at the
// close and come back at the next start.
TEST_F(MainWindowTest, attributeAndNotranslateBoxes_surviveARestart) {
    ShowAndActivate();
    ASSERT_EQ(Form1->Doc.TagMask, 3);
    // Queued before the dialog opens, because mOptionsClick returns only when it has closed.
    // OnNextModal does not serve here: it rejects the dialog, while these boxes take effect
    // through its Ok button.
    QTimer::singleShot(0, OptionsDlg, [] {
        OptionsDlg->findChild<QCheckBox*>(QStringLiteral("attributes"))->setChecked(true);
        OptionsDlg->findChild<QCheckBox*>(QStringLiteral("notranslate"))->setChecked(true);
        QTest::mouseClick(OptionsDlg->findChild<QPushButton*>(QStringLiteral("OKBtn")),
                          Qt::LeftButton);
    });
    Form1->mOptionsClick();
    // The two boxes add their bits to the mask of the first start: 3 + 8 + 16 = 27.
    EXPECT_EQ(Form1->Doc.TagMask, 27);
    Action("mExit")->trigger();
    EXPECT_EQ(ReadStored().TagMask, 27);

    DestroyWindows();
    CreateWindows();
    ShowAndActivate();
    EXPECT_EQ(Form1->Doc.TagMask, 27);
    bool attributes = false, notranslate = false;
    QTimer::singleShot(0, OptionsDlg, [&] {
        attributes = OptionsDlg->findChild<QCheckBox*>(QStringLiteral("attributes"))->isChecked();
        notranslate = OptionsDlg->findChild<QCheckBox*>(QStringLiteral("notranslate"))->isChecked();
        OptionsDlg->findChild<QCheckBox*>(QStringLiteral("notranslate"))->setChecked(false);
        QTest::mouseClick(OptionsDlg->findChild<QPushButton*>(QStringLiteral("OKBtn")),
                          Qt::LeftButton);
    });
    Form1->mOptionsClick();
    EXPECT_TRUE(attributes);
    EXPECT_TRUE(notranslate);
    // Only the box of bit 16 was cleared, 27 - 16 = 11, so the bit of the other box and the two
    // lowest ones must have survived.
    EXPECT_EQ(Form1->Doc.TagMask, 11);
    Action("mExit")->trigger();
    EXPECT_EQ(ReadStored().TagMask, 11);
}

// An exception that leaves a handler: the box shows its text, the command
// stops, the window goes on.
TEST_F(MainWindowTest, errorBox_showsTheTextAndTheWindowStaysUsable) {
    ShowAndActivate();
    QStringList shown;
    // With a hook set, messages go to it and no box opens, so the clicks below return at once
    // instead of waiting in a modal window.
    ErrorBoxHook = [&](const QString& message) { shown << message; };
    auto* thrower = new QPushButton(Form1);
    thrower->setGeometry(0, 0, 40, 20);
    thrower->show();
    bool after = false;
    // The call throws, so the assignment after it must not be reached. This covers an exception
    // leaving a mouse click's handler; the F12 action below covers one leaving a shortcut's.
    QObject::connect(thrower, &QPushButton::clicked, [&] {
        ravelto::ThrowCannotOpen("/docs/grüße.htm");
        after = true;
    });
    auto* action = new QAction(Form1);
    action->setShortcut(Qt::Key_F12);
    Form1->addAction(action);
    QObject::connect(action, &QAction::triggered, [] { ravelto::ThrowListIndex(-1); });

    QTest::mouseClick(thrower, Qt::LeftButton);
    QTest::keyClick(Form1, Qt::Key_F12);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("cannot open the file /docs/grüße.htm"));
    EXPECT_EQ(shown[1], QStringLiteral("the list index exceeds its maximum (-1)"));
    EXPECT_FALSE(after);

    QTest::keyClick(Form1, Qt::Key_F1);
    EXPECT_EQ(Notebook()->currentIndex(), 2);
    QTest::mouseClick(thrower, Qt::LeftButton);
    EXPECT_EQ(shown.size(), 3);

    // Without the hook the real box: critical, titled "Ravelto", the text.
    ErrorBoxHook = nullptr;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The ASSERT leaves only this lambda. OnNextModal still closes the window afterwards, so a box
    // of the wrong kind cannot block the test.
    OnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
    });
    QTest::keyClick(Form1, Qt::Key_F12);
    EXPECT_EQ(title, QStringLiteral("Ravelto"));
    EXPECT_EQ(text, QStringLiteral("the list index exceeds its maximum (-1)"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(Form1->isVisible());

    // The German window says the same errors in German.
    ErrorBoxHook = [&](const QString& message) { shown << message; };
    auto* open = new QAction(Form1);
    open->setShortcut(Qt::Key_F11);
    Form1->addAction(open);
    QObject::connect(open, &QAction::triggered,
                     [] { ravelto::ThrowCannotOpen("/docs/grüße.htm"); });
    Form1->mDeutschClick();
    // The message box had taken the activation from the form. It has to be active again before F11
    // and F12 can reach their actions.
    ShowAndActivate();
    QTest::keyClick(Form1, Qt::Key_F11);
    QTest::keyClick(Form1, Qt::Key_F12);
    // Three messages from before and two new ones: the real box shown in between did not pass
    // through the hook.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[3], QStringLiteral("Datei /docs/grüße.htm kann nicht geöffnet werden"));
    EXPECT_EQ(shown[4], QStringLiteral("Der Index der Liste überschreitet das Maximum (-1)"));
    // The functions that throw get no language from their caller, so the choice is kept outside
    // them; switching back ends the test in the language it began with.
    Form1->mEnglishClick();
}

} // namespace
