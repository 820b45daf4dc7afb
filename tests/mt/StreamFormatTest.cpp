#include "mt/StreamFormat.h"

#include <gtest/gtest.h>

using namespace ravelto::mt;

TEST(StreamFormatTest, toStream_escapesTheFormatsCharactersAndKeepsTagsAndEntitiesInSuperblanks) {
    struct Case {
        const char* Text;
        const char* Stream;
    };
    const Case cases[] = {
        {"plain words.", "plain words."},
        {"a [b] \\c ^d$ e/f {g} <", "a \\[b\\] \\\\c \\^d\\$ e\\/f \\{g\\} \\<"},
        {"see <c1>this</c1> now<br2/>", "see [\\<c1\\>]this[\\<\\/c1\\>] now[\\<br2\\/\\>]"},
        {"5 * 3 # x @y ~z", "5 [\\*] 3 [\\#] x [\\@]y [\\~]z"},
        {"Tom &amp; Jerry &#8212; &#x2014; & more &x",
         "Tom [&amp;] Jerry [&\\#8212;] [&\\#x2014;] & more &x"},
        {"\"quoted\" 'single'", "\"quoted\" 'single'"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToStream(c.Text), c.Stream) << c.Text;
}

TEST(StreamFormatTest, fromStream_undoesEscapesDropsMarksAndKeepsEachTagOnce) {
    struct Case {
        const char* Answer;
        const char* Source;
        const char* Text;
    };
    const Case cases[] = {
        // Every text through ToStream and back unchanged when the pipeline only copies.
        {"a \\[b\\] \\\\c \\^d\\$ e\\/f \\{g\\} \\<", "", "a [b] \\c ^d$ e/f {g} <"},
        {"5 [\\*] 3 [\\#] x [\\@]y [\\~]z", "", "5 * 3 # x @y ~z"},
        // The programs' marks go; the superblanks' characters stay.
        {"La casa *Xyzzy de #ir y @hola [\\*]", "", "La casa Xyzzy de ir y hola *"},
        {"ver [\\<c1\\>]esto[\\<\\/c1\\>] ahora", "see <c1>this</c1> now",
         "ver <c1>esto</c1> ahora"},
        // A tag lost is put at the end; a doubled one kept once; one not of the source dropped.
        {"ver [\\<c1\\>]esto ahora", "see <c1>this</c1> now", "ver <c1>esto ahora</c1>"},
        {"[\\<br2\\/\\>]a [\\<br2\\/\\>]b [\\<c9\\>]", "x<br2/>", "<br2/>a b"},
        // The blank of a word left out goes; the source's own blanks stay.
        {"antes de que  instalas ", "before you install", "antes de que instalas"},
        {"a  b   c", "x  y", "a  b   c"},
        {"Tom [&amp;] Jerry", "Tom &amp; Jerry", "Tom &amp; Jerry"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromStream(c.Answer, c.Source), c.Text) << c.Answer;
}
