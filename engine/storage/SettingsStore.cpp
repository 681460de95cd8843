#include "storage/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "base/Log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "settings.db";
// Marks a database file as ours ("ML3S"); also lets a hand inspection tell it apart.
constexpr int kApplicationId = 0x4D4C3353;

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbClose>;

struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Resets a cached statement when it goes out of scope, so it never holds a read lock.
class StmtUse {
public:
    explicit StmtUse(sqlite3_stmt* s) : m_stmt(s) {}
    ~StmtUse() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt;
};

const char* typeName(const SettingsStore::Value& v) {
    switch (v.index()) {
    case 0: return "bool";
    case 1: return "int";
    default: return "float";
    }
}

// Failure while opening: `code` is the SQLite result, so the caller can tell a damaged
// file (moved aside) from an unusable location (reported to the caller).
struct OpenFailure {
    int code;
    std::string reason;
};

bool isDamaged(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string lastError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Checks the 16-byte magic of a non-empty file before SQLite sees it: SQLite would
// otherwise open (and rewrite) the -shm of a stale WAL beside a file that is not ours,
// and the companions must be moved aside as they were found.
std::optional<OpenFailure> sniffHeader(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt; // absent (created fresh) or unreadable (SQLite says why)
    char magic[16] = {};
    size_t got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (got == 0) return std::nullopt; // an empty file is an empty database
    if (got == sizeof magic && std::memcmp(magic, "SQLite format 3", sizeof magic) == 0) return std::nullopt;
    return OpenFailure{SQLITE_NOTADB, "file is not a database"};
}

// First problem of a failed integrity check, on one line (the full report can be long).
std::string firstProblem(const std::string& report) {
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        std::string line = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.rfind("***", 0) != 0) return line;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return report;
}

bool exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

} // namespace

struct SettingsStore::Impl {
    DbHandle db;
    // Declared after db so they are finalised before the connection closes.
    StmtHandle upsert;
    StmtHandle remove;
    // Every stored value, loaded at open and kept in step with each write: reads never
    // touch the disk, and a write the disk refused still holds for the rest of the run.
    std::map<std::string, Value, std::less<>> values;
    bool writeFailing = false;

    std::optional<Value> find(const std::string& key) const {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }

    // Opens one database file and makes it ready, or says why it could not.
    std::optional<OpenFailure> open(const std::string& path, bool durable);
    void write(const std::string& key, const Value& value);
    void erase(const std::string& key);
    void reportWrite(int rc, const std::string& what);
};

namespace {

std::optional<OpenFailure> exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return std::nullopt;
    std::string reason = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return OpenFailure{rc, reason};
}

std::optional<OpenFailure> prepare(sqlite3* db, const char* sql, StmtHandle& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    out.reset(stmt);
    if (rc != SQLITE_OK) return OpenFailure{rc, lastError(db)};
    return std::nullopt;
}

// Runs a query whose first column is a single text or integer result.
std::optional<OpenFailure> queryText(sqlite3* db, const char* sql, std::string& out) {
    StmtHandle stmt;
    if (auto f = prepare(db, sql, stmt)) return f;
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt.get(), 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
        return std::nullopt;
    }
    if (rc == SQLITE_DONE) {
        out.clear();
        return std::nullopt;
    }
    return OpenFailure{rc, lastError(db)};
}

// Decides whether the file holds a usable table; creates it in an empty database. A
// database with other tables and none of ours is not something to write into.
std::optional<OpenFailure> ensureSchema(sqlite3* db) {
    std::string tables;
    if (auto f = queryText(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'", tables)) return f;
    std::string columns;
    if (auto f = queryText(db,
                           "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('settings') "
                           "WHERE name IN ('key', 'type', 'value') ORDER BY name)",
                           columns)) {
        return f;
    }
    if (columns == "key,type,value") return std::nullopt;
    if (!columns.empty() || tables != "0") {
        return OpenFailure{SQLITE_FORMAT, "not a settings store: no usable settings table"};
    }
    std::string sql = "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
                      "PRAGMA application_id = " +
                      std::to_string(kApplicationId) + ";";
    return exec(db, sql.c_str());
}

std::optional<OpenFailure> loadValues(sqlite3* db, std::map<std::string, SettingsStore::Value, std::less<>>& values) {
    StmtHandle stmt;
    if (auto f = prepare(db, "SELECT key, type, value FROM settings", stmt)) return f;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        const unsigned char* rawType = sqlite3_column_text(stmt.get(), 1);
        std::string type = rawType ? reinterpret_cast<const char*>(rawType) : "";
        if (!key) continue;
        std::string k(key, static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 0)));
        bool isNull = sqlite3_column_type(stmt.get(), 2) == SQLITE_NULL;
        if (type == "bool") {
            values[k] = sqlite3_column_int64(stmt.get(), 2) != 0;
        } else if (type == "int") {
            sqlite3_int64 v = sqlite3_column_int64(stmt.get(), 2);
            v = std::clamp<sqlite3_int64>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
            values[k] = static_cast<int32_t>(v);
        } else if (type == "float") {
            // SQLite stores a NaN as NULL.
            values[k] = isNull ? std::numeric_limits<float>::quiet_NaN()
                               : static_cast<float>(sqlite3_column_double(stmt.get(), 2));
        } else {
            Log::writef("settings: key \"%s\" has unknown type \"%s\"; ignored", k.c_str(), type.c_str());
        }
    }
    if (rc != SQLITE_DONE) return OpenFailure{rc, lastError(db)};
    return std::nullopt;
}

