// The preview lights what the row holds on a page whose title reads like its
// first heading (a PostgreSQL page's header and footer): the title row is
// marked as not shown in the page and lights nothing, each text after it
// lights exactly its own place, and a click on a text chooses its row.
#include "DocumentWindow.h"

#include "settings/options.h"
#include "ui/Preview.h"
#include "ui/RowState.h"
#include "ui/TextBox.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

namespace {

// The page writes a no-break space after a section's number.
const QString Heading = QStringLiteral("2.5.\u00A0Querying a Table");

// A text of the page: the element that holds it and the words it starts with.
struct Place {
    const char* text;     // the row's text, UTF-8
    int occurrence;       // of the rows the page shows with this text, which
    const char* selector; // the element
    const char* words;    // the start of its text node
    bool click;           // a click on it is tried too
};

const Place Places[] = {
    {"2.5.\u00A0Querying a Table", 0, ".navheader th[colspan]", "2.5.", true},
    {"Prev", 0, ".navheader a[accesskey=p]", "Prev", true},
    {"Up", 0, ".navheader a[accesskey=u]", "Up", true},
    {"Chapter\u00A02.\u00A0The", 0, ".navheader th[width='60%']", "Chapter", false},
    {"SQL", 0, ".navheader acronym", "SQL", false},
    {"Language", 0, ".navheader th[width='60%']", "Language", false},
    {"Home", 0, ".navheader a[accesskey=h]", "Home", true},
    {"Next", 0, ".navheader a[accesskey=n]", "Next", true},
    {"2.5.\u00A0Querying a Table", 1, "h2.title", "2.5.", true},
    {"queried", 0, "em.firstterm", "queried", false},
    {"Prev", 1, ".navfooter a[accesskey=p]", "Prev", true},
    {"Up", 1, ".navfooter a[accesskey=u]", "Up", true},
    {"Next", 1, ".navfooter a[accesskey=n]", "Next", true},
    {"2.4.\u00A0Populating a Table With Rows\u00A0", 0, ".navfooter td[valign]", "2.4.", true},
    {"Home", 1, ".navfooter a[accesskey=h]", "Home", true},
};

} // namespace

// Run with the kinds of the start, and with attribute texts (the links'
// titles, which name the same headings) as rows too.
class PreviewShownTest : public DocumentWindow, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        QFile fixture(QString::fromUtf8(RAVELTO_FIXTURES "/tutorial-select.html"));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        const QByteArray bytes = fixture.readAll();
        path = WriteFile(QStringLiteral("tutorial-select.html"),
                         std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        Form1->Doc.TagMask = static_cast<std::uint8_t>(GetParam());
        Open(path);
        ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_GT(Rows(), 20);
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

    // Where the text node of place stands in the view (scrolled there first
    // with scroll) and where the mark stands, or -1s for a mark not shown.
    QJsonObject Where(const Place& place, bool scroll = false) {
        return Json(
            QStringLiteral("(() => { const e = document.querySelector(\"%1\");"
                           " const w = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);"
                           " let n = w.nextNode();"
                           " while (n && !n.data.trim().startsWith('%2')) n = w.nextNode();"
                           " if (%3) e.scrollIntoView({block: 'center'});"
                           " const g = document.createRange(); g.selectNodeContents(n);"
                           " const t = g.getBoundingClientRect();"
                           " const m = document.querySelector('[data-ravelto-mark]');"
                           " const r = m && m.style.display !== 'none' ? m.getBoundingClientRect()"
                           " : {top: -1, bottom: -1, left: -1, right: -1};"
                           " return {top: t.top, bottom: t.bottom, left: t.left, right: t.right,"
                           " mtop: r.top, mbottom: r.bottom, mleft: r.left, mright: r.right}; })()")
                .arg(QString::fromLatin1(place.selector), QString::fromLatin1(place.words),
                     scroll ? QStringLiteral("true") : QStringLiteral("false")));
    }

    // The mark stands exactly over the text.
    bool LitExactly(const Place& place) {
        return QTest::qWaitFor(
            [&] {
                const QJsonObject w = Where(place);
                for (const char* side : {"top", "bottom", "left", "right"}) {
                    const QString s = QString::fromLatin1(side);
                    if (std::abs(w[QLatin1Char('m') + s].toDouble() - w[s].toDouble()) > 1)
                        return false;
                }
                return true;
            },
            5000);
    }

    bool Unlit() {
        return Json(QStringLiteral(
                   "(() => { const m = document.querySelector('[data-ravelto-mark]');"
                   " return {lit: !!m && m.style.display !== 'none'}; })()"))[QStringLiteral("lit")]
                   .toBool() == false;
    }

    // The row of place: of the rows the page shows with its text, the one it
    // names.
    int RowOf(const Place& place) const {
        int seen = 0;
        for (int r = 0; r < Rows(); ++r) {
            if (Form1->NotShown[static_cast<std::size_t>(r)] ||
                Row(r) != QString::fromUtf8(place.text))
                continue;
            if (seen++ == place.occurrence)
                return r;
        }
        return -1;
    }

    QString ToolTip(int row) const {
        return List()->model()->index(row, 0).data(Qt::ToolTipRole).toString();
    }

    QString path;
};

