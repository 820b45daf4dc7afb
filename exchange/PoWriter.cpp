#include "exchange/PoWriter.h"

#include "engine/Output.h"
#include "exchange/Holdable.h"

#include <cerrno>
#include <fcntl.h>
#include <unilbrk.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace ravelto {

namespace {

constexpr std::size_t PageWidth = 79;

// The escape of a byte the writer spells with a backslash; 0 for one it
// copies as it is (control bytes without a C escape among them).
char EscapeOf(char c) {
    switch (c) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    case '\v':
        return 'v';
    case '\\':
        return '\\';
    case '"':
        return '"';
    default:
        return 0;
    }
}

// Lays out a keyword and its string: one line where it fits and holds no
// line break, else an empty first line and then a line per piece that ends
// in "\n", each broken where the Unicode line breaking finds room.
class StringLayout {
public:
    void Write(Output& out, std::string_view prefix, std::string_view name,
               std::string_view value) {
        // Subsequent lines start after the prefix and the opening quote;
        // the closing quote takes the last column.
        const int afterBreak = static_cast<int>(prefix.size()) + 1;
        const int width = static_cast<int>(PageWidth) - 1 - afterBreak;
        bool firstLine = true;
        std::size_t at = 0;
        do {
            std::size_t end = value.find('\n', at);
            end = end == std::string_view::npos ? value.size() : end + 1;
            const std::string_view piece = value.substr(at, end - at);
            const bool more = end < value.size();
            Escape(piece);
            const int startFirst = static_cast<int>(prefix.size() + name.size()) + 2 - afterBreak;
            const int startNext = static_cast<int>(prefix.size()) + 1 - afterBreak;
            bool breaks = false;
            if (!portion_.empty()) {
                breaks = Break(firstLine ? startFirst : startNext, width);
                if (firstLine && (more || startFirst > width || breaks)) {
                    out.Append(prefix);
                    out.Append(name);
                    out.Append(" \"\"\n");
                    firstLine = false;
                    breaks = Break(startNext, width);
                }
            }
            out.Append(prefix);
            if (firstLine) {
                out.Append(name);
                out.Append(' ');
                firstLine = false;
            }
            out.Append('"');
            if (!breaks) {
                out.Append(portion_);
            } else {
                std::size_t from = 0;
                for (std::size_t i = 0; i < portion_.size(); ++i) {
                    if (breaks_[i] != UC_BREAK_POSSIBLE)
                        continue;
                    out.Append(std::string_view(portion_).substr(from, i - from));
                    out.Append("\"\n");
                    out.Append(prefix);
                    out.Append('"');
                    from = i;
                }
                out.Append(std::string_view(portion_).substr(from));
            }
            out.Append("\"\n");
            at = end;
        } while (at < value.size());
    }

private:
    // The piece as the file spells it, and where no break may fall: inside
    // an escape, inside a character, before the "\n" that ends it.
    void Escape(std::string_view piece) {
        portion_.clear();
        overrides_.clear();
        plain_ = true;
        for (const char c : piece) {
            if (const char e = EscapeOf(c)) {
                portion_ += '\\';
                portion_ += e;
                overrides_ += static_cast<char>(UC_BREAK_UNDEFINED);
                overrides_ += static_cast<char>(UC_BREAK_PROHIBITED);
                continue;
            }
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x7F)
                plain_ = false;
            portion_ += c;
            overrides_ +=
                static_cast<char>((byte & 0xC0) == 0x80 ? UC_BREAK_PROHIBITED : UC_BREAK_UNDEFINED);
        }
        if (!piece.empty() && piece.back() == '\n')
            overrides_[portion_.size() - 2] = static_cast<char>(UC_BREAK_PROHIBITED);
    }

    // Whether the portion breaks somewhere when it starts at column start;
    // where, in breaks_. Printable ASCII that fits needs no line breaking.
    bool Break(int start, int width) {
        if (plain_ && start + static_cast<int>(portion_.size()) <= width)
            return false;
        breaks_.resize(portion_.size());
        u8_width_linebreaks(reinterpret_cast<const uint8_t*>(portion_.data()), portion_.size(),
                            width, start, 0, overrides_.data(), "UTF-8", breaks_.data());
        for (const char b : breaks_)
            if (b == UC_BREAK_POSSIBLE)
                return true;
        return false;
    }

    std::string portion_;
    std::string overrides_;
    std::string breaks_;
    bool plain_ = true;
};

