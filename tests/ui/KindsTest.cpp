// The options dialog and the open page: OK without a change of the kinds of
// text leaves the rows, their marks and the Undo steps as they are and reads
// nothing; other kinds make the lists anew and keep the marks and steps of
// the texts still listed; where changed texts would be dropped, the user is
// asked first, and Cancel keeps everything.
#include "DocumentWindow.h"

#include "settings/options.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

const std::string Page = "<html><head><title>Shop</title></head>\n"
                         "<body><h1 title=\"Welcome sign\">Welcome</h1>\n"
                         "<p>Open every day.</p>\n"
                         "<img src=\"w.png\" alt=\"A shop window\">\n"
                         "<p>Closed at night.</p>\n"
                         "</body></html>\n";

// The rows under the kinds of the start: texts and image alternatives.
enum Row { Title, Welcome, Open, Window, Closed, RowCount };

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

} // namespace

class KindsTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        path = WriteFile(QStringLiteral("shop.html"), Page);
        Open(path);
        ASSERT_EQ(Form1->Doc.TagMask, 3);
        ASSERT_EQ(Rows(), RowCount);
    }

    void AcceptOn(int row, const QString& text) {
        ClickRow(row);
        Accept(text);
    }
    void Undo() {
        Command([] { Form1->ui->mUndo->trigger(); });
    }
    bool Marked(int row) const {
        return ravelto::TextChanged(Form1->Doc, static_cast<std::size_t>(row));
    }
    std::vector<bool> Marks() const {
        std::vector<bool> marks;
        for (int r = 0; r < Rows(); ++r)
            marks.push_back(Marked(r));
        return marks;
    }
    QStringList AllRows() const {
        QStringList rows;
        for (int r = 0; r < Rows(); ++r)
            rows << Row(r);
        return rows;
    }

    // The options dialog with its boxes ticked as mask says, then OK; a
    // question that comes is answered with the button named answer (and
    // its text kept); a dialog still open after OK is closed with Cancel.
    void Options(std::uint8_t mask, const QString& answer = QString()) {
        Command([this, mask, answer] {
            QTimer::singleShot(0, OptionsDlg, [this, mask, answer] {
                const std::pair<const char*, std::uint8_t> boxes[] = {
                    {"plaintext", 1},  {"imgalt", 2},       {"content", 4},
                    {"attributes", 8}, {"notranslate", 16}, {"sentences", 32}};
                for (const auto& [name, bit] : boxes)
                    OptionsDlg->findChild<QCheckBox*>(QString::fromLatin1(name))
                        ->setChecked((mask & bit) != 0);
                if (!answer.isEmpty())
                    AnswerWith(answer);
                OptionsDlg->OKBtnClick();
                stillOpen = OptionsDlg->isVisible();
                if (stillOpen)
                    OptionsDlg->reject();
            });
            Form1->mOptionsClick();
        });
    }

    void AnswerWith(const QString& button) {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, button, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->objectName() != QStringLiteral("KindsBox")) {
                QTimer::singleShot(20, *poll);
                return;
            }
            boxText = box->text();
            ++boxes;
            QPushButton* answer = box->findChild<QPushButton*>(button);
            ASSERT_NE(answer, nullptr) << button.toStdString();
            answer->click();
        };
        QTimer::singleShot(0, *poll);
    }

    QString path;
    QString boxText;
    int boxes = 0;
    bool stillOpen = false;
};

// The page is moved away while the dialog is open: reading it again would
// fail. The preview is not shown anew either.
TEST_F(KindsTest, okWithoutAChange_keepsRowsMarksStepsAndReadsNothing) {
    AcceptOn(Welcome, QStringLiteral("Willkommen"));
    Accept(QStringLiteral("Jeden Tag offen."));
    ASSERT_EQ(SelectedRow(), Window);
    Type(QStringLiteral(" (typed)"));
    const QString typed = ui->Edit1->text();
    const QStringList rows = AllRows();
    const std::vector<bool> marks = Marks();
    ASSERT_EQ(marks, (std::vector<bool>{false, true, true, false, false}));
    const std::string saved = ReadFile(path);
    const QWebEnginePage* preview = ui->Browser->page();

    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    Options(3);
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(AllRows(), rows);
    EXPECT_EQ(Marks(), marks);
    EXPECT_EQ(SelectedRow(), Window);
    EXPECT_EQ(ui->Edit1->text(), typed);
    EXPECT_EQ(ui->Browser->page(), preview);
    EXPECT_EQ(ReadFile(path), saved);

    ASSERT_TRUE(ui->mUndo->isEnabled());
    Undo();
    EXPECT_EQ(ReadFile(path), Replaced(Page, "Welcome<", "Willkommen<"));
    Undo();
    EXPECT_EQ(ReadFile(path), Page);
    EXPECT_FALSE(ui->mUndo->isEnabled());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// Attribute texts added: the tool tip becomes a row before the heading, the
// two translated texts stay marked on their new rows, and Undo takes them
// back in turn.
TEST_F(KindsTest, kindAdded_keepsTheMarksAndUndoTakesTheAcceptsBack) {
    AcceptOn(Welcome, QStringLiteral("Willkommen"));
    Accept(QStringLiteral("Jeden Tag offen."));
    const std::string saved = ReadFile(path);
    Options(3 | 8);
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(Form1->Doc.TagMask, 11);
    EXPECT_EQ(AllRows(),
              (QStringList{QStringLiteral("Shop"), QStringLiteral("Welcome sign"),
                           QStringLiteral("Willkommen"), QStringLiteral("Jeden Tag offen."),
                           QStringLiteral("A shop window"), QStringLiteral("Closed at night.")}));
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true, true, false, false}));
    EXPECT_EQ(SelectedRow(), 4); // the alternative text stays chosen
    EXPECT_EQ(ui->Item1->text(), QStringLiteral("6 text blocks"));
    EXPECT_EQ(ReadFile(path), saved);

    Undo();
    EXPECT_EQ(ReadFile(path), Replaced(Page, "Welcome<", "Willkommen<"));
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true, false, false, false}));
    Undo();
    EXPECT_EQ(ReadFile(path), Page);
    EXPECT_FALSE(ui->mUndo->isEnabled());
    Command([] { Form1->ui->mRedo->trigger(); });
    EXPECT_EQ(ReadFile(path), Replaced(Page, "Welcome<", "Willkommen<"));

    // The new row takes a translation like any other.
    AcceptOn(1, QStringLiteral("Schild"));
    EXPECT_EQ(ReadFile(path),
              Replaced(Replaced(Page, "Welcome<", "Willkommen<"), "Welcome sign", "Schild"));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// Image alternatives dropped after one was translated: the question comes
