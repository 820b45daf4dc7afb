#include "exchange/PoWriter.h"

#include "engine/Charset.h"
#include "engine/Output.h"
#include "exchange/Holdable.h"

#include "exchange/Workers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
            if (!view_.empty()) {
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
                out.Append(view_);
            } else {
                std::size_t from = 0;
                for (std::size_t i = 0; i < view_.size(); ++i) {
                    if (breaks_[i] != UC_BREAK_POSSIBLE)
                        continue;
                    out.Append(view_.substr(from, i - from));
                    out.Append("\"\n");
                    out.Append(prefix);
                    out.Append('"');
                    from = i;
                }
                out.Append(view_.substr(from));
            }
            out.Append("\"\n");
            at = end;
        } while (at < value.size());
    }

private:
    // The piece as the file spells it, and where no break may fall: inside
    // an escape, inside a character, before the "\n" that ends it.
    void Escape(std::string_view piece) {
        overrides_.clear();
        plain_ = true;
        // Most texts are printable ASCII without a quote or a backslash:
        // the piece as it is.
        if (std::all_of(piece.begin(), piece.end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"';
            })) {
            view_ = piece;
            return;
        }
        portion_.clear();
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
        view_ = portion_;
    }

    // Whether the portion breaks somewhere when it starts at column start;
    // where, in breaks_. Printable ASCII that fits needs no line breaking.
    bool Break(int start, int width) {
        if (plain_ && start + static_cast<int>(view_.size()) <= width)
            return false;
        // A piece taken as it is may break anywhere the line breaking finds.
        if (overrides_.size() != view_.size())
            overrides_.assign(view_.size(), static_cast<char>(UC_BREAK_UNDEFINED));
        breaks_.resize(view_.size());
        u8_width_linebreaks(reinterpret_cast<const uint8_t*>(view_.data()), view_.size(), width,
                            start, 0, overrides_.data(), "UTF-8", breaks_.data());
        for (const char b : breaks_)
            if (b == UC_BREAK_POSSIBLE)
                return true;
        return false;
    }

    std::string_view view_; // the piece as the file spells it
    std::string portion_;   // where that is not the piece itself
    std::string overrides_;
    std::string breaks_;
    bool plain_ = true;
};

