#include "settings/Settings.h"

#include "settings/Registry.h"

namespace ravelto {

namespace {

const QString kSoftware = QStringLiteral("SOFTWARE");
const QString kProduct = QStringLiteral("Ravelto");
const QString kLanguage = QStringLiteral("Language");
const QString kTags = QStringLiteral("Tags");
constexpr std::uint8_t kDefaultTags = 3;
constexpr std::uint16_t kEnglish = 0;
constexpr std::uint16_t kGerman = 100;

QString HistoryName(int slot) {
    return QStringLiteral("History") + QString::number(slot);
}

} // namespace

void LoadSettings(std::uint16_t& LanguageBase, std::array<QString, 6>& History,
                  std::uint8_t& TagMask) {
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
    TagMask = static_cast<std::uint8_t>(reg.ReadInteger(kTags).value_or(kDefaultTags));
    reg.CloseKey();
}

// A value that cannot be written is passed over; the others are still tried.
void SaveSettings(std::uint16_t LanguageBase, const std::array<QString, 6>& History,
                  std::uint8_t TagMask) {
    TRegistry reg;
    if (reg.OpenKey(kSoftware, false) && reg.OpenKey(kProduct, true)) {
        reg.WriteInteger(kLanguage, LanguageBase);
        reg.WriteInteger(kTags, TagMask);
        for (int n = 1; n <= 5; ++n)
            if (!History[n - 1].isEmpty())
                reg.WriteString(HistoryName(n), History[n - 1]);
    }
    reg.CloseKey();
}

bool LoadFillIdentical() {
    TRegistry reg;
    if (!reg.OpenKey(kSoftware, false) || !reg.OpenKey(kProduct, true))
        return true;
    return reg.ReadInteger(QStringLiteral("FillIdentical")).value_or(1) != 0;
}

void SaveFillIdentical(bool FillIdentical) {
    TRegistry reg;
    if (reg.OpenKey(kSoftware, false) && reg.OpenKey(kProduct, true))
        reg.WriteInteger(QStringLiteral("FillIdentical"), FillIdentical ? 1 : 0);
}

} // namespace ravelto