// Moves a damaged store and its WAL companions to "<path>.corrupt-<n>" (first n free
// for all three names). Returns the new path, or nullopt with `why` set.
std::optional<std::string> moveAside(const std::string& path, std::string& why) {
    for (int n = 1; n < 10000; ++n) {
        std::string target = path + ".corrupt-" + std::to_string(n);
        if (exists(target) || exists(target + "-wal") || exists(target + "-shm")) continue;
        std::error_code ec;
        fs::rename(path, target, ec);
        if (ec) {
            why = "cannot rename to " + target + ": " + ec.message();
            return std::nullopt;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            if (!exists(path + suffix)) continue;
            fs::rename(path + suffix, target + suffix, ec);
            if (ec) {
                why = "cannot rename " + path + suffix + ": " + ec.message();
                return std::nullopt;
            }
        }
        return target;
    }
    why = "no free name for " + path + ".corrupt-<n>";
    return std::nullopt;
}

} // namespace

std::optional<OpenFailure> SettingsStore::Impl::open(const std::string& path, bool durable) {
    if (durable) {
        if (auto f = sniffHeader(path)) return f;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) return OpenFailure{rc, lastError(raw)};
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 2000);

    // Read-only checks come first so a damaged file is moved aside exactly as found.
    // The first statement reads the file header: a file that is not a database fails here.
    std::string check;
    if (auto f = queryText(raw, "PRAGMA quick_check", check)) return f;
    if (check != "ok") return OpenFailure{SQLITE_CORRUPT, "database disk image is malformed: " + firstProblem(check)};
    if (auto f = ensureSchema(raw)) return f;
    if (durable) {
        std::string mode;
        if (auto f = queryText(raw, "PRAGMA journal_mode = WAL", mode)) return f;
        if (mode != "wal") Log::writef("settings: %s: WAL journal not available (using %s)", path.c_str(), mode.c_str());
        // NORMAL: a commit survives the process being killed; flush() adds power-loss safety.
        if (auto f = exec(raw, "PRAGMA synchronous = NORMAL")) return f;
    }
    if (auto f = loadValues(raw, values)) return f;
    if (auto f = prepare(raw,
                         "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                         upsert)) {
        return f;
    }
    if (auto f = prepare(raw, "DELETE FROM settings WHERE key = ?1", remove)) return f;
    return std::nullopt;
}

void SettingsStore::Impl::reportWrite(int rc, const std::string& what) {
    if (rc == SQLITE_DONE) {
        if (writeFailing) Log::write("settings: writes succeed again");
        writeFailing = false;
        return;
    }
    // Logged once per run of failures: a full disk would otherwise log on every pickup.
    if (!writeFailing) {
        Log::writef("settings: could not save %s (%s); the value holds until the game quits", what.c_str(),
                    sqlite3_errmsg(db.get()));
    }
    writeFailing = true;
}

void SettingsStore::Impl::write(const std::string& key, const Value& value) {
    values.insert_or_assign(key, value);
    if (!upsert) return; // a store that failed to open keeps values for this run only
    StmtUse use(upsert.get());
    sqlite3_stmt* s = use.get();
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, typeName(value), -1, SQLITE_STATIC);
    if (const bool* b = std::get_if<bool>(&value)) {
        sqlite3_bind_int(s, 3, *b ? 1 : 0);
    } else if (const int32_t* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(s, 3, *i);
    } else {
        // float -> double is exact, so the value reads back bit for bit.
        sqlite3_bind_double(s, 3, static_cast<double>(std::get<float>(value)));
    }
    // A single statement outside BEGIN is its own transaction: committed on return.
    reportWrite(sqlite3_step(s), "\"" + key + "\"");
}

