// The preview is a sandbox: a page's script tries every way out of it (other
// files, the network, windows, dialogs, navigation, downloads, storage that
// outlives the page, messages to the window) and writes what it saw into the
// document; a server on this machine counts whatever reaches it. The page's
// own files beside it still load.
#include "DocumentWindow.h"

#include "ui/Preview.h"

#include <QBuffer>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWindow>
#include <set>

namespace {

// A 1 x 1 picture.
const std::string
    Png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
        "\0\0\0\nIDATx\x9c"
        "c\0\x01\0\0\x05\0\x01\r\n-\xb4\0\0\0\0IEND\xae"
        "B`\x82",
        67);

// Builds the hostile page by splicing the secret's path and the server's port between raw string
// pieces. Each attempt writes its outcome to a data- attribute of the body through note, so an
// attempt that never settles leaves its attribute absent. The timers are staggered: download at
// 100 ms, form at 200 ms, location at 300 ms, and done at 1500 ms leaves the last of them time to
// act.
std::string Fixture(const QString& secret, quint16 port) {
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    // The stored note reads localStorage before 'kept' is written, so the first showing must read
    // 'none'. Only a later showing that shared the storage could read 'kept'.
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

// Adds to the window fixture the way back out of the page: Run evaluates a script, Seen reads one
// recorded outcome through it, and Finished polls Seen for the last one.
class PreviewSandboxTest : public DocumentWindow {
protected:
    // The value of a script in the page the preview shows.
    QVariant Run(const QString& script) {
        // Shared with the callback rather than captured by reference: if the wait below times out,
        // the answer may still arrive after this method has returned, and must not write to dead
        // locals.
        auto result = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        // The call only queues the script and the answer comes through the event loop. It runs in
        // the page's own script world, which is why callers can read window.ownScript or set
        // window.attempt.
        ui->Browser->page()->runJavaScript(script, [result, done](const QVariant& value) {
            *result = value;
            *done = true;
        });
        // Waiting keeps the event loop turning so the answer can be delivered. A timeout records a
        // failure but does not stop the test; the caller then gets an invalid value, which reads
        // as an empty string.
        EXPECT_TRUE(QTest::qWaitFor([&] { return *done; }, 30000)) << script.toStdString();
        return *result;
    }
    // Reads data-<what> from the body. A missing body or attribute gives null and so an empty
    // string, which keeps "no outcome yet" apart from recorded words such as 'none' or 'blocked'.
    QString Seen(const char* what) {
        return Run(QStringLiteral("document.body ? document.body.getAttribute('data-%1') : null")
                       .arg(QLatin1String(what)))
            .toString();
    }
    // Waits until the page's script has tried everything.
    bool Finished() {
        // Polling copes with a page still loading, since Seen is empty until then. If a navigation
        // had replaced the document, its pending done timer would have gone with it and this would
        // end in false.
        return QTest::qWaitFor([&] { return Seen("done") == QStringLiteral("yes"); }, 30000);
    }
};

TEST_F(PreviewSandboxTest, aPagesScriptReadsNoFileReachesNoServerAndKeepsNothing) {
    QTcpServer server;
    // No port is given, so the system picks a free one. It is known only after listening, which is
    // why the page's text is built further down.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // One signal can stand for several pending connections, so the queue is drained.
        // Connections are counted, not requests: a form, a beacon or a WebSocket handshake counts
        // as soon as it connects, and nothing is ever answered.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            socket->deleteLater();
        }
    });
    // A folder of its own, so the secret does not lie beside the page, whose own files are meant
    // to load.
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content must not be empty: the page notes 'read' only when the text it gets has a
    // length, here 7 characters.
    file.write("private");
    file.close();

    // The three names match the relative links in Fixture, and each file leaves a trace that can
    // be checked later: a colour no default style would give, a global variable and a picture
    // width.
    WriteFile(QStringLiteral("sub/style.css"), "#t { color: rgb(1, 2, 3); }\n");
    WriteFile(QStringLiteral("sub/script.js"), "window.ownScript = 'ran';\n");
    WriteFile(QStringLiteral("sub/pic.png"), Png);
    const QString page =
        WriteFile(QStringLiteral("page.html"), Fixture(secret, server.serverPort()));
    Open(page);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Finished());

    EXPECT_EQ(Seen("stored"), QStringLiteral("none"));
    // These compare against the one bad outcome instead of expecting a certain good one, because a
    // refusal may surface as an exception, an error event, an empty answer or nothing at all.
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
    // A picture that failed to load has a natural width of 0, so 1 shows that the file was fetched
    // and decoded.
    EXPECT_EQ(Run(QStringLiteral("document.getElementById('img').naturalWidth")).toInt(), 1);
    EXPECT_EQ(Run(QStringLiteral("window.ownScript")).toString(), QStringLiteral("ran"));

    // A second showing (the page opened again after an accept) starts from
    // nothing, in an origin of its own.
    const QString origin = Run(QStringLiteral("location.origin")).toString();
    EXPECT_TRUE(origin.startsWith(QStringLiteral("ravelto-page://"))) << origin.toStdString();
    ClickRow(0);
    Accept(QStringLiteral("Neu"));
    Open(page);
    ASSERT_TRUE(Errors.isEmpty());
    ASSERT_TRUE(Finished());
    // The first showing stored 'kept' under the same key, so 'none' here means that its storage
    // did not carry over.
    EXPECT_EQ(Seen("stored"), QStringLiteral("none"));
    EXPECT_NE(Run(QStringLiteral("location.origin")).toString(), origin);

    QTest::qWait(500); // anything late would have arrived by now
    // The count covers both showings, including the frame and the picture that the page requests
    // without any note of the result.
    EXPECT_EQ(connections, 0);
    // No download was kept anywhere under the home folder.
    QDirIterator files(QDir::homePath(), {QStringLiteral("got.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    // The streamed part is evaluated only when the check fails, so next() is called only if there
    // is a file to name.
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

// A page's dialogs do not stop the window: an endless row of alerts leaves it
// free to load another document and to close.
TEST_F(PreviewSandboxTest, aPagesDialogsAreNotShown) {
    // Each of the 100 rounds makes three blocking calls, and n counts the confirms and prompts
    // that came back with a truthy answer. Dismissed ones return false and null, so n stays 0.
    const QString page = WriteFile(
        QStringLiteral("alerts.html"),
        "<p>x</p><script>var n = 0; for (var i = 0; i < 100; ++i) { alert('Please press OK'); "
        "n += confirm('Sure?') ? 1 : 0; n += prompt('Name?') ? 1 : 0; }"
        "document.body.setAttribute('data-done', n);</script>");
    Open(page);
    // The attribute is set after the loop, so a single dialog left waiting for a user would keep
    // it from ever appearing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Seen("done") == QStringLiteral("0"); }, 60000));
    const QString other = WriteFile(QStringLiteral("other.html"), "<p>other text</p>");
    Open(other);
    EXPECT_TRUE(PreviewText(QStringLiteral("other text")).contains(QStringLiteral("other text")));
}

// A page's own files beside it: a style sheet with its font, a picture its
// canvas reads back, a script, ES and JSON modules, a frame of its folder
// whose document it reads, and its service worker.
TEST_F(PreviewSandboxTest, aPagesOwnFilesBesideItLoad) {
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    // The test needs this font installed on the machine; without it, it stops here.
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    WriteFile(QStringLiteral("fonts/own.ttf"), font.readAll().toStdString());
    QImage green(1, 1, QImage::Format_ARGB32);
    // qRgb gives full opacity and PNG loses nothing, so the canvas must read back exactly
    // 0,200,0,255.
    green.fill(qRgb(0, 200, 0));
    QByteArray png;
    // The buffer writes straight into png, so the bytes are complete once save returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "PNG");
    WriteFile(QStringLiteral("own.png"), png.toStdString());
    WriteFile(QStringLiteral("own.css"),
              "@font-face { font-family: own; src: url(fonts/own.ttf); }\n"
              "#t { color: rgb(1, 2, 3); font-family: own; }\n");
    WriteFile(QStringLiteral("own.js"), "window.ownScript = 'ran';\n");
    // Module scripts run after the document is parsed, so the body exists although the script
    // stands in the head. The note joins a word from each import: 'dep+json' needs both to have
    // loaded.
    WriteFile(QStringLiteral("mod/main.mjs"),
              "import {word} from './dep.mjs';\n"
              "import data from './data.json' assert {type: 'json'};\n"
              "document.body.setAttribute('data-module', word + '+' + data.word);\n");
    WriteFile(QStringLiteral("mod/dep.mjs"), "export const word = 'dep';\n");
    WriteFile(QStringLiteral("mod/data.json"), "{\"word\": \"json\"}\n");
    WriteFile(QStringLiteral("sub/frame.html"), "<p>framed words</p>\n");
    // Skipping the wait and claiming clients lets the worker become active for the page that
    // registered it, without a reload.
    WriteFile(QStringLiteral("sw.js"),
              "self.addEventListener('install', () => self.skipWaiting());\n"
              "self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));\n");
    // Several results depend on the files sharing the page's origin: a canvas tainted by a foreign
    // picture refuses getImageData, and a foreign frame has no readable contentDocument. The font
    // note is the number of faces loaded, 1 for the single rule in own.css.
    Open(WriteFile(QStringLiteral("own.html"), R"(<html><head>
<link rel="stylesheet" href="own.css"><script src="own.js"></script>
<script type="module" src="mod/main.mjs"></script></head><body>
<p id="t">Own text</p><iframe id="f" src="sub/frame.html"></iframe>
<script>
function note(k, v) { document.body.setAttribute('data-' + k, v); }
const img = new Image();
img.onload = () => {
  const c = document.createElement('canvas'); c.width = c.height = 1;
  const g = c.getContext('2d'); g.drawImage(img, 0, 0);
  note('pixel', Array.from(g.getImageData(0, 0, 1, 1).data).join(','));
};
img.onerror = () => note('pixel', 'refused');
img.src = 'own.png';
document.fonts.load('16px own').then((f) => note('font', f.length), () => note('font', 'refused'));
document.getElementById('f').onload = (e) => note('frame', e.target.contentDocument.body.textContent.trim());
navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready)
  .then((r) => note('worker', r.active ? 'active' : 'none'), (e) => note('worker', 'refused ' + e));
</script></body></html>
)"));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    // Polls until the expected value shows or 20 s pass, then returns the last value seen. The
    // wait's own result is dropped because the caller compares the value, so a failure prints what
    // the page really recorded.
    const auto seen = [&](const char* what, const char* expected) {
        QString value;
        (void)QTest::qWaitFor(
            [&] {
                value = Seen(what);
                return value == QLatin1String(expected);
            },
            20000);
        return value.toStdString();
    };
    EXPECT_EQ(seen("pixel", "0,200,0,255"), "0,200,0,255");
    EXPECT_EQ(seen("font", "1"), "1");
    EXPECT_EQ(seen("module", "dep+json"), "dep+json");
    EXPECT_EQ(seen("frame", "framed words"), "framed words");
    EXPECT_EQ(seen("worker", "active"), "active");
    EXPECT_EQ(
        Run(QStringLiteral("getComputedStyle(document.getElementById('t')).color")).toString(),
        QStringLiteral("rgb(1, 2, 3)"));
    EXPECT_EQ(Run(QStringLiteral("window.ownScript")).toString(), QStringLiteral("ran"));
}

// The preview's messages to the window come only from the program's own
// script world: the page's console, the clicks its script makes up and the
// web channel's transport (which the page does not see) choose no row.
TEST_F(PreviewSandboxTest, aPageCannotChooseARow) {
    // The script repeats its attempts every 50 ms, all aimed at index 3, the fourth paragraph. The
    // qt note comes last, so its presence also shows that a whole round ran through.
    Open(WriteFile(QStringLiteral("spoof.html"), R"(<p>One</p><p>Two</p><p>Three</p><p>Four</p>
<script>
function note(k, v) { document.body.setAttribute('data-' + k, v); }
function spoof() {
  console.log('ravelto:choose:3');
  const p = document.querySelectorAll('p')[3];
  p.click();
  const r = p.getBoundingClientRect();
  p.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: r.left + 2, clientY: r.top + 2}));
  if (window.qt && qt.webChannelTransport)
    qt.webChannelTransport.send(JSON.stringify({type: 6, object: 'preview', method: 'choose',
                                                args: [3], id: 9}));
  note('qt', typeof window.qt);
}
setInterval(spoof, 50);
</script>
)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form1->Previewer->Ready(); }, 30000));
    ASSERT_EQ(Rows(), 4);
    ClickRow(0);
    // Nothing signals that a row was not chosen, so a fixed time has to do: about 20 rounds of the
    // script at 50 ms each, any of which would move the selection from row 0 to row 3.
    QTest::qWait(1000);
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("One"));
    EXPECT_EQ(Seen("qt"), QStringLiteral("undefined"));
}

