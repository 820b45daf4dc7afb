#include "engine/Encoding.h"
#include "engine/Charset.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

#include <random>

namespace ravelto {
namespace {

TEST(DetectEncoding, markThenDeclarationThenTheBytes) {
    const std::pair<std::string, Encoding> cases[] = {
        {"", Encoding::Windows1252},
        {"<p>plain ASCII</p>", Encoding::Windows1252},
        {"<p>M\xFCller</p>", Encoding::Windows1252},      // 1252 byte
        {"<p>M\xC3\xBCller</p>", Encoding::Utf8},         // multi-byte sequence
        {"\xEF\xBB\xBF<p>ASCII</p>", Encoding::Utf8},     // byte-order mark
        {"\xEF\xBB\xBF<p>M\xFCller</p>", Encoding::Utf8}, // the mark counts first
        {"<meta charset=utf-8><p>x</p>", Encoding::Utf8}, // declared
        {"<META CHARSET=\"UTF-8\">", Encoding::Utf8},     // any case, quoted
        {"<meta content=\"text/html; Charset = 'Utf-8'\">", Encoding::Utf8},
        {"<meta charset=\"utf-8\"><p>M\xFCller</p>", Encoding::Utf8}, // declared, a stray byte
        {"<meta charset=\"iso-8859-1\">", Encoding::Windows1252},
        {"<meta charset=\"latin1\"><p>\xC3\xA4</p>", Encoding::Windows1252}, // declared wins
        {"<meta charset=\"utf-16\">", Encoding::Utf8}, // a page that is not UTF-16
        {"<meta charset=\"x-unknown\"><p>\xC3\xA4</p>", Encoding::Utf8},
        {"<!-- <meta charset=\"latin1\"> --><p>\xC3\xA4</p>", Encoding::Utf8},
        {"<p>Cze\xC5\x9B\xC4\x87 \xE4\xB8\xAD \xA9</p>", Encoding::Utf8}, // one stray byte
        {"<p>\xA9 \xE4 \xC3\xA4</p>", Encoding::Windows1252},             // more stray than not
        {"charset", Encoding::Windows1252},
        {"\xC0\x80", Encoding::Windows1252},         // overlong
        {"\xED\xA0\x80", Encoding::Windows1252},     // surrogate
        {"\xF4\x90\x80\x80", Encoding::Windows1252}, // above U+10FFFF
        {"ab\xC3", Encoding::Windows1252},           // cut off at the end
        {"\xE4\xB8\xAD", Encoding::Utf8},            // a three-byte character
        {"\xF0\x9F\x98\x80", Encoding::Utf8},        // a four-byte character
        {"abcdefgh\xC3\xA4ijklmnop", Encoding::Utf8},
        {"abcdefgh\x80ijklmnop", Encoding::Windows1252},
    };
    for (const auto& [bytes, encoding] : cases)
        EXPECT_EQ(DetectEncoding(bytes).Name(), encoding.Name()) << bytes;
    // Past the first 1,024 bytes a declaration is not looked for.
    EXPECT_EQ(DetectEncoding(std::string(1024, ' ') + "<meta charset=\"koi8-r\">\xC1").Name(),
              "windows-1252");
    EXPECT_EQ(DetectEncoding("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                             "charset=KOI8-R\">")
                  .Name(),
              "koi8-r");
}

TEST(CharBytes, givesTheLettersInEitherEncoding) {
    EXPECT_EQ(CharBytes(0xFC, Encoding::Windows1252), "\xFC");
    EXPECT_EQ(CharBytes(0xFC, Encoding::Utf8), "\xC3\xBC");
    EXPECT_EQ(CharBytes(0xDF, Encoding::Utf8), "\xC3\x9F");
    EXPECT_EQ(CharBytes(0xC4, Encoding::Utf8), "\xC3\x84");
    EXPECT_EQ(CharBytes('a', Encoding::Utf8), "");
}

Document LoadBytes(const std::string& bytes) {
    Document doc;
    ReadLinesFromBytes(doc, bytes);
    PrepareLines(doc);
    ExtractItems(doc);
    return doc;
}

// UTF-8 is copied without iconv where it is well-formed; everything else
// still goes through iconv ("UTF8" is the same conversion under a name the
// copy does not take), so both must agree on every input.
TEST(ConvertToUtf8, copyOfWellFormedUtf8AgreesWithIconv) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ASCII, eight bytes and more", true},
        {std::string("a\0b", 3), true},
        {"\x7F\xC2\x80\xDF\xBF", true},             // U+007F, U+0080, U+07FF
        {"\xE0\xA0\x80\xEF\xBF\xBF", true},         // U+0800, U+FFFF
        {"\xED\x9F\xBF\xEE\x80\x80", true},         // around the surrogates
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true}, // U+10000, U+10FFFF
        {"M\xC3\xBCller \xE4\xB8\xAD \xF0\x9F\x98\x80", true},
        {"\xC0\x80", false}, // overlong
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"abc\x80", false},      // a lone continuation byte
        {"abcdefgh\xC3", false}, // cut short at the end
        {"\xE4\xB8x", false},    // cut short inside
        {"M\xFCller", false},    // Windows-1252
    };
    for (const auto& [bytes, wellFormed] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(WellFormedUtf8(bytes), wellFormed);
        for (const bool replace : {false, true})
            EXPECT_EQ(ConvertToUtf8(bytes, "UTF-8", replace),
                      ConvertToUtf8(bytes, "UTF8", replace));
    }
    // Random bytes, mostly ASCII with some of every lead and continuation.
    std::mt19937 random(29);
    std::uniform_int_distribution<int> length(0, 24), byte(0, 255), ascii(0, 3);
    for (int n = 0; n < 3000; ++n) {
        std::string bytes;
        for (int k = length(random); k > 0; --k)
            bytes += static_cast<char>(ascii(random) != 0 ? byte(random) & 0x7F : byte(random));
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(ConvertToUtf8(bytes, "UTF-8", true), ConvertToUtf8(bytes, "UTF8", true));
        EXPECT_EQ(ConvertToUtf8(bytes, "UTF-8", false), ConvertToUtf8(bytes, "UTF8", false));
    }
}

