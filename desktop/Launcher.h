#pragma once
// Runs the game for the launcher and the scenario tests: sets up resources, the settings
// store, the platform backend and the audio device, launches GameApp and drives frames.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Cli.h"
#include "InputScript.h"

namespace eng { class Platform; }

namespace desktop {

// A program in the same process that drives a run frame by frame besides (or instead of)
// an input script: the level checker, the level preview, the soak. Not reachable from the
// command line.
struct RunHooks {
    // Called at the start of every frame, before that frame's scripted input. Events
    // appended to `events` are delivered in this frame exactly as script lines of this
    // frame would be (after the script's own). Returning false ends the run before the
    // frame, as --frames does.
    std::function<bool(long frame, std::vector<ScriptEvent>& events)> beforeFrame;
    // Called after every frame's update, before it is drawn (the frame's number as
    // beforeFrame saw it), with the platform, which can draw when `pictures` is set
    // (off-screen when headless). Input it queues on the director goes to the next frame.
    std::function<void(long frame, eng::Platform& platform)> afterFrame;
    // The settings store lives in this process's memory only: nothing is read from or
    // written to the data folder, and a copy of the process (fork) has a store of its own.
    bool memoryStore = false;
    // The run draws (off-screen when headless), as one taking screenshots does.
    bool pictures = false;
};

// Returns the process exit status. Everything is torn down before it returns, on every
// path (store flushed and closed, scenes dropped, audio and platform shut), so it may be
// called more than once in one process.
int runGame(const Options& options, const RunHooks* hooks = nullptr);

// A run played one frame per call by a host loop that paces the frames itself (the
// browser's animation ticks, one 1/60 s interval of game a frame as in a window). start
// gives 0, or the exit status of a run that cannot start; step plays one frame and says
// false once the run has ended (then finish gives the exit status); the destructor tears
// down as runGame does.
class SteppedRun {
public:
    explicit SteppedRun(Options options);
    ~SteppedRun();
    SteppedRun(const SteppedRun&) = delete;
    SteppedRun& operator=(const SteppedRun&) = delete;
    int start();
    bool step();
    int finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The whole launcher: parses argv (help, version and option errors answered here, the
// last with status 2 and the usage on stderr), then runs the game. The exit status.
int runCommandLine(int argc, const char* const* argv);

// Where the settings store lives when --data-dir is not given.
std::string defaultDataDir();

// The resource folder searched after any --resources. A program inside the build tree
// (the game as built, the tests) takes the source tree's Resources; any other, an
// installed one, takes only its installed folder (MIRELOCK_INSTALLED_RESOURCES: relative
// to the prefix above the binary's folder, <prefix>/share/mirelock3/Resources for
// <prefix>/bin/mirelock3, or absolute), whether it exists or not: an install without
// its data is told so at start (ResourceCheck.h) rather than given the build's files.
std::string defaultResourceDir();

} // namespace desktop
