/*
 * Checks the way from a template and a text file to a finished page. CutText takes the text out of
 * one line, CombineText puts such texts into the placeholders in rising order and writes special
 * characters as entities, and Combine does this with files, checking the frames of the text lines
 * on the way. The first tests work on strings, the later ones on files in a temporary folder. A
 * refusal must come before the destination is touched, so the failure tests also compare old
 * contents and count the folder's entries.
 */
#include "exchange/Combine.h"

#include "ExchangeTestSupport.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ravelto;
using namespace std::string_literals;

namespace {

using Lines = std::vector<std::string>;

// A template of an earlier version, one tag a line, each ended by CR LF.
std::string Joined(const Lines& lines) {
    // The last line gets its CR LF too, and an empty list gives an empty text. Expected results
    // pass through here as well, so a lost or added line end shows up as a difference.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The start of the message; each test adds the index, counted from 0, and the closing bracket.
const std::string ListIndex = "the list index exceeds its maximum (";

} // namespace

// The index n counts from 0 and the tag shows n + 1, so the tag's width is the number of digits of
// n + 1 plus two, and the end mark takes three more. For n = 9 the tag is four wide: the nine
// characters of the one-digit line leave 9 - 4 - 3 = 2, starting at the fifth, hence "bc". Without
// its end mark, "Hallo" keeps 8 - 3 - 3 = 2 characters. A line shorter than the frame gives an
// empty text.
TEST(CombineTest, cutText_takesTheTextByLengthsAlone) {
    struct Case {
        std::string line;
        std::size_t n;
        std::string expected;
    };
    const Case cases[] = {
        {"<1>Welcome</>", 0, "Welcome"},
        {"<10>Hallo</>", 9, "Hallo"},
        {"<100>abc</>", 99, "abc"},
        {"<1></>", 0, ""},
        {"<1>x", 0, ""}, // shorter than tag and end mark
        {"", 0, ""},
        {"<10></>", 9, ""},            // exactly tag and end mark
        {"<1> Hallo</>", 0, " Hallo"}, // a blank after the tag stays in the text
        {"<1>Hallo", 0, "Ha"},         // a lost end mark costs the text's end
        {"<7>Hallo</>", 0, "Hallo"},   // the digits are not read
        {"<1>a</>b</>", 0, "a</>b"},   // "</>" inside the text is plain text
        {"<1>Tom & Jerry</>", 0, "Tom & Jerry"},
        {"<9>abc</>", 9, "bc"}, // a one-digit tag where two are expected
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutText(c.line, c.n), c.expected) << c.line << " n=" << c.n;
}

// One number is looked for at a time, and the search goes on behind the text just filled in. So a
// second copy of placeholder 0 stays as it is, a placeholder inside a filled text stays text, and
// with number 1 lacking, numbers 2 and 3 are not reached.
TEST(CombineTest, combineLines_fillsPlaceholdersInOrder) {
    struct Case {
        const char* name;
        Lines templ;
        Lines text;
        Lines expected;
    };
    // CombineText does not check frames, as the last case shows: the blank in the first tag makes
    // it four wide, but three characters are cut, so ">" stays and is written as an entity, and
    // "Welt" without its end mark shrinks to 7 - 3 - 3 = 1 character.
    const Case cases[] = {
        {"empty template", {}, {"<1>A</>"}, {}},
        {"tags around a text", {"<p>", "%_0_%", "</p>"}, {"<1>Hallo</>"}, {"<p>", "Hallo", "</p>"}},
        {"attribute value",
         {"<img alt=\"%_0_%\">", "%_1_%"},
         {"<1>Logo</>", "<2>Hi</>"},
         {"<img alt=\"Logo\">", "Hi"}},
        {"surplus text lines ignored", {"%_0_%"}, {"<1>A</>", "<2>B</>", "<3>C</>"}, {"A"}},
        {"a missing placeholder stops all later ones",
         {"%_0_%", "%_2_%", "%_3_%"},
         {"<1>A</>", "<2>B</>", "<3>C</>", "<4>D</>"},
         {"A", "%_2_%", "%_3_%"}},
        {"several placeholders on one line",
         {"%_0_% %_1_%", "%_2_%"},
         {"<1>A</>", "<2>B</>", "<3>C</>"},
         {"A B", "C"}},
        {"the expected placeholder twice on one line",
         {"%_0_%|%_0_%", "%_1_%"},
         {"<1>A</>", "<2>B</>"},
         {"A|%_0_%", "B"}},
        {"a filled text is not searched again",
         {"%_0_%", "x"},
         {"<1>%_1_%</>", "<2>B</>"},
         {"%_1_%", "x"}},
        {"%_1_% is not found inside %_10_%",
         {"%_0_%", "%_10_%", "%_1_%"},
         {"<1>A</>", "<2>B</>"},
         {"A", "%_10_%", "B"}},
        {"two-digit numbers",
         {"%_0_%", "%_1_%", "%_2_%", "%_3_%", "%_4_%", "%_5_%", "%_6_%", "%_7_%", "%_8_%", "%_9_%",
          "%_10_%"},
         {"<1>a</>", "<2>b</>", "<3>c</>", "<4>d</>", "<5>e</>", "<6>f</>", "<7>g</>", "<8>h</>",
          "<9>i</>", "<10>j</>", "<11>k</>"},
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}},
        // A text written as the page's own text: nothing it holds becomes markup.
        {"texts written as a save writes them, no edge blanks added",
         {"<a title=\"%_0_%\">", "%_1_%"},
         {"<1>say \"hi\"</>", "<2>Fish & <Chips> \xe4\xdf</>"},
         {"<a title=\"say &quot;hi&quot;\">", "Fish &amp; &lt;Chips&gt; &auml;&szlig;"}},
        {"markup shown as text stays text",
         {"<pre>", "%_0_%", "</pre>", "%_1_%"},
         {"<1>git checkout --conflict=<style></>", "<2>#include <stdio.h></>"},
         {"<pre>", "git checkout --conflict=&lt;style&gt;", "</pre>", "#include &lt;stdio.h&gt;"}},
        {"a template of an earlier version holds the page's \"%_\" as it stood",
         {"<td width=\"100%_\">", "%_0_%"},
         {"<1>A</>"},
         {"<td width=\"100%_\">", "A"}},
        {"an edited tag moves the cut",
         {"%_0_%", "%_1_%"},
         {"<1 >Hallo</>", "<2>Welt"},
         {"&gt;Hallo", "W"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombineText(Joined(c.templ), c.text), Joined(c.expected)) << c.name;
}

// Surplus lines are ignored, but a placeholder without a line is an error. The message carries its
// index: with one line for placeholders 0 to 2 it is 1, and 2 is no longer reached.
TEST(CombineTest, combineLines_tooFewTextLines_reportsTheFirstPlaceholderWithoutALine) {
    struct Case {
        Lines templ;
        Lines text;
        std::string expected;
    };
    const Case cases[] = {
        {{"%_0_%"}, {}, ListIndex + "0)"},
        {{"%_0_%", "<b>", "%_1_%", "%_2_%"}, {"<1>A</>"}, ListIndex + "1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { CombineText(Joined(c.templ), c.text); }), c.expected);
}

TEST(CombineTest, combine_writesTheFilledTemplateWithCrLf) {
    TempDir dir;
    WriteBytes(dir / "page.templ", "<p>\r\n%_0_%\r\n</p>\r\n<img alt=\"%_1_%\">\r\n");
    WriteBytes(dir / "page.txt", "<1>Hallo</>\r\n<2>Bild</>\r\n");
    Combine(dir / "page.templ", dir / "page.txt", dir / "out.html");
    EXPECT_EQ(ReadBytes(dir / "out.html"), "<p>\r\nHallo\r\n</p>\r\n<img alt=\"Bild\">\r\n");
}

// A template of the page's own layout: every byte around the placeholders
// stays, several placeholders in one line included; an "&" that ends a text
// before a blank of the page is written as an entity too.
TEST(CombineTest, combineText_keepsTheTemplatesBytes) {
    EXPECT_EQ(CombineText("\xEF\xBB\xBF<p>%_0_% <code>%_1_%</code>%_2_%\n\t<i>%_3_%</i></p>\r",
                          {"<1>See</>", "<2>ALTER TABLE</>", "<3>,</>", "<4>R&</>"}),
              "\xEF\xBB\xBF<p>See <code>ALTER TABLE</code>,\n\t<i>R&</i></p>\r");
    // The same text as in the call above, where a tag follows the placeholder and the ampersand
    // stays bare. Here a blank of the page follows, so the result depends on the byte behind the
    // placeholder.
    EXPECT_EQ(CombineText("%_0_% x", {"<1>R&</>"}), "R&amp; x");
    // The template's encoding decides how letters are written.
    EXPECT_EQ(CombineText("<meta charset=\"utf-8\">%_0_%", {"<1>\xC3\xBC \xFC</>"}),
              "<meta charset=\"utf-8\">&uuml; \xFC");
}

TEST(CombineTest, combine_readsEveryLineEndAlike) {
    // CR LF, LF and CR each end a line, mixed ends and a last line without one included. The
    // page's line ends come from the template, so the output is the same for all of them.
    const std::string cases[] = {
        "<1>A</>\r\n<2>B</>\r\n", "<1>A</>\n<2>B</>\n",   "<1>A</>\r<2>B</>\r",
        "<1>A</>\r\n<2>B</>",     "<1>A</>\n<2>B</>\r\n",
    };
    for (const std::string& text : cases) {
        TempDir dir;
        WriteBytes(dir / "t.templ", "%_0_%\n%_1_%");
        WriteBytes(dir / "t.txt", text);
        Combine(dir / "t.templ", dir / "t.txt", dir / "out.html");
        EXPECT_EQ(ReadBytes(dir / "out.html"), "A\nB") << text;
    }
}

// A NUL byte in the template is the page's own and goes back into it; one
// in the text file ends that file's text, and what it cut short is refused.
TEST(CombineTest, combine_nulByte_staysInTheTemplateAndEndsTheTextFile) {
    TempDir dir;
    // The s suffix makes a std::string of the literal's full length; a plain literal would end at
    // the NUL byte when converted.
    WriteBytes(dir / "t.templ", "<p>\r\n%_0_%\r\n\0<b>\r\n%_1_%\r\n"s);
    WriteBytes(dir / "t.txt", "<1>A</>\r\n<2>C</>\r\n");
    Combine(dir / "t.templ", dir / "t.txt", dir / "out.html");
    EXPECT_EQ(ReadBytes(dir / "out.html"), "<p>\r\nA\r\n\0<b>\r\nC\r\n"s);

    WriteBytes(dir / "u.txt", "<1>A\0B</>\r\n<2>C</>\r\n"s);
    EXPECT_EQ(ErrorOf([&] { Combine(dir / "t.templ", dir / "u.txt", dir / "out2.html"); }),
              TextLineFrame(1, dir / "u.txt"));
    // Here the NUL stands after a complete first line. No frame is wrong, but the second line is
    // gone, so placeholder 1 is the one reported.
    WriteBytes(dir / "v.txt", "<1>A</>\r\n\0<2>C</>\r\n"s);
    EXPECT_EQ(ErrorOf([&] { Combine(dir / "t.templ", dir / "v.txt", dir / "out2.html"); }),
              ListIndex + "1)");
    EXPECT_FALSE(Exists(dir / "out2.html"));
}

// Without placeholders the text line is merely surplus, so there is no error, and the old contents
// must give way to an empty file.
TEST(CombineTest, combine_emptyTemplate_writesAnEmptyFile) {
    TempDir dir;
    WriteBytes(dir / "t.templ", "");
    WriteBytes(dir / "t.txt", "<1>A</>\r\n");
    WriteBytes(dir / "out.html", "old contents\r\n");
    Combine(dir / "t.templ", dir / "t.txt", dir / "out.html");
    EXPECT_EQ(ReadBytes(dir / "out.html"), "");
}

TEST(CombineTest, combine_twiceToTheSameDestination_overwritesTheFirstResult) {
    TempDir dir;
    WriteBytes(dir / "t.templ", "%_0_%\r\n");
    WriteBytes(dir / "t.txt", "<1>first</>\r\n");
    Combine(dir / "t.templ", dir / "t.txt", dir / "out.html");
    WriteBytes(dir / "t.txt", "<1>second</>\r\n");
    Combine(dir / "t.templ", dir / "t.txt", dir / "out.html");
    EXPECT_EQ(ReadBytes(dir / "out.html"), "second\r\n");
}

// With both inputs missing the message names the template, so that is the file whose absence is
// reported first. An earlier result lies in the folder in every case, and it must survive whatever
// goes wrong.
TEST(CombineTest, combine_failure_leavesEveryFileAsItWas) {
    enum Kind { Open, Index, Create };
    struct Case {
        const char* name;
        bool templateExists;
        const char* text;        // nullptr: no text file
        const char* destination; // relative to the folder
        Kind kind;
        const char* named; // the file the message names
    };
    const Case cases[] = {
        {"both inputs missing", false, nullptr, "out.html", Open, "t.templ"},
        {"template missing", false, "<1>A</>\r\n<2>B</>\r\n", "out.html", Open, "t.templ"},
        {"text missing", true, nullptr, "out.html", Open, "t.txt"},
        {"too few text lines", true, "<1>A</>\r\n", "out.html", Index, ""},
        {"destination folder missing", true, "<1>A</>\r\n<2>B</>\r\n", "no/out.html", Create,
         "no/out.html"},
        {"destination is a folder", true, "<1>A</>\r\n<2>B</>\r\n", "sub", Create, "sub"},
    };
    const std::string templ = "%_0_%\r\n%_1_%\r\n";
    const std::string oldResult = "<p>earlier result</p>\r\n";
    for (const Case& c : cases) {
        TempDir dir;
        std::filesystem::create_directory(dir / "sub");
        if (c.templateExists)
            WriteBytes(dir / "t.templ", templ);
        if (c.text)
            WriteBytes(dir / "t.txt", c.text);
        WriteBytes(dir / "out.html", oldResult);
        // Counted after all files are in place and before the call, so a partly written or
        // temporary file left behind would change the number.
        const std::size_t entries = EntryCount(dir.Path());

        const std::string message =
            ErrorOf([&] { Combine(dir / "t.templ", dir / "t.txt", dir / c.destination); });

        // The kind chooses the message. The index is always 1, because the only case of that kind
        // has one line for two placeholders.
        const std::string expected = c.kind == Open     ? CannotOpen(dir / c.named)
                                     : c.kind == Create ? CannotCreate(dir / c.named)
                                                        : ListIndex + "1)";
        EXPECT_EQ(message, expected) << c.name;
        EXPECT_EQ(ReadBytes(dir / "out.html"), oldResult) << c.name;
        EXPECT_EQ(EntryCount(dir.Path()), entries) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir / "sub")) << c.name;
        if (c.templateExists) {
            EXPECT_EQ(ReadBytes(dir / "t.templ"), templ) << c.name;
        }
        if (c.text) {
            EXPECT_EQ(ReadBytes(dir / "t.txt"), c.text) << c.name;
        }
    }
}

// A text file that a translator's editor mangled is refused with the first
// wrong line; nothing is written, every file stays as it was.
TEST(CombineTest, combine_mangledTextFile_isRefusedWithItsFirstWrongLine) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t line; // 0: combined
    };
    const Case cases[] = {
        {"as exported", "<1>A</>\r\n<2>B</>\r\n<3>C</>\r\n", 0},
        {"a surplus line, numbered on", "<1>A</>\r\n<2>B</>\r\n<3>C</>\r\n<4>D</>\r\n", 0},
        {"a lost line", "<1>A</>\r\n<3>C</>\r\n<4>D</>\r\n", 2},
        {"a doubled line", "<1>A</>\r\n<1>A</>\r\n<2>B</>\r\n<3>C</>\r\n", 2},
        {"an edited tag", "<1>A</>\r\n<2 >B</>\r\n<3>C</>\r\n", 2},
        {"a lost end mark", "<1>A</>\r\n<2>B</>\r\n<3>C\r\n", 3},
        {"a surplus line with a wrong number", "<1>A</>\r\n<2>B</>\r\n<3>C</>\r\n<9>D</>", 4},
        {"a template given for the text file", "<!DOCTYPE html>\r\n%_0_%\r\n", 1},
    };
    const std::string templ = "<p>%_0_%</p><p>%_1_%</p><p>%_2_%</p>\r\n";
    const std::string earlier = "earlier\r\n";
    for (const Case& c : cases) {
        TempDir dir;
        WriteBytes(dir / "t.templ", templ);
        WriteBytes(dir / "t.txt", c.text);
        WriteBytes(dir / "out.html", earlier);
        if (c.line == 0) {
            Combine(dir / "t.templ", dir / "t.txt", dir / "out.html");
            EXPECT_EQ(ReadBytes(dir / "out.html"), "<p>A</p><p>B</p><p>C</p>\r\n") << c.name;
            continue;
        }
        EXPECT_EQ(ErrorOf([&] { Combine(dir / "t.templ", dir / "t.txt", dir / "out.html"); }),
                  TextLineFrame(c.line, dir / "t.txt"))
            << c.name;
        EXPECT_EQ(ReadBytes(dir / "out.html"), earlier) << c.name;
        EXPECT_EQ(ReadBytes(dir / "t.templ"), templ) << c.name;
        EXPECT_EQ(ReadBytes(dir / "t.txt"), c.text) << c.name;
        EXPECT_EQ(EntryCount(dir.Path()), 3u) << c.name;
    }
}

