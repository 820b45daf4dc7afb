/*
 * Reads a translation file into pairs of source and translated text, each with a line number. For
 * PO files the raw bytes are scanned for msgid lines while the gettext library parses the same
 * path, and the two results are matched by counting entries in file order. Header fields give the
 * language, the tag mask and the charset, and the texts go through a converter built from that
 * charset. XLIFF files are parsed elsewhere, and only their units with a non-empty target are
 * copied.
 */
#include "checks/Pairs.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "exchange/PoLibrary.h"
#include "exchange/Xliff.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gettext-po.h>
#include <iconv.h>
#include <memory>
#include <sstream>

namespace ravelto {

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ThrowCannotOpen(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The line of each entry's msgid keyword, in order, outside comments (and
// so outside obsolete entries) and strings.
std::vector<std::size_t> EntryLines(std::string_view bytes) {
    std::vector<std::size_t> lines;
    std::size_t line = 1;
    bool quoted = false, comment = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            ++line;
            // A string or comment ends with its line, so an unclosed quote cannot hide the entries
            // after it.
            quoted = comment = false;
        } else if (comment) {
            continue;
        } else if (!quoted && c == '#') {
            comment = true;
        } else if (c == '"') {
            if (!quoted || bytes[i - 1] != '\\' || (i >= 2 && bytes[i - 2] == '\\'))
                quoted = !quoted;
        } else if (!quoted && c == 'm' && bytes.compare(i, 5, "msgid") == 0 &&
                   (i == 0 || bytes[i - 1] == '\n' || bytes[i - 1] == ' ' ||
                    bytes[i - 1] == '\t') &&
                   i + 5 < bytes.size() &&
                   (bytes[i + 5] == ' ' || bytes[i + 5] == '\t' || bytes[i + 5] == '"')) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A header field's value without blanks around it.
std::string HeaderField(po_file_t file, const char* field) {
    char* header = const_cast<char*>(po_file_domain_header(file, nullptr));
    char* value = header ? po_header_field(header, field) : nullptr;
    std::string text = value ? value : "";
    std::free(value);
    std::free(header);
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// Converts a PO file's texts from its charset into UTF-8.
class ToUtf8 {
public:
    ToUtf8(const std::string& charset, const std::string& path) {
        std::string upper;
        for (const char c : charset)
            upper += static_cast<char>(c >= 'a' && c <= 'z' ? c & ~0x20 : c);
        // These names, and no charset at all, leave cd_ at -1, and the bytes then pass through
        // unchanged. CHARSET is the placeholder of an unfilled PO template.
        if (upper.empty() || upper == "UTF-8" || upper == "UTF8" || upper == "CHARSET" ||
            upper == "ASCII" || upper == "US-ASCII")
            return;
        cd_ = iconv_open("UTF-8", charset.c_str());
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Error(Say("%s: the charset %s of its header is not known", {path, charset}));
    }
    ~ToUtf8() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    ToUtf8(const ToUtf8&) = delete;
    ToUtf8& operator=(const ToUtf8&) = delete;

    std::string operator()(const char* text) const {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return text;
        // Four bytes of room for each input byte also cover the three-byte replacement of a bad
        // byte.
        std::string in(text), out(in.size() * 4 + 4, '\0');
        char* from = in.data();
        char* to = out.data();
        std::size_t left = in.size(), room = out.size();
        // Puts the descriptor back into its initial state, so that nothing carries over from the
        // text before. The call changes cd_ although the operator is const, so one object must not
        // serve two threads at once.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv moves from and to past what it has converted, so after an error from stands at the
        // offending byte. That byte is replaced and the loop goes on behind it.
        while (left > 0 && iconv(cd_, &from, &left, &to, &room) == static_cast<std::size_t>(-1)) {
            if (errno != EILSEQ && errno != EINVAL)
                break;
            // A byte the charset does not have stands as U+FFFD.
            ++from;
            --left;
            if (room >= 3) {
                std::memcpy(to, "\xEF\xBF\xBD", 3);
                to += 3;
                room -= 3;
            }
        }
        out.resize(static_cast<std::size_t>(to - out.data()));
        return out;
    }

private:
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

// "text/plain; charset=ISO-8859-2" gives "ISO-8859-2"; without "charset=" the result is empty and
// ToUtf8 converts nothing.
std::string CharsetOf(po_file_t file) {
    const std::string type = HeaderField(file, "Content-Type");
    const std::size_t at = type.find("charset=");
    if (at == std::string::npos)
        return {};
    std::string charset = type.substr(at + 8);
    return charset.substr(0, charset.find_first_of("; \t"));
}

} // namespace

PairFile ReadPoPairs(const std::string& path, bool takeFuzzy) {
    const std::string bytes = ReadBytes(path);
    const std::vector<std::size_t> lines = EntryLines(bytes);
    const PoFile owner = ReadPoByLibrary(path, Say("%s: not a PO file", {path}));
    const po_file_t file = owner.get();
    const ToUtf8 utf8(CharsetOf(file), path);

    PairFile pairs;
    pairs.Path = path;
    pairs.Language = HeaderField(file, "Language");
    if (const std::string tags = HeaderField(file, "X-Ravelto-Tags"); !tags.empty()) {
        // The whole field must be a number from 0 to 255. "300" or "7x" leaves TagMask unset
        // instead of cutting the value down.
        unsigned value = 0;
        const auto [stop, error] = std::from_chars(tags.data(), tags.data() + tags.size(), value);
        if (error == std::errc() && stop == tags.data() + tags.size() && value <= 255)
            pairs.TagMask = static_cast<std::uint8_t>(value);
    }
    const std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>,
                          void (*)(po_message_iterator_t)>
        it(po_message_iterator(file, nullptr), po_message_iterator_free);
    std::size_t active = 0;
    while (const po_message_t message = po_next_message(it.get())) {
        if (po_message_is_obsolete(message))
            continue;
        const std::size_t line = active < lines.size() ? lines[active] : 0;
        // Counted before the header, fuzzy and untranslated entries are skipped, because
        // EntryLines has a line for those as well. Obsolete entries stand in comments there, so
        // they are passed over before the count.
        ++active;
        const char* msgid = po_message_msgid(message);
        if (!*msgid || (po_message_is_fuzzy(message) && !takeFuzzy))
            continue;
        const char* plural = po_message_msgid_plural(message);
        if (!plural) {
            const char* msgstr = po_message_msgstr(message);
            if (*msgstr)
                pairs.Pairs.push_back({line, utf8(msgid), utf8(msgstr)});
            continue;
        }
        // The library returns null past the last form, which ends the loop. An empty form is left
        // out alone, without ending it: with three forms and msgstr[1] empty, forms 0 and 2 still
        // become pairs.
        for (int n = 0;; ++n) {
            const char* msgstr = po_message_msgstr_plural(message, n);
            if (!msgstr)
                break;
            if (*msgstr)
                pairs.Pairs.push_back({line, utf8(n == 0 ? msgid : plural), utf8(msgstr)});
        }
    }
    return pairs;
}

PairFile ReadXliffPairs(const std::string& path) {
    const ExchangeContent content = ReadXliffFile(path);
    PairFile pairs;
    pairs.Path = path;
    pairs.Language = content.Language;
    pairs.TagMask = content.TagMask;
    for (const ExchangeFilePage& page : content.Pages)
        for (const ExchangeUnit& unit : page.Units)
            if (unit.Target && !unit.Target->empty())
                pairs.Pairs.push_back({unit.Line, unit.Source, *unit.Target});
    return pairs;
}

} // namespace ravelto
