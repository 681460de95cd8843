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

// The run speeds a level is played at: 8 m/s, where every runner starts, and 10 m/s,
// where a booster leaves him (for the rest of an endless run).
inline constexpr float kStartSpeed = 8.0f;
inline constexpr float kAfterBoosterSpeed = 10.0f;

// Makes `hooks` start the level's first runner at `speed` (kStartSpeed: changes nothing).
// At kAfterBoosterSpeed he is left as a booster leaves him: the booster's own program
// (Player::setSpeedWithBooster, one frame of 1/60 s a call) is played on him before his
// first frame, to its end, so the run speed and the program's booster count are what
// they are after a booster; a runner made later (a continue) starts as the game starts
// him. The hooks' own beforeFrame runs after.
void startAtSpeed(desktop::RunHooks& hooks, float speed);

// Hooks for a plain launcher run (a replay) that watch it as the checker would: `outcome`
// becomes Finished or Failed when the goal is reached or the attempt ends, and the run
// stops there.
desktop::RunHooks watchOutcome(const Goal& goal, Outcome& outcome);

} // namespace levelcheck
