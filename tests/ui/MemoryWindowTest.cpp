// The window and the translation memory: what an accept puts in and Undo
// takes out, the suggestions of the chosen row, Fill from memory and a page
// opened again.
#include "DocumentWindow.h"

#include "memory/Memory.h"
#include "settings/Settings.h"
#include "ui/MemoryLink.h"
#include "ui/Suggestions.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QThread>

namespace {

const std::string First = "<html lang=\"en\"><body>\n"
                          "<p>Save the file.</p>\n"
                          "<p>Open the file.</p>\n"
                          "</body></html>\n";
const std::string Second = "<html lang=\"en\"><body>\n"
                           "<p>Close the window.</p>\n"
                           "<p>Save the file.</p>\n"
                           "<p>Save the files.</p>\n"
                           "</body></html>\n";

} // namespace

class MemoryWindowTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        ravelto::MemorySettings settings;
        settings.TargetLanguage = QStringLiteral("de");
        ravelto::SaveMemorySettings(settings);
        Form1->MemoryLink->Reopen(Utf8(dir.filePath(QStringLiteral("memory.sqlite"))));
        ASSERT_NE(Memory(), nullptr);
    }

    static std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }
    ravelto::memory::Memory* Memory() const { return Form1->MemoryLink->Get(); }
    std::vector<std::string> Targets(const std::string& source) const {
        return Memory()->ExactTarget(source, "en", "de").Targets;
    }

    // Chooses row and waits for its suggestions (none: waits for nothing).
    int Suggested(int row) {
        ClickRow(row);
        (void)QTest::qWaitFor(
            [&] {
                return Form1->Suggestions->Row() == row && Form1->Suggestions->List->count() > 0;
            },
            5000);
        return Form1->Suggestions->Row() == row ? Form1->Suggestions->List->count() : 0;
    }
    QString Line(int k) const {
        auto* label = qobject_cast<QLabel*>(
            Form1->Suggestions->List->itemWidget(Form1->Suggestions->List->item(k)));
        return label != nullptr ? label->text() : QString();
    }
    void WindowKey(int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : Form1, static_cast<Qt::Key>(key), modifiers);
    }
};

