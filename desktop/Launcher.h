#pragma once
// Runs the game for the launcher and the scenario tests: sets up resources, the settings
// store, the platform backend and the audio device, launches GameApp and drives frames.
#include <string>

#include "Cli.h"

namespace desktop {

// Returns the process exit status. Everything is torn down before it returns (store
// closed, scenes dropped), so it may be called more than once in one process.
int runGame(const Options& options);

// Where the settings store lives when --data-dir is not given.
std::string defaultDataDir();

} // namespace desktop
