// The glossary in the window: a TBX and a CSV file imported, the chosen
// row's terms listed beside the suggestions, the terms check of an accept,
// Ctrl+G with the selected words, and the dialog that changes and removes
// terms.
#include "DocumentWindow.h"

#include "memory/Memory.h"
#include "memory/Terms.h"
#include "settings/Settings.h"
#include "ui/MemoryLink.h"
#include "ui/Terms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <functional>

namespace {

// The three paragraphs become rows 0, 1 and 2. Row 1 says "Folders", capitalised and plural, so
// that finding the term "folder" there shows matching does not depend on the exact form.
const std::string Page = "<html lang=\"en\"><body>\n"
                         "<p>Save the file.</p>\n"
                         "<p>Open the Folders.</p>\n"
                         "<p>Close the window.</p>\n"
                         "</body></html>\n";

// One entry in three languages. With German as the target it yields a single pair, file to Datei
// with the note "feminine"; the French part must not be counted.
constexpr const char* Tbx = R"(<?xml version="1.0" encoding="UTF-8"?>
<martif type="TBX-Basic" xml:lang="en">
  <text><body>
    <termEntry id="t1">
      <langSet xml:lang="en"><tig><term>file</term></tig></langSet>
      <langSet xml:lang="de"><tig><term>Datei</term><note>feminine</note></tig></langSet>
      <langSet xml:lang="fr"><tig><term>fichier</term></tig></langSet>
    </termEntry>
  </body></text>
</martif>
)";

// Runs check on the next modal window once it is shown; a dialog check
// leaves open (a failed assertion) is closed, so that the test goes on.
void OnNextModal(std::function<void(QWidget*)> check) {
    // A modal dialog holds up the code that opens it until it closes, so the check has to be
    // arranged beforehand. The timer still fires from the dialog's own event loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        QWidget* modal = QApplication::activeModalWidget();
        // Returning leaves the timer running, so the next tick looks again.
        if (modal == nullptr || !modal->isVisible())
            return;
        // Stopped before check runs: check may open a further dialog, whose event loop would
        // otherwise fire this timer again and run the same check on the wrong window. deleteLater
        // is used because the timer is still emitting the signal that runs this lambda.
        poll->stop();
        poll->deleteLater();
        check(modal);
        // A failed ASSERT_ returns only from the check's own lambda, so control still arrives
        // here. A check that closed its dialog leaves it hidden, and reject is skipped.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && dialog->isVisible())
            dialog->reject();
    });
    poll->start(10);
}

} // namespace

// Gives each test a memory database of its own in the test's folder, with German as the target
// language, and finds the window's widgets by object name.
class GlossaryWindowTest : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        ravelto::MemorySettings settings;
        settings.TargetLanguage = QStringLiteral("de");
        ravelto::SaveMemorySettings(settings);
        Form1->MemoryLink->Reopen(Utf8(dir.filePath(QStringLiteral("memory.sqlite"))));
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // Memory() without checking it again.
        ASSERT_NE(Memory(), nullptr);
        page = WriteFile(QStringLiteral("page.html"), Page);
    }

    static std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }
    ravelto::memory::Memory* Memory() const { return Form1->MemoryLink->Get(); }
    QAction* Entry(const char* name) const {
        return Form1->findChild<QAction*>(QString::fromLatin1(name));
    }
    QListWidget* Terms() const {
        return Form1->findChild<QListWidget*>(QStringLiteral("GlossaryTerms"));
    }
    // The pane's lines for row, chosen with the mouse.
    QStringList TermsOfRow(int row) {
        // The click moves the selection, and the list keeps this row's terms afterwards; tests
        // read the items' tool tips from it right after this call.
        ClickRow(row);
        QStringList lines;
        for (int k = 0; k < Terms()->count(); ++k)
            lines << Terms()->item(k)->text();
        return lines;
    }
    QString Tip(int row) const {
        return List()->model()->index(row, 0).data(Qt::ToolTipRole).toString();
    }
    // Reads the en to de terms from the database, not from the pane, and strips them to source,
    // target and note so that a test can compare whole lists.
    std::vector<ravelto::Term> Stored() const {
        std::vector<ravelto::Term> terms;
        for (const auto& t : ravelto::memory::TermsOf(*Memory(), "en", "de"))
            terms.push_back(t.Entry);
        return terms;
    }

    QString page;
};

