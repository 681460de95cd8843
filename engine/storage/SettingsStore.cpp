#include "storage/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
constexpr const char* kLockSuffix = ".lock";
using Clock = std::chrono::steady_clock;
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
    bool readOnly = false; // the file could only be opened for reading (a read-only folder or file)
};

// A file descriptor closed when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) {
            reset();
            m_fd = std::exchange(o.m_fd, -1);
        }
        return *this;
    }
    ~UniqueFd() { reset(); }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int get() const { return m_fd; }

private:
    int m_fd = -1;
};

// Device and inode: what tells the file the store opened from another at the same path.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> fileIdOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

enum class LockResult { Held, HeldByOther, Unavailable };

// The data folder's advisory lock: flock on "<store>.lock", held while `fd` stays open
// (the kernel drops it when the process ends, however it ends). The holder writes its
// process id into the file so that a second copy can say whose it is. Unavailable (a
// read-only folder, a file system without locks) lets the store go on unlocked.
LockResult lockFolder(const std::string& lockPath, UniqueFd& fd, long& holder) {
    fd = UniqueFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644));
    if (fd.get() < 0) return LockResult::Unavailable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fd.reset();
        return LockResult::Unavailable;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        char text[32] = {};
        const ssize_t got = ::pread(fd.get(), text, sizeof text - 1, 0);
        holder = got > 0 ? std::strtol(text, nullptr, 10) : 0;
        fd.reset();
        return busy ? LockResult::HeldByOther : LockResult::Unavailable;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd.get(), 0) == 0) {
        [[maybe_unused]] const ssize_t wrote = ::pwrite(fd.get(), pid.data(), pid.size(), 0);
    }
    return LockResult::Held;
}

// "file:" URI of a path for SQLite's URI parameters (what is not plain is %-escaped).
std::string fileUri(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "?" + query;
}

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

// SQLite's message for the last failure, with the system's own reason when the disk or
// the file system refused ("disk I/O error (No space left on device)").
std::string lastError(sqlite3* db) {
    if (!db) return "out of memory";
    std::string message = sqlite3_errmsg(db);
    const int code = sqlite3_errcode(db) & 0xff;
    const int system = sqlite3_system_errno(db);
    if (system != 0 && (code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN))
        message += std::string(" (") + std::strerror(system) + ")";
    return message;
}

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

std::string countOf(size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

bool exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

} // namespace

struct SettingsStore::Impl {
    // The data folder's lock: first, so that it goes last, once the files are closed.
    UniqueFd lock;
    DbHandle db;
    // Declared after db so they are finalised before the connection closes.
    StmtHandle upsert;
    StmtHandle remove;
    StmtHandle begin, commit, rollback;
    // Every stored value, loaded at open and kept in step with each write: reads never
    // touch the disk, and a write the disk refused still holds for the rest of the run.
    std::map<std::string, Value, std::less<>> values;
    // Keys whose last change the disk refused; written again with the next good write.
    std::set<std::string, std::less<>> unsaved;
    bool writeFailing = false;
    std::string path;     // of the open database file
    bool durable = false; // a file (not an in-memory database)
    bool replacing = false;
    // Open batches, and the keys changed inside them (written when the outermost ends).
    int batchDepth = 0;
    std::set<std::string, std::less<>> pending;
    std::string checkpointerProblem; // why the checkpoint thread could not start
    // Frames in the log after the last commit (a drop means the log started again).
    int logFrames = 0;
    // The file opened, and when its path was last looked at.
    std::optional<FileId> id;
    Clock::time_point lastLook{};
    // Checkpoints the log off the commit path (null: SQLite's own checkpoints, in the
    // commit that fills the log). Declared after db: it goes first, so the store's own
    // connection is the last one to close and leaves no log behind.
    std::unique_ptr<WalCheckpointer> checkpointer;

