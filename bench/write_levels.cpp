// Writes the benchmarks' generated levels into DIR/<name>/ so they can be played and
// looked at with the launcher:
//
//   bench_levels /tmp/levels
//   mirelock3 --resources /tmp/levels/city800000 --level 2 --headless --frames 600 --screenshot a.png
//   mirelock3 --resources /tmp/levels/jungle24 --jungle --seed 7 ...
#include <cstdio>
#include <filesystem>
#include <string>

#include "GeneratedLevels.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_levels DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (float length : {6000.0f, 80000.0f, 800000.0f}) {
        const std::string sub = dir + "/city" + std::to_string(int(length));
        std::filesystem::create_directories(sub);
        bench::writeCityLevel(sub, 2, length);
    }
    std::filesystem::create_directories(dir + "/jungle24");
    bench::writeJungleStages(dir + "/jungle24", 33334);
    return 0;
}
