/*
 * Checks the rules by which two texts are scored from 0 to 100, and the replacing of numbers in a
 * suggested target. Texts are first collapsed to code points with single blanks and then compared
 * by edit distance. The fast bounded distance is held against a plain full computation on random
 * strings, while scores and numbers are checked against tables worked out by hand.
 */
#include "memory/Match.h"

#include <gtest/gtest.h>

#include <random>

using namespace ravelto::memory;

namespace {

int ScoreOf(const std::string& text, const std::string& source) {
    return Score(Collapsed(text), Collapsed(source));
}

// The plain table of the edit distance, for comparison.
std::size_t Distance(std::u32string_view a, std::u32string_view b) {
    // One row is enough: after i rounds, row[j] is the distance from the first i characters of a
    // to the first j of b. It starts as the distance from the empty text, which is j insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Kept before it is overwritten, because the next column needs the old value as its
            // diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

TEST(MatchScore, TableOfCases) {
    struct Case {
        const char* what;
        std::string text, source;
        int score;
    };
    // Scores are rounded down: 2 edits in 18 characters leave 88.8, which counts as 88. The last
    // row would reach 99 by the formula (200 of 201) but gets 98, since 99 is kept for texts that
    // differ in case or end punctuation alone.
    const Case cases[] = {
        {"identical", "Open the file", "Open the file", 100},
        {"white space only", "Open  the\n file ", "Open the file", 100},
        {"case only", "open the file", "Open the File", 99},
        {"punctuation at the ends", "Open the file.", "Open the file", 99},
        {"case and end punctuation",
         "\xC2\xBF"
         "ABRIR?",
         "abrir", 99},
        {"German capitals",
         "\xC3\x96"
         "FFNEN",
         "\xC3\xB6"
         "ffnen",
         99},
        // 21 code points, "file" → "page" 3 edits (the e stays): 100·18/21.
        {"one word changed", "Save the file to disk", "Save the page to disk", 85},
        {"one word added", "Save the file to the disk", "Save the file to disk", 84},
        {"reordered", "to disk save the file", "save the file to disk", 23},
        {"a number changed", "Version 1.5 is out", "Version 2.0 is out", 88},
        {"unrelated", "Copyright notice", "Where is the station?", 23},
        {"empty text", "", "Open", 0},
        {"empty source", "Open", "", 0},
        {"inner punctuation counts", "Open, the file", "Open the file", 92},
        {"near but not 99: long text", std::string(200, 'a') + "b", std::string(200, 'a') + "c",
         98},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoreOf(c.text, c.source), c.score) << c.what;
    // Symmetric, and the formula's own value where no rule caps it.
    for (const Case& c : cases)
        EXPECT_EQ(ScoreOf(c.source, c.text), c.score) << c.what << " (the other way round)";
}

TEST(MatchScore, BoundedDistanceAgreesWithTheFullTable) {
    // A fixed seed gives the same 3000 rounds in every run, so a failing round number can be found
    // again.
    std::mt19937 random(7);
    const std::u32string letters = U"abcde ";
    for (int round = 0; round < 3000; ++round) {
        std::u32string a, b;
        // Lengths run from 0 to 19, so empty strings occur on either side.
        const std::size_t n = random() % 20, m = random() % 20;
        for (std::size_t i = 0; i < n; ++i)
            a.push_back(letters[random() % letters.size()]);
        for (std::size_t i = 0; i < m; ++i)
            b.push_back(letters[random() % letters.size()]);
        const std::size_t exact = Distance(a, b);
        const std::size_t limit = random() % 12;
        // Beyond the limit the answer is limit + 1 and not the distance: a distance of 9 under a
        // limit of 4 gives 5.
        const std::size_t bounded = BoundedDistance(a, b, limit);
        if (exact <= limit)
            ASSERT_EQ(bounded, exact) << round;
        else
            ASSERT_EQ(bounded, limit + 1) << round;
    }
}

TEST(MatchScore, CollapsingAndLooseForms) {
    // The no-break space, C2 A0, counts as white space like the tab and the line break.
    EXPECT_EQ(Utf8(Collapsed("  a\t\n b\xC2\xA0"
                             "c  ")),
              "a b c");
    EXPECT_EQ(Utf8(Collapsed("\xFF"
                             "x")),
              "\xC3\xBF"
              "x"); // a stray byte counts as one
    EXPECT_EQ(Utf8(Loose(Collapsed("\xE2\x80\x9E"
                                   "Hallo Welt!\xE2\x80\x9C"))),
              "hallo welt");
    EXPECT_EQ(Loose(Collapsed("...")), U"");
}

TEST(MatchNumbers, ChangedInTheTargetWhereItHoldsTheOldOnce) {
    struct Case {
        const char* text;
        const char* source;
        const char* target;
        const char* suggested;
        bool changed;
    };
    // A number is replaced only if the target holds the old one exactly once, as a whole number:
    // in "15 Dateien: 1" the 1 inside 15 does not count, so the result is "15 Dateien: 15".
    // Otherwise the target stays as it was and Changed is false.
    const Case cases[] = {
        {"Version 2.0 is out", "Version 1.5 is out", "Version 1.5 ist da", "Version 2.0 ist da",
         true},
        {"Page 3 of 10", "Page 2 of 10", "Seite 2 von 10", "Seite 3 von 10", true},
        {"Version 2.0 is out", "Version 1.5 is out", "1.5 statt 1.5", "1.5 statt 1.5", false},
        {"Version 2.0 is out", "Version 1.5 is out", "Neue Version", "Neue Version", false},
        {"2 or 3 files", "2 files", "2 Dateien", "2 Dateien", false}, // counts differ
        {"Open 15 files", "Open 1 files", "15 Dateien: 1", "15 Dateien: 15", true},
        {"No numbers", "No numbers here", "Keine Zahlen", "Keine Zahlen", false},
    };
    for (const Case& c : cases) {
        const Adjusted adjusted = AdjustNumbers(c.text, c.source, c.target);
        EXPECT_EQ(adjusted.Target, c.suggested) << c.text;
        EXPECT_EQ(adjusted.Changed, c.changed) << c.text;
    }
}
