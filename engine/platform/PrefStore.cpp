#include "engine/platform/PrefStore.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

namespace {

// `value` has no declared type, so SQLite keeps integers and reals exactly as they were bound.
constexpr const char* CreateTable = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, "
                                    "type TEXT NOT NULL CHECK (type IN ('int', 'float')), value NOT NULL)";

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Why a file could not be used.
struct OpenFailure {
    std::string reason;
    int code = SQLITE_ERROR;
};

bool Failed(sqlite3* db, int rc, OpenFailure& failure) {
    failure.reason = sqlite3_errmsg(db);
    failure.code = rc & 0xff;
    return false;
}

// A sound file that another process holds locked, or that cannot be opened for want of resources,
// stays where it is: setting it aside would lose the player's progress for nothing.
bool KeepInPlace(const OpenFailure& failure, const fs::path& file) {
    if (failure.code == SQLITE_BUSY || failure.code == SQLITE_LOCKED || failure.code == SQLITE_NOMEM)
        return true;
    std::error_code ec;
    return failure.code == SQLITE_CANTOPEN && fs::is_regular_file(file, ec);
}

// Runs `sql` and collects the first column of every row.
bool Query(sqlite3* db, const char* sql, std::vector<std::string>& rows, OpenFailure& failure) {
    rows.clear();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) return Failed(db, rc, failure);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(raw, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (rc != SQLITE_DONE) return Failed(db, rc, failure);
    return true;
}

bool Exec(sqlite3* db, const char* sql, OpenFailure& failure) {
    std::vector<std::string> rows;
    return Query(db, sql, rows, failure);
}

// Checks that the file is a sound database holding our table (creating it in an empty one).
bool PrepareSchema(sqlite3* db, OpenFailure& failure) {
    std::vector<std::string> rows;
    if (!Query(db, "PRAGMA integrity_check", rows, failure)) return false;
    if (rows.size() != 1 || rows[0] != "ok") {
        failure.reason = "fails its integrity check: " + (rows.empty() ? std::string("no result") : rows[0]);
        return false;
    }
    if (!Query(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", rows,
               failure))
        return false;
    if (rows.empty()) return Exec(db, CreateTable, failure);
    if (rows != std::vector<std::string>{"prefs"}) {
        failure.reason = "holds tables other than prefs";
        return false;
    }
    if (!Query(db, "SELECT name FROM pragma_table_info('prefs')", rows, failure)) return false;
    if (rows != std::vector<std::string>{"key", "type", "value"}) {
        failure.reason = "has a prefs table of another layout";
        return false;
    }
    return true;
}

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

constexpr std::string_view Companions[] = {"-wal", "-shm", "-journal"};

// Renames the store and its companion files to `<file>.corrupt-<time>`; returns the new name.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    std::error_code ec;
    std::string stamp = Stamp();
    fs::path aside;
    for (int n = 0;; ++n) {
        if (n == 1000) {
            error = "no free name to move it to";
            return std::nullopt;
        }
        aside = WithSuffix(file, ".corrupt-" + stamp + (n ? "-" + std::to_string(n) : ""));
        if (!fs::exists(fs::symlink_status(aside, ec))) break;
    }
    if (fs::exists(fs::symlink_status(file, ec))) {
        fs::rename(file, aside, ec);
        if (ec) {
            error = "cannot rename it: " + ec.message();
            return std::nullopt;
        }
    }
    // A journal left beside a new file would be applied to it; it belongs with the old one.
    for (auto suffix : Companions) {
        fs::path companion = WithSuffix(file, suffix);
        if (!fs::exists(fs::symlink_status(companion, ec))) continue;
        fs::rename(companion, WithSuffix(aside, suffix), ec);
        if (ec) fs::remove_all(companion, ec);
        if (ec) {
            error = "cannot move " + companion.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

} // namespace

struct PrefStore::Db {
    Connection connection;
    Statement select;
    Statement write;
    std::string name;

    enum class Kind { Absent, Int, Float };
    struct Found {
        Kind kind = Kind::Absent;
        sqlite3_int64 integer = 0;
        double real = 0;
    };

    static std::unique_ptr<Db> Open(const std::string& name, OpenFailure& failure) {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        Connection connection(raw);
        if (!raw) {
            failure = {"out of memory", SQLITE_NOMEM};
            return nullptr;
        }
        if (rc != SQLITE_OK) {
            Failed(raw, rc, failure);
            return nullptr;
        }
        sqlite3_busy_timeout(raw, 2000);
        if (sqlite3_db_readonly(raw, "main") == 1) {
            failure.reason = "is read-only";
            return nullptr;
        }
        if (!PrepareSchema(raw, failure)) return nullptr;
        // One commit per write, synced before it returns: a crash loses nothing already written.
        if (!Exec(raw, "PRAGMA journal_mode=WAL", failure) || !Exec(raw, "PRAGMA synchronous=FULL", failure))
            return nullptr;
        auto db = std::make_unique<Db>();
        db->name = name;
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* write = nullptr;
        rc = sqlite3_prepare_v3(raw, "SELECT type, value FROM prefs WHERE key = ?1", -1,
                                SQLITE_PREPARE_PERSISTENT, &select, nullptr);
        db->select.reset(select);
        if (rc == SQLITE_OK)
            rc =
                sqlite3_prepare_v3(raw, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)",
                                   -1, SQLITE_PREPARE_PERSISTENT, &write, nullptr);
        db->write.reset(write);
        if (rc != SQLITE_OK) {
            Failed(raw, rc, failure);
            return nullptr;
        }
        db->connection = std::move(connection);
        return db;
    }

    Found Find(std::string_view key) const {
        sqlite3_stmt* s = select.get();
        Found found;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            std::string_view type(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                  static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            if (type == "int") {
                found.kind = Kind::Int;
                found.integer = sqlite3_column_int64(s, 1);
            } else if (type == "float") {
                found.kind = Kind::Float;
                found.real = sqlite3_column_double(s, 1);
            }
        } else if (rc != SQLITE_DONE) {
            Log::Error("prefs: cannot read '", key, "' from '", name,
                       "': ", sqlite3_errmsg(connection.get()));
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return found;
    }

    bool Write(std::string_view key, const char* type, const sqlite3_int64* integer, const double* real) {
        sqlite3_stmt* s = write.get();
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, type, -1, SQLITE_STATIC);
        if (integer)
            sqlite3_bind_int64(s, 3, *integer);
        else
            sqlite3_bind_double(s, 3, *real);
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE)
            Log::Error("prefs: cannot store '", key, "' in '", name, "': ", sqlite3_errmsg(connection.get()));
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }
};

