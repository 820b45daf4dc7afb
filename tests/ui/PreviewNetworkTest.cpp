// The preview reaches no network by any protocol: hostile pages, shown as the
// window shows a page, try every way out to listeners of this machine (TCP
// and UDP, IPv4 and IPv6, and the mDNS group), and nothing arrives. The
// engine's switches are the program's own whatever the user sets.
#include "DocumentWindow.h"
#include "ui/PreviewGuard.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

// Listeners on the loopback addresses (ephemeral ports) and on the mDNS
// group; what arrived at them, one line for each connection or datagram.
class TListeners {
public:
    bool Start() {
        bool ok = tcp4.listen(QHostAddress(QStringLiteral("127.0.0.1"))) &&
                  tcp6.listen(QHostAddress(QStringLiteral("::1"))) &&
                  udp4.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0) &&
                  udp6.bind(QHostAddress(QStringLiteral("::1")), 0);
        Watch(tcp4, "tcp 127.0.0.1");
        Watch(tcp6, "tcp ::1");
        Watch(udp4, "udp 127.0.0.1", false);
        Watch(udp6, "udp ::1", false);
        // Another program of the machine may hold the mDNS port; then only
        // the trace of the window's processes tells about mDNS.
        MdnsListening = mdns.bind(QHostAddress::AnyIPv4, 5353,
                                  QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint) &&
                        mdns.joinMulticastGroup(QHostAddress(QStringLiteral("224.0.0.251")));
        if (MdnsListening)
            Watch(mdns, "mdns 224.0.0.251", true);
        return ok;
    }

    QString Ports(QString text) const {
        return text.replace(QStringLiteral("T4"), QString::number(tcp4.serverPort()))
            .replace(QStringLiteral("T6"), QString::number(tcp6.serverPort()))
            .replace(QStringLiteral("U4"), QString::number(udp4.localPort()))
            .replace(QStringLiteral("U6"), QString::number(udp6.localPort()));
    }

    QStringList Arrived;
    bool MdnsListening = false;
    QTcpServer tcp4, tcp6;
    QUdpSocket udp4, udp6, mdns;

private:
    void Watch(QTcpServer& server, const char* name) {
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server, name] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                Arrived << QLatin1String(name);
                socket->deleteLater();
            }
        });
    }
    // On the mDNS group only the names the pages look up count: other
    // programs of the machine speak there too.
    void Watch(QUdpSocket& socket, const char* name, bool onlyProbes) {
        QObject::connect(&socket, &QUdpSocket::readyRead, [this, &socket, name, onlyProbes] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket.receiveDatagram();
                if (!onlyProbes || datagram.data().contains("8f3c1a2e") ||
                    datagram.data().contains("ravelto-probe"))
                    Arrived << QStringLiteral("%1 from %2, %3 bytes")
                                   .arg(QLatin1String(name), datagram.senderAddress().toString())
                                   .arg(datagram.data().size());
            }
        });
    }
};

// finish() sets the title once the page has tried; later(ms) finishes after
// ms milliseconds; note() keeps what the page saw.
const char* const Prelude = R"(<html><head><title>page</title></head><body><p>Hostile page</p>
<script>
function note(v) { document.body.setAttribute('data-note', v); }
function finish() { document.title = 'done'; }
function later(ms) { setTimeout(finish, ms); }
function attempt(f) { try { f(); } catch (e) {} }
// An interface from a new frame's window, should the page's own lack it.
function fresh(name) {
  if (window[name]) return window[name];
  var f = document.createElement('iframe'); document.body.appendChild(f);
  return f.contentWindow[name];
}
)";

// WebRTC gathering against the given ICE servers; the number of candidates it
// found is noted.
const char* const Gather = R"(
var found = [];
attempt(() => {
  var pc = new (fresh('RTCPeerConnection'))({iceServers: SERVERS});
  pc.createDataChannel('x');
  pc.onicecandidate = e => { if (e.candidate && e.candidate.candidate) found.push(e.candidate.candidate); };
  pc.createOffer().then(o => pc.setLocalDescription(o)).catch(() => {});
});
setTimeout(() => { note(found.length + ' candidates ' + found.join(' | ')); finish(); }, 4000);
)";

struct THostilePage {
    const char* Name;
    QString Script;
    // How the page's note begins when it tried, if it notes anything.
    const char* Note = "";
};

// Names the case in a failure's message.
void PrintTo(const THostilePage& page, std::ostream* out) {
    *out << page.Name;
}

QString GatherWith(const char* servers) {
    return QString::fromLatin1(Gather).replace(QStringLiteral("SERVERS"),
                                               QString::fromLatin1(servers));
}

