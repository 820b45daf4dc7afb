// The window on a team memory: a real PostgreSQL server of the test's own
// (started in a temporary folder, stopped at the end), the window's replica
// synced on threads of its own, and a second client beside it.
#include "DocumentWindow.h"

#include "memory/Memory.h"
#include "memory/Team.h"
#include "settings/Settings.h"
#include "settings/options.h"
#include "tests/memory/PgServer.h"
#include "ui/MemoryLink.h"
#include "ui/Suggestions.h"
#include "ui/TeamSync.h"
#include "ui_options.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

using ravelto::memory::Memory;
using ravelto::memory::Team;
using ravelto::memory::TeamOf;

const std::string Page = "<html lang=\"en\"><body>\n"
                         "<p>Save the file.</p>\n"
                         "<p>Open the file.</p>\n"
                         "<p>Close the window.</p>\n"
                         "</body></html>\n";

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

ravelto::memory::Unit Made(std::string source, std::string target) {
    ravelto::memory::Unit unit;
    unit.SourceLanguage = "en";
    unit.TargetLanguage = "de";
    unit.Source = std::move(source);
    unit.Target = std::move(target);
    return unit;
}

} // namespace

class TeamWindowTest : public DocumentWindow {
protected:
    void SetUp() override {
        // The password as a team's members give it: outside the address.
        setenv("PGPASSWORD", "secret", 1);
        TTeamSync::Period = std::chrono::milliseconds(300);
        TTeamSync::Patience = std::chrono::milliseconds(1500);
        DocumentWindow::SetUp();
        ravelto::MemorySettings settings;
        settings.TargetLanguage = QStringLiteral("de");
        ravelto::SaveMemorySettings(settings);
        QObject::connect(Form1->MemoryLink, &TMemoryLink::TeamNote, Form1,
                         [this](const QString& note) { Notes << note; });
    }
    void TearDown() override {
        DocumentWindow::TearDown();
        unsetenv("PGPASSWORD");
    }

    // The server's address without the password.
    std::string Address(const std::string& database = "team") const {
        return "postgresql://ravelto@/" + database + "?host=" + server.Dir();
    }
    // The window on the team memory, its first sync over.
    void UseTeam() {
        Form1->MemoryLink->Reopen(Address());
        ASSERT_NE(Form1->MemoryLink->TeamSync(), nullptr);
        ASSERT_TRUE(Form1->MemoryLink->Notices().isEmpty())
            << Utf8(Form1->MemoryLink->Notices().join(QLatin1Char('\n')));
        ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->MemoryLink->TeamSync()->Busy(); }, 10000));
        ASSERT_EQ(ServerUnits(), "0");
        ASSERT_TRUE(Errors.isEmpty()) << Utf8(Errors.join(QLatin1Char('\n')));
    }
    std::string ServerUnits() const { return server.Value("SELECT count(*) FROM ravelto_units"); }
    bool ServerHolds(const std::string& count, int timeoutMs = 10000) const {
        return QTest::qWaitFor([&] { return ServerUnits() == count; }, timeoutMs);
    }
    std::vector<std::string> Targets(const std::string& source) const {
        return Form1->MemoryLink->Get()->ExactTarget(source, "en", "de").Targets;
    }
    int NotesWith(const char* words) const {
        int n = 0;
        for (const QString& note : Notes)
            n += note.contains(QLatin1String(words)) ? 1 : 0;
        return n;
    }
    QLabel* Note() const { return Form1->findChild<QLabel*>(QStringLiteral("TeamNote")); }
    void OpenPage() {
        Open(WriteFile(QStringLiteral("page.html"), Page));
        ASSERT_EQ(Rows(), 3);
    }
    std::unique_ptr<Memory> OtherClient() {
        return Team::Open(Address(), server.Dir() + "/other.sqlite");
    }

    ravelto::testing::Server server;
    QStringList Notes;
};

