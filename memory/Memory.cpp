/*
 * Keeps translation units in an SQLite file and answers lookups from an index in memory, one
 * PairIndex for each language pair. Writes go to the file in a transaction, and the index follows
 * after the commit. A lookup first brings the index up to date, then searches it while other
 * lookups may do the same, and last reads the rows it found by their ids. DbMutex guards the
 * connection and IndexMutex the index; where both are held, DbMutex is taken first. Opening also
 * sorts out files that are new, old, damaged or of another program.
 */
#include "memory/Memory.h"

#include "memory/Sqlite.h"

#include "engine/Errors.h"
#include "engine/Lines.h"
#include "engine/Messages.h"
#include "engine/Output.h"
#include "memory/Files.h"
#include "memory/Match.h"
#include "memory/Team.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <sqlite3.h>
#include <unistd.h>
#include <unordered_map>

namespace ravelto::memory {

namespace {

// "Rvlt": the file is a memory of this program.
constexpr int ApplicationId = 0x52766c74;
// 1: the units; 2: the glossary's terms.
constexpr int SchemaVersion = 2;

// The glossary's terms, by pair (memory/Terms.cpp).
constexpr const char* TermsTable =
    "CREATE TABLE IF NOT EXISTS terms (id INTEGER PRIMARY KEY AUTOINCREMENT, source_lang TEXT NOT "
    "NULL, target_lang TEXT NOT NULL, source TEXT NOT NULL, target TEXT NOT NULL, note TEXT NOT "
    "NULL DEFAULT '', created INTEGER NOT NULL, changed INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS terms_pair ON terms (source_lang, target_lang);";

// Tags are compared in this form, so "de_DE" and "DE-de" both count as "de-de". ASCII letters are
// enough for language tags.
std::string LowerTag(std::string_view tag) {
    std::string out(tag);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c == '_')
            c = '-';
    }
    return out;
}

// Whole seconds: units put in within the same second tie on their times, and the lookups then go
// by the id.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// FNV-1a over the pair, the collapsed source and the target: which rows may
// hold the same unit (the rows are compared before they count as one).
std::int64_t KeyOf(std::string_view sourceLanguage, std::string_view targetLanguage,
                   std::string_view collapsedSource, std::string_view target) {
    // The result is stored in the key column. A change to this hash, to LowerTag or to Collapsed
    // would leave the stored keys unmatched, and units already known would be added again.
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&](std::string_view part) {
        for (const char c : part) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        // A byte that UTF-8 text does not hold ends each part, so that "ab" with "c" and "a" with
        // "bc" do not feed the same bytes to the hash.
        hash ^= 0xFF;
        hash *= 1099511628211ull;
    };
    add(LowerTag(sourceLanguage));
    add(LowerTag(targetLanguage));
    add(collapsedSource);
    add(target);
    // SQLite's integers are signed, so the 64 bits are kept as they are and read as a signed
    // number.
    return static_cast<std::int64_t>(hash);
}

// UnitOf reads these by position, and Concordance reads columns 1 to 4 before it makes a unit; a
// change of order must be made in all three places.
constexpr const char* UnitColumns =
    "id, source_lang, target_lang, source, target, page, text_number, origin, created, changed, "
    "used, use_count";

Unit UnitOf(const Statement& row) {
    Unit unit;
    unit.Id = row.Int(0);
    unit.SourceLanguage = row.Text(1);
    unit.TargetLanguage = row.Text(2);
    unit.Source = row.Text(3);
    unit.Target = row.Text(4);
    unit.Page = row.Text(5);
    unit.TextNumber = row.Int(6);
    unit.Origin = row.Text(7);
    unit.Created = row.Int(8);
    unit.Changed = row.Int(9);
    unit.Used = row.Int(10);
    unit.UseCount = row.Int(11);
    return unit;
}

// Hashing the collapsed form lets targets that differ in white space alone meet. Equal hashes do
// not prove equal targets, so SourcesOf compares the texts once it has the rows.
std::uint64_t TargetHash(std::string_view target) {
    const std::string collapsed = Utf8(Collapsed(target));
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : collapsed) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// A code point is at most 0x10FFFF and fits in 21 bits, so three fill 63 bits and different
// trigrams have different values; no check of hits is needed. The caller must see to it that at +
// 2 lies within the text.
std::uint64_t GramAt(std::u32string_view text, std::size_t at) {
    return (static_cast<std::uint64_t>(text[at]) << 42) |
           (static_cast<std::uint64_t>(text[at + 1]) << 21) | text[at + 2];
}

// The index of one language pair's units.
//
// Why the lookup misses no match. A source y of length m scores at least t
// for a text x of length n only if d(x, y) <= D = floor(L·(100 − t)/100),
// L = max(n, m) (MostEdits): score = floor(100·(L − d)/L) >= t holds exactly
// when 100·(L − d) >= t·L. Since d >= |n − m|, only the lengths within D of
// n can match (LengthCanMatch), and those are all the lookup looks at.
// Among them, it counts the trigrams (three code points in a row) of x that
// y holds too. Take an alignment of x with y of d edits. A trigram of x that
// spans no replaced or left-out code point of x and no point where a code
// point is put in stands unchanged in y; one edit at a code point spoils at
// most the 3 trigrams that hold it, one put in between two code points at
// most the 2 that span both. So at least (n − 2) − 3d trigrams of x (counted
// with repetition, each position once) stand in y, and the same argument from
// y's side gives (m − 2) − 3d: together at least L − 2 − 3d >= L − 2 − 3D
// (LeastCommonTrigrams). The lookup adds, for every distinct trigram g of x
// that y holds, the number of times x has g; that sum is at least the count
// with repetition (which takes for g at most that number), so no y that can
// score t falls below the bound. A y whose bound is zero or less (short
// texts, low thresholds) is compared whatever its count. Every y that
// passes is scored by the same Score function an exhaustive scan uses, with
// the distance bounded by D, which changes no score of D or less.
struct PairIndex {
    std::string SourceLanguage; // as first seen
    std::string TargetLanguage;
    struct Entry {
        std::int64_t Id = 0;
        std::u32string Source; // collapsed
        std::int64_t Used = 0;
        std::int64_t UseCount = 0;
        // False once the unit is taken back. The entry stays in its place, because the maps below
        // and State::ById refer to entries by position.
        bool Alive = true;
        std::uint64_t Target = 0; // TargetHash of the target
    };
    // The position of an entry is fixed once Build has sorted them, and new ones go to the end.
    // Moving or erasing one would make the lists of positions point at the wrong units.
    std::vector<Entry> Entries;
    // Entries [0, Sorted) are in order of their length; Start[L] is the first
    // of them of length L or more. Later ones follow in the order they came.
    std::size_t Sorted = 0;
    std::vector<std::uint32_t> Start;
    // The entries by a hash of their source and of its loose form (the
    // hits are compared with the text before they count).
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> Exact, Loose;
    // The lists are in rising order of position and hold an entry once for a trigram, however
    // often its source has it. Search depends on both.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> Grams;
    // The entries by a hash of their collapsed target.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> Targets;

