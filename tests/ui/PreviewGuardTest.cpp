// The preview is bounded: a page that fills memory or keeps the processor
// busy is stopped past its limit, a message stands in place of the preview,
// and the next page shows as always.
#include "ui/PreviewGuard.h"
#include "DocumentWindow.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(PreviewBusyWatch, stopsOnlyARendererBusyAllAlongWithoutAnAnswerOrOnManyCores) {
    // Samples every half second over 4 s with a limit of 2 s: the processor
    // time used per second of wall time, and whether the page answers.
    struct Case {
        const char* what;
        double cpuPerSecond;
        bool answers;
        bool tooBusy;
    };
    const Case cases[] = {
        {"busy on one core, no answer", 1.0, false, true},
        {"busy on one core, answering", 1.0, true, false},
        {"idle, no answer (waiting, not eating)", 0.05, false, false},
        {"half a core, no answer", 0.5, false, false},
        {"workers on three cores, answering", 3.0, true, true},
        {"two cores, answering", 1.9, true, false},
    };
    for (const Case& c : cases) {
        TBusyWatch watch(2);
        bool seen = false;
        for (int k = 0; k <= 8; ++k) {
            const double now = 10 + 0.5 * k;
            watch.Sample(now, 5 + c.cpuPerSecond * 0.5 * k, c.answers ? 0 : 0.5 * k);
            seen = seen || watch.TooBusy();
        }
        EXPECT_EQ(seen, c.tooBusy) << c.what;
    }
    // Not before the limit has passed, however busy.
    TBusyWatch early(2);
    early.Sample(0, 0, 0);
    early.Sample(1.5, 1.5 * 4, 1.5);
    EXPECT_FALSE(early.TooBusy());
    // A new renderer starts from nothing.
    early.Sample(2.5, 2.5 * 4, 2.5);
    EXPECT_TRUE(early.TooBusy());
    early.Reset();
    early.Sample(3, 12, 3);
    EXPECT_FALSE(early.TooBusy());
}

TEST(PreviewProcessUse, readsMemoryAndProcessorTimeOfAProcessAndNothingOfAGoneOne) {
    TProcessUse before;
    ASSERT_TRUE(ReadProcessUse(::getpid(), before));
    EXPECT_GT(before.ResidentBytes, 1 << 20);
    QElapsedTimer clock;
    clock.start();
    volatile double x = 0;
    while (clock.elapsed() < 300)
        x = x + 1;
    TProcessUse after;
    ASSERT_TRUE(ReadProcessUse(::getpid(), after));
    EXPECT_GE(after.CpuSeconds - before.CpuSeconds, 0.15);

    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    TProcessUse gone;
    EXPECT_FALSE(ReadProcessUse(child, gone));
}

TEST(PreviewLimits, areAGibibyteOrAQuarterOfTheMemoryAndTenSeconds) {
    const TPreviewLimits limits = DefaultPreviewLimits();
    const qint64 quarter = qint64(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGE_SIZE) / 4;
    EXPECT_EQ(limits.MemoryBytes, std::min(qint64(1) << 30, quarter));
    EXPECT_EQ(limits.BusySeconds, 10);
}

class PreviewGuardTest : public DocumentWindow {
protected:
    TPreviewGuard* Guard() { return PreviewGuardOf(ui->Browser); }

    // Shows a hostile page and waits for the guard to stop it.
    TPreviewGuard::Reason ShowAndWaitForStop(const char* name, const std::string& page) {
        QSignalSpy stopped(Guard(), &TPreviewGuard::Stopped);
        Open(WriteFile(QLatin1String(name), page));
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !stopped.isEmpty(); }, 60000));
        return stopped.isEmpty() ? TPreviewGuard::Ended
                                 : stopped.first().first().value<TPreviewGuard::Reason>();
    }

    // The next page shows and keeps showing.
    void NextPageShows() {
        Open(WriteFile(QStringLiteral("next.html"), "<p>next page</p>"));
        ASSERT_TRUE(Errors.isEmpty());
        EXPECT_TRUE(PreviewText(QStringLiteral("next page")).contains(QStringLiteral("next page")));
        EXPECT_EQ(Guard()->Message(), QString());
        const qint64 pid = ui->Browser->page()->renderProcessPid();
        QTest::qWait(1000);
        EXPECT_EQ(ui->Browser->page()->renderProcessPid(), pid);
        EXPECT_EQ(Guard()->Message(), QString());
        EXPECT_TRUE(ui->TextBox->isEnabled());
    }
};

