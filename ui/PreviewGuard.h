#pragma once
// What keeps the preview's page in, beside its request filter: the switches
// the program gives the web engine so that a page reaches no network by any
// protocol (no WebRTC candidates, STUN, TURN or mDNS, no WebTransport or QUIC,
// no host name resolved, no preconnect), and a guard that watches the
// renderer of the page the view shows and stops it when it takes more memory
// than the limit or keeps the processor busy without answering, with a
// message in place of the preview. None of this depends on Chromium's own
// sandbox, so it holds the same where the program runs as root.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <sys/types.h>
#include <vector>

class QLabel;
class QTimer;
class QWebEnginePage;
class QWebEngineView;

// The web engine's switches for the program's own process: those of the
// user's QTWEBENGINE_CHROMIUM_FLAGS that only change how pages are drawn or
// what is logged, then the program's own, which come last so that they win.
// Every other switch of the user's is left out (and named in dropped), since
// it could open a way out again (a proxy, resolver rules, features,
// a debugging port).
QByteArray PreviewChromiumFlags(const QByteArray& userFlags, QStringList* dropped = nullptr);

// The limits of one showing.
struct TPreviewLimits {
    // The resident memory (with what went to swap) of one renderer.
    qint64 MemoryBytes = 0;
    // How long a renderer may be busy (most of one core) while the page does
    // not answer, or busy with more than two cores, before it is stopped.
    double BusySeconds = 0;
};

// 1 GiB or a quarter of the machine's memory, whichever is less; 10 seconds.
TPreviewLimits DefaultPreviewLimits();

// Tells from samples of a renderer's processor time whether it is too busy.
class TBusyWatch {
public:
    explicit TBusyWatch(double busySeconds) : busySeconds_(busySeconds) {}
    // At wall time `now` (seconds) the renderer had used cpu seconds in all;
    // waiting: how long the page has not answered (0 when it does).
    void Sample(double now, double cpu, double waiting);
    // Over the last busySeconds the renderer used most of one core and the
    // page did not answer all that time, or it used more than two cores.
    bool TooBusy() const;
    void Reset() { samples_.clear(); }

private:
    struct TSample {
        double Now, Cpu, Waiting;
    };
    double busySeconds_;
    std::deque<TSample> samples_;
};

// What the guard reads of a process in /proc.
struct TProcessUse {
    qint64 ResidentBytes = 0; // VmRSS + VmSwap
    double CpuSeconds = 0;    // user + system time of all its threads
};
// Nothing for a process that is gone.
bool ReadProcessUse(pid_t pid, TProcessUse& use);
// The renderer processes below the program's own process: those the
// engine's zygotes forked.
std::vector<pid_t> RendererProcesses();

class TPreviewGuard : public QObject {
    Q_OBJECT
public:
    enum Reason { Memory, Busy, Ended };
    Q_ENUM(Reason)

    // The guard of view's pages; see PreviewGuardOf.
    explicit TPreviewGuard(QWebEngineView* view);
    ~TPreviewGuard() override;

    // Watches page, the view's new page, from now on; any message goes.
    // Sets the page's own settings that keep it off the network.
    void Watch(QWebEnginePage* page);
    void SetLimits(const TPreviewLimits& limits);
    TPreviewLimits Limits() const { return limits_; }
    // The message shown in place of the preview, empty when none.
    QString Message() const;

signals:
    // The page's renderer was stopped (or ended by itself) and the message
    // shown.
    void Stopped(TPreviewGuard::Reason reason);

private:
    void Tick();
    void Ping();
    void Stop(pid_t pid, Reason reason);
    void ShowMessage(Reason reason);
    void HideMessage();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWebEngineView* view_;
    QPointer<QWebEnginePage> page_;
    QTimer* timer_;
    QLabel* message_ = nullptr;
    TPreviewLimits limits_;
    TBusyWatch busy_;
    QElapsedTimer clock_;
    // The page's answer to the guard's ping: when it was sent, whether it
    // is still out, and which ping an answer belongs to.
    double pingSent_ = 0;
    bool pingOut_ = false;
    quint64 ping_ = 0;
    pid_t busyPid_ = 0;
    // The reason of a stop the guard made, until the renderer has gone.
    pid_t stopped_ = 0;
    Reason stopReason_ = Ended;
};

// The guard of view, made on first use.
TPreviewGuard* PreviewGuardOf(QWebEngineView* view);
// Lets the guard of view watch page, the view's new page; called for every
// new page of the preview before it loads.
void WatchPreviewPage(QWebEngineView* view, QWebEnginePage* page);
