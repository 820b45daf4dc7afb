// Every menu and dialog of the window, walked in both interface languages: no
// two entries of the menu bar, of one menu or of one dialog share an access
// key, and no caption of the English window is German, none of the German
// window English.
#include "DocumentWindow.h"

#include "exchange/ExportFiles.h"
#include "exchange/FileEdit.h"
#include "exchange/wizard.h"
#include "resources/StringTable.h"
#include "settings/options.h"
#include "ui/ChangedElsewhere.h"
#include "ui/Kinds.h"
#include "ui_wizard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

struct Caption {
    QString where; // the window, menu or dialog
    QString name;  // the control
    QString text;
};

// What a person sees of one language: every visible caption, and the
// entries that answer to access keys, in the groups whose keys must differ.
struct Walk {
    std::vector<Caption> texts;
    std::map<QString, std::vector<Caption>> keyGroups;
};

QString NameOf(const QObject* o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                     : o->objectName();
}

void AddText(Walk& walk, const QString& where, const QObject* o, const QString& text) {
    if (!text.trimmed().isEmpty())
        walk.texts.push_back({where, NameOf(o), text});
}

// An entry seen again (a menu walked from each page) counts once.
void AddKey(Walk& walk, const QString& group, const QObject* o, const QString& text) {
    if (QKeySequence::mnemonic(text).isEmpty())
        return;
    std::vector<Caption>& entries = walk.keyGroups[group];
    const QString name = NameOf(o);
    for (const Caption& c : entries)
        if (c.name == name && c.text == text)
            return;
    entries.push_back({group, name, text});
}

// A menu's entries, its submenus' too, each menu a group of its own.
void WalkMenu(Walk& walk, const QString& where, const QMenu* menu) {
    const QString group = where + QStringLiteral(" > ") + NameOf(menu);
    AddText(walk, group, menu, menu->title());
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        AddText(walk, group, a, a->text());
        AddText(walk, group, a, a->toolTip());
        AddKey(walk, group, a, a->text());
        if (a->menu() != nullptr)
            WalkMenu(walk, group, a->menu());
    }
}

// The visible controls of one window: their captions, and those that take an
// access key (a button, a check box, a label naming its field, a group box).
// The main window's controls answer to Alt and their key as the menu bar's
// menus do, so they share its group.
void WalkWindow(Walk& walk, QWidget* window, const QString& where) {
    const QString keys =
        window->findChild<QMenuBar*>() != nullptr ? QStringLiteral("menu bar") : where;
    AddText(walk, where, window, window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        AddText(walk, where, w, w->toolTip());
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) {
                if (!a->isVisible())
                    continue;
                const QObject* entry = a->menu() != nullptr ? a->menu() : static_cast<QObject*>(a);
                AddKey(walk, keys, entry, a->text());
                if (a->menu() != nullptr)
                    WalkMenu(walk, keys, a->menu());
            }
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            AddText(walk, where, w, label->text());
            if (label->buddy() != nullptr)
                AddKey(walk, keys, w, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            AddText(walk, where, w, button->text());
            AddKey(walk, keys, w, button->text());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            AddText(walk, where, w, box->title());
            AddKey(walk, keys, w, box->title());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            AddText(walk, where, w, edit->placeholderText());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            AddText(walk, where, w, memo->toPlainText());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                AddText(walk, where, w, combo->itemText(i));
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                AddText(walk, where, w, tabs->tabText(i));
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (header->model() == nullptr)
                continue;
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    AddText(walk, where, w,
                            header->model()->headerData(i, header->orientation()).toString());
        }
    }
}

// The words of a text, in lower case, without access key marks; a single
// letter is no word.
QStringList WordsOf(QString text) {
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    // The name of an environment variable (RAVELTO_MEMORY) is no word of
    // either language.
    static const QRegularExpression variable(QStringLiteral("\\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\\b"));
    text.remove(variable);
    text.remove(u'&');
    QStringList words;
    for (const QRegularExpressionMatch& m : word.globalMatch(text))
        words << m.captured().toLower();
    return words;
}

// The words that mark a language: those of its half of the string table
// that the other half does not have, and of the texts that Qt's own dialogs
// and the About box show.
struct Language {
    std::set<QString> englishOnly, germanOnly;
};

