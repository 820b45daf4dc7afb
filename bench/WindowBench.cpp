// The main window on a large page, offscreen: how long opening takes until
// the list is filled and the window answers, how long one accepted text takes
// (the save and the start of the preview's reload), and how long each frame
// takes while the whole list is scrolled through. Run by bench/run; not a test.
//
//   bench_window PAGE
//
// The page is copied into a folder of the run's own first, since every
// accept rewrites the open file; settings go to that folder as well.
#include "ui/Application.h"
#include "ui/Layout.h"
#include "ui/Main.h"
#include "ui/Preview.h"
#include "ui_Main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Milliseconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Spread {
    double Median = 0;
    double P95 = 0;
    double Max = 0;
};

Spread SpreadOf(std::vector<double> samples) {
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    auto const at = [&](double q) {
        return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))];
    };
    return {at(0.5), at(0.95), samples.back()};
}

// Waits until the preview has finished loading (or a minute has passed);
// returns how long that took.
double WaitForPreview(bool& loaded) {
    QElapsedTimer clock;
    clock.start();
    (void)QTest::qWaitFor([&] { return loaded; }, 60000);
    return Milliseconds(clock);
}

// LoadFile, then the events it left (the list's layout, the first paint):
// returns {LoadFile's own time, time until the window has answered}.
std::pair<double, double> TimeLoad(bool& loaded) {
    loaded = false;
    QElapsedTimer clock;
    clock.start();
    Form1->LoadFile();
    double const returned = Milliseconds(clock);
    QCoreApplication::processEvents();
    Form1->repaint();
    return {returned, Milliseconds(clock)};
}

void SelectRow(QListView* list, int row) {
    QModelIndex const index = list->model()->index(row, 0);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    Form1->TextBoxClick();
}