// The combined page never takes the place of the files it is made of, also
// not through a link.
TEST(CombineTest, combine_destinationIsAnInput_isRefused) {
    // The symbolic link leads to the template and the hard link is a second name of the text file.
    // Comparing path names would miss both, so the destination has to be recognised by the file it
    // stands for. The message names the destination as it was given.
    TempDir dir;
    const std::string templ = "%_0_%\r\n";
    const std::string text = "<1>A</>\r\n";
    WriteBytes(dir / "t.templ", templ);
    WriteBytes(dir / "t.txt", text);
    std::filesystem::create_symlink(dir / "t.templ", dir / "link.html");
    std::filesystem::create_hard_link(dir / "t.txt", dir / "hard.html");
    for (const char* destination : {"t.templ", "t.txt", "link.html", "hard.html"}) {
        EXPECT_EQ(ErrorOf([&] { Combine(dir / "t.templ", dir / "t.txt", dir / destination); }),
                  CannotCreate(dir / destination))
            << destination;
        EXPECT_EQ(ReadBytes(dir / "t.templ"), templ);
        EXPECT_EQ(ReadBytes(dir / "t.txt"), text);
        // Two inputs and two links: nothing was added and no link was replaced by a new file
        // beside it.
        EXPECT_EQ(EntryCount(dir.Path()), 4u);
    }
}
