/*
 * Checks how the raw text between tags is cleaned: blanks are collapsed, edge blanks move into two
 * flags, and a fixed set of entities is decoded into the page's encoding. The faster routes are
 * held against slower ones that define the right answer, the one-pass decoder against repeated
 * replacement and the shortcut for already clean texts against the full cleaning. The word count
 * is then checked for its rules on separators and for large totals.
 */
#include "engine/TextItem.h"
#include "engine/Charset.h"
#include "engine/ReplaceAll.h"

#include <gtest/gtest.h>

#include <random>

namespace ravelto {
namespace {

// The result is false when no text is left after cleaning. In such rows only the leading flag is
// set, even where the input held several blanks.
struct NormalizeCase {
    std::string in;
    std::string text;
    bool result;
    bool leading;
    bool trailing;
};

TEST(Normalize, cleansBlanksEdgesAndEntities) {
    // The entity rows depend on the decoding order. An escaped ampersand before lt ends as a
    // less-than sign, because lt is decoded after it, while one before uuml ends as the entity
    // itself, because the umlauts are decoded earlier. Entities outside the set stay untouched.
    const NormalizeCase cases[] = {
        {"  Hello   world ", "Hello world", true, true, true},
        {"&nbsp;", "", false, true, false},
        {"\t", "", false, true, false},
        {"   ", "", false, true, false},
        {"a&nbsp;&nbsp;b", "a b", true, false, false},
        {"a\t\tb", "a b", true, false, false},
        {"x&nbsp; \t", "x", true, false, true},
        {"&amp;lt;", "<", true, false, false},
        {"&amp;amp;", "&", true, false, false},
        {"&amp;uuml;", "&uuml;", true, false, false},
        {"&amp;nbsp;", "&nbsp;", true, false, false},
        {"&UUML; &#252;", "&UUML; &#252;", true, false, false},
        {"M&uuml;ller &Auml;&Ouml;&Uuml;&auml;&ouml;&szlig;", "M\xFCller \xC4\xD6\xDC\xE4\xF6\xDF",
         true, false, false},
        {"&quot;a&quot; &lt;b&gt; c&amp;d", "\"a\" <b> c&d", true, false, false},
        {"&eacute;&ndash;", "&eacute;&ndash;", true, false, false},
    };
    for (const auto& c : cases) {
        TTextItem item(7, c.in);
        EXPECT_EQ(item.Normalize(), c.result) << c.in;
        EXPECT_EQ(item.Text, c.text) << c.in;
        EXPECT_EQ(item.LeadingSpace, c.leading) << c.in;
        EXPECT_EQ(item.TrailingSpace, c.trailing) << c.in;
        EXPECT_EQ(item.Index, 7u);
        EXPECT_FALSE(item.IsImage || item.IsContent);
    }
}

TEST(Normalize, utf8DocumentDecodesToUtf8Bytes) {
    TTextItem item(0, "Gr&uuml;&szlig;e &Auml;rger &ouml;");
    ASSERT_TRUE(item.Normalize(Encoding::Utf8));
    // The literal is split because a hex escape takes in every hex digit that follows: the letter
    // e would otherwise become part of the escape before it.
    EXPECT_EQ(item.Text, "Gr\xC3\xBC\xC3\x9F"
                         "e \xC3\x84rger \xC3\xB6");
    // Bytes that are already UTF-8 must pass through unchanged while the quote entities around
    // them are decoded.
    TTextItem kept(1, "K\xC3\xA4se &quot;x&quot;");
    ASSERT_TRUE(kept.Normalize(Encoding::Utf8));
    EXPECT_EQ(kept.Text, "K\xC3\xA4se \"x\"");
}

TEST(Normalize, longTextsKeepEveryCharacter) {
    // Far beyond 65,535 characters: nothing wraps or is cut.
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += "ab  &uuml; ";
    TTextItem item(0, text);
    ASSERT_TRUE(item.Normalize());
    // Each round cleans to five bytes: two letters, a blank, the one-byte umlaut and a blank. The
    // last blank moves into the trailing flag, which takes one off the total, leaving 149,999.
    EXPECT_EQ(item.Text.size(), 30000u * 5 - 1);
    EXPECT_TRUE(item.TrailingSpace);
    EXPECT_EQ(WordCount(item.Text), 60000u);
}

TEST(Normalize, findsBlanksTabsAndEntitiesAtEveryPosition) {
    // Texts are looked at in steps of eight bytes: each mark at every offset
    // across the first steps and the rest, two blanks also split by a step.
    const std::pair<std::string, std::string> marks[] = {
        {"  ", " "}, {"\t", " "}, {"&nbsp;", " "}, {"&amp;", "&"}, {" \t ", " "}, {"&lt;", "<"},
    };
    for (const auto& [mark, cleaned] : marks) {
        // Both ends start at one character, so a mark never touches an edge. It must then turn
        // into a blank or a character inside the text, with neither flag set.
        for (std::size_t at = 1; at < 20; ++at) {
            for (std::size_t after = 1; after < 10; ++after) {
                const std::string head(at, 'x');
                const std::string tail(after, 'y');
                TTextItem item(0, head + mark + tail);
                ASSERT_TRUE(item.Normalize());
                EXPECT_EQ(item.Text, head + cleaned + tail) << at << " " << after << " " << mark;
                EXPECT_FALSE(item.LeadingSpace || item.TrailingSpace);
            }
        }
    }
    // Single blanks next to each other's step stay as they are.
    for (std::size_t at = 1; at < 20; ++at) {
        // With six characters in front, the two single blanks are at offsets 6 and 8, on either
        // side of a boundary between steps, and must not be taken for a double blank.
        const std::string text = std::string(at, 'x') + " y z" + std::string(at, 'w');
        TTextItem item(0, text);
        ASSERT_TRUE(item.Normalize());
        EXPECT_EQ(item.Text, text);
    }
}

// The entities as the cleaning decoded them before it did so in one pass:
// eleven replacements, each repeated until none is left.
std::string DecodedOneByOne(std::string text, Encoding encoding) {
    const auto letter = [&](std::string_view entity, unsigned char cp1252) {
        const std::string_view bytes = CharBytes(cp1252, encoding);
        // No bytes means that the encoding lacks the letter. The entity must then stay, as
        // replacing it with nothing would drop the letter from the text.
        if (!bytes.empty())
            ReplaceAll(text, entity, bytes);
    };
    letter("&uuml;", 0xFC);
    letter("&auml;", 0xE4);
    letter("&ouml;", 0xF6);
    letter("&Uuml;", 0xDC);
    letter("&Auml;", 0xC4);
    letter("&Ouml;", 0xD6);
    ReplaceAll(text, "&quot;", "\"");
    // The place of this step decides what an escaped entity becomes. The umlauts and the quote are
    // done by now, so an entity of theirs that appears here stays as text; lt, gt and szlig come
    // later and are still decoded.
    ReplaceAll(text, "&amp;", "&");
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&gt;", ">");
    letter("&szlig;", 0xDF);
    return text;
}

TEST(DecodeEntities, onePassGivesWhatTheRepeatedReplacementsGave) {
    // A page in ISO-8859-5 has none of the letters: they stay entities.
    const Charset* cyrillic = CharsetNamed("iso-8859-5");
    ASSERT_NE(cyrillic, nullptr);
    const Encoding encodings[] = {Encoding::Windows1252, Encoding::Utf8, Encoding::Of(*cyrillic)};
    const std::string cases[] = {
        "",
        "no entity",
        "&",
        "&&",
        "a &amp; b &lt;c&gt; &quot;d&quot; Gr&ouml;&szlig;e &Uuml;ber &auml;&Auml;&Ouml;&uuml;",
        "&amp;amp;amp;",
        "&amp;lt; &amp;amp;gt; &amp;szlig; &amp;amp;szlig;",
        "&amp;quot; &amp;uuml; &amp;amp;Ouml;",
        "&&amp;amp; &am&amp;p; &a&amp;mp;lt;",
        "&amp;&amp;lt; &lt;lt; &&lt;lt; &quot;quot;",
        "&uuml &amp &lt &szlig",
        "end &amp;",
        "end &amp;s",
        "&szlig;&szlig;&amp;szlig;",
    };
    for (const Encoding& encoding : encodings) {
        SCOPED_TRACE(std::string(encoding.Name()));
        for (const std::string& text : cases) {
            std::string decoded = text;
            DecodeEntities(decoded, encoding);
            EXPECT_EQ(decoded, DecodedOneByOne(text, encoding)) << text;
        }
        // Texts made of the pieces entities are made of.
        const std::string_view pieces[] = {"&",     "amp;",  "lt;",    "gt;",     "quot;",
                                           "uuml;", "Ouml;", "szlig;", "a",       " ",
                                           "&amp;", "l",     "t;",     "&amp;lt;"};
        // A fixed seed gives the same sequence of numbers on each run, so a mismatch can be
        // repeated.
        std::mt19937 random(7);
        // Both bounds are inclusive: a text has zero to nine pieces, so empty ones occur too.
        // Neighbouring pieces can form entities, and decoding one can complete another: an
        // ampersand, amp; and lt; end as a single less-than sign.
        std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), count(0, 9);
        for (int n = 0; n < 3000; ++n) {
            std::string text;
            for (std::size_t k = count(random); k > 0; --k)
                text += pieces[pick(random)];
            std::string decoded = text;
            DecodeEntities(decoded, encoding);
            ASSERT_EQ(decoded, DecodedOneByOne(text, encoding)) << text;
        }
    }
}

// Where the scanner takes a text as it stands, the full cleaning must give
// the same text and flags.
TEST(CleansToItself, agreesWithTheFullCleaning) {
    // A single blank at an edge still counts as clean, since it only has to be cut off and
    // flagged. Two blanks in a row, a tab or an ampersand send the text to the full cleaning.
    const std::pair<std::string, bool> cases[] = {
        {"plain", true},
        {" one blank each side ", true},
        {" ", true},
        {"", true},
        {"two  blanks", false},
        {"\ttab", false},
        {"a &amp; b", false},
        {"x&nbsp;", false},
        {"  ", false},
        {"end blank ", true},
        {"&", false},
        {" a b c", true},
    };
    for (const auto& [raw, itself] : cases) {
        std::string_view text;
        bool leading = false, trailing = false;
        ASSERT_EQ(CleansToItself(raw, text, leading, trailing), itself) << raw;
        if (!itself)
            continue;
        // NormalizeText works in place, so it gets a copy and raw stays whole for the messages.
        std::string cleaned = raw;
        bool fullLeading = false, fullTrailing = false;
        const bool left = NormalizeText(cleaned, Encoding::Utf8, fullLeading, fullTrailing);
        EXPECT_EQ(left, !text.empty()) << raw;
        // The trailing flag is compared only if text is left, the leading flag in both cases.
        if (left) {
            EXPECT_EQ(text, cleaned) << raw;
            EXPECT_EQ(trailing, fullTrailing) << raw;
        }
        EXPECT_EQ(leading, fullLeading) << raw;
    }
}

TEST(WordCount, countsSeparatorsAsDefined) {
    // The rows fit a count of one, plus one for each blank, comma or full stop that has something
    // after it, where such a separator swallows another right behind it. So a comma and a blank
    // give 2 words, but blank, comma, blank give 3. Blanks at the edges are ignored, and a tab
    // inside does not separate.
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},      {"   ", 0},         {" \t\r\n ", 0}, {"Hello", 1}, {"Hello, world.", 2},
        {"a , b", 3}, {"a...b", 3},       {"a..b", 2},     {",a", 2},    {"a.", 1},
        {"a\tb", 1},  {"  one two  ", 2}, {"a b c d", 4},  {"a  b", 2},  {"a   b", 3},
        {".", 1},     {",,", 2},          {"a, b", 2},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(WordCount(text), words) << '"' << text << '"';
}

TEST(CountWords, sumsOverItemsWithoutWrapping) {
    EXPECT_EQ(CountWords({}), 0u);
    std::vector<TTextItem> items;
    items.emplace_back(0, "one two");
    items.emplace_back(1, "");
    items.emplace_back(2, "three, four. five");
    EXPECT_EQ(CountWords(items), 5u);
    // More than 65,535 words in all must not wrap.
    std::vector<TTextItem> many;
    // Two words in each of 70,000 items make 140,000, more than a 16-bit sum can hold.
    for (std::size_t i = 0; i < 70000; ++i)
        many.emplace_back(i, "a b");
    EXPECT_EQ(CountWords(many), 140000u);
}

} // namespace
} // namespace ravelto
