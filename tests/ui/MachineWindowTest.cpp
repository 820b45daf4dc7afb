// The window and machine translation: the chosen row's translation by the
// installed English-Spanish pair shown after the memory's matches and taken
// with its key, the line naming the package of a pair that is missing, a
// fast walk through the rows that translates only where it stops, and a
// pair whose programs keep ending switched off with its message.
#include "DocumentWindow.h"

#include "memory/Memory.h"
#include "mt/Translator.h"
#include "settings/Settings.h"
#include "ui/MachineLink.h"
#include "ui/MemoryLink.h"
#include "ui/Suggestions.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>

namespace {

const std::string Page = "<html lang=\"en\"><body>\n"
                         "<p>The house is big.</p>\n"
                         "<p>Save the file now.</p>\n"
                         "</body></html>\n";
const std::string SentencePage = "<html lang=\"en\"><body>\n"
                                 "<p>Open <b>the</b> window &amp; the door.</p>\n"
                                 "</body></html>\n";

// A page of many rows, each with its own number.
std::string LongPage(int rows) {
    std::string page = "<html lang=\"en\"><body>\n";
    for (int k = 0; k < rows; ++k)
        page += "<p>The row number " + std::to_string(k) + " is here.</p>\n";
    return page + "</body></html>\n";
}

} // namespace

class MachineWindowTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        Target(QStringLiteral("es"));
        Form1->MemoryLink->Reopen(Utf8(dir.filePath(QStringLiteral("memory.sqlite"))));
        ASSERT_NE(Memory(), nullptr);
    }

    static void Target(const QString& language) {
        ravelto::MemorySettings settings;
        settings.TargetLanguage = language;
        ravelto::SaveMemorySettings(settings);
    }
    static std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }
    ravelto::memory::Memory* Memory() const { return Form1->MemoryLink->Get(); }
    TSuggestions* Pane() const { return Form1->Suggestions; }
    TMachineLink* Machine() const { return Form1->Suggestions->Machine; }

    // Chooses row and waits until both the memory and machine translation
    // have answered for it.
    bool Suggested(int row) {
        ClickRow(row);
        return QTest::qWaitFor([&] { return Pane()->Row() == row && Pane()->MachineRow() == row; },
                               30000);
    }
    QString Line(int k) const {
        auto* label = qobject_cast<QLabel*>(Pane()->List->itemWidget(Pane()->List->item(k)));
        return label != nullptr ? label->text() : QString();
    }
    QString Title() const {
        for (QLabel* label : Pane()->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Suggestions")))
                return label->text();
        return {};
    }
    void WindowKey(int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : Form1, static_cast<Qt::Key>(key), modifiers);
    }
    // What the installed pair makes of text, asked without the window.
    static std::string Translated(const std::string& text) {
        ravelto::mt::Translator translator;
        const ravelto::mt::MtResult result = translator.Translate("en", "es", text).get();
        EXPECT_TRUE(result.Ok) << result.Error;
        return result.Text;
    }
};

