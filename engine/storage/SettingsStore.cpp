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
#include <set>
#include <system_error>
#include <utility>

#include "base/Log.h"
#include "storage/WalCheckpointer.h"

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

// Failures that say nothing about the file's content: the location cannot hold a store
// (or is busy). Every other failure of an existing file means it is not a store we can
// use, and it is moved aside.
bool isLocationProblem(int code) {
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT:
    case SQLITE_AUTH:
    case SQLITE_PROTOCOL: return true;
    default: return false;
    }
}

std::string lastError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

const char* kindOf(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "a directory";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
    }
}

// The store and its WAL companions must be plain files: opening a FIFO blocks, a device
// or a directory can never be a database. Looked at (through symbolic links) before
// anything opens them.
std::optional<OpenFailure> checkFileKinds(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        const fs::file_status st = fs::status(path + suffix, ec);
        if (st.type() == fs::file_type::not_found || st.type() == fs::file_type::regular) continue;
        return OpenFailure{SQLITE_NOTADB, fs::path(path + suffix).filename().string() + " is " + kindOf(st.type())};
    }
    return std::nullopt;
}

// Checks the 16-byte magic of a non-empty file before SQLite sees it: SQLite would
// otherwise open (and rewrite) the -shm of a stale WAL beside a file that is not ours,
// and the companions must be moved aside as they were found.
std::optional<OpenFailure> sniffHeader(const std::string& path) {
    if (auto f = checkFileKinds(path)) return f;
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
    // Keys whose last change the disk refused; written again with the next good write.
    std::set<std::string, std::less<>> unsaved;
    bool writeFailing = false;
    std::string path;     // of the open database file
    bool durable = false; // a file (not an in-memory database)
    bool replacing = false;
    // Checkpoints the log off the commit path (null: SQLite's own checkpoints, in the
    // commit that fills the log). Declared after db: it goes first, so the store's own
    // connection is the last one to close and leaves no log behind.
    std::unique_ptr<WalCheckpointer> checkpointer;

    std::optional<Value> find(const std::string& key) const {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }

    // Opens one database file and makes it ready, or says why it could not.
    std::optional<OpenFailure> open(const std::string& path, bool durable);
    // Moves the log's checkpoints onto a thread of their own; without one SQLite keeps
    // running them inside commits.
    void startCheckpointer();
    bool write(const std::string& key, const Value& value);
    bool erase(const std::string& key);

private:
    // Writes the key's in-memory state (its value, or its absence) to disk.
    bool store(const std::string& key);
    bool saveUnsaved();
    // A file that opened well but turns out damaged when written: moved aside like one
    // found damaged at open, and a fresh file gets every value of the run.
    bool replaceDamaged(const std::string& reason);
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

constexpr const char* kCreateTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

// Decides whether the file holds our table and nothing else; creates it in an empty
// database. Anything else (a foreign table, a view, a trigger, an ON CONFLICT clause of
// another definition) could refuse or change our writes, so it is not written into.
std::optional<OpenFailure> ensureSchema(sqlite3* db) {
    StmtHandle stmt;
    if (auto f = prepare(db, "SELECT type, name, sql FROM sqlite_schema", stmt)) return f;
    int rows = 0;
    bool ours = false;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        ++rows;
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(stmt.get(), col);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        ours = ours || (text(0) == "table" && text(1) == "settings" && text(2) == kCreateTable);
    }
    if (rc != SQLITE_DONE) return OpenFailure{rc, lastError(db)};
    if (rows == 0) {
        std::string sql = std::string(kCreateTable) + "; PRAGMA application_id = " + std::to_string(kApplicationId) + ";";
        return exec(db, sql.c_str());
    }
    if (!ours) return OpenFailure{SQLITE_FORMAT, "not a settings store: no usable settings table"};
    if (rows > 1) return OpenFailure{SQLITE_FORMAT, "not a settings store: it holds more than the settings table"};
    return std::nullopt;
}

