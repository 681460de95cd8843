/*
 * Gives fuzz targets a per-process scratch directory, one-time global setup and a property check
 * that aborts. The directory appears on the first call that needs its path, and writing and
 * clearing both go through that path.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/AppGlobals.h"
#include "base/Log.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {
// Removed with everything in it when the process ends.
struct Scratch {
    std::string dir;
    Scratch() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps fuzzers running in parallel out of each other's files.
        const fs::path d = base / ("mirelock3-fuzz-" + std::to_string(getpid()));
        fs::create_directories(d);
        dir = d.string();
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
} // namespace

const std::string& scratch() {
    static const Scratch s;
    return s.dir;
}

void clearScratch() {
    std::error_code ec;
    // Only the contents go, so the path scratch() handed out stays valid.
    for (const auto& entry : fs::directory_iterator(scratch(), ec)) fs::remove_all(entry.path(), ec);
}

std::string writeScratch(const std::string& name, const void* data, size_t size) {
    const std::string path = scratch() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    // Gives about 2.133 here and 2.4 for y.
    mXOffsetFactor = xOff = 1024.0f / 480.0f;
    mYOffsetFactor = yOff = 768.0f / 320.0f;
    eng::Log::setEcho(false);
}

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: property does not hold: %s\n", what);
    // Aborting skips static destructors, so the scratch directory and its inputs stay on disk.
    std::abort();
}

} // namespace fuzz
