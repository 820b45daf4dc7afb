#include "ui/MemoryLink.h"

#include "memory/Team.h"
#include "settings/Settings.h"
#include "ui/TeamSync.h"

#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdlib>
#include <exception>

using ravelto::memory::Match;
using ravelto::memory::Memory;
using ravelto::memory::Receipt;
using ravelto::memory::Unit;

std::string ChosenMemory() {
    if (const char* memory = std::getenv("RAVELTO_MEMORY"); memory && *memory)
        return memory;
    const QString team = ravelto::LoadMemorySettings().TeamServer;
    if (!team.isEmpty())
        return team.toStdString();
    return ravelto::memory::DefaultPath();
}

// The settings are not read here: the window reads them first, when it is
// shown, and sets a damaged store aside; the team memory they name follows
// then (FollowSettings).
TMemoryLink::TMemoryLink(QObject* parent) : QObject(parent) {
    Reopen(ravelto::memory::DefaultPath());
}

bool TMemoryLink::FollowSettings() {
    const QString team = ravelto::LoadMemorySettings().TeamServer;
    if (team == teamSetting_)
        return false;
    teamSetting_ = team;
    const std::string chosen = ChosenMemory();
    if (chosen == opened_)
        return false;
    Reopen(chosen);
    return true;
}

TMemoryLink::~TMemoryLink() = default;

void TMemoryLink::Reopen(const std::string& path) {
    ++asked_;
    delete team_;
    team_ = nullptr;
    memory_.reset();
    notices_.clear();
    opened_ = path;
    std::vector<std::string> notices;
    try {
        if (ravelto::memory::IsServerAddress(path)) {
            memory_ = std::shared_ptr<Memory>(
                ravelto::memory::Team::Open(path, ravelto::memory::ReplicaPath(), &notices, false));
            team_ = new TTeamSync(memory_, this);
            connect(team_, &TTeamSync::Pulled, this, &TMemoryLink::TeamPulled);
            connect(team_, &TTeamSync::Note, this, &TMemoryLink::TeamNote);
            connect(team_, &TTeamSync::Refused, this, &TMemoryLink::TeamRefused);
            // The pull at the start, off the window's thread.
            team_->Soon();
        } else {
            memory_ = std::shared_ptr<Memory>(Memory::Open(path, &notices));
        }
    } catch (const std::exception& e) {
        notices.emplace_back(e.what());
    }
    for (const std::string& notice : notices)
        notices_ << QString::fromStdString(notice);
    if (!memory_)
        return;
    // The index is built on a thread, so that the window never waits for it;
    // a lookup that comes first waits for it there, off the window's thread.
    std::shared_ptr<Memory> memory = memory_;
    (void)QtConcurrent::run([memory] {
        try {
            memory->Prepare();
        } catch (...) {
        }
    });
}

std::vector<Receipt> TMemoryLink::Put(const std::vector<Unit>& units) {
    if (!memory_ || units.empty())
        return {};
    std::vector<Receipt> receipts = memory_->AddUnits(units);
    // Queued in the replica; sent at once by a sync of its own.
    if (team_ != nullptr)
        team_->Soon();
    return receipts;
}

void TMemoryLink::TakeBack(const std::vector<Receipt>& receipts) {
    if (!memory_)
        return;
    for (auto it = receipts.rbegin(); it != receipts.rend(); ++it)
        memory_->TakeBack(*it);
}

void TMemoryLink::Forget() {
    ++asked_;
}

void TMemoryLink::Ask(int row, const std::string& text) {
    const std::uint64_t number = ++asked_;
    if (!memory_)
        return;
    std::shared_ptr<Memory> memory = memory_;
    const std::string source = SourceLanguage;
    const std::string target = TargetLanguage;
    const ravelto::memory::LookupOptions options{Threshold, 5};
    QPointer<TMemoryLink> self(this);
    (void)QtConcurrent::run([=] {
        std::vector<Match> matches;
        try {
            matches = memory->Lookup(text, source, target, options);
        } catch (...) {
            matches.clear();
        }
        // Back on the window's thread, and only while still the lookup
        // asked for last.
        if (TMemoryLink* link = self.data())
            QMetaObject::invokeMethod(
                link,
                [self, number, row, text, matches] {
                    if (self && self->asked_ == number)
                        emit self->Found(row, QString::fromStdString(text), matches);
                },
                Qt::QueuedConnection);
    });
}

namespace {

const QString MarkStart = QStringLiteral("<span style=\"background-color:#ffd966\">");
const QString MarkEnd = QStringLiteral("</span>");

// A word compared as a word: without the punctuation around it, case aside.
QString Key(const QString& word) {
    static const QRegularExpression ends(QStringLiteral("^\\W+|\\W+$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QString key = word.toCaseFolded();
    key.remove(ends);
    return key.isEmpty() ? word : key;
}

QStringList Words(const QString& text) {
    // Any blank, the no-break space of "2.1.&nbsp;Introduction" too.
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    return text.split(blanks, Qt::SkipEmptyParts);
}

} // namespace

QString MarkDifferences(const QString& text, const QString& source) {
    const QStringList a = Words(source);
    const QStringList b = Words(text);
    const auto n = static_cast<std::size_t>(a.size());
    const auto m = static_cast<std::size_t>(b.size());
    std::vector<bool> same(n, false);
    // The longest common run of words; a very long text is marked nowhere
    // rather than waited for.
    if (n * m <= 250000) {
        std::vector<std::vector<int>> run(n + 1, std::vector<int>(m + 1, 0));
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                run[i][j] = Key(a[static_cast<qsizetype>(i)]) == Key(b[static_cast<qsizetype>(j)])
                                ? run[i + 1][j + 1] + 1
                                : std::max(run[i + 1][j], run[i][j + 1]);
        for (std::size_t i = 0, j = 0; i < n && j < m;) {
            if (Key(a[static_cast<qsizetype>(i)]) == Key(b[static_cast<qsizetype>(j)])) {
                same[i] = true;
                ++i;
                ++j;
            } else if (run[i + 1][j] >= run[i][j + 1]) {
                ++i;
            } else {
                ++j;
            }
        }
    } else {
        std::fill(same.begin(), same.end(), true);
    }
    QStringList out;
    for (std::size_t i = 0; i < n; ++i) {
        const QString word = a[static_cast<qsizetype>(i)].toHtmlEscaped();
        out << (same[i] ? word : MarkStart + word + MarkEnd);
    }
    return out.join(QLatin1Char(' '));
}

QString MarkWords(const QString& text, const QString& words) {
    const QString needle = words.simplified();
    if (needle.isEmpty())
        return text.toHtmlEscaped();
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += text.mid(from, at - from).toHtmlEscaped() + MarkStart +
               text.mid(at, needle.size()).toHtmlEscaped() + MarkEnd;
        from = at + needle.size();
    }
    return out + text.mid(from).toHtmlEscaped();
}
