#include "engine/Encoding.h"
#include "engine/Scanner.h"
#include "engine/Writer.h"

#include <gtest/gtest.h>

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
