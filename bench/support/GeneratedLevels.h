#pragma once
// Level files for the benchmarks, written into a folder that is then searched before the
// game's own resources. The content repeats with a fixed period (ground pieces, a high
// platform, a high rope, stars and hearts hung out of reach), so the first few thousand
// units are the same whatever the length: two levels of different lengths differ only in
// how much lies ahead.
//
// The runner needs no input on them: the ground never rises in a step, nothing he can
// reach blocks him, and the platforms, ropes and pickups hang above his head. Jungle
// stages bring their floors as platforms, as chained stages have no ground lines.
#include <string>

namespace bench {

// "LevelData<number>.xml" in `dir`: ground lines from x = -100 to `groundLength` (grid
// units), with high platforms and ropes along it.
void writeCityLevel(const std::string& dir, int number, float groundLength);

// "LevelData1.xml" … "LevelData24.xml" in `dir`, each a jungle stage `stageLength` units
// wide: floor platforms end to end, high platforms and ropes.
void writeJungleStages(const std::string& dir, float stageLength);

} // namespace bench
