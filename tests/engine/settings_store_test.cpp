#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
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
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].key, "APPLAUNCH");
    EXPECT_EQ(entries[0].value, SettingsStore::Value(int32_t{2}));
    EXPECT_EQ(entries[1].key, "HighScore");
    EXPECT_EQ(entries[1].value, SettingsStore::Value(1234.9f));
    EXPECT_EQ(entries[2].key, "StoredLevel");
    EXPECT_EQ(entries[2].value, SettingsStore::Value(int32_t{7}));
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
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No gtest assertions here: the child reports only through its fate.
        auto s = SettingsStore::open(dir.path());
        if (!s) _exit(2);
        s->setIntegerForKey("NewStarCount", 57);
        s->setFloatForKey("HighScore", 1234.9f);
        s->setBoolForKey("Gift", true);
        s->setIntegerForKey("Life", 1);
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

TEST(SettingsStore, FlushCheckpointsIntoTheMainFile) {
    test::TempDir dir;
    auto s = openOrFail(dir.path());
    ASSERT_NE(s, nullptr);
    s->setIntegerForKey("LAUNCHADSTARTTIME", 3600);
    s->flush();
    // After the checkpoint the main file alone holds the value: a copy of it without
    // the WAL (what survives a power loss that takes the unsynced WAL) still reads it.
    fs::create_directory(dir.file("copy"));
    fs::copy_file(dir.file("settings.db"), dir.file("copy/settings.db"));
    EXPECT_EQ(fs::file_size(dir.file("settings.db-wal")), 0u);
    auto copy = openOrFail(dir.file("copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getIntegerForKey("LAUNCHADSTARTTIME"), 3600);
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
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "no usable settings table"},
        {"damaged page",
         [](const std::string& p) {
             {
                 auto s = SettingsStore::open(fs::path(p).parent_path().string());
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

TEST(SettingsStore, UnusableLocationGivesNullAndReason) {
    test::TempDir dir;
    const std::string file = dir.write("plainfile", "x");
    // Tests run as root, so permission bits would not stop us: use paths that no user
    // can turn into a directory.
    for (const std::string& location : {file + "/sub", file}) {
        SCOPED_TRACE(location);
        eng::LogCapture log;
        std::string error;
        EXPECT_EQ(SettingsStore::open(location, &error), nullptr);
        EXPECT_NE(error.find(location), std::string::npos) << error;
        EXPECT_TRUE(log.contains(error)) << "the reason is also logged";
    }
    EXPECT_EQ(test::TempDir::read(file), "x") << "the file in the way is untouched";
}

TEST(SettingsStore, UserDefaultIsAProcessWidePointer) {
    auto s = SettingsStore::openInMemory();
    eng::SettingsStore* before = eng::UserDefault::getInstance();
    eng::UserDefault::setInstance(s.get());
    eng::UserDefault::getInstance()->setIntegerForKey("level", 5);
    EXPECT_EQ(s->getIntegerForKey("level"), 5);
    eng::UserDefault::setInstance(before);
    EXPECT_EQ(eng::UserDefault::getInstance(), before);
}

} // namespace
