#include "engine/ReplaceAll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace ravelto {
namespace {

// The defined behaviour, literally: replace the first occurrence, search
// again from the start. Gives up (returns false) after `limit` rounds.
bool RestartFromStart(std::string& s, const std::string& find, const std::string& repl,
                      int limit = 10000) {
    for (int round = 0; round < limit; ++round) {
        const std::size_t at = s.find(find);
        if (find.empty() || at == std::string::npos)
            return true;
        s.replace(at, find.size(), repl);
    }
    return false;
}

struct Case {
    std::string s, find, repl, expected;
};

TEST(ReplaceAll, repeatsTheSearchFromTheStart) {
    const Case cases[] = {
        {"aabb", "ab", "a", "aa"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},
        {"", "a", "b", ""},
        {"a&nbsp;&nbsp;b", "&nbsp;", " ", "a  b"},
        {"&amp;amp;amp;", "&amp;", "&", "&"},
        {"aaab", "ab", "ba", "baaa"},
        {"xaaaabbbby", "ab", "", "xy"},
        {"a    b", "  ", " ", "a b"},
        {"Fish & Chips", "& ", "&amp; ", "Fish &amp; Chips"},
        {"ABab", "ab", "AB", "ABAB"},
        {"aXbXc", "X", "", "abc"},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        ReplaceAll(s, c.find, c.repl);
        EXPECT_EQ(s, c.expected) << c.s << " / " << c.find << " / " << c.repl;
    }
}

// Without the guard these pairs never end; each occurrence S held is replaced once.
TEST(ReplaceAll, replacementHoldingFindReplacesEachOriginalOnce) {
    const Case cases[] = {
        {"a", "a", "aa", "aa"},
        {"1 + 1", "1", "%_1_%", "%_1_% + %_1_%"},
        {"x_y", "_", "%_0_%", "x%_0_%y"},
        {"%", "%", "%_2_%", "%_2_%"},
        {"abab", "ab", "abab", "abababab"},
        {"aaa", "aa", "xaay", "xaaya"},
        // Repl without Find, yet each replacement forms a new occurrence for ever.
        {"aaba", "aba", "baab", "abaab"},
        {"aab", "ab", "bbaa", "abbaa"},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        ReplaceAll(s, c.find, c.repl);
        EXPECT_EQ(s, c.expected) << c.s << " / " << c.find << " / " << c.repl;
    }
}

// The one-pass computation gives exactly what the literal definition gives.
TEST(ReplaceAll, matchesTheLiteralDefinitionOnRandomInput) {
    std::mt19937 random(12345);
    const auto word = [&](std::size_t maxLength) {
        std::string w(random() % (maxLength + 1), 'a');
        for (char& c : w)
            c = "abc"[random() % 3];
        return w;
    };
    int compared = 0;
    for (int round = 0; round < 40000; ++round) {
        const std::string find = word(3);
        const std::string repl = word(4);
        if (find.empty() || repl.find(find) != std::string::npos)
            continue;
        std::string expected = word(14);
        std::string actual = expected;
        const std::string original = expected;
        ReplaceAll(actual, find, repl);
        if (!RestartFromStart(expected, find, repl))
            continue; // no defined result; ReplaceAll still returned
        ASSERT_EQ(actual, expected) << "find " << find << " repl " << repl << " in " << original;
        ++compared;
    }
    EXPECT_GT(compared, 10000);
}

TEST(ReplaceAll, growingCascadesThatEndKeepTheDefinedResult) {
    // Each b passing an a doubles it: finite, and far from the size limit.
    std::string s = "aaaab";
    ReplaceAll(s, "ab", "baa");
    EXPECT_EQ(s, "baaaaaaaa");
}

// A rescan from the start after each replacement would take minutes here.
TEST(ReplaceAll, manyCascadingReplacementsTakeLinearTime) {
    const std::size_t n = 400'000;
    std::string s(n, 'a');
    s += 'b';
    std::string collapse(n, ' ');
    const auto start = std::chrono::steady_clock::now();
    ReplaceAll(s, "ab", "ba"); // the b walks to the front, one step per replacement
    ReplaceAll(collapse, "  ", " ");
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(s, "b" + std::string(n, 'a'));
    EXPECT_EQ(collapse, " ");
    EXPECT_LT(seconds, 10.0); // linear: well under a second, also with sanitizers
}

} // namespace
} // namespace ravelto
