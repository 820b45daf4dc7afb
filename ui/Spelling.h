#pragma once
// Spelling as the translator types: the speller of the target language
// (loaded on a thread of its own), the misspelt words of an edit field
// underlined in red, and the right-click menu's suggestions, "Add to
// dictionary" and "Ignore". Which words are checked is what the checks on
// accept check: the underline and the "spelling" warning use one speller.
//
// Suggestions take tens of milliseconds a word, so they are looked for on
// a worker thread, in advance for the misspelt words of a field once the
// typing pauses, and at once for the word of a menu that opens without
// them; a result reaches a menu only while its field still holds the text
// the menu was opened on.
#include "checks/Speller.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QTextCursor;
class QTextDocument;
class TForm1;
class TSpelling;

// A misspelt word of a text: [Begin, End) in its characters (UTF-16).
struct TMisspelt {
    int Begin = 0;
    int End = 0;
    QString Word;
};

// The misspelt words of text (one block of a document) as the checks find
// them: not inside placeholders, URLs, e-mail addresses, file names or
// code, and not where source has the word.
std::vector<TMisspelt> FindMisspelt(const QString& text, const QString& source,
                                    const ravelto::Speller& speller);

// The red wavy underline under the misspelt words of a document.
class TSpellHighlighter : public QSyntaxHighlighter {
public:
    TSpellHighlighter(QTextDocument* document, TSpelling& spelling,
                      std::function<QString()> source);

protected:
    void highlightBlock(const QString& text) override;

private:
    TSpelling& spelling_;
    std::function<QString()> source_;
};

class TSpelling : public QObject {
    Q_OBJECT
public:
    explicit TSpelling(QObject* parent = nullptr);
    ~TSpelling() override;

    // The speller of the language tag, its personal word lists in
    // personalFolder; it loads off the window's thread, and until it is
    // there, or where the language has no dictionary, nothing is
    // underlined. The same tag again changes nothing.
    void SetLanguage(const QString& tag,
                     const std::string& personalFolder = ravelto::PersonalWordsFolder(),
                     const std::vector<std::string>& folders = ravelto::DictionaryFolders());
    const QString& Language() const { return tag_; }
    // The speller, or null while it loads or where there is none.
    ravelto::Speller* Speller() const { return speller_.get(); }
    bool Loading() const { return loading_; }
    // Why there is no speller, in the language of messages: the dictionary
    // is missing (naming the Debian package that gives it) or cannot be
    // read; short enough for the status bar, and in full. Empty while it
    // loads or once it is there.
    QString Note() const;
    QString NoteDetail() const;

    // Underlines the misspelt words of document from now on; source gives
    // the original whose words count as spelt right (empty: none).
    void Attach(QTextDocument* document, std::function<QString()> source = {});
    // Draws the underlines of every attached document anew.
    void Rehighlight();

    // The misspelt word at position of document, or nothing (Word empty)
    // where the word there is spelt right. Positions are the document's.
    TMisspelt WordAt(const QTextDocument* document, int position) const;

    // Puts at the top of menu, for the misspelt word at `at` (nothing for
    // a word spelt right): its suggestions (a place holder while they are
    // looked for, filled in when they come), a separator, "Add to
    // dictionary" and "Ignore", and a separator before what menu held. A suggestion
    // replaces the word in one undo step; field, where given, gets its
    // caret after it. languageBase chooses the captions' language.
    void FillMenu(QMenu* menu, const QTextCursor& at, QPlainTextEdit* field, int languageBase);

    // The suggestions known for word; false while none were looked for.
    bool KnownSuggestions(const QString& word, QStringList* suggestions) const;

    // Adds word to the personal list (kept for the next run) or ignores it
    // while the program runs; the underlines go at once. Adding throws
    // Error where the list cannot be written (the word counts as spelt
    // right all the same).
    void AddToDictionary(const QString& word);
    void Ignore(const QString& word);

signals:
    // The speller was loaded, or found missing: underlines and note anew.
    void StateChanged();
    // The suggestions for word came.
    void SuggestionsFound(const QString& word);
    // A word was added to the dictionary or ignored.
    void WordsChanged();

private:
    struct Attached {
        QPointer<QTextDocument> Document;
        QPointer<TSpellHighlighter> Highlighter; // the document's child
        std::function<QString()> Source;
    };
    // Looks for the suggestions of words on the worker, the number of
    // `generation` given; a look-up whose number is old by the time it
    // starts is skipped.
    void Look(const QStringList& words, int priority, std::uint64_t generation);
    void Prefetch();
    const Attached* Find(const QTextDocument* document) const;

    QString tag_;
    std::string key_; // the tag and the folders of the last SetLanguage
    std::shared_ptr<ravelto::Speller> speller_;
    bool loading_ = false;
    std::uint64_t load_ = 0;              // the number of the last load asked for
    QString package_;                     // where the dictionary is missing
    QString failure_;                     // where it cannot be read
    QHash<QString, QStringList> ignored_; // per tag, again for a new speller
    QHash<QString, QStringList> suggestions_;
    QHash<QString, bool> asked_; // words whose suggestions are on their way
    std::vector<Attached> attached_;
    QTimer pause_;
    std::shared_ptr<std::atomic<std::uint64_t>> generation_;
    QThreadPool pool_;
};

// The window's spelling: the speller of the target language of Options
// (the translation memory's), the underlines and menu of the edit field,
// and the note in the status bar where the language has no dictionary.
void SetUpSpelling(TForm1& form);
// After Options: the speller of the target language chosen there.
void ApplySpellingSettings(TForm1& form);
// The note in the window's language; the first call (the start's, after
// the settings were read) also loads the speller of the target language.
void ApplySpellingLanguage(TForm1& form);
// The window's spelling, and its speller (null while it loads or where the
// language has none), for the checks on accept.
TSpelling* SpellingOf(const TForm1& form);
const ravelto::Speller* SpellerOf(const TForm1& form);
