/*
 * Wraps SQLite's C calls so that a failed prepare, step or script becomes an Error and a statement
 * is finalized when its object goes out of scope. A Statement is used in the order Bind, Step,
 * then Int or Text for the row, and Reset before it is bound again; Exec runs scripts whose rows
 * nobody needs. Parameters count from 1, columns from 0.
 */
#pragma once
// The memory file's statements: prepared once, bound, stepped, and every
// failure told as the memory's error.
#include "engine/Errors.h"
#include "engine/Messages.h"

#include <cstddef>
#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace ravelto::memory {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            throw Error(Say("the memory cannot be read: %s", {sqlite3_errmsg(db)}));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int at, std::int64_t value) {
        sqlite3_bind_int64(statement_, at, value);
        return *this;
    }
    Statement& Bind(int at, std::string_view value) {
        // The copy SQLite makes here lets a temporary be bound, as Team::Enqueue does with a new
        // id.
        sqlite3_bind_text(statement_, at, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row.
    bool Step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            throw Error(Say("the memory cannot be written: %s", {sqlite3_errmsg(db_)}));
        return false;
    }
    // Binding a statement that has been stepped is refused until it is reset; the reset alone
    // would keep the old values.
    void Reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const {
        // Text is asked for before its length: the first call may convert the value, and the
        // length is that of the converted bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string(
                          text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

inline void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string what = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw Error(Say("the memory cannot be written: %s", {what}));
    }
}

} // namespace ravelto::memory
