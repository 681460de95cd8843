#pragma once
// Plays one game from saved moments, so a search can try many inputs from the same
// moment without playing the level again from its start.
//
// A saved moment (a snapshot) is a process of its own, stopped at the start of a frame,
// before that frame's input, and waiting. Running from it forks it: the copy plays on with
// the requested presses, leaves further snapshots behind where it was asked to, reports
// how the run ended and exits. The game is single-threaded, and its settings store lives
// in memory (RunHooks::memoryStore), so every copy is a whole game in the same state,
// for the price of a fork (pages are copied when written).
//
// Roles. The process that calls onFrame first becomes the driver: it forks snapshot 0
// (the game before frame 0) and runs `drive`, which sends every request; one copy plays
// at a time. Requests and results pass through one shared memory block; a snapshot is
// woken with SIGUSR1, the driver by a byte on a pipe. A copy that dies without reporting
// (a crash in the game) is seen by its parent or, for orphans, by the driver, which
// adopts them (child subreaper); its run is played once more, and a
// second death is reported as a crash. Snapshots are ended with SIGKILL by their process id;
// all of them end by themselves when the driver's process goes (a pipe only the driver
// holds open).
//
// Use: from RunHooks::beforeFrame, call onFrame(frame, events) and return its result.
// In the driver, `drive` runs inside the first call, which then returns false (the run
// ends); in the copies onFrame returns true until the copy reports and exits.
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include <sys/types.h>

#include "InputScript.h"
#include "Route.h"

namespace levelcheck {

// How a run ended (or how the game stands, for a probe taken while it plays).
enum class Outcome : uint8_t {
    Playing,  // still going
    Finished, // the goal was reached (the level is complete, or enough jungle stages)
    Failed,   // the attempt ended (a hit, a fall): the level-failed path has begun
    Stalled,  // alive but no longer getting anywhere (held against a wall)
    Stopped,  // the run reached the frame or the x it was asked to stop at
    Crashed,  // the copy died in the game's code
};
const char* outcomeName(Outcome o);

// The game as seen after a frame. Positions in grid units, speeds in m/s.
struct Probe {
    long frame = 0; // frames played: the state after frame `frame - 1`
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    bool hasBody = false, onGround = false, onRope = false, rolling = false;
    bool hit = false; // an obstacle has hit him
    int stars = 0;  // stars picked up in this run
    int flags = 0;  // checkpoint flags passed
    int stages = 0; // jungle stages passed
    int endlessLevel = 0; // jungle: the level of the stage the runner is in
    float stageStart = 0; // jungle: where that stage begins (grid units; 0 for the first)
    bool autorun = false; // an autorun is playing
    float autorunButtonX = 0, autorunButtonY = 0; // where a tap starts one (design points; 0: not shown)
    Outcome outcome = Outcome::Playing;
};

struct RunRequest {
    RunRequest(int from_, std::vector<Press> presses_, long until_, float untilX_ = INFINITY,
               std::vector<long> parkAt_ = {}, bool trace_ = false)
        : from(from_), presses(std::move(presses_)), until(until_), untilX(untilX_), parkAt(std::move(parkAt_)),
          trace(trace_) {}

    int from = 0;               // the snapshot to start from
    std::vector<Press> presses; // the whole route: presses before the snapshot's frame must be the
                                // snapshot's own (a release still to come may move)
    long until = 0;             // stop at this many frames played at the latest
    float untilX = INFINITY;    // stop once the runner is this far (grid units)
    std::vector<long> parkAt;   // leave a snapshot at the start of these frames (after `from`'s)
    bool trace = false;         // keep the probe of every frame
    // Input besides the presses (taps on a button), at or after the snapshot's frame. A
    // run with extra events leaves no snapshots.
    std::vector<desktop::ScriptEvent> extraEvents;
};

struct RunResult {
    Probe end;                  // how it ended
    std::vector<Probe> trace;   // with RunRequest::trace: one probe per frame played
    std::vector<int> snapshots; // the snapshots left at parkAt frames reached, in frame order
};

// How a probe's run ended, for people: "hit", "fell", "stuck", or the outcome's name.
std::string howItEnded(const Probe& p);

class Explorer {
public:
    // Looks at the game after each frame played (in the copies). Tells Finished and
    // Failed apart from Playing; the explorer adds Stalled, Stopped and Crashed.
    using Observe = std::function<Probe(long frame)>;
    using Drive = std::function<void(Explorer&)>;

