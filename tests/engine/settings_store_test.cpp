/*
 * Exercises SettingsStore on real files in temporary directories and in memory: typed reads and
 * conversions, survival of kills and full disks, and replacement of files it cannot use. A typical
 * test prepares a directory, opens a store, checks the values and the captured log lines, then
 * destroys the store and opens the directory again to see what reached the disk. That order
 * matters, because a value read from the store that wrote it says nothing about the file. Tests
 * that need a killed process or a file size limit fork a child and judge it by its wait status.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "TempDir.h"
#include "base/Log.h"
#include "storage/SettingsStore.h"

namespace {

using eng::SettingsStore;
namespace fs = std::filesystem;

// A failed open is recorded with the store's own error text, but null is still returned: ASSERT
// cannot be used in a function that returns a value, so a caller that wants to stop has to assert
// on the result itself.
std::unique_ptr<SettingsStore> openOrFail(const std::string& dir) {
    std::string error;
    auto store = SettingsStore::open(dir, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

TEST(SettingsStore, TypedValuesAndDefaults) {
    auto s = SettingsStore::openInMemory();
    ASSERT_NE(s, nullptr);

    // Never written: false / 0 / 0.0, or the caller's default.
    EXPECT_FALSE(s->getBoolForKey("sound"));
    EXPECT_TRUE(s->getBoolForKey("sound", true));
    EXPECT_EQ(s->getIntegerForKey("Life"), 0);
    EXPECT_EQ(s->getIntegerForKey("Life", 3), 3);
    EXPECT_EQ(s->getFloatForKey("HighScore"), 0.0f);
    EXPECT_EQ(s->getFloatForKey("HighScore", 2.5f), 2.5f);
    EXPECT_FALSE(s->hasKey("Life"));

    s->setBoolForKey("sound", true);
    s->setIntegerForKey("Life", 3);
    s->setIntegerForKey("Min", std::numeric_limits<int32_t>::min());
    s->setIntegerForKey("Max", std::numeric_limits<int32_t>::max());
    s->setFloatForKey("HighScore", 1234.9f);
    s->setBoolForKey("Off", false);

    EXPECT_TRUE(s->getBoolForKey("sound"));
    EXPECT_FALSE(s->getBoolForKey("Sound", false)) << "keys are case-sensitive";
    EXPECT_FALSE(s->hasKey("Sound"));
    EXPECT_FALSE(s->getBoolForKey("Off", true)) << "a stored false beats the default";
    EXPECT_EQ(s->getIntegerForKey("Life", 9), 3);
    EXPECT_EQ(s->getIntegerForKey("Min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s->getIntegerForKey("Max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s->getFloatForKey("HighScore"), 1234.9f);

    s->setIntegerForKey("Life", 2); // overwrite
    EXPECT_EQ(s->getIntegerForKey("Life"), 2);
    s->deleteKey("Life");
    EXPECT_FALSE(s->hasKey("Life"));
    EXPECT_EQ(s->getIntegerForKey("Life", 7), 7);
}

TEST(SettingsStore, ReadingAnotherTypeConverts) {
    auto s = SettingsStore::openInMemory();
    s->setBoolForKey("b", true);
    s->setIntegerForKey("i0", 0);
    s->setIntegerForKey("i", 57);
    s->setFloatForKey("f", -1234.9f);
    s->setFloatForKey("big", 1e20f);
    s->setFloatForKey("small", 0.25f);

    struct Case {
        const char* key;
        bool asBool;
        int32_t asInt;
        float asFloat;
    };
    // A number is true when it is not zero, so 0.25 reads as true although its integer form is 0.
    // Integers drop the fraction, giving -1234 and not -1235, and 1e20, far above the int32_t
    // range, stops at 2147483647.
    const std::vector<Case> cases = {
        {"b", true, 1, 1.0f},
        {"i0", false, 0, 0.0f},
        {"i", true, 57, 57.0f},
        {"f", true, -1234, -1234.9f}, // toward zero
        {"big", true, std::numeric_limits<int32_t>::max(), 1e20f},
        {"small", true, 0, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each default differs from the expected value, so a conversion that fell back to the
        // default would fail.
        EXPECT_EQ(s->getBoolForKey(c.key, !c.asBool), c.asBool);
        EXPECT_EQ(s->getIntegerForKey(c.key, -99), c.asInt);
        EXPECT_EQ(s->getFloatForKey(c.key, -99.0f), c.asFloat);
    }
}

TEST(SettingsStore, ValuesAndTypesSurviveReopenAndEntriesAreSorted) {
    test::TempDir dir;
    {
        auto s = openOrFail(dir.path() + "/nested/data"); // created with its parents
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->path(), dir.path() + "/nested/data/settings.db");
        s->setIntegerForKey("StoredLevel", 7);
        s->setBoolForKey("music", false);
        s->setFloatForKey("HighScore", 1234.9f);
        s->setIntegerForKey("APPLAUNCH", 1);
        s->setIntegerForKey("APPLAUNCH", 2);
        s->setIntegerForKey("gone", 1);
        s->deleteKey("gone");
    }
    auto s = openOrFail(dir.path() + "/nested/data");
    ASSERT_NE(s, nullptr);
    const auto entries = s->entries();
    // Five keys were written: the second APPLAUNCH write replaced the first and gone was deleted,
    // which leaves four. The size is asserted because the lines below index the vector.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].key, "APPLAUNCH");
    EXPECT_EQ(entries[0].value, SettingsStore::Value(int32_t{2}));
    EXPECT_EQ(entries[1].key, "HighScore");
    EXPECT_EQ(entries[1].value, SettingsStore::Value(1234.9f));
    EXPECT_EQ(entries[2].key, "StoredLevel");
    EXPECT_EQ(entries[2].value, SettingsStore::Value(int32_t{7}));
    // Sorting is by byte value, so the lower-case music comes after the three keys that start with
    // a capital.
    EXPECT_EQ(entries[3].key, "music");
    EXPECT_EQ(entries[3].value, SettingsStore::Value(false));
}

TEST(SettingsStore, WriteSurvivesProcessKilledRightAfter) {
    test::TempDir dir;
    {
        // Something already on disk before the child runs.
        auto s = openOrFail(dir.path());
        ASSERT_NE(s, nullptr);
        s->setIntegerForKey("Life", 3);
    }
    // The store above is closed before the fork, since an open SQLite connection must not be
    // carried into a child process.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No gtest assertions here: the child reports only through its fate.
        auto s = SettingsStore::open(dir.path());
        // _exit skips the exit handlers and stream flushing that the child inherited from the test
        // program; codes 2 and 3 tell a failed open from a kill that did not happen.
        if (!s) _exit(2);
        s->setIntegerForKey("NewStarCount", 57);
        s->setFloatForKey("HighScore", 1234.9f);
        s->setBoolForKey("Gift", true);
        s->setIntegerForKey("Life", 1);
        // SIGKILL cannot be caught, so only what each setter had already handed to the operating
        // system can be there afterwards. This proves survival of a dead process, not of a power
        // loss.
        raise(SIGKILL); // no destructor, no checkpoint, no close
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    auto s = openOrFail(dir.path());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getIntegerForKey("NewStarCount"), 57);
    EXPECT_EQ(s->getFloatForKey("HighScore"), 1234.9f);
    EXPECT_TRUE(s->getBoolForKey("Gift"));
    EXPECT_EQ(s->getIntegerForKey("Life"), 1);
}

// When flush() returns the value is in the main file, where a copy of it without the log
// (what survives a power loss that takes the unsynced log) still reads it.
TEST(SettingsStore, FlushGetsTheValuesIntoTheMainFile) {
    test::TempDir dir;
    auto s = openOrFail(dir.path());
    ASSERT_NE(s, nullptr);
    s->setIntegerForKey("LAUNCHADSTARTTIME", 3600);
    s->flush();
    fs::create_directory(dir.file("copy"));
    // The copy is taken while s is still open. Closing the last connection makes SQLite move the
    // log into the main file, which would hide a flush that had not done so.
    fs::copy_file(dir.file("settings.db"), dir.file("copy/settings.db"));
    auto copy = openOrFail(dir.file("copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getIntegerForKey("LAUNCHADSTARTTIME"), 3600);
}

// Thousands of writes, as a long run's pickups make them, with no flush: checkpoints run
// on their own, and each time one has caught up the next write starts the log from the
// top again (SQLite's own checkpoints, inside a write now and then, let it grow to
// megabytes first).
TEST(SettingsStore, TheLogStaysSmallWithoutFlushes) {
    test::TempDir dir;
    auto s = openOrFail(dir.path());
    ASSERT_NE(s, nullptr);
    // Odd values of i go to NewStarCount and even ones to Star, so the last ones are 2999 and
    // 2998. The loop waits 30 times, after i = 99, 199 and so on up to 2999.
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(s->setIntegerForKey(i % 2 ? "NewStarCount" : "Star", i));
        if (i % 100 == 99) s->waitUntilCheckpointed(); // the time between frames
    }
    // Measured before the reset, because SQLite removes the log file when the last connection
    // closes cleanly. The bound is 524288 bytes.
    EXPECT_LE(fs::file_size(dir.file("settings.db-wal")), 512u * 1024u);
    s.reset();
    auto again = openOrFail(dir.path());
    EXPECT_EQ(again->getIntegerForKey("NewStarCount"), 2999);
    EXPECT_EQ(again->getIntegerForKey("Star"), 2998);
}

// A database file made by `sql` (another program's file, as far as the store knows).
void makeDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Damaged stores of several kinds: each is moved aside as it was, reported once, and a
// fresh, working store takes its place.
TEST(SettingsStore, UnreadableStoreIsMovedAsideAndReplaced) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& dbPath);
        const char* reason; // part of the logged reason
    };
    const std::vector<Case> cases = {
        {"garbage bytes",
         [](const std::string& p) {
             std::FILE* f = std::fopen(p.c_str(), "wb");
             std::fputs("this is not a database, just some bytes\x01\x02\x03 and more bytes to pad it out", f);
             std::fclose(f);
         },
         "not a database"},
        {"sqlite file of another program",
         [](const std::string& p) {
             makeDatabase(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
         },
         "no usable settings table"},
        {"a view named settings",
         [](const std::string& p) {
             // The view has the right column names and can be read, so a check that only tried a
             // SELECT would accept it; it cannot take an insert.
             makeDatabase(p, "CREATE VIEW settings AS SELECT 'Life' AS key, 'int' AS type, 3 AS value;");
         },
         "no usable settings table"},
        {"a table whose conflict rule our writes cannot use",
         [](const std::string& p) {
             // Uniqueness covers the pair of key and type, so one key could have two rows of
             // different types.
             makeDatabase(p, "CREATE TABLE settings (key TEXT, type TEXT, value, UNIQUE (key, type) ON CONFLICT FAIL);");
         },
         "no usable settings table"},
        {"our table with a trigger that refuses writes",
         [](const std::string& p) {
             makeDatabase(p, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT "
                             "ROWID; CREATE TRIGGER no BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END;");
         },
         "more than the settings table"},
        {"rows out of key order (a lookup misses them; found by fuzzing)",
         [](const std::string& p) {
             {
                 auto s = SettingsStore::open(fs::path(p).parent_path().string());
                 s->setIntegerForKey("KeyAlpha", 1);
                 s->setIntegerForKey("KeyBravo", 2);
                 // The bytes are patched in the main file, so the rows have to be moved there from
                 // the log first.
                 s->flush();
             }
             // Swap the two keys where they are stored: the rows stay readable, their order breaks.
             std::string bytes = test::TempDir::read(p);
             const size_t a = bytes.find("KeyAlpha"), b = bytes.find("KeyBravo");
             ASSERT_NE(a, std::string::npos);
             ASSERT_NE(b, std::string::npos);
             // Both names are 8 bytes long, so the swap changes no length or offset inside the
             // page.
             bytes.replace(a, 8, "KeyBravo");
             bytes.replace(b, 8, "KeyAlpha");
             std::FILE* f = std::fopen(p.c_str(), "wb");
             std::fwrite(bytes.data(), 1, bytes.size(), f);
             std::fclose(f);
         },
         "not in PRIMARY KEY order"},
        {"damaged page",
         [](const std::string& p) {
             {
                 auto s = SettingsStore::open(fs::path(p).parent_path().string());
                 // The shared 16-byte prefix alone takes 6400 bytes for 400 keys, so the table
                 // outgrows a single 4096-byte page.
                 for (int i = 0; i < 400; ++i) s->setIntegerForKey("FlagsinEachLevel" + std::to_string(i), i);
                 s->flush();
             }
             // Scribble over the second page (the table's b-tree); the header stays valid.
             std::FILE* f = std::fopen(p.c_str(), "r+b");
             std::fseek(f, 4096 + 10, SEEK_SET);
             for (int i = 0; i < 600; ++i) std::fputc(0xA5, f);
             std::fclose(f);
         },
         "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string db = dir.file("settings.db");
        c.damage(db);
        // A leftover of an earlier move keeps its name; the next free number is used.
        dir.write("settings.db.corrupt-1", "older");
        const std::string damagedBytes = test::TempDir::read(db);
        ASSERT_FALSE(damagedBytes.empty());

        // Created after the damage step, which in some cases opens a store itself, so the single
        // line counted below belongs to the open that follows.
        eng::LogCapture log;
        auto s = openOrFail(dir.path());
        ASSERT_NE(s, nullptr);

        const std::string moved = db + ".corrupt-2";
        EXPECT_EQ(test::TempDir::read(moved), damagedBytes) << "moved aside unchanged";
        EXPECT_EQ(test::TempDir::read(db + ".corrupt-1"), "older");
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        const std::string& line = log.lines().front();
        EXPECT_EQ(line.rfind("settings: " + db + " could not be read (", 0), 0u) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find("); moved aside to " + moved + "; starting with a fresh store"), std::string::npos)
            << line;

        EXPECT_TRUE(s->entries().empty());
        s->setIntegerForKey("Life", 3);
        s.reset();
        auto again = openOrFail(dir.path());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getIntegerForKey("Life"), 3);
    }
}

TEST(SettingsStore, WalCompanionsMoveWithTheDamagedFile) {
    test::TempDir dir;
    const std::string db = dir.write("settings.db", std::string(2000, 'z'));
    // SQLite finds a log by its name beside the database, so companions left behind would be
    // paired with the fresh file. They are renamed with the suffix at the end,
    // settings.db.corrupt-1-wal, which keeps them paired with the moved one.
    dir.write("settings.db-wal", "stale wal");
    dir.write("settings.db-shm", "stale shm");

    auto s = openOrFail(dir.path());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(test::TempDir::read(db + ".corrupt-1"), std::string(2000, 'z'));
    EXPECT_EQ(test::TempDir::read(db + ".corrupt-1-wal"), "stale wal");
    EXPECT_EQ(test::TempDir::read(db + ".corrupt-1-shm"), "stale shm");
    s->setBoolForKey("sound", true);
    EXPECT_TRUE(s->getBoolForKey("sound"));
}

TEST(SettingsStore, UnusableLocationKeepsProgressInMemory) {
    test::TempDir dir;
    const std::string file = dir.write("plainfile", "x");
    // Tests run as root, so permission bits would not stop us: use paths that no user
    // can turn into a directory.
    for (const std::string& location : {file + "/sub", file}) {
        SCOPED_TRACE(location);
        eng::LogCapture log;
        std::string error;
        // Here open fills in the error and still returns a store, so a non-null result does not
        // mean that values reach the disk; isPersistent tells the two apart.
        auto s = SettingsStore::open(location, &error);
        ASSERT_NE(s, nullptr) << "the game still starts";
        EXPECT_FALSE(s->isPersistent());
        EXPECT_NE(error.find(location), std::string::npos) << error;
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_NE(log.lines()[0].find(error), std::string::npos) << "the reason is also logged";
        EXPECT_NE(log.lines()[0].find("progress is kept for this run only"), std::string::npos);
        EXPECT_FALSE(s->setIntegerForKey("Life", 2)) << "nothing is reported saved";
        EXPECT_EQ(s->getIntegerForKey("Life"), 2) << "but the run sees it";
    }
    EXPECT_EQ(test::TempDir::read(file), "x") << "the file in the way is untouched";
}

// Runs `body` in a child process whose files may not grow past `limitBytes` (a full
// disk as SQLite sees it: writes fail with EFBIG). The child reports through its exit
// status: 0 when every check in `body` held, else the number of the first that failed.
int inChildWithFileLimit(rlim_t limitBytes, int (*body)(const std::string&), const std::string& dir) {
    pid_t child = fork();
    if (child == 0) {
        eng::Log::setEcho(false);
        // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the
        // write fail with EFBIG, which SQLite can report.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{limitBytes, limitBytes};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(100);
        _exit(body(dir));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A death by signal becomes 200 plus its number, so SIGKILL, number 9, gives 209 and stays
    // clear of the check numbers and of 100, which means the limit could not be set.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

TEST(SettingsStore, AFullDiskAtStartRunsInMemoryAndLeavesNoFilesBehind) {
    test::TempDir dir;
    // A limit of 0 still lets files be created but not filled, so empty leftovers are possible and
    // the directory is checked after the child has gone. gtest failures in a child would not reach
    // the parent, hence the numbered returns.
    const int result = inChildWithFileLimit(0, [](const std::string& d) {
        eng::LogCapture log;
        std::string error;
        auto s = SettingsStore::open(d, &error);
        if (!s) return 1;
        if (s->isPersistent()) return 2;
        if (log.lines().size() != 1) return 3;
        if (s->setIntegerForKey("Life", 3)) return 4;
        if (s->getIntegerForKey("Life") != 3) return 5;
        return 0;
    }, dir.path());
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(fs::is_empty(dir.path())) << "no stub database, WAL or -shm is left";
}

TEST(SettingsStore, WritesRefusedByAFullDiskAreKeptAndSavedLater) {
    test::TempDir dir;
    {
        auto s = openOrFail(dir.path());
        s->setIntegerForKey("Life", 3);
        s->flush(); // an empty WAL: the next commit has to grow a file
    }
    const int result = inChildWithFileLimit(RLIM_INFINITY, [](const std::string& d) {
        auto s = SettingsStore::open(d);
        if (!s->isPersistent()) return 1;
        s->flush();
        // Only the soft limit drops to 0. The hard limit stays unlimited, so the same process can
        // raise the soft one again further down.
        rlimit full{0, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &full);
        eng::LogCapture log;
        for (int i = 1; i <= 1000; ++i)
            if (s->setIntegerForKey("NewStarCount", i)) return 2; // no write may claim success
        if (s->setBoolForKey("Gift", true)) return 3;
        if (s->getIntegerForKey("NewStarCount") != 1000 || !s->getBoolForKey("Gift")) return 4;
        // The count is of keys, not of writes: 1001 writes were refused, but they touched only
        // NewStarCount and Gift.
        if (s->unsavedCount() != 2) return 5;
        if (log.lines().size() != 1 || log.lines()[0].find("could not save") == std::string::npos) return 6;
        rlimit room{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &room);
        // One accepted write of another key has to carry the waiting ones with it, which is why
        // the count is then 0.
        if (!s->setIntegerForKey("Life", 2)) return 7;
        if (s->unsavedCount() != 0) return 8;
        if (!log.contains("writes succeed again")) return 9;
        raise(SIGKILL); // what the disk acknowledged must be there without a clean close
        return 10;
    }, dir.path());
    EXPECT_EQ(result, 200 + SIGKILL);
    auto s = openOrFail(dir.path());
    EXPECT_EQ(s->getIntegerForKey("NewStarCount"), 1000);
    EXPECT_TRUE(s->getBoolForKey("Gift"));
    EXPECT_EQ(s->getIntegerForKey("Life"), 2);
}

// Things that are no database file at all sit where the store belongs.
TEST(SettingsStore, SpecialFilesInTheStoresPlaceAreMovedAsideWithoutBlocking) {
    struct Case {
        const char* name;
        const char* file; // which of the three names is taken
        void (*make)(const std::string& path);
        const char* reason;
    };
    // The device is a symbolic link to /dev/null, so the reason names what the link points to,
    // while the link itself is what gets moved.
    const std::vector<Case> cases = {
        {"FIFO", "settings.db", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
        {"FIFO as the WAL", "settings.db-wal", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "settings.db-wal is a FIFO"},
        {"directory", "settings.db", [](const std::string& p) { fs::create_directory(p); }, "is a directory"},
        {"device", "settings.db", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         "is a character device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        c.make(dir.file(c.file));
        eng::LogCapture log;
        auto s = openOrFail(dir.path()); // a FIFO opened for reading would block here
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isPersistent());
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
        // symlink_status looks at the entry itself and not at a link's target. Replacing the 11
        // characters of settings.db keeps any suffix: settings.db-wal becomes
        // settings.db.corrupt-1-wal.
        EXPECT_TRUE(exists(fs::symlink_status(dir.file(std::string(c.file).replace(0, 11, "settings.db.corrupt-1")))));
        EXPECT_TRUE(s->setIntegerForKey("Life", 3));
        s.reset();
        EXPECT_EQ(openOrFail(dir.path())->getIntegerForKey("Life"), 3);
    }
}

// Found by fuzzing: a header whose size field says 64 million pages, with a change
// counter that does not match, opens and reads well; only a write finds the damage.
TEST(SettingsStore, AStoreFoundDamagedByAWriteIsReplacedWithEveryValueOfTheRun) {
    test::TempDir dir;
    {
        auto s = openOrFail(dir.path());
        s->setIntegerForKey("Life", 5);
        s->flush();
    }
    {
        std::FILE* f = std::fopen(dir.file("settings.db").c_str(), "r+b");
        unsigned char header[100];
        ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
        // The field is big-endian, so 0x04 in its first byte stands for 4 * 2^24 = 67108864 pages.
        header[28] = 0x04; // the size in pages (28): 64 million ...
        // Byte 27 is the lowest byte of the counter, and flipping one bit is sure to change it.
        // SQLite uses the size field only when the counter matches, so on opening it goes by the
        // real file size.
        header[27] ^= 0x04; // ... and a change counter (24) that no longer matches "valid for" (92)
        // C requires a seek between reading and writing on the same stream; this one also goes
        // back to the start of the header.
        std::fseek(f, 0, SEEK_SET);
        std::fwrite(header, 1, sizeof header, f);
        std::fclose(f);
    }
    eng::LogCapture log;
    auto s = openOrFail(dir.path());
    EXPECT_TRUE(log.lines().empty()) << "it opens as it is: " << ::testing::PrintToString(log.lines());
    EXPECT_EQ(s->getIntegerForKey("Life"), 5);
    bool saved = true;
    // The setter stands left of &&, so each write is made even after an earlier one has failed.
    for (int i = 0; i < 200; ++i) saved = s->setIntegerForKey("FlagsinEachLevel" + std::to_string(i), i) && saved;
    EXPECT_TRUE(saved) << "every write reached a good file";
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_NE(log.lines()[0].find("turned out damaged when written"), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(fs::exists(dir.file("settings.db.corrupt-1")));
    s.reset();
    auto again = openOrFail(dir.path());
    EXPECT_EQ(again->getIntegerForKey("Life"), 5) << "a value read at the start is carried over";
    EXPECT_EQ(again->getIntegerForKey("FlagsinEachLevel199"), 199);
}

TEST(SettingsStore, AStoreThisVersionMayOnlyReadIsReplacedKeepingItsValues) {
    test::TempDir dir;
    {
        auto s = openOrFail(dir.path());
        s->setIntegerForKey("Life", 5);
        s->setIntegerForKey("level", 12);
        s->flush();
    }
    {
        // Byte 18 of the header: the file format version needed to write.
        std::FILE* f = std::fopen(dir.file("settings.db").c_str(), "r+b");
        // The version needed for reading, in byte 19, stays as it was, so SQLite still opens the
        // file but only for reading.
        std::fseek(f, 18, SEEK_SET);
        std::fputc(3, f);
        std::fclose(f);
    }
    eng::LogCapture log;
    auto s = openOrFail(dir.path());
    // Unlike damage that a write finds, this is noticed by the open itself: the line is there
    // before any setter is called.
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_NE(log.lines()[0].find("moved aside to " + dir.file("settings.db.corrupt-1")), std::string::npos);
    EXPECT_NE(log.lines()[0].find("holding its 2 readable values"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(s->getIntegerForKey("Life"), 5);
    EXPECT_TRUE(s->setIntegerForKey("Life", 4)) << "writes reach the disk again";
    s.reset();
    auto again = openOrFail(dir.path());
    EXPECT_EQ(again->getIntegerForKey("Life"), 4);
    // level was not written in this run, so 12 shows that the copied values reached the new file
    // and not just memory.
    EXPECT_EQ(again->getIntegerForKey("level"), 12);
}

TEST(SettingsStore, UserDefaultIsAProcessWidePointer) {
    auto s = SettingsStore::openInMemory();
    eng::SettingsStore* before = eng::UserDefault::getInstance();
    // s still owns the store and the process-wide pointer only refers to it, so the former pointer
    // has to be put back before s is destroyed at the end of the test.
    eng::UserDefault::setInstance(s.get());
    eng::UserDefault::getInstance()->setIntegerForKey("level", 5);
    EXPECT_EQ(s->getIntegerForKey("level"), 5);
    eng::UserDefault::setInstance(before);
    EXPECT_EQ(eng::UserDefault::getInstance(), before);
}

} // namespace