std::optional<OpenFailure> loadValues(sqlite3* db, std::map<std::string, SettingsStore::Value, std::less<>>& values) {
    StmtHandle stmt;
    if (auto f = prepare(db, "SELECT key, type, value FROM settings", stmt)) return f;
    int rc;
    size_t unknown = 0;
    std::string firstUnknown;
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
        } else if (unknown++ == 0) {
            firstUnknown = "\"" + k + "\" has \"" + type + "\"";
        }
    }
    if (unknown > 0) Log::write("settings: " + std::to_string(unknown) + " key(s) of unknown type ignored (" + firstUnknown + ")");
    if (rc != SQLITE_DONE) return OpenFailure{rc, lastError(db)};
    return std::nullopt;
}

bool anyOf(const std::string& path) { return exists(path) || exists(path + "-wal") || exists(path + "-shm"); }

// Moves a damaged store and its WAL companions (those that exist) to
// "<path>.corrupt-<n>" (first n free for all three names). Returns the new path, or
// nullopt with `why` set.
std::optional<std::string> moveAside(const std::string& path, std::string& why) {
    for (int n = 1; n < 10000; ++n) {
        std::string target = path + ".corrupt-" + std::to_string(n);
        if (anyOf(target)) continue;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            if (!exists(path + suffix)) continue;
            std::error_code ec;
            fs::rename(path + suffix, target + suffix, ec);
            if (ec) {
                why = "cannot rename " + path + suffix + " to " + target + suffix + ": " + ec.message();
                return std::nullopt;
            }
        }
        return target;
    }
    why = "no free name for " + path + ".corrupt-<n>";
    return std::nullopt;
}

} // namespace

std::optional<OpenFailure> SettingsStore::Impl::open(const std::string& file, bool isFile) {
    path = file;
    durable = isFile;
    if (durable) {
        if (auto f = sniffHeader(path)) return f;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) return OpenFailure{rc, lastError(raw)};
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 2000);

    // Read-only checks come first so a damaged file is moved aside exactly as found, and
    // the values are read before anything writes: a store that reads but cannot be
    // written still hands them on. The first statement reads the file header: a file
    // that is not a database fails here. The full check (not the quick one) also finds
    // rows out of key order, which lookups would miss: a write would then add a second
    // row beside a stale one instead of replacing it. A store is a few pages: it is fast.
    std::string check;
    if (auto f = queryText(raw, "PRAGMA integrity_check(1)", check)) return f;
    if (check != "ok") return OpenFailure{SQLITE_CORRUPT, "database disk image is malformed: " + firstProblem(check)};
    if (auto f = ensureSchema(raw)) return f;
    if (auto f = loadValues(raw, values)) return f;
    if (durable) {
        std::string mode;
        if (auto f = queryText(raw, "PRAGMA journal_mode = WAL", mode)) return f;
        if (mode != "wal") Log::writef("settings: %s: WAL journal not available (using %s)", path.c_str(), mode.c_str());
        // NORMAL: a commit survives the process being killed; a checkpoint adds power-loss safety.
        if (auto f = exec(raw, "PRAGMA synchronous = NORMAL")) return f;
        if (mode == "wal") startCheckpointer();
    }
    if (auto f = prepare(raw,
                         "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                         upsert)) {
        return f;
    }
    if (auto f = prepare(raw, "DELETE FROM settings WHERE key = ?1", remove)) return f;
    // A write that is rolled back: a file this SQLite may only read (its header says so)
    // fails here instead of on the first real write.
    if (auto f = exec(raw, "SAVEPOINT probe")) return f;
    StmtUse use(upsert.get());
    sqlite3_bind_text(use.get(), 1, "\x01probe", -1, SQLITE_STATIC);
    sqlite3_bind_text(use.get(), 2, "bool", -1, SQLITE_STATIC);
    sqlite3_bind_int(use.get(), 3, 0);
    rc = sqlite3_step(use.get());
    exec(raw, "ROLLBACK TO probe; RELEASE probe");
    if (rc != SQLITE_DONE) return OpenFailure{rc, lastError(raw)};
    return std::nullopt;
}

void SettingsStore::Impl::startCheckpointer() {
    std::string why;
    checkpointer = WalCheckpointer::start(path, &why);
    if (!checkpointer) {
        Log::write("settings: " + path + ": no checkpoint thread (" + why + "); writes may wait for the log now and then");
        return;
    }
    // The thread keeps the log small: a checkpoint every few dozen commits, after which
    // the next commit starts it again from the top (the file is reused, not cut back: a
    // commit that truncates it waits milliseconds). SQLite's own checkpoint inside a
    // commit stays as a last resort, for a flood of writes that no checkpoint can catch
    // up with (thousands in a row, never a game's pace): it bounds the log at 32 MB.
    exec(db.get(), "PRAGMA wal_autocheckpoint = 8192");
}

