/*
 * Moves the main window's settings between plain values and the values of one store key, with a
 * fallback for whatever is missing or does not fit. Every function creates its own TRegistry and
 * opens SOFTWARE and then Ravelto relative to it, so no state is shared between calls except the
 * store file. The window's closing save is the one batch: it compares what the window holds with
 * what it read earlier and with what the store holds now, then commits the differences together.
 * The remaining savers write each value at once.
 */
#include "settings/Settings.h"

#include "settings/Registry.h"

#include <algorithm>

namespace ravelto {

namespace {

const QString kSoftware = QStringLiteral("SOFTWARE");
const QString kProduct = QStringLiteral("Ravelto");
const QString kLanguage = QStringLiteral("Language");
const QString kTags = QStringLiteral("Tags");
constexpr std::uint8_t kDefaultTags = 3;
constexpr std::uint16_t kEnglish = 0;
constexpr std::uint16_t kGerman = 100;

// Slots count from 1 while the arrays count from 0, so "History1" belongs to History[0] and
// callers pass the index plus one.
QString HistoryName(int slot) {
    return QStringLiteral("History") + QString::number(slot);
}

} // namespace

void LoadSettings(std::uint16_t& LanguageBase, std::array<QString, 6>& History,
                  std::uint8_t& TagMask) {
    // Set before the store is opened, so that the early return below leaves a usable language.
    // History keeps the caller's contents on that path.
    LanguageBase = 0;
    TRegistry reg;
    if (!reg.OpenKey(kSoftware, false) || !reg.OpenKey(kProduct, true)) {
        // Without the key nothing would ever be extracted with a mask of 0.
        TagMask = kDefaultTags;
        reg.CloseKey();
        return;
    }
    LanguageBase = static_cast<std::uint16_t>(reg.ReadInteger(kLanguage).value_or(0));
    // Only English and German have texts; any other base would leave every
    // caption, the menus' included, empty.
    if (LanguageBase != kEnglish && LanguageBase != kGerman)
        LanguageBase = kEnglish;
    for (int n = 1; n <= 5; ++n)
        History[n - 1] = reg.ReadString(HistoryName(n)).value_or(QString());
    // A stored 0 is taken as it is; the default 3 stands in only when the value is missing or is
    // no REG_DWORD.
    TagMask = static_cast<std::uint8_t>(reg.ReadInteger(kTags).value_or(kDefaultTags));
    reg.CloseKey();
}

// The constructor does the work, so no key is opened here. Called after LoadSettings it would come
// too late: that function's own TRegistry would have moved the file, and the new name would have
// gone with that object.
QString KeepDamagedSettings() {
    const TRegistry reg;
    return reg.DamagedFileKeptAs();
}

namespace {

// A number is written when the window changed it, or when the store has no
// value of that name at all (a value it cannot read stays).
void SaveNumber(TRegistry& reg, const QString& name, std::uint32_t value, std::uint32_t read) {
    // If the window read language 0 and still has 0 while another window stored 100, nothing is
    // written and 100 stays.
    if (value != read || !reg.HasValue(name))
        reg.WriteInteger(name, value);
}

// The recent files of the store merged with the window's: a slot that ends
// up empty loses the name stored there, a name that stays in its slot is not
// written again.
void SaveRecentFiles(TRegistry& reg, const std::array<QString, 6>& History,
                     const std::array<QString, 6>& read) {
    std::array<QString, 5> stored;
    for (std::size_t n = 0; n < stored.size(); ++n)
        stored[n] = reg.ReadString(HistoryName(static_cast<int>(n + 1))).value_or(QString());
    const std::optional<std::array<QString, 5>> merged = MergeRecentFiles(History, read, stored);
    if (!merged)
        return;
    // An empty slot is deleted rather than stored as an empty text. With A and B stored and only B
    // left after the merge, History1 is rewritten as B and History2 is deleted. A value that
    // ReadString cannot read counts as empty here, so it stays unless a file moves into its slot.
    for (std::size_t n = 0; n < stored.size(); ++n) {
        const QString name = HistoryName(static_cast<int>(n + 1));
        if (!(*merged)[n].isEmpty() && (*merged)[n] != stored[n])
            reg.WriteString(name, (*merged)[n]);
        else if ((*merged)[n].isEmpty() && !stored[n].isEmpty())
            reg.DeleteValue(name);
    }
}

} // namespace

bool SaveSettings(std::uint16_t LanguageBase, const std::array<QString, 6>& History,
                  std::uint8_t TagMask, const SettingsRead& read, QString* reason) {
    // Batch mode holds the store's lock until this function returns, so the values merged below
    // are still the stored ones when Commit replaces the file. Until then the writes change memory
    // only.
    TRegistry reg(TRegistry::Mode::Batch);
    if (!reg.OpenKey(kSoftware, false) || !reg.OpenKey(kProduct, true))
        return true;
    SaveNumber(reg, kLanguage, LanguageBase, read.LanguageBase);
    SaveNumber(reg, kTags, TagMask, read.TagMask);
    SaveRecentFiles(reg, History, read.History);
    if (reg.Commit())
        return true;
    if (reason != nullptr)
        *reason = reg.ErrorString();
    return false;
}

// Works out what this window added and removed, then applies that to the stored list. Say the
// window read A to E and opened F, so that History is F, A, B, C, D, E: F is entered and nothing
// is taken out. If the store still holds A to E, the result is F, A, B, C, D; if another window
// has stored G, A, B, C, D meanwhile, it is F, G, A, B, C.
std::optional<std::array<QString, 5>> MergeRecentFiles(const std::array<QString, 6>& History,
                                                       const std::array<QString, 6>& read,
                                                       const std::array<QString, 5>& stored) {
    const auto holds = [](const std::array<QString, 6>& list, std::size_t count,
                          const QString& name) {
        return std::find(list.begin(), list.begin() + count, name) != list.begin() + count;
    };
    QStringList entered;
    for (std::size_t n = 0; n < 5; ++n)
        if (!History[n].isEmpty() && !holds(read, 5, History[n]) && !entered.contains(History[n]))
            entered << History[n];
    // All six slots are searched, so a file merely pushed into the sixth by a new one does not
    // count as taken out.
    QStringList takenOut;
    for (std::size_t n = 0; n < 5; ++n)
        if (!read[n].isEmpty() && !holds(History, 6, read[n]))
            takenOut << read[n];
    // A changed order alone enters and removes nothing, and is therefore not stored.
    if (entered.isEmpty() && takenOut.isEmpty())
        return std::nullopt;
    std::array<QString, 5> merged;
    if (std::equal(stored.begin(), stored.end(), read.begin())) {
        std::copy_n(History.begin(), merged.size(), merged.begin());
        return merged;
    }
    // The entered files become the head of the result. Testing against the growing list also drops
    // a name that the store holds twice.
    for (const QString& name : stored)
        if (!name.isEmpty() && !entered.contains(name) && !takenOut.contains(name))
            entered << name;
    // Names beyond the fifth are dropped; slots without a name stay empty, which makes
    // SaveRecentFiles delete their values.
    for (std::size_t n = 0; n < merged.size() && n < static_cast<std::size_t>(entered.size()); ++n)
        merged[n] = entered[static_cast<qsizetype>(n)];
    return merged;
}

bool LoadFillIdentical() {
    TRegistry reg;
    if (!reg.OpenKey(kSoftware, false) || !reg.OpenKey(kProduct, true))
        return true;
    // Any number other than 0 reads as on.
    return reg.ReadInteger(QStringLiteral("FillIdentical")).value_or(1) != 0;
}

void SaveFillIdentical(bool FillIdentical) {
    TRegistry reg;
    if (reg.OpenKey(kSoftware, false) && reg.OpenKey(kProduct, true))
        reg.WriteInteger(QStringLiteral("FillIdentical"), FillIdentical ? 1 : 0);
}

namespace {

constexpr std::uint32_t kSecondColumnBit = 1;
constexpr std::uint32_t kPreviewBit = 2;
// Larger than any screen: a value beyond it is not one this window wrote.
constexpr std::uint32_t kLargest = 100000;

// Returns 0, the layout's own default, for a missing value, another type or a number above the
// limit: 100000 is kept, 100001 gives 0. The limit also keeps the cast to int in range, and a
// negative size, stored as a huge unsigned number, comes back as 0.
int ReadSize(const TRegistry& reg, const QString& name) {
    const std::optional<std::uint32_t> value = reg.ReadInteger(name);
    return value && *value <= kLargest ? static_cast<int>(*value) : 0;
}

} // namespace

WindowLayout LoadWindowLayout() {
    WindowLayout layout;
    TRegistry reg;
    if (!reg.OpenKey(kSoftware, false) || !reg.OpenKey(kProduct, true))
        return layout;
    layout.Place = reg.ReadBinaryData(QStringLiteral("WindowPlace")).value_or(QByteArray());
    layout.BandHeight = ReadSize(reg, QStringLiteral("BandHeight"));
    layout.FirstColumn = ReadSize(reg, QStringLiteral("FirstColumn"));
    // A missing value gives 1 | 2 = 3, both shown; a stored 2 shows the preview without the second
    // column.
    const std::uint32_t view =
        reg.ReadInteger(QStringLiteral("View")).value_or(kSecondColumnBit | kPreviewBit);
    layout.SecondColumn = (view & kSecondColumnBit) != 0;
    layout.PreviewShown = (view & kPreviewBit) != 0;
    return layout;
}

void SaveWindowLayout(const WindowLayout& layout) {
    TRegistry reg;
    if (!reg.OpenKey(kSoftware, false) || !reg.OpenKey(kProduct, true))
        return;
    // An empty place is not written, so the one stored earlier survives.
    if (!layout.Place.isEmpty())
        reg.WriteBinaryData(QStringLiteral("WindowPlace"), layout.Place);
    reg.WriteInteger(QStringLiteral("BandHeight"), static_cast<std::uint32_t>(layout.BandHeight));
    reg.WriteInteger(QStringLiteral("FirstColumn"), static_cast<std::uint32_t>(layout.FirstColumn));
    reg.WriteInteger(QStringLiteral("View"), (layout.SecondColumn ? kSecondColumnBit : 0) |
                                                 (layout.PreviewShown ? kPreviewBit : 0));
}

} // namespace ravelto

