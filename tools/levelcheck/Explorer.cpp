#include "Explorer.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <type_traits>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Log.h"

namespace levelcheck {

const char* outcomeName(Outcome o) {
    switch (o) {
    case Outcome::Playing: return "playing";
    case Outcome::Finished: return "finished";
    case Outcome::Failed: return "failed";
    case Outcome::Stalled: return "stalled";
    case Outcome::Stopped: return "stopped";
    case Outcome::Crashed: return "crashed";
    }
    return "?";
}

std::string howItEnded(const Probe& p) {
    if (p.hit) return "hit";
    if (p.outcome == Outcome::Stalled) return "stuck";
    if (p.outcome == Outcome::Failed && p.y < 0) return "fell";
    return outcomeName(p.outcome);
}

// Both types cross between processes as plain memory in the shared block. A string or vector
// member would carry a pointer into one process's heap, so the build stops if one is added.
static_assert(std::is_trivially_copyable_v<desktop::ScriptEvent>);
static_assert(std::is_trivially_copyable_v<Probe>);

// The one block every process of a search shares. The driver writes a request and wakes
// one snapshot; the copy it forks reads the request, writes the result and reports.
struct Explorer::Shared {
    // Fixed sizes, since the block is mapped once and does not grow: run() refuses a route of more
    // than 16384 events and drops parks past 4096, and a trace stops growing at 65536 probes.
    static constexpr size_t kMaxEvents = 1 << 14;
    static constexpr size_t kMaxParks = 1 << 12;
    static constexpr size_t kMaxTrace = 1 << 16;

    // --- the request
    std::atomic<pid_t> target{0}; // the snapshot asked to play
    long until = 0;
    float untilX = INFINITY;
    bool wantTrace = false;
    uint32_t eventCount = 0;
    desktop::ScriptEvent events[kMaxEvents];
    uint32_t parkCount = 0;
    long parkAt[kMaxParks];

