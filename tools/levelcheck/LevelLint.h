#pragma once
// Reads a level file as a designer's checklist: what the game would ignore or refuse, and
// what would spoil the level in play or as a chained jungle stage.
//
// Errors: a record of unknown kind, a platform with no area or whose corners run
// clockwise (the game refuses both), anything else the game's reader refuses, an
// obstacle code outside the catalogue, no city end flag, no floor under the runner's
// start, a checkpoint flag so low that a continue starts him inside the floor, and objects
// reaching past the width the platforms measure (where the next jungle stage begins).
// Warnings: a ground line with no platform on it (chained jungle stages bring no ground
// lines), a checkpoint flag with no floor under it, a blade whose path ends at the origin.
//
// Coordinates in findings are the file's own (before the game adds 30 to y).
#include <string>
#include <vector>

namespace levelcheck {

struct Finding {
    bool error = true; // false: a warning
    std::string text;
};

// What the checker reports about a level besides its route.
struct LevelFacts {
    int records = 0;
    int stars = 0;
    int hearts = 0;
    int checkpoints = 0;
    int hazards = 0;           // obstacles that end the attempt when they hit the runner
    bool endFlag = false;
    float endFlagX = 0;        // grid units
    float stageWidth = 0;      // as the endless run measures it (platforms only)
    float extent = 0;          // the rightmost x any record reaches
};

struct LintReport {
    bool found = false; // the file exists
    std::string file;   // "LevelData7.xml"
    std::vector<Finding> findings;
    LevelFacts facts;
    int errors() const;
};

// Reads "LevelData<level>.xml" through the resource roots (eng::FileUtils).
LintReport lintLevel(int level);

} // namespace levelcheck
