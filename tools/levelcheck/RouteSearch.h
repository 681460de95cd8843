#pragma once
// Finds a route through a level by playing it, and measures how exact its timing must be.
//
// The search. Play on without touching anything until the attempt ends. A press that
// avoids that end must start in the frames just before it (`window`), so try them: taps
// of the left part every sixth frame, then the frames between while none has helped,
// and, if no tap helps, holds of the right part of a few lengths, the same way. A press "avoids" the end when the runner gets `horizonX` beyond
// the place it happened within `horizonFrames`. Of the presses that avoid it,
// the middle of the widest run of neighbouring frames is taken first (the timing a
// player is most likely to hit); presses that only end later come after. Then the search
// plays on from there; when nothing works it goes back and takes the next choice
// (depth first, `branches` choices per end). A place where `retriesPerPlace` searches
// have ended already (within `placeWidth` of x) is not searched from again: a level
// with one impossible spot fails in seconds instead of trying every way of getting
// there. Every attempt plays from a snapshot (see Explorer) a few frames before its
// press, so no attempt replays the level from its start.
//
// The margin of a press on the route is the number of frames it may start at (the press
// moved as a whole, the rest of the route unchanged) with the route still finishing.
// "Still finishing" is decided at the next press: the runner must be back where the
// route had him then (within a grid unit, same speed, same contacts), or, when he is
// not, the shifted route must finish when played to its end. At most `marginCap` frames
// are looked at either way.
#include <string>
#include <vector>

#include "Explorer.h"

namespace levelcheck {

struct SearchLimits {
    long maxFrames = 60L * 60 * 10;   // an attempt still running after this has not finished (10 minutes)
    long budgetFrames = 5'000'000;    // frames all attempts of one search may play together
    long window = 120;                // frames before an end where a press may avoid it
    long horizonFrames = 150;         // a press avoids an end if within this many frames...
    float horizonX = 160.0f;          // ...the runner gets this far beyond it (grid units)
    int branches = 3;                 // choices tried per end before going back
    int retriesPerPlace = 8;          // searches from ends at one place before it counts as a dead end
    float placeWidth = 60.0f;         // grid units: ends this close count as one place
    long marginCap = 30;              // frames looked at either way when measuring a margin
};

// Where an attempt ended without finishing.
struct Ending {
    long frame = 0; // frames played when it ended
    float x = 0, y = 0;
    Outcome outcome = Outcome::Playing;
    std::string how; // "hit", "fell", "stuck"
    int endlessLevel = 0; // jungle: the stage's level, and where it begins
    float stageStart = 0;
};

struct SearchResult {
    bool finished = false;
    std::vector<Press> route;
    Probe end;               // the route played to its end (the finish, when finished)
    std::vector<Probe> trace; // the route from frame 1 on, one probe per frame
    Ending furthest;          // the furthest any attempt got without finishing
    bool outOfBudget = false;
    long attempts = 0;
    long framesPlayed = 0;
};

// One press's margin: it may start `earlier` frames before and `later` frames after its
// frame on the route.
struct Margin {
    long earlier = 0, later = 0;
    bool cappedEarlier = false, cappedLater = false;
    long window() const { return earlier + later + 1; }
};

SearchResult findRoute(Explorer& explorer, const SearchLimits& limits);

// One margin per press of a finished route (same order).
std::vector<Margin> measureMargins(Explorer& explorer, const SearchResult& route, const SearchLimits& limits);

// Widens a finished route's narrow presses (margin under 6 frames), earliest first. A
// press is often narrow not where it is but further on: moved by a frame, the runner is
// a grid unit off the route, and a spot the route passed by luck (the end of a rope he
// rode off without a jump) then stops him. So the route with the press moved to the
// first start that fails is searched again from where it ends, its later presses kept;
// the fix, with the press put back, replaces the route when it finishes and neither the
// press nor the presses the fix changed are as narrow as the press was. `margins` are
// the route's and are measured again after each change. Returns the repairs made.
int widenRoute(Explorer& explorer, SearchResult& route, std::vector<Margin>& margins, const SearchLimits& limits);

} // namespace levelcheck