TEST_F(MachineWindowTest, englishToSpanish_shownAfterTheMemory_takenWithItsKey) {
    Memory()->AddUnit(
        {0, "en", "es", "Save the file now.", "Guarde el archivo ahora.", "", 0, "", 0, 0, 0, 1});
    const QString page = WriteFile(QStringLiteral("page.html"), Page);
    Open(page);
    ASSERT_EQ(Rows(), 2);
    EXPECT_TRUE(Title().contains(QStringLiteral("and MT"))) << Title().toStdString();
    EXPECT_TRUE(Pane()->MachineNote().isEmpty());

    // Nothing in the memory: machine translation is suggestion 1, marked MT
    // instead of a score.
    ASSERT_TRUE(Suggested(0));
    ASSERT_EQ(Pane()->List->count(), 1);
    const std::string spanish = Translated("The house is big.");
    EXPECT_NE(spanish.find("casa"), std::string::npos) << spanish;
    EXPECT_TRUE(Line(0).startsWith(QStringLiteral("<b>Ctrl+1</b>&nbsp;&nbsp;<b>MT</b>")))
        << Line(0).toStdString();
    EXPECT_FALSE(Line(0).contains(QLatin1Char('%')));
    EXPECT_EQ(Pane()->List->currentRow(), -1); // never chosen like an exact match
    WindowKey(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(Utf8(ui->Edit1->text()), spanish);
    EXPECT_EQ(ReadFile(page), Page); // taken, not yet accepted
    Key(Qt::Key_Return);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(ReadFile(page).find("<p>" + spanish + "</p>"), std::string::npos);
    // The accepted text goes into the memory as any accepted text does.
    EXPECT_EQ(Memory()->ExactTarget("The house is big.", "en", "es").Targets,
              std::vector<std::string>{spanish});

    // An exact match first, machine translation after it with the next key.
    ASSERT_TRUE(Suggested(1));
    ASSERT_EQ(Pane()->List->count(), 2);
    EXPECT_TRUE(Line(0).contains(QStringLiteral("100&nbsp;%"))) << Line(0).toStdString();
    EXPECT_TRUE(Line(1).startsWith(QStringLiteral("<b>Ctrl+2</b>&nbsp;&nbsp;<b>MT</b>")))
        << Line(1).toStdString();
    WindowKey(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(Utf8(ui->Edit1->text()), Translated("Save the file now."));
    WindowKey(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Guarde el archivo ahora."));
    WindowKey(Qt::Key_3, Qt::ControlModifier); // no third suggestion
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Guarde el archivo ahora."));
}

// A sentence across inline tags: its tags come back in place, its reference
// as the edit field shows it, and the page gets its tags' and the
// reference's bytes.
TEST_F(MachineWindowTest, sentence_keepsItsTags) {
    Form1->Doc.TagMask = 3 | ravelto::TagSentences;
    const QString page = WriteFile(QStringLiteral("page.html"), SentencePage);
    Open(page);
    ASSERT_EQ(Rows(), 1);
    ASSERT_TRUE(Suggested(0));
    ASSERT_EQ(Pane()->List->count(), 1);
    WindowKey(Qt::Key_1, Qt::ControlModifier);
    const QString taken = ui->Edit1->text();
    EXPECT_TRUE(taken.contains(QStringLiteral("<b1>")) && taken.contains(QStringLiteral("</b1>")))
        << taken.toStdString();
    EXPECT_LT(taken.indexOf(QStringLiteral("<b1>")), taken.indexOf(QStringLiteral("</b1>")));
    EXPECT_TRUE(taken.contains(QStringLiteral(" & ")))
        << taken.toStdString(); // as the field shows it
    EXPECT_FALSE(taken.contains(QStringLiteral("&lt;"))) << taken.toStdString();
    Key(Qt::Key_Return);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    const std::string written = ReadFile(page);
    EXPECT_NE(written.find("<b>"), std::string::npos) << written;
    EXPECT_NE(written.find("</b>"), std::string::npos) << written;
    EXPECT_NE(written.find(" &amp; "), std::string::npos) << written;
    EXPECT_EQ(written.find("Open"), std::string::npos) << written;
}

// Five matches of the memory: machine translation takes the fifth place.
TEST_F(MachineWindowTest, fiveMemoryMatches_machineTranslationTakesTheLastPlace) {
    for (const char* near : {"Save the file now!", "Save the files now.", "Save this file now.",
                             "Save the file now, please.", "Save the file then."})
        Memory()->AddUnit({0, "en", "es", near, std::string("ES ") + near, "", 0, "", 0, 0, 0, 1});
    ASSERT_EQ(Memory()->Lookup("Save the file now.", "en", "es", {50, 5}).size(), 5u);
    ravelto::MemorySettings settings;
    settings.TargetLanguage = QStringLiteral("es");
    settings.Threshold = 50;
    ravelto::SaveMemorySettings(settings);
    Open(WriteFile(QStringLiteral("page.html"), Page));
    ASSERT_TRUE(Suggested(1));
    ASSERT_EQ(Pane()->List->count(), 5);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Line(k).contains(QStringLiteral("&nbsp;%"))) << k;
    EXPECT_TRUE(Line(4).startsWith(QStringLiteral("<b>Ctrl+5</b>&nbsp;&nbsp;<b>MT</b>")))
        << Line(4).toStdString();
    WindowKey(Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(Utf8(ui->Edit1->text()), Translated("Save the file now."));
}

TEST_F(MachineWindowTest, noPair_theLineNamesThePackageOnce) {
    Target(QStringLiteral("ca"));
    Open(WriteFile(QStringLiteral("page.html"), Page));
    ASSERT_EQ(Rows(), 2);
    const QString note = QStringLiteral(
        "no machine translation from en to ca is installed; the package apertium-eng-cat adds it");
    EXPECT_EQ(Pane()->MachineNote(), note);
    EXPECT_FALSE(Title().contains(QStringLiteral("and MT"))) << Title().toStdString();
    const int sent = Machine()->Sent();
    ClickRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane()->Row() == 0; }, 5000));
    QTest::qWait(100);
    // The row's pane: the line, no suggestion to take.
    ASSERT_EQ(Pane()->List->count(), 1);
    EXPECT_EQ(Line(0), QStringLiteral("<i>%1</i>").arg(note));
    WindowKey(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("The house is big."));
    EXPECT_EQ(Machine()->Sent(), sent);

    // The next page of the same pair says it no more.
    Open(WriteFile(QStringLiteral("other.html"), Page));
    EXPECT_TRUE(Pane()->MachineNote().isEmpty());

    // Debian has no pair between English and German: nothing to say.
    Target(QStringLiteral("de"));
    Open(WriteFile(QStringLiteral("third.html"), Page));
    EXPECT_TRUE(Pane()->MachineNote().isEmpty());
}