    // The close checkpoints what is left of the log: at NORMAL, so that it is synced.
    ~Impl() {
        if (db && checkpointer) sqlite3_exec(db.get(), "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }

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
    // The log's hook after every commit of the store's connection.
    static int afterCommit(void* self, sqlite3* db, const char* name, int frames);
    static constexpr int kLastResortFrames = 8192;
    // Writes the in-memory state of `keys` (a value, or its absence), and of every key
    // still unsaved, in one transaction. True when all of it is on disk.
    bool save(std::vector<std::string> keys);

private:
    struct Step {
        int rc;
        std::string error; // read at once: a rollback after it would replace SQLite's message
    };
    Step stepOnce(sqlite3_stmt* s);
    // Writes one key's in-memory state, inside the open transaction or as its own.
    Step writeKey(const std::string& key);
    Step writeKeys(const std::vector<std::string>& keys);
    // A file that opened well but turns out damaged when written: moved aside like one
    // found damaged at open, and a fresh file gets every value of the run.
    bool replaceDamaged(const std::string& reason);
};

namespace {

std::optional<OpenFailure> exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return std::nullopt;
    sqlite3_free(msg); // the same text as lastError(), which adds the system's reason
    return OpenFailure{rc, lastError(db)};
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

// As SQLite keeps it in the schema (it drops "IF NOT EXISTS").
constexpr const char* kCreateTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
constexpr const char* kCreateTableIfMissing =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

// Decides whether the file holds our table and nothing else; `empty` says it holds
// nothing at all. Anything else (a foreign table, a view, a trigger, an ON CONFLICT
// clause of another definition) could refuse or change our writes, so it is not written
// into.
std::optional<OpenFailure> checkSchema(sqlite3* db, bool& empty) {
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
    empty = rows == 0;
    if (empty) return std::nullopt;
    if (!ours) return OpenFailure{SQLITE_FORMAT, "not a settings store: no usable settings table"};
    if (rows > 1) return OpenFailure{SQLITE_FORMAT, "not a settings store: it holds more than the settings table"};
    return std::nullopt;
}

// Creates the table in an empty database. Inside one write transaction that looks again
// first: two copies starting at once on a fresh folder create it once, and the other
// finds it made.
std::optional<OpenFailure> ensureSchema(sqlite3* db) {
    bool empty = false;
    if (auto f = checkSchema(db, empty)) return f;
    if (!empty) return std::nullopt;
    if (auto f = exec(db, "BEGIN IMMEDIATE")) return f;
    auto failure = checkSchema(db, empty);
    if (!failure && empty) {
        const std::string sql =
            std::string(kCreateTableIfMissing) + "; PRAGMA application_id = " + std::to_string(kApplicationId) + ";";
        failure = exec(db, sql.c_str());
    }
    if (!failure) failure = exec(db, "COMMIT");
    if (failure && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    return failure;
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
    // SQLite falls back to reading a file it may not write (a read-only folder or file):
    // said here, before a log it cannot open makes the first read fail with a less
    // telling error, and never taken for damage.
    if (durable && sqlite3_db_readonly(raw, "main") == 1)
        return OpenFailure{SQLITE_READONLY, path + " can only be read", true};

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
    if (auto f = prepare(raw, "BEGIN IMMEDIATE", begin)) return f;
    if (auto f = prepare(raw, "COMMIT", commit)) return f;
    if (auto f = prepare(raw, "ROLLBACK", rollback)) return f;
    // A write that is rolled back: a file this SQLite may only read (its header says so)
    // fails here instead of on the first real write. The reason is read before the
    // rollback, whose own failure (a full disk has already undone the savepoint) would
    // replace it.
    if (auto f = exec(raw, "SAVEPOINT probe")) return f;
    std::optional<OpenFailure> failure;
    {
        StmtUse use(upsert.get());
        sqlite3_bind_text(use.get(), 1, "\x01probe", -1, SQLITE_STATIC);
        sqlite3_bind_text(use.get(), 2, "bool", -1, SQLITE_STATIC);
        sqlite3_bind_int(use.get(), 3, 0);
        rc = sqlite3_step(use.get());
        if (rc != SQLITE_DONE) failure = OpenFailure{rc, lastError(raw)};
    }
    if (!sqlite3_get_autocommit(raw)) exec(raw, "ROLLBACK TO probe; RELEASE probe");
    if (failure) return failure;
    if (durable) {
        // Said once the file has shown it takes writes: a store that cannot be used says
        // one thing, not also that its checkpoints cannot run.
        if (!checkpointerProblem.empty()) {
            Log::write("settings: " + path + ": no checkpoint thread (" + checkpointerProblem +
                       "); writes may wait for the log now and then");
        }
        id = fileIdOf(path);
        lastLook = Clock::now();
    }
    return std::nullopt;
}

namespace {

// Reads the values of a store that cannot be written (a read-only folder, or one another
// copy of the game holds): through its log when SQLite can share it, else as an
// immutable file, which skips a leftover log. `note` tells the caller which.
std::optional<OpenFailure> readValues(const std::string& path, std::map<std::string, SettingsStore::Value, std::less<>>& out,
                                      std::string& note) {
    if (auto f = sniffHeader(path)) return f;
    std::optional<OpenFailure> failure;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* raw = nullptr;
        const std::string uri = fileUri(path, query);
        int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        DbHandle db(raw);
        if (rc != SQLITE_OK) {
            failure = OpenFailure{rc, lastError(raw)};
            continue;
        }
        sqlite3_busy_timeout(raw, 2000);
        std::string check;
        bool empty = false;
        std::map<std::string, SettingsStore::Value, std::less<>> values;
        failure = queryText(raw, "PRAGMA integrity_check(1)", check);
        if (!failure && check != "ok")
            failure = OpenFailure{SQLITE_CORRUPT, "database disk image is malformed: " + firstProblem(check)};
        if (!failure) failure = checkSchema(raw, empty);
        if (!failure && !empty) failure = loadValues(raw, values);
        if (failure) continue;
        out = std::move(values);
        std::error_code ec;
        const bool log = fs::file_size(path + "-wal", ec) > 0 && !ec;
        note = std::string(query) == "mode=ro" || !log ? "" : " (its log " + path + "-wal could not be read)";
        return std::nullopt;
    }
    return failure;
}

} // namespace

void SettingsStore::Impl::startCheckpointer() {
    std::string why;
    checkpointer = WalCheckpointer::start(path, &why);
    checkpointerProblem = checkpointer ? "" : why;
    if (!checkpointer) return;
    // The thread keeps the log small: a checkpoint every few dozen commits, after which
    // the next commit starts it again from the top (the file is reused, not cut back: a
    // commit that truncates it waits milliseconds).
    //
    // The first commit after a checkpoint has copied the whole log starts it again from
    // the top with a new header, and at NORMAL that commit waits for the disk to sync the
    // log (milliseconds, every few dozen commits): the sync keeps a power loss from
    // leaving the old header in front of new frames. Here the commit skips it and the
    // hook below has the thread sync the log a moment later, off the commit path. A
    // commit is still in the file when it returns (safe from a kill); the checkpoints,
    // and the close, make it safe from a power loss as before.
    exec(db.get(), "PRAGMA synchronous = OFF");
    logFrames = 0;
    sqlite3_wal_hook(db.get(), &Impl::afterCommit, this);
}

int SettingsStore::Impl::afterCommit(void* self, sqlite3* db, const char*, int frames) {
    auto* impl = static_cast<Impl*>(self);
    if (frames < impl->logFrames && impl->checkpointer) impl->checkpointer->logRestarted();
    impl->logFrames = frames;
    // SQLite's own checkpoint inside a commit stays as a last resort, for a flood of
    // writes that no checkpoint can catch up with (thousands in a row, never a game's
    // pace): it bounds the log at 32 MB.
    if (frames >= kLastResortFrames) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

SettingsStore::Impl::Step SettingsStore::Impl::stepOnce(sqlite3_stmt* stmt) {
    StmtUse use(stmt);
    const int rc = sqlite3_step(stmt);
    return {rc, rc == SQLITE_DONE ? std::string() : lastError(db.get())};
}

SettingsStore::Impl::Step SettingsStore::Impl::writeKey(const std::string& key) {
    auto it = values.find(key);
    sqlite3_stmt* s = it == values.end() ? remove.get() : upsert.get();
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
    const int rc = sqlite3_step(s);
    return {rc, rc == SQLITE_DONE ? std::string() : lastError(db.get())};
}

SettingsStore::Impl::Step SettingsStore::Impl::writeKeys(const std::vector<std::string>& keys) {
    // A single statement outside BEGIN is its own transaction: committed on return.
    if (keys.size() == 1) return writeKey(keys.front());
    Step step = stepOnce(begin.get());
    for (size_t i = 0; step.rc == SQLITE_DONE && i < keys.size(); ++i) step = writeKey(keys[i]);
    if (step.rc == SQLITE_DONE) step = stepOnce(commit.get());
    // Some errors (a full disk) have rolled the transaction back already.
    if (step.rc != SQLITE_DONE && !sqlite3_get_autocommit(db.get())) stepOnce(rollback.get());
    return step;
}

bool SettingsStore::Impl::save(std::vector<std::string> keys) {
    if (!upsert) return false; // a store that keeps values in memory only
    for (const auto& key : unsaved)
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    if (keys.empty()) return true;
    const Step step = writeKeys(keys);
    if (step.rc == SQLITE_DONE) {
        for (const auto& key : keys) unsaved.erase(key);
        if (checkpointer) checkpointer->committed();
        if (writeFailing) {
            Log::write("settings: writes succeed again; every change is saved");
            writeFailing = false;
        }
        return true;
    }
    unsaved.insert(keys.begin(), keys.end());
    if (durable && !replacing && !isLocationProblem(step.rc)) return replaceDamaged(step.error);
    if (!writeFailing) {
        // Once per run of failures: a full disk would otherwise log on every pickup.
        std::string what = "\"" + keys.front() + "\"";
        if (keys.size() > 1) what += " and " + std::to_string(keys.size() - 1) + " more";
        Log::writef("settings: could not save %s (%s); changes are kept in memory and saved once writes "
                    "succeed again",
                    what.c_str(), step.error.c_str());
    }
    writeFailing = true;
    return false;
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
    std::vector<std::string> keys;
    for (const auto& entry : values) keys.push_back(entry.first);
    const bool saved = save(std::move(keys));
    replacing = false;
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
    const std::string lockPath = path + kLockSuffix;
    UniqueFd lock;
    bool lockCreated = false;
    // The game goes on with what could be read; the one log line says why nothing is saved.
    auto inMemory = [&](const std::string& reason, Values carried) {
        Log::write("settings: " + reason + "; progress is kept for this run only");
        if (error) *error = reason;
        // A lock file this attempt made is not left behind by a store that writes nothing.
        if (lockCreated && lock.get() >= 0) ::unlink(lockPath.c_str());
        lock.reset();
        auto impl = std::make_unique<Impl>();
        impl->values = std::move(carried);
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), path, false));
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return inMemory("cannot create directory " + dir + ": " + ec.message(), {});
    if (!fs::is_directory(dir, ec)) return inMemory("cannot use " + dir + ": not a directory", {});

    lockCreated = !exists(lockPath);
    long holder = 0;
    if (lockFolder(lockPath, lock, holder) == LockResult::HeldByOther) {
        lockCreated = false;
        Values values;
        std::string note;
        const std::string who = "another copy of the game" + (holder > 0 ? " (process " + std::to_string(holder) + ")" : "");
        if (auto f = readValues(path, values, note)) {
            return inMemory(path + " is in use by " + who + " and could not be read (" + f->reason + ")", {});
        }
        const std::string line = path + " is in use by " + who + "; this copy starts from its " +
                                 countOf(values.size(), "value") + note;
        return inMemory(line, std::move(values));
    }

    const CreatedFiles created(path);
    auto impl = std::make_unique<Impl>();
    auto failure = impl->open(path, true);
    if (!failure) {
        impl->lock = std::move(lock);
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), path, true));
    }

    Values carried = std::move(impl->values); // what was read before the failure
    impl.reset();                             // closes the file before it is moved
    const bool readOnlyFolder = ::access(dir.c_str(), W_OK) != 0;
    if (exists(path) && (failure->readOnly || (isLocationProblem(failure->code) && readOnlyFolder))) {
        // Nothing can be written here: the progress is read as it is and the run goes on
        // with it. Never moved aside: the file may be perfectly good.
        created.remove();
        Values values;
        std::string note;
        if (auto f = readValues(path, values, note))
            return inMemory(path + " can only be read and could not be read (" + f->reason + ")", std::move(carried));
        const std::string line =
            path + " can only be read; the run starts from its " + countOf(values.size(), "value") + note;
        return inMemory(line, std::move(values));
    }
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
    impl->lock = std::move(lock);
    auto store = std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl), path, true));
    for (auto& [key, value] : carried) store->m_impl->values.insert_or_assign(key, value);
    std::vector<std::string> keys;
    for (const auto& entry : carried) keys.push_back(entry.first);
    store->m_impl->save(std::move(keys));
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

