/*
 * Finds the misspelt words of Qt documents, underlines them and offers corrections in a menu.
 * TSpelling owns one speller, one worker thread and a store of suggestions; the highlighter, the
 * menu and the advance look-ups all find words through FindMisspelt. SetLanguage and Look hand
 * slow work to the worker, which posts its result back to the window's thread, where the members
 * are changed. Two counters sort out late results: load_ for dictionaries, generation_ for
 * look-ups overtaken by typing. The functions at the end tie a TSpelling to the window, its edit
 * field and its status bar; SetUpSpelling has to run before SpellingOf finds anything.
 */
#include "ui/Spelling.h"

#include "checks/Checks.h"
#include "engine/Encoding.h"
#include "engine/Messages.h"
#include "settings/Settings.h"
#include "settings/Strings.h"
#include "ui/Application.h"
#include "ui/Codec.h"
#include "ui/Edit.h"
#include "ui/EditField.h"
#include "ui/Main.h"
#include "ui_Main.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <exception>

namespace {

// SpellingOf and ShowNote find the objects by these names, so SetUpSpelling must give them exactly
// these.
const QString SpellingName = QStringLiteral("Spelling");
const QString NoteName = QStringLiteral("SpellingNote");

// The most suggestions a menu offers, and the most words whose suggestions
// are looked for in advance at one pause of the typing.
constexpr int MenuSuggestions = 8;
constexpr int PrefetchedWords = 24;
// The pause after the last change before those look-ups start.
constexpr int PauseMs = 400;

// The worker's order: a dictionary first, then the word of an open menu,
// then the words looked for in advance.
constexpr int LoadPriority = 2;
// Priorities order the jobs still waiting in the pool; a job already running is not interrupted,
// so a menu's word may wait for one look-up to end.
constexpr int MenuPriority = 1;
constexpr int PrefetchPriority = 0;

// The length is passed along, so a zero character inside the text does not cut it short.
std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// text in UTF-8, and for each of its bytes (and its end) the position of
// the character it belongs to; a lone surrogate counts as U+FFFD.
std::string Utf8WithPositions(const QString& text, std::vector<int>& positions) {
    // Positions count UTF-16 units, as Qt does. For "a", "é" and an emoji outside the first plane,
    // the bytes number 1, 2 and 4 and the units 1, 1 and 2, so positions becomes 0, 1, 1, 2, 2, 2,
    // 2 and, for the end, 4.
    std::u32string points;
    positions.clear();
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        } else if (text[i].isSurrogate()) {
            // The replacement takes three bytes in UTF-8 but stands for one unit, so three entries
            // point at it and i moves on by one.
            c = 0xFFFD;
        }
        points.push_back(c);
        // These lengths must agree with what the encoder below writes for c; one byte too many or
        // too few would shift every later word.
        const int bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        positions.insert(positions.end(), static_cast<std::size_t>(bytes), static_cast<int>(i));
        i += units;
    }
    // The entry for the end lets an exclusive end equal to the byte length be looked up like any
    // other.
    positions.push_back(static_cast<int>(text.size()));
    return ravelto::Utf8(points);
}

QString Capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Replaces [begin, end) of document, while it still holds word there, as
// one undo step; the field's caret goes after the replacement.
void Replace(QTextDocument* document, QPlainTextEdit* field, int begin, int end,
             const QString& word, const QString& by) {
    QTextCursor cursor(document);
    cursor.setPosition(begin);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // The menu was opened earlier than its item is chosen. If the range no longer reads as word,
    // the text has changed since, and nothing is replaced.
    if (cursor.selectedText() != word)
        return;
    cursor.beginEditBlock();
    cursor.insertText(by);
    cursor.endEditBlock();
    // A cursor belongs to its document, so the field takes it only while it shows that same
    // document; field may also be null.
    if (field != nullptr && field->document() == document)
        field->setTextCursor(cursor);
}