    // Must be called with rising positions, which keeps the lists of Grams sorted for the binary
    // search in Search. Build calls it from 0 upwards, Append for the new last entry.
    void Enter(std::uint32_t at) {
        Targets[Entries[at].Target].push_back(at);
        const std::u32string& source = Entries[at].Source;
        Exact[HashOf(source)].push_back(at);
        // Sources of punctuation alone have an empty loose form and are left out; otherwise "!"
        // and "..." would meet as the same text.
        if (const std::u32string loose = memory::Loose(source); !loose.empty())
            Loose[HashOf(loose)].push_back(at);
        std::vector<std::uint64_t>& grams = scratch_;
        grams.clear();
        // Written as i + 3 <= size, since size - 3 would wrap round for sources shorter than three
        // code points. Such sources have no trigrams and are found through the other tests of
        // Search.
        for (std::size_t i = 0; i + 3 <= source.size(); ++i)
            grams.push_back(GramAt(source, i));
        std::sort(grams.begin(), grams.end());
        // An entry listed twice under one trigram would have the text's weight for it added twice.
        grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
        for (const std::uint64_t gram : grams)
            Grams[gram].push_back(at);
    }

    // Builds it from entries in any order.
    void Build(std::vector<Entry> entries) {
        // Sorting by length turns the range of lengths a search may match into one run of
        // positions, which Start then finds without a search.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.Source.size() < b.Source.size();
        });
        Entries = std::move(entries);
        Sorted = Entries.size();
        const std::size_t longest = Entries.empty() ? 0 : Entries.back().Source.size();
        // Two more than the longest length, so that there is a slot for 0 and one past the
        // longest, which holds Sorted. Lengths 2, 2 and 5 give Start = 0, 0, 0, 2, 2, 2, 3.
        Start.assign(longest + 2, 0);
        std::size_t at = 0;
        for (std::size_t length = 0; length <= longest + 1; ++length) {
            while (at < Sorted && Entries[at].Source.size() < length)
                ++at;
            Start[length] = static_cast<std::uint32_t>(at);
        }
        for (std::uint32_t i = 0; i < Entries.size(); ++i)
            Enter(i);
    }

private:
    // Kept between calls of Enter so that its memory is used again when many entries are put in.
    std::vector<std::uint64_t> scratch_;

public:
    // Leaves Sorted and Start alone, so adding a unit costs no new sort; Search goes through the
    // entries from Sorted on one by one. Entries may move in memory here, so IndexMutex must be
    // held to write and no reference to an entry kept across the call.
    void Append(Entry entry) {
        Entries.push_back(std::move(entry));
        Enter(static_cast<std::uint32_t>(Entries.size() - 1));
    }

    // Works on whole code points, so its values do not agree with those of KeyOf or TargetHash. It
    // serves the maps Exact and Loose, whose hits are compared with the text itself.
    static std::uint64_t HashOf(std::u32string_view text) {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char32_t c : text) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        return hash;
    }

    // Past the end of Start there is no sorted entry of that length, and Sorted as the answer
    // makes the caller's range end there or be empty.
    std::size_t First(std::size_t length) const {
        return length < Start.size() ? Start[length] : Sorted;
    }

    // Every live entry scoring threshold or more, with its score.
    void Search(const std::u32string& text, int threshold,
                std::vector<std::pair<int, std::uint32_t>>& found) const {
        const std::size_t n = text.size();
        if (n == 0)
            return;
        // An entry can be noted for its loose form and again by its distance; the higher score
        // stays, so a 99 is not lowered to what the distance gives.
        std::unordered_map<std::uint32_t, int> best;
        const auto note = [&](std::uint32_t at, int score) {
            if (score < threshold || !Entries[at].Alive)
                return;
            int& s = best[at];
            s = std::max(s, score);
        };
        // Case and punctuation at the ends: 99 however far apart otherwise.
        if (const std::u32string loose = memory::Loose(text); !loose.empty())
            if (const auto hit = Loose.find(HashOf(loose)); hit != Loose.end())
                for (const std::uint32_t at : hit->second)
                    if (memory::Loose(Entries[at].Source) == loose)
                        note(at, Entries[at].Source == text ? 100 : 99);
        // The lengths that can match.
        std::size_t low = n;
        // The lengths that match form one run around n, so the first that fails ends each loop.
        // With n = 10 and threshold 70 they run from 7 to 14: at 14 four edits are allowed and
        // four needed, at 15 four are allowed and five needed. The threshold must be at least 1,
        // for at 0 the loop upwards would not end.
        while (low > 1 && LengthCanMatch(n, low - 1, threshold))
            --low;
        std::size_t high = n;
        while (LengthCanMatch(n, high + 1, threshold))
            ++high;
        const auto verify = [&](std::uint32_t at) {
            const std::u32string& source = Entries[at].Source;
            const std::size_t longer = std::max(n, source.size());
            const std::size_t most = MostEdits(longer, threshold);
            // More than most edits puts the score below the threshold, so the exact distance is of
            // no use then and BoundedDistance may give up early.
            const std::size_t d = BoundedDistance(text, source, most);
            if (d > most)
                return;
            // The same formula and cap as in Score. The 99 for a loose match does not come from
            // here but from the step above.
            note(at, d == 0 ? 100 : std::min(98, static_cast<int>(100 * (longer - d) / longer)));
        };
        const auto needed = [&](std::size_t m) { return LeastCommonTrigrams(n, m, threshold); };
        // The text's distinct trigrams, with how often it has each.
        std::vector<std::uint64_t> grams;
        for (std::size_t i = 0; i + 3 <= n; ++i)
            grams.push_back(GramAt(text, i));
        std::sort(grams.begin(), grams.end());
        const std::size_t begin = First(low);
        // The first entry longer than high, so begin to end holds just the sorted entries whose
        // length can match.
        const std::size_t end = First(high + 1);
        // One counter for each entry of the range, indexed by its position less begin: a plain
        // array costs less here than a map. The entries after Sorted are few or scattered and are
        // counted in a map.
        std::vector<std::uint16_t> counts(end - begin);
        std::unordered_map<std::uint32_t, int> later; // entries after Sorted
        for (std::size_t i = 0; i < grams.size();) {
            std::size_t j = i;
            while (j < grams.size() && grams[j] == grams[i])
                ++j;
            // How often the text has this trigram. As the trigrams are sorted, equal ones stand
            // side by side and j stops at the first other one: a text "aaaaa" has "aaa" with
            // weight 3.
            const auto weight = static_cast<std::uint16_t>(std::min<std::size_t>(j - i, 60000));
            if (const auto list = Grams.find(grams[i]); list != Grams.end()) {
                const std::vector<std::uint32_t>& ids = list->second;
                // Jumps to the first position in the range; this works because Enter was given
                // rising positions.
                auto at =
                    std::lower_bound(ids.begin(), ids.end(), static_cast<std::uint32_t>(begin));
                for (; at != ids.end() && *at < end; ++at)
                    counts[*at - begin] = static_cast<std::uint16_t>(
                        std::min<unsigned>(counts[*at - begin] + weight, 65535u));
                // Goes on from where the last loop stopped and leaps over the sorted entries that
                // are too long, straight to those appended later.
                for (at = std::lower_bound(at, ids.end(), static_cast<std::uint32_t>(Sorted));
                     at != ids.end(); ++at)
                    later[*at] += weight;
            }
            i = j;
        }
        // This goes through the whole range and not just the entries that share a trigram, since
        // needed may be zero or less. For n = m = 5 at threshold 70 it is 5 - 2 - 3 * 1 = 0, so an
        // entry with no common trigram is compared too.
        for (std::size_t at = begin; at < end; ++at)
            if (static_cast<long long>(counts[at - begin]) >= needed(Entries[at].Source.size()))
                verify(static_cast<std::uint32_t>(at));
        for (std::size_t at = Sorted; at < Entries.size(); ++at) {
            const std::size_t m = Entries[at].Source.size();
            // Appended entries are in no order of length, so what the range does for the sorted
            // ones is tested here one at a time.
            if (!LengthCanMatch(n, m, threshold))
                continue;
            const auto count = later.find(static_cast<std::uint32_t>(at));
            if ((count == later.end() ? 0 : count->second) >= needed(m))
                verify(static_cast<std::uint32_t>(at));
        }
        // The order is that of a hash map and means nothing; Lookup sorts what it gets.
        for (const auto& [at, score] : best)
            found.emplace_back(score, at);
    }
};

} // namespace