bool SettingsStore::changed(const std::string& key) {
    if (m_impl->batchDepth > 0) {
        m_impl->pending.insert(key);
        return m_impl->upsert != nullptr;
    }
    checkIdentity(false);
    return m_impl->save({key});
}

bool SettingsStore::setBoolForKey(const std::string& key, bool value) {
    m_impl->values.insert_or_assign(key, value);
    return changed(key);
}
bool SettingsStore::setIntegerForKey(const std::string& key, int32_t value) {
    m_impl->values.insert_or_assign(key, value);
    return changed(key);
}
bool SettingsStore::setFloatForKey(const std::string& key, float value) {
    m_impl->values.insert_or_assign(key, value);
    return changed(key);
}

bool SettingsStore::hasKey(const std::string& key) const { return m_impl->values.contains(key); }

bool SettingsStore::deleteKey(const std::string& key) {
    m_impl->values.erase(key);
    return changed(key);
}

size_t SettingsStore::unsavedCount() const { return m_impl->unsaved.size(); }

SettingsStore::Batch::Batch(SettingsStore* store) : m_store(store), m_open(store != nullptr) {
    if (m_store) ++m_store->m_impl->batchDepth;
}

SettingsStore::Batch::~Batch() { commit(); }

bool SettingsStore::Batch::commit() {
    if (!m_open) return true;
    m_open = false;
    Impl& impl = *m_store->m_impl;
    if (--impl.batchDepth > 0 || impl.pending.empty()) return true;
    std::vector<std::string> keys(impl.pending.begin(), impl.pending.end());
    impl.pending.clear();
    m_store->checkIdentity(false);
    return m_store->m_impl->save(std::move(keys));
}

