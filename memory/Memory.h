#pragma once
// The translation memory: every text translated once, kept in one SQLite
// file per user, offered again exactly or nearly matching.
//
// A Memory may be used from several threads: lookups run at the same time
// as each other and wait while a unit is put in. The index the lookups use
// is built from the file at the first lookup (or by Prepare, which a window
// may call on a thread of its own), so that opening never waits for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace ravelto::memory {

struct Unit {
    std::int64_t Id = 0;
    std::string SourceLanguage; // BCP 47 tags, as given
    std::string TargetLanguage;
    std::string Source;
    std::string Target;
    std::string Page;            // the page it was translated in, if any
    std::int64_t TextNumber = 0; // the text's number on that page from 1; 0 for none
    std::string Origin;          // the exchange or memory file it came from, if any
    std::int64_t Created = 0;    // seconds since 1970 (UTC)
    std::int64_t Changed = 0;
    std::int64_t Used = 0;
    std::int64_t UseCount = 1;
};

struct Match {
    int Score = 0; // 0..100
    Unit Source;   // the unit as stored
    // The target to offer: the unit's, with the numbers that differ between
    // the text and the unit's source changed (NumbersChanged).
    std::string Target;
    bool NumbersChanged = false;
    bool SameLanguages = true; // the unit has the very tags asked for
};

struct LookupOptions {
    int Threshold = 75; // 30..100
    int Limit = 5;
};

// What an AddUnit did, for TakeBack to undo.
struct Receipt {
    std::int64_t Id = 0;
    bool Created = false;
    std::int64_t Changed = 0;
    std::int64_t Used = 0;
    std::int64_t UseCount = 0;
};

// The targets that exact matches of a text have (its very source after
// collapsing white space).
struct ExactTargets {
    std::vector<std::string> Targets; // distinct, most recent first
    bool One() const { return Targets.size() == 1; }
};

struct PairCount {
    std::string SourceLanguage;
    std::string TargetLanguage;
    std::int64_t Units = 0;
};

struct ImportCount {
    std::int64_t Added = 0;       // new units
    std::int64_t Known = 0;       // units the memory had already
    std::int64_t EmptySource = 0; // skipped
    std::int64_t WithoutPair = 0; // skipped: no text in one of the two languages
};

// What an import reads a file with: the languages it assumes where the file
// names none (and, where given, the only pair it takes).
struct ImportOptions {
    std::string SourceLanguage; // empty: the file's
    std::string TargetLanguage; // empty: every language of the file
};

// Tags compared case-insensitively: the same tag, or one the other with
// subtags added (de and de-DE); 2 the same, 1 related, 0 neither.
int TagRelation(std::string_view a, std::string_view b);
bool IsTag(std::string_view tag);

// Where the memory is unless told: $RAVELTO_MEMORY, else
// $XDG_DATA_HOME/Ravelto/memory.sqlite, else ~/.local/share/Ravelto/memory.sqlite.
std::string DefaultPath();

// What else keeps the units this program puts in a memory: the team's
// server of which the memory is a replica.
class Companion {
public:
    virtual ~Companion() = default;
    // The units just made (not those used once more), after their commit.
    virtual void Added(const std::vector<Unit>& units) = 0;
};

class Memory {
public:
    struct State;

    // Opens the memory at path, making it (and its folder) when missing. A
    // file that is no memory or is damaged is moved aside to
    // path.damaged (path.damaged.2, ... when that exists) and a fresh memory
    // made, with a notice; a file that cannot be written is opened for
    // lookups alone, with a notice. Throws Error for a memory of a newer
    // version than this program knows and where no memory can be made.
    // A path that is a server's address (postgresql://...) opens the local
    // replica of the team's memory there (memory/Team.h).
    static std::unique_ptr<Memory> Open(const std::string& path,
                                        std::vector<std::string>* notices = nullptr);
    ~Memory();
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    const std::string& Path() const;
    bool ReadOnly() const;

    // Builds the lookups' index, unless built.
    void Prepare() const;

    // Puts a unit in (Id, Created, Changed, Used and UseCount are set here);
    // the same pair, source and target already kept is used once more.
    // Throws Error when it cannot be written (a read-only memory does
    // nothing and returns an empty receipt).
    Receipt AddUnit(const Unit& unit);
    // The same for many, in one transaction: all of them or none. With
    // keepTimes a unit's Created (where set) is its time in the memory
    // instead of now: a unit taken from a team's server keeps its age there.
    std::vector<Receipt> AddUnits(const std::vector<Unit>& units, bool keepTimes = false);
    // Undoes what AddUnit did.
    void TakeBack(const Receipt& receipt);

    // At most options.Limit matches of the text scoring options.Threshold or
    // more, best first; ties: the very tags before related ones, the more
    // recently used, the more often used.
    std::vector<Match> Lookup(std::string_view text, std::string_view sourceLanguage,
                              std::string_view targetLanguage,
                              const LookupOptions& options = {}) const;
    // Every unit of a source of exactly the text; the targets of those of the
    // very tags, else of related ones.
    ExactTargets ExactTarget(std::string_view text, std::string_view sourceLanguage,
                             std::string_view targetLanguage) const;
    // The units whose target is the text (white space collapsed), so that a
    // page opened again shows what its translated texts were translated
    // from: those of the very tags first, else of related ones; the most
    // recently used first.
    std::vector<Unit> SourcesOf(std::string_view target, std::string_view sourceLanguage,
                                std::string_view targetLanguage) const;
    // Units of the pair whose source or target holds the words (case
    // ignored, white space collapsed), at most limit, most recent first.
    std::vector<Unit> Concordance(std::string_view words, std::string_view sourceLanguage,
                                  std::string_view targetLanguage, int limit = 50) const;

    std::vector<PairCount> Stats() const;
    std::int64_t Size() const;

    // While the guard lives, this thread's lookups take the memory as the
    // guard found it, other programs' changes included: one look at the file
    // instead of one per lookup, for a page that asks about each of its
    // texts. This program's own writes are seen as ever.
    class Steady {
    public:
        ~Steady();
        Steady(const Steady&) = delete;
        Steady& operator=(const Steady&) = delete;

    private:
        friend class Memory;
        explicit Steady(const State* state);
        const State* before_;
    };
    Steady HoldSteady() const; // never throws

    // Reads a TMX, PO or XLIFF file (by its ending) and keeps its units, all
    // in one transaction: a file that does not parse is refused with its
    // line and nothing of it kept; a failing write leaves the memory as it
    // was.
    ImportCount Import(const std::string& file, const ImportOptions& options = {});
    // Writes every unit as TMX 1.4b, the file whole or not at all.
    void ExportTmx(const std::string& file) const;

    // Hands the file's connection to use, which no other call of this
    // memory uses meanwhile: for the file's other tables (the glossary's).
    void UseDatabase(const std::function<void(sqlite3*)>& use) const;

    // Calls each for every unit, in the order they were put in.
    void ForEach(const std::function<void(const Unit&)>& each) const;

    // Hands every unit AddUnit and AddUnits make from now on to the
    // companion, which the memory keeps until it is closed.
    void Attach(std::unique_ptr<Companion> companion);
    Companion* Attached() const;

private:
    explicit Memory(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace ravelto::memory