bool SettingsStore::Impl::store(const std::string& key) {
    auto it = values.find(key);
    sqlite3_stmt* s = it == values.end() ? remove.get() : upsert.get();
    int rc;
    std::string error;
    {
        // Reset when this scope ends: before replaceDamaged below finalises the statement.
        StmtUse use(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (it != values.end()) {
            const Value& value = it->second;
            sqlite3_bind_text(s, 2, typeName(value), -1, SQLITE_STATIC);
            if (const bool* b = std::get_if<bool>(&value)) {
                sqlite3_bind_int(s, 3, *b ? 1 : 0);
            } else if (const int32_t* i = std::get_if<int32_t>(&value)) {
                sqlite3_bind_int(s, 3, *i);
            } else {
                // float -> double is exact, so the value reads back bit for bit.
                sqlite3_bind_double(s, 3, static_cast<double>(std::get<float>(value)));
            }
        }
        // A single statement outside BEGIN is its own transaction: committed on return.
        rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db.get());
    }
    if (rc == SQLITE_DONE) {
        unsaved.erase(key);
        if (checkpointer) checkpointer->committed();
        return true;
    }
    if (durable && !replacing && !isLocationProblem(rc)) {
        unsaved.insert(key);
        return replaceDamaged(error);
    }
    if (!writeFailing) {
        // Once per run of failures: a full disk would otherwise log on every pickup.
        Log::writef("settings: could not save \"%s\" (%s); changes are kept in memory and saved once writes "
                    "succeed again",
                    key.c_str(), error.c_str());
    }
    writeFailing = true;
    unsaved.insert(key);
    return false;
}

// After a refused write, the next good one also writes what is still unsaved.
bool SettingsStore::Impl::saveUnsaved() {
    const std::vector<std::string> keys(unsaved.begin(), unsaved.end());
    for (const auto& key : keys)
        if (!store(key)) return false;
    Log::write("settings: writes succeed again; every change is saved");
    writeFailing = false;
    return true;
}

bool SettingsStore::Impl::write(const std::string& key, const Value& value) {
    values.insert_or_assign(key, value);
    if (!upsert) return false; // a store that keeps values in memory only
    if (!store(key)) return false;
    return !writeFailing || saveUnsaved();
}

bool SettingsStore::Impl::erase(const std::string& key) {
    values.erase(key);
    if (!remove) return false;
    if (!store(key)) return false;
    return !writeFailing || saveUnsaved();
}

bool SettingsStore::Impl::replaceDamaged(const std::string& reason) {
    const std::string file = path;
    auto current = values;
    checkpointer.reset();
    upsert.reset();
    remove.reset();
    db.reset();
    std::string why;
    auto moved = moveAside(file, why);
    if (!moved) {
        Log::write("settings: " + file + " is damaged (" + reason + ") and could not be moved aside (" + why +
                   "); progress is kept for this run only");
        return false;
    }
    if (auto failure = open(file, true)) {
        checkpointer.reset();
        upsert.reset();
        remove.reset();
        db.reset();
        values = std::move(current);
        Log::write("settings: " + file + " was damaged (" + reason + "), moved aside to " + *moved +
                   ", and a fresh store cannot be opened (" + failure->reason + "); progress is kept for this run only");
        return false;
    }
    values = std::move(current);
    Log::write("settings: " + file + " turned out damaged when written (" + reason + "); moved aside to " + *moved +
               "; a fresh store holds the " + std::to_string(values.size()) + " values of this run");
    replacing = true;
    bool saved = true;
    for (const auto& entry : values) saved = store(entry.first) && saved;
    replacing = false;
    if (saved) unsaved.clear();
    return saved;
}

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl, std::string path, bool persistent)
    : m_impl(std::move(impl)), m_path(std::move(path)), m_persistent(persistent) {}

SettingsStore::~SettingsStore() = default;

