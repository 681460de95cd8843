#pragma once
// A headless run of the game through the launcher with a scripted input, dumping a
// snapshot every few frames: the options to start from, and the snapshots read back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "Launcher.h"
#include "TempDir.h"

namespace test {

// The walk-through level (tests/scenarios/levels/LevelData1.xml): one of each thing the
// runner can do in a row, for scripts tuned frame by frame to it. A resource folder that
// the launcher searches before the game's own.
inline const char* const kWalkThroughLevels = MIRELOCK_TEST_DIR "/scenarios/levels";

// City level `level` for `frames` frames with seed 11, `script` as the input, a snapshot
// every `every` frames into the folder's "out.jsonl".
inline desktop::Options scriptedLevelRun(const TempDir& dir, const std::string& script, long frames, int level = 1,
                                         long every = 5) {
    dir.write("script.txt", script);
    desktop::Options o;
    o.headless = true;
    o.frames = frames;
    o.dataDir = dir.file("data");
    o.seed = 11;
    o.level = level;
    o.inputFile = dir.file("script.txt");
    o.dumpFile = dir.file("out.jsonl");
    o.dumpEvery = every;
    return o;
}

// Runs `o` (expecting a clean exit) and returns the snapshots of its dump file.
inline std::vector<nlohmann::json> runAndReadSnapshots(const desktop::Options& o) {
    EXPECT_EQ(desktop::runGame(o), 0);
    std::vector<nlohmann::json> out;
    std::ifstream in(o.dumpFile);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

} // namespace test
