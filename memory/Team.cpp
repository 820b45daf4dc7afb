/*
 * Keeps a team's shared memory on a PostgreSQL server in step with a local SQLite replica, which
 * answers the lookups. A unit put into the replica comes to Added, goes into the table team_queue
 * and stays there until Push has committed it on the server; Pull fetches the rows with a change
 * number above the last one kept in team_pulled. While the server is away, units wait in the
 * queue. mutex_ guards the server's connection and local_, queueMutex_ the queue's own connection
 * and noticeMutex_ the notices, so taking notices need not wait for the network.
 */
#include "memory/Team.h"

#include "memory/Sqlite.h"

#include "engine/Errors.h"
#include "engine/Messages.h"
#include "memory/Files.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ravelto::memory {

namespace {

// The version of the server's tables this program makes and knows.
constexpr int ServerSchema = 1;
// Units pulled, and sent, per statement.
constexpr int Batch = 5000;
// The key of the lock that makes the server's tables, and that every sending
// transaction holds: change numbers are then given out in the order their
// transactions commit, so that a pull that saw number n never misses a
// smaller one committed later.
constexpr const char* LockKey = "726176656c746f";

// The team whose pull (or import) this thread is putting into the replica:
// those units came from the server, or go there by the queue already, and
// are not queued again. Per thread, so that a window's own unit put in
// while another thread pulls is queued as it should be.
thread_local const void* pullingInto = nullptr;

// Marks this thread for the length of a scope. Added then returns before it locks mutex_, which
// Sync and Import hold around the calls. Guards do not nest: the end of an inner one clears the
// mark of the outer.
struct Pulling {
    explicit Pulling(const void* team) { pullingInto = team; }
    ~Pulling() { pullingInto = nullptr; }
    Pulling(const Pulling&) = delete;
    Pulling& operator=(const Pulling&) = delete;
};

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A random (version 4) UUID, straight from the kernel: no generator state
// that a forked process would share with its parent.
std::string NewId() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            throw Error(Say("no random numbers: %s", {std::strerror(errno)}));
    }
    // The top four bits of byte 6 become the version and the top two of byte 8 the variant: 0xab
    // turns into 0x4b, 0xff into 0xbf.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static const char hex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        id += hex[bytes[i] >> 4];
        id += hex[bytes[i] & 15];
    }
    return id;
}

// Cuts a message of libpq down to what a notice can show on one line: 'ERROR:  no such table', a
// newline and further lines give 'no such table'. Text before the severity goes too; without a
// severity the first line stays whole.
std::string FirstLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (const char* prefix : {"FATAL:  ", "ERROR:  "})
        if (const auto at = text.find(prefix); at != std::string::npos)
            text = text.substr(at + std::string_view(prefix).size());
    if (const auto at = text.find('\n'); at != std::string::npos)
        text.resize(at);
    return text;
}

// A result that clears itself.
struct Result {
    PGresult* r;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(Result&& other) noexcept : r(std::exchange(other.r, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&&) = delete;
    bool Ok() const {
        const ExecStatusType s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int Rows() const { return PQntuples(r); }
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(r, row, column),
                           static_cast<std::size_t>(PQgetlength(r, row, column)));
    }
    std::int64_t Int(int row, int column) const {
        return std::strtoll(PQgetvalue(r, row, column), nullptr, 10);
    }
    std::string Code() const {
        const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        return code ? code : "";
    }
};

// A failed statement: the server's words, and whether the connection is gone.
struct ServerFault : std::runtime_error {
    bool Gone;
    ServerFault(const std::string& what, bool gone) : std::runtime_error(what), Gone(gone) {}
};

// Runs a statement with its values bound as parameters (never pasted into
// its text).
Result Run(pg_conn* db, const char* sql, const std::vector<std::string>& values = {}) {
    std::vector<const char*> pointers;
    for (const std::string& v : values)
        pointers.push_back(v.c_str());
    Result result(PQexecParams(db, sql, static_cast<int>(values.size()), nullptr,
                               pointers.empty() ? nullptr : pointers.data(), nullptr, nullptr, 0));
    if (!result.Ok())
        throw ServerFault(FirstLine(PQerrorMessage(db)), PQstatus(db) != CONNECTION_OK);
    return result;
}