void WriteReferences(Output& out, const std::vector<PoReference>& references) {
    if (references.empty())
        return;
    out.Append("#:");
    std::size_t column = 2;
    for (const PoReference& reference : references) {
        std::string_view file = reference.File;
        while (file.size() >= 2 && file[0] == '.' && file[1] == '/')
            file.remove_prefix(2);
        char digits[24];
        digits[0] = ':';
        const char* stop =
            std::to_chars(digits + 1, digits + sizeof digits, static_cast<long>(reference.Line))
                .ptr;
        const std::string_view line(digits, static_cast<std::size_t>(stop - digits));
        const std::size_t width = file.size() + line.size() + 1;
        if (column > 2 && column + width > PageWidth) {
            out.Append("\n#:");
            column = 2;
        }
        out.Append(' ');
        out.Append(file);
        out.Append(line);
        column += width;
    }
    out.Append('\n');
}

void WriteEntry(Output& out, const PoEntry& entry, StringLayout& layout) {
    for (const std::string& comment : entry.Comments) {
        std::string_view rest = comment;
        for (;;) {
            out.Append('#');
            if (!rest.empty())
                out.Append(' ');
            const std::size_t newline = rest.find('\n');
            out.Append(rest.substr(0, newline));
            out.Append('\n');
            if (newline == std::string_view::npos)
                break;
            rest.remove_prefix(newline + 1);
        }
    }
    for (const std::string& comment : entry.Extracted) {
        out.Append("#.");
        if (!comment.empty())
            out.Append(' ');
        out.Append(comment);
        out.Append('\n');
    }
    WriteReferences(out, entry.References);
    if (entry.Fuzzy && !entry.Msgstr.empty())
        out.Append("#, fuzzy\n");
    if (entry.PreviousMsgid)
        layout.Write(out, "#| ", "msgid", *entry.PreviousMsgid);
    layout.Write(out, "", "msgid", entry.Msgid);
    layout.Write(out, "", "msgstr", entry.Msgstr);
}

// Bytes to a file opened by its name, every write checked.
class FileOutput final : public Output {
public:
    explicit FileOutput(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}
    ~FileOutput() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Writes what is left and closes the file; whether all of it is there.
    bool Close() {
        Drain();
        const int fd = fd_;
        fd_ = -1;
        return ok_ && fd >= 0 && ::close(fd) == 0;
    }

protected:
    void Put(std::string_view bytes) override {
        while (ok_ && fd_ >= 0 && !bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok_ = false;
                break;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    bool ok_ = true;
};

} // namespace

bool WritePoEntries(const std::vector<PoEntry>& entries, Output& out) {
    for (const PoEntry& entry : entries) {
        bool utf8 = IsUtf8(entry.Msgid) && IsUtf8(entry.Msgstr) &&
                    (!entry.PreviousMsgid || IsUtf8(*entry.PreviousMsgid));
        for (const std::string& comment : entry.Comments)
            utf8 = utf8 && IsUtf8(comment);
        if (!utf8)
            return false;
    }
    StringLayout layout;
    bool first = true;
    for (const PoEntry& entry : entries) {
        if (!first)
            out.Append('\n');
        first = false;
        WriteEntry(out, entry, layout);
    }
    return true;
}

bool WritePoPages(const std::vector<ExchangePage>& pages, const std::string& header,
                  const std::string& path) {
    std::vector<PoEntry> entries(1);
    entries[0].Msgstr = header;
    struct Kinds {
        bool Image = false;
        bool Content = false;
    };
    std::vector<Kinds> kinds(1);
    std::unordered_map<std::string_view, std::size_t> entryOf;
    // A page named twice could give an entry the same reference twice,
    // which the file names once.
    std::unordered_set<std::string_view> paths;
    for (const ExchangePage& page : pages) {
        const bool again = !paths.insert(page.Path).second;
        for (const ExchangeItem& item : page.Items) {
            const auto [it, isNew] = entryOf.try_emplace(item.Source, entries.size());
            if (isNew) {
                entries.emplace_back();
                entries.back().Msgid = item.Source;
                kinds.emplace_back();
            }
            PoEntry& entry = entries[it->second];
            const PoReference reference{page.Path, item.Number};
            bool known = false;
            if (again)
                for (const PoReference& earlier : entry.References)
                    known =
                        known || (earlier.File == reference.File && earlier.Line == reference.Line);
            if (!known)
                entry.References.push_back(reference);
            Kinds& kind = kinds[it->second];
            kind.Image = kind.Image || item.IsImage;
            kind.Content = kind.Content || item.IsContent;
        }
    }
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (kinds[i].Image)
            entries[i].Extracted.emplace_back("alt text");
        if (kinds[i].Content)
            entries[i].Extracted.emplace_back("meta content");
    }
    FileOutput out(path);
    const bool written = WritePoEntries(entries, out);
    return out.Close() && written;
}

} // namespace ravelto