// The "#:" lines of the references that reference(0) ... reference(count - 1)
// give, as many to a line as fit.
template <class Reference>
void WriteReferences(Output& out, std::size_t count, const Reference& reference) {
    if (count == 0)
        return;
    out.Append("#:");
    std::size_t column = 2;
    for (std::size_t k = 0; k < count; ++k) {
        const PoReference named = reference(k);
        std::string_view file = named.File;
        while (file.size() >= 2 && file[0] == '.' && file[1] == '/')
            file.remove_prefix(2);
        char digits[24];
        digits[0] = ':';
        const char* stop =
            std::to_chars(digits + 1, digits + sizeof digits, static_cast<long>(named.Line)).ptr;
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
    WriteReferences(out, entry.References.size(),
                    [&](std::size_t k) { return entry.References[k]; });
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

// The distinct texts of the pages whose hash falls to one shard of
// several: an entry per text in the order it first appears, its references
// in page order. Each shard is the work of one thread; together they are
// every text once.
class TextShard {
public:
    struct Ref {
        std::uint32_t Page;
        // A page cannot hold 2^32 items: their records alone would take 160 GiB.
        std::uint32_t Number;
    };
    struct Entry {
        std::uint64_t Hash;
        std::uint32_t Page; // where the text first appears
        std::uint32_t Item;
        std::size_t Size;      // of the text
        std::size_t First = 0; // its references: Refs[First] ... Refs[First + Count - 1]
        std::size_t Count = 0;
        bool Image = false;
        bool Content = false;
        // About the bytes the entry takes in the file.
        std::size_t Cost() const { return 32 + Size + 24 * Count; }
    };
    std::vector<Entry> Entries;
    std::vector<Ref> Refs;

    void Take(const std::vector<ExchangeTexts>& pages, std::size_t shard, std::size_t shards) {
        slots_.assign(1024, Slot{});
        std::vector<std::pair<std::uint32_t, Ref>> found; // an entry, a place of its text
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const ExchangeTexts& page = pages[p];
            for (std::size_t i = 0; i < page.Items.size(); ++i) {
                const ExchangeTexts::Item& item = page.Items[i];
                if (shards > 1 && (item.Hash >> 40) % shards != shard)
                    continue;
                const std::uint32_t e = EntryOf(pages, page.Text(item), item.Hash, p, i);
                Entry& entry = Entries[e];
                ++entry.Count;
                entry.Image = entry.Image || item.IsImage;
                entry.Content = entry.Content || item.IsContent;
                found.push_back(
                    {e, {static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(item.Number)}});
            }
        }
        slots_ = {};
        // The references grouped by entry, each group in page order.
        std::vector<std::size_t> next(Entries.size());
        std::size_t at = 0;
        for (std::size_t e = 0; e < Entries.size(); ++e) {
            Entries[e].First = next[e] = at;
            at += Entries[e].Count;
        }
        Refs.resize(found.size());
        for (const auto& [e, ref] : found)
            Refs[next[e]++] = ref;
    }

    // Leaves out a reference of a page named again that an earlier naming
    // of it gave the entry already.
    void DropRepeated(const std::vector<ExchangeTexts>& pages, const std::vector<bool>& again) {
        for (Entry& entry : Entries) {
            std::size_t kept = 0;
            for (std::size_t r = 0; r < entry.Count; ++r) {
                const Ref ref = Refs[entry.First + r];
                bool known = false;
                for (std::size_t k = 0; again[ref.Page] && !known && k < kept; ++k) {
                    const Ref earlier = Refs[entry.First + k];
                    known = earlier.Number == ref.Number &&
                            pages[earlier.Page].Path == pages[ref.Page].Path;
                }
                if (!known)
                    Refs[entry.First + kept++] = ref;
            }
            entry.Count = kept;
        }
    }

private:
    // A slot of the open table of entries: the entry's index plus one (0:
    // free) and the top half of its text's hash, which spares a look at
    // most entries that are not the text.
    struct Slot {
        std::uint32_t Entry = 0;
        std::uint32_t Tag = 0;
    };

    std::uint32_t EntryOf(const std::vector<ExchangeTexts>& pages, std::string_view text,
                          std::uint64_t hash, std::size_t page, std::size_t item) {
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot slot = slots_[at];
            if (slot.Entry == 0)
                break;
            const Entry& entry = Entries[slot.Entry - 1];
            if (slot.Tag == tag && entry.Hash == hash && entry.Size == text.size()) {
                const ExchangeTexts& first = pages[entry.Page];
                if (first.Text(first.Items[entry.Item]) == text)
                    return slot.Entry - 1;
            }
        }
        Entries.push_back({hash, static_cast<std::uint32_t>(page), static_cast<std::uint32_t>(item),
                           text.size()});
        if (Entries.size() * 2 > slots_.size()) {
            std::vector<Slot> grown(slots_.size() * 2);
            mask = grown.size() - 1;
            for (std::size_t e = 0; e < Entries.size(); ++e) {
                std::size_t at = Entries[e].Hash & mask;
                while (grown[at].Entry != 0)
                    at = (at + 1) & mask;
                grown[at] = {static_cast<std::uint32_t>(e + 1),
                             static_cast<std::uint32_t>(Entries[e].Hash >> 32)};
            }
            slots_ = std::move(grown);
            return static_cast<std::uint32_t>(Entries.size() - 1);
        }
        std::size_t at = hash & mask;
        while (slots_[at].Entry != 0)
            at = (at + 1) & mask;
        slots_[at] = {static_cast<std::uint32_t>(Entries.size()), tag};
        return static_cast<std::uint32_t>(Entries.size() - 1);
    }

    std::vector<Slot> slots_;
};

} // namespace

void ExchangeTexts::Add(Item item, std::string_view text) {
    item.Hash = std::hash<std::string_view>{}(text);
    item.Begin = Bytes.size();
    item.Size = text.size();
    Bytes.append(text);
    // Well-formed UTF-8 is UTF-8 to iconv too; only the rest asks it.
    Utf8 = Utf8 && (WellFormedUtf8(text) || IsUtf8(text));
    Items.push_back(item);
}

ExchangeTexts ExchangeTexts::Of(const ExchangePage& page) {
    ExchangeTexts texts;
    texts.Path = page.Path;
    for (const ExchangeItem& item : page.Items)
        texts.Add({0, 0, 0, item.Number, item.IsImage, item.IsContent, item.IsPreformatted,
                   item.IsSentence},
                  item.Source);
    return texts;
}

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
    std::vector<ExchangeTexts> texts;
    texts.reserve(pages.size());
    for (const ExchangePage& page : pages)
        texts.push_back(ExchangeTexts::Of(page));
    return WritePoTexts(texts, header, path, 1);
}

struct PoPieces::Impl {
    Impl(const std::vector<ExchangeTexts>& pages, const std::string& header, std::size_t workers);

