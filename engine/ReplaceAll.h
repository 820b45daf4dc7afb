#pragma once
#include <string>
#include <string_view>

namespace ravelto {

// Replaces the first occurrence of Find in S again and again, each search
// starting from the beginning, until none is left: replacing "ab" by "a"
// turns "aabb" into "aa". The result is computed in one pass: after a
// replacement at p no new match can begin before p - len(Find) + 1.
// When Repl contains Find (the repetition would never end), each occurrence
// that S held when the call began is replaced once, left to right. The same
// holds when a longer Repl keeps forming new occurrences with its neighbours
// far beyond the size a single pass could reach (replacing "aba" by "baab" in
// "aaba" never ends either).
// An empty Find is never found.
void ReplaceAll(std::string& S, std::string_view Find, std::string_view Repl);

} // namespace ravelto
