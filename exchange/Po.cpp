#include "exchange/Po.h"

#include "engine/Charset.h"
#include "engine/Encoding.h"
#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"

#include "exchange/Holdable.h"
#include "exchange/PoLibrary.h"
#include "exchange/PoWriter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <gettext-po.h>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>

// libgettextpo 0.21 keeps the name of every file it reads (its lexer's copy,
// which nothing frees), and its grammar drops strings of some entries (one
// it cannot parse, a msgctxt). A sanitizer build leaves those to the
// library; every other allocation of it is freed with the file it read or
// wrote. The library has no frame pointers, so only the slow unwinding
// finds these functions in an allocation's stack.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAVELTO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(RAVELTO_ASAN)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgettextpo_lex_start\nleak:libgettextpo_po_gram_parse\n";
}
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace ravelto {

namespace {

// The header field that names a page without texts, which no entry's
// reference would name, so that combine finds the page of its template.
constexpr std::string_view PageWithoutTexts = "X-Ravelto-Page-Without-Texts: ";

template <class Page>
std::string Header(const std::string& language, int tagMask, const std::vector<Page>& pages) {
    // msgfmt --check warns of a PO file whose language is not told.
    std::string header = "Project-Id-Version: \n"
                         "PO-Revision-Date: \n"
                         "Last-Translator: \n"
                         "Language-Team: \n";
    if (!language.empty())
        header += "Language: " + language + "\n";
    header += "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: 8bit\n"
              "X-Generator: Ravelto " RAVELTO_VERSION "\n";
    if (tagMask >= 0)
        header += "X-Ravelto-Tags: " + std::to_string(tagMask) + "\n";
    // The msgids are the texts as a reader sees them (earlier files held the
    // items' own texts).
    header += "X-Ravelto-References: decoded\n";
    // A path with a line break or another control byte cannot stand in a
    // header line; such a page stays unnamed, as it was before.
    for (const Page& page : pages)
        if (page.Items.empty() && !page.Path.empty() &&
            std::none_of(page.Path.begin(), page.Path.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
            header.append(PageWithoutTexts).append(page.Path).append("\n");
    return header;
}

// The encoding the header's Content-Type names (msgconv may have changed
// it); UTF-8 when it names none.
Encoding PoEncoding(po_file_t file, const std::string& path) {
    // Both strings are the caller's to free.
    char* header = const_cast<char*>(po_file_domain_header(file, nullptr));
    char* type = header ? po_header_field(header, "Content-Type") : nullptr;
    std::string label = type ? type : "";
    std::free(type);
    std::free(header);
    const std::size_t at = label.find("charset=");
    if (at == std::string::npos)
        return Encoding::Utf8;
    label = label.substr(at + 8);
    label = label.substr(0, label.find_first_of("; \t"));
    if (label.empty() || label == "CHARSET")
        return Encoding::Utf8;
    const std::optional<std::string> name = EncodingNameOf(label);
    if (name == "utf-8")
        return Encoding::Utf8;
    if (name == "windows-1252")
        return Encoding::Windows1252;
    if (name)
        if (const Charset* charset = CharsetNamed(*name))
            return Encoding::Of(*charset);
    throw Error(Say("%s: the charset %s of its header is not known", {path, label}));
}

std::string Quote(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A field of the header, without the blanks around it; empty when it is
// not there.
std::string HeaderField(po_file_t file, const char* field) {
    // Both strings are the caller's to free.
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

// A PO file read as the library's lexer reads it, for what the library
// does not tell: the line of each active entry (its msgid keyword), in
// order, and a NUL, as a byte or as an escape ("\0", "\x00") in a string,
// which would cut its string there and is refused with the line. Comments,
// obsolete entries (#~) among them, are skipped. A file of several domains
// gives no lines: the entries read are those of the default domain alone.
std::vector<std::size_t> ScanPo(std::string_view bytes, const std::string& path) {
    std::vector<std::size_t> entries;
    bool domains = false;
    std::size_t line = 1;
    bool quoted = false;
    bool comment = false;
    const auto keyword = [&](std::size_t i, std::string_view word) {
        const std::size_t end = i + word.size();
        return bytes.substr(i, word.size()) == word &&
               (i == 0 || bytes[i - 1] == ' ' || bytes[i - 1] == '\t' || bytes[i - 1] == '\n' ||
                bytes[i - 1] == '\r' || bytes[i - 1] == '"') &&
               (end == bytes.size() || bytes[end] == ' ' || bytes[end] == '\t' ||
                bytes[end] == '"' || bytes[end] == '\n' || bytes[end] == '\r');
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0')
            throw Error(
                Say("%s:%d: a NUL byte, which no text can hold", {path, std::to_string(line)}));
        if (c == '\n') {
            ++line;
            quoted = comment = false;
        } else if (comment) {
            continue;
        } else if (!quoted && c == '#') {
            comment = true;
        } else if (!quoted && c == 'm' && keyword(i, "msgid")) {
            entries.push_back(line);
        } else if (!quoted && c == 'd' && keyword(i, "domain")) {
            domains = true;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\' && i + 1 < bytes.size()) {
            // The library reads up to three octal digits, or "x" and every
            // hex digit that follows, and keeps the value's low byte.
            const std::size_t start = i;
            const auto digit = [&](bool hex) {
                return i + 1 < bytes.size() &&
                       (hex ? std::isxdigit(static_cast<unsigned char>(bytes[i + 1])) != 0
                            : bytes[i + 1] >= '0' && bytes[i + 1] <= '7');
            };
            bool number = false;
            unsigned value = 0;
            if (digit(false)) {
                number = true;
                for (int n = 0; n < 3 && digit(false); ++n)
                    value = value * 8 + static_cast<unsigned>(bytes[++i] - '0');
            } else if (bytes[i + 1] == 'x') {
                ++i;
                while (digit(true)) {
                    number = true;
                    const char d =
                        static_cast<char>(std::tolower(static_cast<unsigned char>(bytes[++i])));
                    value =
                        (value * 16 + static_cast<unsigned>(d <= '9' ? d - '0' : d - 'a' + 10)) &
                        0xFF;
                }
            } else if (bytes[i + 1] != '\n') {
                ++i;
            }
            if (number && (value & 0xFF) == 0)
                throw Error(Say(
                    "%s:%d: the escape \"%s\" stands for NUL, which no text can hold",
                    {path, std::to_string(line), std::string(bytes.substr(start, i + 1 - start))}));
        }
    }
    if (domains)
        entries.clear();
    return entries;
}

} // namespace

bool WritePoFile(const std::vector<ExchangePage>& pages, const std::string& language,
                 const std::string& path, int tagMask) {
    return WritePoPages(pages, Header(language, tagMask, pages), path);
}

bool WritePoFile(const std::vector<ExchangeTexts>& pages, const std::string& language,
                 const std::string& path, int tagMask, std::size_t workers) {
    return WritePoTexts(pages, Header(language, tagMask, pages), path, workers);
}

std::unique_ptr<PoPieces> PoFilePieces(const std::vector<ExchangeTexts>& pages,
                                       const std::string& language, int tagMask,
                                       std::size_t workers) {
    return std::make_unique<PoPieces>(pages, Header(language, tagMask, pages), workers);
}

bool WritePoFileByLibrary(const std::vector<ExchangePage>& pages, const std::string& language,
                          const std::string& path, int tagMask) {
    const po_file_t file = po_file_create();
    const po_message_iterator_t at = po_message_iterator(file, nullptr);
    const po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, Header(language, tagMask, pages).c_str());
    po_message_insert(at, header);

    struct Entry {
        po_message_t Message;
        bool Image = false;
        bool Content = false;
    };
    std::unordered_map<std::string, Entry> entries;
    for (const ExchangePage& page : pages) {
        for (const ExchangeItem& item : page.Items) {
            auto [it, isNew] = entries.try_emplace(item.Source, Entry{nullptr});
            Entry& entry = it->second;
            if (isNew) {
                entry.Message = po_message_create();
                po_message_set_msgid(entry.Message, item.Source.c_str());
                po_message_set_msgstr(entry.Message, "");
                po_message_insert(at, entry.Message);
            }
            po_message_add_filepos(entry.Message, page.Path.c_str(), item.Number);
            if ((item.IsImage && !entry.Image) || (item.IsContent && !entry.Content)) {
                entry.Image = entry.Image || item.IsImage;
                entry.Content = entry.Content || item.IsContent;
                std::string comments;
                if (entry.Image)
                    comments += "alt text\n";
                if (entry.Content)
                    comments += "meta content\n";
                po_message_set_extracted_comments(entry.Message, comments.c_str());
            }
        }
    }
    po_message_iterator_free(at);
    const bool written = WritePoByLibrary(file, path);
    po_file_free(file);
    return written;
}

ExchangeContent ReadPoFile(const std::string& path, bool takeFuzzy) {
    const std::string bytes = ReadFileBytes(path); // a missing file is told as every other one
    const std::vector<std::size_t> lines = ScanPo(bytes, path);
    const PoFile owner = ReadPoByLibrary(path, Say("%s: not a PO file", {path}));
    const po_file_t file = owner.get();
    const Encoding encoding = PoEncoding(file, path);
    // A file that names no charset is taken as UTF-8, which its texts must be.
    const auto utf8 = [&](const char* text, const std::string& entry) {
        if (encoding != Encoding::Utf8)
            return TextToUtf8(text, encoding);
        if (!IsUtf8(text))
            throw Error(Say("%s: %s is not UTF-8, and the header names no other charset",
                            {entry, Quote(text)}));
        return std::string(text);
    };

    ExchangeContent content;
    content.FilePath = path;
    content.ByText = true;
    content.Language = HeaderField(file, "Language");
    content.ReaderTexts = HeaderField(file, "X-Ravelto-References") == "decoded";
    if (const std::string tags = HeaderField(file, "X-Ravelto-Tags"); !tags.empty()) {
        unsigned value = 0;
        const char* end = tags.data() + tags.size();
        const auto [stop, error] = std::from_chars(tags.data(), end, value);
        if (error != std::errc() || stop != end || value > 255)
            throw Error(Say("%s: the X-Ravelto-Tags %s of its header is no kinds of text (0 to "
                            "255)",
                            {path, Quote(tags)}));
        content.TagMask = static_cast<std::uint8_t>(value);
    }
    // The entry that first translated each text, and the one that names each
    // place, so that two entries that disagree are both named.
    struct Entry {
        std::string Name;
        std::optional<std::string> Target;
        const std::string* Source = nullptr;
    };
    std::unordered_map<std::string, Entry> firstOfText;
    std::unordered_map<std::string, Entry> ofPlace;
    std::unordered_map<std::string, std::size_t> pageAt;
    std::size_t active = 0;
    const std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>,
                          void (*)(po_message_iterator_t)>
        it(po_message_iterator(file, nullptr), po_message_iterator_free);
    while (const po_message_t message = po_next_message(it.get())) {
        if (po_message_is_obsolete(message))
            continue;
        const std::size_t line = active < lines.size() ? lines[active] : 0;
        ++active;
        const std::string where = line ? path + ":" + std::to_string(line) : path;
        const std::string source = utf8(po_message_msgid(message), where);
        if (source.empty())
            continue;
        const char* context = po_message_msgctxt(message);
        // "t.po:12" and its context, as messages name an entry.
        const std::string name =
            where + (context ? " (msgctxt " + Quote(utf8(context, where)) + ")" : "");
        std::optional<std::string> target;
        const std::string msgstr = utf8(po_message_msgstr(message), name);
        if (const std::optional<std::string> what = UnholdableIn(msgstr))
            throw Error(Say("%s: the msgstr of %s holds %s", {name, Quote(source), *what}));
        if (!msgstr.empty() && (takeFuzzy || !po_message_is_fuzzy(message)))
            target = msgstr;
        const auto [first, isNew] = firstOfText.try_emplace(source, Entry{name, target});
        if (isNew)
            content.Texts[source] = target;
        else if (first->second.Target != target)
            content.TranslatedTwice.try_emplace(source,
                                                Say("%s and %s", {first->second.Name, name}));
        for (int i = 0;; ++i) {
            const po_filepos_t place = po_message_filepos(message, i);
            if (!place)
                break;
            const std::string page = po_filepos_file(place);
            if (page.empty())
                throw Error(Say("%s: a reference of %s names no page", {name, Quote(source)}));
            std::size_t number = po_filepos_start_line(place);
            if (number == static_cast<std::size_t>(-1))
                number = 0;
            const auto [named, isFirst] = ofPlace.try_emplace(page + ':' + std::to_string(number),
                                                              Entry{name, target, &first->first});
            if (!isFirst && (*named->second.Source != source || named->second.Target != target))
                throw Error(Say("%s: %s:%d is named by this entry and by %s, which give it other "
                                "texts",
                                {name, page, std::to_string(number), named->second.Name}));
            auto [at, isNewPage] = pageAt.try_emplace(page, content.Pages.size());
            if (isNewPage)
                content.Pages.push_back({page, {}});
            content.Pages[at->second].Units.push_back({number, source, target, 0});
        }
    }
    // The pages without texts come after those the entries name.
    const std::unique_ptr<char, void (*)(void*)> header(
        const_cast<char*>(po_file_domain_header(file, nullptr)), std::free);
    for (std::string_view rest = header ? header.get() : ""; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.starts_with(PageWithoutTexts))
            continue;
        const std::string page =
            utf8(std::string(line.substr(PageWithoutTexts.size())).c_str(), path);
        if (!page.empty() && pageAt.try_emplace(page, content.Pages.size()).second)
            content.Pages.push_back({page, {}});
    }
    return content;
}

} // namespace ravelto
