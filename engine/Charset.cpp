/*
 * Finds the encoding that a declared label names and converts bytes to and from UTF-8 through
 * iconv. EncodingNameOf turns a label into a table name, and CharsetNamed turns that name into a
 * Charset whose IconvName the two conversion functions accept. Both conversions run the same loop:
 * Converter::Run goes on to the end of the input or to a stop, and at a stop the caller either
 * gives up or writes a substitute and steps over the input there. Each conversion opens its own
 * iconv descriptor; the state shared between calls is the map of Charsets inside CharsetNamed,
 * guarded by a mutex.
 */
#include "engine/Charset.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>

namespace ravelto {

namespace {

// One row of the table, made of pointers to string literals. Name identifies a row, IconvName does
// not: "iso-8859-8" and "iso-8859-8-i" both convert as ISO-8859-8.
struct Named {
    const char* Name;
    const char* IconvName; // nullptr: not converted by iconv (UTF-8, Windows-1252, UTF-16)
    // The labels must be in lower case with single blanks between them, because EncodingNameOf
    // lowers the wanted label and compares it byte for byte.
    const char* Labels;    // blank-separated
};

// The encodings of the Encoding Standard that a page may declare, with their
// labels. ISO-2022-JP (not ASCII-compatible), "replacement" and
// "x-user-defined" are left out: a page declaring them is read as if it
// declared nothing.
constexpr Named Encodings[] = {
    {"utf-8", nullptr, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"windows-1252", nullptr,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"utf-16be", nullptr, "unicodefffe utf-16be"},
    {"utf-16le", nullptr, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"ibm866", "IBM866", "866 cp866 csibm866 ibm866"},
    {"iso-8859-2", "ISO-8859-2",
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"iso-8859-3", "ISO-8859-3",
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"iso-8859-4", "ISO-8859-4",
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"iso-8859-5", "ISO-8859-5",
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
     "iso_8859-5:1988"},
    {"iso-8859-6", "ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
     "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"iso-8859-7", "ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
     "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"iso-8859-8", "ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
     "iso_8859-8 iso_8859-8:1988 visual"},
    {"iso-8859-8-i", "ISO-8859-8", "csiso88598i iso-8859-8-i logical"},
    {"iso-8859-10", "ISO-8859-10",
     "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"iso-8859-13", "ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"iso-8859-14", "ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"iso-8859-15", "ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"iso-8859-16", "ISO-8859-16", "iso-8859-16"},
    {"koi8-r", "KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"koi8-u", "KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", "MACINTOSH", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "CP874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "CP1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "CP1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1253", "CP1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", "CP1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
     "latin5 windows-1254 x-cp1254"},
    {"windows-1255", "CP1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "CP1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "CP1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "CP1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "MAC-CYRILLIC", "x-mac-cyrillic x-mac-ukrainian"},
    {"gbk", "GBK",
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "GB18030", "gb18030"},
    {"big5", "BIG5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"euc-jp", "EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"shift_jis", "CP932", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"euc-kr", "CP949",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949"},
};

// Changes ASCII letters alone, whatever the locale; bytes from 0x80 up pass through unchanged.
std::string Lowered(std::string_view text) {
    std::string lowered;
    for (const char c : text)
        lowered += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lowered;
}

// The result is a view into text, so it lives no longer than the bytes text looks at. " UTF-8\n"
// gives "UTF-8"; a text of blanks alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Compares exactly, without lowering or looking at labels: "koi8-r" is found, its label "koi8" is
// not. Callers pass a name that EncodingNameOf returned.
const Named* Find(std::string_view name) {
    for (const Named& named : Encodings)
        if (name == named.Name)
            return &named;
    return nullptr;
}

// One iconv conversion, closed with the object.
class Converter {
public:
    // iconv_open takes the target first and the source second. A failure does not throw, so Ok()
    // has to be asked before Run or Flush is called.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        // A failed open leaves (iconv_t)-1, which is no descriptor and must not be closed.
        if (Ok())
            iconv_close(cd_);
    }
    // A copy would hold the same descriptor and close it a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of in as it can into out; returns errno of the stop
    // (0 when all of in was converted) and leaves in at the stop.
    int Run(std::string_view& in, std::string& out) {
        char buffer[4096];
        while (!in.empty()) {
            // iconv's parameter is a pointer to non-const char, though it does not write to the
            // input bytes.
            char* inPtr = const_cast<char*>(in.data());
            std::size_t inLeft = in.size();
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t done = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            // errno is read before anything else runs, since the append below may allocate and
            // change it.
            const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            // What was converted before a stop is already in out, so in now begins at the byte
            // that caused it. With "ab\xFFcd" read as UTF-8, out gains "ab" and in is left as
            // "\xFFcd".
            in.remove_prefix(in.size() - inLeft);
            // E2BIG means that the 4096-byte buffer is full: it has just been emptied into out, so
            // the loop goes on. Other errors, an invalid sequence or one cut off at the end of in,
            // go to the caller.
            if (error != 0 && error != E2BIG)
                return error;
        }
        return 0;
    }

    // Writes what the conversion still holds back: Windows-1258's converter
    // keeps a letter until it knows that no combining mark follows.
    void Flush(std::string& out) {
        char buffer[64];
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // A call without input makes iconv write what it holds and return to its initial state, so
        // Run can be called again afterwards.
        iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    }

private:
    iconv_t cd_;
};

// The length of the UTF-8 sequence that starts with lead (1 for anything else).
std::size_t Utf8Length(unsigned char lead) {
    // Judges by the lead byte alone: a continuation byte (0x80 to 0xBF) counts as 1, and the bytes
    // that follow are not looked at. Callers limit the result to the bytes they have.
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The code point of the UTF-8 sequence at the start of text.
unsigned CodePoint(std::string_view text) {
    // text must not be empty, as its first byte is read unchecked.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = std::min(Utf8Length(lead), text.size());
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For E2 82 AC the lead gives 2, the next byte makes it 0x82 and the last 0x20AC.
    unsigned code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return code;
}

} // namespace

std::optional<std::string> EncodingNameOf(std::string_view label) {
    const std::string wanted = Lowered(Trimmed(label));
    if (wanted.empty())
        return std::nullopt;
    for (const Named& named : Encodings) {
        std::string_view labels = named.Labels;
        while (!labels.empty()) {
            const std::size_t blank = labels.find(' ');
            // Whole labels are compared, so "latin1" is not found inside "csisolatin1". For the
            // last label blank is npos, and substr then takes the rest.
            if (labels.substr(0, blank) == wanted)
                return std::string(named.Name);
            // npos + 1 would wrap to 0, remove nothing and keep the loop on the last label for
            // ever.
            labels.remove_prefix(blank == std::string_view::npos ? labels.size() : blank + 1);
        }
    }
    return std::nullopt;
}

const Charset* CharsetNamed(std::string_view name) {
    const Named* named = Find(name);
    if (!named || !named->IconvName)
        return nullptr;
    static std::mutex lock;
    // The map owns each Charset through a unique_ptr and nothing is erased from it, so a pointer
    // handed out stays valid as the map grows. std::less<> lets find take the string_view without
    // building a string.
    static std::map<std::string, std::unique_ptr<Charset>, std::less<>> made;
    // Held until the new Charset is in the map, so two threads asking for one name at once get the
    // same object. The conversions called below do not take this lock.
    const std::lock_guard<std::mutex> guard(lock);
    if (const auto found = made.find(name); found != made.end())
        return found->second.get();
    // A trial opening. A failure is not recorded, so a later call for the same name tries again.
    if (!Converter("UTF-8", named->IconvName).Ok())
        return nullptr;
    auto charset = std::make_unique<Charset>();
    charset->Name = named->Name;
    charset->IconvName = named->IconvName;
    const char* const letters[7] = {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\x84",
                                    "\xC3\x96", "\xC3\x9C", "\xC3\x9F"};
    // The order of the letters must match Codes in CharBytes (engine/Encoding.cpp), which uses the
    // same index. References are off so that a missing letter fails and is stored as empty, not as
    // "&#228;".
    for (std::size_t k = 0; k < 7; ++k)
        charset->Letters[k] = ConvertFromUtf8(letters[k], named->IconvName, false).value_or("");
    return made.emplace(std::string(name), std::move(charset)).first->second.get();
}

bool WellFormedUtf8(std::string_view bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    while (at < end) {
        // Eight ASCII bytes at a time where they come in runs.
        if (end - at >= 8) {
            std::uint64_t word;
            // memcpy reads the word at an address that need not be aligned. The mask tests the top
            // bit of each byte, so the byte order of the machine does not matter.
            std::memcpy(&word, at, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The lead byte tells the length and the range of the second byte
        // that keeps the form shortest, below the surrogates and U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Example: ED A0 80 would be the surrogate U+D800 and is refused because A0 lies above
            // 9F. E0 80 80 is refused because 80 lies below A0; it would spell U+0000 in three
            // bytes.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Continuation bytes without a lead, C0 and C1 (which could begin overlong forms
            // only), and F5 and above.
            return false;
        }
        // The length is tested first, so at[1] and the bytes after it are read only when they
        // exist.
        if (static_cast<std::size_t>(end - at) < length || at[1] < low || at[1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((at[k] & 0xC0) != 0x80)
                return false;
        at += length;
    }
    return true;
}

std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* iconvName,
                                         bool replace) {
    // Most pages are UTF-8 already: opening a conversion for each text would
    // cost more than the text.
    if (std::strcmp(iconvName, "UTF-8") == 0 && WellFormedUtf8(bytes))
        return std::string(bytes);
    // Ill-formed UTF-8 comes here too and is converted from UTF-8 to UTF-8, which finds its bad
    // bytes.
    Converter converter("UTF-8", iconvName);
    if (!converter.Ok())
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    // Each round steps over at least one byte, so the loop ends. "a\xFF\xFEb" read as UTF-8 gives
    // "a", two U+FFFD and "b".
    while (converter.Run(bytes, out) != 0) {
        if (!replace)
            return std::nullopt;
        // A letter still held back belongs before the replacement character, so it is written
        // first.
        converter.Flush(out);
        out += "\xEF\xBF\xBD"; // U+FFFD for the byte that is not valid here
        bytes.remove_prefix(1);
    }
    converter.Flush(out);
    return out;
}

std::optional<std::string> ConvertFromUtf8(std::string_view utf8, const char* iconvName,
                                           bool references) {
    Converter converter(iconvName, "UTF-8");
    if (!converter.Ok())
        return std::nullopt;
    std::string out;
    out.reserve(utf8.size());
    while (converter.Run(utf8, out) != 0) {
        if (!references)
            return std::nullopt;
        // The whole character is stepped over, since the continuation bytes left behind would each
        // cause a stop of their own. The limit covers a sequence cut off at the end.
        const std::size_t length =
            std::min(Utf8Length(static_cast<unsigned char>(utf8[0])), utf8.size());
        converter.Flush(out);
        // The number is the code point in decimal: the euro sign going into ISO-8859-2, which
        // lacks it, becomes "&#8364;".
        out += "&#" + std::to_string(CodePoint(utf8)) + ";";
        utf8.remove_prefix(length);
    }
    converter.Flush(out);
    return out;
}

} // namespace ravelto