TEST_F(MemoryWindowTest, anAcceptIsOfferedOnTheNextPage_undoTakesItOut) {
    const QString first = WriteFile(QStringLiteral("first.html"), First);
    Open(first);
    ASSERT_EQ(Rows(), 2);
    ClickRow(0);
    Accept(QStringLiteral("Datei speichern."));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Targets("Save the file."), std::vector<std::string>{"Datei speichern."});

    // Undo takes the unit out, Redo puts it in again.
    Command([] { Form1->ui->mUndo->trigger(); });
    EXPECT_TRUE(Targets("Save the file.").empty());
    EXPECT_EQ(Memory()->Size(), 0);
    Command([] { Form1->ui->mRedo->trigger(); });
    EXPECT_EQ(Targets("Save the file."), std::vector<std::string>{"Datei speichern."});

    const QString second = WriteFile(QStringLiteral("second.html"), Second);
    Open(second);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Suggested(0), 0); // nothing like it in the memory
    ASSERT_EQ(Suggested(1), 1);
    EXPECT_TRUE(Line(0).contains(QStringLiteral("100&nbsp;%"))) << Line(0).toStdString();
    EXPECT_EQ(Form1->Suggestions->List->currentRow(), 0); // an exact match stands chosen
    // Typing first; Ctrl+1 puts the suggestion in, nothing is written yet.
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Save the file."));
    WindowKey(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Datei speichern."));
    EXPECT_EQ(ReadFile(second), Second);
    Key(Qt::Key_Return);
    EXPECT_NE(ReadFile(second).find("<p>Datei speichern.</p>"), std::string::npos);

    // The near text: its score below 100, the differing word marked; Ctrl+2
    // without a second suggestion changes nothing.
    ASSERT_EQ(Suggested(2), 1);
    EXPECT_FALSE(Line(0).contains(QStringLiteral("100&nbsp;%")));
    EXPECT_TRUE(Line(0).contains(QStringLiteral("background-color"))) << Line(0).toStdString();
    EXPECT_EQ(Form1->Suggestions->List->currentRow(), -1);
    WindowKey(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Save the files."));
}

// A match whose numbers were changed to the text's says so; one without
// changed numbers does not.
TEST_F(MemoryWindowTest, aMatchWithChangedNumbersSaysSo) {
    ravelto::memory::Match changed;
    changed.Score = 91;
    changed.Source.Source = "Version 1.5 is out now.";
    changed.Target = "Version 2.0 ist jetzt da.";
    changed.NumbersChanged = true;
    ravelto::memory::Match plain = changed;
    plain.NumbersChanged = false;
    Form1->Suggestions->Show(0, QStringLiteral("Version 2.0 is out now."), {changed, plain});
    ASSERT_EQ(Form1->Suggestions->List->count(), 2);
    EXPECT_TRUE(Line(0).contains(QStringLiteral("numbers changed to those of the text")))
        << Line(0).toStdString();
    EXPECT_FALSE(Line(1).contains(QStringLiteral("numbers changed"))) << Line(1).toStdString();
}

TEST_F(MemoryWindowTest, fillFromMemory_oneSaveOneUndo_twoTargetsLeftAndNoted) {
    Memory()->AddUnit(
        {0, "en", "de", "Close the window.", "Fenster zumachen.", "", 0, "", 0, 0, 0, 1});
    Memory()->AddUnit({0, "en", "de", "Save the file.", "Datei speichern.", "", 0, "", 0, 0, 0, 1});
    Memory()->AddUnit(
        {0, "en", "de", "Save the file.", "Die Datei sichern.", "", 0, "", 0, 0, 0, 1});
    const QString second = WriteFile(QStringLiteral("second.html"), Second);
    Open(second);
    ASSERT_EQ(Rows(), 3);
    ASSERT_TRUE(ui->mFillMemory->isEnabled());
    Command([] { Form1->ui->mFillMemory->trigger(); });
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    const std::string filled = ReadFile(second);
    EXPECT_NE(filled.find("<p>Fenster zumachen.</p>"), std::string::npos);
    EXPECT_NE(filled.find("<p>Save the file.</p>"), std::string::npos); // two targets: left
    EXPECT_NE(filled.find("<p>Save the files.</p>"), std::string::npos);
    EXPECT_TRUE(List()
                    ->model()
                    ->index(1, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("two translations in the memory")));
    EXPECT_TRUE(ui->mUndo->isEnabled());
    Command([] { Form1->ui->mUndo->trigger(); });
    EXPECT_EQ(ReadFile(second), Second);
    EXPECT_FALSE(ui->mUndo->isEnabled()); // the fill was one step
}

TEST_F(MemoryWindowTest, aReopenedPageShowsTheOriginalsOfItsTranslatedTexts) {
    const QString first = WriteFile(QStringLiteral("first.html"), First);
    Open(first);
    ClickRow(0);
    Accept(QStringLiteral("Datei speichern."));
    Command([] { Form1->ui->mClose->trigger(); });
    Open(first);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Form1->MemoryOriginals, (std::vector<std::string>{"Save the file.", ""}));
    EXPECT_TRUE(List()
                    ->model()
                    ->index(0, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("Save the file.")));
    // The translated row is drawn in the ink of the changed rows, the other
    // not; the status bar and the filter count it as changed.
    ClickRow(1);
    QApplication::processEvents();
    const auto green = [this](int row) {
        const QImage image =
            List()->viewport()->grab(List()->visualRect(List()->model()->index(row, 0))).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
            }
        return count;
    };
    EXPECT_GT(green(0), 20);
    EXPECT_EQ(green(1), 0);
    EXPECT_EQ(Form1->ProgressLabel->text(), QStringLiteral("1 of 2 texts changed · 2 of 5 words"));
    Form1->SetFilter(TRowFilter::Changed);
    EXPECT_FALSE(List()->isRowHidden(0));
    EXPECT_TRUE(List()->isRowHidden(1));
    Form1->SetFilter(TRowFilter::All);
    // Its lookup asks for the original, and finds its own translation.
    ASSERT_EQ(Suggested(0), 1);
    EXPECT_TRUE(Line(0).contains(QStringLiteral("100&nbsp;%")));
    // Fill from memory leaves a translated text alone.
    Command([] { Form1->ui->mFillMemory->trigger(); });
    EXPECT_FALSE(ui->mUndo->isEnabled());
}

