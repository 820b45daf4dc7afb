/*
 * Reads a text file into lines, then hands those lines out as bytes fit for a given page. Reading
 * settles the encoding once: a byte-order mark wins over the caller's label, and with neither the
 * bytes stay undecoded, with a note of whether they are valid UTF-8. LinesIn later encodes decoded
 * lines for the page, or checks that undecoded ones already fit it. Reading knows nothing of the
 * page, so one TextFile can serve pages in different encodings.
 */
#include "exchange/TextFile.h"

#include "engine/Charset.h"
#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"

#include <optional>
#include <stdexcept>

namespace ravelto {

namespace {

struct Mark {
    std::string_view Bytes;
    const char* IconvName;
};

// Byte-order marks, the longer first.
constexpr Mark Marks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE"},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE"},
    {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

// The name iconv knows a label's encoding by.
std::string IconvNameOfLabel(std::string_view label) {
    const std::optional<std::string> name = EncodingNameOf(label);
    if (!name)
        throw std::invalid_argument(Say("unknown encoding %s", {std::string(label)}));
    if (*name == "utf-8")
        return "UTF-8";
    if (*name == "windows-1252")
        return "CP1252";
    if (*name == "utf-16le")
        return "UTF-16LE";
    if (*name == "utf-16be")
        return "UTF-16BE";
    if (const Charset* charset = CharsetNamed(*name))
        return charset->IconvName;
    throw std::invalid_argument(Say("unknown encoding %s", {std::string(label)}));
}

// Text ends at its first NUL; without one, find gives npos and substr keeps everything.
std::vector<std::string> LinesOf(std::string_view text) {
    return SplitLines(text.substr(0, text.find('\0')));
}

} // namespace

TextFile ReadTextFile(const std::string& path, std::string_view encodingLabel) {
    const std::string bytes = ReadFileBytes(path);
    std::string_view text(bytes);
    std::string iconvName;
    // The first match wins, so order matters: FF FE 00 00 also begins with the UTF-16LE mark FF
    // FE, and taken as that it would leave a leading NUL, which empties the text.
    for (const Mark& mark : Marks) {
        if (text.starts_with(mark.Bytes)) {
            iconvName = mark.IconvName;
            text.remove_prefix(mark.Bytes.size());
            break;
        }
    }
    if (iconvName.empty() && !encodingLabel.empty())
        iconvName = IconvNameOfLabel(encodingLabel);
    TextFile file;
    file.Path = path;
    if (iconvName.empty()) {
        text = text.substr(0, text.find('\0'));
        file.Lines = LinesOf(text);
        file.Utf8 = ConvertToUtf8(text, "UTF-8", false).has_value();
        return file;
    }
    // Converted before the cut at NUL, since UTF-16 and UTF-32 hold zero bytes inside ordinary
    // characters.
    const std::optional<std::string> utf8 = ConvertToUtf8(text, iconvName.c_str(), false);
    if (!utf8)
        ThrowNotEncodedIn(path, iconvName);
    file.Lines = LinesOf(*utf8);
    file.Decoded = true;
    return file;
}

namespace {

// Whether the stray bytes of lines are the page's own (see PageStrays).
bool StraysOfPage(const std::vector<std::string>& lines, const PageStrays& strays) {
    if (strays.Texts) {
        if (strays.Texts->size() != lines.size())
            return false;
        // Line k is held against text k: each stray byte value must occur there too, but how often
        // and in what order is not compared.
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string own = StrayUtf8Bytes((*strays.Texts)[k]);
            for (const char c : StrayUtf8Bytes(lines[k]))
                if (own.find(c) == std::string::npos)
                    return false;
        }
        return true;
    }
    if (strays.Template.empty())
        return false;
    // Template and lines are counted together, and a tie refuses: 3 multi-byte against 1 + 1 stray
    // passes, against 1 + 2 it fails.
    Utf8Counts counts = CountUtf8(strays.Template);
    for (const std::string& line : lines) {
        const Utf8Counts more = CountUtf8(line);
        counts.MultiByte += more.MultiByte;
        counts.Stray += more.Stray;
    }
    return counts.MultiByte > counts.Stray;
}

} // namespace

std::vector<std::string> LinesIn(const TextFile& file, Encoding page, const PageStrays& strays) {
    if (!file.Decoded) {
        // Bytes taken as they are must be valid in the page's encoding.
        bool valid = file.Utf8 || page == Encoding::Windows1252 ||
                     (page == Encoding::Utf8 && StraysOfPage(file.Lines, strays));
        // A legacy page accepts the bytes if every line converts from its charset; after one
        // failure the rest are not tried.
        if (!valid && page.Which() == Encoding::Kind::Legacy) {
            valid = true;
            for (const std::string& line : file.Lines)
                valid = valid && ConvertToUtf8(line, page.Set()->IconvName.c_str(), false);
        }
        if (!valid)
            ThrowNotEncodedIn(file.Path, page.Name());
        return file.Lines;
    }
    std::vector<std::string> lines;
    lines.reserve(file.Lines.size());
    for (const std::string& line : file.Lines)
        lines.push_back(TextFromUtf8(line, page));
    return lines;
}

} // namespace ravelto
