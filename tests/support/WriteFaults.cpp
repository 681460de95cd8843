/*
 * Puts a layer between SQLite and its default VFS so that a test can act just before a database
 * write reaches the file. While a WriteFaults object lives, the layer is the default VFS: xOpen
 * opens the wrapped VFS's file inside its own, and xWrite asks the callback before it forwards.
 * The other file methods forward directly. SnapshotAtEveryWrite builds on this with a callback
 * that copies the database and its write-ahead log, then lets the write go on. The state is
 * global, so one WriteFaults can exist at a time.
 */
#include "WriteFaults.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace test {
namespace {

// The shim's file: its methods first, the wrapped VFS's file right after it.
struct ShimFile {
    sqlite3_file base;
    std::string* name; // owned; null for files SQLite names itself (temporary files)
    // `this + 1` is the first byte past the shim's own fields, which exists only because szOsFile
    // asks SQLite for room for both structures.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// Doubles as the in-use mark: non-null from construction to destruction of a WriteFaults.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim;
WriteFaults::BeforeWrite g_beforeWrite;
std::mutex g_mutex;

ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return shim(f)->real(); }

int xClose(sqlite3_file* f) {
    int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    delete shim(f)->name;
    shim(f)->name = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), p, n, off); }
// The lock is held through the callback and the real write, so writes from several threads go one
// at a time. A callback must not itself write through this VFS, as the mutex is not recursive.
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_beforeWrite) {
        const int rc = g_beforeWrite(shim(f)->name ? *shim(f)->name : std::string());
        // Any other code goes back to SQLite as the result of the write, and nothing reaches the
        // file.
        if (rc != SQLITE_OK) return rc;
    }
    return real(f)->pMethods->xWrite(real(f), p, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) { return real(f)->pMethods->xFetch(real(f), off, n, out); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return real(f)->pMethods->xUnfetch(real(f), off, p); }

// Memory-mapped reads would bypass nothing we watch (writes go through xWrite), but the
// version must match what the wrapped file offers.
sqlite3_io_methods g_methods = {3,         xClose,        xRead,     xWrite,    xTruncate,  xSync,
                                xFileSize, xLock,         xUnlock,   xCheckReservedLock, xFileControl, xSectorSize,
                                xDeviceCharacteristics,   xShmMap,   xShmLock,  xShmBarrier, xShmUnmap, xFetch,
                                xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    ShimFile* s = shim(f);
    // SQLite calls xClose only on a file whose pMethods is set, so after a failed open there must
    // be nothing to free; the name is allocated only on success.
    s->base.pMethods = nullptr;
    s->name = nullptr;
    const int rc = g_real->xOpen(g_real, name, s->real(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    s->name = new std::string(name ? name : "");
    s->base.pMethods = &g_methods;
    return SQLITE_OK;
}

} // namespace

// Only connections opened after this go through the shim. They should be closed before the object
// goes, since a later xOpen would need g_real.
WriteFaults::WriteFaults(BeforeWrite beforeWrite) {
    if (g_real) throw std::logic_error("one WriteFaults at a time");
    g_real = sqlite3_vfs_find(nullptr);
    // The copy keeps the wrapped VFS's other entries, such as deleting and access checks, so only
    // opening is replaced.
    g_shim = *g_real;
    g_shim.zName = "test-write-faults";
    g_shim.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
    g_shim.xOpen = xOpen;
    g_shim.pNext = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_beforeWrite = std::move(beforeWrite);
    }
    sqlite3_vfs_register(&g_shim, 1);
}

WriteFaults::~WriteFaults() {
    sqlite3_vfs_unregister(&g_shim);
    sqlite3_vfs_register(g_real, 1);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_beforeWrite = nullptr;
    g_real = nullptr;
}

namespace {

// Runs in the forked copy: plain system calls only (the parent may have other threads).
void copyFile(const char* from, const char* to) {
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    char buf[16384];
    // A 40000-byte file goes in reads of 16384, 16384 and 7232 bytes; the next returns 0 and ends
    // the loop.
    for (ssize_t got; out >= 0 && (got = ::read(in, buf, sizeof buf)) > 0;)
        if (::write(out, buf, size_t(got)) != got) break;
    if (out >= 0) ::close(out);
    ::close(in);
}

} // namespace

// Folder n holds the files as they were before write n: folder 3 shows what the first two writes
// left. Writes to any file opened through the shim count.
SnapshotAtEveryWrite::SnapshotAtEveryWrite(const std::string& dataDir, const std::string& snapshotDir)
    : m_dataDir(dataDir), m_snapshotDir(snapshotDir), m_faults([this](const std::string&) {
          const std::string folder = this->folder(++m_count);
          std::filesystem::create_directories(folder);
          const std::string files[][2] = {{m_dataDir + "/settings.db", folder + "/settings.db"},
                                          {m_dataDir + "/settings.db-wal", folder + "/settings.db-wal"}};
          // POSIX drops a process's locks on a file when it closes any descriptor of it. A child
          // does not inherit those locks, so its closes leave SQLite's in place.
          const pid_t child = ::fork();
          if (child == 0) {
              for (const auto& pair : files) copyFile(pair[0].c_str(), pair[1].c_str());
              ::_exit(0);
          }
          int status = 0;
          // Waiting here keeps the pending write from changing the files while they are copied.
          if (child > 0) ::waitpid(child, &status, 0);
          return SQLITE_OK;
      }) {}

SnapshotAtEveryWrite::~SnapshotAtEveryWrite() = default;

std::string SnapshotAtEveryWrite::folder(int n) const { return m_snapshotDir + "/" + std::to_string(n); }

} // namespace test
