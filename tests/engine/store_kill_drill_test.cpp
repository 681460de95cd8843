// The store's durability contract under fire: a child writes settings in a loop and
// reports every write the store acknowledged; the parent kills it with SIGKILL at random
// moments (also while it is opening the store) and then opens the store as the next
// launch would. Every acknowledged write must be there, and the store must open as it is.
// Every other write is a batch of two keys (a star: the wallet and the level's count),
// which must never be found apart.
//
// MIRELOCK_DRILL_KILLS sets the number of kills (a few dozen by default; `make drill`
// runs 300). MIRELOCK_DRILL_SEED repeats a run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "base/Log.h"
#include "storage/SettingsStore.h"

namespace {

constexpr int kKeys = 37;
constexpr int kPairs = 11;

bool batched(int32_t value) { return value % 2 != 0; }
std::string keyOf(int32_t value) { return "FlagsinEachLevel" + std::to_string(value % kKeys); }
std::string pairKey(int32_t value, char which) { return "Pair" + std::to_string(value % kPairs) + which; }

long envOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The child: writes value after value and reports each one the store acknowledged.
[[noreturn]] void writeUntilKilled(const std::string& dir, int32_t first, int fd) {
    eng::Log::setEcho(false);
    auto store = eng::SettingsStore::open(dir);
    if (!store->isPersistent()) _exit(2);
    for (int32_t v = first;; ++v) {
        if (batched(v)) {
            eng::SettingsStore::Batch batch(store.get());
            store->setIntegerForKey(pairKey(v, 'A'), v);
            store->setIntegerForKey(pairKey(v, 'B'), v);
            if (!batch.commit()) _exit(3);
        } else if (!store->setIntegerForKey(keyOf(v), v)) {
            _exit(3);
        }
        if (write(fd, &v, sizeof v) != sizeof v) _exit(4);
    }
}

TEST(StoreKillDrill, EveryAcknowledgedWriteSurvivesSigkill) {
    const long kills = envOr("MIRELOCK_DRILL_KILLS", 40);
    const auto seed = static_cast<unsigned>(envOr("MIRELOCK_DRILL_SEED", std::random_device{}()));
    SCOPED_TRACE("MIRELOCK_DRILL_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    test::TempDir dir;

    std::map<std::string, int32_t> acked; // newest acknowledged value per key
    long acknowledged = 0, lost = 0, unreadable = 0;
    int32_t next = 1;
    for (long round = 0; round < kills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(fds[0]);
            writeUntilKilled(dir.path(), next, fds[1]);
        }
        close(fds[1]);
        // One round in eight is killed at once, most likely while opening the store.
        const long waitFor = rng() % 8 == 0 ? 0 : long(rng() % 400);
        std::vector<int32_t> reports;
        for (int32_t v = 0; long(reports.size()) < waitFor && read(fds[0], &v, sizeof v) == sizeof v;)
            reports.push_back(v);
        kill(child, SIGKILL);
        // Reports already in the pipe were acknowledged before the kill too.
        std::string rest;
        char buf[4096];
        for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) rest.append(buf, size_t(got));
        close(fds[0]);
        for (size_t off = 0; off + sizeof(int32_t) <= rest.size(); off += sizeof(int32_t)) {
            int32_t v;
            std::memcpy(&v, rest.data() + off, sizeof v);
            reports.push_back(v);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        for (int32_t v : reports) {
            if (batched(v)) {
                acked[pairKey(v, 'A')] = acked[pairKey(v, 'B')] = v;
            } else {
                acked[keyOf(v)] = v;
            }
        }
        acknowledged += long(reports.size());
        const int32_t last = reports.empty() ? next - 1 : reports.back();
        // The write in flight at the kill may have landed: the next child starts past it.
        next = last + 2;

        eng::LogCapture log;
        auto store = eng::SettingsStore::open(dir.path());
        if (!store->isPersistent() || !log.lines().empty() ||
            std::filesystem::exists(dir.file("settings.db.corrupt-1"))) {
            ++unreadable;
            ADD_FAILURE() << "round " << round << ": " << ::testing::PrintToString(log.lines());
            break;
        }
        for (const auto& [key, value] : acked) {
            const int32_t stored = store->getIntegerForKey(key, -1);
            // Newer than acknowledged is fine (the write in flight); older is a lost write.
            if (stored < value || stored > last + 1) {
                ++lost;
                ADD_FAILURE() << "round " << round << ": " << key << " holds " << stored << ", acknowledged "
                              << value;
            }
        }
        for (int pair = 0; pair < kPairs; ++pair) {
            const int32_t a = store->getIntegerForKey(pairKey(pair, 'A'), -1);
            const int32_t b = store->getIntegerForKey(pairKey(pair, 'B'), -1);
            if (a != b) {
                ++lost;
                ADD_FAILURE() << "round " << round << ": a batch found apart: " << a << " and " << b;
            }
        }
    }
    std::printf("kill drill: %ld kills, %ld acknowledged writes, %ld lost, %ld unreadable stores (seed %u)\n", kills,
                acknowledged, lost, unreadable, seed);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(unreadable, 0);
}

} // namespace