namespace ravelto {

// "SourceLanguage" (for pages without a lang), "TargetLanguage",
// "MemoryThreshold" and "TeamMemory" beside them; a missing or unfit value
// gives the default.
MemorySettings LoadMemorySettings() {
    // Starts from the defaults of the struct, and a field is replaced only by a value that passes
    // its check. A language of nothing but spaces leaves "en" or "de", and a threshold of 29 or
    // 101 leaves 75.
    MemorySettings settings;
    TRegistry reg;
    if (!reg.OpenKey(kSoftware, false) || !reg.OpenKey(kProduct, true))
        return settings;
    if (const std::optional<QString> source = reg.ReadString(QStringLiteral("SourceLanguage")))
        if (!source->trimmed().isEmpty())
            settings.SourceLanguage = source->trimmed();
    if (const std::optional<QString> target = reg.ReadString(QStringLiteral("TargetLanguage")))
        if (!target->trimmed().isEmpty())
            settings.TargetLanguage = target->trimmed();
    if (const std::optional<std::uint32_t> threshold =
            reg.ReadInteger(QStringLiteral("MemoryThreshold")))
        if (*threshold >= 30 && *threshold <= 100)
            settings.Threshold = static_cast<int>(*threshold);
    // Unlike the languages, an empty text is accepted here, because it means no server.
    if (const std::optional<QString> team = reg.ReadString(QStringLiteral("TeamMemory")))
        settings.TeamServer = team->trimmed();
    return settings;
}

// Values are stored as given; trimming and the range check happen on loading, so a threshold of 20
// saved here reads back as 75.
void SaveMemorySettings(const MemorySettings& settings) {
    TRegistry reg;
    if (!reg.OpenKey(kSoftware, false) || !reg.OpenKey(kProduct, true))
        return;
    reg.WriteString(QStringLiteral("SourceLanguage"), settings.SourceLanguage);
    reg.WriteString(QStringLiteral("TargetLanguage"), settings.TargetLanguage);
    reg.WriteInteger(QStringLiteral("MemoryThreshold"),
                     static_cast<std::uint32_t>(settings.Threshold));
    reg.WriteString(QStringLiteral("TeamMemory"), settings.TeamServer);
}

} // namespace ravelto