TEST_F(GlossaryWindowTest, tbxAndCsvImported_theirTermsShownForTheRowsThatHoldThem) {
    Open(page);
    ASSERT_EQ(Rows(), 3);
    ASSERT_NE(Terms(), nullptr);
    EXPECT_TRUE(TermsOfRow(0).isEmpty());

    // The TBX through the menu, its file dialog answered.
    const QString tbx = WriteFile(QStringLiteral("terms.tbx"), Tbx);
    // Must be set before the menu entry is triggered, since the import asks for its file during
    // that call; it is cleared again afterwards.
    GlossaryFileAnswer = [tbx] { return tbx; };
    Command([this] { Entry("mImportGlossary")->trigger(); });
    GlossaryFileAnswer = nullptr;
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Form1->statusBar()->currentMessage(),
              QStringLiteral("terms.tbx: 1 terms added, 0 known already (en to de)"));

    // The CSV (quoted fields, a BOM) straight in.
    const QString csv =
        WriteFile(QStringLiteral("terms.csv"), "\xEF\xBB\xBF"
                                               "source,target,note\r\n"
                                               "folder,Ordner,\"masculine, \"\"der\"\"\"\r\n"
                                               "save,speichern,\r\n");
    // Three lines give two terms: the heading line is not a term, even with the byte order mark in
    // front of it.
    EXPECT_TRUE(ImportGlossary(*Form1, csv));
    EXPECT_EQ(Form1->statusBar()->currentMessage(),
              QStringLiteral("terms.csv: 2 terms added, 0 known already (en to de)"));

    // The order is that of the words in "Save the file.", not of the imports: file came in first,
    // yet save is listed first.
    EXPECT_EQ(TermsOfRow(0), (QStringList{QStringLiteral("save  \u2192  speichern"),
                                          QStringLiteral("file  \u2192  Datei")}));
    EXPECT_EQ(Terms()->item(1)->toolTip(), QStringLiteral("feminine"));
    EXPECT_EQ(TermsOfRow(1), QStringList{QStringLiteral("folder  \u2192  Ordner")});
    // The comma inside the quotes belongs to the note, and each doubled quote is read as one.
    EXPECT_EQ(Terms()->item(0)->toolTip(), QStringLiteral("masculine, \"der\""));
    EXPECT_TRUE(TermsOfRow(2).isEmpty());

    // A file that does not parse: the error box, nothing of it kept.
    const QString bad = WriteFile(QStringLiteral("bad.csv"), "window,Fenster\n\"door,Tür\n");
    EXPECT_FALSE(ImportGlossary(*Form1, bad));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].endsWith(QStringLiteral("bad.csv:2: a quoted field is not closed")))
        << Errors[0].toStdString();
    // Row 2 is "Close the window.", so it would list window if the good first line had been kept.
    EXPECT_TRUE(TermsOfRow(2).isEmpty());
}

TEST_F(GlossaryWindowTest, termsCheck_warnsOnAcceptWhereATermLacksItsTranslation) {
    ravelto::memory::ImportTerms(*Memory(), {{"file", "Datei", ""}, {"folder", "Ordner", ""}}, "en",
                                 "de");
    Open(page);
    ClickRow(0);
    Accept(QStringLiteral("Das Dokument speichern."));
    // No row is clicked between the two accepts; this text is meant for row 1, and it holds
    // Ordner, so no warning is due there.
    Accept(QStringLiteral("Die Ordner \u00f6ffnen."));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Form1->Warnings.Has(0));
    EXPECT_EQ(Form1->Warnings.ToolTip(0),
              QStringLiteral("terms: the term file is not translated as Datei"));
    EXPECT_TRUE(Tip(0).contains(Form1->Warnings.ToolTip(0))) << Tip(0).toStdString();
    EXPECT_FALSE(Form1->Warnings.Has(1)) << Tip(1).toStdString();
    // The page is written all the same.
    EXPECT_NE(ReadFile(page).find("Das Dokument speichern."), std::string::npos);
}

