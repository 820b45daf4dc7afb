#pragma once
// The settings of the main window that last from one run to the next, kept
// below the key "SOFTWARE\Ravelto" of the store in settings/Registry.h.
#include <QString>
#include <array>
#include <cstdint>

namespace ravelto {

// Reads "Language", "History1" to "History5" and "Tags", each with its
// fallback; a language other than 0 (English) and 100 (German) is read as 0.
// History holds slots 1 to 6 at [0] to [5]; only 1 to 5 are read.
void LoadSettings(std::uint16_t& LanguageBase, std::array<QString, 6>& History,
                  std::uint8_t& TagMask);

// Writes "Language", "Tags" and every history slot 1 to 5 that is not empty.
void SaveSettings(std::uint16_t LanguageBase, const std::array<QString, 6>& History,
                  std::uint8_t TagMask);

// "FillIdentical" beside them: whether an accept also fills the texts
// identical to the accepted one. Read as on (1) when missing or not a number;
// written as 1 or 0.
bool LoadFillIdentical();
void SaveFillIdentical(bool FillIdentical);

} // namespace ravelto
