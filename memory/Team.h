#pragma once
// A team's memory on a PostgreSQL server. The local memory file is a
// replica of it: lookups are answered from the file, the units added or
// changed on the server since the last pull are pulled into it (by a change
// number the server counts up), and the units this program makes are queued
// in the file and sent at once, or when the server can be reached again.
// Each unit carries an id made here, so that a unit sent twice is kept once.
//
// The connection is libpq's: the address (postgresql://...), the PG*
// variables and ~/.pgpass; Ravelto keeps no password.
#include "memory/Memory.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct pg_conn;
struct sqlite3;

namespace ravelto::memory {

// postgresql://... or postgres://...
bool IsServerAddress(std::string_view path);
// The address as it may be shown: without the password of its user part or
// of a password=... parameter.
std::string ShownAddress(const std::string& address);
// The replica's file: $XDG_DATA_HOME/Ravelto/memory.sqlite, else
// ~/.local/share/Ravelto/memory.sqlite.
std::string ReplicaPath();

// Opens a memory: a file, or (for a server address) the replica at
// ReplicaPath() of the team's memory; the same as Memory::Open.
std::unique_ptr<Memory> OpenAny(const std::string& path, std::vector<std::string>* notices);

struct SyncCount {
    std::int64_t Pulled = 0; // units taken from the server
    std::int64_t Pushed = 0; // units sent that the server did not hold
    std::int64_t Queued = 0; // units still waiting for the server
    bool Reached = false;
};

struct TeamCounts {
    bool Reached = false;
    std::vector<PairCount> Server;
    std::int64_t Queued = 0;
};

class Team final : public Companion {
public:
    // The memory at replicaPath as a replica of the server at address: the
    // server's tables made or brought up to this version, what is new there
    // pulled, what waits here sent. A server that cannot be reached leaves
    // the replica to work alone (said once in notices); a refused
    // connection (password, database) and a newer schema throw Error.
    // Without connect the server is first asked by the first Sync, so that a
    // window opens its memory without waiting for the network.
    static std::unique_ptr<Memory> Open(const std::string& address, const std::string& replicaPath,
                                        std::vector<std::string>* notices = nullptr,
                                        bool connect = true);
    ~Team() override;

    const std::string& Address() const { return address_; }
    bool Reachable() const;

    // Pulls, then sends the queue.
    SyncCount Sync();
    // A file's units into the replica and, in one transaction, into the
    // server (queued when it cannot be reached).
    ImportCount Import(const std::string& file, const ImportOptions& options = {});
    TeamCounts Counts();
    // Syncs every period on a thread of its own until the memory is closed
    // (a window's program calls it once); what it has to tell waits in
    // TakeNotices.
    void SyncEvery(std::chrono::milliseconds period);
    // What happened since the last call that the user should be told; never
    // waits for a Sync.
    std::vector<std::string> TakeNotices();
    // From now on the units put in are only queued, and sent by the next
    // Sync: a caller that syncs on a thread of its own never waits for the
    // server when it puts a unit in, not even for one that hangs.
    void QueueOnly();

    void Added(const std::vector<Unit>& units) override;

private:
    Team(std::string address, Memory& replica);
    bool Connect(bool fatalRefusal);
    void MakeSchema();
    std::int64_t Pull();
    std::int64_t Push();
    void Enqueue(sqlite3* db, const std::vector<Unit>& units);
    std::int64_t QueueSize();
    void Lost(const std::string& why);
    void Tell(std::string notice);

    std::string address_;
    Memory& replica_;
    sqlite3* local_ = nullptr;
    sqlite3* queue_ = nullptr; // the queue's own connection for QueueOnly
    std::mutex queueMutex_;
    pg_conn* server_ = nullptr;
    std::string serverId_, clientId_;
    bool told_ = false;
    std::atomic<bool> queueOnly_{false};
    std::int64_t lastTry_ = 0;
    SyncCount atOpen_; // what opening moved, told by the first Sync
    std::vector<std::string> notices_;
    std::mutex noticeMutex_;
    std::recursive_mutex mutex_;
    std::thread syncer_;
    std::mutex stopMutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
};

// The team whose replica the memory is, if any.
Team* TeamOf(const Memory& memory);

} // namespace ravelto::memory