PrefStore::PrefStore(const fs::path& directory) : directory_(directory) {
    const fs::path file = directory / FileName;
    OpenFailure failure;
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        failure.reason = "cannot create the folder: " + ec.message();
    } else {
        db_ = Db::Open(file.string(), failure);
        if (!db_ && !KeepInPlace(failure, file)) {
            std::string error;
            if (auto aside = MoveAside(file, error)) {
                Log::Warning("prefs: '", file.string(), "' cannot be used (", failure.reason,
                             "); moved it to '", aside->string(), "' and started a fresh store");
                failure = {};
                db_ = Db::Open(file.string(), failure);
            } else {
                failure.reason += "; " + error;
            }
        }
    }
    persistent_ = db_ != nullptr;
    if (persistent_) return;
    Log::Error("prefs: no store in '", directory.string(), "' (", failure.reason,
               "); preferences last only until the game quits");
    db_ = Db::Open(":memory:", failure);
    if (!db_) Log::Error("prefs: no store in memory either (", failure.reason, "); preferences are not kept");
}

PrefStore::~PrefStore() = default;

int PrefStore::GetInt(std::string_view key) const {
    if (!db_) return 0;
    auto found = db_->Find(key);
    if (found.kind != Db::Kind::Int) return 0;
    return static_cast<int>(std::clamp<sqlite3_int64>(found.integer, INT_MIN, INT_MAX));
}

float PrefStore::GetFloat(std::string_view key) const {
    if (!db_) return 0.0f;
    auto found = db_->Find(key);
    return found.kind == Db::Kind::Float ? static_cast<float>(found.real) : 0.0f;
}

bool PrefStore::HasKey(std::string_view key) const { return db_ && db_->Find(key).kind != Db::Kind::Absent; }

bool PrefStore::SetInt(std::string_view key, int value) {
    if (!db_) return false;
    sqlite3_int64 v = value;
    return db_->Write(key, "int", &v, nullptr);
}

bool PrefStore::SetFloat(std::string_view key, float value) {
    if (!db_) return false;
    // SQLite would turn NaN into NULL; a NaN here is a fault upstream, not a setting.
    if (std::isnan(value)) {
        Log::Error("prefs: refused to store NaN in '", key, "'");
        return false;
    }
    double v = value;
    return db_->Write(key, "float", nullptr, &v);
}

} // namespace engine
