#pragma once
// The two encodings a document can have. Everything that is not UTF-8 is read
// and written as Windows-1252 bytes; a UTF-8 document has its entities decoded
// to and encoded from the UTF-8 bytes of the same characters.
#include <string>
#include <string_view>
#include <vector>

namespace ravelto {

enum class Encoding { Windows1252, Utf8 };

// A file is UTF-8 when its bytes are valid UTF-8 and it starts with the UTF-8
// byte-order mark, holds a multi-byte sequence, or declares charset=utf-8 in
// any letter case.
Encoding DetectEncoding(std::string_view bytes);
// The same for a page put together from pieces (a template and the lines of
// its texts): UTF-8 when the first piece is, or when every piece is valid
// UTF-8 and one of them holds a multi-byte sequence or declares UTF-8.
Encoding DetectEncoding(std::string_view first, const std::vector<std::string>& rest);

// The bytes of one of the characters the entity tables know (ä ö ü Ä Ö Ü ß),
// given by its Windows-1252 code, in the document's encoding.
std::string_view CharBytes(unsigned char cp1252, Encoding encoding);

inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

} // namespace ravelto
