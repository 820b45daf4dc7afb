// Spelling as one types, offscreen: how long a keystroke takes in a field
// whose German text is underlined as it grows to a paragraph of about 600
// characters, beside the same keystrokes in a field without a speller, and
// how long a right-click menu waits for the suggestions of a word the
// worker has not seen yet. Run by bench/run; not a test.
//
//   bench_spelling
#include "ui/Spelling.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A German paragraph with a misspelt word in about every sentence.
const char* const Paragraph =
    "Die Datei wurde gespiechert, bevor das Programm beendet wurde. Wenn der Ordner "
    "nicht existiert, wird er neu angelgt und die Rechte werden gesetzt. Siehe "
    "https://example.org/hilfe f\xc3\xbcr Einzelheiten zur Konfigurration des Servers. Die "
    "Einstellungen werden beim n\xc3\xa4\x63hsten Start gelesen; ein besch\xc3\xa4\x64igter "
    "Eintrag "
    "wird \xc3\xbc\x62\x65rsprungen und im Protokol vermerkt. Mit <c1>OK</c1> werden alle "
    "\xc3\x84nderungen \xc3\xbc\x62\x65rnommen, mit Abbrechen verworfen, und das Fenster bleibt "
    "offen.";

double Milliseconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Spread {
    double Median = 0;
    double P95 = 0;
    double Max = 0;
};

Spread SpreadOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))];
    };
    return {at(0.5), at(0.95), samples.back()};
}

// Each keystroke of the paragraph, timed from the key to the field's new
// underlines.
std::vector<double> Type(QPlainTextEdit& field) {
    std::vector<double> times;
    const QString text = QString::fromUtf8(Paragraph);
    for (const QChar c : text) {
        QElapsedTimer clock;
        clock.start();
        QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        times.push_back(Milliseconds(clock));
    }
    return times;
}

void Print(const char* what, const std::vector<double>& times) {
    const Spread s = SpreadOf(times);
    std::printf("%-34s %5zu keys  median %.3f ms  p95 %.3f ms  max %.3f ms\n", what, times.size(),
                s.Median, s.P95, s.Max);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir words;

    QPlainTextEdit plain;
    plain.resize(600, 120);
    plain.show();
    Print("keystroke, no speller", Type(plain));

    QPlainTextEdit field;
    field.resize(600, 120);
    field.show();
    TSpelling spelling;
    spelling.Attach(field.document());
    spelling.SetLanguage(QStringLiteral("de"), words.path().toStdString());
    if (!QTest::qWaitFor([&] { return !spelling.Loading(); }, 10000) || !spelling.Speller()) {
        std::fprintf(stderr, "bench_spelling: no German dictionary (hunspell-de-de)\n");
        return 1;
    }
    Print("keystroke, underlined as typed", Type(field));

    // Menus for words whose suggestions nobody asked for yet: from the
    // right click until they are in the menu.
    std::vector<double> waits;
    for (const char* word : {"Tippfehlerr", "Wortt", "Rechtschreibungg", "Fensterr", "Ordnerr"}) {
        field.setPlainText(QStringLiteral("Ein ") + QString::fromUtf8(word));
        QMenu menu;
        QTextCursor at(field.document());
        at.setPosition(6);
        QElapsedTimer clock;
        clock.start();
        spelling.FillMenu(&menu, at, &field, 0);
        const bool filled = QTest::qWaitFor(
            [&] {
                for (QAction* action : menu.actions())
                    if (action->objectName() == QStringLiteral("SpellingWaiting"))
                        return false;
                return true;
            },
            10000);
        waits.push_back(filled ? Milliseconds(clock) : 10000.0);
    }
    const Spread s = SpreadOf(waits);
    std::printf("%-34s %5zu words median %.1f ms  max %.1f ms\n", "menu until its suggestions",
                waits.size(), s.Median, s.Max);
    return 0;
}