    Explorer(Observe observe, Drive drive);
    ~Explorer();
    Explorer(const Explorer&) = delete;
    Explorer& operator=(const Explorer&) = delete;

    // RunHooks::beforeFrame. False ends the run (in the driver, once `drive` returned).
    bool onFrame(long frame, std::vector<desktop::ScriptEvent>& events);

    // --- driver only ---
    RunResult run(const RunRequest& request);
    // Ends a snapshot (never snapshot 0 while driving).
    void release(int snapshot);
    // The same moment as `snapshot`, or a copy of it that is cheaper to run from. Each
    // run from a snapshot forks a process two forks deeper than it, and a fork costs the
    // kernel more the deeper it is (every memory area links to each generation above it);
    // past kDeepChain generations the moment is played again from snapshot 0 and parked
    // there (the game is deterministic), the deep one released.
    int shallow(int snapshot);
    long frameOf(int snapshot) const;
    const std::vector<Press>& pressesOf(int snapshot) const;
    size_t liveSnapshots() const;
    // Frames played by all copies so far, and the number of runs.
    long framesPlayed() const { return m_framesPlayed; }
    long runs() const { return m_runs; }
    // Why the driver could not start copies ("" when it could).
    const std::string& error() const { return m_error; }

    // A probe is considered stuck when the runner got no further than this (grid units)...
    static constexpr float kStallDistance = 2.0f;
    // ...in this many frames.
    static constexpr long kStallFrames = 120;
    // Generations of forks past which shallow() plays a snapshot's moment again.
    static constexpr int kDeepChain = 10;

private:
    enum class Role { Unstarted, Driver, Snapshot, Copy };
    struct Snapshot {
        pid_t pid = 0;
        long frame = 0;
        std::vector<Press> presses; // the presses it has seen begin
        bool live = false;
        int depth = 1; // generations of forks below the driver
    };
    struct Shared;

    bool startDriving();
    void stopDriving();
    // In a copy: takes the request from shared memory, playing from `frame`.
    void adoptRequest(long frame);
    // In a copy at the start of `frame`: observes, reports or parks; then queues the frame's input.
    bool playFrame(long frame, std::vector<desktop::ScriptEvent>& events);
    [[noreturn]] void report(const Probe& end);
    // Leaves a copy of this process behind as a snapshot at `frame`. Returns in this
    // process, which plays on, and later in every copy of the snapshot asked to play.
    void park(long frame);
    // A snapshot's life: waits for requests; returns in a copy that was asked to play.
    void waitAsSnapshot(long frame);
    void reapChildren();
    void afterFork();
    // Driver: waits for the playing copy's report (or its death).
    bool awaitReport();

    Observe m_observe;
    Drive m_drive;
    Role m_role = Role::Unstarted;
    std::string m_error;

    Shared* m_shared = nullptr;
    int m_notify[2] = {-1, -1};   // copies -> driver
    int m_lifeline[2] = {-1, -1}; // only the driver holds the write end
    int m_signals = -1;           // signalfd for SIGUSR1 and SIGCHLD
    pid_t m_driverPid = 0;

    // Driver state.
    std::vector<Snapshot> m_snapshots;
    long m_framesPlayed = 0;
    long m_runs = 0;

    // Copy state: the request being played.
    std::vector<desktop::ScriptEvent> m_events;
    size_t m_nextEvent = 0;
    std::vector<long> m_parkAt;
    size_t m_nextPark = 0;
    long m_until = 0;
    float m_untilX = INFINITY;
    bool m_trace = false;
    long m_resumeFrame = -1;
    Probe m_last;
    float m_progressX = -INFINITY;
    long m_progressFrame = 0;
};

} // namespace levelcheck