const Language& Words() {
    static const Language words = [] {
        std::set<QString> english{
            QStringLiteral("legend"),  QStringLiteral("about"),     QStringLiteral("available"),
            QStringLiteral("memory"),  QStringLiteral("operating"), QStringLiteral("system"),
            QStringLiteral("unknown"), QStringLiteral("look"),      QStringLiteral("files"),
            QStringLiteral("type"),    QStringLiteral("directory"), QStringLiteral("forward"),
            QStringLiteral("detail"),  QStringLiteral("list"),      QStringLiteral("view"),
            QStringLiteral("size"),    QStringLiteral("date"),      QStringLiteral("modified"),
            QStringLiteral("create"),  QStringLiteral("new"),       QStringLiteral("parent"),
            QStringLiteral("folder"),  QStringLiteral("cancel"),    QStringLiteral("yes"),
            QStringLiteral("save"),    QStringLiteral("close"),     QStringLiteral("back"),
        };
        std::set<QString> german{
            QStringLiteral("legende"),
            QStringLiteral("speicher"),
            QStringLiteral("betriebssystem"),
            QStringLiteral("unbekannt"),
            QStringLiteral("suchen"),
            QStringLiteral("dateiname"),
            QStringLiteral("dateityp"),
            QStringLiteral("typ"),
            QStringLiteral("ordner"),
            QStringLiteral("erstellen"),
            QStringLiteral("neuen"),
            QStringLiteral("verzeichnis"),
            QStringLiteral("vor"),
            QStringLiteral("liste"),
            QStringLiteral("abbrechen"),
            QStringLiteral("speichern"),
            QStringLiteral("schließen"),
            QStringLiteral("ja"),
            QStringLiteral("nein"),
            QStringLiteral("datei"),
        };
        for (const ravelto::StringEntry& e : ravelto::StringTable()) {
            // The languages' own names (0 and 100) and the version stand in
            // neither half.
            if (e.number % 100 == 0 || e.number >= 200)
                continue;
            for (const QString& w : WordsOf(QString::fromUtf8(e.text)))
                (e.number < 100 ? english : german).insert(w);
        }
        // Words of both languages.
        for (const char* both :
             {"was", "so", "an", "am", "in", "also", "man", "will", "war", "info"}) {
            english.erase(QString::fromLatin1(both));
            german.erase(QString::fromLatin1(both));
        }
        Language l;
        std::set_difference(english.begin(), english.end(), german.begin(), german.end(),
                            std::inserter(l.englishOnly, l.englishOnly.end()));
        std::set_difference(german.begin(), german.end(), english.begin(), english.end(),
                            std::inserter(l.germanOnly, l.germanOnly.end()));
        return l;
    }();
    return words;
}

// Captions that are the same in both languages.
const std::set<QString>& SameInBoth() {
    static const std::set<QString> same{
        QStringLiteral("OK"),
        QStringLiteral("&OK"),
        QStringLiteral("Ok"),
        QStringLiteral("Ravelto"),
        QStringLiteral("Version 2.1"),
        QStringLiteral("&English"),
        QStringLiteral("&Deutsch"),
        QStringLiteral("&Extra"),
        QStringLiteral("Inf&o..."),
        QStringLiteral("Info"), // the entry's tip
        QStringLiteral("Export"),
        QStringLiteral("Import"),
        QStringLiteral("..."),
        QStringLiteral("eMail : ravelto@example.org"),
        QStringLiteral("<a href=\"https://example.org/ravelto\">https://example.org/ravelto</a>"),
        QStringLiteral("Name"), // the file dialog's column
    };
    return same;
}

// Why text is not of the language wanted, or nothing.
QString Foreign(const QString& text, bool english) {
    if (SameInBoth().count(text) != 0)
        return {};
    const std::set<QString>& other = english ? Words().germanOnly : Words().englishOnly;
    QStringList found;
    for (const QString& w : WordsOf(text))
        if (other.count(w) != 0)
            found << w;
    static const QRegularExpression umlaut(QStringLiteral("[äöüÄÖÜß]"));
    if (english && text.contains(umlaut))
        found << QStringLiteral("an umlaut");
    return found.join(QStringLiteral(", "));
}

// Runs check on the next modal window, once it is there, then closes it.
void OnNextModal(std::function<void(QWidget*)> check) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        check(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll->start(10);
}

const std::string Page = "<html><head><title>Opening hours</title></head>\n"
                         "<body><h1>Welcome</h1><p>We are open every day.</p></body></html>\n";