// (in the window's language); Cancel keeps everything, the dialog open;
// going on keeps the translation in the page and the other text's mark and
// step, and drops the image's.
TEST_F(KindsTest, kindDropped_asksFirstAndCancelKeepsEverything) {
    AcceptOn(Window, QStringLiteral("Ein Schaufenster"));
    Accept(QStringLiteral("Nachts zu."));
    const std::string saved = ReadFile(path);
    const QStringList rows = AllRows();
    const std::vector<bool> marks = Marks();

    Command([] { Form1->ui->mDeutsch->trigger(); });
    Options(1, QStringLiteral("CancelBtn"));
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(boxText.startsWith(
        QStringLiteral("Mit den nun gew\u00E4hlten Textarten verlieren 1 von Ihnen")))
        << boxText.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Form1->Doc.TagMask, 3);
    EXPECT_EQ(AllRows(), rows);
    EXPECT_EQ(Marks(), marks);
    EXPECT_TRUE(ui->mUndo->isEnabled());
    EXPECT_EQ(ReadFile(path), saved);

    Command([] { Form1->ui->mEnglish->trigger(); });
    Options(1, QStringLiteral("ChangeKindsBtn"));
    EXPECT_EQ(boxes, 2);
    EXPECT_TRUE(boxText.startsWith(
        QStringLiteral("The kinds of text now chosen leave 1 text(s) you changed")))
        << boxText.toStdString();
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(Form1->Doc.TagMask, 1);
    EXPECT_EQ(AllRows(),
              (QStringList{QStringLiteral("Shop"), QStringLiteral("Welcome"),
                           QStringLiteral("Open every day."), QStringLiteral("Nachts zu.")}));
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(ReadFile(path), saved);
    Undo();
    EXPECT_EQ(ReadFile(path), Replaced(Page, "A shop window", "Ein Schaufenster"));
    EXPECT_FALSE(ui->mUndo->isEnabled());

    // Listed again, the image's text reads as the page now holds it, without
    // a mark; dropping it again asks nothing, as it is unchanged.
    Options(3);
    EXPECT_EQ(Rows(), RowCount);
    EXPECT_EQ(Row(Window), QStringLiteral("Ein Schaufenster"));
    EXPECT_FALSE(Marked(Window));
    Options(1);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(Rows(), RowCount - 1);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}

// A changed whole sentence cannot stay in the page as read when sentences
// are turned off (its tags are the page's own bytes): the question counts
// every changed text, Cancel keeps everything, and going on reads the page
// again, which holds every translation, without marks or steps.
TEST_F(KindsTest, changedSentenceDropped_asksThenReadsThePageAgain) {
    const std::string page = "<html><body><p>Open <b>every</b> day.</p>\n"
                             "<p>Closed at night.</p></body></html>\n";
    const QString sentences = WriteFile(QStringLiteral("sentences.html"), page);
    Open(sentences);
    Options(1 | 2 | 32);
    ASSERT_EQ(Rows(), 2);
    ASSERT_TRUE(Form1->Doc.TextItems[0].IsSentence);
    ClickRow(0);
    ui->Edit1->setText(Row(0).replace(QStringLiteral("Open"), QStringLiteral("Offen")));
    Key(Qt::Key_Return);
    Accept(QStringLiteral("Nachts zu."));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    const std::string saved = ReadFile(sentences);
    ASSERT_EQ(saved, Replaced(Replaced(page, "Open", "Offen"), "Closed at night.", "Nachts zu."));
    const QStringList rows = AllRows();

    Options(1 | 2, QStringLiteral("CancelBtn"));
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(boxText.contains(QStringLiteral(" 2 text(s) "))) << boxText.toStdString();
    EXPECT_EQ(AllRows(), rows);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(ui->mUndo->isEnabled());

    Options(1 | 2, QStringLiteral("ChangeKindsBtn"));
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(Form1->Doc.TagMask, 3);
    EXPECT_EQ(AllRows(), (QStringList{QStringLiteral("Offen"), QStringLiteral("every"),
                                      QStringLiteral("day."), QStringLiteral("Nachts zu.")}));
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(ui->mUndo->isEnabled());
    EXPECT_EQ(ReadFile(sentences), saved);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
}
