// The texts of bits 8 and 16: the attribute texts a reader meets (title,
// aria-label, placeholder, button captions, labels) and the texts of
// elements marked not to be translated. For each small page: the items and
// their numbers, export then apply of the unchanged texts, and a translation
// that changes every text to a marker of its own, by apply and by combine.
#include "ExchangeTestSupport.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"
#include "exchange/Apply.h"
#include "exchange/Combine.h"
#include "exchange/ExportFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ravelto;

namespace {

// The mask has to be set before the bytes are scanned, because the scan decides by it which texts
// become items.
Document Load(const std::string& page, std::uint8_t mask) {
    Document doc;
    doc.TagMask = mask;
    LoadDocumentFromBytes(doc, page);
    return doc;
}

// One letter per item: T text, G alt, C content, A attribute.
std::string KindsOf(const Document& doc) {
    // The flags are asked in a fixed order, image, content, attribute, and an item with none of
    // them set counts as a text run. The result has one letter per item, so its length is also the
    // number of items.
    std::string kinds;
    for (const TTextItem& item : doc.TextItems)
        kinds += item.IsImage ? 'G' : item.IsContent ? 'C' : item.IsAttribute ? 'A' : 'T';
    return kinds;
}

std::vector<std::string> TextsOf(const Document& doc) {
    std::vector<std::string> texts;
    for (const TTextItem& item : doc.TextItems)
        texts.push_back(item.Text);
    return texts;
}

// A text of letters only that names item k.
std::string Marker(std::size_t k) {
    // The letter runs through a to z and the number counts the full rounds: item 0 gives "Zqa0",
    // item 25 "Zqz0", item 26 "Zqa1". Markers therefore differ from item to item, and they hold no
    // blank, quote or other character that a save would write as a reference.
    return "Zq" + std::string(1, static_cast<char>('a' + k % 26)) + std::to_string(k / 26);
}

// The template with each placeholder filled by its item's marker: what a
// page must be once every text is its marker and nothing else changed.
std::string Marked(std::string templ, std::size_t items) {
    // Each search starts at the beginning of the text, which is harmless because a marker contains
    // no placeholder. The closing "_%" belongs to the search string, so looking for item 1 does
    // not stop at the placeholder of item 10.
    for (std::size_t k = 0; k < items; ++k) {
        const std::string placeholder = PlaceholderOf(k);
        const std::size_t at = templ.find(placeholder);
        if (at == std::string::npos) {
            // The failure is recorded and the loop goes on, so one run names every placeholder
            // that is lacking.
            ADD_FAILURE() << "no placeholder " << placeholder;
            continue;
        }
        templ.replace(at, placeholder.size(), Marker(k));
    }
    return templ;
}

// One page read with one mask, and what must come of it. The mask is a sum of bits: 1 takes text
// runs, 2 alt texts, 4 content values, 8 the other attribute texts, and 16 leaves out elements
// marked not to be translated. Mask 27 is 1 + 2 + 8 + 16. The k-th entry of items and the k-th
// letter of kinds both belong to placeholder k.
struct Case {
    const char* name;
    std::string page;
    std::uint8_t mask;
    std::string templ; // the template file, which shows where each item stands
    // Texts as the items hold them, decoded and with blanks cleaned. Empty values, and values of
    // blanks or a non-breaking space alone, give no item and use up no number, so the list has no
    // gaps.
    std::vector<std::string> items;
    std::string kinds;
};

// The page of the four masks: attributes, a marked element with a nested one
// of its name and a translate="yes" inside, a class list, a void element.
const std::string FormPage =
    "<a href=\"/\" title=\"Go home\">Home</a>\n"
    "<input type=\"text\" value=\"keep\" placeholder='Search'><input value=Send type=SUBMIT>\n"
    "<div translate=\"no\">A <div>B</div> C <span translate=\"yes\" title=\"Tip\">D</span> "
    "E</div> F\n"
    "<p class=\"x notranslate y\" title=\"hidden\">G <br translate=no> H</p> I\n"
    "<img translate=\"no\" alt=\"no alt\"> J <img alt=\"Pic\" title=\"T\">\n";

// FormPage has to stand above this array, since both are built at program start in the order
// written and the first four cases copy it. Mask 3 finds 13 items in it. Bit 8 adds six attribute
// texts, giving 19 with mask 11, and shifts the numbers: "Go home" becomes item 0 and "Home" item
// 1. Bit 16 takes seven away, giving 6 with mask 19, while "D" stays because its span says
// translate="yes". Mask 27 finds 11: "hidden" goes as well, as it is the title of the marked
// paragraph itself.
const Case Cases[] = {
    // The four masks on one page.
    {"mask 3",
     FormPage,
     3,
     "<a href=\"/\" title=\"Go home\">%_0_%</a>\n"
     "<input type=\"text\" value=\"keep\" placeholder='Search'><input value=Send type=SUBMIT>\n"
     "<div translate=\"no\">%_1_% <div>%_2_%</div> %_3_% <span translate=\"yes\" "
     "title=\"Tip\">%_4_%</span> %_5_%</div> %_6_%\n"
     "<p class=\"x notranslate y\" title=\"hidden\">%_7_% <br translate=no> %_8_%</p> %_9_%\n"
     "<img translate=\"no\" alt=\"%_10_%\"> %_11_% <img alt=\"%_12_%\" title=\"T\">\n",
     {"Home", "A", "B", "C", "D", "E", "F", "G", "H", "I", "no alt", "J", "Pic"},
     "TTTTTTTTTTGTG"},
    {"mask 11",
     FormPage,
     11,
     "<a href=\"/\" title=\"%_0_%\">%_1_%</a>\n"
     "<input type=\"text\" value=\"keep\" placeholder='%_2_%'><input value=%_3_% type=SUBMIT>\n"
     "<div translate=\"no\">%_4_% <div>%_5_%</div> %_6_% <span translate=\"yes\" "
     "title=\"%_7_%\">%_8_%</span> %_9_%</div> %_10_%\n"
     "<p class=\"x notranslate y\" title=\"%_11_%\">%_12_% <br translate=no> %_13_%</p> %_14_%\n"
     "<img translate=\"no\" alt=\"%_15_%\"> %_16_% <img alt=\"%_17_%\" title=\"%_18_%\">\n",
     {"Go home", "Home", "Search", "Send", "A", "B", "C", "Tip", "D", "E", "F", "hidden", "G", "H",
      "I", "no alt", "J", "Pic", "T"},
     "ATAATTTATTTATTTGTGA"},
    {"mask 19",
     FormPage,
     19,
     "<a href=\"/\" title=\"Go home\">%_0_%</a>\n"
     "<input type=\"text\" value=\"keep\" placeholder='Search'><input value=Send type=SUBMIT>\n"
     "<div translate=\"no\">A <div>B</div> C <span translate=\"yes\" "
     "title=\"Tip\">%_1_%</span> E</div> %_2_%\n"
     "<p class=\"x notranslate y\" title=\"hidden\">G <br translate=no> H</p> %_3_%\n"
     "<img translate=\"no\" alt=\"no alt\"> %_4_% <img alt=\"%_5_%\" title=\"T\">\n",
     {"Home", "D", "F", "I", "J", "Pic"},
     "TTTTTG"},
    {"mask 27",
     FormPage,
     27,
     "<a href=\"/\" title=\"%_0_%\">%_1_%</a>\n"
     "<input type=\"text\" value=\"keep\" placeholder='%_2_%'><input value=%_3_% type=SUBMIT>\n"
     "<div translate=\"no\">A <div>B</div> C <span translate=\"yes\" "
     "title=\"%_4_%\">%_5_%</span> E</div> %_6_%\n"
     "<p class=\"x notranslate y\" title=\"hidden\">G <br translate=no> H</p> %_7_%\n"
     "<img translate=\"no\" alt=\"no alt\"> %_8_% <img alt=\"%_9_%\" title=\"%_10_%\">\n",
     {"Go home", "Home", "Search", "Send", "Tip", "D", "F", "I", "J", "Pic", "T"},
     "ATAAATTTTGA"},

    // Attribute texts, one rule each.
    {"title in each quoting, blanks around the =",
     "<a title=\"One\">1</a><abbr title='Two words'>2</abbr><img src=a.png title=Three>"
     "<a title = \" Four \" >4</a>",
     11,
     "<a title=\"%_0_%\">%_1_%</a><abbr title='%_2_%'>%_3_%</abbr><img src=a.png title=%_4_%>"
     "<a title = \" %_5_% \" >%_6_%</a>",
     {"One", "1", "Two words", "2", "Three", "Four", "4"},
     "ATATAAT"},
    {"names in any letter case",
     "<A TITLE=\"Big\" Aria-Label='Menu'>m</A>",
     11,
     "<A TITLE=\"%_0_%\" Aria-Label='%_1_%'>%_2_%</A>",
     {"Big", "Menu", "m"},
     "AAT"},
    {"aria-label on any element",
     "<nav aria-label=\"Main\"><button aria-label=Close></button></nav>",
     8,
     "<nav aria-label=\"%_0_%\"><button aria-label=%_1_%></button></nav>",
     {"Main", "Close"},
     "AA"},
    {"placeholder of input and textarea only",
     "<input placeholder=\"Search\"><textarea placeholder='Your text'></textarea>"
     "<div placeholder=\"no\"></div>",
     8,
     "<input placeholder=\"%_0_%\"><textarea placeholder='%_1_%'></textarea>"
     "<div placeholder=\"no\"></div>",
     {"Search", "Your text"},
     "AA"},
    {"value of an input button only",
     "<input type=\"text\" value=\"keep\"><input value=\"Send\" type=SUBMIT>"
     "<input type='reset' value='Clear'><input type=button value=Go><input value=\"none\">"
     "<button value=\"b\">B</button><option value=\"o\">",
     8,
     "<input type=\"text\" value=\"keep\"><input value=\"%_0_%\" type=SUBMIT>"
     "<input type='reset' value='%_1_%'><input type=button value=%_2_%><input value=\"none\">"
     "<button value=\"b\">B</button><option value=\"o\">",
     {"Send", "Clear", "Go"},
     "AAA"},
    {"label of option, optgroup and track only",
     "<optgroup label=\"Fruit\"><option label=\"Apple\" value=\"a\">Apple pie</option>"
     "</optgroup><track label='English'><div label=\"no\"></div>",
     9,
     "<optgroup label=\"%_0_%\"><option label=\"%_1_%\" value=\"a\">%_2_%</option>"
     "</optgroup><track label='%_3_%'><div label=\"no\"></div>",
     {"Fruit", "Apple", "Apple pie", "English"},
     "AATA"},
    {"several in one tag, in their order, alt among them",
     "<input type=\"submit\" title=\"Send it\" value=\"Send\" aria-label=\"Send form\">"
     "<img title=\"Tip\" alt=\"Pic\" content=\"c\"><img alt=\"Pic2\" title=\"Tip2\">",
     15,
     "<input type=\"submit\" title=\"%_0_%\" value=\"%_1_%\" aria-label=\"%_2_%\">"
     "<img title=\"%_3_%\" alt=\"%_4_%\" content=\"c\"><img alt=\"%_5_%\" title=\"%_6_%\">",
     {"Send it", "Send", "Send form", "Tip", "Pic", "Pic2", "Tip2"},
     "AAAAGGA"},
    {"without bit 8 they stay",
     "<input type=\"submit\" title=\"Send it\" value=\"Send\"><img title=\"Tip\" alt=\"Pic\">",
     7,
     "<input type=\"submit\" title=\"Send it\" value=\"Send\"><img title=\"Tip\" alt=\"%_0_%\">",
     {"Pic"},
     "G"},
    {"names that only contain a listed one",
     "<span data-title=\"no\" subtitle=\"no\" titles='no' aria-labelledby=x "
     "data-placeholder=\"no\">s</span>",
     11,
     "<span data-title=\"no\" subtitle=\"no\" titles='no' aria-labelledby=x "
     "data-placeholder=\"no\">%_0_%</span>",
     {"s"},
     "T"},
    {"empty and blank values",
     "<a title=\"\" aria-label=\"  \">t</a><a title='&nbsp;' aria-label=>u</a><a title>v</a>",
     11,
     "<a title=\"\" aria-label=\"  \">%_0_%</a><a title='&nbsp;' aria-label=>%_1_%</a>"
     "<a title>%_2_%</a>",
     {"t", "u", "v"},
     "TTT"},
    {"entities decoded, blanks cleaned",
     "<a title=\" Fish &amp;  Chips&nbsp;\">f</a>",
     8,
     "<a title=\" %_0_%&nbsp;\">f</a>",
     {"Fish & Chips"},
     "A"},
    {"a tag over three lines",
     "<a href=\"x\"\n   title=\"Two\n   lines\"\n   aria-label=more>Go</a>",
     9,
     "<a href=\"x\"\n   title=\"%_0_%\"\n   aria-label=%_1_%>%_2_%</a>",
     {"Two lines", "more", "Go"},
     "AAT"},
    {"end tags and declarations have none",
     "<!DOCTYPE html title=\"x\"><p>a</p title=\"y\">",
     9,
     "<!DOCTYPE html title=\"x\"><p>%_0_%</p title=\"y\">",
     {"a"},
     "T"},
    {"a name inside another value is text",
     "<a href=\"?title=x\" data-x='title=\"y\"'>z</a>",
     9,
     "<a href=\"?title=x\" data-x='title=\"y\"'>%_0_%</a>",
     {"z"},
     "T"},
    {"an unquoted title holding alt=\"...\" leaves it to the alt text",
     "<img title=alt=\"x\">",
     10,
     "<img title=alt=\"%_0_%\">",
     {"x"},
     "G"},
    // Quotes as the scanner reads them: after any "=", even one that starts
    // a nameless attribute or stands in an unquoted value; a new text must
    // not change what the rest of the tag is.
    {"odd quotes: nameless attributes and quoted parts of unquoted values",
     "<l=' title=>'><input =\" type=submit value=o\"><a title=a= \"x title=y\">"
     "<a title=x=\"y\" aria-label=ok>",
     8,
     "<l=' title=>'><input =\" type=submit value=o\"><a title=a= \"x title=y\">"
     "<a title=x=\"y\" aria-label=%_0_%>",
     {"ok"},
     "A"},
    {"odd quotes: the alt text in a tag whose name runs into it",
     "<ALT=\" a=\" title=t><IMG=\"x\" class=notranslate>",
     26,
     "<ALT=\" %_0_%\" title=%_1_%><IMG=\"x\" class=notranslate>",
     {"a=", "t"},
     "GA"},

    // Texts marked not to be translated.
    {"translate=no, nested elements of its name, translate=yes inside",
     "<div translate=\"no\">A <div>B <div>C</div></div> D <p translate=\"yes\">E "
     "<b translate=no>F</b> G</p> H</div> I",
     17,
     "<div translate=\"no\">A <div>B <div>C</div></div> D <p translate=\"yes\">%_0_% "
     "<b translate=no>F</b> %_1_%</p> H</div> %_2_%",
     {"E", "G", "I"},
     "TTT"},
    {"class list with notranslate, in any place of the list",
     "<p class=\"x notranslate y\">A <b>B</b></p> C <p class='notranslate'>D</p>"
     "<p class=notranslated>E</p><p class=\"NoTranslate\">F</p>",
     17,
     "<p class=\"x notranslate y\">A <b>B</b></p> %_0_% <p class='notranslate'>D</p>"
     "<p class=notranslated>%_1_%</p><p class=\"NoTranslate\">%_2_%</p>",
     {"C", "E", "F"},
     "TTT"},
    {"void and self-closing elements have no end",
     "<p>A <img translate=\"no\" alt=\"no\" title=\"no\"> B <br class=notranslate> C "
     "<span translate=\"no\"/> D</p>",
     27,
     "<p>%_0_% <img translate=\"no\" alt=\"no\" title=\"no\"> %_1_% <br class=notranslate> "
     "%_2_% <span translate=\"no\"/> %_3_%</p>",
     {"A", "B", "C", "D"},
     "TTTT"},
    {"attribute texts of a marked element and inside it",
     "<code class=\"notranslate\" title=\"os.open\">os.<a title=\"x\">open</a></code> "
     "<a title=\"Tip\">x</a>",
     25,
     "<code class=\"notranslate\" title=\"os.open\">os.<a title=\"x\">open</a></code> "
     "<a title=\"%_0_%\">%_1_%</a>",
     {"Tip", "x"},
     "AT"},
    {"the end tag in any letter case; other elements' ends do not count",
     "<CODE class=notranslate>x <p>y</p></div></Code>z<div>w</div>",
     17,
     "<CODE class=notranslate>x <p>y</p></div></Code>%_0_%<div>%_1_%</div>",
     {"z", "w"},
     "TT"},
    {"script and preformatted code inside a marked element",
     "<div class=\"highlight notranslate\"><pre>a = 1\n  b</pre>\n"
     "<script translate=\"no\">var s = \"</div>\";</script></div>\n<p>c</p>",
     19,
     "<div class=\"highlight notranslate\"><pre>a = 1\n  b</pre>\n"
     "<script translate=\"no\">var s = \"</div>\";</script></div>\n<p>%_0_%</p>",
     {"c"},
     "T"},
    {"without bit 16 marked texts are items",
     "<code class=notranslate>x</code><b translate=no>y</b>",
     1,
     "<code class=notranslate>%_0_%</code><b translate=no>%_1_%</b>",
     {"x", "y"},
     "TT"},
};

// Compares each page from several sides: the template shows where every item stands and its
// number, the lists show the decoded text and the kind. Saving the untouched document must return
// the page's own bytes. That is more than writing the items back, since the item "Fish & Chips"
// comes from a value with two blanks in the middle, and both must reappear.
TEST(AttributeTexts, itemsAndTheirNumbers) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const Document doc = Load(c.page, c.mask);
        EXPECT_EQ(TemplateFileBytes(doc), c.templ);
        EXPECT_EQ(TextsOf(doc), c.items);
        EXPECT_EQ(KindsOf(doc), c.kinds);
        EXPECT_EQ(doc.ItemCount, c.items.size());
        // An ASSERT leaves the whole test, so if this fails, neither the save below nor the
        // remaining cases run.
        ASSERT_TRUE(doc.Placed());
        EXPECT_EQ(SaveToBytes(doc), c.page);
    }
}

