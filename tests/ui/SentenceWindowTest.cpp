// A sentence in the main window: its row drawn with marks, the edit field's
// tooltip and tag key, and Enter that writes nothing while the tags are
// wrong.
#include "DocumentWindow.h"

#include "engine/TextItem.h"
#include "ui/Preview.h"
#include "ui/TagMarks.h"
#include "ui/TextBox.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QWebEngineScript>

namespace {

int GreyPixels(const QImage& image, const QRect& box) {
    int grey = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixelColor(x, y) == MarkFill || image.pixelColor(x, y) == MarkEdge)
                ++grey;
    return grey;
}

const std::string Page = "<html><body>\n"
                         "<p>Use it now.</p>\n"
                         "<p>Plain &lt;c1&gt; text.</p>\n"
                         "</body></html>\n";

} // namespace

// The page's first text made a sentence as the scanner makes one with
// whole sentences: its text holds the tags, the text as loaded too.
class SentenceWindowTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        path = WriteFile(QStringLiteral("use.html"), Page);
        Open(path);
        ASSERT_EQ(Rows(), 2);
        ravelto::Document& doc = Form1->Doc;
        Form1->TextBoxModel->BeginChange();
        doc.TextItems[0].IsSentence = true;
        doc.KeepLoaded(doc.TextItems[0], Sentence);
        doc.SetText(0, Sentence);
        Form1->TextBoxModel->EndChange();
    }

    QLabel* Note() const { return Form1->findChild<QLabel*>(QStringLiteral("TagFaultNote")); }
    bool FaultShown() const { return Note() != nullptr && Note()->isVisible(); }

    const std::string Sentence = "Use <c1>it</c1> now.";
    QString path;
};

TEST_F(SentenceWindowTest, aSentenceRowIsDrawnWithMarks_aPlainRowWithItsTextAsTyped) {
    QTest::qWait(50); // the list lays its rows out from the event loop
    const QImage image = List()->viewport()->grab().toImage();
    const QRect sentence = List()->visualRect(List()->model()->index(0, 0));
    const QRect plain = List()->visualRect(List()->model()->index(1, 0));
    EXPECT_GT(GreyPixels(image, sentence), 30);
    EXPECT_EQ(GreyPixels(image, plain), 0); // "<c1>" of a plain text is text
}

