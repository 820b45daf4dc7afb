#pragma once
// The window's tie to the translation memory: the memory opened at start
// (its index built on a thread of its own), the units an accept puts in and
// an Undo takes back, and the lookups for the chosen row, run off the
// window's thread. A lookup overtaken by the next row change is dropped.
// A team memory's replica is synced by a TTeamSync of its own.
#include "memory/Memory.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TTeamSync;

// The memory the window opens: $RAVELTO_MEMORY where set, else the team
// memory's server of the settings where one is named, else the user's file.
std::string ChosenMemory();

class TMemoryLink : public QObject {
    Q_OBJECT
public:
    // Opens the memory at memory::DefaultPath() ($RAVELTO_MEMORY or the
    // user's file); a memory that cannot be opened leaves the window without
    // one (Notices says why). A team memory's server of the settings is
    // opened by the first FollowSettings.
    explicit TMemoryLink(QObject* parent = nullptr);
    ~TMemoryLink() override;

    // Opens the memory at path instead (the tests' own memory). A server's
    // address opens the team memory's replica without waiting for the
    // server: the first sync, at once on a thread of its own, reaches it.
    void Reopen(const std::string& path);
    // What was opened last: a file or a server's address.
    const std::string& Opened() const { return opened_; }
    // The syncs of a team memory's replica; nullptr for a memory of one's own.
    TTeamSync* TeamSync() const { return team_; }
    // Where the team memory's server of the settings is not the one chosen
    // last (none at the start), the memory is opened anew at
    // ChosenMemory(); true where it was.
    bool FollowSettings();
    ravelto::memory::Memory* Get() const { return memory_.get(); }
    const QStringList& Notices() const { return notices_; }

    // The pair that accepts and lookups use.
    std::string SourceLanguage = "en";
    std::string TargetLanguage = "de";
    int Threshold = 75;

    // Puts the units in, each with its receipt; nothing without a memory.
    // Throws Error when the memory cannot be written.
    std::vector<ravelto::memory::Receipt> Put(const std::vector<ravelto::memory::Unit>& units);
    void TakeBack(const std::vector<ravelto::memory::Receipt>& receipts);

    // Starts the lookup of text for row; the one running before is dropped.
    // Found reports it unless overtaken.
    void Ask(int row, const std::string& text);
    // Drops the lookup running, if any (no row chosen).
    void Forget();
    // The number of the last lookup asked for.
    std::uint64_t Asked() const { return asked_; }

signals:
    void Found(int row, QString text, std::vector<ravelto::memory::Match> matches);
    // Passed on from the team memory's syncs (TTeamSync).
    void TeamPulled(qint64 units);
    void TeamNote(const QString& text, const QString& details, bool lasting);
    void TeamRefused(const QString& message);

private:
    std::shared_ptr<ravelto::memory::Memory> memory_;
    TTeamSync* team_ = nullptr;
    std::string opened_;
    QString teamSetting_;
    QStringList notices_;
    std::uint64_t asked_ = 0;
};

// The words of the source that differ from the text's (those outside their
// longest common run of words, letter case aside), as rich text with the
// differing words marked.
QString MarkDifferences(const QString& text, const QString& source);
// The text as rich text with every occurrence of the words marked (case
// ignored).
QString MarkWords(const QString& text, const QString& words);