// ASCII in a Windows-1252 page is copied as it is; iconv gives the same.
TEST(TextToUtf8, asciiOfWindows1252AgreesWithIconv) {
    std::string ascii;
    for (int c = 0; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    EXPECT_EQ(TextToUtf8(ascii, Encoding::Windows1252), ConvertToUtf8(ascii, "CP1252", true));
    EXPECT_EQ(TextToUtf8("M\xFCller", Encoding::Windows1252), "M\xC3\xBCller");
}

TEST(Utf8Document, bomStaysOutOfItemsAndIsWrittenBackFirst) {
    const Document doc = LoadBytes("\xEF\xBB\xBFHallo <b>Welt</b>\r\n");
    EXPECT_EQ(doc.Encoding, Encoding::Utf8);
    EXPECT_TRUE(doc.HasBom);
    ASSERT_EQ(doc.TextItems.size(), 2u);
    EXPECT_EQ(doc.TextItems[0].Text, "Hallo");
    EXPECT_EQ(SaveToBytes(doc), "\xEF\xBB\xBFHallo <b>Welt</b>\r\n");
    Document changed = doc;
    changed.TextItems[0].Text = "Hello";
    EXPECT_EQ(SaveToBytes(changed), "\xEF\xBB\xBFHello <b>Welt</b>\r\n");
}

TEST(Utf8Document, entitiesDecodeAndEncodeAsUtf8AndOtherBytesStay) {
    // U+4E2D starts with 0xE4 (a in Windows-1252), U+00E9 is C3 A9 (not in
    // the table), U+201E holds 0x9E.
    const Document doc = LoadBytes("<p>\xE4\xB8\xAD &uuml; \xC3\xA4 \xC3\xA9 \xE2\x80\x9E"
                                   "x&quot;</p>");
    ASSERT_EQ(doc.Encoding, Encoding::Utf8);
    ASSERT_EQ(doc.TextItems.size(), 1u);
    EXPECT_EQ(doc.TextItems[0].Text, "\xE4\xB8\xAD \xC3\xBC \xC3\xA4 \xC3\xA9 \xE2\x80\x9Ex\"");
    EXPECT_EQ(EncodeItem(doc.TextItems[0], doc.Encoding),
              "\xE4\xB8\xAD &uuml; &auml; \xC3\xA9 \xE2\x80\x9Ex&quot;");
    EXPECT_FALSE(doc.HasBom);
    Document changed = doc;
    changed.TextItems[0].Text += "!";
    EXPECT_EQ(SaveToBytes(changed),
              "<p>\xE4\xB8\xAD &uuml; &auml; \xC3\xA9 \xE2\x80\x9Ex&quot;!</p>");
}

TEST(Utf8Document, asciiPageDeclaringUtf8DecodesEntitiesToUtf8) {
    const Document doc = LoadBytes("<meta charset=\"utf-8\"><p>Gr&ouml;&szlig;e</p>");
    EXPECT_EQ(doc.Encoding, Encoding::Utf8);
    EXPECT_FALSE(doc.HasBom);
    ASSERT_EQ(doc.TextItems.size(), 1u);
    EXPECT_EQ(doc.TextItems[0].Text, "Gr\xC3\xB6\xC3\x9F"
                                     "e");
}

TEST(Windows1252Document, lettersAreSingleBytesBothWays) {
    const Document doc = LoadBytes("<p>M&uuml;ller \xE4\xB8</p>");
    EXPECT_EQ(doc.Encoding, Encoding::Windows1252);
    ASSERT_EQ(doc.TextItems.size(), 1u);
    EXPECT_EQ(doc.TextItems[0].Text, "M\xFCller \xE4\xB8");
    EXPECT_EQ(EncodeItem(doc.TextItems[0], doc.Encoding), "M&uuml;ller &auml;\xB8");
}

} // namespace
} // namespace ravelto
