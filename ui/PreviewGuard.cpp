#include "ui/PreviewGuard.h"

#include "settings/Strings.h"
#include "ui/Main.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <utility>

namespace {

// Splits the flags as the web engine does: at blanks, a quoted part kept
// whole without its quotes.
QStringList SplitFlags(const QString& flags) {
    QStringList arguments;
    QString argument;
    bool quoted = false, inArgument = false;
    for (const QChar c : flags) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inArgument = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (inArgument)
                arguments << argument;
            argument.clear();
            inArgument = false;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << argument;
    return arguments;
}

// The user's switches that are kept: how pages are drawn and what is logged.
bool KeptSwitch(const QString& argument) {
    static const char* const kept[] = {
        "disable-gpu",
        "disable-gpu-compositing",
        "disable-gpu-rasterization",
        "enable-gpu-rasterization",
        "ignore-gpu-blocklist",
        "disable-software-rasterizer",
        "use-gl",
        "use-angle",
        "num-raster-threads",
        "force-device-scale-factor",
        "force-color-profile",
        "disable-lcd-text",
        "disable-smooth-scrolling",
        "enable-logging",
        "log-level",
        "v",
        "vmodule",
    };
    if (!argument.startsWith(QLatin1String("--")))
        return false;
    const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
    return std::any_of(std::begin(kept), std::end(kept),
                       [&name](const char* k) { return name == QLatin1String(k); });
}

// The program's switches. WebRTC sends nothing but through a proxy, and
// there is none, so it gathers no candidate and sends no STUN, TURN or mDNS
// packet; every host name and address the network stack is asked for
// resolves to nothing (addresses in a URL too), which leaves preconnects,
// WebSocket, TURN over TCP and QUIC nowhere to go; WebTransport is not even
// offered to the page, QUIC is off, and the system's proxy settings are not
// read (a proxy's address would be a way out).
const char* const ProgramFlags[] = {
    "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
    "--enforce-webrtc-ip-permission-check",
    "--disable-features=WebRtcHideLocalIpsWithMdns",
    "--disable-blink-features=WebTransport",
    "--disable-quic",
    "--no-proxy-server",
    "--host-resolver-rules=\"MAP * ~NOTFOUND\"",
};

// A second layer behind the switches: the page's own world, in every frame,
// is without the interfaces that open connections of their own (WebRTC's
// peer connections and WebTransport), so that WebRTC does not even look for
// the machine's addresses.
QWebEngineScript WithoutPeerConnections() {
    QWebEngineScript script;
    script.setName(QStringLiteral("ravelto-no-peer-connections"));
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral(
        "for (const name of ['RTCPeerConnection', 'webkitRTCPeerConnection', "
        "'RTCSessionDescription', 'RTCIceCandidate', 'RTCDataChannel', 'WebTransport'])"
        "  try { delete window[name]; } catch (e) {}"));
    return script;
}

} // namespace

QByteArray PreviewChromiumFlags(const QByteArray& userFlags, QStringList* dropped) {
    QStringList flags;
    for (const QString& argument : SplitFlags(QString::fromLocal8Bit(userFlags))) {
        if (KeptSwitch(argument))
            flags << (argument.contains(QLatin1Char(' '))
                          ? QLatin1Char('"') + argument + QLatin1Char('"')
                          : argument);
        else if (dropped)
            *dropped << argument;
    }
    for (const char* flag : ProgramFlags)
        flags << QLatin1String(flag);
    return flags.join(QLatin1Char(' ')).toLocal8Bit();
}

TPreviewLimits DefaultPreviewLimits() {
    TPreviewLimits limits;
    const qint64 gib = qint64(1) << 30;
    limits.MemoryBytes = gib;
    const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && size > 0)
        limits.MemoryBytes = std::min(gib, qint64(pages) * size / 4);
    limits.BusySeconds = 10;
    return limits;
}

void TBusyWatch::Sample(double now, double cpu, double waiting) {
    samples_.push_back({now, cpu, waiting});
    // Keeps the newest sample that is at least busySeconds old, and the later.
    while (samples_.size() > 2 && samples_[1].Now <= now - busySeconds_)
        samples_.pop_front();
}