// Gives 2 for the same tag, 1 when one tag is the other with more parts added, and 0 otherwise. So
// "de" and "de-AT" give 1, while "de-DE" and "de-AT" give 0.
int TagRelation(std::string_view a, std::string_view b) {
    const std::string x = LowerTag(a);
    const std::string y = LowerTag(b);
    if (x == y)
        return 2;
    const std::string& shorter = x.size() < y.size() ? x : y;
    const std::string& longer = x.size() < y.size() ? y : x;
    // The "-" after the common part keeps "de" from matching a longer code that merely begins with
    // the same letters. The index is within bounds: two different tags of one length already fail
    // the comparison before it.
    return !shorter.empty() && longer.compare(0, shorter.size(), shorter) == 0 &&
                   longer[shorter.size()] == '-'
               ? 1
               : 0;
}

// Takes parts of one to eight letters or digits parted by "-" or "_", at most 35 characters in
// all, the first a letter: "zh_Hant_TW" passes, "en--US" does not.
bool IsTag(std::string_view tag) {
    if (tag.empty() || tag.size() > 35)
        return false;
    std::size_t part = 0;
    // Runs one step past the end so that the last part is tested like the others; this is what
    // turns down "en-".
    for (std::size_t i = 0; i <= tag.size(); ++i) {
        if (i == tag.size() || tag[i] == '-' || tag[i] == '_') {
            if (part == 0 || part > 8)
                return false;
            part = 0;
        } else if (std::isalnum(static_cast<unsigned char>(tag[i]))) {
            ++part;
        } else {
            return false;
        }
    }
    return std::isalpha(static_cast<unsigned char>(tag[0]));
}

// The first of the three that is set decides, and a variable set to nothing counts as not set.
// XDG_DATA_HOME is used when it is an absolute path; without HOME the path is relative to the
// current folder.
std::string DefaultPath() {
    if (const char* set = std::getenv("RAVELTO_MEMORY"); set && *set)
        return set;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/Ravelto/memory.sqlite";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/Ravelto/memory.sqlite";
}

// The memory this thread holds steady (Memory::HoldSteady), if any.
thread_local const Memory::State* SteadyOnThisThread = nullptr;

// What one open memory holds. Its methods do not take DbMutex themselves but expect the caller to
// hold it; the index members are mutable because const lookups build and refresh them.
struct Memory::State {
    std::string Path;
    bool ReadOnly = false;
    sqlite3* Db = nullptr;
    // The connection is opened without SQLite's own mutex, so each use of Db and of its statements
    // after opening has to hold this one. It is not recursive: a method that holds it must not
    // call another that locks it.
    mutable std::mutex DbMutex;
    // Shared while searching, exclusive while the index changes. Take it after DbMutex or alone; a
    // thread that waited for DbMutex while holding this could block one that holds them the other
    // way round.
    mutable std::shared_mutex IndexMutex;
    // False until the first lookup or Prepare. Until then writes need not touch the index, as the
    // first build reads every row anyway.
    mutable bool Indexed = false;
    mutable std::int64_t LoadedUpTo = 0; // the last id the index holds
    mutable std::int64_t DataVersion = -1;
    // An unordered_map does not move its elements when it grows, which is why ById may keep
    // pointers to the PairIndex objects.
    mutable std::unordered_map<std::string, PairIndex> Pairs;
    // From a unit's id to its place in the index, used to carry new use counts and units taken
    // back over to their entries.
    mutable std::unordered_map<std::int64_t, std::pair<PairIndex*, std::uint32_t>> ById;
    std::unique_ptr<Companion> Team;
    // Asked before every lookup: prepared once, as a page's load asks for
    // each of its texts.
    mutable std::unique_ptr<Statement> DataVersionQuery;

    ~State() {
        // Both are let go by hand because members are destroyed after this body, which would be
        // after the connection is closed.
        Team.reset();
        DataVersionQuery.reset();
        if (Db)
            sqlite3_close_v2(Db);
    }

    // Pairs that differ in case or in "_" for "-" share one index. "de" and "de-AT" have one each,
    // and the lookups bring them together through TagRelation.
    static std::string PairKey(std::string_view source, std::string_view target) {
        return LowerTag(source) + '\t' + LowerTag(target);
    }

