#include "BenchLevels.h"

#include <filesystem>
#include <map>
#include <memory>

#include "GeneratedLevels.h"
#include "TempDir.h"

namespace bench {
namespace {

// City levels are played as level 2 (level 1 opens with its instruction overlay).
constexpr int kCityLevel = 2;
// 24 stages of this width (800,000 units in all); the runner reaches the end of the first
// one after about 7,500 frames.
constexpr float kJungleStage = 33334;

const std::string& folderFor(BenchLevel level) {
    static test::TempDir root;
    static std::map<BenchLevel, std::string> made;
    if (auto it = made.find(level); it != made.end()) return it->second;
    const std::string dir = root.file(levelName(level));
    std::filesystem::create_directories(dir);
    switch (level) {
    case BenchLevel::City6k: writeCityLevel(dir, kCityLevel, 6000); break;
    case BenchLevel::City80k: writeCityLevel(dir, kCityLevel, 80000); break;
    case BenchLevel::City800k: writeCityLevel(dir, kCityLevel, 800000); break;
    case BenchLevel::Jungle: writeJungleStages(dir, kJungleStage); break;
    }
    return made[level] = dir;
}

} // namespace

const char* levelName(BenchLevel level) {
    switch (level) {
    case BenchLevel::City6k: return "city6000";
    case BenchLevel::City80k: return "city80000";
    case BenchLevel::City800k: return "city800000";
    case BenchLevel::Jungle: return "jungle24";
    }
    return "?";
}

SessionConfig levelConfig(BenchLevel level, Drawing drawing) {
    SessionConfig c;
    c.resources = folderFor(level);
    c.jungle = level == BenchLevel::Jungle;
    c.cityLevel = c.jungle ? 0 : kCityLevel;
    c.drawing = drawing;
    return c;
}

SessionConfig menuConfig(BenchLevel level, Drawing drawing) {
    SessionConfig c = levelConfig(level, drawing);
    c.jungle = false;
    c.cityLevel = 0;
    return c;
}

} // namespace bench
