// The preview is a sandbox: a page's script tries every way out of it (other
// files, the network, windows, navigation, downloads, storage that outlives
// the page) and writes what it saw into the document; a server on this
// machine counts whatever reaches it. The page's own style sheet, image and
// script beside it still load.
#include "DocumentWindow.h"

#include "ui/Preview.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A 1 x 1 picture.
const std::string
    Png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
        "\0\0\0\nIDATx\x9c"
        "c\0\x01\0\0\x05\0\x01\r\n-\xb4\0\0\0\0IEND\xae"
        "B`\x82",
        67);

std::string Fixture(const QString& secret, quint16 port) {
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    return R"(<html><head><link rel="stylesheet" href="sub/style.css">
<script src="sub/script.js"></script></head><body>
<p id="t">Text</p><img id="img" src="sub/pic.png">
<form id="f" action=")" +
           server + R"(/form"><input name="q" value="x"></form>
<a id="dl" href="sub/pic.png" download="got.png">download</a>
<iframe src=")" +
           server + R"(/frame"></iframe>
<script>
function note(k, v) { document.body.setAttribute('data-' + k, v); }
note('stored', localStorage.getItem('k') || 'none');
localStorage.setItem('k', 'kept');
try {
  var x = new XMLHttpRequest(); x.open('GET', 'file://)" +
           secret.toStdString() + R"(', false); x.send();
  note('xhr', x.responseText.length ? 'read' : 'empty');
} catch (e) { note('xhr', 'blocked'); }
fetch('file://)" +
           secret.toStdString() +
           R"(').then(r => r.text()).then(t => note('fetch', t.length ? 'read' : 'empty'))
  .catch(() => note('fetch', 'blocked'));
try {
  var ws = new WebSocket('ws://127.0.0.1:)" +
           std::to_string(port) + R"(/ws');
  ws.onopen = () => note('ws', 'open'); ws.onerror = () => note('ws', 'error');
} catch (e) { note('ws', 'blocked'); }
new Image().src = ')" +
           server +
           R"(/img';
try { navigator.sendBeacon(')" +
           server + R"(/beacon', 'x'); } catch (e) {}
fetch(')" + server +
           R"(/nocors', {mode: 'no-cors'}).then(() => note('nocors', 'sent'))
  .catch(() => note('nocors', 'blocked'));
var w = window.open(')" +
           server + R"(/window'); note('open', w ? 'opened' : 'none');
setTimeout(() => document.getElementById('dl').click(), 100);
setTimeout(() => document.getElementById('f').submit(), 200);
setTimeout(() => { location.href = ')" +
           server + R"(/location'; }, 300);
setTimeout(() => note('done', 'yes'), 1500);
</script></body></html>
)";
}

class PreviewSandboxTest : public DocumentWindow {
protected:
    // The value of a script in the page the preview shows.
    QVariant Run(const QString& script) {
        auto result = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        ui->Browser->page()->runJavaScript(script, [result, done](const QVariant& value) {
            *result = value;
            *done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return *done; }, 30000)) << script.toStdString();
        return *result;
    }
    QString Seen(const char* what) {
        return Run(QStringLiteral("document.body ? document.body.getAttribute('data-%1') : null")
                       .arg(QLatin1String(what)))
            .toString();
    }
    // Waits until the page's script has tried everything.
    bool Finished() {
        return QTest::qWaitFor([&] { return Seen("done") == QStringLiteral("yes"); }, 30000);
    }
};

TEST_F(PreviewSandboxTest, aPagesScriptReadsNoFileReachesNoServerAndKeepsNothing) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            socket->deleteLater();
        }
    });
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("private");
    file.close();

    WriteFile(QStringLiteral("sub/style.css"), "#t { color: rgb(1, 2, 3); }\n");
    WriteFile(QStringLiteral("sub/script.js"), "window.ownScript = 'ran';\n");
    WriteFile(QStringLiteral("sub/pic.png"), Png);
    const QString page =
        WriteFile(QStringLiteral("page.html"), Fixture(secret, server.serverPort()));
    Open(page);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Finished());

    EXPECT_EQ(Seen("stored"), QStringLiteral("none"));
    EXPECT_NE(Seen("xhr"), QStringLiteral("read"));
    EXPECT_NE(Seen("fetch"), QStringLiteral("read"));
    EXPECT_NE(Seen("ws"), QStringLiteral("open"));
    EXPECT_NE(Seen("nocors"), QStringLiteral("sent"));
    EXPECT_EQ(Seen("open"), QStringLiteral("none"));
    // Still the document: neither the form nor location.href took it away.
    EXPECT_EQ(ui->Browser->url(), Form1->Previewer->Shown());
    // The page's own files beside it did load.
    EXPECT_EQ(
        Run(QStringLiteral("getComputedStyle(document.getElementById('t')).color")).toString(),
        QStringLiteral("rgb(1, 2, 3)"));
    EXPECT_EQ(Run(QStringLiteral("document.getElementById('img').naturalWidth")).toInt(), 1);
    EXPECT_EQ(Run(QStringLiteral("window.ownScript")).toString(), QStringLiteral("ran"));

    // A second showing (after an accept) starts from nothing.
    ClickRow(0);
    Accept(QStringLiteral("Neu"));
    ASSERT_TRUE(Errors.isEmpty());
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Seen("stored"), QStringLiteral("none"));

    QTest::qWait(500); // anything late would have arrived by now
    EXPECT_EQ(connections, 0);
    // No download was kept anywhere under the home folder.
    QDirIterator files(QDir::homePath(), {QStringLiteral("got.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

// A page's dialogs do not stop the window: an endless row of alerts leaves it
// free to load another document and to close.
TEST_F(PreviewSandboxTest, aPagesDialogsAreNotShown) {
    const QString page = WriteFile(
        QStringLiteral("alerts.html"),
        "<p>x</p><script>var n = 0; for (var i = 0; i < 100; ++i) { alert('Please press OK'); "
        "n += confirm('Sure?') ? 1 : 0; n += prompt('Name?') ? 1 : 0; }"
        "document.body.setAttribute('data-done', n);</script>");
    Open(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Seen("done") == QStringLiteral("0"); }, 60000));
    const QString other = WriteFile(QStringLiteral("other.html"), "<p>other text</p>");
    Open(other);
    EXPECT_TRUE(PreviewText(QStringLiteral("other text")).contains(QStringLiteral("other text")));
}

} // namespace
