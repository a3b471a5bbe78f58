#include "engine/platform/PrefStore.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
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

// Why a file could not be used, and whether it is the file's own fault. Only a file that is not a
// sound store of ours is corrupt; a full disk, a read-only file or folder, a lock or a want of
// memory say nothing about its contents, and setting it aside would lose the player's progress.
struct OpenFailure {
    std::string reason;
    int code = SQLITE_ERROR;
    bool corrupt = false;
};

bool Failed(sqlite3* db, int rc, OpenFailure& failure) {
    failure.reason = sqlite3_errmsg(db);
    failure.code = rc & 0xff;
    failure.corrupt = failure.code == SQLITE_NOTADB || failure.code == SQLITE_CORRUPT;
    return false;
}

bool Corrupt(OpenFailure& failure, std::string reason) {
    failure.reason = std::move(reason);
    failure.corrupt = true;
    return false;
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

// Checks that the file is a sound database holding our table (creating it in an empty one, unless
// the file is only being read).
bool PrepareSchema(sqlite3* db, bool readOnly, OpenFailure& failure) {
    std::vector<std::string> rows;
    if (!Query(db, "PRAGMA integrity_check", rows, failure)) return false;
    if (rows.size() != 1 || rows[0] != "ok")
        return Corrupt(failure,
                       "fails its integrity check: " + (rows.empty() ? std::string("no result") : rows[0]));
    if (!Query(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", rows,
               failure))
        return false;
    if (rows.empty()) return readOnly || Exec(db, CreateTable, failure);
    if (rows != std::vector<std::string>{"prefs"}) return Corrupt(failure, "holds tables other than prefs");
    if (!Query(db, "SELECT name FROM pragma_table_info('prefs')", rows, failure)) return false;
    if (rows != std::vector<std::string>{"key", "type", "value"})
        return Corrupt(failure, "has a prefs table of another layout");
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

// A file URI that opens `file` read-only with no locks and no journal.
std::string ImmutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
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

    // `readOnly` opens an existing file only to read it.
    static std::unique_ptr<Db> Open(const std::string& name, bool readOnly, OpenFailure& failure) {
        std::error_code ec;
        bool uri = name.rfind("file:", 0) == 0;
        if (!uri && fs::exists(name, ec) && !fs::is_regular_file(name, ec)) {
            Corrupt(failure, "is not a file");
            return nullptr;
        }
        sqlite3* raw = nullptr;
        int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    (uri ? SQLITE_OPEN_URI : 0);
        int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        Connection connection(raw);
        if (!raw) {
            failure = {"out of memory", SQLITE_NOMEM};
            return nullptr;
        }
        if (rc != SQLITE_OK) {
            Failed(raw, rc, failure);
            return nullptr;
        }
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, 2000);
        // SQLite opens a file it may not write read-only without saying so.
        if (!readOnly && sqlite3_db_readonly(raw, "main") == 1) {
            failure = {"the file is read-only", SQLITE_READONLY};
            return nullptr;
        }
        if (!PrepareSchema(raw, readOnly, failure)) return nullptr;
        // One commit per write, synced before it returns: a crash loses nothing already written.
        if (!readOnly && (!Exec(raw, "PRAGMA journal_mode=WAL", failure) ||
                          !Exec(raw, "PRAGMA synchronous=FULL", failure)))
            return nullptr;
        auto db = std::make_unique<Db>();
        db->name = name;
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* write = nullptr;
        rc = sqlite3_prepare_v3(raw, "SELECT type, value FROM prefs WHERE key = ?1", -1,
                                SQLITE_PREPARE_PERSISTENT, &select, nullptr);
        db->select.reset(select);
        if (rc == SQLITE_OK && !readOnly)
            rc =
                sqlite3_prepare_v3(raw, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)",
                                   -1, SQLITE_PREPARE_PERSISTENT, &write, nullptr);
        db->write.reset(write);
        // A read-only file with no table yet reads as empty.
        if (rc != SQLITE_OK && !(readOnly && rc == SQLITE_ERROR)) {
            Failed(raw, rc, failure);
            return nullptr;
        }
        db->connection = std::move(connection);
        return db;
    }

    Found Find(std::string_view key) const {
        sqlite3_stmt* s = select.get();
        Found found;
        if (!s) return found;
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

    // Commits one value; on failure `error` says why.
    bool Write(std::string_view key, const Value& value, std::string& error) {
        sqlite3_stmt* s = write.get();
        if (!s) {
            error = "the file is open only for reading";
            return false;
        }
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, value.isInt ? "int" : "float", -1, SQLITE_STATIC);
        if (value.isInt)
            sqlite3_bind_int64(s, 3, value.integer);
        else
            sqlite3_bind_double(s, 3, value.real);
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(connection.get());
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }
};