namespace {

// The files a failed open may have created: removed again so a failed start leaves the
// folder as it was (a full disk otherwise keeps a stub -shm).
class CreatedFiles {
public:
    explicit CreatedFiles(const std::string& path) {
        for (const char* suffix : {"", "-wal", "-shm"})
            if (!exists(path + suffix)) m_absent.push_back(path + suffix);
    }
    void remove() const {
        for (const auto& p : m_absent) {
            std::error_code ec;
            if (fs::is_regular_file(fs::symlink_status(p, ec))) fs::remove(p, ec);
        }
    }

private:
    std::vector<std::string> m_absent;
};

} // namespace

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& dir, std::string* error) {
    using Values = std::map<std::string, Value, std::less<>>;
    std::string path = (fs::path(dir) / kFileName).string();
    // The game goes on with what could be read; the one log line says why nothing is saved.
    auto inMemory = [&](const std::string& reason, Values carried) {
        Log::write("settings: " + reason + "; progress is kept for this run only");
        if (error) *error = reason;
        auto impl = std::make_unique<Impl>();
        impl->values = std::move(carried);
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), path, false));
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return inMemory("cannot create directory " + dir + ": " + ec.message(), {});
    if (!fs::is_directory(dir, ec)) return inMemory("cannot use " + dir + ": not a directory", {});

    const CreatedFiles created(path);
    auto impl = std::make_unique<Impl>();
    auto failure = impl->open(path, true);
    if (!failure) return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), path, true));

    Values carried = std::move(impl->values); // what was read before the failure
    impl.reset();                             // closes the file before it is moved
    if (isLocationProblem(failure->code) || !anyOf(path)) {
        created.remove();
        return inMemory("cannot open " + path + ": " + failure->reason, std::move(carried));
    }
    std::string why;
    auto moved = moveAside(path, why);
    if (!moved) {
        return inMemory(path + " could not be read (" + failure->reason + ") and could not be moved aside (" + why +
                            ")",
                        std::move(carried));
    }
    impl = std::make_unique<Impl>();
    const CreatedFiles fresh(path);
    if (auto again = impl->open(path, true)) {
        impl.reset();
        fresh.remove();
        return inMemory(path + " was moved aside to " + *moved + " (" + failure->reason +
                            ") but a fresh store cannot be opened (" + again->reason + ")",
                        std::move(carried));
    }
    std::string line = "settings: " + path + " could not be read (" + failure->reason + "); moved aside to " + *moved +
                       "; starting with a fresh store";
    if (!carried.empty()) line += " holding its " + std::to_string(carried.size()) + " readable values";
    Log::write(line);
    auto store = std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), path, true));
    for (const auto& [key, value] : carried) store->m_impl->write(key, value);
    return store;
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
    auto impl = std::make_unique<Impl>();
    if (auto failure = impl->open(":memory:", false)) {
        // Only possible when SQLite cannot allocate; the game still runs on the cache.
        Log::write("settings: in-memory store: " + failure->reason);
    }
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), ":memory:", false));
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

bool SettingsStore::setBoolForKey(const std::string& key, bool value) { return m_impl->write(key, value); }
bool SettingsStore::setIntegerForKey(const std::string& key, int32_t value) { return m_impl->write(key, value); }
bool SettingsStore::setFloatForKey(const std::string& key, float value) { return m_impl->write(key, value); }

bool SettingsStore::hasKey(const std::string& key) const { return m_impl->values.contains(key); }

bool SettingsStore::deleteKey(const std::string& key) { return m_impl->erase(key); }

size_t SettingsStore::unsavedCount() const { return m_impl->unsaved.size(); }

void SettingsStore::flush() {
    sqlite3* db = m_impl->db.get();
    if (!db || !m_persistent) return;
    if (m_impl->checkpointer) {
        m_impl->checkpointer->waitUntilCheckpointed();
        return;
    }
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) Log::writef("settings: flush of %s failed (%s)", m_path.c_str(), sqlite3_errmsg(db));
}

void SettingsStore::waitUntilCheckpointed() {
    if (m_impl->checkpointer) {
        m_impl->checkpointer->waitUntilCheckpointed();
    } else if (m_impl->db && m_persistent) {
        sqlite3_wal_checkpoint_v2(m_impl->db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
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