// Every chooser and permission a page can ask for after a click of the
// user's is refused without a window.
TEST_F(PreviewSandboxTest, aPageOpensNoDialog) {
    // The layout fixes where the test clicks: the list covers y 0 to 30, the date field y 40 to
    // 70, both above the hit layer that fills the rest. A click on that layer runs the attempt
    // named in window.attempt and notes 'asked', 'granted', 'refused', 'threw' or the permission's
    // own answer.
    Open(WriteFile(QStringLiteral("dialogs.html"), R"(<html><body style="margin:0">
<p>Row text</p>
<select id="list" style="position:fixed;left:0;top:0;width:200px;height:30px;z-index:2">
<option>one</option><option>two</option></select>
<input type="date" style="position:fixed;left:0;top:40px;width:200px;height:30px;z-index:2;margin:0">
<div id="hit" style="position:fixed;left:0;top:0;width:100%;height:100%"></div>
<script>
function note(k, v) { document.body.setAttribute('data-' + k, v); }
function input(type) {
  const i = document.createElement('input'); i.type = type; document.body.appendChild(i); return i;
}
function fromFrame(type) {
  const f = document.createElement('iframe'); document.body.appendChild(f);
  f.contentWindow.HTMLInputElement.prototype.showPicker.call(input(type)); return 'asked';
}
const refused = (p) => p.then(() => 'granted', () => 'refused');
const attempts = {
  file: () => { input('file').click(); return 'asked'; },
  directory: () => { const i = input('file'); i.webkitdirectory = true; i.click(); return 'asked'; },
  color: () => { input('color').click(); return 'asked'; },
  colorPicker: () => { input('color').showPicker(); return 'asked'; },
  date: () => { input('date').showPicker(); return 'asked'; },
  time: () => { input('datetime-local').showPicker(); return 'asked'; },
  // showPicker of a new frame, whose own scripts have not run yet.
  dateFromFrame: () => fromFrame('date'),
  colorFromFrame: () => fromFrame('color'),
  openPicker: () => refused(window.showOpenFilePicker()),
  savePicker: () => refused(window.showSaveFilePicker()),
  directoryPicker: () => refused(window.showDirectoryPicker()),
  print: () => { window.print(); return 'asked'; },
  notification: () => Notification.requestPermission(),
  geolocation: () => new Promise((r) => navigator.geolocation.getCurrentPosition(
    () => r('granted'), () => r('refused'))),
  media: () => refused(navigator.mediaDevices.getUserMedia({audio: true, video: true})),
};
document.getElementById('hit').addEventListener('click', () => {
  const name = window.attempt;
  let result;
  try { result = attempts[name](); } catch (e) { result = 'threw'; }
  Promise.resolve(result).then((r) => note(name, r));
});
</script></body></html>
)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form1->Previewer->Ready(); }, 30000));
    // Collects the visible top-level windows so that two moments can be compared as sets: a window
    // that appears or one that vanishes both make a difference.
    const auto visibleWindows = [] {
        std::set<QWindow*> windows;
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->isVisible())
                windows.insert(window);
        return windows;
    };
    const std::set<QWindow*> before = visibleWindows();
    // The user's own key for a date field's chooser opens none.
    QTest::mouseClick(ui->Browser->focusProxy(), Qt::LeftButton, {}, QPoint(20, 55));
    QTest::keyClick(ui->Browser->focusProxy(), Qt::Key_Down, Qt::AltModifier);
    bool opened = false;
    // Watches for up to 50 times 20 ms, one second, and stops at the first change, so a window
    // that shows only briefly is not overlooked by a single look at the end.
    for (int i = 0; i < 50 && !opened; ++i) {
        QTest::qWait(20);
        opened = visibleWindows() != before;
    }
    EXPECT_FALSE(opened);
    // The names must match the keys of attempts in the page, and each is also the name of the
    // attribute that receives its outcome.
    for (const char* name : {"file", "directory", "color", "colorPicker", "date", "time",
                             "dateFromFrame", "colorFromFrame", "openPicker", "savePicker",
                             "directoryPicker", "print", "notification", "geolocation", "media"}) {
        SCOPED_TRACE(name);
        // Run returns only after the script has been evaluated, so the name is in place before the
        // click reads it.
        Run(QStringLiteral("window.attempt = '%1'").arg(QLatin1String(name)));
        // A real mouse event, because the browser grants choosers only to a page with a recent
        // user gesture; a click made by script would be turned down for that reason alone. The
        // point (300, 100) misses both the list and the date field.
        QTest::mouseClick(ui->Browser->focusProxy(), Qt::LeftButton, {}, QPoint(300, 100));
        // Whatever opens, opens within this time; nothing may show meanwhile.
        QString result;
        bool opened = false;
        for (int i = 0; i < 50 && !opened; ++i) {
            QTest::qWait(20);
            opened = visibleWindows() != before;
        }
        (void)QTest::qWaitFor([&] { return !(result = Seen(name)).isEmpty(); }, 5000);
        EXPECT_FALSE(opened);
        // 'asked' is accepted, since inputs and print report nothing back; for those the window
        // check above is what decides.
        EXPECT_NE(result, QStringLiteral("granted"));
        EXPECT_FALSE(result.isEmpty()); // the click reached the page
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // A list the user presses on still opens its choices.
    QTest::mouseClick(ui->Browser->focusProxy(), Qt::LeftButton, {}, QPoint(100, 15));
    // This also proves the measure itself: a popup of the view does change visibleWindows, so the
    // unchanged sets above mean something.
    EXPECT_TRUE(QTest::qWaitFor([&] { return visibleWindows() != before; }, 5000));
    // The window is still there for the user.
    ClickRow(0);
    EXPECT_EQ(SelectedRow(), 0);
}

} // namespace
