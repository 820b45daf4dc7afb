#pragma once
// The window's tie to the translation memory: the memory opened at start
// (its index built on a thread of its own), the units an accept puts in and
// an Undo takes back, and the lookups for the chosen row, run off the
// window's thread. A lookup overtaken by the next row change is dropped.
#include "memory/Memory.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMemoryLink : public QObject {
    Q_OBJECT
public:
    // Opens the memory at memory::DefaultPath(); a memory that cannot be
    // opened leaves the window without one (Notices says why).
    explicit TMemoryLink(QObject* parent = nullptr);
    ~TMemoryLink() override;

    // Opens the memory at path instead (the tests' own memory).
    void Reopen(const std::string& path);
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

private:
    std::shared_ptr<ravelto::memory::Memory> memory_;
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
