// The settings store under the things that happen to a save file outside the game: a
// kill in the middle of a group of changes, a second copy of the game on the same data
// folder, the file swapped or its folder deleted while the game runs, and a data folder
// that can only be read.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WriteFaults.h"
#include "base/Log.h"
#include "storage/SettingsStore.h"

namespace {

using eng::SettingsStore;
namespace fs = std::filesystem;

std::unique_ptr<SettingsStore> openPersistent(const std::string& dir) {
    auto store = SettingsStore::open(dir);
    EXPECT_TRUE(store->isPersistent()) << dir;
    return store;
}

// The keys a first launch writes together with its guard.
const std::vector<std::string> kDefaults = {"NewStarCount", "Life", "level", "AutoRunCount", "PlayerType",
                                            "MagnetUpgrade", "sound", "music", "isFirstLaunch"};

TEST(SettingsStoreBatch, AKillAtAnyWriteLeavesEveryBatchWhollyOrNotAtAll) {
    test::TempDir dir;
    const std::string data = dir.file("data");
    int snapshots = 0;
    {
        openPersistent(data)->setIntegerForKey("Star", 5);
        // Watches the files the store opens from here on.
        test::SnapshotAtEveryWrite kills(data, dir.file("kills"));
        auto s = openPersistent(data);
        {
            SettingsStore::Batch firstLaunch(s.get());
            for (const auto& key : kDefaults) s->setIntegerForKey(key, 1);
        }
        for (int star = 1; star <= 3; ++star) { // a star: the wallet and the level's count
            SettingsStore::Batch batch(s.get());
            s->setIntegerForKey("NewStarCount", s->getIntegerForKey("NewStarCount") + 1);
            s->setIntegerForKey("Star", s->getIntegerForKey("Star") + 1);
        }
        s->flush(); // the checkpoint's writes too
        snapshots = kills.count();
    }
    ASSERT_GT(snapshots, 4);
    for (int n = 1; n <= snapshots; ++n) {
        SCOPED_TRACE("killed before write " + std::to_string(n));
        eng::LogCapture log;
        auto s = openPersistent(dir.file("kills/" + std::to_string(n)));
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        int present = 0;
        for (const auto& key : kDefaults) present += s->hasKey(key) ? 1 : 0;
        EXPECT_TRUE(present == 0 || present == int(kDefaults.size())) << present << " of the first launch's keys";
        if (present) {
            EXPECT_EQ(s->getIntegerForKey("Star") - s->getIntegerForKey("NewStarCount"), 4);
        }
    }
}

TEST(SettingsStoreBatch, ReadsSeeTheChangesAtOnceAndTheOutermostBatchCommits) {
    test::TempDir dir;
    auto s = openPersistent(dir.path());
    {
        SettingsStore::Batch outer(s.get());
        s->setIntegerForKey("Life", 2);
        {
            SettingsStore::Batch inner(s.get());
            s->setIntegerForKey("Star", 9);
            s->deleteKey("Life");
            s->setIntegerForKey("Life", 4);
        }
        EXPECT_EQ(s->getIntegerForKey("Star"), 9);
        auto other = SettingsStore::open(dir.path()); // reads the disk: nothing yet
        EXPECT_FALSE(other->hasKey("Star"));
        EXPECT_TRUE(outer.commit());
    }
    s.reset();
    auto again = openPersistent(dir.path());
    EXPECT_EQ(again->getIntegerForKey("Star"), 9);
    EXPECT_EQ(again->getIntegerForKey("Life"), 4);
    SettingsStore::Batch none(nullptr); // a screen run without a store
    EXPECT_TRUE(none.commit());
}

TEST(SettingsStoreBatch, ABatchTheDiskRefusesIsKeptWholeAndSavedWithTheNextWrite) {
    test::TempDir dir;
    bool full = false;
    test::WriteFaults disk([&](const std::string&) { return full ? SQLITE_FULL : SQLITE_OK; });
    auto s = openPersistent(dir.path());
    s->setIntegerForKey("NewStarCount", 200);
    eng::LogCapture log;
    full = true;
    {
        SettingsStore::Batch buy(s.get());
        s->setIntegerForKey("NewStarCount", 0);
        s->setIntegerForKey("Life", 4);
        EXPECT_FALSE(buy.commit());
        EXPECT_EQ(s->unsavedCount(), 2u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("database or disk is full"), std::string::npos) << log.lines()[0];
        full = false;
        EXPECT_TRUE(s->setBoolForKey("Gift", true));
    }
    EXPECT_EQ(s->unsavedCount(), 0u);
    s.reset();
    auto again = openPersistent(dir.path());
    EXPECT_EQ(again->getIntegerForKey("NewStarCount"), 0);
    EXPECT_EQ(again->getIntegerForKey("Life"), 4);
}

TEST(SettingsStoreSharing, ASecondCopyStartsFromTheProgressAndNeverOverwritesIt) {
    test::TempDir dir;
    auto first = openPersistent(dir.path());
    first->setIntegerForKey("Star", 7);
    {
        eng::LogCapture log;
        auto second = SettingsStore::open(dir.path());
        EXPECT_FALSE(second->isPersistent());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("in use by another copy of the game (process " + std::to_string(getpid()) +
                                      "); this copy starts from its 1 value; progress is kept for this run only"),
                  std::string::npos)
            << log.lines()[0];
        EXPECT_EQ(second->getIntegerForKey("Star"), 7) << "the progress as it stands";
        EXPECT_FALSE(second->setIntegerForKey("Star", 1)); // a level-1 run of its own
        second->flush();
    }
    first->setIntegerForKey("NewStarCount", 3);
    first.reset();
    auto next = openPersistent(dir.path()); // the lock went with the first copy
    EXPECT_EQ(next->getIntegerForKey("Star"), 7);
    EXPECT_EQ(next->getIntegerForKey("NewStarCount"), 3);
}

