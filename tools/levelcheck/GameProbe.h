#pragma once
// What the checker reads of the running game after each frame: where the runner is and
// how the attempt stands. The outcome comes from the signals a player sees: the level is
// complete once "CurrentLevel" has moved on (the level-complete path), failed once the
// game has begun its level-failed path (paused without a level end: the runner fell or
// was hit); in the jungle the goal is a number of chained stages run through.
#include "Explorer.h"
#include "Launcher.h"

namespace levelcheck {

struct Goal {
    bool jungle = false;
    int level = 1;  // city: the level being checked
    int stages = 1; // jungle: stages to run through
};

// An observer for Explorer. It keeps the jungle's stage starts as it sees them, so each
// copy of the game needs its own (a fork gives it one).
Explorer::Observe makeObserver(const Goal& goal);

// Hooks for a plain launcher run (a replay) that watch it as the checker would: `outcome`
// becomes Finished or Failed when the goal is reached or the attempt ends, and the run
// stops there.
desktop::RunHooks watchOutcome(const Goal& goal, Outcome& outcome);

} // namespace levelcheck
