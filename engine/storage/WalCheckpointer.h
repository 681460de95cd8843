#pragma once
// Checkpoints a database's write-ahead log on a thread of its own, through a connection
// of its own, so that no commit of the store's connection ever runs one: SQLite would
// otherwise copy the log into the database (and wait for the disk twice) inside the
// commit that fills it, in the middle of a frame.
//
// The checkpoints are PASSIVE: they neither wait for nor block a writer, so a commit on
// the store's connection costs what it costs without them. One runs after every
// kCommitsPerCheckpoint commits (which bounds the log) and whenever one is requested. A
// commit is durable against a killed process when it returns whatever this thread does;
// once a checkpoint has run it is on the disk itself (safe from a power loss too).
//
// Ownership: owns the thread and its connection; the destructor stops the thread (after
// a checkpoint in progress) and closes the connection. Only the thread uses it.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace eng {

class WalCheckpointer {
public:
    static constexpr uint64_t kCommitsPerCheckpoint = 64;
    static constexpr int kPassesPerRun = 4;

    // Opens a second connection to the database at `path` (in WAL mode already) and
    // starts the thread; null, with SQLite's reason in `why`, when it cannot.
    static std::unique_ptr<WalCheckpointer> start(const std::string& path, std::string* why);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // One more commit in the log (called by the store's connection, never blocks).
    void committed();
    // A checkpoint as soon as the thread can run it (never blocks).
    void request();
    // The last commit started the log again from the top, with a header it did not sync:
    // the thread syncs the log file as soon as it can (never blocks). Until then a power
    // loss could leave the old header in front of the new frames.
    void logRestarted();
    // Blocks until a checkpoint has run after every commit announced before the call.
    void waitUntilCheckpointed();
    uint64_t checkpointsRun() const;

private:
    WalCheckpointer(sqlite3* db, std::string logPath);
    void run();

    sqlite3* m_db; // the thread's connection; closed by the destructor
    std::string m_logPath;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    uint64_t m_announced = 0;   // commits announced so far
    uint64_t m_checkpointed = 0; // commits a finished checkpoint has seen
    uint64_t m_runs = 0;
    bool m_requested = false, m_stop = false, m_syncLog = false;
    std::thread m_thread; // last: started once everything above is ready
};

} // namespace eng