void SettingsStore::Impl::erase(const std::string& key) {
    values.erase(key);
    if (!remove) return;
    StmtUse use(remove.get());
    sqlite3_bind_text(use.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    reportWrite(sqlite3_step(use.get()), "the removal of \"" + key + "\"");
}

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl, std::string path)
    : m_impl(std::move(impl)), m_path(std::move(path)) {}

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& dir, std::string* error) {
    auto failWith = [error](std::string reason) -> std::unique_ptr<SettingsStore> {
        Log::write("settings: " + reason);
        if (error) *error = std::move(reason);
        return nullptr;
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return failWith("cannot create directory " + dir + ": " + ec.message());
    if (!fs::is_directory(dir, ec)) return failWith("cannot use " + dir + ": not a directory");

    std::string path = (fs::path(dir) / kFileName).string();
    auto impl = std::make_unique<Impl>();
    auto failure = impl->open(path, true);
    if (failure && isDamaged(failure->code) && exists(path)) {
        impl = std::make_unique<Impl>(); // closes the damaged file before it is moved
        std::string why;
        auto moved = moveAside(path, why);
        if (!moved) {
            return failWith(path + " could not be read (" + failure->reason + ") and could not be moved aside (" +
                            why + ")");
        }
        Log::write("settings: " + path + " could not be read (" + failure->reason + "); moved aside to " + *moved +
                   "; starting with a fresh store");
        failure = impl->open(path, true);
    }
    if (failure) return failWith("cannot open " + path + ": " + failure->reason);
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), path));
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
    auto impl = std::make_unique<Impl>();
    if (auto failure = impl->open(":memory:", false)) {
        // Only possible when SQLite cannot allocate; the game still runs on the cache.
        Log::write("settings: in-memory store: " + failure->reason);
    }
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), ":memory:"));
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) const {
    auto v = m_impl->find(key);
    if (!v) return defaultValue;
    if (const bool* b = std::get_if<bool>(&*v)) return *b;
    if (const int32_t* i = std::get_if<int32_t>(&*v)) return *i != 0;
    return std::get<float>(*v) != 0.0f;
}

int32_t SettingsStore::getIntegerForKey(const std::string& key, int32_t defaultValue) const {
    auto v = m_impl->find(key);
    if (!v) return defaultValue;
    if (const bool* b = std::get_if<bool>(&*v)) return *b ? 1 : 0;
    if (const int32_t* i = std::get_if<int32_t>(&*v)) return *i;
    // Truncates toward zero like the game's own (int) casts, saturating at the ends.
    float f = std::get<float>(*v);
    if (std::isnan(f)) return defaultValue;
    if (f <= static_cast<float>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (f >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) const {
    auto v = m_impl->find(key);
    if (!v) return defaultValue;
    if (const bool* b = std::get_if<bool>(&*v)) return *b ? 1.0f : 0.0f;
    if (const int32_t* i = std::get_if<int32_t>(&*v)) return static_cast<float>(*i);
    return std::get<float>(*v);
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) { m_impl->write(key, value); }
void SettingsStore::setIntegerForKey(const std::string& key, int32_t value) { m_impl->write(key, value); }
void SettingsStore::setFloatForKey(const std::string& key, float value) { m_impl->write(key, value); }

bool SettingsStore::hasKey(const std::string& key) const { return m_impl->values.contains(key); }

void SettingsStore::deleteKey(const std::string& key) { m_impl->erase(key); }

void SettingsStore::flush() {
    sqlite3* db = m_impl->db.get();
    if (!db || m_path == ":memory:") return;
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) Log::writef("settings: flush of %s failed (%s)", m_path.c_str(), sqlite3_errmsg(db));
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
    std::vector<Entry> out;
    out.reserve(m_impl->values.size());
    for (const auto& [key, value] : m_impl->values) out.push_back({key, value});
    return out;
}

namespace {
SettingsStore* g_instance = nullptr;
}

SettingsStore* UserDefault::getInstance() { return g_instance; }
void UserDefault::setInstance(SettingsStore* store) { g_instance = store; }

} // namespace eng