TEST_F(SentenceWindowTest, wrongTags_enterWritesNothing_theFieldKeepsTheTextAndShowsTheFault) {
    ClickRow(0);
    EXPECT_EQ(ui->Edit1->text(), QString::fromStdString(Sentence));
    EXPECT_TRUE(ui->Edit1->toolTip().contains(QStringLiteral("Ctrl+T")));
    struct Case {
        const char* typed;
        const char* fault;
    } cases[] = {
        {"Nimm es jetzt.", "<c1> is missing"},
        {"Nimm <c1>es</c1><c1> jetzt.", "<c1> stands twice"},
        {"Nimm </c1>es<c1> jetzt.", "</c1> closes before <c1> opens"},
        {"Nimm <c1>es</c1> <b2>jetzt.", "<b2> is not in the original"},
        {"Nimm <c1>es</c1> < jetzt.",
         "the < at character 18 begins no tag (a < of the text is written &lt;)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Accept(QString::fromUtf8(c.typed));
        EXPECT_EQ(ReadFile(path), Page);
        EXPECT_EQ(ui->Edit1->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(SelectedRow(), 0);
        EXPECT_EQ(Form1->Doc.TextItems[0].Text, Sentence);
        ASSERT_TRUE(FaultShown());
        EXPECT_EQ(Note()->text().toStdString(), c.fault);
        EXPECT_TRUE(Errors.isEmpty());
    }
    // Typing takes the fault away; the tag key puts the missing tags in.
    ui->Edit1->setText(QStringLiteral("Nimm es jetzt."));
    EXPECT_FALSE(FaultShown());
    ui->Edit1->setCursorPosition(5);
    Key(Qt::Key_T, Qt::ControlModifier);
    ui->Edit1->setCursorPosition(11);
    Key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Nimm <c1>es</c1> jetzt."));

    // In German the fault is said in German.
    Command([] { Form1->mDeutschClick(); });
    ui->Edit1->setText(QStringLiteral("Nimm es jetzt."));
    Key(Qt::Key_Return);
    ASSERT_TRUE(FaultShown());
    EXPECT_EQ(Note()->text(), QStringLiteral("<c1> fehlt"));
    EXPECT_TRUE(ui->Edit1->toolTip().contains(QStringLiteral("Strg+T")));
    EXPECT_EQ(ReadFile(path), Page);
}

// A plain row is no sentence: its "<c1>" is text, Enter saves it as today.
TEST_F(SentenceWindowTest, aPlainRowWithATagLikeText_savesAsToday) {
    ClickRow(1);
    EXPECT_TRUE(ui->Edit1->toolTip().isEmpty());
    Accept(QStringLiteral("Nur <c1> Text."));
    EXPECT_FALSE(FaultShown());
    EXPECT_NE(ReadFile(path), Page);
    EXPECT_EQ(Form1->Doc.TextItems[1].Text, "Nur <c1> Text.");
}

namespace {

const std::string LinkedPage =
    "<html><body>\n"
    "<p id=\"s\">Use <code id=\"c\">it</code> <a id=\"a\" href=\"x.html\">now</a>.</p>\n"
    "<p id=\"t\">Next one.</p>\n"
    "</body></html>\n";

} // namespace

// The preview of a sentence that runs across a code and a link element.
class SentencePreviewTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        path = WriteFile(QStringLiteral("linked.html"), LinkedPage);
        Open(path);
        ASSERT_EQ(Rows(), 5); // "Use", "it", "now", "." and "Next one."
        ravelto::Document& doc = Form1->Doc;
        const std::string sentence = "Use <c1>it</c1> <a2>now</a2>.";
        Form1->TextBoxModel->BeginChange();
        doc.SetText(0, sentence);
        doc.TextItems[0].IsSentence = true;
        Form1->TextBoxModel->EndChange();
        Command([] { Form1->Preview(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form1->Previewer->Ready(); }, 30000));
    }

    // The value of script, run in the page's world or in the preview's own.
    QJsonObject Json(const QString& script, quint32 world = QWebEngineScript::MainWorld) {
        auto result = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        ui->Browser->page()->runJavaScript(QStringLiteral("JSON.stringify(") + script +
                                               QStringLiteral(")"),
                                           world, [result, done](const QVariant& value) {
                                               *result = value;
                                               *done = true;
                                           });
        EXPECT_TRUE(QTest::qWaitFor([&] { return *done; }, 30000));
        return QJsonDocument::fromJson(result->toString().toUtf8()).object();
    }

    // Where the element with id stands, and the mark.
    QJsonObject Where(const QString& id) {
        return Json(QStringLiteral(
                        "(() => { const e = document.getElementById('%1').getBoundingClientRect();"
                        " const m = document.querySelector('[data-ravelto-mark]');"
                        " const r = m && m.style.display !== 'none' ? m.getBoundingClientRect()"
                        " : {left: -1, right: -1, top: -1, bottom: -1};"
                        " return {left: e.left, right: e.right, top: e.top, bottom: e.bottom,"
                        " mleft: r.left, mright: r.right, mtop: r.top, mbottom: r.bottom}; })()")
                        .arg(id));
    }

    void ClickOn(const QString& id) {
        const QJsonObject w = Where(id);
        const QPoint at(
            static_cast<int>(
                (w[QStringLiteral("left")].toDouble() + w[QStringLiteral("right")].toDouble()) / 2),
            static_cast<int>(
                (w[QStringLiteral("top")].toDouble() + w[QStringLiteral("bottom")].toDouble()) /
                2));
        QTest::mouseClick(ui->Browser->focusProxy(), Qt::LeftButton, {}, at);
    }

    QString path;
};

TEST_F(SentencePreviewTest, theWholeSentenceIsLitUp_aClickAnywhereInItChoosesItsRow) {
    // Its four text nodes ("Use ", "it", "now", ".") are one item.
    EXPECT_EQ(Json(QStringLiteral("{n: __ravelto.found[0].nodes.length}"),
                   QWebEngineScript::ApplicationWorld)[QStringLiteral("n")]
                  .toInt(),
              4);
    ClickRow(0);
    // The mark runs from the sentence's first word past the link.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QJsonObject s = Where(QStringLiteral("s"));
            const QJsonObject a = Where(QStringLiteral("a"));
            return s[QStringLiteral("mleft")].toDouble() <=
                       s[QStringLiteral("left")].toDouble() + 1 &&
                   s[QStringLiteral("mright")].toDouble() >=
                       a[QStringLiteral("right")].toDouble() &&
                   s[QStringLiteral("mtop")].toDouble() <= s[QStringLiteral("top")].toDouble() + 1;
        },
        10000));
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("c")}) {
        SCOPED_TRACE(id.toStdString());
        ClickRow(4);
        ASSERT_EQ(SelectedRow(), 4);
        ClickOn(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return SelectedRow() == 0; }, 10000));
    }
    // The link led nowhere.
    QTest::qWait(300);
    EXPECT_EQ(ui->Browser->url(), Form1->Previewer->Shown());
}

