/*
 * Drives the game headless through a search for presses that reach a goal, adds what linting the
 * level file finds, and prints the result as a report, table rows or a replayable script. A check
 * fills one CheckResult in steps: resource roots, lint, search with margins and autoruns, then for
 * a city level a replay with another seed. The formatting functions read that result and run no
 * game. With several jobs each level is checked in a forked child, which sends its summary through
 * a pipe as length-prefixed text; the parent polls the pipes and reports in level order.
 */
#include "LevelCheck.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <csignal>
#include <functional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GameProbe.h"
#include "LevelFile.h"
#include "Launcher.h"
#include "assets/FileUtils.h"
#include "base/Log.h"

namespace levelcheck {

namespace {

constexpr int kLevels = 24;

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The length of a hold is the difference of its two frames: down at 120 and up at 145 prints "hold
// 25 frames".
std::string pressName(const Press& p) {
    return p.part == Part::Left ? "tap" : "hold " + std::to_string(p.up - p.down) + " frames";
}

// The "+" marks a window capped on at least one side, so the number is a lower bound and not the
// full slack.
std::string marginText(const Margin& m) {
    std::string s = std::to_string(m.window());
    if (m.cappedEarlier || m.cappedLater) s += "+";
    return s;
}

// The resource roots as the launcher sets them, for reading level files outside a run.
void useResources(const std::vector<std::string>& resources) {
    // Order is priority: the caller's folders go before the game's own, so a level file there
    // replaces the stock one.
    std::vector<std::string> roots = resources;
    roots.emplace_back(desktop::defaultResourceDir());
    for (auto& r : roots) {
        std::error_code ec;
        // A path that cannot be made absolute stays as it was given.
        const auto full = std::filesystem::absolute(r, ec);
        if (!ec) r = full.string();
    }
    eng::FileUtils::getInstance().setSearchRoots(roots);
}

// Plays the goal in this process: the launcher's run, headless, its store in memory, with
// the explorer driving it from the first frame.
void search(const Goal& goal, const CheckOptions& options, CheckResult& out) {
    desktop::Options o;
    o.headless = true;
    o.resources = options.resources;
    o.seed = options.seed;
    if (goal.jungle)
        o.jungle = true;
    else
        o.level = goal.level;
    // A returning player: the launch sequence's first-launch defaults are in place.
    o.settings = {{"isFirstLaunch", "true"}};

    // This runs inside the game, driven by onFrame below, and its results reach the caller through
    // out. Margins need a finished route, and widening needs the margins, so the order is fixed.
    // Autoruns come last, to be tried along the route as it stands after widening.
    Explorer explorer(makeObserver(goal), [&](Explorer& ex) {
        out.search = findRoute(ex, options.limits);
        if (out.search.finished && options.margins) {
            out.margins = measureMargins(ex, out.search, options.limits);
            out.repairs = widenRoute(ex, out.search, out.margins, options.limits);
        }
        if (out.search.finished && options.autoruns && !goal.jungle) out.autoruns = checkAutoruns(ex, out.search);
    });
    desktop::RunHooks hooks;
    hooks.memoryStore = true;
    hooks.beforeFrame = [&](long frame, std::vector<desktop::ScriptEvent>& events) {
        return explorer.onFrame(frame, events);
    };
    // This must follow the assignment of beforeFrame, which it wraps: assigning afterwards would
    // throw the speed change away. Within a frame the wrapper runs first, so the explorer meets a
    // runner already at his speed.
    startAtSpeed(hooks, options.speed);
    // Every copy of the game logs what the game logs (the command line keeps it off the
    // terminal); the driver says what matters.
    eng::LogCapture capture;
    desktop::runGame(o, &hooks);
    // Of the captured log just the lines carrying the tool's own prefix are passed on, and to
    // stderr, so the report on stdout stays free of them.
    for (const auto& line : capture.lines())
        if (line.rfind("levelcheck:", 0) == 0) std::fprintf(stderr, "%s\n", line.c_str());
}

// Plays the route found as `mirelock3 --level N --input FILE` plays it, with another
// seed and a store on disk: whether it still reaches the finish.
bool finishesWithSeed(const CheckResult& r, const CheckOptions& options, unsigned seed) {
    // The process id and the level are both in the name, so checks running side by side in their
    // own processes do not share a script or a store.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("levelcheck-" + std::to_string(getpid()) + "-" + std::to_string(r.level));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string script = (dir / "route.txt").string();
    // The stream is a temporary and closes at the end of this statement, so the script is on disk
    // before the game opens it.
    std::ofstream(script) << routeScript(r);
    desktop::Options o;
    o.headless = true;
    o.level = r.level;
    o.seed = seed;
    o.resources = options.resources;
    o.settings = {{"isFirstLaunch", "true"}};
    o.dataDir = (dir / "data").string();
    o.inputFile = script;
    // One second of play (60 frames) beyond the frame the route ended at: a route that ended at
    // frame 1800 may run to 1860 here.
    o.frames = r.search.end.frame + 60;
    Outcome outcome;
    // This call sets outcome to Playing, which is why it is declared without a value. The hooks
    // keep a reference to it, so it has to outlive the run. The goal's stage count is not read for
    // a city level.
    desktop::RunHooks hooks = watchOutcome(Goal{false, r.level, 0}, outcome);
    startAtSpeed(hooks, options.speed);
    eng::LogCapture quiet;
    desktop::runGame(o, &hooks);
    std::filesystem::remove_all(dir, ec);
    // Running out of frames leaves outcome at Playing, which counts as not finishing, just as a
    // failure does.
    return outcome == Outcome::Finished;
}

} // namespace

// Returns an index that serves margins and the route alike, since margins[i] belongs to press i,
// or -1 when nothing was measured. The comparison is strict, so the earliest of equal windows
// wins: windows 9, 4, 4 give 1.
int CheckResult::tightest() const {
    int best = -1;
    for (size_t i = 0; i < margins.size(); ++i)
        if (best < 0 || margins[i].window() < margins[size_t(best)].window()) best = int(i);
    return best;
}

namespace {

// A city level: lint, route, margins, autoruns, the second seed. `path` names a level file
// given by its path, already in level `level`'s slot through options.resources.
CheckResult checkCity(int level, const CheckOptions& options, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    CheckResult out;
    out.level = level;
    out.seed = options.seed;
    out.speed = options.speed;
    out.path = path;
    // Linting reads the level through the search roots, so they must be set before it. The run
    // gets the same folders again through its own options.
    useResources(options.resources);
    out.lint = lintLevel(level);
    // Reports then name the file the user gave and not the slot it is played in.
    if (!path.empty()) out.lint.file = path;
    // Without a level file no game is started, and the search result keeps its defaults.
    if (out.lint.found) search(Goal{false, level, 0}, options, out);
    // Autoruns that fail, by the place they fail at.
    const auto& failures = out.autoruns.failures;
    // Neighbouring failures are merged into one finding when they end close together and agree on
    // whether the autorun started. Distance is measured from the first of the group, not from the
    // previous one, so a group cannot creep along the level: ends at x 1000, 1040 and 1070 make
    // two groups, as 1070 is 70 away from 1000.
    for (size_t i = 0; i < failures.size();) {
        size_t j = i + 1;
        while (j < failures.size() && std::fabs(failures[j].end.x - failures[i].end.x) < 60.0f &&
               failures[j].started == failures[i].started)
            ++j;
        const AutorunStart& a = failures[i];
        const AutorunStart& b = failures[j - 1];
        // A group of one names a single place, a larger one the range from its first start to its
        // last.
        const std::string from = j - i > 1 ? "between x " + fixed(a.x, 0) + " and x " + fixed(b.x, 0)
                                           : "at x " + fixed(a.x, 0);
        // The leading true makes this an error and not a warning, so a level that finishes still
        // ends with status 3.
        out.lint.findings.push_back(
            {true, a.started ? "an autorun started " + from + " fails at x " + fixed(a.end.x, 0) + " (" +
                                   howItEnded(a.end) + "): autorun markers are missing there"
                             : "an autorun tapped " + from + " does not start"});
        i = j;
    }
    // The route must not depend on the random draws: a player's --seed is any.
    if (out.finished() && !finishesWithSeed(out, options, options.seed + 1))
        out.lint.findings.push_back({true, "the route finishes with seed " + std::to_string(options.seed) +
                                               " but not with seed " + std::to_string(options.seed + 1) +
                                               ": the level plays differently with the random draws"});
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

// The section of a campaign level at x (the level's own x), from the comments its
// generator writes before each section's records: "<!-- 1180 - 1770: a blade ... -->".
std::string sectionAt(int level, float x) {
    // The text is searched afresh on each call. A file that cannot be read, or no section holding
    // x, gives an empty string, which describe then leaves out.
    const auto text = eng::FileUtils::getInstance().getStringFromFile("LevelData" + std::to_string(level) + ".xml");
    if (!text) return "";
    size_t at = 0;
    while ((at = text->find("\n  <!-- ", at)) != std::string::npos) {
        // Eight characters are the newline, two spaces and the comment opener with its blank, so
        // the text taken below begins at the section's first number.
        at += 8;
        const size_t end = text->find(" -->", at);
        if (end == std::string::npos) break;
        const std::string line = text->substr(at, end - at);
        float x1 = 0, x2 = 0;
        // The %n in the format does not add to sscanf's return value, so 2 stands for the two
        // numbers alone. used becomes positive just when the colon after them matched too, which
        // keeps out comments that merely begin with two numbers. The range is half open: for "1180
        // - 1770:" x 1180 is inside and 1770 belongs to the next section.
        int used = 0;
        if (std::sscanf(line.c_str(), "%f - %f: %n", &x1, &x2, &used) == 2 && used > 0 && x >= x1 && x < x2)
            return line;
    }
    return "";
}

} // namespace

CheckResult checkLevel(int level, const CheckOptions& options) { return checkCity(level, options, ""); }

CheckResult checkFile(const std::string& path, const CheckOptions& options) {
    std::string error;
    const auto root = desktop::LevelFileRoot::make(path, error);
    if (!root) {
        // No folder could be made for the file, so the result goes back without lint or search,
        // carrying the path for the report to name.
        CheckResult out;
        out.level = 1;
        out.path = path;
        out.lint.file = path;
        return out; // missing
    }
    CheckOptions inSlot = options;
    // In front of the caller's folders too, so the given file is the one found as level 1. root
    // stays in scope until checkCity returns, because its folder is searched during the whole
    // check.
    inSlot.resources.insert(inSlot.resources.begin(), root->folder());
    return checkCity(1, inSlot, path);
}

CheckResult checkJungle(unsigned seed, int stages, const CheckOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    CheckResult out;
    out.jungle = true;
    out.seed = seed;
    out.stagesWanted = stages;
    useResources(options.resources);
    out.speed = options.speed;
    // A copy, so the caller's options keep their own seed and limits.
    CheckOptions withSeed = options;
    withSeed.seed = seed;
    // The budget is a level's: a chain of stages gets one for every stage, and as long
    // to run as a long level (two minutes) for every stage.
    withSeed.limits.budgetFrames = options.limits.budgetFrames * std::max(1, stages);
    // For 3 stages this is 60 * 60 * 2 * 3 = 21600 frames, unless the caller's limit is already
    // higher. The inner max keeps a count below 1 from making the limit zero or negative.
    withSeed.limits.maxFrames = std::max(options.limits.maxFrames, 60L * 60 * 2 * std::max(1, stages));
    // The level number in this goal is not used: a jungle run is judged by its stages. The trace
    // this fills is walked next, and a stage is listed when stageStart differs from the last one
    // listed.
    search(Goal{true, 0, stages}, withSeed, out);
    // The route ends as the runner enters the stage after the last one asked for.
    for (const Probe& p : out.search.trace)
        if (p.endlessLevel > 0 && p.stages < stages && (out.stages.empty() || out.stages.back().start != p.stageStart))
            out.stages.push_back({p.endlessLevel, p.stageStart});
    if (!out.search.finished && out.search.furthest.endlessLevel > 0) {
        const Ending& e = out.search.furthest;
        // The sections are written in the level's own x, so the stage's start is taken off first:
        // x 5200 in a stage that begins at 4000 is looked up as 1200.
        out.section = sectionAt(e.endlessLevel, e.x - e.stageStart);
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

std::string describe(const CheckResult& r, bool everyMargin) {
    std::string s;
    std::string name = r.jungle ? "jungle run (seed " + std::to_string(r.seed) + ", " +
                                      std::to_string(r.stagesWanted) + " stages)"
                                : r.lint.file;
    if (r.speed != kStartSpeed) name += " at " + fixed(r.speed, 0) + " m/s";
    // Nothing else in the result is filled for a missing level, so the report ends here.
    if (r.missing()) return name + ": missing (no such level file in the resource folders)\n";
    const SearchResult& f = r.search;
    const std::string cost = std::to_string(f.attempts) + " attempts, " + std::to_string(f.framesPlayed) +
                             " frames played, " + fixed(r.seconds, 1) + " s";
    if (f.finished) {
        s += name + ": finished after " + std::to_string(f.end.frame) + " frames (" +
             fixed(double(f.end.frame) / 60.0, 1) + " s of play); " + cost + "\n";
        s += "  route: " + std::to_string(f.route.size()) + " presses";
        // The totals come from linting one level file, which a jungle run does not do, so its line
        // stops at the presses.
        if (!r.jungle) {
            s += "; stars " + std::to_string(f.end.stars) + " of " + std::to_string(r.lint.facts.stars) +
                 "; checkpoints " + std::to_string(f.end.flags) + " of " + std::to_string(r.lint.facts.checkpoints);
        }
        s += "\n";
        if (r.jungle) {
            s += "  stages:";
            for (size_t i = 0; i < r.stages.size(); ++i)
                s += std::string(i ? "," : "") + " " + std::to_string(i + 1) + ". level " +
                     std::to_string(r.stages[i].level) + " from x " + fixed(r.stages[i].start, 0);
            s += "\n";
        }
        // With margins switched off, or a route without presses, tightest gives -1 and the line is
        // left out.
        if (const int t = r.tightest(); t >= 0) {
            const Press& p = f.route[size_t(t)];
            // The trace entry one before the press shows where the runner was when it came. A
            // press at frame 0 has no earlier entry, so the index is held at 0. A route with
            // presses therefore needs a trace that is not empty.
            const Probe& at = f.trace[size_t(std::max(0L, p.down - 1))];
            s += "  slack: " + marginText(r.margins[size_t(t)]) + " frames (the " + pressName(p) + " at frame " +
                 std::to_string(p.down) + ", x " + fixed(at.x, 0) + ")\n";
        }
        if (r.autoruns.tried > 0)
            s += "  autorun: started " + std::to_string(r.autoruns.tried) + " times along the route, " +
                 (r.autoruns.failures.empty() ? std::string("each runs its 10 s")
                                              : std::to_string(r.autoruns.failures.size()) + " fail") + "\n";
        // The table walks the route and reads margins at the same index, so the two must be
        // equally long. An empty list, as after --no-margins, skips it.
        if (everyMargin && !r.margins.empty()) {
            s += "  frame      x  press            margin (earlier/later)\n";
            for (size_t i = 0; i < f.route.size(); ++i) {
                const Press& p = f.route[i];
                const Margin& m = r.margins[i];
                const Probe& at = f.trace[size_t(std::max(0L, p.down - 1))];
                char line[160];
                // The fields line up with the heading above; a longer press name pushes the rest
                // of its row to the right. The two signed numbers show how the window splits:
                // -3/+5 means three frames earlier and five later.
                std::snprintf(line, sizeof line, "  %5ld  %5.0f  %-15s  %s (-%ld/+%ld)\n", p.down, double(at.x),
                              pressName(p).c_str(), marginText(m).c_str(), m.earlier, m.later);
                s += line;
            }
        }
    } else {
        // The ending described is the furthest one of all attempts, so it points at the obstacle
        // that stopped the search.
        const Ending& e = f.furthest;
        s += name + ": cannot be finished: every attempt ended by x " + fixed(e.x, 0) + " (y " + fixed(e.y, 0) +
             ", frame " + std::to_string(e.frame) + ", " + e.how + ")";
        if (f.outOfBudget) s += ", the search's budget spent";
        s += "; " + cost + "\n";
        if (r.jungle && e.endlessLevel > 0)
            s += "  there: the stage of level " + std::to_string(e.endlessLevel) + " that begins at x " +
                 fixed(e.stageStart, 0) + ", at its x " + fixed(e.x - e.stageStart, 0) +
                 (r.section.empty() ? std::string() : ", in its section " + r.section) + "\n";
    }
    // Findings are printed for finished and unfinished runs alike.
    for (const Finding& finding : r.lint.findings)
        s += std::string("  ") + (finding.error ? "error: " : "warning: ") + finding.text + "\n";
    return s;
}

// The column widths here and in the formats of tableRow must be changed together, or the rows no
// longer stand under their headings.
std::string tableHeader() {
    return "level  length  frames  time(s)    stars  checkpoints  presses  slack  autorun  lint      check(s)\n";
}

std::string tableRow(const CheckResult& r) {
    char line[256];
    // The missing row carries just the number and the file name, since there are no facts to fill
    // the columns.
    if (r.missing()) {
        std::snprintf(line, sizeof line, "%5d  missing: %s not found\n", r.level, r.lint.file.c_str());
        return line;
    }
    const LevelFacts& facts = r.lint.facts;
    const SearchResult& f = r.search;
    const std::string length = facts.endFlag ? fixed(facts.endFlagX, 0) : "-";
    // Findings that are not errors are counted as warnings: 5 findings with 2 errors print as "2e
    // 3w".
    const std::string lint = std::to_string(r.lint.errors()) + "e " +
                             std::to_string(int(r.lint.findings.size()) - r.lint.errors()) + "w";
    if (!f.finished) {
        // The %*s takes its width, 21, from the arguments and prints an empty string in it. Those
        // blanks stand in for columns an unfinished run cannot fill and move the lint and time
        // columns towards their headings.
        std::snprintf(line, sizeof line, "%5d  %6s  FAILS at x %.0f (frame %ld)%*s%-8s  %8.1f\n", r.level,
                      length.c_str(), double(f.furthest.x), f.furthest.frame, 21, "", lint.c_str(), r.seconds);
        return line;
    }
    const int t = r.tightest();
    const std::string slack = t >= 0 ? marginText(r.margins[size_t(t)]) : "-";
    const std::string stars = std::to_string(f.end.stars) + "/" + std::to_string(facts.stars);
    const std::string flags = std::to_string(f.end.flags) + "/" + std::to_string(facts.checkpoints);
    // A dash means no autorun was tried, "ok" that none failed, and 2/30 that two of thirty did.
    const std::string autorun = r.autoruns.tried == 0 ? "-"
                                : r.autoruns.failures.empty()
                                    ? "ok"
                                    : std::to_string(r.autoruns.failures.size()) + "/" + std::to_string(r.autoruns.tried);
    std::snprintf(line, sizeof line, "%5d  %6s  %6ld  %7.1f  %7s  %11s  %7zu  %5s  %7s  %-8s  %8.1f\n", r.level,
                  length.c_str(), f.end.frame, double(f.end.frame) / 60.0, stars.c_str(), flags.c_str(),
                  f.route.size(), slack.c_str(), autorun.c_str(), lint.c_str(), r.seconds);
    return line;
}

std::string routeScript(const CheckResult& r) {
    std::vector<std::string> header;
    // Each replay command repeats isFirstLaunch=true because the search ran with that setting. The
    // jungle's also names its seed, while a city level's says any seed will do. A file checked by
    // path needs --level-file, as its slot number would play the stock level.
    if (r.jungle) {
        header.push_back("The endless jungle run, seed " + std::to_string(r.seed) + ": " +
                         std::to_string(r.stagesWanted) + " chained stages, found by levelcheck.");
        header.push_back("Replay: mirelock3 --jungle --seed " + std::to_string(r.seed) +
                         " --set isFirstLaunch=true --input FILE");
    } else if (!r.path.empty()) {
        header.push_back(r.path + ": a route to the finish found by levelcheck.");
        header.push_back("Replay: mirelock3 --level-file " + r.path + " --set isFirstLaunch=true --input FILE");
    } else {
        header.push_back(r.lint.file + ": a route to the finish found by levelcheck.");
        header.push_back("Replay: mirelock3 --level " + std::to_string(r.level) +
                         " --set isFirstLaunch=true --input FILE (any --seed)");
    }
    // The replay commands above carry no speed, so a route found at the higher one has to say so
    // here, or it would be replayed with a slower runner.
    if (r.speed != kStartSpeed)
        header.push_back("The runner starts at " + fixed(r.speed, 0) +
                         " m/s, as a booster leaves him (levelcheck --speed " + fixed(r.speed, 0) +
                         "; the stored routes' tests start him so).");
    const SearchResult& f = r.search;
    std::string numbers = "Goal after " + std::to_string(f.end.frame) + " frames; " + std::to_string(f.route.size()) +
                          " presses";
    // Stars are left out for the jungle, as in the report, because there is no lint total to set
    // them against.
    if (!r.jungle) numbers += "; stars " + std::to_string(f.end.stars) + " of " + std::to_string(r.lint.facts.stars);
    if (const int t = r.tightest(); t >= 0) numbers += "; slack " + marginText(r.margins[size_t(t)]) + " frames";
    header.push_back(numbers + ".");
    return scriptText(f.route, header);
}

namespace {

// Goes to stdout for --help and to stderr after a bad argument. It repeats values the code holds
// elsewhere, such as the 24 of kLevels and the two speeds, so a change there needs one here.
const char* kUsage =
    "usage: levelcheck [options] N                       check city level N (1 to 24)\n"
    "       levelcheck [options] FILE.xml                check a level file, played as city level 1\n"
    "       levelcheck [options] --all                   check every level, print a table\n"
    "       levelcheck [options] --jungle --seed S --stages K   run K chained jungle stages\n"
    "\n"
    "Plays the level with the game's own code, headless, searches for presses that reach\n"
    "the finish, measures how much each press's timing may vary, and lints the file.\n"
    "Exit status: 0 finished and clean, 1 not finished (or a level missing), 2 usage,\n"
    "3 finished but the file has errors.\n"
    "\n"
    "  --speed 8|10       the runner's speed from the start: 8 m/s (every level's start, the\n"
    "                     default) or 10 m/s, as a booster leaves him for the rest of a jungle run\n"
    "  -j N               with --all: check N levels side by side (default 1)\n"
    "  --script FILE      write the route found as an input script for mirelock3 --input\n"
    "  --replays DIR      write each finished level's route as DIR/levelN.txt\n"
    "  --plot FILE.png    with --all: check at 8 and at 10 m/s, draw slack and hazards per level\n"
    "  --resources DIR    a resource folder searched before the game's own (repeatable)\n"
    "  --margins          list the margin of every press\n"
    "  --no-margins       do not measure margins (quicker)\n"
    "  --no-autoruns      do not try autoruns along the route (quicker)\n"
    "  --budget N         frames the search may play per level, per stage in the jungle\n"
    "                     (default 5000000)\n"
    "  --help             this text\n";

// Accepts a whole decimal number from lo to hi, both included. A null text is refused like an
// empty one, so the result of value() can be passed straight in. out is written on success alone,
// which leaves defaults such as -1 for the seed in place otherwise.
bool parseNumber(const char* text, long lo, long hi, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so an old error
    // would otherwise be taken for one of its own.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // *end is the first character not used, so "12x" is refused although it begins with a number.
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // An error here is not reported by itself: it shows as the file below failing to open. A bare
    // file name has no parent and needs no folder.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// Not finishing is looked at first, so an unfinished level with lint errors gives 1 and not 3.
int statusOf(const CheckResult& r) {
    if (r.missing() || !r.finished()) return 1;
    return r.lint.errors() > 0 ? 3 : 0;
}

} // namespace

namespace {

// What --all keeps of one level's check: the printed parts, the route, and what the plot
// draws. A check run side by side (-j) sends this back from its own process.
struct LevelSummary {
    int level = 0;
    std::string row, details, script;
    // Failure is the default, so a summary that was never filled in counts as a level not
    // finished.
    int status = 1;
    bool found = false, finished = false;
    // -1 says no margin was measured; forPlot then adds none.
    long slack = -1;
    int hazards = 0;
};

LevelSummary summarize(const CheckResult& r) {
    LevelSummary out;
    out.level = r.level;
    out.row = tableRow(r);
    // Details are kept just for levels with something to explain. A missing level already says so
    // in its row, and a finished one without findings leaves them empty.
    if (!r.missing() && (!r.finished() || !r.lint.findings.empty())) out.details = describe(r, false);
    // An empty script goes with an unfinished level, so callers look at finished before writing
    // it.
    if (r.finished()) out.script = routeScript(r);
    out.status = statusOf(r);
    out.found = !r.missing();
    out.finished = r.finished();
    if (const int t = r.tightest(); t >= 0) out.slack = r.margins[size_t(t)].window();
    out.hazards = r.lint.facts.hazards;
    return out;
}

// For the plot: a result carrying what the summary kept.
CheckResult forPlot(const LevelSummary& l) {
    CheckResult r;
    r.level = l.level;
    r.lint.found = l.found;
    r.lint.facts.hazards = l.hazards;
    r.search.finished = l.finished;
    // Rebuilds one margin standing for the tightest: a window counts the press's own frame too, so
    // a slack of 9 becomes 8 earlier and 0 later. The route itself is not restored.
    if (l.slack > 0) r.margins.push_back(Margin{l.slack - 1, 0});
    return r;
}

// Writes the length in decimal, a newline, then the text as it is: "ok" becomes "2", a newline and
// "ok". Knowing the length, the reader needs no escaping for the newlines inside reports and
// scripts.
void putText(std::string& into, const std::string& text) { into += std::to_string(text.size()) + "\n" + text; }

// Reads one text written by putText and moves at past it, so repeated calls walk through the
// message. On failure neither at nor text is changed.
bool takeText(const std::string& from, size_t& at, std::string& text) {
    const size_t nl = from.find('\n', at);
    if (nl == std::string::npos) return false;
    // The number ends at the newline, where strtoul stops by itself.
    const size_t n = std::strtoul(from.c_str() + at, nullptr, 10);
    // A length reaching past the end means the sender stopped midway, so the text is refused and
    // not cut short.
    if (nl + 1 + n > from.size()) return false;
    text = from.substr(nl + 1, n);
    at = nl + 1 + n;
    return true;
}

// The order of the texts is the whole format: decode has to take them in the same order. The level
// number is not sent, because the parent knows which child it is reading.
std::string encode(const LevelSummary& l) {
    std::string out;
    for (const std::string* t : {&l.row, &l.details, &l.script}) putText(out, *t);
    // The five numbers travel as one text separated by blanks, in the order of decode's sscanf.
    // The two bools are written as 0 or 1.
    putText(out, std::to_string(l.status) + " " + std::to_string(l.found) + " " + std::to_string(l.finished) + " " +
                     std::to_string(l.slack) + " " + std::to_string(l.hazards));
    return out;
}

// May leave l partly filled when it returns false, so the caller has to discard it then.
bool decode(const std::string& in, LevelSummary& l) {
    size_t at = 0;
    std::string numbers;
    if (!takeText(in, at, l.row) || !takeText(in, at, l.details) || !takeText(in, at, l.script) ||
        !takeText(in, at, numbers))
        return false;
    // sscanf has no conversion for bool, so the two flags pass through ints.
    int found = 0, finished = 0;
    if (std::sscanf(numbers.c_str(), "%d %d %d %ld %d", &l.status, &found, &finished, &l.slack, &l.hazards) != 5)
        return false;
    l.found = found;
    l.finished = finished;
    return true;
}

// Checks levels 1 to kLevels, `jobs` at a time, each in a process of its own (a check
// forks copies of the game by the thousand; side by side they share nothing). `done` is
// called in level order as soon as a level and every one before it are through.
void checkAll(const CheckOptions& options, int jobs, const std::function<void(const LevelSummary&)>& done) {
    std::vector<LevelSummary> results(kLevels);
    std::vector<bool> ready(kLevels, false);
    // The index of the next level to report. Levels that finish early wait in results: with 1 and
    // 3 ready, just 1 is reported, and 3 follows once 2 is through.
    size_t reported = 0;
    auto report = [&] {
        while (reported < results.size() && ready[reported]) done(results[reported++]);
    };
    // With one job the levels are checked in this process, with no pipe and no encoding.
    if (jobs <= 1) {
        for (int l = 1; l <= kLevels; ++l) {
            results[size_t(l - 1)] = summarize(checkLevel(l, options));
            ready[size_t(l - 1)] = true;
            report();
        }
        return;
    }
    struct Job {
        pid_t pid;
        int fd;
        int level;
        std::string data;
    };
    std::vector<Job> running;
    int next = 1;
    // fork copies unwritten stdio buffers into the child, where they could be printed a second
    // time, so they are emptied first.
    std::fflush(stdout);
    std::fflush(stderr);
    while (next <= kLevels || !running.empty()) {
        while (next <= kLevels && int(running.size()) < jobs) {
            int fds[2];
            // With no pipe to be had, the loop goes on with the jobs already running and tries
            // again after the next poll.
            if (pipe(fds) != 0) break;
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                const std::string out = encode(summarize(checkLevel(next, options)));
                size_t sent = 0;
                // write may take less than it is offered, as a pipe holds a limited amount, so the
                // rest is sent in further calls. A child that cannot send everything exits with 1,
                // and the parent sees a message that does not decode.
                while (sent < out.size()) {
                    const ssize_t n = write(fds[1], out.data() + sent, out.size() - sent);
                    if (n <= 0) _exit(1);
                    sent += size_t(n);
                }
                // _exit leaves without running the exit handlers and stdio flushes the child
                // inherited from its parent.
                _exit(0);
            }
            // The parent must give up its own write end, or the read below would never see the end
            // of the data and the job would never be finished.
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                break;
            }
            // next moves on here alone, once the child exists, so a level whose fork failed is
            // tried again.
            running.push_back({pid, fds[0], next++, {}});
        }
        if (running.empty()) { // no process could be started: the rest one after another here
            for (; next <= kLevels; ++next) {
                results[size_t(next - 1)] = summarize(checkLevel(next, options));
                ready[size_t(next - 1)] = true;
            }
            report();
            break;
        }
        // Built anew each round in the order of running, so polls[i] and running[i] are the same
        // job.
        std::vector<pollfd> polls;
        for (const Job& j : running) polls.push_back({j.fd, POLLIN, 0});
        // An interrupted poll leaves revents at the zeros set above, so the scan passes over every
        // job and the loop polls again.
        if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) break;
        // Going from the back keeps the indices still to be visited in step with polls when a
        // finished job is erased.
        for (size_t i = running.size(); i-- > 0;) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Job& j = running[i];
            char buf[65536];
            const ssize_t n = read(j.fd, buf, sizeof buf);
            // One read a round is enough: whatever is left in the pipe makes the next poll return
            // at once.
            if (n > 0) {
                j.data.append(buf, size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A read of 0 means the child has closed its end, so its message is complete. It is
            // then waited for, which frees its process entry and gives the status used below.
            close(j.fd);
            int status = 0;
            waitpid(j.pid, &status, 0);
            LevelSummary& l = results[size_t(j.level - 1)];
            l.level = j.level;
            if (!decode(j.data, l)) {
                // Starts over because decode may have filled some fields. found is set so that the
                // level is not counted as missing, while status keeps its default of 1 and the run
                // as a whole fails.
                l = LevelSummary{};
                l.level = j.level;
                l.found = true;
                char line[160];
                std::snprintf(line, sizeof line, "%5d  the check's process ended without a result (status %d)\n",
                              j.level, status);
                l.row = line;
            }
            ready[size_t(j.level - 1)] = true;
            running.erase(running.begin() + long(i));
        }
        // Called after the scan, so several levels that end in one round still come out in order.
        report();
    }
}

} // namespace

int runCommandLine(int argc, const char* const* argv) {
    // What the game logs reaches the report as findings; copies of the game would repeat it.
    eng::Log::setEcho(false);
    // The destructor turns the echo back on at every return below, usage errors included.
    struct EchoAgain {
        ~EchoAgain() { eng::Log::setEcho(true); }
    } echoAgain;
    // A reader that goes away (| head) ends the check quietly.
    std::signal(SIGPIPE, SIG_DFL);
    CheckOptions options;
    int level = 0;
    bool all = false, jungle = false, everyMargin = false;
    long seed = -1, stages = 0, jobs = 1;
    std::string scriptFile, replaysDir, plotFile, levelFile;
    // Returns the exit status for bad usage, so a caller can print and leave in one statement.
    auto usage = [](const std::string& why) {
        std::fprintf(stderr, "levelcheck: %s\n\n%s", why.c_str(), kUsage);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the option's value, so the loop does not read it again as an argument. At
        // the end of the line it gives null, which parseNumber and the checks for files and
        // folders refuse.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--all") {
            all = true;
        } else if (a == "--jungle") {
            jungle = true;
        } else if (a == "--seed") {
            // The upper limit is the largest 32-bit value, so the later cast to unsigned loses
            // nothing. No negative seed is accepted, which leaves -1 free to mean that none was
            // given.
            if (!parseNumber(value("--seed"), 0, 0xffffffffL, seed)) return usage("--seed needs a whole number >= 0");
        } else if (a == "--stages") {
            if (!parseNumber(value("--stages"), 1, 1000, stages)) return usage("--stages needs a number from 1 to 1000");
        } else if (a == "--speed") {
            if (!parseNumber(value("--speed"), 0, 100, n) || (n != long(kStartSpeed) && n != long(kAfterBoosterSpeed)))
                return usage("--speed needs 8 (a level's start) or 10 (after a booster)");
            // n is 8 or 10 here, and a float holds both exactly, so the comparisons with the speed
            // constants elsewhere can use ==.
            options.speed = float(n);
        } else if (a == "-j" || a == "--jobs") {
            if (!parseNumber(value("-j"), 1, 256, jobs)) return usage("-j needs a number of levels to check at once, 1 to 256");
        } else if (a == "--script") {
            const char* v = value("--script");
            if (!v) return usage("--script needs a file");
            scriptFile = v;
        } else if (a == "--replays") {
            const char* v = value("--replays");
            if (!v) return usage("--replays needs a folder");
            replaysDir = v;
        } else if (a == "--plot") {
            const char* v = value("--plot");
            if (!v) return usage("--plot needs a file");
            plotFile = v;
        } else if (a == "--resources") {
            const char* v = value("--resources");
            if (!v) return usage("--resources needs a folder");
            std::error_code ec;
            if (!std::filesystem::is_directory(v, ec)) return usage(std::string("--resources ") + v + ": not a folder");
            options.resources.emplace_back(v);
        } else if (a == "--margins") {
            everyMargin = true;
        } else if (a == "--no-margins") {
            options.margins = false;
        } else if (a == "--no-autoruns") {
            options.autoruns = false;
        } else if (a == "--budget") {
            if (!parseNumber(value("--budget"), 1, 1L << 40, n)) return usage("--budget needs a number of frames");
            options.limits.budgetFrames = n;
        } else if (!a.empty() && a[0] != '-' && parseNumber(a.c_str(), 1, kLevels, n)) {
            // A number outside 1 to kLevels does not get here: 25 falls through and is reported as
            // an unknown argument.
            level = int(n);
        } else if (a.size() > 4 && a.compare(a.size() - 4, 4, ".xml") == 0) {
            levelFile = a;
        } else {
            return usage("unknown argument '" + a + "'");
        }
    }
    // Each term is 0 or 1, so the sum is the number of modes asked for; none and two are both
    // refused.
    if ((level > 0) + !levelFile.empty() + all + jungle != 1)
        return usage("give one of: a level number, a level file, --all, --jungle");
    if (jungle && (seed < 0 || stages <= 0)) return usage("--jungle needs --seed S and --stages K");
    // The starting values -1 and 0 lie outside what the options accept, so they tell whether each
    // was given.
    if (!jungle && (seed >= 0 || stages > 0)) return usage("--seed and --stages go with --jungle");
    if (!plotFile.empty() && !all) return usage("--plot goes with --all");
    if (jobs > 1 && !all) return usage("-j goes with --all");
    if (!scriptFile.empty() && all) return usage("--script writes one route; with --all use --replays DIR");
    if (!replaysDir.empty() && !levelFile.empty()) return usage("--replays goes with level numbers; for a file use --script");

    auto saveText = [&](const std::string& text, const std::string& path) {
        if (writeFile(path, text)) return true;
        std::fprintf(stderr, "levelcheck: %s: cannot be written\n", path.c_str());
        return false;
    };

    if (!all) {
        const CheckResult r = jungle             ? checkJungle(unsigned(seed), int(stages), options)
                              : levelFile.empty() ? checkLevel(level, options)
                                                  : checkFile(levelFile, options);
        std::fputs(describe(r, everyMargin).c_str(), stdout);
        int status = statusOf(r);
        // A route that cannot be saved turns the status into 1 even though the level was finished.
        if (r.finished() && !scriptFile.empty() && !saveText(routeScript(r), scriptFile)) status = 1;
        // The file is named after the city level, which a jungle run does not have, so --replays
        // writes nothing there.
        if (r.finished() && !replaysDir.empty() && !jungle &&
            !saveText(routeScript(r), replaysDir + "/level" + std::to_string(level) + ".txt"))
            status = 1;
        return status;
    }

    // --plot draws both speeds; otherwise the one asked for.
    std::vector<float> speeds = {options.speed};
    // The order matters: drawPlot below takes the first set as the start speed and the second as
    // the speed after a booster. A --speed given along with --plot does not change which speeds
    // are checked.
    if (!plotFile.empty()) speeds = {kStartSpeed, kAfterBoosterSpeed};
    std::vector<std::vector<CheckResult>> plotted;
    int status = 0;
    for (const float speed : speeds) {
        CheckOptions at = options;
        at.speed = speed;
        if (speeds.size() > 1) std::printf("%sAt %.0f m/s:\n", plotted.empty() ? "" : "\n", double(speed));
        std::fputs(tableHeader().c_str(), stdout);
        std::fflush(stdout);
        std::vector<LevelSummary> results;
        checkAll(at, int(jobs), [&](const LevelSummary& l) {
            // Each row is written and flushed as its level is reported, so a long check shows its
            // progress; details wait until the table is complete.
            std::fputs(l.row.c_str(), stdout);
            std::fflush(stdout);
            results.push_back(l);
        });
        int missing = 0;
        std::string details;
        plotted.emplace_back();
        for (const LevelSummary& l : results) {
            missing += !l.found;
            details += l.details;
            // Not finishing outranks a file with errors.
            if (l.status == 1 || (l.status == 3 && status == 0)) status = l.status;
            // The file names carry no speed, so routes are saved for the asked speed alone.
            // Otherwise the second pass of a plot would write over the routes of the first.
            if (!replaysDir.empty() && l.finished && speed == options.speed &&
                !saveText(l.script, replaysDir + "/level" + std::to_string(l.level) + ".txt"))
                status = 1;
            plotted.back().push_back(forPlot(l));
        }
        if (missing) std::printf("\n%d of %d level files are missing.\n", missing, kLevels);
        if (!details.empty()) std::printf("\n%s", details.c_str());
    }
    if (!plotFile.empty()) {
        std::string error;
        useResources(options.resources); // its font (checks side by side set them in their own processes)
        // With --plot both speeds were checked above, so plotted[1] is there; the empty list
        // covers a single pass.
        if (!drawPlot(plotted[0], plotFile, error, plotted.size() > 1 ? plotted[1] : std::vector<CheckResult>{})) {
            std::fprintf(stderr, "levelcheck: --plot %s: %s\n", plotFile.c_str(), error.c_str());
            status = 1;
        }
    }
    return status;
}

} // namespace levelcheck