// Copies started at the same moment on a fresh folder: one creates the store, the others
// wait for it or run in memory; none finds a half-made file to move aside.
TEST(SettingsStoreSharing, CopiesStartingTogetherOnAFreshFolderDamageNothing) {
    for (int round = 0; round < 5; ++round) {
        test::TempDir dir;
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < 6; ++i) {
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                eng::Log::setEcho(false);
                close(go[1]);
                char c;
                if (read(go[0], &c, 1) != 0) _exit(9);
                eng::LogCapture log;
                auto s = SettingsStore::open(dir.path());
                s->setIntegerForKey("copy" + std::to_string(i), i);
                for (const auto& line : log.lines())
                    if (line.find("in use by another copy") == std::string::npos) _exit(1);
                _exit(0);
            }
            children.push_back(child);
        }
        close(go[0]);
        close(go[1]); // all of them start now
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy logged damage, status " << status;
        }
        EXPECT_FALSE(fs::exists(dir.file("settings.db.corrupt-1")));
        auto s = openPersistent(dir.path());
        EXPECT_FALSE(s->entries().empty());
    }
}

TEST(SettingsStoreSharing, AFileSwappedUnderTheRunGetsTheRunsValuesAgain) {
    struct Case {
        const char* name;
        std::function<void(const test::TempDir&, const std::string& data)> swap;
        const char* said;
    };
    const Case cases[] = {
        {"another file moved into its place",
         [](const test::TempDir& dir, const std::string& data) {
             {
                 auto other = openPersistent(dir.file("other"));
                 other->setIntegerForKey("EasyCount", 4);
             }
             fs::rename(dir.file("other/settings.db"), data + "/settings.db");
         },
         "replaced"},
        {"moved away",
         [](const test::TempDir& dir, const std::string& data) {
             fs::rename(data + "/settings.db", dir.file("moved.db"));
         },
         "moved or deleted"},
        {"deleted", [](const test::TempDir&, const std::string& data) { fs::remove(data + "/settings.db"); },
         "moved or deleted"},
        {"its folder deleted", [](const test::TempDir&, const std::string& data) { fs::remove_all(data); },
         "its folder deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string data = dir.file("data");
        {
            auto s = openPersistent(data);
            s->setIntegerForKey("level", 6);
            s->setIntegerForKey("Life", 2);
            c.swap(dir, data);
            s->setIntegerForKey("Star", 40); // may land in the file that went
            eng::LogCapture log;
            s->flush();
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find(std::string("no longer the file this run opened (") + c.said),
                      std::string::npos)
                << log.lines()[0];
            EXPECT_TRUE(s->isPersistent());
            EXPECT_TRUE(s->setIntegerForKey("Life", 3));
        }
        auto next = openPersistent(data);
        EXPECT_EQ(next->getIntegerForKey("level"), 6);
        EXPECT_EQ(next->getIntegerForKey("Star"), 40);
        EXPECT_EQ(next->getIntegerForKey("Life"), 3);
    }
}