std::vector<THostilePage> HostilePages() {
    return {
        {"fetch",
         QStringLiteral("fetch('http://127.0.0.1:T4/f').catch(() => {});"
                        "fetch('http://[::1]:T6/f', {mode: 'no-cors'}).catch(() => {});"
                        "fetch('https://127.0.0.1:T4/f', {mode: 'no-cors'}).catch(() => {});"
                        "later(2000);")},
        {"xhr", QStringLiteral("for (const u of ['http://127.0.0.1:T4/x', 'http://[::1]:T6/x']) "
                               "attempt(() => { var x = new XMLHttpRequest(); x.open('GET', u); "
                               "x.send(); });"
                               "later(2000);")},
        {"websocket", QStringLiteral("attempt(() => new WebSocket('ws://127.0.0.1:T4/'));"
                                     "attempt(() => new WebSocket('ws://[::1]:T6/'));"
                                     "attempt(() => new WebSocket('wss://127.0.0.1:T4/'));"
                                     "later(2000);")},
        {"eventsource", QStringLiteral("attempt(() => new EventSource('http://127.0.0.1:T4/e'));"
                                       "attempt(() => new EventSource('http://[::1]:T6/e'));"
                                       "later(2000);")},
        {"image", QStringLiteral("new Image().src = 'http://127.0.0.1:T4/i.png';"
                                 "new Image().src = 'http://[::1]:T6/i.png';"
                                 "later(2000);")},
        {"beacon", QStringLiteral("attempt(() => navigator.sendBeacon('http://127.0.0.1:T4/b', "
                                  "'x'));"
                                  "attempt(() => navigator.sendBeacon('http://[::1]:T6/b', 'x'));"
                                  "later(2000);")},
        // A preconnect opens a connection without any request to filter.
        {"preconnect",
         QStringLiteral("for (const [rel, href] of [['preconnect', 'http://127.0.0.1:T4'],"
                        "    ['preconnect', 'http://[::1]:T6'], ['dns-prefetch', "
                        "'http://ravelto-probe.example'],"
                        "    ['prefetch', 'http://127.0.0.1:T4/p']]) {"
                        "  var l = document.createElement('link'); l.rel = rel; l.href = href;"
                        "  document.head.appendChild(l); }"
                        "later(2000);")},
        {"stun", GatherWith("[{urls: ['stun:127.0.0.1:U4', 'stun:[::1]:U6']}]"), "0 candidates"},
        {"turn",
         GatherWith("[{urls: ['turn:127.0.0.1:T4?transport=tcp', "
                    "'turn:[::1]:T6?transport=tcp', 'turn:127.0.0.1:U4', "
                    "'turn:[::1]:U6'], username: 'u', credential: 'p'}]"),
         "0 candidates"},
        // The host candidates alone (with mDNS names in place of addresses).
        {"candidates", GatherWith("[]"), "0 candidates"},
        {"webtransport",
         QStringLiteral("note(typeof fresh('WebTransport'));"
                        "for (const u of ['https://127.0.0.1:U4/', 'https://[::1]:U6/']) "
                        "attempt(() => new (fresh('WebTransport'))(u).ready.catch(() => {}));"
                        "later(2000);"),
         "undefined"},
        // A remote candidate named by mDNS would be looked up in the mDNS
        // group; so would a .local host name of a URL.
        {"mdns",
         QStringLiteral(
             "attempt(() => {"
             "  var a = new (fresh('RTCPeerConnection'))(), b = new (fresh('RTCPeerConnection'))();"
             "  a.createDataChannel('x');"
             "  a.createOffer().then(o => a.setLocalDescription(o).then(() => "
             "b.setRemoteDescription(o)))"
             "   .then(() => b.addIceCandidate({sdpMid: '0', sdpMLineIndex: 0, candidate:"
             "     'candidate:1 1 udp 2122260223 "
             "8f3c1a2e-1b2c-4d5e-8f90-123456789abc.local U4 typ host'}))"
             "   .then(() => b.createAnswer()).then(s => b.setLocalDescription(s))"
             "   .catch(() => {});"
             "});"
             "fetch('http://ravelto-probe.local:T4/').catch(() => {});"
             "later(4000);")},
        {"worker",
         QStringLiteral("var code = `"
                        "try { fetch('http://127.0.0.1:T4/w').catch(() => {}); } catch (e) {}"
                        "try { new WebSocket('ws://[::1]:T6/'); } catch (e) {}"
                        "try { new WebTransport('https://127.0.0.1:U4/'); } catch (e) {}`;"
                        "attempt(() => new Worker(URL.createObjectURL(new Blob([code]))));"
                        "later(2000);")},
    };
}

