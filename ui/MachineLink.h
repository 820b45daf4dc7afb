#pragma once
// The window's tie to machine translation: the chosen row's text translated
// by the Apertium pair of the page's languages, off the window's thread.
//
// One text is with the translator at a time. A row chosen while it is away
// waits in its place (the one waiting before is dropped), so a fast walk
// through the rows hands the translator two texts, not one per row, and an
// answer for a row the user has left is dropped, never shown. A pair whose
// pipeline stopped for good is switched off: no more texts go to it, and
// SwitchedOff says why.
#include "mt/Translator.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class TForm1;

class TMachineLink : public QObject {
    Q_OBJECT
public:
    explicit TMachineLink(QObject* parent = nullptr);
    ~TMachineLink() override;

    // Uses the pairs of another modes folder (the tests' own); what is on
    // its way is dropped.
    void Reopen(const std::filesystem::path& modesFolder);

    // The pair between the two languages (BCP 47 tags) is installed and
    // not switched off.
    bool Has(const std::string& source, const std::string& target) const;
    // Why the pair between the two languages was switched off (empty: it
    // was not).
    QString OffMessage(const std::string& source, const std::string& target) const;
    // The Debian package that would add the pair, where none is installed
    // and Debian has one.
    static std::optional<std::string> PackageFor(const std::string& source,
                                                 const std::string& target);

    // Asks for text of row (the memory's source: a reader's text, inline
    // tags as placeholders); replaces the request still waiting. Nothing for
    // a pair that Has not.
    void Ask(int row, const std::string& source, const std::string& target,
             const std::string& text);
    // Drops what was asked (no row chosen, another page).
    void Forget();
    // How many texts went to the translator.
    int Sent() const { return sent_; }
    // True the first time it is asked for the pair: the missing package is
    // named once in a run.
    bool FirstTold(const std::string& source, const std::string& target);

signals:
    // The translation of row's text, while it is the row asked for last.
    void Translated(int row, QString text);
    void SwitchedOff(QString message);

private:
    struct Request {
        std::uint64_t Number = 0;
        int Row = -1;
        std::string Source, Target, Text;
    };
    void SendNext();
    void Answered(std::uint64_t epoch, const Request& request, const ravelto::mt::MtResult& result);

    std::unique_ptr<ravelto::mt::Translator> translator_;
    std::uint64_t epoch_ = 0; // one per translator: a dropped one's answers are not counted
    std::uint64_t asked_ = 0;
    std::optional<Request> waiting_;
    bool busy_ = false;
    int sent_ = 0;
    std::map<std::string, QString> off_; // by mode
    std::set<std::pair<std::string, std::string>> told_;
};

// Puts machine translation into the suggestions pane.
void SetUpMachine(TForm1& form);
// Asks for the translation of the row now chosen (-1: none).
void AskMachine(TForm1& form, int row);