void SettingsStore::checkIdentity(bool now) {
    Impl& impl = *m_impl;
    if (!m_persistent || !impl.id) return;
    const auto t = Clock::now();
    if (!now && t - impl.lastLook < std::chrono::seconds(kIdentityCheckSeconds)) return;
    impl.lastLook = t;
    if (fileIdOf(impl.path) == impl.id) return;
    reopenAtPath();
}

void SettingsStore::reopenAtPath() {
    const fs::path dir = fs::path(m_path).parent_path();
    std::error_code ec;
    const char* what = fs::exists(dir, ec) ? (exists(m_path) ? "replaced" : "moved or deleted") : "its folder deleted";
    auto values = std::move(m_impl->values);
    const int depth = m_impl->batchDepth;
    auto pending = std::move(m_impl->pending);
    Log::write("settings: " + m_path + " is no longer the file this run opened (" + what + "); the run's " +
               countOf(values.size(), "value") + " go into a store at " + m_path + " again");
    m_impl.reset(); // closes the old file and lets go of the folder's lock
    auto fresh = open(dir.string());
    m_impl = std::move(fresh->m_impl);
    m_persistent = fresh->m_persistent;
    std::vector<std::string> keys;
    for (auto& [key, value] : values) {
        keys.push_back(key);
        m_impl->values.insert_or_assign(key, std::move(value));
    }
    m_impl->batchDepth = depth;
    m_impl->pending = std::move(pending);
    if (m_persistent) m_impl->save(std::move(keys));
}

void SettingsStore::flush() {
    checkIdentity(true);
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