TEST_P(PreviewShownTest, theTitleRowIsNotShownAndLightsNothing) {
    ASSERT_EQ(Row(0), Heading);
    ASSERT_EQ(Form1->NotShown.size(), static_cast<std::size_t>(Rows()));
    EXPECT_TRUE(Form1->NotShown[0]);
    EXPECT_EQ(ToolTip(0), QStringLiteral("Not shown in the page"));
    // Every row the page does not show is the title or an attribute's.
    for (int r = 1; r < Rows(); ++r) {
        const auto& item = Form1->Doc.TextItems[static_cast<std::size_t>(r)];
        EXPECT_EQ(Form1->NotShown[static_cast<std::size_t>(r)], item.IsAttribute) << r;
        EXPECT_EQ(ToolTip(r).isEmpty(), !item.IsAttribute) << r;
    }
    ClickRow(RowOf(Places[1])); // Prev: the mark stands somewhere
    ASSERT_TRUE(LitExactly(Places[1]));
    ClickRow(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Unlit(); }, 5000));
    EXPECT_EQ(ui->Edit1->text(), Heading);

    // The row says so after its text, in an ink of its own (drawn here with
    // the list in one column, the text now only).
    ui->mSecondColumn->trigger();
    ASSERT_FALSE(ui->mSecondColumn->isChecked());
    QImage row(600, TextBoxRowHeight, QImage::Format_ARGB32);
    const auto draw = [&](int r) {
        row.fill(Qt::white);
        QPainter painter(&row);
        painter.setFont(List()->font());
        painter.setBrush(Qt::white);
        painter.setPen(Qt::black);
        Form1->TextBoxDrawItem(&painter, r, row.rect());
    };
    const auto greyAfter = [&](int x0) {
        int grey = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = x0; x < row.width(); ++x) {
                const QColor c = row.pixelColor(x, y);
                grey += c.lightness() < 200 && c.lightness() > 60;
            }
        return grey;
    };
    const int textEnd = 18 + List()->fontMetrics().horizontalAdvance(Heading) + 2;
    draw(0);
    EXPECT_GT(greyAfter(textEnd), 20);
    draw(RowOf(Places[0]));
    EXPECT_EQ(greyAfter(textEnd), 0);
    // With two columns the note follows the text now, in the second one.
    ui->mSecondColumn->trigger();
    // The text now stands after the state column.
    const int nowEnd = static_cast<TTextBox*>(List())->FirstColumnWidth() + RowStateWidth + 4 +
                       List()->fontMetrics().horizontalAdvance(Heading) + 2;
    draw(0);
    EXPECT_GT(greyAfter(nowEnd), 20);
    draw(RowOf(Places[0]));
    EXPECT_EQ(greyAfter(nowEnd), 0);
}

TEST_P(PreviewShownTest, eachRowLightsExactlyItsText) {
    for (const Place& place : Places) {
        SCOPED_TRACE(place.selector);
        const int row = RowOf(place);
        ASSERT_GE(row, 1);
        ClickRow(row);
        EXPECT_TRUE(LitExactly(place));
    }
}

TEST_P(PreviewShownTest, aClickOnATextChoosesItsRow) {
    for (const Place& place : Places) {
        if (!place.click)
            continue;
        SCOPED_TRACE(place.selector);
        const int row = RowOf(place);
        ClickRow(row == 1 ? 2 : 1); // some other row
        ASSERT_NE(SelectedRow(), row);
        const QJsonObject w = Where(place, true);
        const QPoint at(
            static_cast<int>(
                (w[QStringLiteral("left")].toDouble() + w[QStringLiteral("right")].toDouble()) / 2),
            static_cast<int>(
                (w[QStringLiteral("top")].toDouble() + w[QStringLiteral("bottom")].toDouble()) /
                2));
        QTest::mouseClick(ui->Browser->focusProxy(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return SelectedRow() == row; }, 5000))
            << "chose " << SelectedRow() << " instead of " << row;
    }
    EXPECT_EQ(ui->Browser->url(), Form1->Previewer->Shown());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PreviewShownTest, ::testing::Values(3, 3 | 8));
