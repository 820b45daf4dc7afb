// The preview shows where the user is: the chosen row's text is lit up and
// scrolled into view, a click on a text in the page chooses its row, an
// accept changes the text in place, and translated rows are drawn apart.
#include "DocumentWindow.h"

#include "ui/Preview.h"
#include "ui/TextBox.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineScript>

namespace {

// A long page with a style sheet beside it: 120 paragraphs, a link and an
// image with an alternative text near the end.
std::string LongPage() {
    std::string page = "<html><head><link rel=\"stylesheet\" href=\"look.css\"></head><body>\n";
    for (int i = 0; i < 120; ++i)
        page +=
            "<p id=\"p" + std::to_string(i) + "\">Paragraph number " + std::to_string(i) + "</p>\n";
    page += "<p><a id=\"link\" href=\"elsewhere.html\">A link text</a></p>\n"
            "<img id=\"pic\" src=\"pic.png\" alt=\"A picture\" width=\"40\" height=\"30\">\n"
            "<p id=\"last\">The last words</p>\n</body></html>\n";
    return page;
}

class PreviewMarksTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        WriteFile(QStringLiteral("look.css"), "p { margin: 30px 0; color: rgb(4, 5, 6); }\n");
        path = WriteFile(QStringLiteral("long.html"), LongPage());
        Open(path);
        ASSERT_EQ(Rows(), 123); // 120 paragraphs, the link, the picture, the last words
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form1->Previewer->Ready(); }, 30000));
    }

    QJsonObject Json(const QString& script) {
        auto result = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        ui->Browser->page()->runJavaScript(QStringLiteral("JSON.stringify(") + script +
                                               QStringLiteral(")"),
                                           [result, done](const QVariant& value) {
                                               *result = value;
                                               *done = true;
                                           });
        EXPECT_TRUE(QTest::qWaitFor([&] { return *done; }, 30000));
        return QJsonDocument::fromJson(result->toString().toUtf8()).object();
    }

    // Where an element and the mark stand in the view, and the view's size.
    QJsonObject Where(const QString& id) {
        return Json(QStringLiteral(
                        "(() => { const e = document.getElementById('%1').getBoundingClientRect();"
                        " const m = document.querySelector('[data-ravelto-mark]');"
                        " const r = m && m.style.display !== 'none' ? m.getBoundingClientRect()"
                        " : {top: -1, bottom: -1, left: -1, right: -1};"
                        " return {top: e.top, bottom: e.bottom, left: e.left, right: e.right,"
                        " mtop: r.top, mbottom: r.bottom, height: innerHeight}; })()")
                        .arg(id));
    }

    // The mark covers the element, and the element is in view.
    bool MarkedInView(const QString& id) {
        return QTest::qWaitFor(
            [&] {
                const QJsonObject w = Where(id);
                return w[QStringLiteral("top")].toDouble() >= 0 &&
                       w[QStringLiteral("bottom")].toDouble() <=
                           w[QStringLiteral("height")].toDouble() &&
                       w[QStringLiteral("mtop")].toDouble() <=
                           w[QStringLiteral("top")].toDouble() + 1 &&
                       w[QStringLiteral("mbottom")].toDouble() >=
                           w[QStringLiteral("bottom")].toDouble() - 1;
            },
            10000);
    }

    // A click where the element's middle stands in the view.
    void ClickOn(const QString& id) {
        const QJsonObject w = Where(id);
        const QPoint at((static_cast<int>(w[QStringLiteral("left")].toDouble()) +
                         static_cast<int>(w[QStringLiteral("right")].toDouble())) /
                            2,
                        (static_cast<int>(w[QStringLiteral("top")].toDouble()) +
                         static_cast<int>(w[QStringLiteral("bottom")].toDouble())) /
                            2);
        QWidget* target = ui->Browser->focusProxy();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }

    QString path;
};