// An accept is on the server at once; the other client has it after its
// pull, and what the other accepts comes into the window by the window's own
// pulls, the chosen row's suggestions with it.
TEST_F(TeamWindowTest, acceptsTravelBothWays_theChosenRowsSuggestionsRefreshed) {
    UseTeam();
    OpenPage();
    auto other = OtherClient();
    ClickRow(0);
    Accept(QStringLiteral("Datei speichern."));
    ASSERT_TRUE(Errors.isEmpty()) << Utf8(Errors.join(QLatin1Char('\n')));
    ASSERT_TRUE(ServerHolds("1"));
    TeamOf(*other)->Sync();
    EXPECT_EQ(other->ExactTarget("Save the file.", "en", "de").Targets,
              std::vector<std::string>{"Datei speichern."});

    // The row is chosen, without suggestions, before the other accepts.
    ClickRow(1);
    QTest::qWait(400);
    ASSERT_EQ(Form1->Suggestions->Row(), 1);
    ASSERT_EQ(Form1->Suggestions->List->count(), 0);
    other->AddUnit(Made("Open the file.", "Datei öffnen."));
    ASSERT_EQ(ServerUnits(), "2");
    // No click: the pull brings it and the row is looked up again.
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->Suggestions->List->count() == 1; }, 10000));
    EXPECT_EQ(Form1->Suggestions->Row(), 1);
    EXPECT_EQ(Targets("Open the file."), std::vector<std::string>{"Datei öffnen."});
    // The window's own unit came back from the server once, not twice.
    EXPECT_EQ(Form1->MemoryLink->Get()->Size(), 2);
    EXPECT_TRUE(Notes.isEmpty()) << Utf8(Notes.join(QLatin1Char('\n')));
}