// An array literal of texts for a parameter of type text[].
void AppendElement(std::string& array, const std::string& value) {
    // The first element opens the brace, later ones add a comma: x and a"b end up as {"x","a\"b"}.
    // The quotes keep commas, braces, empty texts and the word NULL from being read as syntax.
    array += array.empty() ? "{\"" : ",\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            array += '\\';
        array += c;
    }
    array += '"';
}

std::string Closed(std::string array) {
    return array.empty() ? "{}" : array + "}";
}

} // namespace

bool IsServerAddress(std::string_view path) {
    return path.rfind("postgresql://", 0) == 0 || path.rfind("postgres://", 0) == 0;
}

// Takes the password out for notices, in both places a URI can hold it. The user part ends at the
// last @ before the path, so a password with an @ in it goes whole: u:p@q@h/d becomes u@h/d.
std::string ShownAddress(const std::string& address) {
    std::string shown = address;
    const std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        const std::size_t from = scheme + 3;
        const std::size_t end = shown.find_first_of("/?", from);
        const std::size_t at = shown.rfind('@', end == std::string::npos ? shown.size() : end);
        if (at != std::string::npos && at >= from) {
            const std::size_t colon = shown.find(':', from);
            if (colon != std::string::npos && colon < at)
                shown.erase(colon, at - colon);
        }
    }
    // password=... among the parameters
    for (std::size_t at = shown.find('?'); at != std::string::npos; at = shown.find('&', at + 1)) {
        if (shown.compare(at + 1, 9, "password=") == 0) {
            const std::size_t end = shown.find('&', at + 1);
            // Leaves the key and drops its value: ?a=1&password=pw&b=2 becomes ?a=1&password=&b=2.
            shown.erase(at + 10, end == std::string::npos ? std::string::npos : end - at - 10);
        }
    }
    return shown;
}

std::string ReplicaPath() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/Ravelto/memory.sqlite";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/Ravelto/memory.sqlite";
}

std::unique_ptr<Memory> OpenAny(const std::string& path, std::vector<std::string>* notices) {
    if (IsServerAddress(path))
        return Team::Open(path, ReplicaPath(), notices);
    return Memory::Open(path, notices);
}

Team* TeamOf(const Memory& memory) {
    return dynamic_cast<Team*>(memory.Attached());
}

Team::Team(std::string address, Memory& replica)
    : address_(std::move(address)), replica_(replica) {}