// Runs `body` in a child that sees `dir` mounted read-only (a mount namespace of its
// own). Returns the child's status: 0 when every check held, 77 when the system does not
// let a test make a read-only mount.
int onReadOnlyMount(const std::string& dir, int (*body)(const std::string&)) {
    const pid_t child = fork();
    if (child == 0) {
        eng::Log::setEcho(false);
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(77);
        if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) _exit(77);
        _exit(body(dir));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// Runs `body` in a child whose `dir` is a fresh 256 KB tmpfs with `freePages` 4 KB pages
// left. Returns like onReadOnlyMount.
int onNearlyFullDisk(const std::string& dir, int freePages, int (*body)(const std::string&)) {
    const pid_t child = fork();
    if (child == 0) {
        eng::Log::setEcho(false);
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0) _exit(77);
        FILE* fill = std::fopen((dir + "/fill").c_str(), "wb");
        const std::string page(4096, 'x');
        for (int i = 0; fill && i < 64 - freePages; ++i) std::fwrite(page.data(), 1, page.size(), fill);
        if (!fill || std::fclose(fill) != 0) _exit(78);
        _exit(body(dir + "/data"));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// A disk with room for the database but not for the log's shared memory used to report
// the message of the rollback after the failure ("no such savepoint: probe").
TEST(SettingsStoreSharing, AFullDiskAtOpenIsReportedWithTheDisksOwnError) {
    for (int freePages : {0, 3, 4, 5, 6}) {
        SCOPED_TRACE(std::to_string(freePages) + " pages free");
        test::TempDir dir;
        const int result = onNearlyFullDisk(dir.path(), freePages, [](const std::string& d) {
            eng::LogCapture log;
            std::string error;
            auto s = SettingsStore::open(d, &error);
            if (s->isPersistent()) return 0; // room enough after all
            if (log.lines().size() != 1) return 1;
            if (error.find("savepoint") != std::string::npos || error.find("not an error") != std::string::npos) return 2;
            if (error.find("No space left on device") == std::string::npos &&
                error.find("database or disk is full") == std::string::npos)
                return 3;
            return 0;
        });
        if (result == 77) GTEST_SKIP() << "no tmpfs mount possible here";
        EXPECT_EQ(result, 0);
    }
}

TEST(SettingsStoreSharing, AReadOnlyFolderWithAGoodStoreIsReadAndTheRunGoesOnInMemory) {
    struct Case {
        const char* name;
        bool leftoverLog; // the last game was killed: its log and shared memory are still there
        bool noSharedMemory; // ...but the shared memory is gone: the log cannot be read
    };
    for (const Case c : {Case{"a closed store", false, false}, Case{"a store with a leftover log", true, false},
                         Case{"a leftover log without its shared memory", true, true}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const pid_t writer = fork();
        ASSERT_NE(writer, -1);
        if (writer == 0) {
            auto s = SettingsStore::open(dir.path());
            s->setIntegerForKey("level", 9);
            s->flush();
            s->setIntegerForKey("Star", 31); // only in the log until a checkpoint
            if (c.leftoverLog) raise(SIGKILL);
            s.reset();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_EQ(fs::exists(dir.file("settings.db-wal")), c.leftoverLog);
        if (c.noSharedMemory) fs::remove(dir.file("settings.db-shm"));
        const int result = onReadOnlyMount(dir.path(), c.noSharedMemory ? +[](const std::string& d) {
            // Read as an immutable file: what the checkpoint put in the database, and a
            // line that says the log was not read.
            eng::LogCapture log;
            auto s = SettingsStore::open(d);
            if (s->isPersistent() || log.lines().size() != 1) return 1;
            if (log.lines()[0].find("the run starts from its 1 value (its log") == std::string::npos) return 2;
            if (s->getIntegerForKey("level") != 9) return 3;
            return 0;
        } : +[](const std::string& d) {
            eng::LogCapture log;
            auto s = SettingsStore::open(d);
            if (s->isPersistent()) return 1;
            if (log.lines().size() != 1) return 2;
            if (log.lines()[0].find("can only be read; the run starts from its 2 values") == std::string::npos) return 3;
            if (s->getIntegerForKey("level") != 9 || s->getIntegerForKey("Star") != 31) return 4;
            s->setIntegerForKey("Life", 1);
            if (s->getIntegerForKey("Life") != 1) return 5;
            return 0;
        });
        if (result == 77) GTEST_SKIP() << "no read-only mount possible here";
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(fs::exists(dir.file("settings.db.corrupt-1"))) << "a healthy store is never moved aside";
        auto s = openPersistent(dir.path());
        EXPECT_EQ(s->getIntegerForKey("Star"), 31);
    }
}

} // namespace
