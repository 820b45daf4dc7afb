// The Help page: the page of each interface language names every entry of
// the window's menus as the window shows it in that language, with the keys
// the entries have, and the English and the German page say the same.
#include "DocumentWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace {

struct Language {
    const char* name;
    const char* menuEntry; // the Language menu's entry that chooses it
    const char* memo;      // the Help page's memo that is shown in it
};
constexpr Language kLanguages[] = {
    {"English", "mEnglish", "Help_US"},
    {"German", "mDeutsch", "Help_DE"},
};

// A menu's or an entry's caption as a person reads it: without the access
// key's mark ("&&" is a plain "&") and the dots that promise a dialog.
QString Readable(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    caption = caption.section(QLatin1Char('\t'), 0, 0).trimmed();
    if (caption.endsWith(QStringLiteral("...")))
        caption.chop(3);
    if (caption.endsWith(QChar(0x2026)))
        caption.chop(1);
    return caption.trimmed();
}

struct Entry {
    QString path; // "File -> Open", for the messages
    QString caption;
    QList<QKeySequence> keys;
};

// Every visible menu and entry of the menu bar, in its order, submenus too.
void Collect(const QList<QAction*>& actions, const QString& above, std::vector<Entry>& out) {
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString caption = Readable(action->text());
        const QString path = above.isEmpty() ? caption : above + QStringLiteral(" -> ") + caption;
        out.push_back({path, caption, action->shortcuts()});
        if (QMenu* menu = action->menu())
            Collect(menu->actions(), path, out);
    }
}

// Whether text holds word as a whole: not as a part of a longer word.
bool NamesWord(const QString& text, const QString& word) {
    const QRegularExpression whole(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(word) +
                                       QStringLiteral("(?!\\w)"),
                                   QRegularExpression::UseUnicodePropertiesOption);
    return whole.match(text).hasMatch();
}

// The keys a page names, in their order, as the English page writes them:
// the German page writes Strg for Ctrl and Umschalt for Shift, the names on
// a German keyboard.
QStringList KeysNamed(const QString& page) {
    static const QRegularExpression key(QStringLiteral(
        "(?<![\\w+])(?:(?:(?:Ctrl|Strg|Shift|Umschalt|Alt)\\+)+(?:F\\d{1,2}|[A-Z0-9])|F\\d{1,2})"
        "(?![\\w+])"));
    QStringList keys;
    for (auto it = key.globalMatch(page); it.hasNext();) {
        QString named = it.next().captured();
        named.replace(QStringLiteral("Strg+"), QStringLiteral("Ctrl+"));
        named.replace(QStringLiteral("Umschalt+"), QStringLiteral("Shift+"));
        keys << named;
    }
    return keys;
}

class HelpPage : public DocumentWindow {
protected:
    // The memo the Help page shows in language.
    QPlainTextEdit* Shown(const Language& language) {
        Form1->findChild<QAction*>(QString::fromLatin1(language.menuEntry))->trigger();
        auto* memo = Form1->findChild<QPlainTextEdit*>(QString::fromLatin1(language.memo));
        EXPECT_FALSE(memo->isHidden()) << language.memo << " is not the memo shown";
        return memo;
    }
};

TEST_F(HelpPage, namesEveryMenuEntryAndItsKeysInItsLanguage) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const QString page = Shown(language)->toPlainText();
        ASSERT_FALSE(page.isEmpty());
        const QStringList keys = KeysNamed(page);
        std::vector<Entry> entries;
        Collect(Form1->menuBar()->actions(), {}, entries);
        // File, Edit, Language, Extra and what they hold.
        ASSERT_GE(entries.size(), 19u);
        for (const Entry& entry : entries) {
            EXPECT_FALSE(entry.caption.isEmpty()) << entry.path.toStdString();
            EXPECT_TRUE(NamesWord(page, entry.caption))
                << "the help page does not name " << entry.path.toStdString();
            for (const QKeySequence& shortcut : entry.keys) {
                const QString named = shortcut.toString(QKeySequence::PortableText);
                EXPECT_TRUE(keys.contains(named))
                    << "the help page does not give the key " << named.toStdString() << " of "
                    << entry.path.toStdString();
            }
        }
    }
}

// The pages' outline: the headings (lines in bold), the items ("- "), the
// paragraphs, and the keys in the order they are named.
struct Outline {
    int headings = 0;
    int items = 0;
    int paragraphs = 0;
    QStringList keys;
};

Outline OutlineOf(QPlainTextEdit* memo) {
    Outline outline;
    const QString page = memo->toPlainText();
    const QStringList lines = page.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        const QTextBlock block = memo->document()->findBlockByNumber(n);
        if (!line.isEmpty() && block.begin().fragment().charFormat().fontWeight() >= QFont::Bold)
            ++outline.headings;
        else if (line.startsWith(QStringLiteral("- ")))
            ++outline.items;
        if (!line.isEmpty() && (n == 0 || lines[n - 1].isEmpty()))
            ++outline.paragraphs;
    }
    outline.keys = KeysNamed(page);
    return outline;
}

TEST_F(HelpPage, englishAndGermanSayTheSame) {
    QPlainTextEdit* english = Shown(kLanguages[0]);
    QPlainTextEdit* german = Shown(kLanguages[1]);
    ASSERT_NE(english->toPlainText(), german->toPlainText());
    const Outline en = OutlineOf(english);
    const Outline de = OutlineOf(german);
    EXPECT_GE(en.headings, 6);
    EXPECT_EQ(en.headings, de.headings);
    EXPECT_EQ(en.items, de.items);
    EXPECT_EQ(en.paragraphs, de.paragraphs);
    EXPECT_EQ(en.keys.join(QLatin1Char(' ')).toStdString(),
              de.keys.join(QLatin1Char(' ')).toStdString())
        << "the keys the pages name, in their order";
    // What the window shows holds none of the notes of the help files, no
    // underline of a heading and no gap they would leave.
    for (QPlainTextEdit* memo : {english, german}) {
        const QString page = memo->toPlainText();
        EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("(^|\\n)(#|==)"))));
        EXPECT_FALSE(page.contains(QStringLiteral("\n\n\n")));
    }
}

} // namespace
