#include "ui/TeamSync.h"

#include "engine/Messages.h"
#include "memory/Team.h"
#include "ui/Application.h"
#include "ui/Main.h"
#include "ui/MemoryLink.h"
#include "ui/Suggestions.h"
#include "ui_Main.h"

#include <QLabel>
#include <QListView>
#include <QStatusBar>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using ravelto::memory::Memory;
using ravelto::memory::Team;
using ravelto::memory::TeamOf;

// What the syncs' threads share with the window: the object to report to
// (none once it is gone) and how many of them still run.
struct TTeamSync::Channel {
    std::mutex mutex;
    std::condition_variable done;
    TTeamSync* link = nullptr;
    int running = 0;
};

struct TTeamSync::Outcome {
    std::int64_t pulled = 0;
    bool reached = false;
    std::vector<std::string> notices;
    std::string refusal;
};

TTeamSync::TTeamSync(std::shared_ptr<Memory> memory, QObject* parent)
    : QObject(parent), memory_(std::move(memory)), channel_(std::make_shared<Channel>()) {
    channel_->link = this;
    if (Team* team = memory_ ? TeamOf(*memory_) : nullptr) {
        address_ = QString::fromStdString(ravelto::memory::ShownAddress(team->Address()));
        team->QueueOnly();
    }
    period_.setInterval(Period);
    connect(&period_, &QTimer::timeout, this, &TTeamSync::Start);
    period_.start();
    watch_.setSingleShot(true);
    connect(&watch_, &QTimer::timeout, this, &TTeamSync::Watch);
}

TTeamSync::~TTeamSync() {
    std::unique_lock lock(channel_->mutex);
    channel_->link = nullptr;
    // A sync that is nearly done is let finish, so that the program does not
    // end under it; one that waits for a server that hangs is left behind
    // (its units stay queued in the replica).
    channel_->done.wait_for(lock, std::chrono::seconds(2),
                            [this] { return channel_->running == 0; });
}

void TTeamSync::Soon() {
    Start();
}

void TTeamSync::Start() {
    if (refused_ || !memory_)
        return;
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    silent_ = false;
    watch_.start(Patience);
    {
        const std::lock_guard lock(channel_->mutex);
        ++channel_->running;
    }
    std::thread([memory = memory_, channel = channel_]() mutable {
        Outcome outcome;
        Team* team = TeamOf(*memory);
        try {
            if (team != nullptr) {
                const ravelto::memory::SyncCount count = team->Sync();
                outcome.pulled = count.Pulled;
                outcome.reached = count.Reached;
            }
        } catch (const std::exception& e) {
            outcome.refusal = e.what();
        }
        if (team != nullptr)
            outcome.notices = team->TakeNotices();
        team = nullptr;
        memory.reset(); // the last owner closes the memory here, not after the report
        const std::lock_guard lock(channel->mutex);
        if (TTeamSync* link = channel->link)
            QMetaObject::invokeMethod(
                link, [link, outcome] { link->Finished(outcome); }, Qt::QueuedConnection);
        --channel->running;
        channel->done.notify_all();
    }).detach();
}

void TTeamSync::Finished(const Outcome& outcome) {
    running_ = false;
    watch_.stop();
    const std::string back =
        ravelto::Say("the team memory %s is reachable again", {address_.toStdString()});
    const QString backNote = QString::fromStdString(ravelto::Say("team memory reachable again"));
    bool toldBack = false;
    for (const std::string& notice : outcome.notices) {
        // The team tells of two things: lost, and back again.
        if (notice == back) {
            toldBack = true;
            emit Note(backNote, QString::fromStdString(notice), false);
        } else {
            emit Note(QString::fromStdString(
                          ravelto::Say("team memory not reachable: the local replica is used")),
                      QString::fromStdString(notice), true);
        }
    }
    // A server that did not answer for a while and then did.
    if (silent_ && outcome.reached && !toldBack)
        emit Note(backNote, QString::fromStdString(back), false);
    silent_ = false;
    if (!outcome.refusal.empty()) {
        // A refusal does not mend itself: the window goes on with the
        // replica until the settings name another server.
        refused_ = true;
        period_.stop();
        emit Refused(QString::fromStdString(outcome.refusal));
        return;
    }
    if (outcome.pulled > 0)
        emit Pulled(outcome.pulled);
    if (again_) {
        again_ = false;
        Start();
    }
}

void TTeamSync::Watch() {
    if (!running_ || silent_)
        return;
    silent_ = true;
    emit Note(QString::fromStdString(
                  ravelto::Say("team memory does not answer: the local replica is used")),
              QString::fromStdString(ravelto::Say(
                  "the team memory %s does not answer: the local replica is used, and its "
                  "new units are sent when the server is back",
                  {address_.toStdString()})),
              true);
}

namespace {

constexpr const char* NoteName = "TeamNote";

QLabel* NoteOf(TForm1& form) {
    return form.findChild<QLabel*>(QString::fromLatin1(NoteName));
}

void ShowNote(TForm1& form, const QString& text, const QString& details = QString()) {
    QLabel* note = NoteOf(form);
    if (note == nullptr)
        return;
    note->setText(text);
    note->setToolTip(details);
    note->setVisible(!text.isEmpty());
}

} // namespace

void SetUpTeamMemory(TForm1& form) {
    auto* note = new QLabel(&form);
    note->setObjectName(QString::fromLatin1(NoteName));
    note->setTextFormat(Qt::PlainText);
    form.statusBar()->addPermanentWidget(note);
    note->hide();
    TMemoryLink* link = form.MemoryLink;
    // The server of the settings once the window is up and has read them.
    QTimer::singleShot(0, &form, [&form] { FollowMemorySettings(form); });
    QObject::connect(link, &TMemoryLink::TeamNote, note,
                     [&form](const QString& text, const QString& details, bool lasting) {
                         ShowNote(form, text, details);
                         // "Reachable again" goes after a while; "not reachable" stays
                         // while it holds.
                         if (lasting)
                             return;
                         QTimer::singleShot(10000, NoteOf(form), [&form, text] {
                             if (QLabel* shown = NoteOf(form);
                                 shown != nullptr && shown->text() == text)
                                 ShowNote(form, QString());
                         });
                     });
    QObject::connect(link, &TMemoryLink::TeamRefused, note, [&form](const QString& message) {
        ShowNote(form,
                 QString::fromStdString(
                     ravelto::Say("team memory refuses the connection: the local replica is used")),
                 message);
        ShowErrorBox(message);
    });
    QObject::connect(link, &TMemoryLink::TeamPulled, note, [&form] {
        // The units pulled may match the chosen row: its suggestions anew,
        // without clearing those shown until they come.
        const int row = form.ui->TextBox->currentIndex().row();
        if (row >= 0 && static_cast<std::size_t>(row) < form.Doc.TextItems.size())
            form.MemoryLink->Ask(row, MemorySource(form, static_cast<std::size_t>(row)));
    });
}

void FollowMemorySettings(TForm1& form) {
    if (form.MemoryLink == nullptr || !form.MemoryLink->FollowSettings())
        return;
    ShowNote(form, QString());
    for (const QString& notice : form.MemoryLink->Notices())
        ShowErrorBox(notice);
    FindTranslatedRows(form);
    AskMemory(form, form.ui->TextBox->currentIndex().row());
}