// Walking through every row without a pause hands the translator the first
// row and the last one; the first one's answer, stale by then, is dropped.
TEST_F(MachineWindowTest, fastWalk_translatesOnlyWhereItStops) {
    constexpr int rows = 300;
    Open(WriteFile(QStringLiteral("long.html"), LongPage(rows)));
    ASSERT_EQ(Rows(), rows);
    ASSERT_TRUE(Suggested(0));
    QSignalSpy shown(Machine(), &TMachineLink::Translated);
    const int sent = Machine()->Sent();
    for (int k = 1; k < rows; ++k)
        List()->setCurrentIndex(List()->model()->index(k, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane()->MachineRow() == rows - 1; }, 30000));
    QTest::qWait(200);
    EXPECT_EQ(Machine()->Sent() - sent, 2);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toInt(), rows - 1);
    EXPECT_TRUE(shown.at(0).at(1).toString().contains(QString::number(rows - 1)))
        << shown.at(0).at(1).toString().toStdString();

    // A row left while its text is with the translator: its answer is not
    // shown on the row chosen next.
    ClickRow(10);
    ClickRow(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane()->MachineRow() == 20; }, 30000));
    QTest::qWait(200);
    EXPECT_EQ(Pane()->MachineRow(), 20);
    ASSERT_EQ(Pane()->List->count(), 1);
    EXPECT_TRUE(Line(0).contains(QStringLiteral("20"))) << Line(0).toStdString();
    EXPECT_FALSE(Line(0).contains(QStringLiteral("10"))) << Line(0).toStdString();
}

// A pair whose programs end at once: started again once, then switched off
// with the message in the pane; no more texts go to it.
TEST_F(MachineWindowTest, pipelineThatKeepsEnding_isSwitchedOffWithItsMessage) {
    const QString modes = dir.filePath(QStringLiteral("modes"));
    ASSERT_TRUE(QDir().mkpath(modes));
    WriteFile(QStringLiteral("modes/eng-spa.mode"), "false\n");
    Machine()->Reopen(Utf8(modes));
    Open(WriteFile(QStringLiteral("page.html"), Page));
    ASSERT_EQ(Rows(), 2);
    EXPECT_TRUE(Title().contains(QStringLiteral("and MT")));
    ClickRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Pane()->MachineNote().isEmpty(); }, 30000));
    const int sent = Machine()->Sent();
    EXPECT_GE(sent, 1);
    EXPECT_TRUE(Pane()->MachineNote().contains(
        QStringLiteral("the machine translation eng-spa stopped twice and is switched off")))
        << Pane()->MachineNote().toStdString();
    EXPECT_FALSE(Title().contains(QStringLiteral("and MT")));
    EXPECT_TRUE(Errors.isEmpty()); // a line in the pane, no box
    EXPECT_EQ(Pane()->MachineRow(), -1);
    ClickRow(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane()->Row() == 1; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(Machine()->Sent(), sent);
    ASSERT_EQ(Pane()->List->count(), 1);
    EXPECT_TRUE(Line(0).contains(QStringLiteral("switched off"))) << Line(0).toStdString();
    // The next page of the pair still says so.
    Open(WriteFile(QStringLiteral("other.html"), Page));
    EXPECT_TRUE(Pane()->MachineNote().contains(QStringLiteral("switched off")));
}
