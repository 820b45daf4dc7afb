#pragma once
// The interface texts of both languages by number, in UTF-8.
#include <span>

namespace ravelto {

struct StringEntry {
    int number;
    const char* text;
};

// Sorted by number, each number once.
std::span<const StringEntry> StringTable();

} // namespace ravelto