// Page-down steps from the top to the bottom of the list, each repainted.
std::vector<double> ScrollFrames(QListView* list) {
    list->scrollToTop();
    list->viewport()->repaint();
    QScrollBar* bar = list->verticalScrollBar();
    std::vector<double> frames;
    while (bar->value() < bar->maximum()) {
        QElapsedTimer clock;
        clock.start();
        bar->setValue(bar->value() + bar->pageStep());
        list->viewport()->repaint();
        frames.push_back(Milliseconds(clock));
    }
    return frames;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_window PAGE\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    PrepareWebView();
    TApplication app(argc, argv);
    ErrorBoxHook = [](const QString& message) {
        std::fprintf(stderr, "error box: %s\n", message.toUtf8().constData());
        std::exit(1);
    };

    QString const page = home.filePath(QStringLiteral("page.html"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), page)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    CreateWindows();
    Form1->resize(800, 600);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1))
        return 1;
    Ui::TForm1* ui = Form1->ui;
    bool loaded = false;
    QObject::connect(ui->Browser, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });

    // Opening: the first load, then reopening the same file twice more.
    Form1->OpenDialog.FileName = page;
    std::vector<std::pair<double, double>> loads;
    for (int run = 0; run < 3; ++run) {
        loads.push_back(TimeLoad(loaded));
        WaitForPreview(loaded);
    }
    int const rows = ui->TextBox->model()->rowCount();
    // The same page opened with the list in one column, as it was before
    // the second one, twice.
    ui->mSecondColumn->trigger();
    std::vector<std::pair<double, double>> oneColumn;
    for (int run = 0; run < 2; ++run) {
        oneColumn.push_back(TimeLoad(loaded));
        WaitForPreview(loaded);
    }
    ui->mSecondColumn->trigger();
    // And with two columns once more, right after them.
    loads.push_back(TimeLoad(loaded));
    WaitForPreview(loaded);

    // The preview has found the page's texts.
    (void)QTest::qWaitFor([] { return Form1->Previewer->Ready(); }, 120000);
    // Time until a script of the preview's own, run after what went before,
    // answers true.
    const auto untilPreview = [&](const QElapsedTimer& clock, const QString& script) {
        for (;;) {
            bool answered = false, yes = false;
            ui->Browser->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                               [&](const QVariant& v) {
                                                   answered = true;
                                                   yes = v.toBool();
                                               });
            while (!answered)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (yes || clock.elapsed() > 30000)
                return Milliseconds(clock);
        }
    };

    // Choosing rows far apart: until the preview has lit the row up.
    std::vector<double> marks;
    for (int run = 0; run < 10; ++run) {
        const int row = (rows - 1) * run / 9;
        QElapsedTimer clock;
        clock.start();
        SelectRow(ui->TextBox, row);
        marks.push_back(untilPreview(clock, QStringLiteral("true")));
    }

    // Accepting: ten texts, from the key press until the preview shows each.
    std::vector<double> accepts;
    std::vector<double> previews;
    for (int row = 0; row < 10 && row < rows; ++row) {
        SelectRow(ui->TextBox, row);
        ui->Edit1->setText(QStringLiteral("Benchmark text %1").arg(row));
        loaded = false;
        QElapsedTimer clock;
        clock.start();
        Form1->OkBtnClick();
        accepts.push_back(Milliseconds(clock));
        previews.push_back(untilPreview(
            clock, QStringLiteral("!window.__ravelto || !__ravelto.found[%1] || "
                                  "(__ravelto.found[%1].data || __ravelto.found[%1].alt || '')"
                                  ".includes('Benchmark text %1')")
                       .arg(row)));
    }

    // The save and the start of the preview's reload alone, as an accept
    // runs them.
    std::vector<double> saves;
    std::vector<double> reloads;
    for (int run = 0; run < 10; ++run) {
        QElapsedTimer clock;
        clock.start();
        Form1->Save();
        saves.push_back(Milliseconds(clock));
        loaded = false;
        clock.restart();
        Form1->Preview();
        reloads.push_back(Milliseconds(clock));
        WaitForPreview(loaded);
    }

    // Moving down through 1,000 rows with the Down key of the edit field,
    // each step until the band (list, label, field) is repainted.
    Form1->showMaximized();
    Form1->resize(1600, 1000);
    QCoreApplication::processEvents();
    Form1->SetBandHeight(640);
    QCoreApplication::processEvents();
    SelectRow(ui->TextBox, 0);
    std::vector<double> steps;
    for (int step = 0; step < 1000 && step + 1 < rows; ++step) {
        QElapsedTimer clock;
        clock.start();
        Form1->Edit1KeyDown(Qt::Key_Down);
        ui->Panel1->repaint();
        steps.push_back(Milliseconds(clock));
    }
    const int rowsInView = ui->TextBox->viewport()->height() / 13;
    // The window resized and repainted whole, by ten pixels each way.
    std::vector<double> resizes;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer clock;
        clock.start();
        Form1->resize(run % 2 == 0 ? QSize(1590, 990) : QSize(1600, 1000));
        QCoreApplication::processEvents();
        Form1->repaint();
        resizes.push_back(Milliseconds(clock));
    }
    // The status bar's count, as every accept and undo makes it.
    std::vector<double> counts;
    for (int run = 0; run < 10; ++run) {
        QElapsedTimer clock;
        clock.start();
        Form1->UpdateProgress();
        counts.push_back(Milliseconds(clock));
    }

    std::vector<double> const frames = ScrollFrames(ui->TextBox);
    QElapsedTimer jump;
    jump.start();
    ui->TextBox->scrollToTop();
    ui->TextBox->viewport()->repaint();
    ui->TextBox->scrollToBottom();
    ui->TextBox->viewport()->repaint();
    double const jumpMs = Milliseconds(jump);

    Spread const accept = SpreadOf(accepts);
    Spread const save = SpreadOf(saves);
    Spread const reload = SpreadOf(reloads);
    Spread const preview = SpreadOf(previews);
    Spread const mark = SpreadOf(marks);
    Spread const frame = SpreadOf(frames);
    Spread const stepSpread = SpreadOf(steps);
    Spread const resize = SpreadOf(resizes);
    Spread const count = SpreadOf(counts);
    std::printf("| measure | figure |\n|---|---:|\n");
    std::printf("| rows in the list | %d |\n", rows);
    std::printf("| first LoadFile: returns / window answers | %.0f ms / %.0f ms |\n",
                loads[0].first, loads[0].second);
    std::printf("| LoadFile again (2 runs): returns / window answers | %.0f, %.0f ms / %.0f, "
                "%.0f ms |\n",
                loads[1].first, loads[2].first, loads[1].second, loads[2].second);
    std::printf("| LoadFile with one column (2 runs): returns / window answers | %.0f, %.0f ms / "
                "%.0f, %.0f ms |\n",
                oneColumn[0].first, oneColumn[1].first, oneColumn[0].second, oneColumn[1].second);
    std::printf("| LoadFile with two columns after them: returns / window answers | %.0f ms / "
                "%.0f ms |\n",
                loads[3].first, loads[3].second);
    std::printf("| Down through %zu rows at 1600x1000 (%d rows in view), band repainted: median / "
                "95%% / max | %.2f / %.2f / %.2f ms |\n",
                steps.size(), rowsInView, stepSpread.Median, stepSpread.P95, stepSpread.Max);
    std::printf("| resize of the maximised window by 10 px, repainted, %zu runs: median / max | "
                "%.1f ms / %.1f ms |\n",
                resizes.size(), resize.Median, resize.Max);
    std::printf(
        "| the status bar's count (%s): median / max | %.2f ms / %.2f ms |\n",
        Form1->findChild<QLabel*>(QStringLiteral("ProgressLabel"))->text().toUtf8().constData(),
        count.Median, count.Max);
    std::printf("| accept (OkBtnClick), %zu texts: median / max | %.1f ms / %.1f ms |\n",
                accepts.size(), accept.Median, accept.Max);
    std::printf("| of which Save, 10 runs: median / max | %.1f ms / %.1f ms |\n", save.Median,
                save.Max);
    std::printf("| of which the start of the preview's reload, 10 runs: median / max | %.1f ms / "
                "%.1f ms |\n",
                reload.Median, reload.Max);
    std::printf("| an accepted text shown in the preview, from the key press: median / max | "
                "%.1f ms / %.1f ms |\n",
                preview.Median, preview.Max);
    std::printf("| a chosen row lit up in the preview, 10 rows far apart: median / max | %.1f ms / "
                "%.1f ms |\n",
                mark.Median, mark.Max);
    std::printf("| scrolling, %zu page-down frames: median / 95%% / max | %.2f / %.2f / %.2f "
                "ms |\n",
                frames.size(), frame.Median, frame.P95, frame.Max);
    std::printf("| top to bottom in one jump, both repainted | %.1f ms |\n", jumpMs);

    DestroyWindows();
    return 0;
}
