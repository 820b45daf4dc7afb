#pragma once
// The recent files: six slots, slot 1 (at [0]) the newest; 1 to 5 are shown.
#include <QString>
#include <array>

namespace ravelto {

// Enters a name opened through the Open command: when no slot 1 to 5 holds
// exactly this name (letter case counts), every slot moves down by one
// (slot 6 taking slot 5's name and dropping its own) and slot 1 takes it.
// Returns whether the slots changed.
bool EnterRecentFile(std::array<QString, 6>& History, const QString& name);

// Takes name out of every slot that holds it; the slots below move up, so
// slot 6 comes back into view. Returns whether a slot held it.
bool RemoveRecentFile(std::array<QString, 6>& History, const QString& name);

// The longest path a menu entry shows whole, in characters.
constexpr qsizetype HistoryPathWidth = 60;

// A path of more than HistoryPathWidth characters shortened to that many by
// "…" in its middle; the end with the file's name keeps as much as it can.
QString ShortenedPath(const QString& path);

// The caption of entry n (1 to 5): "&", n, a blank and the path, shortened,
// its "&"s doubled so that only the digit is an access key.
QString HistoryCaption(int n, const QString& path);

} // namespace ravelto
