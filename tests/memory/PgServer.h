#pragma once
// A PostgreSQL server of its own for a test or a benchmark: made with initdb
// in a temporary folder, run with pg_ctl on a Unix socket there (no TCP) as
// a user other than root (which PostgreSQL refuses), stopped and removed by
// the destructor. Its database "team" belongs to the user "ravelto" with the
// password "secret".
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace ravelto::testing {

inline constexpr const char* Bin = "/usr/lib/postgresql/15/bin/";

class Server {
public:
    Server() {
        char folder[] = "/tmp/ravelto-pg-XXXXXX";
        if (!mkdtemp(folder))
            throw std::runtime_error("mkdtemp");
        dir_ = folder;
        if (geteuid() == 0) {
            const passwd* user = getpwnam("postgres");
            if (!user)
                user = getpwnam("nobody");
            if (chown(folder, user->pw_uid, user->pw_gid) != 0)
                throw std::runtime_error("chown");
            as_ = std::string("runuser -u ") + user->pw_name + " -- ";
        }
        std::ofstream(dir_ + "/pw") << "secret\n";
        if (geteuid() == 0)
            Shell("chown " + Owner() + " " + dir_ + "/pw");
        Shell(as_ + Bin + "initdb -D " + dir_ + "/data -U ravelto --pwfile=" + dir_ +
              "/pw -A scram-sha-256 -E UTF8 --no-locale >" + dir_ + "/initdb.log 2>&1");
        Start();
        PGconn* admin = PQconnectdb(("postgresql://ravelto:secret@/postgres?host=" + dir_).c_str());
        PQclear(PQexec(admin, "CREATE DATABASE team"));
        PQfinish(admin);
    }
    ~Server() {
        std::system(
            (as_ + Bin + "pg_ctl -D " + dir_ + "/data -m immediate stop >/dev/null 2>&1").c_str());
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void Start() {
        Shell(as_ + Bin + "pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -o \"-k " + dir_ +
              " -c listen_addresses= -c fsync=off\" start >/dev/null");
    }
    void Stop() { Shell(as_ + Bin + "pg_ctl -D " + dir_ + "/data -m fast -w stop >/dev/null"); }

    std::string Address(const std::string& password = "secret",
                        const std::string& database = "team") const {
        return "postgresql://ravelto:" + password + "@/" + database + "?host=" + dir_;
    }
    const std::string& Dir() const { return dir_; }

    // One value of a query run on the team database.
    std::string Value(const std::string& sql) const {
        PGconn* db = PQconnectdb(Address().c_str());
        PGresult* result = PQexec(db, sql.c_str());
        std::string value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
                                ? PQgetvalue(result, 0, 0)
                                : "error: " + std::string(PQerrorMessage(db));
        PQclear(result);
        PQfinish(db);
        return value;
    }

private:
    std::string Owner() const { return as_.substr(11, as_.size() - 15); }
    static void Shell(const std::string& command) {
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("failed: " + command);
    }
    std::string dir_, as_;
};

} // namespace ravelto::testing
