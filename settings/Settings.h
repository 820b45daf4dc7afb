#pragma once
// The settings of the main window that last from one run to the next, kept
// below the key "SOFTWARE\Ravelto" of the store in settings/Registry.h.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace ravelto {

// Reads "Language", "History1" to "History5" and "Tags", each with its
// fallback; a language other than 0 (English) and 100 (German) is read as 0.
// History holds slots 1 to 6 at [0] to [5]; only 1 to 5 are read.
void LoadSettings(std::uint16_t& LanguageBase, std::array<QString, 6>& History,
                  std::uint8_t& TagMask);

// Sets a store file that cannot be read aside before LoadSettings reads the
// store; where it was kept, or an empty text when there was nothing to keep.
QString KeepDamagedSettings();

// The three settings as a window held them right after LoadSettings: the
// close writes only what the window changed since.
struct SettingsRead {
    std::uint16_t LanguageBase = 0;
    std::uint8_t TagMask = 0;
    std::array<QString, 6> History;
};

// The close of a window. Reads the store again, under its lock, and writes
// in one go what the window changed since read, so that what another window
// stored meanwhile stays: "Language" and "Tags" when they differ from read
// or the store has no value of that name; the recent files as
// MergeRecentFiles gives them. The default read stands for a window that
// read nothing. Returns false, with the
// system's reason, when the store could not be written; the file then stays
// as it was.
bool SaveSettings(std::uint16_t LanguageBase, const std::array<QString, 6>& History,
                  std::uint8_t TagMask, const SettingsRead& read = {}, QString* reason = nullptr);

// The recent files to store, slots 1 to 5, when the window entered files
// (those of History that read did not hold) or took files out (held by read
// and by none of History's six slots); nothing otherwise. While the store
// still holds what the window read, these are the window's slots as they
// are. When another window stored other files meanwhile, they are the files
// this window entered, newest first, then the stored ones in their order
// without those this window took out, each once and five at most.
std::optional<std::array<QString, 5>> MergeRecentFiles(const std::array<QString, 6>& History,
                                                       const std::array<QString, 6>& read,
                                                       const std::array<QString, 5>& stored);

// "FillIdentical" beside them: whether an accept also fills the texts
// identical to the accepted one. Read as on (1) when missing or not a number;
// written as 1 or 0.
bool LoadFillIdentical();
void SaveFillIdentical(bool FillIdentical);

// The translation memory's pair and threshold: the language of a page
// without a lang attribute, the language translated into, and the least
// score a suggestion has (30..100); and the team memory's server
// (postgresql://..., never with a password; empty for none).
struct MemorySettings {
    QString SourceLanguage = QStringLiteral("en");
    QString TargetLanguage = QStringLiteral("de");
    int Threshold = 75;
    QString TeamServer;
};
MemorySettings LoadMemorySettings();
void SaveMemorySettings(const MemorySettings& settings);

// The window's place and layout from the last run, beside them:
// "WindowPlace" (the window's size, place and whether it was maximised, as
// the window saves them), "BandHeight" (the translation band above the
// preview, in pixels; 0 for the start height), "FirstColumn" (the width of
// the list's first column; 0 for half the list) and "View" (bit 1 the
// list's second column, bit 2 the preview; both on when missing). A missing
// or unreadable value reads as its default; the others of the store stay.
struct WindowLayout {
    QByteArray Place;
    int BandHeight = 0;
    int FirstColumn = 0;
    bool SecondColumn = true;
    bool PreviewShown = true;
};
WindowLayout LoadWindowLayout();
void SaveWindowLayout(const WindowLayout& layout);

} // namespace ravelto
