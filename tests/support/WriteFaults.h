#pragma once
// Faults at SQLite's file writes, for the settings store's tests: a VFS wrapped around the
// default one is made the default while a WriteFaults lives, and `beforeWrite` is called
// before every write any connection makes to any file (the store, its log). It returns
// SQLITE_OK to let the write go through, or a result (SQLITE_FULL...) the write fails
// with, as the disk would report it. Calls are serialised: one write at a time.
#include <functional>
#include <string>

namespace test {

class WriteFaults {
public:
    using BeforeWrite = std::function<int(const std::string& file)>;
    explicit WriteFaults(BeforeWrite beforeWrite);
    ~WriteFaults();
    WriteFaults(const WriteFaults&) = delete;
    WriteFaults& operator=(const WriteFaults&) = delete;
};

// What a kill at every write would leave: before each write to the store in `dataDir`
// (and its log), a forked copy of the process copies "settings.db" and "settings.db-wal"
// as they are on disk at that moment into "<snapshotDir>/<n>/" (n = 1, 2, ...) and ends.
// That is exactly the state a SIGKILL at that write leaves behind: a killed process
// writes nothing more, and SQLite rebuilds the shared-memory index at the next open.
class SnapshotAtEveryWrite {
public:
    SnapshotAtEveryWrite(const std::string& dataDir, const std::string& snapshotDir);
    ~SnapshotAtEveryWrite();
    // Snapshot folders taken so far, in order.
    int count() const { return m_count; }
    std::string folder(int n) const;

private:
    std::string m_dataDir, m_snapshotDir;
    int m_count = 0;
    WriteFaults m_faults;
};

} // namespace test