// The same round trip through real files, with a second document that knows only the page, the
// mask and the text file. Applying a text equal to the item's must not count as a change: the text
// file holds the cleaned "Fish & Chips", and the saved page still has to show the original double
// blank.
TEST(AttributeTexts, exportThenApplyUnchanged_givesThePageByteForByte) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "p.html", c.page);
        const Document exported = Load(c.page, c.mask);
        ExportFiles(exported, dir / "p.html", dir.Path());
        EXPECT_EQ(ReadBytes(dir / "p.templ"), c.templ);

        Document doc;
        doc.TagMask = c.mask;
        LoadDocument(doc, dir / "p.html");
        ApplyTextLines(doc, ReadExchangeLines(dir / "p.txt"));
        // The save replaces the page it was loaded from, so the check below compares with the
        // bytes kept in the case and not with an earlier read of the file.
        Save(doc, dir / "p.html");
        EXPECT_EQ(ReadBytes(dir / "p.html"), c.page);
    }
}

// Tags count from 1 and items from 0, so item 0 gets the line with tag 1 and the text "Zqa0". The
// expected page is made from the template, which means that every byte outside the placeholders
// must still be the page's own.
TEST(AttributeTexts, translationChangesOnlyTheListedTexts) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        for (std::size_t k = 0; k < c.items.size(); ++k)
            lines.push_back("<" + std::to_string(k + 1) + ">" + Marker(k) + "</>");
        const std::string expected = Marked(c.templ, c.items.size());

        Document doc = Load(c.page, c.mask);
        // Two ways lead to the translated page: applying needs the page and its mask, combining
        // only the template and the lines. Both get the same lines here and must give the same
        // bytes.
        ApplyTextLines(doc, lines);
        const std::string applied = SaveToBytes(doc);
        EXPECT_EQ(applied, expected);
        EXPECT_EQ(CombineText(c.templ, lines), expected);

        // Read again, the page has its items where they stood.
        const Document again = Load(applied, c.mask);
        // A template holds numbers in place of texts, so the one made from the translated page
        // must equal the first. It would differ if a marker had run into the next attribute or had
        // changed where a tag ends.
        EXPECT_EQ(TemplateFileBytes(again), c.templ);
        EXPECT_EQ(KindsOf(again), c.kinds);
    }
}