    // The entries [Cuts[c], Cuts[c + 1]), each after a blank line (the
    // header is the first).
    std::string Piece(std::size_t c) const {
        std::string bytes;
        StringOutput out(bytes);
        StringLayout layout;
        for (std::size_t k = Cuts[c]; k < Cuts[c + 1]; ++k) {
            const auto [entry, shard] = Order[k];
            out.Append('\n');
            if (entry->Image)
                out.Append("#. alt text\n");
            if (entry->Content)
                out.Append("#. meta content\n");
            WriteReferences(out, entry->Count, [&](std::size_t r) {
                const TextShard::Ref& ref = shard->Refs[entry->First + r];
                return PoReference{Pages[ref.Page].Path, ref.Number};
            });
            const ExchangeTexts& page = Pages[entry->Page];
            layout.Write(out, "", "msgid", page.Text(page.Items[entry->Item]));
            layout.Write(out, "", "msgstr", "");
        }
        out.Drain();
        return bytes;
    }

    const std::vector<ExchangeTexts>& Pages;
    std::string Header; // the header entry as written
    bool Utf8 = true;
    std::vector<TextShard> Shards;
    // The entries in the order their texts first appear, with their shards.
    std::vector<std::pair<const TextShard::Entry*, const TextShard*>> Order;
    std::vector<std::size_t> Cuts;
    std::optional<InOrder<std::string>> Laid; // last: its threads read the rest
};

PoPieces::Impl::Impl(const std::vector<ExchangeTexts>& pages, const std::string& header,
                     std::size_t workers)
    : Pages(pages) {
    workers = std::max<std::size_t>(1, workers);
    // The header promises UTF-8.
    Utf8 = IsUtf8(header) && std::all_of(pages.begin(), pages.end(),
                                         [](const ExchangeTexts& page) { return page.Utf8; });
    if (!Utf8)
        return;
    {
        StringOutput out(Header);
        PoEntry entry;
        entry.Msgstr = header;
        StringLayout layout;
        WriteEntry(out, entry, layout);
    }
    // A page named twice could give an entry the same reference twice,
    // which the file names once.
    std::vector<bool> again(pages.size(), false);
    bool anyAgain = false;
    {
        std::unordered_set<std::string_view> paths;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            again[p] =
                pages[p].Continues ? p > 0 && again[p - 1] : !paths.insert(pages[p].Path).second;
            anyAgain = anyAgain || again[p];
        }
    }
    // Each entry marks the place where its text first appears; the places
    // in turn then give the entries in order.
    std::vector<std::size_t> base(pages.size() + 1, 0);
    for (std::size_t p = 0; p < pages.size(); ++p)
        base[p + 1] = base[p] + pages[p].Items.size();
    std::vector<std::uint64_t> firsts(base.back(), 0); // shard << 32 | entry, plus one
    Shards.resize(workers);
    ForEachIndex(Shards.size(), workers, [&](std::size_t s) {
        TextShard& shard = Shards[s];
        shard.Take(pages, s, Shards.size());
        if (anyAgain)
            shard.DropRepeated(pages, again);
        for (std::size_t e = 0; e < shard.Entries.size(); ++e)
            firsts[base[shard.Entries[e].Page] + shard.Entries[e].Item] =
                (static_cast<std::uint64_t>(s) << 32 | e) + 1;
    });
    std::size_t total = 0;
    for (const std::uint64_t first : firsts) {
        if (first == 0)
            continue;
        const TextShard& shard = Shards[(first - 1) >> 32];
        const TextShard::Entry& entry = shard.Entries[(first - 1) & 0xFFFFFFFFu];
        Order.emplace_back(&entry, &shard);
        total += entry.Cost();
    }
    // Pieces of about the same size, several a thread, so that the first
    // are ready soon and the writing follows the laying out.
    const std::size_t pieces = 8 * workers;
    const std::size_t size = total / pieces + 1;
    Cuts = {0};
    std::size_t sum = 0;
    for (std::size_t k = 0; k < Order.size(); ++k) {
        sum += Order[k].first->Cost();
        if (sum >= size * Cuts.size() && Cuts.size() < pieces)
            Cuts.push_back(k + 1);
    }
    Cuts.push_back(Order.size());
    Laid.emplace(Cuts.size() - 1, workers, 4 * workers,
                 [this](std::size_t c, const InOrder<std::string>::Hand& hand) { hand(Piece(c)); });
}

PoPieces::PoPieces(const std::vector<ExchangeTexts>& pages, const std::string& header,
                   std::size_t workers)
    : impl_(std::make_unique<Impl>(pages, header, workers)) {}

PoPieces::~PoPieces() = default;

bool PoPieces::Write(const std::string& path) {
    FileOutput out(path);
    if (!impl_->Utf8) {
        (void)out.Close(); // made empty, as a failed write leaves it
        return false;
    }
    out.Append(impl_->Header);
    for (std::size_t c = 0; c + 1 < impl_->Cuts.size(); ++c)
        out.Append(impl_->Laid->Take(c));
    return out.Close();
}

bool WritePoTexts(const std::vector<ExchangeTexts>& pages, const std::string& header,
                  const std::string& path, std::size_t workers) {
    return PoPieces(pages, header, workers).Write(path);
}

} // namespace ravelto