// The server stopped: accepts go on into the replica and the queue, the
// window says once that the team memory cannot be reached, and when the
// server is back it says so and sends the queue, each unit once.
TEST_F(TeamWindowTest, serverStopped_windowGoesOnAndSaysOnce_catchesUpWhenBack) {
    UseTeam();
    OpenPage();
    server.Stop();
    ClickRow(0);
    Accept(QStringLiteral("Datei speichern."));
    ClickRow(1);
    Accept(QStringLiteral("Datei öffnen."));
    EXPECT_TRUE(Errors.isEmpty()) << Utf8(Errors.join(QLatin1Char('\n')));
    EXPECT_EQ(Targets("Save the file."), std::vector<std::string>{"Datei speichern."});
    EXPECT_EQ(Targets("Open the file."), std::vector<std::string>{"Datei öffnen."});
    ASSERT_TRUE(QTest::qWaitFor([&] { return NotesWith("not reachable") > 0; }, 10000));
    // Many periods later it has still been said once, in the status bar.
    QTest::qWait(2000);
    EXPECT_EQ(NotesWith("not reachable"), 1) << Utf8(Notes.join(QLatin1Char('\n')));
    ASSERT_NE(Note(), nullptr);
    EXPECT_TRUE(Note()->isVisible());
    EXPECT_TRUE(Note()->text().contains(QLatin1String("not reachable"))) << Utf8(Note()->text());
    // The whole story, the reason too, in its tool tip; no password anywhere.
    EXPECT_TRUE(Note()->toolTip().contains(QString::fromStdString(Address())))
        << Utf8(Note()->toolTip());
    EXPECT_FALSE(Note()->toolTip().contains(QLatin1String("secret")));
    // Usable meanwhile: a third accept, and the local suggestions.
    ClickRow(2);
    Accept(QStringLiteral("Fenster schließen."));
    EXPECT_EQ(Targets("Close the window."), std::vector<std::string>{"Fenster schließen."});
    EXPECT_TRUE(Errors.isEmpty()) << Utf8(Errors.join(QLatin1Char('\n')));

    server.Start();
    ASSERT_TRUE(ServerHolds("3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return NotesWith("reachable again") == 1; }, 10000));
    EXPECT_TRUE(Note()->text().contains(QLatin1String("reachable again")));
    QTest::qWait(1000);
    EXPECT_EQ(ServerUnits(), "3");
    EXPECT_EQ(server.Value("SELECT count(DISTINCT source) FROM ravelto_units"), "3");
    EXPECT_EQ(Form1->MemoryLink->Get()->Size(), 3);
    EXPECT_EQ(NotesWith("not reachable"), 1);
}

// A server that takes the connection and then answers nothing (its process
// for the window's connection stopped): the accept returns at once, the
// window says the server does not answer, and the unit arrives when it
// answers again.
TEST_F(TeamWindowTest, serverThatHangs_neverHoldsUpTheWindow) {
    UseTeam();
    OpenPage();
    const std::string pid =
        server.Value("SELECT pid FROM pg_stat_activity WHERE application_name = 'ravelto' LIMIT 1");
    ASSERT_GT(std::atoi(pid.c_str()), 0) << pid;
    const pid_t backend = std::atoi(pid.c_str());
    ASSERT_EQ(kill(backend, SIGSTOP), 0);
    // Should the window wait for it after all, the test goes on after a
    // while and fails instead of hanging.
    std::atomic<bool> accepted{false}, rescued{false};
    std::thread rescue([&] {
        for (int i = 0; i < 300 && !accepted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!accepted) {
            rescued = true;
            kill(backend, SIGCONT);
        }
    });
    // A sync is let run into the stopped process first.
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->MemoryLink->TeamSync()->Busy(); }, 5000));
    QTest::qWait(200);
    ClickRow(0);
    Accept(QStringLiteral("Datei speichern."));
    ClickRow(1);
    accepted = true;
    rescue.join();
    EXPECT_FALSE(rescued);
    EXPECT_EQ(Targets("Save the file."), std::vector<std::string>{"Datei speichern."});
    ASSERT_TRUE(QTest::qWaitFor([&] { return NotesWith("does not answer") == 1; }, 10000))
        << Utf8(Notes.join(QLatin1Char('\n')));
    EXPECT_TRUE(Form1->MemoryLink->TeamSync()->Busy());
    EXPECT_EQ(ServerUnits(), "0");

    ASSERT_EQ(kill(backend, SIGCONT), 0);
    ASSERT_TRUE(ServerHolds("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return NotesWith("reachable again") == 1; }, 10000))
        << Utf8(Notes.join(QLatin1Char('\n')));
    EXPECT_EQ(NotesWith("does not answer"), 1);
    EXPECT_TRUE(Errors.isEmpty()) << Utf8(Errors.join(QLatin1Char('\n')));
}

// A wrong password or a missing database: one error box naming the address
// without its password; the window goes on with the replica alone.
TEST_F(TeamWindowTest, refusedConnection_oneClearMessageWithoutThePassword) {
    const struct {
        std::string address;
        const char* says;
    } cases[] = {
        {"postgresql://ravelto:wrongword@/team?host=" + server.Dir(), "password"},
        {Address("nosuchbase"), "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        Errors.clear();
        Form1->MemoryLink->Reopen(c.address);
        ASSERT_NE(Form1->MemoryLink->Get(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Errors.isEmpty(); }, 10000));
        QTest::qWait(1000); // several periods: said once
        ASSERT_EQ(Errors.size(), 1) << Utf8(Errors.join(QLatin1Char('\n')));
        const QString& message = Errors.front();
        EXPECT_TRUE(message.contains(QLatin1String("refuses the connection"))) << Utf8(message);
        EXPECT_TRUE(
            message.contains(QString::fromStdString(ravelto::memory::ShownAddress(c.address))))
            << Utf8(message);
        EXPECT_TRUE(message.contains(QLatin1String(c.says))) << Utf8(message);
        EXPECT_FALSE(message.contains(QLatin1String("wrongword"))) << Utf8(message);
        // The replica still takes what is accepted.
        EXPECT_NO_THROW(Form1->MemoryLink->Put({Made("Print", "Drucken")}));
        EXPECT_EQ(Targets("Print"), std::vector<std::string>{"Drucken"});
    }
}

// The server named in Options (no password there) is what the window opens
// from then on, and at the next start; RAVELTO_MEMORY, where set, wins over
// it.
TEST_F(TeamWindowTest, serverNamedInOptions_opensTheTeamMemory_environmentWins) {
    ASSERT_EQ(Form1->MemoryLink->TeamSync(), nullptr);
    bool shown = false;
    Command([&] {
        // Answered from within the dialog's own loop.
        QTimer::singleShot(0, [&] {
            shown = OptionsDlg->isVisible();
            OptionsDlg->ui->TeamEdit->setText(QString::fromStdString(Address()));
            QTest::mouseClick(OptionsDlg->ui->OKBtn, Qt::LeftButton);
        });
        Form1->mOptionsClick();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(Utf8(ravelto::LoadMemorySettings().TeamServer), Address());
    EXPECT_EQ(Form1->MemoryLink->Opened(), Address());
    ASSERT_NE(Form1->MemoryLink->TeamSync(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->MemoryLink->TeamSync()->Busy(); }, 10000));
    EXPECT_EQ(server.Value("SELECT count(*) FROM ravelto_meta"), "2"); // the tables made
    EXPECT_TRUE(Errors.isEmpty()) << Utf8(Errors.join(QLatin1Char('\n')));

    // The next start opens it too, once the window is up.
    Form1->close();
    DestroyWindows();
    CreateWindows();
    Form1->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->MemoryLink->TeamSync() != nullptr; }, 5000));
    EXPECT_EQ(Form1->MemoryLink->Opened(), Address());

    setenv("RAVELTO_MEMORY", Utf8(dir.filePath(QStringLiteral("own.sqlite"))).c_str(), 1);
    EXPECT_EQ(ChosenMemory(), Utf8(dir.filePath(QStringLiteral("own.sqlite"))));
    unsetenv("RAVELTO_MEMORY");
    EXPECT_EQ(ChosenMemory(), Address());
}