// Qt reads a single & in an action's text as the mark of a shortcut letter: "R&D" is handed over
// as "R&&D" and shown as "R&D".
QString Escaped(QString caption) {
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The speller works on UTF-8 bytes and Qt on UTF-16 units, so the byte ranges it returns are
// translated through positions. The results count from the start of text, not of a whole document;
// WordAt adds the block's start.
std::vector<TMisspelt> FindMisspelt(const QString& text, const QString& source,
                                    const ravelto::Speller& speller) {
    std::vector<int> positions;
    const std::string bytes = Utf8WithPositions(text, positions);
    std::vector<TMisspelt> misspelt;
    for (const ravelto::Stretch& word : ravelto::MisspeltWords(bytes, Utf8(source), speller)) {
        TMisspelt found;
        found.Begin = positions[word.Begin];
        // The end is exclusive, so this reads the entry of the byte after the word. For "né" the
        // word ends at byte 3, whose entry is 2, the text's length.
        found.End = positions[word.End];
        found.Word = text.mid(found.Begin, found.End - found.Begin);
        misspelt.push_back(found);
    }
    return misspelt;
}

// The highlighter keeps a plain reference to spelling, which must outlive it; the destructor of
// TSpelling deletes the highlighters for that reason.
TSpellHighlighter::TSpellHighlighter(QTextDocument* document, TSpelling& spelling,
                                     std::function<QString()> source)
    : QSyntaxHighlighter(document), spelling_(spelling), source_(std::move(source)) {}

// Qt calls this for each block and drops the block's earlier formats first. Returning without a
// speller therefore clears old underlines, which is how SetLanguage removes them.
void TSpellHighlighter::highlightBlock(const QString& text) {
    const ravelto::Speller* speller = spelling_.Speller();
    if (speller == nullptr || text.isEmpty())
        return;
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    wavy.setUnderlineColor(QColor(220, 0, 0));
    // The source is asked for anew at each block, so it follows the chosen row. An empty function
    // must not be called, hence the test.
    for (const TMisspelt& word : FindMisspelt(text, source_ ? source_() : QString(), *speller))
        setFormat(word.Begin, word.End - word.Begin, wavy);
}

// The generation counter is held by shared pointer so that a job can own a share and read it from
// the worker without touching this object's members.
TSpelling::TSpelling(QObject* parent)
    : QObject(parent), generation_(std::make_shared<std::atomic<std::uint64_t>>(0)) {
    // One worker: a suggestion waits for the one before, never for the typing.
    pool_.setMaxThreadCount(1);
    // Starting a running timer begins its interval again, so Prefetch runs once after the last of
    // a row of quick changes.
    pause_.setSingleShot(true);
    pause_.setInterval(PauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { Prefetch(); });
}

TSpelling::~TSpelling() {
    // What the worker posts back names this object: it ends first.
    pool_.clear();
    // Clearing dropped the jobs still waiting; this waits for the one that runs. Results already
    // posted are discarded by Qt when the object is destroyed.
    pool_.waitForDone();
    // A document that outlives this object is no longer underlined.
    for (const Attached& attached : attached_)
        delete attached.Highlighter.data();
}

// Forgets everything tied to the old speller first, then either notes the missing dictionary at
// once or starts a load. Between the two StateChanged signals of a load, Speller() is null and
// nothing is underlined.
void TSpelling::SetLanguage(const QString& tag, const std::string& personalFolder,
                            const std::vector<std::string>& folders) {
    // The parts are joined by line breaks: tag "de", personal folder "/p" and folders "/a" and
    // "/b" give "de", "/p", "/a", "/b" on four lines. A change in any part, or in the folders'
    // order, loads anew.
    std::string key = Utf8(tag) + '\n' + personalFolder;
    for (const std::string& folder : folders)
        key += '\n' + folder;
    // A null tag means that no language was set yet; ApplySpellingLanguage relies on the same
    // sign.
    if (!tag_.isNull() && key == key_)
        return;
    key_ = key;
    tag_ = tag;
    // Each load has its number. If a second language is chosen while the first still loads, the
    // first job carries 1 and load_ is 2, so its result is dropped when it arrives.
    const std::uint64_t number = ++load_;
    // Look-ups in advance that still wait for the old speller see a newer number and are skipped,
    // which lets the load start sooner.
    ++*generation_;
    // A look-up that is running holds its own share of the speller, so the old one is freed when
    // the last such job is done.
    speller_.reset();
    suggestions_.clear();
    asked_.clear();
    package_.clear();
    failure_.clear();
    loading_ = false;
    const std::string language = Utf8(tag);
    if (!ravelto::DictionaryFor(language, folders)) {
        // load_ was already raised above, so an earlier load that ends after this return cannot
        // bring back its speller.
        package_ = FromUtf8(ravelto::DictionaryPackageFor(language));
        Rehighlight();
        emit StateChanged();
        return;
    }
    loading_ = true;
    Rehighlight();
    emit StateChanged();
    // The job works on copies of its arguments and uses this only as the target of the posted
    // call. Members are read and written in that call, on this object's own thread, so they need
    // no lock.
    pool_.start(
        [this, number, language, personalFolder, folders] {
            std::shared_ptr<ravelto::Speller> speller;
            QString failure;
            // An exception must not leave a job of the pool, as it would end the program. Its text
            // is kept for NoteDetail instead, and speller stays null.
            try {
                speller = std::make_shared<ravelto::Speller>(language, personalFolder, folders);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            QMetaObject::invokeMethod(
                this,
                [this, number, speller, failure] {
                    if (number != load_)
                        return;
                    loading_ = false;
                    speller_ = speller;
                    failure_ = failure;
                    // A new speller knows nothing of the words ignored earlier, so those of this
                    // tag are given to it before the first underlining.
                    if (speller_)
                        for (const QString& word : ignored_.value(tag_))
                            speller_->Ignore(Utf8(word));
                    Rehighlight();
                    emit StateChanged();
                    // Looks for suggestions for text that was there before the speller, even if
                    // nothing is typed.
                    pause_.start();
                },
                Qt::QueuedConnection);
        },
        LoadPriority);
}

// SetLanguage clears both texts and a load sets at most one, so while loading or once loaded the
// result is empty and ShowNote hides the label.
QString TSpelling::Note() const {
    if (!package_.isEmpty())
        return Capitalised(FromUtf8(
            ravelto::Say("no dictionary for %s: install %s", {Utf8(tag_), Utf8(package_)})));
    if (!failure_.isEmpty())
        return Capitalised(
            FromUtf8(ravelto::Say("the dictionary for %s cannot be read", {Utf8(tag_)})));
    return {};
}

QString TSpelling::NoteDetail() const {
    if (!package_.isEmpty())
        return Capitalised(FromUtf8(
            ravelto::Say("there is no spelling dictionary for %s; the Debian package %s gives it",
                         {Utf8(tag_), Utf8(package_)})));
    return Capitalised(failure_);
}

void TSpelling::Attach(QTextDocument* document, std::function<QString()> source) {
    Attached attached;
    attached.Document = document;
    // Copied here before the move below empties source; the entry and the highlighter each need a
    // function of their own.
    attached.Source = source;
    attached.Highlighter = new TSpellHighlighter(document, *this, std::move(source));
    attached_.push_back(std::move(attached));
    // A change makes the look-ups in advance out of date; a pause starts
    // them anew.
    connect(document, &QTextDocument::contentsChanged, this, [this] {
        // Look-ups queued with the earlier number are skipped once the worker reaches them.
        ++*generation_;
        pause_.start();
    });
}

// Entries whose document was destroyed are dropped here first, since their guarded pointers have
// become null.
void TSpelling::Rehighlight() {
    attached_.erase(std::remove_if(attached_.begin(), attached_.end(),
                                   [](const Attached& a) { return a.Document.isNull(); }),
                    attached_.end());
    for (const Attached& attached : attached_)
        if (attached.Highlighter)
            attached.Highlighter->rehighlight();
}

// The pointer leads into attached_ and is good only until Attach or Rehighlight changes that
// vector.
const TSpelling::Attached* TSpelling::Find(const QTextDocument* document) const {
    for (const Attached& attached : attached_)
        if (attached.Document == document)
            return &attached;
    return nullptr;
}

// Checks just the block that holds position, then turns the result back into positions of the
// document. Without a speller, or outside any block, Word is empty.
TMisspelt TSpelling::WordAt(const QTextDocument* document, int position) const {
    if (!speller_ || document == nullptr)
        return {};
    const Attached* attached = Find(document);
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid())
        return {};
    // In a block that starts at 10, position 13 becomes 3; a word found at [2, 6) is returned as
    // [12, 16). Were words to touch, as [0, 3) and [3, 6), position 3 would pick the second, since
    // the first pass looks inside words.
    const int at = position - block.position();
    // A document that was not attached is checked without a source, so no word is let through on
    // its account.
    const QString source = attached != nullptr && attached->Source ? attached->Source() : QString();
    const std::vector<TMisspelt> words = FindMisspelt(block.text(), source, *speller_);
    // A position inside a word first, then one at its end (the caret after
    // its last letter).
    for (int pass = 0; pass < 2; ++pass)
        for (const TMisspelt& word : words)
            if (word.Begin <= at && (pass == 0 ? at < word.End : at == word.End)) {
                TMisspelt found = word;
                found.Begin += block.position();
                found.End += block.position();
                return found;
            }
    return {};
}

// True with an empty list means that the word was looked up and nothing was found, which FillMenu
// shows differently from a look-up still on its way. suggestions may be null where just the answer
// counts.
bool TSpelling::KnownSuggestions(const QString& word, QStringList* suggestions) const {
    const auto it = suggestions_.constFind(word);
    if (it == suggestions_.constEnd())
        return false;
    if (suggestions != nullptr)
        *suggestions = *it;
    return true;
}

void TSpelling::Look(const QStringList& words, int priority, std::uint64_t generation) {
    if (!speller_)
        return;
    // Many words looked for at once are kept as long as they are useful.
    if (suggestions_.size() > 2000)
        suggestions_.clear();
    for (const QString& word : words) {
        // Without this test each pause in the typing would queue the same misspelt words again.
        if (suggestions_.contains(word) || asked_.contains(word))
            continue;
        asked_.insert(word, true);
        // The job keeps its own share of the speller, so a change of language during the look-up
        // does not free it underneath.
        const std::shared_ptr<ravelto::Speller> speller = speller_;
        const std::shared_ptr<std::atomic<std::uint64_t>> now = generation_;
        pool_.start(
            [this, speller, now, generation, word] {
                // An advance look-up overtaken by the typing is skipped.
                const bool skipped = generation != 0 && now->load() != generation;
                // Stays empty for a skipped job, which still posts back so that its mark in asked_
                // is taken away.
                QStringList found;
                if (!skipped)
                    for (const std::string& s : speller->Suggest(Utf8(word)))
                        found << FromUtf8(s);
                QMetaObject::invokeMethod(
                    this,
                    [this, speller, word, found, skipped] {
                        // Done before the test below: a skipped word has to be free to be asked
                        // for again at the next pause.
                        asked_.remove(word);
                        // Suggestions of a replaced speller must not enter the store of the new
                        // language. The job's own share keeps the old speller alive, so the two
                        // addresses cannot be equal by chance.
                        if (skipped || speller != speller_)
                            return;
                        // Stored before the signal, because the slot in FillMenu reads the
                        // suggestions back through KnownSuggestions.
                        suggestions_.insert(word, found);
                        emit SuggestionsFound(word);
                    },
                    Qt::QueuedConnection);
            },
            priority);
    }
}

// Walks the attached documents block by block from their start and gathers different words without
// known suggestions, up to PrefetchedWords in all; words beyond that wait for a later pause.
void TSpelling::Prefetch() {
    if (!speller_)
        return;
    QStringList words;
    for (const Attached& attached : attached_) {
        if (attached.Document.isNull())
            continue;
        const QString source = attached.Source ? attached.Source() : QString();
        for (QTextBlock block = attached.Document->begin(); block.isValid(); block = block.next())
            for (const TMisspelt& word : FindMisspelt(block.text(), source, *speller_))
                if (!words.contains(word.Word) && !suggestions_.contains(word.Word) &&
                    words.size() < PrefetchedWords)
                    words << word.Word;
    }
    // The number is never 0 here, since a speller exists only after SetLanguage raised it. That
    // leaves 0 free for menu look-ups, which are not skipped.
    Look(words, PrefetchPriority, generation_->load());
}

void TSpelling::AddToDictionary(const QString& word) {
    if (!speller_)
        return;
    try {
        speller_->AddToDictionary(Utf8(word));
    } catch (...) {
        // The word counts as right in this run even if the list could not be written, so the
        // underlines and warnings are renewed before the error goes on to the caller.
        Rehighlight();
        emit WordsChanged();
        throw;
    }
    Rehighlight();
    emit WordsChanged();
}

void TSpelling::Ignore(const QString& word) {
    if (!speller_)
        return;
    speller_->Ignore(Utf8(word));
    // Kept per language and once per word; SetLanguage gives the list to the next speller of the
    // same tag.
    if (!ignored_[tag_].contains(word))
        ignored_[tag_] << word;
    Rehighlight();
    emit WordsChanged();
}

// Inserts all its items before the action that was first in the menu, so they appear in the order
// of the calls. The actions are children of the menu and go with it.
void TSpelling::FillMenu(QMenu* menu, const QTextCursor& at, QPlainTextEdit* field,
                         int languageBase) {
    if (menu == nullptr || at.isNull())
        return;
    QTextDocument* document = at.document();
    const TMisspelt word = WordAt(document, at.position());
    if (word.Word.isEmpty())
        return;
    // Null for an empty menu, where inserting before null appends.
    QAction* first = menu->actions().value(0, nullptr);
    // The menu's actions may run after the document or field is gone; guarded pointers then read
    // as null.
    const QPointer<QTextDocument> guard(document);
    const QPointer<QPlainTextEdit> fieldGuard(field);
    // Used at once for known suggestions and later from the signal, when this function has
    // returned, so it captures by value. The action to insert before differs between the two uses.
    const auto offer = [menu, guard, fieldGuard, word](const QStringList& suggestions,
                                                       QAction* before) {
        if (suggestions.isEmpty()) {
            auto* none = new QAction(FromUtf8(ravelto::Say("(no suggestions)")), menu);
            none->setEnabled(false);
            menu->insertAction(before, none);
            return;
        }
        for (const QString& suggestion : suggestions.mid(0, MenuSuggestions)) {
            auto* use = new QAction(Escaped(suggestion), menu);
            use->setObjectName(QStringLiteral("SpellingSuggestion"));
            QFont bold = use->font();
            bold.setBold(true);
            use->setFont(bold);
            QObject::connect(use, &QAction::triggered, menu, [=] {
                if (guard)
                    Replace(guard.data(), fieldGuard.data(), word.Begin, word.End, word.Word,
                            suggestion);
            });
            menu->insertAction(before, use);
        }
    };

    auto* add = new QAction(ravelto::LoadStr(languageBase + 70), menu);
    add->setObjectName(QStringLiteral("SpellingAdd"));
    connect(add, &QAction::triggered, this, [this, word] {
        // Qt does not carry exceptions through a signal, so the error of a list that cannot be
        // written is shown here.
        try {
            AddToDictionary(word.Word);
        } catch (const std::exception& e) {
            ShowErrorBox(QString::fromUtf8(e.what()));
        }
    });
    auto* ignore = new QAction(ravelto::LoadStr(languageBase + 71), menu);
    ignore->setObjectName(QStringLiteral("SpellingIgnore"));
    connect(ignore, &QAction::triggered, this, [this, word] { Ignore(word.Word); });

    QStringList known;
    if (KnownSuggestions(word.Word, &known)) {
        offer(known, first);
    } else {
        // Filled in when the worker has them, while the field still holds
        // the text the menu was opened on.
        auto* waiting = new QAction(FromUtf8(ravelto::Say("(looking for suggestions…)")), menu);
        waiting->setObjectName(QStringLiteral("SpellingWaiting"));
        waiting->setEnabled(false);
        menu->insertAction(first, waiting);
        // The range in word fits this text alone; the slot compares the two before it offers
        // anything.
        const QString then = document->toPlainText();
        // The place holder is the connection's context: once it is deleted, with the menu or after
        // being filled in, the slot is no longer called.
        connect(this, &TSpelling::SuggestionsFound, waiting,
                [this, menu, waiting, guard, then, word, offer](const QString& found) {
                    if (found != word.Word || !guard || guard->toPlainText() != then)
                        return;
                    QStringList suggestions;
                    KnownSuggestions(found, &suggestions);
                    // Inserted before the place holder, which is then removed, so the suggestions
                    // take its place above the separator.
                    offer(suggestions, waiting);
                    menu->removeAction(waiting);
                    // Deleted later, because this slot belongs to a connection that deleting
                    // waiting would end while it runs.
                    waiting->deleteLater();
                });
        // Number 0 keeps the look-up from being skipped, and the priority puts it ahead of waiting
        // advance words.
        Look({word.Word}, MenuPriority, 0);
    }
    menu->insertSeparator(first);
    menu->insertAction(first, add);
    menu->insertAction(first, ignore);
    if (first != nullptr)
        menu->insertSeparator(first);
}

// The window's part.

namespace {

// The chosen row's text as loaded, whose words count as spelt right.
QString ChosenOriginal(const TForm1& form) {
    const QModelIndexList rows = form.ui->TextBox->selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return {};
    const auto k = static_cast<std::size_t>(rows.first().row());
    const ravelto::Document& doc = form.Doc;
    if (!ravelto::HasSpan(doc, k))
        return {};
    return ravelto::DecodeText(ravelto::LoadedText(doc, k), doc.Encoding);
}

void ShowNote(TForm1& form) {
    auto* note = form.findChild<QLabel*>(NoteName);
    const TSpelling* spelling = SpellingOf(form);
    if (note == nullptr || spelling == nullptr)
        return;
    // Must come before Note and NoteDetail, which build their texts with Say in the language set
    // here.
    ravelto::SetMessageLanguage(form.LanguageBase == 100 ? ravelto::MessageLanguage::German
                                                         : ravelto::MessageLanguage::English);
    const QString text = spelling->Note();
    note->setText(text);
    note->setToolTip(spelling->NoteDetail());
    note->setVisible(!text.isEmpty());
}

} // namespace

// Builds the parts and their connections without loading a dictionary; that waits for
// ApplySpellingLanguage. Both objects are children of the form, which deletes them.
void SetUpSpelling(TForm1& form) {
    auto* spelling = new TSpelling(&form);
    spelling->setObjectName(SpellingName);
    auto* note = new QLabel(&form);
    note->setObjectName(NoteName);
    form.statusBar()->addPermanentWidget(note);
    note->hide();
    QObject::connect(spelling, &TSpelling::StateChanged, &form, [&form] { ShowNote(form); });
    // A word the dictionary now knows warns no longer.
    QObject::connect(spelling, &TSpelling::WordsChanged, &form,
                     [&form] { CheckWarnedAgain(form); });
    TEditField* field = form.ui->Edit1;
    // A function rather than a text, as the chosen row changes while the document stays the same.
    spelling->Attach(field->document(), [&form] { return ChosenOriginal(form); });
    QObject::connect(field, &TEditField::MenuOpening, spelling,
                     [&form, spelling, field](QMenu* menu, const QTextCursor& at) {
                         spelling->FillMenu(menu, at, field, form.LanguageBase);
                     });
}

void ApplySpellingSettings(TForm1& form) {
    if (TSpelling* spelling = SpellingOf(form))
        spelling->SetLanguage(ravelto::LoadMemorySettings().TargetLanguage);
}

void ApplySpellingLanguage(TForm1& form) {
    // The first time is the start's, once the settings were read (a damaged
    // store is the start's to find and tell of).
    if (TSpelling* spelling = SpellingOf(form);
        spelling != nullptr && spelling->Language().isNull())
        ApplySpellingSettings(form);
    // Runs at later calls too, since the window's language may have changed while the speller
    // stayed.
    ShowNote(form);
}

TSpelling* SpellingOf(const TForm1& form) {
    return form.findChild<TSpelling*>(SpellingName, Qt::FindDirectChildrenOnly);
}

// TSpelling owns the speller, and SetLanguage may free it; ask again for each use instead of
// keeping the pointer.
const ravelto::Speller* SpellerOf(const TForm1& form) {
    const TSpelling* spelling = SpellingOf(form);
    return spelling != nullptr ? spelling->Speller() : nullptr;
}
