#pragma once
// Runs the game for the launcher and the scenario tests: sets up resources, the settings
// store, the platform backend and the audio device, launches GameApp and drives frames.
#include <string>

#include "Cli.h"

namespace desktop {

// Returns the process exit status. Everything is torn down before it returns, on every
// path (store flushed and closed, scenes dropped, audio and platform shut), so it may be
// called more than once in one process.
int runGame(const Options& options);

// The whole launcher: parses argv (help, version and option errors answered here, the
// last with status 2 and the usage on stderr), then runs the game. The exit status.
int runCommandLine(int argc, const char* const* argv);

// Where the settings store lives when --data-dir is not given.
std::string defaultDataDir();

// The resource folder searched after any --resources: the one installed beside the
// binary (<prefix>/share/mirelock3/Resources for <prefix>/bin/mirelock3) when there is
// one, else the build tree's.
std::string defaultResourceDir();

} // namespace desktop