std::string Path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}
QString Local(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

class CaptionsTest : public DocumentWindow {
protected:
    static QAction* Action(const char* name) {
        return Form1->findChild<QAction*>(QString::fromLatin1(name));
    }

    // Opens a modal window by command and walks it as where.
    void WalkModal(Walk& walk, const QString& where, const std::function<void()>& command,
                   const std::function<void(QWidget*)>& more = {}) {
        bool seen = false;
        OnNextModal([&](QWidget* modal) {
            seen = true;
            WalkWindow(walk, modal, where);
            if (more)
                more(modal);
        });
        Command(command);
        EXPECT_TRUE(seen) << where.toStdString() << " was not shown";
    }

    // Everything the window shows in the language now chosen: its three
    // pages with the menus, the find field, the options dialog, both forms of
    // the wizard with each page, the open dialog, the About box, the box for
    // a page changed elsewhere and the error box of a page that cannot be
    // written.
    Walk WalkAll() {
        Walk walk;
        const int german = Form1->LanguageBase;
        ui->Notebook->setCurrentIndex(0);
        WalkWindow(walk, Form1, QStringLiteral("start page"));

        // The open dialog as the program shows it, the page then opened.
        Form1->OpenDialog.Answer = nullptr;
        Form1->OpenDialog.FileName = page;
        WalkModal(walk, QStringLiteral("open dialog"), [] { Form1->ui->mLoad->trigger(); });
        Open(page);
        EXPECT_EQ(Rows(), 3);
        // The title row's tip: the page does not show it.
        AddText(walk, QStringLiteral("translate page"), ui->TextBox,
                List()->model()->index(0, 0).data(Qt::ToolTipRole).toString());
        Command([] { Form1->ui->mFind->trigger(); });
        WalkWindow(walk, Form1, QStringLiteral("translate page"));
        // The edit field's own menu, Qt's.
        const std::unique_ptr<QMenu> fieldMenu(ui->Edit1->createStandardContextMenu());
        fieldMenu->setObjectName(QStringLiteral("Edit1 menu"));
        WalkMenu(walk, QStringLiteral("translate page"), fieldMenu.get());
        QTest::keyClick(ui->FindEdit, Qt::Key_Escape);
        Command([] { Form1->ui->mHelp->trigger(); });
        WalkWindow(walk, Form1, QStringLiteral("help page"));
        Command([] { Form1->ui->CloseHelpBtn->click(); });

        WalkModal(walk, QStringLiteral("options dialog"), [] { Form1->ui->mOptions->trigger(); });
        WalkModal(walk, QStringLiteral("About box"), [] { Form1->ui->Info1->trigger(); });
        WalkModal(walk, QStringLiteral("page changed elsewhere"),
                  [this, german] { AskChangedElsewhere(Form1, page, german); });
        WalkModal(walk, QStringLiteral("kinds of text question"),
                  [german] { AskDropKinds(Form1, 2, german); });

        // The export: its first page, then the second.
        const QString folder = dir.filePath(QStringLiteral("out"));
        WalkModal(
            walk, QStringLiteral("export wizard, page 1"), [] { Form1->ui->mExport->trigger(); },
            [&](QWidget*) {
                // The folder chooser of the field's button.
                bool chooser = false;
                OnNextModal([&](QWidget* modal) {
                    chooser = true;
                    WalkWindow(walk, modal, QStringLiteral("folder chooser"));
                });
                WizardDlg->ui->wizOutput->button()->click();
                EXPECT_TRUE(chooser);
                // Next follows a change of the field, not a text kept from
                // the last showing.
                WizardDlg->ui->wizOutput->setText(QString());
                WizardDlg->ui->wizOutput->setText(folder);
                WizardDlg->ui->FinishBtn->click();
                EXPECT_EQ(WizardDlg->ui->Notebook->currentIndex(), 1);
                WalkWindow(walk, WizardDlg, QStringLiteral("export wizard, page 2"));
            });
        Form1->ExportFiles(page, folder);
        // The combine, through its three pages.
        WalkModal(
            walk, QStringLiteral("combine wizard, page 1"), [] { Form1->ui->mImport->trigger(); },
            [&](QWidget*) {
                WizardDlg->ui->wizText->setText(
                    Local(ravelto::TextPathFor(Path(page), Path(folder))));
                WizardDlg->ui->wizTemplate->setText(
                    Local(ravelto::TemplatePathFor(Path(page), Path(folder))));
                WizardDlg->ui->FinishBtn->click();
                EXPECT_EQ(WizardDlg->ui->Notebook->currentIndex(), 3);
                WalkWindow(walk, WizardDlg, QStringLiteral("combine wizard, page 2"));
                WizardDlg->ui->wizDestination->setText(QString());
                WizardDlg->ui->wizDestination->setText(dir.filePath(QStringLiteral("new.html")));
                WizardDlg->ui->FinishBtn->click();
                WalkWindow(walk, WizardDlg, QStringLiteral("combine wizard, page 3"));
            });
        EXPECT_EQ(WizardDlg->ui->Notebook->currentIndex(), 4)
            << "the combine did not finish: " << Errors.join(QLatin1Char('\n')).toStdString();

        // The error box of a page whose folder is gone: its title, buttons
        // and the message itself, which the program's messages say in the
        // window's language.
        const QString lost = WriteFile(QStringLiteral("lost/hours.html"), Page);
        Open(lost);
        ClickRow(1);
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("lost"))).removeRecursively());
        ErrorBoxHook = nullptr;
        ui->Edit1->setText(QStringLiteral("Willkommen"));
        Walk box;
        WalkModal(box, QStringLiteral("error box"), [this] { Key(Qt::Key_Return); });
        walk.texts.insert(walk.texts.end(), box.texts.begin(), box.texts.end());
        for (auto& [group, entries] : box.keyGroups)
            walk.keyGroups[group] = entries;
        ErrorBoxHook = [this](const QString& message) { Errors << message; };
        Open(page);
        return walk;
    }

    void SetUp() override {
        DocumentWindow::SetUp();
        page = WriteFile(QStringLiteral("hours.html"), Page);
    }

    QString page;
};

