/*
 * Checks work on the inline tags of a text at three levels: finding them in one string, comparing
 * a translation's tags with its source's, and naming the next tag a translation still lacks. The
 * faults are worded in the message language, which is set by a call and not passed in, so the
 * tests that compare wording choose it first.
 */
#include "engine/InlineTags.h"
#include "engine/Messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ravelto {
namespace {

TEST(InlineTagsTest, scan_findsEachKindAndTellsTheFirstStrayLess) {
    // Five pieces count as tags. The x<3, the 1 without a name before it and the closing c1 that
    // also ends in a slash do not.
    const TagScan scan = ScanTags("a <c1>b</c1> <br2/> x<3 <ab10>y</ab10> <1> </c1/>");
    ASSERT_EQ(scan.Tags.size(), 5u);
    EXPECT_EQ(scan.Tags[0].Spelling(), "<c1>");
    EXPECT_EQ(scan.Tags[1].Spelling(), "</c1>");
    EXPECT_EQ(scan.Tags[2].Spelling(), "<br2/>");
    EXPECT_EQ(scan.Tags[2].TagKind, InlineTag::Kind::Empty);
    EXPECT_EQ(scan.Tags[3].Name, "ab");
    EXPECT_EQ(scan.Tags[3].Number, 10u);
    // Begin and StrayAt count from 0: 24 for ab10, and 21 for the sign before the 3. The strays
    // after it do not replace the first.
    EXPECT_EQ(scan.Tags[3].Begin, std::string("a <c1>b</c1> <br2/> x<3 ").size());
    ASSERT_TRUE(scan.StrayAt);
    EXPECT_EQ(*scan.StrayAt, std::string("a <c1>b</c1> <br2/> x").size());
    // "<c0>" and a number with a leading zero are no tags of ours.
    EXPECT_TRUE(ScanTags("<c0>").Tags.empty());
    EXPECT_TRUE(ScanTags("<c01>").Tags.empty());
    EXPECT_FALSE(ScanTags("a &lt; b").StrayAt);
}

// Tags may change places as long as a pair opens before it closes and pairs do not cross. Where
// both c1 tags are gone, the opening one is named. The place of a stray sign is told counting from
// 1: 39 characters stand before it, so the message says 40.
TEST(InlineTagsTest, fault_namesWhatIsWrongWithTheTranslationsTags) {
    SetMessageLanguage(MessageLanguage::English);
    const std::string source =
        "the table is <c1>queried</c1>, see <a2>the <b3>list</b3></a2><br4/>";
    const struct {
        const char* translation;
        std::optional<std::string> fault;
    } cases[] = {
        // Moved, as a translator moves them: fine.
        {"die Tabelle wird, siehe <a2>die <b3>Liste</b3></a2>, <c1>abgefragt</c1><br4/>",
         std::nullopt},
        {"<br4/><a2><b3>Liste</b3></a2><c1>x</c1>", std::nullopt},
        {"die Tabelle wird abgefragt, <a2><b3>Liste</b3></a2><br4/>", "<c1> is missing"},
        {"<c1>x <a2><b3>y</b3></a2><br4/>", "</c1> is missing"},
        {"<c1>x</c1> <a2><b3>y</b3></a2>", "<br4/> is missing"},
        {"<c1>x</c1> <a2><b3>y</b3></a2><br4/><i5>z</i5>", "<i5> is not in the original"},
        {"<c1>x</c1> <a2><b3>y</b3></a2><br4/><br4/>", "<br4/> stands twice"},
        {"</c1>x<c1> <a2><b3>y</b3></a2><br4/>", "</c1> closes before <c1> opens"},
        {"<c1>x</c1> <a2><b3>y</a2></b3><br4/>", "<a2> and <b3> cross"},
        {"<c1>x</c1> <a2><b3>y</b3></a2><br4/> 1 < 2",
         "the < at character 40 begins no tag (a < of the text is written &lt;)"},
        {"<c1>x</c1> <a2><b3>y</b3></a2><br4/> 1 &lt; 2", std::nullopt},
        // A tag of another kind with the same number is not the source's.
        {"<c1>x</c1> <a2><b3>y</b3></a2><br4>", "<br4> is not in the original"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagFault(source, c.translation), c.fault) << c.translation;
    EXPECT_EQ(TagFault("no tags", "keine Tags"), std::nullopt);
}

// English is put back at the end so that the German choice does not reach tests that run later in
// the same process.
TEST(InlineTagsTest, fault_isSaidInTheMessageLanguage) {
    SetMessageLanguage(MessageLanguage::German);
    EXPECT_EQ(TagFault("<c1>a</c1>", "a"), "<c1> fehlt");
    SetMessageLanguage(MessageLanguage::English);
}

// Opening and closing tags are looked for separately: after a1 alone c2 is next, and once c2 is
// closed the closing a1 is. The last case has br3 in front and still lacks nothing, so only
// presence counts, not order.
TEST(InlineTagsTest, nextMissingTag_followsTheSourcesOrder) {
    const std::string source = "<a1>x <c2>y</c2></a1><br3/>";
    EXPECT_EQ(NextMissingTag(source, ""), "<a1>");
    EXPECT_EQ(NextMissingTag(source, "<a1>x"), "<c2>");
    EXPECT_EQ(NextMissingTag(source, "<a1>x <c2>y</c2>"), "</a1>");
    EXPECT_EQ(NextMissingTag(source, "<br3/><a1><c2>y</c2></a1>"), std::nullopt);
}

} // namespace
} // namespace ravelto
