/*
 * Steps along a found route and, at each start it can use, replays the presses begun so far, taps
 * the button and records how the game ends. Each step first parks a snapshot at its frame from the
 * previous one, so only the stretch between two starts is played again before the tap.
 */
#include "AutorunCheck.h"

#include <algorithm>

namespace levelcheck {

namespace {

// A tap where the game shows the autorun button.
std::vector<desktop::ScriptEvent> buttonTap(long frame, float x, float y) {
    using K = desktop::ScriptEvent::Kind;
    desktop::ScriptEvent down{K::Down}, up{K::Up};
    down.frame = frame;
    up.frame = frame + 1;
    down.id = up.id = kLeftTouchId;
    down.x = up.x = x;
    down.y = up.y = y;
    return {down, up};
}

} // namespace

AutorunReport checkAutoruns(Explorer& ex, const SearchResult& found, long every) {
    AutorunReport report;
    if (!found.finished || found.trace.empty()) return report;
    // trace[i] is the game at the start of frame i + 1.
    auto at = [&](long frame) -> const Probe& {
        // Frame 1 reads trace[0]; the clamp sends frame 0 there too, and frames past the end to
        // the last probe.
        return found.trace[size_t(std::clamp(frame - 1, 0L, long(found.trace.size()) - 1))];
    };
    long first = 1;
    while (first < found.end.frame && !at(first).onGround) ++first; // he has landed at the start

    int base = 0;
    for (long t = first; t < found.end.frame; t += every) {
        const auto inPress = std::find_if(found.route.begin(), found.route.end(),
                                          [t](const Press& p) { return t >= p.down && t <= p.up; });
        if (inPress != found.route.end()) continue;
        const Probe& before = at(t);
        if (before.autorunButtonX <= 0) continue; // no button to tap here

        std::vector<Press> presses;
        for (const Press& p : found.route)
            if (p.down < t) presses.push_back(p);
        // Stopping at t + 1 is what lets the park at t happen, as run() drops parks at or past its
        // end.
        RunResult park = ex.run({base, presses, t + 1, INFINITY, {t}, false});
        if (park.snapshots.empty()) break;
        if (base != 0) ex.release(base);
        base = ex.shallow(park.snapshots.front());

        RunRequest run{base, presses, t + kAutorunFrames, INFINITY, {}, true};
        run.extraEvents = buttonTap(t, before.autorunButtonX, before.autorunButtonY);
        const RunResult r = ex.run(run);
        ++report.tried;
        const bool began = std::any_of(r.trace.begin(), r.trace.end(), [](const Probe& p) { return p.autorun; });
        // Finishing counts as survival even when no autorun began; a run still going after 600
        // frames is Stopped, and fails only if none began.
        if (r.end.outcome == Outcome::Finished) continue;
        if (!began || r.end.outcome == Outcome::Failed || r.end.outcome == Outcome::Stalled ||
            r.end.outcome == Outcome::Crashed)
            report.failures.push_back(AutorunStart{t, before.x, r.end, began});
    }
    if (base != 0) ex.release(base);
    return report;
}

} // namespace levelcheck