// A text that holds what would end its value early is written so that it
// cannot: in single quotes the quote, unquoted also blanks, "=" and "`", as
// references; the entity table as always. The page then reads with its
// items in their places.
TEST(AttributeTexts, translationsKeepToTheirValuesQuoting) {
    // Holds both kinds of quotes, angle brackets, an equals sign, an ampersand and blanks, so one
    // text tries every way of ending a value or starting markup.
    const std::string hostile = "It's \"a\" <b> = c & d";
    struct Quoted {
        const char* name;
        std::string page;
        std::string text;
        std::string written;
    };
    // What is escaped depends on where the text stands. An apostrophe stays in a text run and in
    // double quotes, but becomes reference 39 in single quotes and in unquoted values, where
    // blanks (32), tabs (9), "=" (61) and backticks (96) are replaced as well. Blanks at the edges
    // of a quoted value belong to the page and stay as they are. The UTF-8 literal is split before
    // "e Sie" because the compiler would otherwise read the "e" as a further hex digit of the
    // escape. In Shift_JIS the pair 83 60 is one character and stays whole, while the single
    // backtick is replaced.
    const Quoted cases[] = {
        {"a text run", "<p>x</p>", hostile, "<p>It's &quot;a&quot; &lt;b&gt; = c &amp; d</p>"},
        {"double quotes", "<a title=\"x\">", hostile,
         "<a title=\"It's &quot;a&quot; &lt;b&gt; = c &amp; d\">"},
        {"single quotes", "<a title='x'>", hostile,
         "<a title='It&#39;s &quot;a&quot; &lt;b&gt; = c &amp; d'>"},
        {"single quotes, blanks inside", "<a title = ' x '>", "a'b", "<a title = ' a&#39;b '>"},
        {"unquoted", "<a title=x>", hostile,
         "<a title=It&#39;s&#32;&quot;a&quot;&#32;&lt;b&gt;&#32;&#61;&#32;c&#32;&amp;&#32;d>"},
        {"unquoted, a tab and a backtick", "<a title=x>", "a`b\tc", "<a title=a&#96;b&#9;c>"},
        // Browsers read the "/" before ">" as the value's last character.
        {"unquoted, up to the tag's end", "<input type=submit value=x/>", "a & b",
         "<input type=submit value=a&#32;&amp;&#32;b>"},
        {"unquoted in a UTF-8 page", "<meta charset=utf-8><a title=x>",
         "Gr\xC3\xBC\xC3\x9F"
         "e Sie",
         "<meta charset=utf-8><a title=Gr&uuml;&szlig;e&#32;Sie>"},
        // The second byte of the katakana "chi" is a backtick's.
        {"unquoted in a Shift_JIS page", "<meta charset=shift_jis><a title=x>", "\x83\x60 `",
         "<meta charset=shift_jis><a title=\x83\x60&#32;&#96;>"},
    };
    for (const Quoted& c : cases) {
        SCOPED_TRACE(c.name);
        // Mask 9 is 1 + 8, text runs and attribute texts, which finds exactly one item in every
        // page above. The single line below can therefore only belong to item 0, and the ASSERT
        // makes sure of it.
        const std::uint8_t mask = 9;
        // The frame is cut off by length, so angle brackets inside the text do not disturb it. The
        // texts hold no double or edge blanks, so cleaning changes nothing and both ways start
        // from the same text.
        const std::vector<std::string> lines = {"<1>" + c.text + "</>"};
        Document doc = Load(c.page, mask);
        ASSERT_EQ(doc.TextItems.size(), 1u);
        ApplyTextLines(doc, lines);
        EXPECT_EQ(SaveToBytes(doc), c.written);
        // Taken from a fresh load, so that it describes the page as it was and owes nothing to the
        // document changed above.
        const std::string templ = TemplateFileBytes(Load(c.page, mask));
        // Combining has no loaded page to ask: the quoting around the placeholder and the page's
        // charset must be found in the template itself.
        EXPECT_EQ(CombineText(templ, lines), c.written);
        const Document again = Load(c.written, mask);
        // If a character of the text had ended its value early, the rest would be read as further
        // attributes or as a text run, and the placeholders would stand elsewhere.
        EXPECT_EQ(TemplateFileBytes(again), templ);
    }
}

// A text file line that is empty fills an unquoted value with "", so that
// the next attribute does not become its value.
TEST(AttributeTexts, combine_emptyTextInAnUnquotedValue_writesEmptyQuotes) {
    // The two values show the difference: the quoted title may simply become empty, the unquoted
    // one needs quotes of its own. The case concerns combining, because ApplyTextLines keeps the
    // old text when a line is empty.
    const std::string templ = "<input value=%_0_% type=submit title='%_1_%'>";
    EXPECT_EQ(CombineText(templ, {"<1></>", "<2></>"}), "<input value=\"\" type=submit title=''>");
}

} // namespace