    // Takes the units put in since the index was built or last refreshed
    // (by this or another program), DbMutex held and IndexMutex held to write.
    void LoadNewer() const {
        // The ids rise and AUTOINCREMENT does not give one out twice, so everything put in since
        // has a higher id. Rows deleted or changed by another program do not show up here; the
        // lookups read the row itself in the end and pass over one that is gone.
        Statement rows(Db, "SELECT id, source_lang, target_lang, source, used, use_count, target "
                           "FROM units WHERE id > ? ORDER BY id");
        rows.Bind(1, LoadedUpTo);
        std::unordered_map<std::string, std::vector<PairIndex::Entry>> fresh;
        while (rows.Step()) {
            PairIndex::Entry entry{rows.Int(0), Collapsed(rows.Text(3)), rows.Int(4), rows.Int(5),
                                   true,        TargetHash(rows.Text(6))};
            LoadedUpTo = std::max(LoadedUpTo, entry.Id);
            const std::string key = PairKey(rows.Text(1), rows.Text(2));
            PairIndex& pair = Pairs[key];
            // Pairs[key] has just made the pair if it was new; the tags as the first row spells
            // them are what the lookups hand to TagRelation.
            if (pair.SourceLanguage.empty()) {
                pair.SourceLanguage = rows.Text(1);
                pair.TargetLanguage = rows.Text(2);
            }
            // Once the index stands, new units are appended one by one. On the first load they are
            // gathered by pair, since Build needs them together to sort them by length.
            if (Indexed) {
                pair.Append(std::move(entry));
                ById[pair.Entries.back().Id] = {
                    &pair, static_cast<std::uint32_t>(pair.Entries.size() - 1)};
            } else {
                fresh[key].push_back(std::move(entry));
            }
        }
        if (!Indexed) {
            for (auto& [key, entries] : fresh) {
                PairIndex& pair = Pairs[key];
                pair.Build(std::move(entries));
                // Filled after Build, because the sort decides the positions.
                for (std::uint32_t i = 0; i < pair.Entries.size(); ++i)
                    ById[pair.Entries[i].Id] = {&pair, i};
            }
            Indexed = true;
        }
    }

    // SQLite changes this number when another connection commits to the file, and not for commits
    // on this one. Refresh uses it to see other programs' writes; this program's own writes go
    // into the index through LoadNewer.
    std::int64_t CurrentDataVersion() const {
        if (!DataVersionQuery)
            DataVersionQuery = std::make_unique<Statement>(Db, "PRAGMA data_version");
        DataVersionQuery->Step();
        const std::int64_t version = DataVersionQuery->Int(0);
        // A finished statement must be reset before it can be run again, and the next call runs
        // this same one.
        DataVersionQuery->Reset();
        return version;
    }

    // The index, built or brought up to date with what other programs put
    // in; DbMutex held. Not while this thread holds the memory steady.
    void Refresh() const {
        // Spares the question to the file for each text of a batch. While the index is not built
        // the lookup goes on, since there would be nothing to search.
        if (SteadyOnThisThread == this && Indexed)
            return;
        // Read before the rows are loaded. A commit that comes in between changes the number again
        // and is noticed next time; read afterwards, it would be taken as loaded without being so.
        const std::int64_t version = CurrentDataVersion();
        {
            // In the usual case nothing has changed, and a shared lock lets the test pass while
            // other threads search.
            std::shared_lock read(IndexMutex);
            if (Indexed && version == DataVersion)
                return;
        }
        // A shared lock cannot be turned into an exclusive one, so it is given up first. Nobody
        // else can refresh in between, as the caller holds DbMutex.
        std::unique_lock write(IndexMutex);
        LoadNewer();
        DataVersion = version;
    }

    // The index after this program's own write (DbMutex held).
    void AfterWrite() const {
        std::unique_lock write(IndexMutex);
        // Without this the new units would stay unknown to the index until another program wrote,
        // as the data version does not change for writes on this connection.
        if (Indexed)
            LoadNewer();
    }

    struct Found {
        std::int64_t Id;
        std::string SourceLanguage;
        std::string Target;
        std::int64_t Changed, Used, UseCount;
    };
    // The stored units of the pair of one key, DbMutex held.
    std::vector<Found> SameKey(std::int64_t key, std::string_view sourceLanguage,
                               std::string_view targetLanguage, const std::u32string& source,
                               std::string_view target, Statement& select) const {
        std::vector<Found> found;
        select.Bind(1, key);
        while (select.Step()) {
            // The key is a hash and may be shared by chance, so the values themselves decide.
            // Sources may differ in white space, but targets have to agree byte for byte: the same
            // source with another target is another unit.
            if (LowerTag(select.Text(1)) == LowerTag(sourceLanguage) &&
                LowerTag(select.Text(2)) == LowerTag(targetLanguage) &&
                Collapsed(select.Text(3)) == source && select.Text(4) == target)
                found.push_back({select.Int(0), select.Text(1), select.Text(4), select.Int(5),
                                 select.Int(6), select.Int(7)});
        }
        // Leaves the statement ready for the next key; AddUnits and Import hand in the same one
        // for unit after unit.
        select.Reset();
        return found;
    }
};

namespace {

// SameKey reads these columns by number.
constexpr const char* SelectByKey =
    "SELECT id, source_lang, target_lang, source, target, changed, used, use_count FROM units "
    "WHERE key = ?";
// AddUnits and Import both bind the twelve values by position; a new column has to be added in
// both.
constexpr const char* InsertUnit =
    "INSERT INTO units (key, source_lang, target_lang, source, target, page, text_number, origin, "
    "created, changed, used, use_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Where a damaged file goes: path.damaged, else path.damaged.2, ...
std::string AsideName(const std::string& path) {
    std::string aside = path + ".damaged";
    for (int k = 2; std::filesystem::exists(aside); ++k)
        aside = path + ".damaged." + std::to_string(k);
    return aside;
}

// Fresh is a file with no application id and no tables, as one just created. Foreign bears another
// id, or has tables but no id. Damaged cannot be read or lacks the units table. Newer has a schema
// later than SchemaVersion.
enum class Kind { Memory, Fresh, Foreign, Damaged, Newer };

Kind KindOf(sqlite3* db, int* version) {
    sqlite3_stmt* statement = nullptr;
    const auto single = [&](const char* sql, std::int64_t& value) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        // A query that gives no row counts as answered, with the value 0. This differs from a
        // failed step, which KindOf takes for damage.
        const int step = sqlite3_step(statement);
        value = step == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_finalize(statement);
        return step == SQLITE_ROW || step == SQLITE_DONE;
    };
    std::int64_t id = 0, schema = 0, tables = 0, units = 0;
    if (!single("PRAGMA application_id", id) || !single("PRAGMA user_version", schema) ||
        !single("SELECT count(*) FROM sqlite_master", tables))
        return Kind::Damaged;
    *version = static_cast<int>(schema);
    if (id == 0 && tables == 0)
        return Kind::Fresh;
    // The order of the tests matters: the id comes before the version, since another program's
    // version says nothing here, and the version before the units table, so that a newer layout is
    // not mistaken for damage.
    if (id != ApplicationId)
        return Kind::Foreign;
    if (schema > SchemaVersion)
        return Kind::Newer;
    // After the table's name has been found, max(id) makes SQLite read from the table itself. In
    // an empty table it gives one row with null, which reads as 0 and passes.
    if (!single("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'units'",
                units) ||
        units != 1 || !single("SELECT max(id) FROM units", units))
        return Kind::Damaged;
    return Kind::Memory;
}