// Typed arrays live outside the script heap, so only the renderer's own
// memory tells.
TEST_F(PreviewGuardTest, aPageThatFillsMemoryIsStoppedPastTheLimit) {
    TPreviewLimits limits = Guard()->Limits();
    limits.MemoryBytes = qint64(300) << 20;
    Guard()->SetLimits(limits);
    const auto reason = ShowAndWaitForStop(
        "grow.html", "<p>growing</p><script>var kept = [];"
                     "function grow() { var a = new Uint8Array(16 << 20); a.fill(1); kept.push(a);"
                     "  setTimeout(grow, 0); } grow();</script>");
    EXPECT_EQ(reason, TPreviewGuard::Memory);
    EXPECT_TRUE(Guard()->Message().contains(QStringLiteral("300 MB")))
        << Guard()->Message().toStdString();
    NextPageShows();
}

TEST_F(PreviewGuardTest, aPageThatKeepsTheProcessorBusyIsStoppedWithAMessageInGerman) {
    Form1->LanguageBase = 100;
    TPreviewLimits limits = Guard()->Limits();
    limits.BusySeconds = 2;
    Guard()->SetLimits(limits);
    QElapsedTimer clock;
    clock.start();
    const auto reason =
        ShowAndWaitForStop("busy.html", "<p>busy</p><script>setTimeout(() => { for (;;) {} }, "
                                        "300);</script>");
    EXPECT_EQ(reason, TPreviewGuard::Busy);
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_TRUE(Guard()->Message().startsWith(QStringLiteral("Die Vorschau wurde angehalten")))
        << Guard()->Message().toStdString();
    NextPageShows();
}

// A renderer that ends by itself (here killed from outside) leaves a
// message too, and the next page shows.
TEST_F(PreviewGuardTest, aRendererThatEndsLeavesAMessage) {
    QSignalSpy stopped(Guard(), &TPreviewGuard::Stopped);
    Open(WriteFile(QStringLiteral("plain.html"), "<p>plain page</p>"));
    ASSERT_TRUE(PreviewText(QStringLiteral("plain page")).contains(QStringLiteral("plain page")));
    const qint64 pid = ui->Browser->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stopped.isEmpty(); }, 30000));
    EXPECT_EQ(stopped.first().first().value<TPreviewGuard::Reason>(), TPreviewGuard::Ended);
    EXPECT_EQ(Guard()->Message(), QStringLiteral("The preview stopped: the page's process ended."));
    NextPageShows();
}

// A page that works (a little memory, some processor time, answering) keeps
// showing under low limits.
TEST_F(PreviewGuardTest, aPageWithinTheLimitsKeepsShowing) {
    Guard()->SetLimits({qint64(600) << 20, 2});
    Open(WriteFile(QStringLiteral("calm.html"),
                   "<p>calm</p><script>var kept = new Uint8Array(32 << 20).fill(1);"
                   "setInterval(() => { var t = Date.now(); while (Date.now() - t < 50) {} }, "
                   "100);</script>"));
    ASSERT_TRUE(PreviewText(QStringLiteral("calm")).contains(QStringLiteral("calm")));
    QSignalSpy stopped(Guard(), &TPreviewGuard::Stopped);
    QTest::qWait(4000);
    EXPECT_TRUE(stopped.isEmpty());
    EXPECT_EQ(Guard()->Message(), QString());
}

} // namespace
