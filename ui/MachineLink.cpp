#include "ui/MachineLink.h"

#include "engine/Messages.h"
#include "engine/TextItem.h"
#include "ui/Main.h"
#include "ui/MemoryLink.h"
#include "ui/Suggestions.h"
#include "ui/TextBox.h"
#include "ui_Main.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListView>

using ravelto::mt::MtResult;
using ravelto::mt::Translator;

TMachineLink::TMachineLink(QObject* parent) : QObject(parent) {
    Reopen(ravelto::mt::DefaultModesFolder());
}

// The translator goes first: it lets the text it is translating finish, and
// the answer it posts to this object is dropped with it.
TMachineLink::~TMachineLink() {
    translator_.reset();
}

void TMachineLink::Reopen(const std::filesystem::path& modesFolder) {
    translator_.reset();
    translator_ = std::make_unique<Translator>(modesFolder);
    ++epoch_;
    ++asked_;
    waiting_.reset();
    busy_ = false;
    off_.clear();
}

bool TMachineLink::Has(const std::string& source, const std::string& target) const {
    const auto pair = translator_->PairFor(source, target);
    return pair && off_.count(pair->Mode) == 0;
}

QString TMachineLink::OffMessage(const std::string& source, const std::string& target) const {
    const auto pair = translator_->PairFor(source, target);
    if (!pair)
        return {};
    const auto it = off_.find(pair->Mode);
    return it != off_.end() ? it->second : QString();
}

std::optional<std::string> TMachineLink::PackageFor(const std::string& source,
                                                    const std::string& target) {
    return Translator::PackageFor(source, target);
}

void TMachineLink::Ask(int row, const std::string& source, const std::string& target,
                       const std::string& text) {
    const std::uint64_t number = ++asked_;
    waiting_.reset();
    if (!Has(source, target))
        return;
    waiting_ = Request{number, row, source, target, text};
    SendNext();
}

void TMachineLink::Forget() {
    ++asked_;
    waiting_.reset();
}

void TMachineLink::SendNext() {
    if (busy_ || !waiting_)
        return;
    Request request = std::move(*waiting_);
    waiting_.reset();
    if (!Has(request.Source, request.Target))
        return;
    busy_ = true;
    ++sent_;
    const std::uint64_t epoch = epoch_;
    // The answer comes on the translator's thread; it is looked at on the
    // window's.
    translator_->Translate(
        request.Source, request.Target, request.Text, [this, epoch, request](MtResult result) {
            QMetaObject::invokeMethod(
                this, [this, epoch, request, result] { Answered(epoch, request, result); },
                Qt::QueuedConnection);
        });
}

void TMachineLink::Answered(std::uint64_t epoch, const Request& request, const MtResult& result) {
    if (epoch != epoch_)
        return;
    busy_ = false;
    if (!result.Ok) {
        // The pipeline was started again once already, or cannot be run at
        // all: the pair stays off while the window runs.
        if (const auto pair = translator_->PairFor(request.Source, request.Target)) {
            const QString message = QString::fromStdString(result.Error);
            off_[pair->Mode] = message;
            emit SwitchedOff(message);
        }
    } else if (request.Number == asked_) {
        emit Translated(request.Row, QString::fromStdString(result.Text));
    }
    SendNext();
}

bool TMachineLink::FirstTold(const std::string& source, const std::string& target) {
    return told_.insert({source, target}).second;
}

namespace {

// After a load (or a close): whether the pane offers machine translation
// for the page's pair, and the line that says why not where there is
// something to say: the pair was switched off, or Debian has the package
// that would add it (named once per pair).
void ChooseMachine(TForm1& form) {
    TMachineLink& link = *form.Suggestions->Machine;
    const std::string& source = form.MemoryLink->SourceLanguage;
    const std::string& target = form.MemoryLink->TargetLanguage;
    const bool open = !form.Doc.TextItems.empty();
    const bool on = open && link.Has(source, target);
    form.Suggestions->SetMachineOn(on);
    QString note;
    if (open && !on) {
        note = link.OffMessage(source, target);
        if (note.isEmpty()) {
            const auto package = TMachineLink::PackageFor(source, target);
            if (package && link.FirstTold(source, target))
                note = QString::fromStdString(ravelto::Say(
                    "no machine translation from %s to %s is installed; the package %s adds it",
                    {source, target, *package}));
        }
    }
    form.Suggestions->SetMachineNote(note);
}

} // namespace

void AskMachine(TForm1& form, int row) {
    if (form.Suggestions == nullptr || form.Suggestions->Machine == nullptr ||
        form.MemoryLink == nullptr)
        return;
    TMachineLink& link = *form.Suggestions->Machine;
    if (row < 0 || static_cast<std::size_t>(row) >= form.Doc.TextItems.size()) {
        link.Forget();
        return;
    }
    const std::string text = MemorySource(form, static_cast<std::size_t>(row));
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        link.Forget();
        return;
    }
    link.Ask(row, form.MemoryLink->SourceLanguage, form.MemoryLink->TargetLanguage, text);
}

void SetUpMachine(TForm1& form) {
    auto* link = new TMachineLink(form.Suggestions);
    form.Suggestions->Machine = link;
    QObject::connect(link, &TMachineLink::Translated, form.Suggestions,
                     [&form](int row, const QString& text) {
                         if (form.ui->TextBox->currentIndex().row() == row)
                             form.Suggestions->ShowMachine(row, text.toStdString());
                     });
    QObject::connect(link, &TMachineLink::SwitchedOff, form.Suggestions,
                     [&form](const QString& message) {
                         form.Suggestions->SetMachineOn(false);
                         form.Suggestions->SetMachineNote(message);
                     });
    // After the memory's own handling, which chooses the page's languages.
    QObject::connect(form.TextBoxModel, &QAbstractItemModel::modelReset, form.Suggestions,
                     [&form] { ChooseMachine(form); });
}
