#pragma once
// The settings store: typed values (bool, 32-bit int, float) by exact ASCII key,
// durable on disk. Backed by SQLite in WAL mode: every set* call commits its own
// transaction before returning, so the value survives the process being killed right
// after. Checkpoints, which sync the log, copy it into the database and make the values
// safe from a power loss too, run on a thread of their own (WalCheckpointer) every few
// dozen commits and on flush(): no write waits for one, nor for the disk (flush does).
//
// A key never written reads as the caller's default (false / 0 / 0.0 unless given).
//
// Damage never locks the player out and never destroys progress:
// - A file in the store's place that is not ours (not a database, damaged, a foreign
//   schema, one this SQLite may only read, a FIFO, device or directory) is moved aside to
//   "<file>.corrupt-<n>" (never deleted) with one log line, and a fresh store is started;
//   values that could still be read are carried into it.
// - A location that cannot hold a store (not a directory, not writable, a full disk)
//   gives a store that keeps values in memory for this run, with one log line; files the
//   failed attempt created are removed again.
// - A write the disk refuses is kept in memory and written again with the next write
//   that succeeds. set* returns true only when the value is on disk.
// - A read-only location holding a good store is read (through its log when SQLite can,
//   else as an immutable file) and the run goes on in memory with that progress.
//
// Changes that belong together go in a Batch: one transaction, so a kill or a power cut
// leaves all of them or none.
//
// One game per data folder: open() takes an advisory lock ("settings.db.lock", beside the
// store) held until the store closes. A second copy on the same folder reads the progress
// as it stands, says so in one line and keeps its own changes in memory: it never writes,
// so the values either copy caches for its run cannot overwrite the other's.
//
// The file is watched: at flush and, from watch() (every frame) and on a write, when a few
// seconds have passed since the last look, the store compares the device and inode at its
// path with the file it opened. A file replaced, moved or deleted (or its folder) is said
// in one line and every value of the run is written into a store at the path again.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class SettingsStore {
public:
    // Seconds between two looks at the file's identity (a stat) outside flush().
    static constexpr int kIdentityCheckSeconds = 2;

    using Value = std::variant<bool, int32_t, float>;
    struct Entry {
        std::string key;
        Value value;
    };

    // Opens (creating if needed) "<dir>/settings.db". Never null: when the directory
    // cannot hold a store the result keeps values in memory (isPersistent() false) and
    // `error` says why.
    static std::unique_ptr<SettingsStore> open(const std::string& dir, std::string* error = nullptr);
    // An in-memory store (tests that do not care about durability).
    static std::unique_ptr<SettingsStore> openInMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int32_t getIntegerForKey(const std::string& key, int32_t defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    // Each takes effect for later reads at once; true when it is also committed to disk
    // (it then survives the process being killed right after the call returns). Inside a
    // Batch they return true at once and the batch's commit() says whether the whole
    // group reached the disk.
    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int32_t value);
    bool setFloatForKey(const std::string& key, float value);
    bool hasKey(const std::string& key) const;
    bool deleteKey(const std::string& key);
    // Returns once a checkpoint has run after every write so far: the values are then in
    // the database itself, safe from a power loss. It may wait a few milliseconds for the
    // checkpoint thread, so the game calls it only where a wait cannot hurt (going to the
    // background or coming back, between screens, at exit); closing the store does the
    // same.
    void flush();
    // Looks at the file's identity when kIdentityCheckSeconds have passed since the last
    // look (a clock read otherwise: the director calls it every frame), so that a store
    // swapped while nothing is written still gets the run's values within seconds.
    void watch() { checkIdentity(false); }
    // Blocks until a checkpoint has run after every write so far (tests, benchmarks).
    void waitUntilCheckpointed();

    // False for a store that keeps its values in memory only (in-memory stores, and
    // stores whose location could not hold a file).
    bool isPersistent() const { return m_persistent; }
    // Values changed in memory whose write the disk refused so far.
    size_t unsavedCount() const;

    // Every write made while it lives (through any pointer to the store) goes to disk in
    // one transaction when it ends or commit() is called; reads see each change at once.
    // Batches nest: the outermost one commits. A null store makes it do nothing (screens
    // run without a store in tests).
    class Batch {
    public:
        explicit Batch(SettingsStore* store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch now; true when every change of it is on disk (or there was none).
        bool commit();

    private:
        SettingsStore* m_store;
        bool m_open;
    };

    // Every key with its typed value, sorted by key (for dumps and tests).
    std::vector<Entry> entries() const;
    const std::string& path() const { return m_path; }

private:
    struct Impl;
    SettingsStore(std::unique_ptr<Impl> impl, std::string path, bool persistent);
    // The file at the path is no longer the one opened: opens a store there again and
    // writes the run's values into it.
    void reopenAtPath();
    void checkIdentity(bool now);
    // A key's in-memory state changed: saved now, or with the open batch.
    bool changed(const std::string& key);
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
    bool m_persistent;
};

// The store the running game uses (set by the launcher or a test; not owned here).
// Game code reaches it as UserDefault::getInstance().
class UserDefault {
public:
    static SettingsStore* getInstance();
    static void setInstance(SettingsStore* store);
};

} // namespace eng