TEST_F(CaptionsTest, accessKeys_differWithinTheMenuBarEachMenuAndEachDialog) {
    for (const char* language : {"mEnglish", "mDeutsch", "mEnglish"}) {
        Action(language)->trigger();
        const Walk walk = WalkAll();
        for (const char* group :
             {"menu bar", "menu bar > mFile", "menu bar > mEdit", "menu bar > mLanguage",
              "menu bar > mExtra", "translate page > Edit1 menu", "options dialog", "open dialog",
              "folder chooser", "page changed elsewhere", "kinds of text question"})
            EXPECT_EQ(walk.keyGroups.count(QString::fromLatin1(group)), 1u) << group;
        for (const auto& [group, entries] : walk.keyGroups) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                for (std::size_t j = i + 1; j < entries.size(); ++j)
                    EXPECT_NE(QKeySequence::mnemonic(entries[i].text),
                              QKeySequence::mnemonic(entries[j].text))
                        << language << ", " << group.toStdString() << ": "
                        << entries[i].name.toStdString() << " \"" << entries[i].text.toStdString()
                        << "\" and " << entries[j].name.toStdString() << " \""
                        << entries[j].text.toStdString() << "\" share a key";
        }
    }
}

TEST_F(CaptionsTest, everyCaption_isInTheWindowsLanguage) {
    const QStringList userData{dir.path(), QDir::homePath()};
    for (const char* language : {"mEnglish", "mDeutsch", "mEnglish"}) {
        Action(language)->trigger();
        const bool english = Form1->LanguageBase == 0;
        const Walk walk = WalkAll();
        std::set<QString> reached;
        for (const Caption& c : walk.texts)
            reached.insert(c.where);
        for (const char* where :
             {"start page", "translate page", "help page", "menu bar > mFile", "open dialog",
              "options dialog", "About box", "page changed elsewhere", "kinds of text question",
              "export wizard, page 1", "export wizard, page 2", "folder chooser",
              "combine wizard, page 1", "combine wizard, page 2", "combine wizard, page 3",
              "error box"})
            EXPECT_EQ(reached.count(QString::fromLatin1(where)), 1u) << where;
        for (const Caption& c : walk.texts) {
            QString text = c.text;
            for (const QString& path : userData)
                text.replace(path, QString());
            const QString foreign = Foreign(text, english);
            EXPECT_TRUE(foreign.isEmpty())
                << language << ", " << c.where.toStdString() << ", " << c.name.toStdString()
                << ": \"" << c.text.toStdString() << "\" (" << foreign.toStdString() << ")";
        }
    }
}

// The menu bar's keys as a person presses them: Alt+E opens Extra, then P
// its Options, in both languages.
TEST_F(CaptionsTest, altE_opensExtra_thenP_theOptions) {
    for (const char* language : {"mEnglish", "mDeutsch"}) {
        Action(language)->trigger();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_E, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr) << language;
        EXPECT_EQ(popup, ui->mExtra) << language << ": " << NameOf(popup).toStdString();
        bool options = false;
        OnNextModal([&](QWidget* modal) { options = modal == OptionsDlg; });
        QTest::keyClick(popup, Qt::Key_P);
        EXPECT_TRUE(options) << language;
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
    }
}

} // namespace