Team::~Team() {
    if (syncer_.joinable()) {
        {
            // Set under the lock the syncer waits with; otherwise it could test stop_, miss the
            // wake-up and sleep a whole period more. The join comes before the closing, as a
            // running Sync still uses the connections.
            const std::lock_guard lock(stopMutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        syncer_.join();
    }
    if (server_)
        PQfinish(server_);
    if (local_)
        sqlite3_close_v2(local_);
    if (queue_)
        sqlite3_close_v2(queue_);
}

// Opens the replica, prepares the tables of the queue and, with connect, exchanges units once
// before the memory is handed out. The team is attached last, so the units of this first Pull do
// not come to Added. A server out of reach gives a notice, one that refuses an Error.
std::unique_ptr<Memory> Team::Open(const std::string& address, const std::string& replicaPath,
                                   std::vector<std::string>* notices, bool connect) {
    std::unique_ptr<Memory> replica = Memory::Open(replicaPath, notices);
    if (replica->ReadOnly())
        throw Error(Say("the memory %s cannot be written: it cannot be the replica of a team's "
                        "memory",
                        {replicaPath}));
    std::unique_ptr<Team> team(new Team(address, *replica));
    // A second connection to the replica's file, used under mutex_ since NOMUTEX leaves the
    // locking to the caller. It waits up to ten seconds while another connection writes.
    if (sqlite3_open_v2(replicaPath.c_str(), &team->local_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw Error(
            Say("the memory %s cannot be opened: %s", {replicaPath, sqlite3_errmsg(team->local_)}));
    sqlite3_busy_timeout(team->local_, 10000);
    Exec(team->local_, "PRAGMA synchronous = NORMAL"); // the file is in WAL mode
    Exec(team->local_,
         "CREATE TABLE IF NOT EXISTS team_queue (id TEXT PRIMARY KEY, source_lang TEXT NOT "
         "NULL, target_lang TEXT NOT NULL, source TEXT NOT NULL, target TEXT NOT NULL, page "
         "TEXT NOT NULL, text_number INTEGER NOT NULL, origin TEXT NOT NULL, created INTEGER "
         "NOT NULL);"
         "CREATE TABLE IF NOT EXISTS team_pulled (server TEXT PRIMARY KEY, change INTEGER NOT "
         "NULL);"
         "CREATE TABLE IF NOT EXISTS team_client (id TEXT NOT NULL);");
    {
        // The write lock is taken before the look, so two programs opening a new replica at once
        // cannot both make a client id. Pull knows this replica's own units by that id. The block
        // ends the statements before anything else uses the connection.
        Exec(team->local_, "BEGIN IMMEDIATE");
        Statement client(team->local_, "SELECT id FROM team_client");
        if (client.Step()) {
            team->clientId_ = client.Text(0);
        } else {
            team->clientId_ = NewId();
            Statement add(team->local_, "INSERT INTO team_client (id) VALUES (?)");
            add.Bind(1, team->clientId_).Step();
        }
        Exec(team->local_, "COMMIT");
    }
    if (connect && team->Connect(true)) {
        try {
            team->atOpen_.Pulled = team->Pull();
            team->atOpen_.Pushed = team->Push();
        } catch (const ServerFault& fault) {
            team->Lost(fault.what());
        }
    }
    if (notices)
        for (std::string& notice : team->TakeNotices())
            notices->push_back(std::move(notice));
    replica->Attach(std::move(team));
    return replica;
}

bool Team::Reachable() const {
    // The state as libpq last knew it, without asking the server: a broken link shows only after a
    // statement has failed.
    return server_ && PQstatus(server_) == CONNECTION_OK;
}

// One notice for each outage: told_ stays set until Connect succeeds again. The closed connection
// makes the next Connect start afresh.
void Team::Lost(const std::string& why) {
    if (server_)
        PQfinish(server_);
    server_ = nullptr;
    if (!told_)
        Tell(Say("the team memory %s is not reachable (%s): the local replica is "
                 "used, and its new units are sent when the server is back",
                 {ShownAddress(address_), why}));
    told_ = true;
}

void Team::Tell(std::string notice) {
    const std::lock_guard lock(noticeMutex_);
    notices_.push_back(std::move(notice));
}

// Returns false when the server is out of reach. With fatalRefusal a refused login or database
// throws instead; Added passes false, so that such a refusal does not break putting in a unit.
bool Team::Connect(bool fatalRefusal) {
    if (Reachable())
        return true;
    if (server_) {
        PQfinish(server_);
        server_ = nullptr;
    }
    lastTry_ = Now();
    const char* keys[] = {"dbname", "connect_timeout", "client_encoding",
                          "fallback_application_name", nullptr};
    const char* values[] = {address_.c_str(), "5", "UTF8", "ravelto", nullptr};
    // The 1 lets libpq read the address given as dbname as a whole URI. Keys after it win over the
    // same ones in the address: the timeout is 5 seconds whatever it says, the application name
    // only a fallback.
    server_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(server_) != CONNECTION_OK) {
        const std::string why = FirstLine(server_ ? PQerrorMessage(server_) : "out of memory");
        // The server answered and said no: that will not mend itself.
        const bool refused = PQconnectionNeedsPassword(server_) ||
                             why.find("password") != std::string::npos ||
                             why.find("authentication") != std::string::npos ||
                             why.find("does not exist") != std::string::npos ||
                             why.find("pg_hba.conf") != std::string::npos ||
                             why.find("invalid") != std::string::npos;
        if (refused && fatalRefusal) {
            PQfinish(server_);
            server_ = nullptr;
            throw Error(Say("the team memory %s refuses the connection: %s",
                            {ShownAddress(address_), why}));
        }
        Lost(why);
        return false;
    }
    try {
        MakeSchema();
    } catch (const ServerFault& fault) {
        if (!fault.Gone)
            throw Error(Say("the team memory %s cannot be used: %s",
                            {ShownAddress(address_), fault.what()}));
        Lost(fault.what());
        return false;
    }
    if (told_)
        Tell(Say("the team memory %s is reachable again", {ShownAddress(address_)}));
    told_ = false;
    return true;
}

// Makes the tables where there are none, checks their version and reads the server's id, in one
// transaction: PostgreSQL rolls back table creation too, so a failure leaves nothing half made.
void Team::MakeSchema() {
    Run(server_, "BEGIN");
    try {
        // Held until the transaction ends. Of two programs that meet an empty server the second
        // waits here and then finds the tables made.
        Run(server_, "SELECT pg_advisory_xact_lock(('x' || $1)::bit(64)::bigint)", {LockKey});
        Result made(Run(server_, "SELECT to_regclass('ravelto_meta') IS NOT NULL"));
        int version = 0;
        if (made.Text(0, 0) == "t") {
            Result row(Run(server_, "SELECT value FROM ravelto_meta WHERE key = $1", {"schema"}));
            version = row.Rows() ? std::atoi(row.Text(0, 0).c_str()) : 0;
        }
        if (version > ServerSchema) {
            Run(server_, "ROLLBACK");
            throw Error(Say(
                "the team memory %s was made by a newer version of Ravelto (its "
                "version %d; this one knows %d): it is left as it is",
                {ShownAddress(address_), std::to_string(version), std::to_string(ServerSchema)}));
        }
        if (version < 1) {
            Run(server_, "CREATE TABLE ravelto_meta (key text PRIMARY KEY, value text NOT NULL)");
            Run(server_, "CREATE SEQUENCE ravelto_changes");
            Run(server_,
                "CREATE TABLE ravelto_units (id uuid PRIMARY KEY, change bigint NOT NULL, client "
                "text NOT NULL, source_lang text NOT NULL, target_lang text NOT NULL, source text "
                "NOT NULL, target text NOT NULL, page text NOT NULL DEFAULT '', text_number bigint "
                "NOT NULL DEFAULT 0, origin text NOT NULL DEFAULT '', created bigint NOT NULL)");
            // One unit per pair, source and target, whoever sends it.
            Run(server_, "CREATE UNIQUE INDEX ravelto_units_same ON ravelto_units "
                         "(lower(source_lang), lower(target_lang), md5(source), md5(target))");
            Run(server_, "CREATE INDEX ravelto_units_change ON ravelto_units (change)");
            Run(server_, "CREATE INDEX ravelto_units_exact ON ravelto_units USING hash (source)");
            // Near matches on the server itself, where the extension may be
            // made; the replicas look up without it.
            Run(server_, "SAVEPOINT trigrams");
            // A failed statement would make PostgreSQL refuse the rest of the transaction; going
            // back to the savepoint gives up the extension and its index alone.
            try {
                Run(server_, "CREATE EXTENSION IF NOT EXISTS pg_trgm");
                Run(server_, "CREATE INDEX ravelto_units_trigrams ON ravelto_units USING gin "
                             "(source gin_trgm_ops)");
                Run(server_, "RELEASE SAVEPOINT trigrams");
            } catch (const ServerFault& fault) {
                if (fault.Gone)
                    throw;
                Run(server_, "ROLLBACK TO SAVEPOINT trigrams");
            }
            // The random id names this database in the replicas' team_pulled: the mark holds when
            // the address changes, and a new database at an old address is pulled from the start.
            Run(server_, "INSERT INTO ravelto_meta (key, value) VALUES ($1, $2), ($3, $4)",
                {"schema", std::to_string(ServerSchema), "server", NewId()});
        }
        Result id(Run(server_, "SELECT value FROM ravelto_meta WHERE key = $1", {"server"}));
        serverId_ = id.Rows() ? id.Text(0, 0) : address_;
        Run(server_, "COMMIT");
    } catch (const ServerFault&) {
        // Not through Run, whose exception would take the place of the one under way.
        if (PQstatus(server_) == CONNECTION_OK)
            PQclear(PQexec(server_, "ROLLBACK"));
        throw;
    }
}

// Fetches in batches what others have sent, from the mark on, and returns how many units that
// were, known ones included. 12000 new rows come as 5000, 5000 and 2000, and the short batch ends
// the loop; after exactly 10000 an empty one does.
std::int64_t Team::Pull() {
    std::int64_t since = 0, pulled = 0;
    {
        // The block ends this read before the loop. Left open it would hold local_ to an old view
        // of the file, and writing the mark after the replica's connection has committed would
        // fail as busy.
        Statement last(local_, "SELECT change FROM team_pulled WHERE server = ?");
        last.Bind(1, serverId_);
        if (last.Step())
            since = last.Int(0);
    }
    for (;;) {
        Result rows(Run(server_,
                        "SELECT id, change, client, source_lang, target_lang, source, target, "
                        "page, text_number, origin, created FROM ravelto_units WHERE change > $1 "
                        "ORDER BY "
                        "change LIMIT $2",
                        {std::to_string(since), std::to_string(Batch)}));
        if (rows.Rows() == 0)
            break;
        std::vector<Unit> units;
        for (int i = 0; i < rows.Rows(); ++i) {
            // Before the test for own units, so that the mark moves past those too.
            since = std::max(since, rows.Int(i, 1));
            if (rows.Text(i, 2) == clientId_)
                continue; // this replica's own
            Unit unit;
            unit.SourceLanguage = rows.Text(i, 3);
            unit.TargetLanguage = rows.Text(i, 4);
            unit.Source = rows.Text(i, 5);
            unit.Target = rows.Text(i, 6);
            unit.Page = rows.Text(i, 7);
            unit.TextNumber = rows.Int(i, 8);
            unit.Origin = rows.Text(i, 9);
            unit.Created = rows.Int(i, 10);
            units.push_back(std::move(unit));
        }
        {
            const Pulling here(this);
            // The units are committed before the mark. A stop in between only fetches the batch
            // again, and units already kept are used once more, not doubled.
            replica_.AddUnits(units, true);
        }
        pulled += static_cast<std::int64_t>(units.size());
        Statement keep(local_, "INSERT INTO team_pulled (server, change) VALUES (?, ?) ON "
                               "CONFLICT (server) DO UPDATE SET change = excluded.change");
        keep.Bind(1, serverId_).Bind(2, since).Step();
        if (rows.Rows() < Batch)
            break;
    }
    return pulled;
}

// Sends the whole queue in one server transaction and then removes what was sent; with an empty
// queue the server is not touched. Returns the units the server took as new: of 3 queued with 1
// known there, 2 are returned and 3 leave the queue.
std::int64_t Team::Push() {
    if (QueueSize() == 0)
        return 0;
    std::vector<std::string> ids;
    std::int64_t pushed = 0;
    Run(server_, "BEGIN");
    try {
        Run(server_, "SELECT pg_advisory_xact_lock(('x' || $1)::bit(64)::bigint)", {LockKey});
        Statement queued(local_, "SELECT id, source_lang, target_lang, source, target, page, "
                                 "text_number, origin, created FROM team_queue ORDER BY "
                                 "rowid");
        bool more = queued.Step();
        while (more) {
            std::string columns[9];
            int n = 0;
            for (; n < Batch && more; ++n, more = queued.Step()) {
                ids.push_back(queued.Text(0));
                for (int c = 0; c < 9; ++c)
                    AppendElement(columns[c], queued.Text(c));
            }
            std::vector<std::string> values{clientId_};
            for (std::string& column : columns)
                values.push_back(Closed(std::move(column)));
            // A unit whose id, or whose pair and texts, the server has is skipped. Its change
            // number is spent all the same; the gap does no harm, as Pull only asks for greater
            // numbers.
            Result added(Run(
                server_,
                "INSERT INTO ravelto_units (id, change, client, source_lang, target_lang, source, "
                "target, page, text_number, origin, created) SELECT u.id, "
                "nextval('ravelto_changes'), $1, u.sl, u.tl, u.s, u.t, u.p, u.n, u.o, u.c FROM "
                "unnest($2::uuid[], $3::text[], $4::text[], $5::text[], $6::text[], $7::text[], "
                "$8::bigint[], $9::text[], $10::bigint[]) AS u(id, sl, tl, s, t, p, n, o, c) ON "
                "CONFLICT DO NOTHING",
                values));
            pushed += std::strtoll(PQcmdTuples(added.r), nullptr, 10);
        }
        Run(server_, "COMMIT");
    } catch (const ServerFault&) {
        if (PQstatus(server_) == CONNECTION_OK)
            PQclear(PQexec(server_, "ROLLBACK"));
        throw;
    } catch (...) {
        if (PQstatus(server_) == CONNECTION_OK)
            PQclear(PQexec(server_, "ROLLBACK"));
        throw;
    }
    // Sent: a unit sent again after a crash right here is known by its id.
    Exec(local_, "BEGIN IMMEDIATE");
    Statement sent(local_, "DELETE FROM team_queue WHERE id = ?");
    // By id and not the whole table: another connection may have queued units since they were
    // read. Those the server skipped go too, as it has them.
    for (const std::string& id : ids) {
        sent.Bind(1, id).Step();
        sent.Reset();
    }
    Exec(local_, "COMMIT");
    return pushed;
}

// Writes units into the queue through whichever connection the caller has locked, all or none.
// Each gets a new id, which becomes its key on the server, and a unit without a time gets the
// present one.
void Team::Enqueue(sqlite3* db, const std::vector<Unit>& units) {
    const std::int64_t now = Now();
    Exec(db, "BEGIN IMMEDIATE");
    try {
        Statement add(db, "INSERT INTO team_queue (id, source_lang, target_lang, source, target, "
                          "page, text_number, origin, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Unit& unit : units) {
            add.Bind(1, NewId())
                .Bind(2, unit.SourceLanguage)
                .Bind(3, unit.TargetLanguage)
                .Bind(4, unit.Source)
                .Bind(5, unit.Target)
                .Bind(6, unit.Page)
                .Bind(7, unit.TextNumber)
                .Bind(8, unit.Origin)
                .Bind(9, unit.Created ? unit.Created : now);
            add.Step();
            add.Reset();
        }
        Exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::int64_t Team::QueueSize() {
    Statement count(local_, "SELECT count(*) FROM team_queue");
    count.Step();
    return count.Int(0);
}

// Called by the replica after its commit. The unit is in the queue before the server is tried, so
// a lost connection leaves it waiting there.
void Team::Added(const std::vector<Unit>& units) {
    if (pullingInto == this || units.empty())
        return;
    if (queueOnly_) {
        // The Sync that may be waiting for the server holds mutex_ and the
        // replica's connection; the queue has a connection of its own.
        const std::lock_guard lock(queueMutex_);
        Enqueue(queue_, units);
        return;
    }
    const std::lock_guard lock(mutex_);
    Enqueue(local_, units);
    // A server that was gone is asked again now and then, not at every unit.
    if (!Reachable() && Now() - lastTry_ < 5)
        return;
    if (!Connect(false))
        return;
    try {
        Push();
    } catch (const ServerFault& fault) {
        Lost(fault.what());
    }
}

SyncCount Team::Sync() {
    const std::lock_guard lock(mutex_);
    // Taken once, so the exchange made by Open shows in the first Sync only.
    SyncCount count = std::exchange(atOpen_, {});
    if (Connect(true)) {
        try {
            count.Pulled += Pull();
            count.Pushed += Push();
            count.Reached = true;
        } catch (const ServerFault& fault) {
            Lost(fault.what());
        }
    }
    count.Queued = QueueSize();
    return count;
}

ImportCount Team::Import(const std::string& file, const ImportOptions& options) {
    const std::lock_guard lock(mutex_);
    std::vector<Unit> units;
    ImportCount count;
    // Reads the whole file before anything is written, so a file that fails leaves queue and
    // replica alone.
    ReadUnits(
        file, options,
        [&](const FileUnit& read) {
            Unit unit;
            unit.SourceLanguage = read.SourceLanguage;
            unit.TargetLanguage = read.TargetLanguage;
            unit.Source = read.Source;
            unit.Target = read.Target;
            unit.Page = read.Page;
            unit.TextNumber = read.TextNumber;
            unit.Origin = file;
            unit.Created = read.Created;
            units.push_back(std::move(unit));
        },
        count);
    // Queued first, so that a unit the replica holds is never one the server
    // will not get; then the whole queue in one transaction.
    Enqueue(local_, units);
    std::vector<Receipt> receipts;
    {
        const Pulling here(this);
        // Keeps the file's times where it gives them. Without the mark the replica would call
        // Added, which would queue the units twice and wait for mutex_, held here.
        receipts = replica_.AddUnits(units, true);
    }
    for (const Receipt& receipt : receipts)
        ++(receipt.Created ? count.Added : count.Known);
    if (Connect(true)) {
        try {
            Push();
        } catch (const ServerFault& fault) {
            Lost(fault.what());
        }
    }
    return count;
}

TeamCounts Team::Counts() {
    const std::lock_guard lock(mutex_);
    TeamCounts counts;
    if (Connect(true)) {
        try {
            // Tags that differ only in case are one pair; min picks one of the spellings to show,
            // so de-DE and de-de give one row.
            Result rows(Run(server_, "SELECT min(source_lang), min(target_lang), count(*) FROM "
                                     "ravelto_units GROUP BY lower(source_lang), "
                                     "lower(target_lang) ORDER BY 1, 2"));
            for (int i = 0; i < rows.Rows(); ++i)
                counts.Server.push_back({rows.Text(i, 0), rows.Text(i, 1), rows.Int(i, 2)});
            counts.Reached = true;
        } catch (const ServerFault& fault) {
            Lost(fault.what());
        }
    }
    counts.Queued = QueueSize();
    return counts;
}

// Starts the thread that calls Sync, first after one period; a later call changes nothing, the
// period included.
void Team::SyncEvery(std::chrono::milliseconds period) {
    if (syncer_.joinable())
        return;
    syncer_ = std::thread([this, period] {
        std::unique_lock lock(stopMutex_);
        while (!stopped_.wait_for(lock, period, [this] { return stop_; })) {
            lock.unlock();
            try {
                Sync();
            } catch (const std::exception& e) {
                // An exception leaving the thread would end the program; as a notice it lets the
                // next period try again.
                Tell(e.what());
            }
            lock.lock();
        }
    });
}

std::vector<std::string> Team::TakeNotices() {
    const std::lock_guard lock(noticeMutex_);
    return std::exchange(notices_, {});
}

// From here on Added only queues, over a connection of its own, and leaves the sending to Sync.
void Team::QueueOnly() {
    const std::lock_guard lock(queueMutex_);
    if (!queue_) {
        const std::string path = replica_.Path();
        if (sqlite3_open_v2(path.c_str(), &queue_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite gives a handle even for a failed open; it holds the message and has to be
            // closed. Null lets a later call try again.
            const std::string what = sqlite3_errmsg(queue_);
            sqlite3_close_v2(queue_);
            queue_ = nullptr;
            throw Error(Say("the memory %s cannot be opened: %s", {path, what}));
        }
        sqlite3_busy_timeout(queue_, 10000);
    }
    // Set last: Added tests it before it takes queueMutex_ and then needs queue_ open.
    queueOnly_ = true;
}

} // namespace ravelto::memory
