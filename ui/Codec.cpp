/*
 * Converts texts and file names between bytes and QString. Windows-1252 is handled here through
 * one table used in both directions; the other encodings pass through UTF-8 and the engine's
 * TextToUtf8 and TextFromUtf8. File names go through QFile's own coding and never through the
 * page's encoding.
 */
#include "ui/Codec.h"

#include <QFile>
#include <array>

namespace ravelto {
namespace {

// The characters of the bytes 0x80 to 0x9F; the unassigned ones keep their code.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte 0x85 is entry 5 of the table, U+2026; bytes outside 0x80 to 0x9F equal their character's
// code.
char16_t Windows1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return Windows1252High[byte - 0x80];
    return byte;
}

// The byte of a character, or -1 when Windows-1252 has none.
int Windows1252Byte(char32_t c) {
    // U+0080 to U+009F are left to the table: U+0081 is found at entry 1 and gives 0x81, while
    // U+0080 isn't in it and gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < Windows1252High.size(); ++i)
        if (Windows1252High[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

// The number is decimal: U+4E2D is written as "&#20013;".
void AppendReference(std::string& out, char32_t c) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(c));
    out += ';';
}

} // namespace

QString DecodeText(std::string_view bytes, Encoding encoding) {
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (encoding.Which() == Encoding::Kind::Legacy) {
        const std::string utf8 = TextToUtf8(bytes, encoding);
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    // Windows-1252 is left, where one byte makes one QChar. The size is therefore known
    // beforehand, and the loop fills each place of the uninitialised text.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (char b : bytes)
        *out++ = QChar(Windows1252Char(static_cast<unsigned char>(b)));
    return text;
}

std::string EncodeText(const QString& text, Encoding encoding) {
    if (encoding != Encoding::Windows1252) {
        const QByteArray utf8 = text.toUtf8();
        // A view into utf8, which must live until TextFromUtf8 has returned.
        const std::string_view typed(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return TextFromUtf8(typed, encoding);
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // toUcs4 joins surrogate pairs, so U+1F600 becomes the single reference "&#128512;" and not
    // two halves.
    for (char32_t c : text.toUcs4()) {
        const int byte = Windows1252Byte(c);
        if (byte >= 0)
            out += static_cast<char>(byte);
        else
            AppendReference(out, c);
    }
    return out;
}

QString FormatCount(const QString& format, std::size_t n) {
    QString text = format;
    return text.replace(QStringLiteral("%d"), QString::number(n));
}

std::string EncodePath(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    return std::string(name.constData(), static_cast<std::size_t>(name.size()));
}

QString DecodePath(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

} // namespace ravelto
