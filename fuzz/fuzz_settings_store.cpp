// The settings store opening whatever bytes lie where its database belongs: it always
// opens, keeps what it can read, and a value written afterwards is there on the next
// launch, without the next launch finding anything to move aside.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "base/Log.h"
#include "storage/SettingsStore.h"

namespace {

// A broken property, with what the store said on the way.
void require(bool ok, const char* what, const eng::LogCapture& log) {
    if (ok) return;
    for (const auto& line : log.lines()) std::fprintf(stderr, "%s\n", line.c_str());
    fuzz::require(false, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    fuzz::clearScratch();
    fuzz::writeScratch("settings.db", data, size);
    const std::string dir = fuzz::scratch();
    {
        eng::LogCapture log;
        auto store = eng::SettingsStore::open(dir);
        require(store != nullptr, "a store always opens", log);
        require(store->isPersistent(), "a writable folder holds a persistent store", log);
        for (const auto& e : store->entries()) (void)store->getIntegerForKey(e.key);
        require(store->setIntegerForKey("Life", 3), "a write to a fresh or kept store is saved", log);
        require(store->setFloatForKey("HighScore", 1234.5f), "a second write is saved", log);
    }
    eng::LogCapture log;
    auto again = eng::SettingsStore::open(dir);
    require(again->getIntegerForKey("Life") == 3 && again->getFloatForKey("HighScore") == 1234.5f,
            "the writes are there on the next launch", log);
    // Rows of a type the store does not know stay where they are (and are reported again);
    // nothing may be moved aside any more.
    for (const auto& line : log.lines())
        require(line.find("could not be read") == std::string::npos, "the next launch opens the store as it is", log);
    require(again->isPersistent(), "the next launch keeps a persistent store", log);
    return 0;
}