void MakeSchema(sqlite3* db) {
    // IMMEDIATE takes the write lock before the file is looked at. Two programs that start at once
    // thus go one after the other, and the second finds the tables made.
    Exec(db, "BEGIN IMMEDIATE");
    try {
        int version = 0;
        if (KindOf(db, &version) == Kind::Fresh) { // not made meanwhile by another program
            Exec(db,
                 "CREATE TABLE units (id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, "
                 "source_lang TEXT NOT NULL, target_lang TEXT NOT NULL, source TEXT NOT NULL, "
                 "target TEXT NOT NULL, page TEXT NOT NULL DEFAULT '', text_number INTEGER NOT "
                 "NULL DEFAULT 0, origin TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL, "
                 "changed INTEGER NOT NULL, used INTEGER NOT NULL, use_count INTEGER NOT NULL "
                 "DEFAULT 1);"
                 "CREATE INDEX units_key ON units (key);");
            Exec(db, TermsTable);
            Exec(db, ("PRAGMA application_id = " + std::to_string(ApplicationId)).c_str());
            Exec(db, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
        }
        Exec(db, "COMMIT");
    } catch (...) {
        // Called directly, so that a rollback that fails throws nothing and the error that led
        // here is the one passed on.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// A memory of an older version brought up to this one, step by step, in one
// transaction; another program may have done it meanwhile.
void Upgrade(sqlite3* db) {
    Exec(db, "BEGIN IMMEDIATE");
    try {
        int version = 0;
        if (KindOf(db, &version) == Kind::Memory && version < SchemaVersion) {
            // Each step of the upgrade goes by the version found, so that later steps can follow
            // below and an old file passes through them in order. The version is written last.
            if (version < 2)
                Exec(db, TermsTable);
            Exec(db, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
        }
        Exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

sqlite3* OpenFile(const std::string& path, bool readOnly) {
    sqlite3* db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // A memory that cannot be written is read as it stands: without locks,
    // which would need the files beside it that cannot be made either.
    std::string name = path;
    if (readOnly) {
        name = "file:";
        // In a file URI these three have a meaning of their own: a "#" in a folder's name would
        // cut the path short. "a#b" becomes "a%23b".
        for (const char c : path) {
            if (c == '%' || c == '?' || c == '#')
                name += c == '%' ? "%25" : c == '?' ? "%3f" : "%23";
            else
                name += c;
        }
        name += "?immutable=1";
    }
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite mostly hands back a connection even when opening fails. The message belongs to it
        // and has to be copied before it is closed, and it has to be closed all the same.
        const std::string what = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        throw Error(Say("the memory %s cannot be opened: %s", {path, what}));
    }
    // Two windows and a command line write at once: each waits its turn.
    sqlite3_busy_timeout(db, 10000);
    return db;
}

} // namespace

std::unique_ptr<Memory> Memory::Open(const std::string& path, std::vector<std::string>* notices) {
    // A server's address: the replica of the team's memory there.
    if (IsServerAddress(path))
        return Team::Open(path, ReplicaPath(), notices);
    const auto notice = [&](std::string text) {
        if (notices)
            notices->push_back(std::move(text));
    };
    auto state = std::make_unique<State>();
    state->Path = path;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    const bool exists = std::filesystem::exists(path, error);
    // The folder counts too, because SQLite makes files beside the database to write to it. A file
    // that does not exist yet is not called read-only; the next test deals with its folder.
    state->ReadOnly = exists ? ::access(path.c_str(), W_OK) != 0 ||
                                   ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0
                             : false;
    if (!exists && ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
        throw Error(Say("the memory %s cannot be made: %s", {path, std::strerror(EACCES)}));
    // Runs at most twice: the second round opens the new file after a bad one has been moved
    // aside. If that one is no good either, the attempt count makes it an error instead of moving
    // files without end.
    for (int attempt = 0;; ++attempt) {
        state->Db = OpenFile(path, state->ReadOnly);
        int version = 0;
        const Kind kind = KindOf(state->Db, &version);
        // The file is neither moved nor changed, since the newer program can still use it. The
        // connection is closed by State as the error leaves.
        if (kind == Kind::Newer)
            throw Error(Say("the memory %s was made by a newer version of Ravelto (its version %d; "
                            "this one knows %d): it is left as it is",
                            {path, std::to_string(version), std::to_string(SchemaVersion)}));
        if (kind == Kind::Memory || (kind == Kind::Fresh && !state->ReadOnly)) {
            if (!state->ReadOnly) {
                // With a write-ahead log, other connections can read while one writes.
                Exec(state->Db, "PRAGMA journal_mode = WAL");
                Exec(state->Db, "PRAGMA synchronous = NORMAL");
                // The key index of a large memory stays in memory while an
                // import looks up every unit in it (64 MB at most).
                Exec(state->Db, "PRAGMA cache_size = -65536");
                // KindOf looked without a lock, so both functions look again inside their own
                // transaction before they change anything.
                if (kind == Kind::Fresh)
                    MakeSchema(state->Db);
                else if (version < SchemaVersion)
                    Upgrade(state->Db);
            }
            break;
        }
        if (kind == Kind::Fresh) // read-only and empty: nothing to look up
            throw Error(Say("the memory %s cannot be made: %s", {path, std::strerror(EACCES)}));
        // No memory, or a damaged one: kept aside, and a fresh one made.
        sqlite3_close_v2(state->Db);
        state->Db = nullptr;
        if (state->ReadOnly || attempt > 0)
            throw Error(Say("the file %s is no memory of Ravelto or is damaged", {path}));
        const std::string aside = AsideName(path);
        if (std::rename(path.c_str(), aside.c_str()) != 0)
            throw Error(Say("the file %s is no memory of Ravelto or is damaged", {path}));
        // These belong to the file moved; a log left behind would lie beside the new database
        // under the name SQLite looks for. They often do not exist, so the results are not looked
        // at.
        for (const char* part : {"-wal", "-shm", "-journal"})
            std::rename((path + part).c_str(), (aside + part).c_str());
        notice(Say("the file %s was no memory of Ravelto or was damaged: it is kept as %s, and a "
                   "new memory is begun",
                   {path, aside}));
    }
    if (state->ReadOnly)
        notice(Say("the memory %s cannot be written: it is used for lookups, but new translations "
                   "are not kept",
                   {path}));
    return std::unique_ptr<Memory>(new Memory(std::move(state)));
}

Memory::Memory(std::unique_ptr<State> state) : state_(std::move(state)) {}
Memory::~Memory() = default;

const std::string& Memory::Path() const {
    return state_->Path;
}
bool Memory::ReadOnly() const {
    return state_->ReadOnly;
}

// use runs with DbMutex held and must not call methods of this memory that lock it, such as Lookup
// or AddUnits. The connection is meant for use within the call.
void Memory::UseDatabase(const std::function<void(sqlite3*)>& use) const {
    const std::lock_guard lock(state_->DbMutex);
    use(state_->Db);
}

// Builds the index ahead of time, so that the first lookup need not wait for all units to be read.
void Memory::Prepare() const {
    const std::lock_guard lock(state_->DbMutex);
    state_->Refresh();
}

Receipt Memory::AddUnit(const Unit& unit) {
    return AddUnits({unit}).front();
}

std::vector<Receipt> Memory::AddUnits(const std::vector<Unit>& units, bool keepTimes) {
    std::vector<Receipt> receipts(units.size());
    // Nothing is kept and no error is thrown. Receipts whose Id is 0 tell the caller so, and
    // TakeBack ignores them.
    if (state_->ReadOnly)
        return receipts;
    std::unique_lock lock(state_->DbMutex);
    const std::int64_t now = Now();
    bool created = false;
    // With the write lock taken now, no other program can put the same unit in between the search
    // for it and its insertion.
    Exec(state_->Db, "BEGIN IMMEDIATE");
    try {
        Statement select(state_->Db, SelectByKey);
        Statement update(state_->Db,
                         "UPDATE units SET used = ?, use_count = use_count + 1 WHERE id = ?");
        Statement insert(state_->Db, InsertUnit);
        for (std::size_t i = 0; i < units.size(); ++i) {
            const Unit& unit = units[i];
            // The unit's own time counts when the caller asks for it and the unit has one;
            // otherwise it is the moment of this call, the same for the whole batch.
            const std::int64_t stamp = keepTimes && unit.Created ? unit.Created : now;
            const std::u32string source = Collapsed(unit.Source);
            if (source.empty())
                continue;
            const std::int64_t key =
                KeyOf(unit.SourceLanguage, unit.TargetLanguage, Utf8(source), unit.Target);
            const auto same = state_->SameKey(key, unit.SourceLanguage, unit.TargetLanguage, source,
                                              unit.Target, select);
            // The receipt holds the times and the count from before the update, which is what
            // TakeBack needs to put them back.
            if (!same.empty()) {
                receipts[i] = {same[0].Id, false, same[0].Changed, same[0].Used, same[0].UseCount};
                // The later time stays, so a unit that brings an old time with it does not make
                // the stored one look less recently used.
                update.Bind(1, std::max(stamp, same[0].Used)).Bind(2, same[0].Id).Step();
                update.Reset();
                continue;
            }
            insert.Bind(1, key)
                .Bind(2, unit.SourceLanguage)
                .Bind(3, unit.TargetLanguage)
                .Bind(4, unit.Source)
                .Bind(5, unit.Target)
                .Bind(6, unit.Page)
                .Bind(7, unit.TextNumber)
                .Bind(8, unit.Origin)
                .Bind(9, stamp)
                .Bind(10, stamp)
                .Bind(11, stamp)
                .Bind(12, 1);
            insert.Step();
            insert.Reset();
            receipts[i] = {sqlite3_last_insert_rowid(state_->Db), true, stamp, stamp, 1};
            created = true;
        }
        Exec(state_->Db, "COMMIT");
    } catch (...) {
        sqlite3_exec(state_->Db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    {
        // The index is touched after the commit, so a batch that was rolled back leaves no trace
        // in it. DbMutex is still held, as LoadNewer reads from the file.
        std::unique_lock write(state_->IndexMutex);
        if (state_->Indexed) {
            if (created)
                state_->LoadNewer();
            for (std::size_t i = 0; i < receipts.size(); ++i) {
                const Receipt& receipt = receipts[i];
                if (receipt.Id == 0 || receipt.Created)
                    continue;
                // LoadNewer takes rows with ids it has not seen yet, so the new use of an older
                // row has to be set in its entry here.
                if (const auto at = state_->ById.find(receipt.Id); at != state_->ById.end()) {
                    PairIndex::Entry& entry = at->second.first->Entries[at->second.second];
                    entry.Used = std::max(entry.Used,
                                          keepTimes && units[i].Created ? units[i].Created : now);
                    ++entry.UseCount;
                }
            }
        }
    }
    lock.unlock(); // the lookups need not wait for the server
    if (state_->Team && created) {
        // Units that were known already are left out, so the companion hears of a unit when it is
        // first stored here and not at each use.
        std::vector<Unit> made;
        for (std::size_t i = 0; i < units.size(); ++i)
            if (receipts[i].Created)
                made.push_back(units[i]);
        state_->Team->Added(made);
    }
    return receipts;
}

// The memory takes ownership, and a companion attached before is destroyed. No lock is taken, so
// attach before other threads use the memory.
void Memory::Attach(std::unique_ptr<Companion> companion) {
    state_->Team = std::move(companion);
}

// The memory still owns what this points to; null when none is attached.
Companion* Memory::Attached() const {
    return state_->Team.get();
}

// Undoes one AddUnit: a unit it made is deleted, one it merely used gets back the values in the
// receipt. A receipt with Id 0 stands for nothing kept, so there is nothing to undo.
void Memory::TakeBack(const Receipt& receipt) {
    if (state_->ReadOnly || receipt.Id == 0)
        return;
    const std::lock_guard lock(state_->DbMutex);
    if (receipt.Created) {
        Statement remove(state_->Db, "DELETE FROM units WHERE id = ?");
        remove.Bind(1, receipt.Id).Step();
    } else {
        Statement restore(state_->Db,
                          "UPDATE units SET changed = ?, used = ?, use_count = ? WHERE id = ?");
        restore.Bind(1, receipt.Changed)
            .Bind(2, receipt.Used)
            .Bind(3, receipt.UseCount)
            .Bind(4, receipt.Id)
            .Step();
    }
    std::unique_lock write(state_->IndexMutex);
    if (const auto at = state_->ById.find(receipt.Id); at != state_->ById.end()) {
        PairIndex::Entry& entry = at->second.first->Entries[at->second.second];
        // Search, ExactTarget and SourcesOf pass over dead entries. Taking the entry out would
        // shift the positions that the maps hold.
        if (receipt.Created)
            entry.Alive = false;
        entry.Used = receipt.Used;
        entry.UseCount = receipt.UseCount;
    }
}

std::vector<Match> Memory::Lookup(std::string_view text, std::string_view sourceLanguage,
                                  std::string_view targetLanguage,
                                  const LookupOptions& options) const {
    const std::u32string collapsed = Collapsed(text);
    // At least 1, because the search for the lengths that can match would not end at 0.
    const int threshold = std::clamp(options.Threshold, 1, 100);
    std::vector<Match> matches;
    if (collapsed.empty() || options.Limit <= 0)
        return matches;
    // Copies what the sorting needs out of the index, so that its lock can be given up before the
    // rows are read.
    struct Candidate {
        int Score;
        bool Same;
        std::int64_t Used, UseCount, Id;
    };
    std::vector<Candidate> candidates;
    {
        {
            // Held for the refresh alone; the search below needs no connection, so several threads
            // can search at once.
            const std::lock_guard lock(state_->DbMutex);
            state_->Refresh();
        }
        // Lookups search the index at the same time; a unit put in waits.
        std::shared_lock read(state_->IndexMutex);
        for (const auto& [key, pair] : state_->Pairs) {
            const int source = TagRelation(pair.SourceLanguage, sourceLanguage);
            const int target = TagRelation(pair.TargetLanguage, targetLanguage);
            // Units of a related pair are offered too, for instance those of "de" for "de-AT". A
            // score of 100 among them still comes after one of the very same tags.
            if (source == 0 || target == 0)
                continue;
            std::vector<std::pair<int, std::uint32_t>> found;
            pair.Search(collapsed, threshold, found);
            for (const auto& [score, at] : found) {
                const PairIndex::Entry& entry = pair.Entries[at];
                candidates.push_back(
                    {score, source == 2 && target == 2, entry.Used, entry.UseCount, entry.Id});
            }
        }
    }
    // Score first, then the very same languages, then the last use, then how often used. The id
    // settles what is left, so that the same memory gives the same order whatever the order of the
    // hash maps.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.Score != b.Score)
            return a.Score > b.Score;
        if (a.Same != b.Same)
            return a.Same;
        if (a.Used != b.Used)
            return a.Used > b.Used;
        if (a.UseCount != b.UseCount)
            return a.UseCount > b.UseCount;
        return a.Id > b.Id;
    });
    // Taken again after IndexMutex has been released with the block above, which keeps the order
    // of the two locks.
    const std::lock_guard lock(state_->DbMutex);
    Statement row(state_->Db,
                  (std::string("SELECT ") + UnitColumns + " FROM units WHERE id = ?").c_str());
    for (const Candidate& candidate : candidates) {
        // Counts the matches made, not the candidates tried, so a row that has gone meanwhile does
        // not use up a place.
        if (static_cast<int>(matches.size()) >= options.Limit)
            break;
        row.Bind(1, candidate.Id);
        if (row.Step()) { // else taken out by another program meanwhile
            Match match;
            match.Score = candidate.Score;
            match.Source = UnitOf(row);
            match.SameLanguages = candidate.Same;
            match.Target = match.Source.Target;
            // At 100 the texts are the same but for white space, so their numbers agree and the
            // stored target is given as it is.
            if (candidate.Score < 100) {
                Adjusted adjusted = AdjustNumbers(text, match.Source.Source, match.Source.Target);
                match.Target = std::move(adjusted.Target);
                match.NumbersChanged = adjusted.Changed;
            }
            matches.push_back(std::move(match));
        }
        row.Reset();
    }
    return matches;
}

// Remembers what the thread held before, so that holds can be nested. They must end on the thread
// that made them and in reverse order, as they do when they are local variables.
Memory::Steady::Steady(const State* state) : before_(SteadyOnThisThread) {
    SteadyOnThisThread = state;
}

Memory::Steady::~Steady() {
    SteadyOnThisThread = before_;
}

// While the result lives, lookups on this thread do not ask whether other programs have written,
// so a batch of texts is spared that query each time. Units added through this memory still enter
// the index.
Memory::Steady Memory::HoldSteady() const {
    // A file that cannot be read now is told by the lookups themselves,
    // which look again while the index is not built.
    try {
        const std::lock_guard lock(state_->DbMutex);
        state_->Refresh();
    } catch (const std::exception&) {
    }
    return Steady(state_.get());
}

ExactTargets Memory::ExactTarget(std::string_view text, std::string_view sourceLanguage,
                                 std::string_view targetLanguage) const {
    ExactTargets result;
    const std::u32string collapsed = Collapsed(text);
    // An empty text would otherwise match nothing useful, and no source that is empty once
    // collapsed is put in by AddUnits.
    if (collapsed.empty())
        return result;
    struct Hit {
        bool Same;
        std::int64_t Used, Id;
    };
    std::vector<Hit> hits;
    {
        {
            const std::lock_guard lock(state_->DbMutex);
            state_->Refresh();
        }
        // Lookups search the index at the same time; a unit put in waits.
        std::shared_lock read(state_->IndexMutex);
        for (const auto& [key, pair] : state_->Pairs) {
            const int source = TagRelation(pair.SourceLanguage, sourceLanguage);
            const int target = TagRelation(pair.TargetLanguage, targetLanguage);
            if (source == 0 || target == 0)
                continue;
            // The hash finds the few entries that may be equal, and the comparison with the source
            // decides. Trigrams and distances are not needed, which makes this far cheaper than
            // Lookup.
            if (const auto hit = pair.Exact.find(PairIndex::HashOf(collapsed));
                hit != pair.Exact.end())
                for (const std::uint32_t at : hit->second)
                    if (pair.Entries[at].Alive && pair.Entries[at].Source == collapsed)
                        hits.push_back({source == 2 && target == 2, pair.Entries[at].Used,
                                        pair.Entries[at].Id});
        }
    }
    // Those of the very tags, when there are any.
    if (std::any_of(hits.begin(), hits.end(), [](const Hit& h) { return h.Same; }))
        std::erase_if(hits, [](const Hit& h) { return !h.Same; });
    if (hits.empty())
        return result;
    // The last used comes first, and of those used in the same second the one with the higher id.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.Used != b.Used ? a.Used > b.Used : a.Id > b.Id;
    });
    const std::lock_guard lock(state_->DbMutex);
    Statement row(state_->Db, "SELECT target FROM units WHERE id = ?");
    for (const Hit& hit : hits) {
        row.Bind(1, hit.Id);
        if (row.Step()) {
            std::string target = row.Text(0);
            // Units of different pairs, such as "de" and "de-AT", can hold the same target. It is
            // listed once, at the place of its most recent use.
            if (std::find(result.Targets.begin(), result.Targets.end(), target) ==
                result.Targets.end())
                result.Targets.push_back(std::move(target));
        }
        row.Reset();
    }
    return result;
}

std::vector<Unit> Memory::SourcesOf(std::string_view target, std::string_view sourceLanguage,
                                    std::string_view targetLanguage) const {
    std::vector<Unit> units;
    const std::u32string collapsed = Collapsed(target);
    if (collapsed.empty())
        return units;
    // The index holds the hash of a target but not its text, so hits can be told apart only when
    // their rows are read below.
    const std::uint64_t hash = TargetHash(target);
    struct Hit {
        bool Same;
        std::int64_t Used, Id;
    };
    std::vector<Hit> hits;
    {
        {
            const std::lock_guard lock(state_->DbMutex);
            state_->Refresh();
        }
        std::shared_lock read(state_->IndexMutex);
        for (const auto& [key, pair] : state_->Pairs) {
            const int source = TagRelation(pair.SourceLanguage, sourceLanguage);
            const int other = TagRelation(pair.TargetLanguage, targetLanguage);
            if (source == 0 || other == 0)
                continue;
            if (const auto hit = pair.Targets.find(hash); hit != pair.Targets.end())
                for (const std::uint32_t at : hit->second)
                    if (pair.Entries[at].Alive)
                        hits.push_back({source == 2 && other == 2, pair.Entries[at].Used,
                                        pair.Entries[at].Id});
        }
    }
    // Unlike ExactTarget, this keeps the units of related languages even when there are some of
    // the very same tags, and puts them after those.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.Same != b.Same)
            return a.Same;
        return a.Used != b.Used ? a.Used > b.Used : a.Id > b.Id;
    });
    if (hits.empty())
        return units;
    const std::lock_guard lock(state_->DbMutex);
    Statement row(state_->Db,
                  (std::string("SELECT ") + UnitColumns + " FROM units WHERE id = ?").c_str());
    for (const Hit& hit : hits) {
        row.Bind(1, hit.Id);
        if (row.Step()) {
            Unit unit = UnitOf(row);
            if (Collapsed(unit.Target) == collapsed) // not another target of the same hash
                units.push_back(std::move(unit));
        }
        row.Reset();
    }
    return units;
}

// Goes through the table row by row without the index, the last used first, and stops once limit
// units are found. DbMutex is held all the while, so a rare word in a large memory keeps other
// calls waiting.
std::vector<Unit> Memory::Concordance(std::string_view words, std::string_view sourceLanguage,
                                      std::string_view targetLanguage, int limit) const {
    std::vector<Unit> units;
    const std::u32string wanted = Loose(Collapsed(words));
    if (wanted.empty() || limit <= 0)
        return units;
    const std::lock_guard lock(state_->DbMutex);
    Statement rows(
        state_->Db,
        (std::string("SELECT ") + UnitColumns + " FROM units ORDER BY used DESC, id DESC").c_str());
    while (rows.Step() && static_cast<int>(units.size()) < limit) {
        // Tested here and not in the query, since SQL does not know that "de" and "de-AT" are
        // related.
        if (TagRelation(rows.Text(1), sourceLanguage) == 0 ||
            TagRelation(rows.Text(2), targetLanguage) == 0)
            continue;
        // Case ignored as Loose does, not punctuation inside.
        const auto holds = [&](const std::string& text) {
            const std::u32string lower = Loose(Collapsed("." + text + "."));
            return lower.find(wanted) != std::u32string::npos;
        };
        // The words may stand in either language, so a unit counts when its source or its target
        // holds them.
        if (holds(rows.Text(3)) || holds(rows.Text(4)))
            units.push_back(UnitOf(rows));
    }
    return units;
}

std::vector<PairCount> Memory::Stats() const {
    std::vector<PairCount> counts;
    const std::lock_guard lock(state_->DbMutex);
    // Tags that differ in case are counted together, and the spelling shown is that of one row of
    // the group.
    Statement rows(state_->Db, "SELECT source_lang, target_lang, count(*) FROM units GROUP BY "
                               "lower(source_lang), lower(target_lang) ORDER BY 1, 2");
    while (rows.Step())
        counts.push_back({rows.Text(0), rows.Text(1), rows.Int(2)});
    return counts;
}

std::int64_t Memory::Size() const {
    const std::lock_guard lock(state_->DbMutex);
    Statement rows(state_->Db, "SELECT count(*) FROM units");
    rows.Step();
    return rows.Int(0);
}

// Reads a file of units into the memory in one transaction: if it does not parse to its end,
// nothing of it is kept. Unlike AddUnits this throws when the memory is read-only, as the user
// asked for just this.
ImportCount Memory::Import(const std::string& file, const ImportOptions& options) {
    ImportCount count;
    if (state_->ReadOnly)
        throw Error(
            Say("the memory %s cannot be written: nothing of %s is kept", {state_->Path, file}));
    const std::lock_guard lock(state_->DbMutex);
    sqlite3* db = state_->Db;
    Exec(db, "BEGIN IMMEDIATE");
    try {
        Statement select(db, SelectByKey);
        Statement insert(db, InsertUnit);
        // Takes the larger count instead of adding up, so that importing the same file twice does
        // not raise the counts.
        Statement update(db, "UPDATE units SET use_count = max(use_count, ?), used = max(used, ?) "
                             "WHERE id = ?");
        const std::int64_t now = Now();
        ReadUnits(
            file, options,
            [&](const FileUnit& unit) {
                const std::u32string source = Collapsed(unit.Source);
                const std::int64_t key =
                    KeyOf(unit.SourceLanguage, unit.TargetLanguage, Utf8(source), unit.Target);
                const auto same = state_->SameKey(key, unit.SourceLanguage, unit.TargetLanguage,
                                                  source, unit.Target, select);
                // Without a last use the time of the last change stands in, and without that the
                // present. A unit changed at 200 with no use told is stored as used at 200.
                const std::int64_t used = unit.Used ? unit.Used : unit.Changed ? unit.Changed : now;
                // A file that tells no count gives 0, while a stored unit counts as used at least
                // once.
                const std::int64_t uses = std::max<std::int64_t>(unit.UseCount, 1);
                if (!same.empty()) {
                    ++count.Known;
                    update.Bind(1, uses).Bind(2, used).Bind(3, same[0].Id).Step();
                    update.Reset();
                    return;
                }
                ++count.Added;
                // A missing time of creation becomes the present, and a missing time of change
                // becomes that of creation, so a new row has no time of 0.
                const std::int64_t created = unit.Created ? unit.Created : now;
                insert.Bind(1, key)
                    .Bind(2, unit.SourceLanguage)
                    .Bind(3, unit.TargetLanguage)
                    .Bind(4, unit.Source)
                    .Bind(5, unit.Target)
                    .Bind(6, unit.Page)
                    .Bind(7, unit.TextNumber)
                    .Bind(8, file)
                    .Bind(9, created)
                    .Bind(10, unit.Changed ? unit.Changed : created)
                    .Bind(11, used)
                    .Bind(12, uses);
                insert.Step();
                insert.Reset();
            },
            count);
        Exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Follows the commit, so that the index takes in nothing that could still be rolled back.
    state_->AfterWrite();
    return count;
}

// each runs with DbMutex held and a statement open, so it must not call back into methods of this
// memory that lock. The order by id gives the units in the order they were put in.
void Memory::ForEach(const std::function<void(const Unit&)>& each) const {
    const std::lock_guard lock(state_->DbMutex);
    Statement rows(state_->Db,
                   (std::string("SELECT ") + UnitColumns + " FROM units ORDER BY id").c_str());
    while (rows.Step())
        each(UnitOf(rows));
}

void Memory::ExportTmx(const std::string& file) const {
    std::string headerSource;
    // Stats and ForEach each lock DbMutex for themselves, so this method must not hold it. One
    // source language goes into the header; as soon as a second turns up, even a related one such
    // as "en" beside "en-US", the header says "*all*", the value TMX has for files of mixed source
    // languages.
    for (const PairCount& pair : Stats()) {
        if (headerSource.empty())
            headerSource = pair.SourceLanguage;
        else if (TagRelation(headerSource, pair.SourceLanguage) != 2) {
            headerSource = "*all*";
            break;
        }
    }
    WriteFileAtomic(file, [&](Output& out) {
        WriteTmx(out, headerSource,
                 [&](const std::function<void(const Unit&)>& each) { ForEach(each); });
    });
}

} // namespace ravelto::memory