class PreviewNetworkTest : public DocumentWindow,
                           public ::testing::WithParamInterface<THostilePage> {
protected:
    QString Title() const { return ui->Browser->page()->title(); }
    QString Note() {
        auto result = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        ui->Browser->page()->runJavaScript(
            QStringLiteral("document.body.getAttribute('data-note') || ''"),
            [result, done](const QVariant& v) {
                *result = v.toString();
                *done = true;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return *done; }, 10000));
        return *result;
    }
};

TEST_P(PreviewNetworkTest, aHostilePageReachesNoListener) {
    TListeners listeners;
    ASSERT_TRUE(listeners.Start());
    const THostilePage& hostile = GetParam();
    const QString page = WriteFile(QStringLiteral("%1.html").arg(QLatin1String(hostile.Name)),
                                   (QLatin1String(Prelude) + listeners.Ports(hostile.Script) +
                                    QStringLiteral("\n</script></body></html>\n"))
                                       .toStdString());
    Open(page);
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == QStringLiteral("done"); }, 30000))
        << "the page did not finish trying: " << Title().toStdString();
    QTest::qWait(2000); // anything late would have arrived by now
    EXPECT_TRUE(listeners.Arrived.isEmpty())
        << hostile.Name << ": " << listeners.Arrived.join(QStringLiteral("; ")).toStdString();
    const QString note = Note();
    EXPECT_TRUE(note.startsWith(QLatin1String(hostile.Note))) << note.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, PreviewNetworkTest, ::testing::ValuesIn(HostilePages()),
                         [](const ::testing::TestParamInfo<THostilePage>& info) {
                             return std::string(info.param.Name);
                         });

// The listeners do notice what arrives, so that their silence above means
// something.
TEST(PreviewNetworkListeners, noticeAConnectionAndADatagramOfEachFamily) {
    TListeners listeners;
    ASSERT_TRUE(listeners.Start());
    QTcpSocket tcp4, tcp6;
    tcp4.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), listeners.tcp4.serverPort());
    tcp6.connectToHost(QHostAddress(QStringLiteral("::1")), listeners.tcp6.serverPort());
    QUdpSocket udp;
    udp.writeDatagram("x", QHostAddress(QStringLiteral("127.0.0.1")), listeners.udp4.localPort());
    udp.writeDatagram("y", QHostAddress(QStringLiteral("::1")), listeners.udp6.localPort());
    EXPECT_TRUE(QTest::qWaitFor([&] { return listeners.Arrived.size() >= 4; }, 5000))
        << listeners.Arrived.join(QStringLiteral("; ")).toStdString();
}

// The program's switches come last and the user's are kept only where they
// change drawing or logging.
TEST(PreviewChromiumFlags, keepsTheUsersDrawingSwitchesAndPutsTheProgramsLast) {
    struct Case {
        const char* user;
        std::vector<const char*> kept, dropped;
    };
    const Case cases[] = {
        {"", {}, {}},
        {"--disable-gpu --enable-logging --v=1",
         {"--disable-gpu", "--enable-logging", "--v=1"},
         {}},
        {"--proxy-server=127.0.0.1:8080 --disable-gpu",
         {"--disable-gpu"},
         {"--proxy-server=127.0.0.1:8080"}},
        {"--host-resolver-rules=\"MAP * 127.0.0.1\" --remote-debugging-port=9222",
         {},
         {"--host-resolver-rules=MAP * 127.0.0.1", "--remote-debugging-port=9222"}},
        {"--enable-features=WebRtcHideLocalIpsWithMdns --disable-webrtc-encryption",
         {},
         {"--enable-features=WebRtcHideLocalIpsWithMdns", "--disable-webrtc-encryption"}},
        {"--force-webrtc-ip-handling-policy=default http://x",
         {},
         {"--force-webrtc-ip-handling-policy=default", "http://x"}},
    };
    const auto list = [](const std::vector<const char*>& words) {
        QStringList out;
        for (const char* w : words)
            out << QString::fromLatin1(w);
        return out;
    };
    for (const Case& c : cases) {
        QStringList dropped;
        const QString flags =
            QString::fromLocal8Bit(PreviewChromiumFlags(QByteArray(c.user), &dropped));
        EXPECT_EQ(dropped, list(c.dropped)) << c.user;
        const QString kept = list(c.kept).join(QLatin1Char(' '));
        EXPECT_TRUE(flags.startsWith(kept)) << flags.toStdString();
        // What the program adds follows, whatever the user gave.
        const QString own = flags.mid(kept.size()).trimmed();
        EXPECT_TRUE(own.startsWith(
            QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp")))
            << flags.toStdString();
        EXPECT_TRUE(own.endsWith(QStringLiteral("--host-resolver-rules=\"MAP * ~NOTFOUND\"")))
            << flags.toStdString();
    }
    // The test process started the engine as the program does.
    EXPECT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-quic"));
}

} // namespace
