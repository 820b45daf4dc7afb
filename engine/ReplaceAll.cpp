#include "engine/ReplaceAll.h"

#include <cstdint>
#include <cstring>

namespace ravelto {

namespace {

// Each occurrence that S holds replaced once, left to right.
void ReplaceEach(std::string& S, std::size_t first, std::string_view Find, std::string_view Repl) {
    std::string out;
    out.reserve(S.size() + Repl.size());
    std::size_t from = 0;
    for (std::size_t at = first; at != std::string::npos; at = S.find(Find, from)) {
        out.append(S, from, at - from);
        out += Repl;
        from = at + Find.size();
    }
    out.append(S, from);
    S = std::move(out);
}

// The result of replacing the first occurrence again and again, each search
// from the start. The output so far never holds Find, so the next first
// occurrence always ends in what is still to come: the characters of a
// replacement (kept reversed on a stack, as they are read before the rest of
// S) or the rest of S. Every character taken from the stack, and the first
// len(Find) - 1 characters of S after it, are checked one by one against the
// end of the output; beyond them the next occurrence lies in S itself and is
// found by a plain search.
// Returns false, leaving S as it was, when a growing replacement keeps
// producing new occurrences beyond any size a single pass over S could reach
// (as "aba" by "baab" in "aaba" does for ever).
bool ReplaceRepeatedly(std::string& S, std::size_t first, std::string_view Find,
                       std::string_view Repl) {
    const std::size_t m = Find.size();
    const std::string& in = S;
    const std::size_t n = in.size();
    std::string out;
    out.reserve(n);
    std::string pending; // replacement characters still to read, reversed
    const std::size_t limit = Repl.size() > m ? n * (Repl.size() + 1) + 4096 : SIZE_MAX;
    bool endless = false;

    std::size_t r = first + m; // next unread character of S
    std::size_t zone = r;      // output from zone on is S's own text
    out.append(in, 0, first);
    pending.assign(Repl.rbegin(), Repl.rend());

    const auto endsWithFind = [&] {
        return out.size() >= m && std::memcmp(out.data() + out.size() - m, Find.data(), m) == 0;
    };
    const auto replaceEnd = [&] {
        out.resize(out.size() - m);
        pending.append(Repl.rbegin(), Repl.rend());
        zone = r;
        endless = out.size() + pending.size() > limit;
    };

    while (!endless) {
        if (!pending.empty()) {
            out.push_back(pending.back());
            pending.pop_back();
            zone = r;
            if (endsWithFind())
                replaceEnd();
            continue;
        }
        if (r < n && r < zone + m - 1) {
            out.push_back(in[r++]);
            if (endsWithFind())
                replaceEnd();
            continue;
        }
        const std::size_t at = in.find(Find, zone);
        if (at == std::string::npos) {
            out.append(in, r);
            break;
        }
        if (at < r)
            out.resize(out.size() - (r - at));
        else
            out.append(in, r, at - r);
        r = at + m;
        pending.append(Repl.rbegin(), Repl.rend());
        zone = r;
    }
    if (endless)
        return false;
    S = std::move(out);
    return true;
}

} // namespace

void ReplaceAll(std::string& S, std::string_view Find, std::string_view Repl) {
    if (Find.empty())
        return;
    const std::size_t first = S.find(Find);
    if (first == std::string::npos)
        return;
    if (Repl.find(Find) != std::string_view::npos || !ReplaceRepeatedly(S, first, Find, Repl))
        ReplaceEach(S, first, Find, Repl);
}

} // namespace ravelto