// A lookup that is overtaken by the next row change is dropped: the pane
// never shows the matches of a row left.
// Only the words that differ are marked, words parted by a no-break space
// (as manuals number their headings) included.
TEST(MarkDifferencesTest, marksTheWordsThatDiffer) {
    const QString text = QStringLiteral("2.1.") + QChar(0x00A0) + QStringLiteral("Introduction");
    const QString marked = MarkDifferences(text, QStringLiteral("1. Introduction"));
    EXPECT_TRUE(marked.endsWith(QStringLiteral(" Introduction"))) << marked.toStdString();
    EXPECT_NE(marked, QStringLiteral("1. Introduction")) << "the differing number is marked";
    EXPECT_EQ(MarkDifferences(QStringLiteral("the same words"), QStringLiteral("the same words")),
              QStringLiteral("the same words"));
}

TEST_F(MemoryWindowTest, anOvertakenLookupIsDropped) {
    Memory()->AddUnit(
        {0, "en", "de", "Open the file.", "Datei \u00f6ffnen.", "", 0, "", 0, 0, 0, 1});
    const QString first = WriteFile(QStringLiteral("first.html"), First);
    Open(first);
    std::vector<int> shown;
    QObject::connect(Form1->MemoryLink, &TMemoryLink::Found, Form1,
                     [&](int row, const QString&, const std::vector<ravelto::memory::Match>&) {
                         shown.push_back(row);
                     });
    // Row 1 (which has a match) is chosen and left at once for row 0.
    ClickRow(1);
    ClickRow(0);
    QThread::msleep(300);
    QTest::qWait(300);
    EXPECT_EQ(shown, std::vector<int>{0});
    EXPECT_EQ(Form1->Suggestions->Row(), 0);
    EXPECT_EQ(Form1->Suggestions->List->count(), 0);
    ASSERT_EQ(Suggested(1), 1);
}

// A sentence's unit holds the field's form: its tags come back as tags (not
// "&lt;b1>") through a suggestion and through Fill from memory, and the
// page gets its <b> again.
TEST_F(MemoryWindowTest, aSentencesTranslationComesBackWithItsTags) {
    const std::string page = "<html lang=\"en\"><body>\n"
                             "<p>Open <b>the</b> window &amp; the door.</p>\n"
                             "</body></html>\n";
    Form1->Doc.TagMask = 3 | ravelto::TagSentences;
    const QString first = WriteFile(QStringLiteral("first.html"), page);
    Open(first);
    ASSERT_EQ(Rows(), 1);
    ClickRow(0);
    const QString german = QStringLiteral("\u00d6ffne <b1>das</b1> Fenster & die T\u00fcr.");
    Accept(german);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(ReadFile(first).find("<b>das</b>"), std::string::npos) << ReadFile(first);

    const QString second = WriteFile(QStringLiteral("second.html"), page);
    Open(second);
    ASSERT_EQ(Suggested(0), 1);
    WindowKey(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), german);

    Command([] { Form1->ui->mFillMemory->trigger(); });
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    const std::string filled = ReadFile(second);
    EXPECT_NE(filled.find("<b>das</b> Fenster &amp; die T"), std::string::npos) << filled;
    EXPECT_EQ(filled.find("&lt;"), std::string::npos) << filled;
}
