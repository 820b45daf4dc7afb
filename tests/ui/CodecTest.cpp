// Texts between the document's bytes and the window, and the file-open
// dialog's filter.
#include "ui/Codec.h"
#include "engine/Charset.h"
#include "ui/OpenDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using ravelto::DecodeText;
using ravelto::EncodeText;
using ravelto::Encoding;

// Each byte is decoded on its own, so a failure names the exact value. The way back must give the
// same byte, which also covers values that stand for no printable character.
TEST(Codec, windows1252_everyByteDecodesAndEncodesBack) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const QString text = DecodeText(byte, Encoding::Windows1252);
        // A byte that was dropped or turned into two characters stops the test here, before the
        // comparison of the way back.
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_EQ(EncodeText(text, Encoding::Windows1252), byte) << b;
    }
}

TEST(Codec, windows1252_decodesTheHighBlockAsItsCharacters) {
    struct Case {
        unsigned char byte;
        char16_t character;
    };
    // Windows-1252 assigns no character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D; they are expected as
    // the control character of the same number, so no byte is lost. 0x80 moves to U+20AC, while
    // 0xE4, 0xDF and 0x41 keep their number.
    const Case cases[] = {{0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8A, u'\u0160'},
                          {0x8D, u'\u008D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'},
                          {0x93, u'\u201C'}, {0x9D, u'\u009D'}, {0x9F, u'\u0178'},
                          {0xE4, u'\u00E4'}, {0xDF, u'\u00DF'}, {0x41, u'A'}};
    for (const Case& c : cases) {
        const QString text =
            DecodeText(std::string(1, static_cast<char>(c.byte)), Encoding::Windows1252);
        // The cast prints the byte as a number; an unsigned char would be streamed as a raw
        // character.
        EXPECT_EQ(text, QString(QChar(c.character))) << int(c.byte);
    }
}

TEST(Codec, charactersOutsideTheEncodingBecomeNumericReferences) {
    struct Case {
        QString typed;
        std::string windows1252;
    };
    // References are decimal: U+0141 becomes &#321;, while U+00F3 exists in the encoding and stays
    // the single byte F3. The literal is split after \xF3 because the following d would be read as
    // another hex digit. U+0080 can't become byte 80, which would read back as the euro sign.
    // U+1F600 is two UTF-16 units but must give one reference, 128512.
    const Case cases[] = {
        {QStringLiteral("\u0141\u00F3d\u017A"), "&#321;\xF3"
                                                "d&#378;"},
        {QStringLiteral("M\u00FCller \u20AC"), "M\xFCller \x80"},
        {QStringLiteral("\u0080"), "&#128;"}, // a control character Windows-1252 puts elsewhere
        {QString::fromUcs4(U"\U0001F600 ok"), "&#128512; ok"},
        {QString(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeText(c.typed, Encoding::Windows1252), c.windows1252)
            << c.typed.toStdString();
}

TEST(Codec, utf8_holdsEveryCharacter) {
    const QString typed = QString::fromUcs4(U"\u00C4\u00DF \u0141 \U0001F600");
    const std::string bytes = EncodeText(typed, Encoding::Utf8);
    // The last character is a surrogate pair in the QString and must come out as one four-byte
    // sequence, not as two separately encoded halves.
    EXPECT_EQ(bytes, "\xC3\x84\xC3\x9F \xC5\x81 \xF0\x9F\x98\x80");
    EXPECT_EQ(DecodeText(bytes, Encoding::Utf8), typed);
}

// A page in a legacy character set: its bytes show as their characters,
// a byte that is not valid in it as U+FFFD, and what is typed comes back in
// its bytes, with a reference for what it lacks.
TEST(Codec, legacyCharacterSets_showAndTakeTheirCharacters) {
    const ravelto::Charset* koi8 = ravelto::CharsetNamed("koi8-r");
    const ravelto::Charset* sjis = ravelto::CharsetNamed("shift_jis");
    // Both lookups return pointers that are dereferenced next, so an unknown name has to end the
    // test here.
    ASSERT_TRUE(koi8 && sjis);
    const Encoding koi8r = Encoding::Of(*koi8);
    const Encoding shiftJis = Encoding::Of(*sjis);
    EXPECT_EQ(DecodeText("\xED\xC9\xD2", koi8r), QStringLiteral("\u041C\u0438\u0440"));
    // KOI8-R has no U+00FC, so it is written as the reference 252, while the Cyrillic letters and
    // the space take one byte each.
    EXPECT_EQ(EncodeText(QStringLiteral("\u041C\u0438\u0440 \u00FC"), koi8r),
              "\xED\xC9\xD2 &#252;");
    EXPECT_EQ(DecodeText("\x93\xFA\x96\x7B", shiftJis), QStringLiteral("\u65E5\u672C"));
    EXPECT_EQ(EncodeText(QStringLiteral("\u65E5\u672C"), shiftJis), "\x93\xFA\x96\x7B");
    EXPECT_EQ(DecodeText("a\x81", shiftJis), QStringLiteral("a\uFFFD")); // a lead byte cut off
}

TEST(Codec, pathsRoundTrip) {
    const QString path = QStringLiteral("/tmp/Gr\u00FC\u00DFe & Co/a.html");
    // Paths are encoded as UTF-8, with the space and the ampersand left as they are. The literal
    // is split because the e after \x9F would count as a hex digit.
    EXPECT_EQ(ravelto::EncodePath(path), "/tmp/Gr\xC3\xBC\xC3\x9F"
                                         "e & Co/a.html");
    EXPECT_EQ(ravelto::DecodePath(ravelto::EncodePath(path)), path);
}

TEST(Codec, formatCountPutsTheNumberIn) {
    EXPECT_EQ(ravelto::FormatCount(QStringLiteral("%d words"), 42), QStringLiteral("42 words"));
    EXPECT_EQ(ravelto::FormatCount(QStringLiteral("%d Textbl\u00F6cke"), 0),
              QStringLiteral("0 Textbl\u00F6cke"));
}

// The filter in Qt's form matches .html and .htm in any letter case, and nothing else.
TEST(OpenDialogFilter, matchesHtmlInAnyLetterCase) {
    TOpenDialog dialog;
    dialog.Filter = QStringLiteral("HTML-Files|*.HTML;*.HTM");
    const QString filter = dialog.QtFilter();
    ASSERT_TRUE(filter.startsWith(QStringLiteral("HTML-Files (")));
    const qsizetype open = filter.indexOf(QLatin1Char('('));
    // Cuts out what stands between the brackets: "HTML-Files (*.a *.b)" has 20 characters with the
    // bracket at 11, so 7 characters are taken from position 12.
    const QStringList patterns =
        filter.mid(open + 1, filter.size() - open - 2).split(QLatin1Char(' '));
    ASSERT_EQ(patterns.size(), 2);
    auto matches = [&](const QString& name) {
        for (const QString& p : patterns) {
            // The expression is built without a case-insensitive option, so the patterns
            // themselves must accept both letter cases. The converted wildcard is anchored to the
            // whole name, which is why a.html.bak fails.
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p));
            if (re.match(name).hasMatch())
                return true;
        }
        return false;
    };
    for (const char* name : {"a.html", "a.HTML", "b.Htm", "index.hTmL", "x.htm"})
        EXPECT_TRUE(matches(QString::fromLatin1(name))) << name;
    for (const char* name : {"a.txt", "a.html.bak", "a.xhtml5", "htm"})
        EXPECT_FALSE(matches(QString::fromLatin1(name))) << name;
}

