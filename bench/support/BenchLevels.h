#pragma once
// The generated levels every frame benchmark plays, written once per process into one
// scratch resource folder per level.
#include <string>

#include "GameSession.h"

namespace bench {

enum class BenchLevel { City6k, City80k, City800k, Jungle };

const char* levelName(BenchLevel level);
// A session config that opens `level` (its files generated on first use).
SessionConfig levelConfig(BenchLevel level, Drawing drawing = Drawing::None);
// One that stays on the main menu, with `level`'s files among the resources.
SessionConfig menuConfig(BenchLevel level, Drawing drawing = Drawing::None);

} // namespace bench
