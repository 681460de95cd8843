#pragma once
// Whether an autorun started anywhere on a level survives: along the route found, every
// `every` frames, the player taps the autorun button (the route's presses up to then, none
// after) and the game plays itself; the start survives when no attempt has failed by the
// time the autorun's 10 seconds are over, or the level is finished before. A start that
// fails shows where the level lacks autorun markers.
//
// Starts inside one of the route's presses are left out (its release would be lost to
// the autorun, which takes the touches).
#include <vector>

#include "RouteSearch.h"

namespace levelcheck {

struct AutorunStart {
    long frame = 0;  // when the button was tapped
    float x = 0;     // where the runner was then (grid units)
    Probe end;       // how it ended: failed, or not started
    bool started = true;
};

struct AutorunReport {
    long tried = 0;
    std::vector<AutorunStart> failures; // in the order of their starts
};

// The autorun plays this long (10 s); a start survives what happens within it.
inline constexpr long kAutorunFrames = 600;

AutorunReport checkAutoruns(Explorer& explorer, const SearchResult& route, long every = 60);

} // namespace levelcheck