TEST(OpenDialog, answerSeamSetsTheNameOrCancels) {
    TOpenDialog dialog;
    dialog.FileName = QStringLiteral("/old/page.htm");
    QString offered;
    // Answer stands in for the dialog: it receives the current FileName, and an empty result
    // counts as cancelling, which leaves FileName unchanged.
    dialog.Answer = [&](const QString& start) {
        offered = start;
        return QString();
    };
    EXPECT_FALSE(dialog.Execute(nullptr));
    EXPECT_EQ(offered, QStringLiteral("/old/page.htm"));
    EXPECT_EQ(dialog.FileName, QStringLiteral("/old/page.htm"));
    dialog.Answer = [](const QString&) { return QStringLiteral("/new/typed-but-missing.html"); };
    EXPECT_TRUE(dialog.Execute(nullptr));
    EXPECT_EQ(dialog.FileName, QStringLiteral("/new/typed-but-missing.html"));
}

// The real dialog: it starts at the current name, lists .html and .htm files
// in any letter case and nothing else, and takes a typed name that does not
// exist.
TEST(OpenDialog, realDialogListsHtmlFilesAndTakesATypedName) {
    QTemporaryDir dir;
    for (const char* name : {"a.html", "B.HTM", "c.Html", "d.txt", "e.htm.bak"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TOpenDialog dialog;
    dialog.Filter = QStringLiteral("HTML-Files|*.HTML;*.HTM");
    dialog.FileName = dir.filePath(QStringLiteral("a.html"));
    QStringList listed;
    QString startDir;
    // Execute blocks in the dialog's own event loop, so this has to be queued before the call and
    // runs inside that loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        startDir = box->directory().absolutePath();
        auto* model = box->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // Rows are counted in the file system model first, because it fills while the dialog is
        // already showing. The wait ends at three rows, the number of matching files.
        const QModelIndex root = model->index(dir.path());
        (void)QTest::qWaitFor([&] { return model->rowCount(root) >= 3; }, 5000);
        QTest::qWait(200); // the directory is read in the background
        // The names listView and fileNameEdit belong to Qt's own widget dialog; a native platform
        // dialog has no such children.
        auto* proxyView = box->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(proxyView, nullptr);
        // The names are read through the view's own model and root, so the list holds what the
        // dialog presents rather than what the folder contains.
        const QModelIndex shownRoot = proxyView->rootIndex();
        for (int r = 0; r < proxyView->model()->rowCount(shownRoot); ++r)
            listed << proxyView->model()->index(r, 0, shownRoot).data().toString();
        auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("new page.html"));
        // Return accepts the dialog and so lets Execute come back. The bare name is resolved
        // against the dialog's folder.
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(dialog.Execute(nullptr));
    EXPECT_EQ(startDir, dir.path());
    // The view's order isn't under test. Ignoring case puts B.HTM between the other two; a
    // case-sensitive sort would put it first.
    listed.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("a.html"), QStringLiteral("B.HTM"),
                                   QStringLiteral("c.Html")}));
    EXPECT_EQ(dialog.FileName, dir.filePath(QStringLiteral("new page.html")));
}