bool TBusyWatch::TooBusy() const {
    if (samples_.size() < 2)
        return false;
    const TSample& first = samples_.front();
    const TSample& last = samples_.back();
    const double span = last.Now - first.Now;
    if (span < busySeconds_ || span <= 0)
        return false;
    const double used = last.Cpu - first.Cpu;
    if (used > 2 * span)
        return true;
    return used >= 0.8 * span && last.Waiting >= busySeconds_;
}

namespace {

QByteArray ReadProcFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll(); // a /proc file has no size to read up to
}

// The value of a "Name:   123 kB" line of /proc/PID/status, in bytes.
qint64 StatusBytes(const QByteArray& status, const QByteArray& name) {
    const qsizetype at = status.indexOf("\n" + name + ":");
    if (at < 0)
        return 0;
    const qsizetype start = at + name.size() + 2;
    const qsizetype end = status.indexOf('\n', start);
    QByteArray value = status.mid(start, end < 0 ? -1 : end - start).trimmed();
    if (value.endsWith("kB"))
        value.chop(2);
    return value.trimmed().toLongLong() * 1024;
}

// The processes below pid, each with its parent, parents first.
void Descendants(pid_t pid, std::vector<std::pair<pid_t, pid_t>>& out) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QList<QByteArray> children =
            ReadProcFile(tasks + QLatin1Char('/') + task + QStringLiteral("/children"))
                .simplified()
                .split(' ');
        for (const QByteArray& child : children) {
            bool ok = false;
            const pid_t k = static_cast<pid_t>(child.toLong(&ok));
            if (ok && k > 0 &&
                std::none_of(out.begin(), out.end(), [k](const auto& p) { return p.first == k; })) {
                out.emplace_back(k, pid);
                Descendants(k, out);
            }
        }
    }
}

// Whether pid is one of the engine's zygotes or a process forked by one: a
// forked process keeps the command line of the zygote it came from.
bool Zygote(pid_t pid) {
    const QByteArray cmdline = ReadProcFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.contains(QByteArrayLiteral("--type=zygote")) ||
           cmdline.contains(QByteArrayLiteral("--type=renderer"));
}

} // namespace

bool ReadProcessUse(pid_t pid, TProcessUse& use) {
    const QByteArray status = ReadProcFile(QStringLiteral("/proc/%1/status").arg(pid));
    const QByteArray stat = ReadProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The command name in parentheses may hold blanks; the fields follow it.
    const qsizetype close = stat.lastIndexOf(')');
    if (status.isEmpty() || close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return false;
    use.ResidentBytes = StatusBytes(status, "VmRSS") + StatusBytes(status, "VmSwap");
    // utime and stime, the 14th and 15th fields of the line.
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    use.CpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / (ticks > 0 ? ticks : 100);
    return true;
}

std::vector<pid_t> RendererProcesses() {
    std::vector<std::pair<pid_t, pid_t>> all;
    Descendants(::getpid(), all);
    // The zygotes the program started fork the renderers (with the sandbox,
    // through a zygote of the sandbox's own); only those below a zygote run
    // pages.
    std::vector<pid_t> renderers;
    for (const auto& [pid, parent] : all)
        if (parent != ::getpid() && Zygote(pid) && Zygote(parent))
            renderers.push_back(pid);
    return renderers;
}

TPreviewGuard::TPreviewGuard(QWebEngineView* view)
    : QObject(view), view_(view), timer_(new QTimer(this)), limits_(DefaultPreviewLimits()),
      busy_(limits_.BusySeconds) {
    setObjectName(QStringLiteral("previewGuard"));
    clock_.start();
    // Often enough that a page filling memory at full speed gets little past
    // the limit; a look costs a few reads of /proc.
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &TPreviewGuard::Tick);
    view_->installEventFilter(this);
}

TPreviewGuard::~TPreviewGuard() = default;

void TPreviewGuard::SetLimits(const TPreviewLimits& limits) {
    limits_ = limits;
    busy_ = TBusyWatch(limits.BusySeconds);
}

