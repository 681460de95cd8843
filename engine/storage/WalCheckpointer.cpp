#include "storage/WalCheckpointer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <utility>

namespace eng {

std::unique_ptr<WalCheckpointer> WalCheckpointer::start(const std::string& path, std::string* why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // A connection learns that the file keeps a log when it first reads it; until then a
    // checkpoint through it does nothing.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (why) *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::unique_ptr<WalCheckpointer>(new WalCheckpointer(db, path + "-wal"));
}

WalCheckpointer::WalCheckpointer(sqlite3* db, std::string logPath)
    : m_db(db), m_logPath(std::move(logPath)), m_thread([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    sqlite3_close_v2(m_db);
}

void WalCheckpointer::committed() {
    bool wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_announced;
        wake = m_announced - m_checkpointed >= kCommitsPerCheckpoint;
    }
    if (wake) m_wake.notify_one();
}

void WalCheckpointer::request() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_one();
}

void WalCheckpointer::logRestarted() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_syncLog = true;
    }
    m_wake.notify_one();
}

void WalCheckpointer::waitUntilCheckpointed() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t target = m_announced;
    const uint64_t runs = m_runs;
    m_requested = true;
    m_wake.notify_one();
    // A run that started before this call may have missed the last commits: wait for one
    // that saw them all.
    m_done.wait(lock, [&] { return m_stop || (m_checkpointed >= target && m_runs > runs); });
}

uint64_t WalCheckpointer::checkpointsRun() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_runs;
}

void WalCheckpointer::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] {
            return m_stop || m_requested || m_syncLog || m_announced - m_checkpointed >= kCommitsPerCheckpoint;
        });
        if (m_stop) break;
        const bool checkpoint = m_requested || m_announced - m_checkpointed >= kCommitsPerCheckpoint;
        m_syncLog = false;
        if (!checkpoint) {
            // The log alone, through a descriptor of its own: SQLite keeps no lock on the
            // log file, so opening and closing it here takes nothing from the store's
            // connection. (A checkpoint syncs the log first anyway.)
            lock.unlock();
            const int fd = ::open(m_logPath.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fdatasync(fd);
                ::close(fd);
            }
            lock.lock();
            continue;
        }
        const uint64_t seen = m_announced;
        m_requested = false;
        lock.unlock();
        // Commits made while it copies are left for another pass: a few passes catch up
        // with any pace of writes short of a flood, and once one has copied everything
        // the next commit starts the log from the top again.
        for (int pass = 0; pass < kPassesPerRun; ++pass) {
            int inLog = 0, copied = 0;
            const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &inLog, &copied);
            if (rc != SQLITE_OK || copied >= inLog) break;
        }
        lock.lock();
        m_checkpointed = seen;
        ++m_runs;
        m_done.notify_all();
    }
    m_done.notify_all();
}

} // namespace eng
