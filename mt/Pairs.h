#pragma once
// The Apertium pairs installed on this machine: one mode file per direction
// in the modes folder (/usr/share/apertium/modes), named after its languages
// ("eng-spa.mode", "spa-eng_US.mode"). A mode file is a shell pipeline of the
// pair's programs; this program runs those commands itself, so that each
// keeps its null-flush mode.
#include "mt/Languages.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto::mt {

// Where Debian's Apertium packages put their modes.
std::filesystem::path DefaultModesFolder();

struct InstalledPair {
    std::string Mode; // "eng-spa", "spa-eng_US"
    Language Source;
    Language Target;
    std::filesystem::path ModeFile;
};

// The pairs of the modes folder, sorted by mode name; none when it is missing.
std::vector<InstalledPair> InstalledPairs(const std::filesystem::path& modesFolder);

// The installed pair from one page language to another, given as BCP 47
// tags: the one whose variants match the tags' where there is one (en-US
// takes "spa-eng_US"), else the one without variants, else any of the
// languages.
std::optional<InstalledPair> FindPair(const std::vector<InstalledPair>& pairs,
                                      std::string_view sourceTag, std::string_view targetTag);

// The commands of a mode file, each as its argument vector, with "$1" the
// generator's option (-g: unknown words marked) and "$2" the tagger's
// (none), and -z added to each program that lacks it. Throws Error for a
// file that cannot be read or holds shell syntax other than quotes and
// pipes.
std::vector<std::vector<std::string>> ModeCommands(const std::filesystem::path& modeFile);
// The same from the text of a mode file; name is what messages call it.
std::vector<std::vector<std::string>> ParseModeCommands(std::string_view text,
                                                        const std::string& name);

} // namespace ravelto::mt
