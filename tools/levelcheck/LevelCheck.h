#pragma once
// The level checker: plays a level in this process with the game's own code, headless,
// as the launcher would (`mirelock3 --level N` on a returning player's store), finds a
// route to its finish, measures its margins and lints the file. Also the endless run:
// a route through a number of chained stages for one seed.
#include <string>
#include <vector>

#include "AutorunCheck.h"
#include "LevelLint.h"
#include "RouteSearch.h"

namespace levelcheck {

struct CheckOptions {
    std::vector<std::string> resources; // searched before the game's own folder, first wins
    SearchLimits limits;
    bool margins = true;
    bool autoruns = true; // city levels: try an autorun every second along the route
    unsigned seed = 1; // city levels do not depend on it; the jungle's stage order does
};

struct CheckResult {
    int level = 0;       // city level, or 0 for the jungle
    bool jungle = false;
    int stagesWanted = 0;
    unsigned seed = 0;
    LintReport lint;     // city levels only
    SearchResult search;
    std::vector<Margin> margins;
    AutorunReport autoruns;
    std::vector<int> stageLevels; // jungle: the levels the route ran through, in order
    double seconds = 0;  // wall-clock time of the check

    bool missing() const { return !jungle && !lint.found; }
    bool finished() const { return search.finished; }
    // The tightest press (index into search.route), or -1 without margins.
    int tightest() const;
};

CheckResult checkLevel(int level, const CheckOptions& options);
CheckResult checkJungle(unsigned seed, int stages, const CheckOptions& options);

// What a designer reads: the outcome, the route's numbers, the margins, the findings.
std::string describe(const CheckResult& result, bool everyMargin);
// The --all table: a header and one row per result.
std::string tableHeader();
std::string tableRow(const CheckResult& result);
// The route as an input script for the launcher, with a header saying how to replay it.
std::string routeScript(const CheckResult& result);

// The campaign's difficulty curve (slack and hazards per level) as a 1024 x 768 PNG.
bool drawPlot(const std::vector<CheckResult>& results, const std::string& path, std::string& error);

// The command line: levelcheck N | --all | --jungle --seed S --stages K, with options.
int runCommandLine(int argc, const char* const* argv);

} // namespace levelcheck
