#pragma once
// The level checker: plays a level in this process with the game's own code, headless,
// as the launcher would (`mirelock3 --level N` on a returning player's store), finds a
// route to its finish, measures its margins and lints the file. Also the endless run:
// a route through a number of chained stages for one seed.
#include <string>
#include <vector>

#include "AutorunCheck.h"
#include "GameProbe.h"
#include "LevelLint.h"
#include "RouteSearch.h"

namespace levelcheck {

struct CheckOptions {
    std::vector<std::string> resources; // searched before the game's own folder, first wins
    SearchLimits limits;
    bool margins = true;
    bool autoruns = true; // city levels: try an autorun every second along the route
    unsigned seed = 1; // city levels do not depend on it; the jungle's stage order does
    // The runner's speed from the first frame: kStartSpeed, or kAfterBoosterSpeed as a
    // booster leaves him (for the rest of an endless run).
    float speed = kStartSpeed;
};

// A chained stage of the endless run: its level, and the x where it begins.
struct Stage {
    int level = 0;
    float start = 0;
};

struct CheckResult {
    int level = 0;       // city level, or 0 for the jungle
    bool jungle = false;
    int stagesWanted = 0;
    unsigned seed = 0;
    LintReport lint;     // city levels only
    SearchResult search;
    std::vector<Margin> margins;
    int repairs = 0; // narrow presses the route was searched again around (widenRoute)
    AutorunReport autoruns;
    std::vector<Stage> stages; // jungle: the stages the route ran through, in order
    std::string section; // jungle, not finished: the level's section where the attempts ended
    std::string path;    // a level file given by its path (played in level 1's slot), or ""
    float speed = kStartSpeed;
    double seconds = 0;  // wall-clock time of the check

    bool missing() const { return !jungle && !lint.found; }
    bool finished() const { return search.finished; }
    // The tightest press (index into search.route), or -1 without margins.
    int tightest() const;
};

CheckResult checkLevel(int level, const CheckOptions& options);
// A level file at any path, checked as it plays in city level 1's slot.
CheckResult checkFile(const std::string& path, const CheckOptions& options);
CheckResult checkJungle(unsigned seed, int stages, const CheckOptions& options);

// What a designer reads: the outcome, the route's numbers, the margins, the findings.
std::string describe(const CheckResult& result, bool everyMargin);
// The --all table: a header and one row per result.
std::string tableHeader();
std::string tableRow(const CheckResult& result);
// The route as an input script for the launcher, with a header saying how to replay it.
std::string routeScript(const CheckResult& result);

// The campaign's difficulty curve (slack and hazards per level) as a 1024 x 768 PNG; the
// slack at 10 m/s beside that at 8 when `fast` has results (one per level, same order).
bool drawPlot(const std::vector<CheckResult>& results, const std::string& path, std::string& error,
              const std::vector<CheckResult>& fast = {});

// The command line: levelcheck N | FILE.xml | --all | --jungle --seed S --stages K, with options.
int runCommandLine(int argc, const char* const* argv);

} // namespace levelcheck