TEST_F(GlossaryWindowTest, ctrlG_takesTheSelectedWordsOfOriginalAndTranslation) {
    Open(page);
    ClickRow(2);
    ASSERT_EQ(ui->TextLabel->text(), QStringLiteral("Close the window."));
    // The translation's words first, then the original's: the field loses
    // its selection with the focus, the words stay chosen.
    ui->Edit1->setFocus();
    ui->Edit1->setText(QStringLiteral("Das Fenster schlie\u00dfen."));
    // Counted from 0, "Das " takes positions 0 to 3, so the seven letters of Fenster start at 4.
    ui->Edit1->setSelection(4, 7);      // "Fenster"
    ui->Edit1->deselect();              // as the focus going to the label does
    // "Close the " is ten characters long, so window covers positions 10 to 15.
    ui->TextLabel->setSelection(10, 6); // "window"
    QString source, target;
    // The lambda writes to source and target by reference; both outlive it, because the dialog
    // runs within the key press below.
    OnNextModal([&](QWidget* modal) {
        auto* s = modal->findChild<QLineEdit*>(QStringLiteral("TermSource"));
        auto* t = modal->findChild<QLineEdit*>(QStringLiteral("TermTarget"));
        auto* n = modal->findChild<QLineEdit*>(QStringLiteral("TermNote"));
        ASSERT_TRUE(s && t && n);
        source = s->text();
        target = t->text();
        n->setText(QStringLiteral("the one on the screen"));
        modal->findChild<QPushButton*>(QStringLiteral("TermOkBtn"))->click();
    });
    Command([this] { QTest::keyClick(ui->TextLabel, Qt::Key_G, Qt::ControlModifier); });
    EXPECT_EQ(source, QStringLiteral("window"));
    EXPECT_EQ(target, QStringLiteral("Fenster"));
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Stored(),
              (std::vector<ravelto::Term>{{"window", "Fenster", "the one on the screen"}}));
    // Listed at once for the row.
    ASSERT_EQ(Terms()->count(), 1);
    EXPECT_EQ(Terms()->item(0)->text(), QStringLiteral("window  \u2192  Fenster"));
    // The field still holds what was typed.
    EXPECT_EQ(ui->Edit1->text(), QStringLiteral("Das Fenster schlie\u00dfen."));
}

TEST_F(GlossaryWindowTest, glossaryDialog_changesAndRemovesThePairsTerms) {
    ravelto::memory::ImportTerms(*Memory(), {{"file", "Datei", ""}, {"folder", "Ordner", ""}}, "en",
                                 "de");
    // The same source word in another language pair: it must neither appear in the dialog nor be
    // touched by the changes made there.
    ravelto::memory::ImportTerms(*Memory(), {{"file", "fichier", ""}}, "en", "fr");
    Open(page);
    // Stays -1 if the dialog never opens, so the comparison with 2 below fails instead of passing
    // unnoticed.
    int rows = -1;
    OnNextModal([&](QWidget* modal) {
        auto* table = modal->findChild<QTableWidget*>(QStringLiteral("GlossaryTable"));
        ASSERT_NE(table, nullptr);
        rows = table->rowCount();
        // Change the first: its translation.
        table->selectRow(0);
        // Arranged before the Change button is clicked, because that click returns only when the
        // inner dialog has closed. The outer timer has already stopped, so it does not seize the
        // inner dialog.
        OnNextModal([](QWidget* term) {
            term->findChild<QLineEdit*>(QStringLiteral("TermTarget"))
                ->setText(QStringLiteral("Akte"));
            term->findChild<QPushButton*>(QStringLiteral("TermOkBtn"))->click();
        });
        modal->findChild<QPushButton*>(QStringLiteral("ChangeTermBtn"))->click();
        EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Akte"));
        // Remove the second.
        table->selectRow(1);
        modal->findChild<QPushButton*>(QStringLiteral("RemoveTermBtn"))->click();
        EXPECT_EQ(table->rowCount(), 1);
        modal->findChild<QPushButton*>(QStringLiteral("CloseGlossaryBtn"))->click();
    });
    Command([this] { Entry("mGlossary")->trigger(); });
    EXPECT_EQ(rows, 2); // the French term is not of the pair
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(QLatin1Char('\n')).toStdString();
    // Checks the database as well as the table: the change and the removal must both have been
    // stored.
    EXPECT_EQ(Stored(), (std::vector<ravelto::Term>{{"file", "Akte", ""}}));
    EXPECT_EQ(TermsOfRow(0), QStringList{QStringLiteral("file  \u2192  Akte")});
    EXPECT_EQ(ravelto::memory::TermsOf(*Memory(), "en", "fr").size(), 1u);
}
