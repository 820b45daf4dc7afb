#pragma once
// The window's tie to a team memory on a server: its replica pulled at the
// start and every few seconds, its accepts sent at once, each sync on a
// thread of its own, so that the window never waits for the network, not
// even for a server that hangs. What the window should tell comes as
// signals: a note for the status bar (not reachable, back again), a refusal
// for the error box (a wrong password, a missing database), and the pulls
// that brought units, after which the chosen row is looked up again.
#include "memory/Memory.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class TTeamSync : public QObject {
    Q_OBJECT
public:
    // memory is a team's replica (memory::TeamOf gives its team); from now
    // on its units are only queued when put in, and sent by the syncs here.
    TTeamSync(std::shared_ptr<ravelto::memory::Memory> memory, QObject* parent = nullptr);
    ~TTeamSync() override;

    // A sync as soon as the one running, if any, is over.
    void Soon();
    // Whether a sync is running.
    bool Busy() const { return running_; }

    // Every how often the replica is pulled, and after how long a sync
    // that has not come back counts as a server that does not answer.
    static inline std::chrono::milliseconds Period{2000};
    static inline std::chrono::milliseconds Patience{10000};

signals:
    void Pulled(qint64 units);
    // A short text for the status bar, its whole story for the tool tip;
    // lasting while it holds, else shown for a while.
    void Note(const QString& text, const QString& details, bool lasting);
    void Refused(const QString& message);

private:
    struct Channel;
    struct Outcome;
    void Start();
    void Finished(const Outcome& outcome);
    void Watch();

    std::shared_ptr<ravelto::memory::Memory> memory_;
    std::shared_ptr<Channel> channel_;
    QTimer period_, watch_;
    bool running_ = false, again_ = false, refused_ = false;
    bool silent_ = false; // "does not answer" told for the sync running
    QString address_;
};

class TForm1;

// The status bar's note of the team memory, and the window's answers to the
// syncs: a refusal in the error box, the chosen row looked up again after a
// pull that brought units.
void SetUpTeamMemory(TForm1& form);
// At the start and after the options' OK: a team memory's server named,
// changed or cleared opens the memory anew.
void FollowMemorySettings(TForm1& form);