PrefStore::PrefStore(const fs::path& directory) : directory_(directory), file_(directory / FileName) {
    OpenFailure failure;
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        failure.reason = "cannot create the folder: " + ec.message();
    } else {
        db_ = Db::Open(file_.string(), false, failure);
        if (!db_ && failure.corrupt) {
            std::string error;
            if (auto aside = MoveAside(file_, error)) {
                Log::Warning("prefs: '", file_.string(), "' cannot be used (", failure.reason,
                             "); moved it to '", aside->string(), "' and started a fresh store");
                failure = {};
                db_ = Db::Open(file_.string(), false, failure);
            } else {
                failure.reason += "; " + error;
            }
        }
    }
    writable_ = db_ != nullptr;
    if (writable_) return;
    // Keep the file and read what it has; writes are held and retried.
    OpenFailure readFailure;
    if (!failure.corrupt) db_ = Db::Open(file_.string(), true, readFailure);
    // Reading a journalled file needs its shared-memory companion, which a full disk or a
    // read-only folder cannot hold. With no journal left beside it the file alone is all there is,
    // and it can be read as unchanging.
    std::error_code none;
    std::uintmax_t journal = fs::file_size(WithSuffix(file_, "-wal"), none);
    bool journalEmpty = none || journal <= 32; // absent, or a header with no frames
    if (!db_ && !failure.corrupt && journalEmpty && fs::is_regular_file(file_, none))
        db_ = Db::Open(ImmutableUri(file_), true, readFailure);
    CannotWrite(failure.reason);
}

PrefStore::~PrefStore() = default;

bool PrefStore::CannotWrite(const std::string& reason) {
    lastError_ = reason;
    if (!warned_) {
        warned_ = true;
        Log::Warning("prefs: cannot write '", file_.string(), "' now (", reason, "); ",
                     db_ ? "reading the values it holds, " : "", "keeping changes for this session and ",
                     "saving them with the next write that succeeds");
    }
    return false;
}

bool PrefStore::SaveHeld() {
    if (!writable_) {
        OpenFailure failure;
        auto db = Db::Open(file_.string(), false, failure);
        if (!db) return CannotWrite(failure.reason);
        db_ = std::move(db);
        writable_ = true;
    }
    std::string error;
    for (auto it = held_.begin(); it != held_.end();) {
        if (!db_->Write(it->first, it->second, error)) {
            // A connection that met a full disk may stay failed after space returns: the next try
            // opens a fresh one, and this one serves reads until then.
            writable_ = false;
            return CannotWrite(error);
        }
        it = held_.erase(it);
    }
    if (warned_) {
        warned_ = false;
        Log::Info("prefs: '", file_.string(), "' is written again; every held change is saved");
    }
    return true;
}

bool PrefStore::Write(std::string_view key, Value value) {
    held_.insert_or_assign(std::string(key), value);
    return SaveHeld();
}

int PrefStore::GetInt(std::string_view key) const {
    sqlite3_int64 v = 0;
    if (auto it = held_.find(key); it != held_.end()) {
        if (!it->second.isInt) return 0;
        v = it->second.integer;
    } else {
        if (!db_) return 0;
        auto found = db_->Find(key);
        if (found.kind != Db::Kind::Int) return 0;
        v = found.integer;
    }
    return static_cast<int>(std::clamp<sqlite3_int64>(v, INT_MIN, INT_MAX));
}

float PrefStore::GetFloat(std::string_view key) const {
    if (auto it = held_.find(key); it != held_.end())
        return it->second.isInt ? 0.0f : static_cast<float>(it->second.real);
    if (!db_) return 0.0f;
    auto found = db_->Find(key);
    return found.kind == Db::Kind::Float ? static_cast<float>(found.real) : 0.0f;
}

bool PrefStore::HasKey(std::string_view key) const {
    return IsHeld(key) || (db_ && db_->Find(key).kind != Db::Kind::Absent);
}

bool PrefStore::SetInt(std::string_view key, int value) { return Write(key, {true, value, 0}); }

bool PrefStore::SetFloat(std::string_view key, float value) {
    // SQLite would turn NaN into NULL; a NaN here is a fault upstream, not a setting.
    if (std::isnan(value)) {
        Log::Error("prefs: refused to store NaN in '", key, "'");
        return false;
    }
    return Write(key, {false, 0, value});
}

} // namespace engine
