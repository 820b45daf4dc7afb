// `ravelto [PAGE]`, `--help` and `--version`: the page named on the command
// line opened as File -> Open opens it, a page that cannot be read in the
// error box, and the calls that print and end without a window.
#include "DocumentWindow.h"

#include "settings/Strings.h"
#include "ui/Preview.h"

#include <QAction>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// Holds four texts: title, heading, paragraph and alt text. The window tests below count on this
// with Rows() being 4 and Row(1) the heading.
const std::string Page = "<html><head><title>A page</title></head>\r\n"
                         "<body><h1>Hello world</h1>\r\n"
                         "<p>A first paragraph.</p>\r\n"
                         "<img src=\"a.png\" alt=\"A picture\">\r\n"
                         "</body></html>\r\n";

// The result has three forms: no value for a wrong call, an empty string when no page is named,
// and otherwise a cleaned absolute path, with relative names resolved against the folder passed
// in.
TEST(PageArgumentTest, namesAtMostOnePage_fullPathFromTheCurrentFolder) {
    const QString cwd = QStringLiteral("/home/user/site");
    struct Case {
        std::vector<const char*> arguments; // after the program's name
        std::optional<const char*> page;    // nothing for a wrong call
    };
    // "--" ends the options, so "-dash.html" and even "--help" after it are page names, while "-"
    // alone is a name without it. An empty argument is a wrong call and must not pass for "no
    // page".
    const Case cases[] = {
        {{}, ""},
        {{"index.html"}, "/home/user/site/index.html"},
        {{"./de/index.htm"}, "/home/user/site/de/index.htm"},
        {{"../other/a b.html"}, "/home/user/other/a b.html"},
        {{"/srv/www/page.html"}, "/srv/www/page.html"},
        {{"/srv//www/./page.html"}, "/srv/www/page.html"},
        {{"--", "-dash.html"}, "/home/user/site/-dash.html"},
        {{"--", "--help"}, "/home/user/site/--help"},
        {{"-"}, "/home/user/site/-"},
        {{"a.html", "b.html"}, std::nullopt},
        {{"--", "a.html", "b.html"}, std::nullopt},
        {{"--bogus"}, std::nullopt},
        {{"-x", "a.html"}, std::nullopt},
        {{"a.html", "--bogus"}, std::nullopt},
        {{""}, std::nullopt},
        {{"--", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The list starts with the program's name, which PageArgument must skip.
        QStringList arguments{QStringLiteral("ravelto")};
        for (const char* argument : c.arguments)
            arguments << QString::fromUtf8(argument);
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const std::optional<QString> page = PageArgument(arguments, cwd);
        // Stops here on a mismatch, because the comparison below reads c.page and may do so only
        // when it has a value.
        ASSERT_EQ(page.has_value(), c.page.has_value());
        if (page) {
            EXPECT_EQ(*page, QString::fromUtf8(*c.page));
        }
    }
}

// A status means the question was answered on the given stream and the program can end; no value
// means nothing was written and the start goes on.
TEST(InfoOptionsTest, helpAndVersion_anywhereBeforeTheEndOfOptions) {
    const std::string version = "Ravelto " RAVELTO_VERSION "\n";
    const std::string help = std::string(ProgramUsage) + ProgramHelp;
    struct Case {
        std::vector<const char*> arguments;
        std::optional<int> status;
        std::string out;
    };
    // An info option counts after a page name and after Qt's own options too, but not after "--".
    // For "--help --version" only the help is printed.
    const Case cases[] = {
        {{"--version"}, 0, version},        {{"--help"}, 0, help},
        {{"page.html", "--help"}, 0, help}, {{"-platform", "offscreen", "--version"}, 0, version},
        {{"--help", "--version"}, 0, help}, {{"--", "--version"}, std::nullopt, ""},
        {{"page.html"}, std::nullopt, ""},  {{}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Unlike the argv of main, this one has no null pointer after its last entry, so the count
        // alone marks the end.
        std::vector<const char*> argv{"ravelto"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::ostringstream out;
        const std::optional<int> status =
            AnswerInfoOptions(static_cast<int>(argv.size()), argv.data(), out);
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out.str(), c.out);
    }
    // The version the window shows is the one printed.
    EXPECT_EQ(ravelto::LoadStr(999), QStringLiteral(RAVELTO_VERSION));
}

// The program itself, without a display: what it prints, where, and its
// exit status.
struct Outcome {
    // Stays -1 when the program did not start, hung or crashed, so it cannot be mistaken for one
    // of the exit statuses the tests expect.
    int status = -1;
    QString out;
    QString err;
};

// Runs the built program to its end and collects its status and both outputs. On a timeout the
// outputs stay empty.
Outcome RunProgram(const QStringList& arguments) {
    // Without these variables Qt finds no display and no preset platform, even when the tests
    // themselves run on a desktop or with an offscreen setting.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(RAVELTO_PROGRAM), arguments);
    Outcome run;
    // Also false when the program could not be started. The second wait lets a killed process end
    // before the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // After a crash the exit code means nothing, so it is not read.
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(ProgramTest, versionAndHelp_printWithoutADisplay) {
    Outcome run = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("Ravelto ") + ravelto::LoadStr(999) + QLatin1Char('\n'));
    // Empty error output also shows that Qt did not complain about the absent display.
    EXPECT_EQ(run.err, QString());

    run = RunProgram({QStringLiteral("page.html"), QStringLiteral("--help")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QString::fromUtf8(ProgramUsage) + QString::fromUtf8(ProgramHelp));
    EXPECT_EQ(run.err, QString());
}

// Qt's own options are taken: without a display the window could not start
// unless "-platform offscreen" reached Qt, and "-style" is no wrong call.
TEST(ProgramTest, wrongCall_printsTheUsageToStandardError) {
    const QStringList qtOptions{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                QStringLiteral("-style"), QStringLiteral("fusion")};
    // The last call passes one argument that is empty, which differs from passing none.
    const QStringList wrongCalls[] = {
        {QStringLiteral("a.html"), QStringLiteral("b.html")},
        {QStringLiteral("--bogus")},
        {QString()},
    };
    for (const QStringList& call : wrongCalls) {
        SCOPED_TRACE(call.join(QLatin1Char(' ')).toStdString());
        const Outcome run = RunProgram(qtOptions + call);
        EXPECT_EQ(run.status, ExitWrongCall);
        // The usage must not reach standard output, where a script would take it for a result.
        EXPECT_EQ(run.out, QString());
        // Only the end is compared, which leaves room for a message ahead of the usage.
        EXPECT_TRUE(run.err.endsWith(QString::fromUtf8(ProgramUsage))) << run.err.toStdString();
    }
}

// With Qt's options and one page the window starts and stays until it is
// closed; a wrong call would have ended at once.
TEST(ProgramTest, qtOptionsAndAPage_startTheWindow) {
    // Serves as home, configuration and working folder, which keeps the user's own settings out of
    // the run. No page.html is created in it: the test is about the call being accepted, and what
    // the window shows is left to the tests below.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home.path());
    process.start(QStringLiteral(RAVELTO_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                   QStringLiteral("-style"), QStringLiteral("fusion"),
                   QStringLiteral("page.html")});
    ASSERT_TRUE(process.waitForStarted());
    // Not finishing is the success here: the program must still run after three seconds. If it has
    // ended, its exit code and error output explain why.
    EXPECT_FALSE(process.waitForFinished(3000))
        << "ended with " << process.exitCode() << ": "
        << QString::fromUtf8(process.readAllStandardError()).toStdString();
    // Asks the program to end and kills it only after ten more seconds; how it ends is not judged.
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

using CommandLinePageTest = DocumentWindow;

// Follows the way of a real call: PageArgument makes the full path from the folder,
// OpenCommandLinePage takes it, and the empty Command lets the opening finish before the window is
// looked at.
TEST_F(CommandLinePageTest, page_opensAsFileOpenDoes_recentFilesIncluded) {
    const QString path = WriteFile(QStringLiteral("site/index.html"), Page);
    const std::optional<QString> page =
        PageArgument({QStringLiteral("ravelto"), QStringLiteral("index.html")},
                     dir.filePath(QStringLiteral("site")));
    ASSERT_TRUE(page);
    ASSERT_EQ(*page, path);
    OpenCommandLinePage(*page);
    Command([] {}); // after what was queued before it
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    // Page 1 of the notebook is the opened document; page 0 is the start page, where a failed
    // opening stays.
    EXPECT_EQ(ui->Notebook->currentIndex(), 1);
    EXPECT_EQ(Form1->OpenDialog.FileName, path);
    EXPECT_EQ(Form1->windowTitle(), Form1->TitleText + QStringLiteral(" - ") + path);
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Row(1), QStringLiteral("Hello world"));
    EXPECT_TRUE(ui->mClose->isEnabled());
    EXPECT_TRUE(ui->mExport->isEnabled());
    EXPECT_EQ(Form1->Previewer->Document(), QUrl::fromLocalFile(path));
    // The browser is compared with what the previewer says it shows, not with the file's path, as
    // the two addresses need not be the same.
    EXPECT_EQ(ui->Browser->url(), Form1->Previewer->Shown());
    EXPECT_EQ(Form1->History[0], path);
    EXPECT_TRUE(Form1->HistoryEntries[0]->isVisible());
    // The "&" makes the digit the key for this menu entry.
    EXPECT_EQ(Form1->HistoryEntries[0]->text(), QStringLiteral("&1 ") + path);
    EXPECT_TRUE(Form1->HistorySeparator->isVisible());
    EXPECT_TRUE(PreviewText(QStringLiteral("Hello world")).contains(QStringLiteral("Hello world")));
}

// Opening first and then second leaves second on top. Opening first again must neither move it up
// nor list it twice, hence the empty third place.
TEST_F(CommandLinePageTest, pageAlreadyRecent_keepsItsPlace) {
    const QString first = WriteFile(QStringLiteral("first.html"), Page);
    const QString second = WriteFile(QStringLiteral("second.html"), Page);
    Open(first);
    Open(second);
    ASSERT_EQ(Form1->History[0], second);
    OpenCommandLinePage(first);
    Command([] {});
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Form1->OpenDialog.FileName, first);
    EXPECT_EQ(Form1->History[0], second);
    EXPECT_EQ(Form1->History[1], first);
    EXPECT_TRUE(Form1->History[2].isEmpty());
}

TEST_F(CommandLinePageTest, unreadablePage_showsTheErrorBox_leavesTheStartPage) {
    // A folder with a page's name exists but cannot be read as a file, so a mere test for
    // existence would not catch it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.html")));
    for (const QString& name : {QStringLiteral("missing.html"), QStringLiteral("folder.html")}) {
        SCOPED_TRACE(name.toStdString());
        // Both names use the same window, so the list is emptied to expect exactly one message for
        // each. The second round also starts from what the first failure left behind.
        Errors.clear();
        const QString path = dir.filePath(name);
        OpenCommandLinePage(path);
        Command([] {});
        EXPECT_EQ(Errors, QStringList{QStringLiteral("cannot open the file ") + path});
        EXPECT_EQ(ui->Notebook->currentIndex(), 0);
        EXPECT_FALSE(ui->mClose->isEnabled());
        EXPECT_EQ(Rows(), 0);
        // A page that could not be opened must not enter the recent files.
        EXPECT_TRUE(Form1->History[0].isEmpty());
        EXPECT_FALSE(Form1->HistorySeparator->isVisible());
    }
}

} // namespace