    // --- the result
    std::atomic<pid_t> copy{0}; // the copy playing now
    std::atomic<bool> reported{false};
    bool crashed = false;
    int crashStatus = 0;
    Probe end;
    uint32_t traceCount = 0;
    Probe trace[kMaxTrace];
    std::atomic<uint32_t> parkedCount{0};
    pid_t parkedPid[kMaxParks];
    long parkedFrame[kMaxParks];
};

namespace {

void notifyDriver(int fd) {
    const char byte = 1;
    while (write(fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace

Explorer::Explorer(Observe observe, Drive drive) : m_observe(std::move(observe)), m_drive(std::move(drive)) {}

Explorer::~Explorer() {
    if (m_role == Role::Driver) stopDriving();
}

bool Explorer::onFrame(long frame, std::vector<desktop::ScriptEvent>& events) {
    if (m_role != Role::Unstarted) return playFrame(frame, events);
    m_role = Role::Driver;
    if (!startDriving()) {
        eng::Log::write("levelcheck: " + m_error);
        return false;
    }
    if (m_role == Role::Copy) return playFrame(frame, events); // snapshot 0 was asked to play
    m_drive(*this);
    stopDriving();
    return false;
}

// ------------------------------------------------------------------ driver

bool Explorer::startDriving() {
    m_driverPid = getpid();
    void* block = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        m_error = std::string("no shared memory for the search: ") + std::strerror(errno);
        return false;
    }
    m_shared = new (block) Shared;
    if (pipe2(m_notify, O_CLOEXEC) != 0 || pipe2(m_lifeline, O_CLOEXEC) != 0) {
        m_error = std::string("no pipes for the search: ") + std::strerror(errno);
        return false;
    }
    // Blocked in every process of the search (the mask is inherited) and read through
    // the signalfd, so a snapshot never misses its wake-up.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGCHLD);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    m_signals = signalfd(-1, &set, SFD_CLOEXEC);
    if (m_signals < 0) {
        m_error = std::string("no signalfd for the search: ") + std::strerror(errno);
        return false;
    }
    // Copies whose snapshot was ended become the driver's children, so their end is seen.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    const pid_t child = fork();
    if (child < 0) {
        m_error = std::string("cannot start the game copies: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        afterFork();
        // Blocks here until a request arrives, so from this point the child returns once for each
        // run of snapshot 0, in a new process each time, while the original stays in the wait.
        waitAsSnapshot(0);
        return true; // a copy of snapshot 0, asked to play
    }
    m_snapshots.push_back(Snapshot{child, 0, {}, true, 1});
    return true;
}

// Called after `drive` and from the destructor, which also tidies up after a start that failed
// halfway: descriptors still at -1 and a null block are skipped.
void Explorer::stopDriving() {
    if (m_role != Role::Driver) return;
    for (auto& s : m_snapshots)
        if (s.live) {
            kill(s.pid, SIGKILL);
            s.live = false;
        }
    if (m_lifeline[1] >= 0) close(m_lifeline[1]);
    m_lifeline[1] = -1;
    int status = 0;
    // Orphaned descendants are handed to the driver as subreaper, so the loop runs until waitpid
    // finds no child left; dropping the subreaper role earlier would let some slip past it.
    while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    for (int* fd : {&m_notify[0], &m_notify[1], &m_lifeline[0], &m_signals})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGCHLD);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    if (m_shared) {
        m_shared->~Shared();
        munmap(m_shared, sizeof(Shared));
        m_shared = nullptr;
    }
    m_role = Role::Unstarted;
}

RunResult Explorer::run(const RunRequest& request) {
    RunResult result;
    result.end.outcome = Outcome::Crashed;
    if (m_role != Role::Driver || request.from < 0 || size_t(request.from) >= m_snapshots.size() ||
        !m_snapshots[size_t(request.from)].live) {
        assert(!"a run from a snapshot that is not there");
        return result;
    }
    const Snapshot& from = m_snapshots[size_t(request.from)];
    // The route up to the snapshot is what the snapshot has played.
    std::vector<Press> before;
    for (const Press& p : request.presses)
        if (p.down < from.frame) before.push_back(p);
    bool same = before.size() == from.presses.size();
    for (size_t i = 0; same && i < before.size(); ++i)
        same = before[i].part == from.presses[i].part && before[i].down == from.presses[i].down &&
               (before[i].up == from.presses[i].up || (before[i].up >= from.frame && from.presses[i].up >= from.frame));
    assert(same && "the route does not continue the snapshot's");
    if (!same) return result;

    Shared& sh = *m_shared;
    auto events = scriptEvents(request.presses, from.frame);
    for (const auto& e : request.extraEvents)
        if (e.frame >= from.frame) events.push_back(e);
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    assert((request.extraEvents.empty() || request.parkAt.empty()) && "snapshots keep presses only");
    if (events.size() > Shared::kMaxEvents) {
        eng::Log::write("levelcheck: a route of more than " + std::to_string(Shared::kMaxEvents) + " events");
        return result;
    }
    std::copy(events.begin(), events.end(), sh.events);
    sh.eventCount = uint32_t(events.size());
    std::vector<long> parks;
    if (request.extraEvents.empty()) {
        for (long f : request.parkAt)
            if (f > from.frame && f < request.until) parks.push_back(f);
    }
    std::sort(parks.begin(), parks.end());
    parks.erase(std::unique(parks.begin(), parks.end()), parks.end());
    if (parks.size() > Shared::kMaxParks) parks.resize(Shared::kMaxParks);
    std::copy(parks.begin(), parks.end(), sh.parkAt);
    sh.parkCount = uint32_t(parks.size());
    sh.until = request.until;
    sh.untilX = request.untilX;
    sh.wantTrace = request.trace;
    const long startFrame = from.frame;
    const int depth = from.depth + 2; // the copy, and its parked children
    // A copy that dies before it reports plays its run once more. The game is
    // deterministic: a death that comes again is the game's own and is reported as a crash;
    // one that does not was the machine's (seen about once in a hundred thousand runs, only
    // under heavy load), and must not narrow a press's measured window.
    for (int attempt = 0;; ++attempt) {
        sh.traceCount = 0;
        sh.parkedCount = 0;
        sh.crashed = false;
        sh.crashStatus = 0;
        sh.copy = 0;
        sh.reported = false;
        sh.target = from.pid;
        kill(from.pid, SIGUSR1);
        awaitReport();
        if (!sh.crashed || attempt == 1) break;
        eng::Log::write("levelcheck: a copy of the game died (status " + std::to_string(sh.crashStatus) +
                        "); playing its run again");
        // Its snapshots are dropped: the second play parks its own.
        const uint32_t parkedBefore = std::min<uint32_t>(sh.parkedCount, Shared::kMaxParks);
        for (uint32_t i = 0; i < parkedBefore; ++i) kill(sh.parkedPid[i], SIGKILL);
    }

    result.end = sh.end;
    if (sh.crashed) {
        result.end = Probe{};
        result.end.outcome = Outcome::Crashed;
        eng::Log::write("levelcheck: a copy of the game died (status " + std::to_string(sh.crashStatus) + ")");
    } else if (request.trace) {
        result.trace.assign(sh.trace, sh.trace + sh.traceCount);
    }
    const uint32_t parked = std::min<uint32_t>(sh.parkedCount, Shared::kMaxParks);
    for (uint32_t i = 0; i < parked; ++i) {
        Snapshot s{sh.parkedPid[i], sh.parkedFrame[i], {}, true, depth};
        for (const Press& p : request.presses)
            if (p.down < s.frame) s.presses.push_back(p);
        m_snapshots.push_back(std::move(s));
        result.snapshots.push_back(int(m_snapshots.size() - 1));
    }
    ++m_runs;
    m_framesPlayed += std::max(0L, result.end.frame - startFrame);
    return result;
}

bool Explorer::awaitReport() {
    for (;;) {
        pollfd fd{m_notify[0], POLLIN, 0};
        // The timeout matters when an orphaned copy dies silently: no byte comes, and the driver
        // does not poll for SIGCHLD, so reaping about every 100 ms finds it. A stale byte only
        // costs one more turn, as `reported` decides.
        const int n = poll(&fd, 1, 100);
        if (n > 0 && (fd.revents & POLLIN)) {
            char byte;
            while (read(m_notify[0], &byte, 1) < 0 && errno == EINTR) {
            }
        }
        reapChildren(); // copies orphaned when their snapshot was ended are the driver's
        if (m_shared->reported.load()) return true;
    }
}

void Explorer::release(int snapshot) {
    if (snapshot <= 0 || size_t(snapshot) >= m_snapshots.size()) return;
    Snapshot& s = m_snapshots[size_t(snapshot)];
    if (!s.live) return;
    kill(s.pid, SIGKILL);
    // The entry stays as a dead slot so that other snapshots keep their numbers, and the flag
    // keeps a second signal from going to a pid the system may have reused.
    s.live = false;
    s.presses.clear();
    s.presses.shrink_to_fit();
}

int Explorer::shallow(int snapshot) {
    if (snapshot <= 0 || size_t(snapshot) >= m_snapshots.size() || m_snapshots[size_t(snapshot)].depth <= kDeepChain)
        return snapshot;
    const long frame = m_snapshots[size_t(snapshot)].frame;
    // A copy, not a reference, because run() adds to m_snapshots. Depth grows by 2 a step from
    // snapshot 0's 1, so a snapshot at 9 is still used as it is and one at 11 is replayed, coming
    // back at depth 3.
    const std::vector<Press> presses = m_snapshots[size_t(snapshot)].presses;
    RunResult again = run({0, presses, frame + 1, INFINITY, {frame}, false});
    if (again.snapshots.empty()) return snapshot;
    release(snapshot);
    return again.snapshots.front();
}

long Explorer::frameOf(int snapshot) const { return m_snapshots.at(size_t(snapshot)).frame; }

const std::vector<Press>& Explorer::pressesOf(int snapshot) const { return m_snapshots.at(size_t(snapshot)).presses; }

size_t Explorer::liveSnapshots() const {
    return size_t(std::count_if(m_snapshots.begin(), m_snapshots.end(), [](const Snapshot& s) { return s.live; }));
}

// ------------------------------------------------------------------ copies and snapshots

void Explorer::afterFork() {
    // Only the driver keeps the lifeline's write end: when it goes, every snapshot sees
    // the pipe close and ends.
    if (m_lifeline[1] >= 0) close(m_lifeline[1]);
    m_lifeline[1] = -1;
    m_snapshots.clear();
}

void Explorer::waitAsSnapshot(long frame) {
    m_role = Role::Snapshot;
    for (;;) {
        pollfd fds[2] = {{m_signals, POLLIN, 0}, {m_lifeline[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            _exit(1);
        }
        if (fds[1].revents) _exit(0); // the driver is gone
        if (!(fds[0].revents & POLLIN)) continue;
        signalfd_siginfo info;
        if (read(m_signals, &info, sizeof info) != ssize_t(sizeof info)) continue;
        if (info.ssi_signo == SIGCHLD) {
            reapChildren();
            continue;
        }
        if (info.ssi_signo != SIGUSR1 || m_shared->target.load() != getpid()) continue;
        // Cleared so that another SIGUSR1 cannot start the same request twice. The fork leaves
        // this process untouched at its frame, ready for the next run.
        m_shared->target = 0;
        const pid_t child = fork();
        if (child < 0) {
            m_shared->crashed = true;
            m_shared->crashStatus = errno;
            m_shared->reported = true;
            notifyDriver(m_notify[1]);
            continue;
        }
        if (child == 0) {
            afterFork();
            m_role = Role::Copy;
            // Recorded before any game code runs, so that whoever reaps this process can tell a
            // crashed copy from a snapshot that was ended.
            m_shared->copy = getpid();
            adoptRequest(frame);
            return;
        }
    }
}

void Explorer::reapChildren() {
    // The copy playing now may die before it reports (a crash in the game): whoever
    // reaps it reports for it. A byte left on the pipe by the driver itself is harmless.
    int status = 0;
    pid_t pid;
    // Several deaths can merge into one pending SIGCHLD, so one wake-up collects all children that
    // have ended.
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
        if (pid == m_shared->copy.load() && !m_shared->reported.load()) {
            m_shared->crashed = true;
            m_shared->crashStatus = status;
            m_shared->reported = true;
            notifyDriver(m_notify[1]);
        }
    }
}

// The stall progress and the last probe are not reset: they come with the fork, so a runner
// already stuck for 100 frames when parked is called stalled 21 frames into the new run.
void Explorer::adoptRequest(long frame) {
    const Shared& sh = *m_shared;
    m_events.assign(sh.events, sh.events + sh.eventCount);
    m_nextEvent = 0;
    m_parkAt.assign(sh.parkAt, sh.parkAt + sh.parkCount);
    m_nextPark = 0;
    m_until = sh.until;
    m_untilX = sh.untilX;
    m_trace = sh.wantTrace;
    m_resumeFrame = frame;
}

void Explorer::park(long frame) {
    // The copy that stays is the child: the one playing keeps its place in the process
    // tree, so chains of forks (each costing the kernel a little more per ancestor) grow
    // with the snapshots a route passes through, not with every snapshot left.
    const pid_t child = fork();
    if (child < 0) return; // no snapshot here; the run goes on
    if (child == 0) {
        afterFork();
        waitAsSnapshot(frame);
        m_role = Role::Copy;
        return; // a copy of this snapshot, asked to play
    }
    const uint32_t i = m_shared->parkedCount.fetch_add(1);
    if (i < Shared::kMaxParks) {
        m_shared->parkedPid[i] = child;
        m_shared->parkedFrame[i] = frame;
    }
}

void Explorer::report(const Probe& end) {
    // The result goes in before the flag that publishes it, and the byte follows, so a woken
    // driver finds both. _exit skips the static destructors and exit handlers inherited at the
    // fork.
    m_shared->end = end;
    m_shared->reported = true;
    notifyDriver(m_notify[1]);
    _exit(0);
}

bool Explorer::playFrame(long frame, std::vector<desktop::ScriptEvent>& events) {
    // A resumed frame was observed before its snapshot was parked, and at frame 0 nothing has been
    // played, so looking again would add a duplicate probe to the trace.
    if (frame != m_resumeFrame) {
        Probe p = m_observe(frame);
        p.frame = frame;
        // Progress is measured from the last mark, not frame to frame: with the mark at x 40 on
        // frame 300, reaching 41.5 does not renew it, and frame 421 reports a stall.
        if (p.x > m_progressX + kStallDistance) {
            m_progressX = p.x;
            m_progressFrame = frame;
        } else if (p.outcome == Outcome::Playing && frame - m_progressFrame > kStallFrames) {
            p.outcome = Outcome::Stalled;
        }
        if (m_trace && m_shared->traceCount < Shared::kMaxTrace) m_shared->trace[m_shared->traceCount++] = p;
        m_last = p;
        if (p.outcome != Outcome::Playing) report(p);
    }
    if (frame >= m_until || m_last.x >= m_untilX) {
        Probe p = m_last;
        p.frame = frame;
        p.outcome = Outcome::Stopped;
        report(p);
    }
    while (m_nextPark < m_parkAt.size() && m_parkAt[m_nextPark] < frame) ++m_nextPark;
    // A copy resumed at this frame must not park it again. In a later copy, adoptRequest() has
    // replaced the events and indexes by the time park() returns, so the loops below read the new
    // request.
    if (m_nextPark < m_parkAt.size() && m_parkAt[m_nextPark] == frame && frame != m_resumeFrame) {
        ++m_nextPark;
        park(frame); // returns in the copy that plays on, or in a later copy of this snapshot
    }
    while (m_nextEvent < m_events.size() && m_events[m_nextEvent].frame < frame) ++m_nextEvent;
    while (m_nextEvent < m_events.size() && m_events[m_nextEvent].frame == frame) events.push_back(m_events[m_nextEvent++]);
    return true;
}

} // namespace levelcheck