TEST_F(PreviewMarksTest, theChosenRowIsLitUpAndInView) {
    for (const auto& [row, id] :
         {std::pair{0, QStringLiteral("p0")}, std::pair{60, QStringLiteral("p60")},
          std::pair{122, QStringLiteral("last")}, std::pair{121, QStringLiteral("pic")}}) {
        SCOPED_TRACE(row);
        ClickRow(row);
        EXPECT_TRUE(MarkedInView(id));
    }
    // The page's own style sheet still applies.
    EXPECT_EQ(
        Json(QStringLiteral(
            "{c: getComputedStyle(document.getElementById('p3')).color}"))[QStringLiteral("c")]
            .toString(),
        QStringLiteral("rgb(4, 5, 6)"));
}

TEST_F(PreviewMarksTest, aClickInThePageChoosesItsRow) {
    // Tall enough that the paragraph after the chosen one is in view too.
    Form1->resize(Form1->width(), Form1->height() + 200);
    QApplication::processEvents();
    ClickRow(60);
    ASSERT_TRUE(MarkedInView(QStringLiteral("p60")));
    ClickOn(QStringLiteral("p61"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return SelectedRow() == 61; }, 10000));
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Paragraph number 61"));
    EXPECT_EQ(ui->TextLabel->text(), QStringLiteral("Paragraph number 61"));
    EXPECT_TRUE(ui->Edit1->hasFocus());

    // A link's text is chosen, and the page stays.
    ClickRow(118);
    ASSERT_TRUE(MarkedInView(QStringLiteral("p118")));
    ClickOn(QStringLiteral("link"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return SelectedRow() == 120; }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(ui->Browser->url(), Form1->Previewer->Shown());
    // An image with an alternative text chooses its row.
    ClickRow(10);
    ASSERT_TRUE(MarkedInView(QStringLiteral("p10")));
    Json(QStringLiteral(
        "(() => { document.getElementById('pic').scrollIntoView(); return {}; })()"));
    ClickOn(QStringLiteral("pic"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return SelectedRow() == 121; }, 10000));
}

TEST_F(PreviewMarksTest, anAcceptChangesTheTextInPlace) {
    // A mark of the page as it stands: a reload would lose it.
    Json(QStringLiteral("(() => { window.keep = 'this load'; return {}; })()"));
    ClickRow(5);
    Accept(QStringLiteral("Absatz f\u00FCnf <b>"));
    ASSERT_TRUE(Errors.isEmpty());
    EXPECT_EQ(ReadFile(path), ravelto::SaveToBytes(Form1->Doc));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Json(QStringLiteral(
                       "{t: document.getElementById('p5').textContent}"))[QStringLiteral("t")]
                       .toString() == QStringLiteral("Absatz f\u00FCnf <b>");
        },
        10000));
    EXPECT_EQ(Json(QStringLiteral("{k: window.keep}"))[QStringLiteral("k")].toString(),
              QStringLiteral("this load"));
    EXPECT_TRUE(MarkedInView(QStringLiteral("p6"))); // the next row is lit up
}

TEST_F(PreviewMarksTest, translatedRowsAreDrawnInTheirOwnInk) {
    ClickRow(2);
    Accept(QStringLiteral("Changed"));
    ClickRow(10); // neither row 2 nor row 3 is selected now
    List()->scrollTo(List()->model()->index(2, 0));
    QCoreApplication::processEvents();
    // Of the pixels the row's text darkens, how many lean to green.
    const auto greenish = [&](int row) {
        const QRect rect = List()->visualRect(List()->model()->index(row, 0));
        const QImage image = List()->viewport()->grab(rect).toImage();
        int dark = 0, green = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 20; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.lightness() > 200)
                    continue;
                ++dark;
                green += c.green() > c.red() + 30 && c.green() > c.blue() + 30;
            }
        }
        EXPECT_GT(dark, 10) << row;
        return green * 2 > dark;
    };
    EXPECT_TRUE(greenish(2));
    EXPECT_FALSE(greenish(3));
}

} // namespace