namespace {

// A cut-down copy of PostgreSQL's tutorial page on queries.
const std::string TutorialPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"><html "
    "xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta http-equiv=\"Content-Type\" "
    "content=\"text/html; charset=UTF-8\" /><title>2.5. Querying a Table</title></head><body>"
    "<div class=\"sect1\" id=\"TUTORIAL-SELECT\"><h2 class=\"title\">2.5. Querying a "
    "Table</h2><p>\n"
    "    <a id=\"id-1.4.4.6.2.1\" class=\"indexterm\"></a>\n"
    "    To retrieve data from a table, the table is\n"
    "    <em class=\"firstterm\">queried</em>.  An <acronym class=\"acronym\">SQL</acronym>\n"
    "    <code class=\"command\">SELECT</code> statement is used to do this.\n"
    "</p><pre class=\"programlisting\">\n"
    "SELECT * FROM weather;\n"
    "</pre></div></body></html>\n";

const char* const Queried =
    "To retrieve data from a table, the table is <i1>queried</i1>. An "
    "<acronym2>SQL</acronym2> <c3>SELECT</c3> statement is used to do this.";

} // namespace

// The page opened with whole sentences: the sentence with "queried" is one
// row, a translation with a tag missing is refused, one with its tags moved
// is written with the tags' own bytes.
class WholeSentencesPageTest : public DocumentWindow {};

TEST_F(WholeSentencesPageTest, sentenceRow_refusesWrongTags_writesMovedOnesWithTheirBytes) {
    Form1->Doc.TagMask = 3 | 32;
    // Wide enough that both columns reach the sentence's first tag.
    Form1->resize(1200, Form1->height());
    const QString path = WriteFile(QStringLiteral("tutorial-select.html"), TutorialPage);
    Open(path);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    int row = -1;
    for (int k = 0; k < Rows(); ++k)
        if (Row(k).contains(QStringLiteral("queried")))
            row = k;
    ASSERT_GE(row, 0);
    EXPECT_EQ(Row(row), QString::fromUtf8(Queried));
    EXPECT_TRUE(Form1->Doc.TextItems[static_cast<std::size_t>(row)].IsSentence);
    ClickRow(row);
    EXPECT_EQ(ui->Edit1->text(), QString::fromUtf8(Queried));
    QTest::qWait(50);
    const QImage image = List()->viewport()->grab().toImage();
    EXPECT_GT(GreyPixels(image, List()->visualRect(List()->model()->index(row, 0))), 50);

    // "abgefragt" at the end, without its tags: nothing is written.
    const QString untagged =
        QStringLiteral("Um Daten aus einer Tabelle zu holen, wird die Tabelle mit einer "
                       "<acronym2>SQL</acronym2>-Anweisung <c3>SELECT</c3> abgefragt.");
    Accept(untagged);
    EXPECT_EQ(ReadFile(path), TutorialPage);
    EXPECT_EQ(ui->Edit1->text(), untagged);
    QLabel* note = Form1->findChild<QLabel*>(QStringLiteral("TagFaultNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("<i1> is missing"));
    EXPECT_EQ(SelectedRow(), row);

    // The tag key puts "<i1>" before the word, then "</i1>" after it.
    ui->Edit1->setCursorPosition(static_cast<int>(untagged.indexOf(QStringLiteral("abgefragt"))));
    Key(Qt::Key_T, Qt::ControlModifier);
    ui->Edit1->setCursorPosition(static_cast<int>(ui->Edit1->text().size()) - 1);
    Key(Qt::Key_T, Qt::ControlModifier);
    const QString tagged =
        QStringLiteral("Um Daten aus einer Tabelle zu holen, wird die Tabelle mit einer "
                       "<acronym2>SQL</acronym2>-Anweisung <c3>SELECT</c3> <i1>abgefragt</i1>.");
    ASSERT_EQ(ui->Edit1->text(), tagged);
    Key(Qt::Key_Return);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(note->isVisible());
    const std::string written = ReadFile(path);
    EXPECT_NE(written.find("wird die Tabelle mit einer <acronym class=\"acronym\">SQL</acronym>"
                           "-Anweisung <code class=\"command\">SELECT</code> <em "
                           "class=\"firstterm\">abgefragt</em>."),
              std::string::npos)
        << written;
    EXPECT_EQ(Form1->Doc.TextItems[static_cast<std::size_t>(row)].Text, tagged.toStdString());
    EXPECT_EQ(SelectedRow(), row + 1);
    // The preview shows the translation, the word in its element.
    const QString shown = PreviewText(QStringLiteral("abgefragt"));
    EXPECT_TRUE(shown.contains(QStringLiteral("SQL-Anweisung SELECT abgefragt.")))
        << shown.toStdString();
}
