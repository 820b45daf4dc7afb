#pragma once
// The encoding of a page. Windows-1252 pages are read and written as their
// bytes; UTF-8 pages have their entities decoded to and encoded from the
// UTF-8 bytes of the same characters; a page in another ASCII-compatible
// character set (a legacy code page) keeps its bytes too and is converted
// only where its texts are shown, typed or read from a text file in another
// encoding. UTF-16 and UTF-32 pages are read as UTF-8 and written back in
// their own form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

struct Charset;

class Encoding {
public:
    enum class Kind : std::uint8_t { Windows1252, Utf8, Legacy };

    static const Encoding Windows1252;
    static const Encoding Utf8;
    static Encoding Of(const Charset& charset) { return Encoding(Kind::Legacy, &charset); }

    constexpr Encoding() = default;
    constexpr Kind Which() const { return kind_; }
    const Charset* Set() const { return charset_; }
    // "windows-1252", "utf-8" or the character set's name.
    std::string_view Name() const;
    bool operator==(const Encoding&) const = default;

private:
    constexpr Encoding(Kind kind, const Charset* charset) : kind_(kind), charset_(charset) {}

    Kind kind_ = Kind::Windows1252;
    const Charset* charset_ = nullptr;
};

inline constexpr Encoding Encoding::Windows1252{Encoding::Kind::Windows1252, nullptr};
inline constexpr Encoding Encoding::Utf8{Encoding::Kind::Utf8, nullptr};

// How a page's bytes stand on disk: as the engine reads them, or in UTF-16
// or UTF-32, which the engine reads as UTF-8.
enum class Storage : std::uint8_t { Bytes, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct PageEncoding {
    Encoding Text;
    Storage Form = Storage::Bytes;
};

// A page's encoding, found in this order: a byte-order mark; the page's own
// declaration (<meta charset> or <meta http-equiv="Content-Type"> in its
// first 1,024 bytes, by the labels browsers know: "latin1" means
// Windows-1252, a declared UTF-16 means UTF-8 in a page that is not); UTF-32
// or UTF-16 without a mark where the zero bytes say so; UTF-8 where it holds more valid
// multi-byte sequences than stray bytes, or is valid UTF-8 and declares
// charset=utf-8 anywhere; else Windows-1252.
PageEncoding DetectPageEncoding(std::string_view bytes);
// Its text encoding alone.
Encoding DetectEncoding(std::string_view bytes);
// The same for a page put together from pieces (a template and the lines of
// its texts): the first piece's encoding, except that a first piece that is
// valid UTF-8 without telling so makes a UTF-8 page when every piece is valid
// UTF-8 and one of them holds a multi-byte sequence or declares UTF-8.
Encoding DetectEncoding(std::string_view first, const std::vector<std::string>& rest);

// How many valid multi-byte UTF-8 sequences the bytes hold, and how many
// bytes stand in none (stray bytes), as DetectPageEncoding counts them.
struct Utf8Counts {
    std::size_t MultiByte = 0;
    std::size_t Stray = 0;
};
Utf8Counts CountUtf8(std::string_view bytes);
// The stray bytes themselves, in their order.
std::string StrayUtf8Bytes(std::string_view bytes);

// Whether the bytes are ASCII alone and declare no charset (as
// DetectPageEncoding looks for a declaration): bytes that UTF-8 and
// Windows-1252 read alike, which tell neither.
bool IsUndeclaredAscii(std::string_view bytes);

// The bytes of one of the characters the entity tables know (ä ö ü Ä Ö Ü ß),
// given by its Windows-1252 code, in the encoding; empty where the encoding
// has no such character.
std::string_view CharBytes(unsigned char cp1252, Encoding encoding);

// A page in UTF-16 or UTF-32 as UTF-8 (its byte-order mark as the UTF-8
// one); nothing when its bytes are not valid in that form.
std::optional<std::string> StorageToUtf8(std::string_view bytes, Storage form);
// UTF-8 bytes in that form again; a byte that is not valid UTF-8 becomes
// U+FFFD.
std::string Utf8ToStorage(std::string_view utf8, Storage form);

// A page's bytes as the engine reads them. A page in UTF-16 or UTF-32 is read
// as UTF-8 (StorageToUtf8) up to its last whole code unit; the bytes after it
// (the odd last byte of a UTF-16 page) are kept aside as they stood, to be
// written after the page again. A page whose bytes are not valid in its form
// is read as the bytes it is, in Windows-1252.
struct PageText {
    std::string Text;
    PageEncoding Found; // Form is Bytes where the page is read as its bytes
    std::string Tail;   // the bytes after the last whole code unit
};
PageText ReadPageText(std::string bytes);
// The page's bytes again: text, as the engine reads it, in form, then tail.
std::string PageBytes(std::string_view text, Storage form, std::string_view tail);

// A text in the encoding as UTF-8: bytes that are not valid in it become
// U+FFFD. And back: a character the encoding lacks becomes "&#N;".
std::string TextToUtf8(std::string_view text, Encoding encoding);
std::string TextFromUtf8(std::string_view utf8, Encoding encoding);

// code (a scalar value, at most U+10FFFF) appended to out in UTF-8.
void AppendUtf8(std::string& out, char32_t code);
// text, code points, in UTF-8.
std::string Utf8(std::u32string_view text);

inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

} // namespace ravelto