void TPreviewGuard::Watch(QWebEnginePage* page) {
    HideMessage();
    page_ = page;
    busy_.Reset();
    busyPid_ = 0;
    pingOut_ = false;
    ++ping_;
    stopped_ = 0;
    if (!page)
        return;
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    page->profile()->settings()->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    page->profile()->settings()->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    page->scripts().insert(WithoutPeerConnections());
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, page](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (page != page_)
                    return;
                pingOut_ = false;
                ++ping_;
                busy_.Reset();
                if (stopped_ != 0 && stopped_ == busyPid_)
                    ShowMessage(stopReason_);
                else if (status != QWebEnginePage::NormalTerminationStatus)
                    ShowMessage(Ended);
                stopped_ = 0;
            });
    connect(page, &QWebEnginePage::loadStarted, this, [this, page] {
        if (page == page_)
            HideMessage();
    });
    timer_->start();
}

void TPreviewGuard::Tick() {
    const pid_t pid = page_ ? static_cast<pid_t>(page_->renderProcessPid()) : 0;
    if (pid != busyPid_) {
        busy_.Reset();
        busyPid_ = pid;
    }
    for (const pid_t renderer : RendererProcesses()) {
        TProcessUse use;
        if (ReadProcessUse(renderer, use) && use.ResidentBytes > limits_.MemoryBytes)
            Stop(renderer, Memory);
    }
    TProcessUse use;
    if (pid <= 0 || stopped_ == pid || !ReadProcessUse(pid, use))
        return;
    const double now = static_cast<double>(clock_.elapsed()) / 1000;
    busy_.Sample(now, use.CpuSeconds, pingOut_ ? now - pingSent_ : 0);
    if (busy_.TooBusy())
        Stop(pid, Busy);
    else
        Ping();
}

// Asks the page for an answer from the guard's own world; one at a time.
void TPreviewGuard::Ping() {
    if (pingOut_ || !page_)
        return;
    pingOut_ = true;
    pingSent_ = static_cast<double>(clock_.elapsed()) / 1000;
    const quint64 ping = ++ping_;
    QPointer<TPreviewGuard> self(this);
    page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                         [self, ping](const QVariant&) {
                             if (self && self->ping_ == ping)
                                 self->pingOut_ = false;
                         });
}

void TPreviewGuard::Stop(pid_t pid, Reason reason) {
    if (stopped_ == pid)
        return; // already on its way
    if (pid == busyPid_) {
        stopped_ = pid;
        stopReason_ = reason;
    }
    ::kill(pid, SIGKILL);
}

namespace {

QString GuardText(int k) {
    const int base = Form1 != nullptr && Form1->LanguageBase == 100 ? 100 : 0;
    return ravelto::LoadStr(base + k);
}

} // namespace

void TPreviewGuard::ShowMessage(Reason reason) {
    QString text;
    switch (reason) {
    case Memory:
        text = GuardText(72).replace(QStringLiteral("%d"),
                                     QString::number(limits_.MemoryBytes / (1024 * 1024)));
        break;
    case Busy:
        text = GuardText(74);
        break;
    case Ended:
        text = GuardText(75);
        break;
    }
    if (!message_) {
        message_ = new QLabel(view_);
        message_->setObjectName(QStringLiteral("previewMessage"));
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        message_->setMargin(24);
        message_->setAutoFillBackground(true);
    }
    message_->setText(text);
    message_->setGeometry(view_->rect());
    message_->show();
    message_->raise();
    emit Stopped(reason);
}

void TPreviewGuard::HideMessage() {
    if (message_)
        message_->hide();
}

QString TPreviewGuard::Message() const {
    return message_ && !message_->isHidden() ? message_->text() : QString();
}

bool TPreviewGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize && message_)
        message_->setGeometry(view_->rect());
    return QObject::eventFilter(watched, event);
}

TPreviewGuard* PreviewGuardOf(QWebEngineView* view) {
    auto* guard = view->findChild<TPreviewGuard*>(QString(), Qt::FindDirectChildrenOnly);
    return guard ? guard : new TPreviewGuard(view);
}

void WatchPreviewPage(QWebEngineView* view, QWebEnginePage* page) {
    PreviewGuardOf(view)->Watch(page);
}
