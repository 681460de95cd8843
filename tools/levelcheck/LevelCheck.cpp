/*
 * Runs the whole check of a level or a jungle run and reports it as text, a table, a replay script
 * and an exit status. The command line parses its options into CheckOptions and calls checkLevel
 * or checkJungle, which fill one CheckResult; the text functions and the exit status then only
 * read that result. A level is linted first, then played by an Explorer hooked into the launcher's
 * run, and a finished route is played once more with another seed. The search roots are shared by
 * the process and must be set before a level file is looked up.
 */
#include "LevelCheck.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "GameProbe.h"
#include "Launcher.h"
#include "assets/FileUtils.h"
#include "base/Log.h"

namespace levelcheck {

namespace {

// The upper bound for a level number on the command line and for the --all loop. The usage text
// spells out 24 itself, so both must change together.
constexpr int kLevels = 24;

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A press on the left part is named a tap whatever its length; any other is named by its length,
// so down 100 and up 112 gives "hold 12 frames".
std::string pressName(const Press& p) {
    return p.part == Part::Left ? "tap" : "hold " + std::to_string(p.up - p.down) + " frames";
}

// The "+" says that the measurement was capped on at least one side, so the number is a lower
// bound: "14+" rather than "14".
std::string marginText(const Margin& m) {
    std::string s = std::to_string(m.window());
    if (m.cappedEarlier || m.cappedLater) s += "+";
    return s;
}

// The resource roots as the launcher sets them, for reading level files outside a run.
void useResources(const std::vector<std::string>& resources) {
    // The caller's folders go in before the game's own, which makes them win when a file exists in
    // both. A path that cannot be made absolute stays as it was given.
    std::vector<std::string> roots = resources;
    roots.emplace_back(desktop::defaultResourceDir());
    for (auto& r : roots) {
        std::error_code ec;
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

    // The second callable works through the stages in order: margins and autoruns both start from
    // the route in out.search, so they are skipped unless it finished. Autoruns are tried for city
    // levels only. Results are written straight into `out` by reference.
    Explorer explorer(makeObserver(goal), [&](Explorer& ex) {
        out.search = findRoute(ex, options.limits);
        if (out.search.finished && options.margins) out.margins = measureMargins(ex, out.search, options.limits);
        if (out.search.finished && options.autoruns && !goal.jungle) out.autoruns = checkAutoruns(ex, out.search);
    });
    // The hook refers to `explorer` and `explorer` refers to `out`, so all three have to stay
    // alive until runGame returns.
    desktop::RunHooks hooks;
    hooks.memoryStore = true;
    hooks.beforeFrame = [&](long frame, std::vector<desktop::ScriptEvent>& events) {
        return explorer.onFrame(frame, events);
    };
    // Every copy of the game logs what the game logs (the command line keeps it off the
    // terminal); the driver says what matters.
    eng::LogCapture capture;
    desktop::runGame(o, &hooks);
    // rfind with position 0 matches only at the start of the line, so it works as a "starts with"
    // test: the lines marked "levelcheck:" go to stderr and the rest of the captured log is
    // dropped.
    for (const auto& line : capture.lines())
        if (line.rfind("levelcheck:", 0) == 0) std::fprintf(stderr, "%s\n", line.c_str());
}

// Plays the route found as `mirelock3 --level N --input FILE` plays it, with another
// seed and a store on disk: whether it still reaches the finish.
bool finishesWithSeed(const CheckResult& r, const CheckOptions& options, unsigned seed) {
    // The process id and the level in the folder's name keep checkers that run side by side from
    // sharing a script or a store.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("levelcheck-" + std::to_string(getpid()) + "-" + std::to_string(r.level));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string script = (dir / "route.txt").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before runGame is told to read it.
    std::ofstream(script) << routeScript(r);
    desktop::Options o;
    o.headless = true;
    o.level = r.level;
    o.seed = seed;
    o.resources = options.resources;
    o.settings = {{"isFirstLaunch", "true"}};
    o.dataDir = (dir / "data").string();
    o.inputFile = script;
    // The replay gets 60 frames more than the route took, one second at 60 frames a second: a
    // route of 1800 frames may run for 1860. If the goal is not reached by then, the outcome is
    // still Playing and counts as not finished.
    o.frames = r.search.end.frame + 60;
    Outcome outcome;
    // watchOutcome sets `outcome` to Playing before the run and keeps a reference to it. The stage
    // count of 0 has no effect, since the observer reads it only for the jungle.
    const desktop::RunHooks hooks = watchOutcome(Goal{false, r.level, 0}, outcome);
    eng::LogCapture quiet;
    desktop::runGame(o, &hooks);
    std::filesystem::remove_all(dir, ec);
    return outcome == Outcome::Finished;
}

} // namespace

// The comparison is strict, so the earliest of equally tight presses wins: windows 9, 4, 4 give
// index 1. With no margins the result is -1, which callers test before indexing.
int CheckResult::tightest() const {
    int best = -1;
    for (size_t i = 0; i < margins.size(); ++i)
        if (best < 0 || margins[i].window() < margins[size_t(best)].window()) best = int(i);
    return best;
}

CheckResult checkLevel(int level, const CheckOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    CheckResult out;
    out.level = level;
    out.seed = options.seed;
    // This must come before lintLevel, which finds the level file through these roots.
    useResources(options.resources);
    out.lint = lintLevel(level);
    // Without a level file there is nothing to play. The result then counts as missing, and the
    // report says so instead of calling the level unfinishable.
    if (out.lint.found) search(Goal{false, level, 0}, options, out);
    // Autoruns that fail, by the place they fail at.
    const auto& failures = out.autoruns.failures;
    // Neighbouring failures are merged into one finding when they agree on `started` and end
    // within 60 units of the group's first member. Ends at x 1000, 1040 and 1070 make two groups,
    // because 1070 is measured against 1000 and not against 1040.
    for (size_t i = 0; i < failures.size();) {
        size_t j = i + 1;
        while (j < failures.size() && std::fabs(failures[j].end.x - failures[i].end.x) < 60.0f &&
               failures[j].started == failures[i].started)
            ++j;
        const AutorunStart& a = failures[i];
        const AutorunStart& b = failures[j - 1];
        // `from` tells where the autoruns were started, while the finding's later x tells where
        // the first of the group ended. A group of one names a single place instead of a range.
        const std::string from = j - i > 1 ? "between x " + fixed(a.x, 0) + " and x " + fixed(b.x, 0)
                                           : "at x " + fixed(a.x, 0);
        // The leading true makes the finding an error, so a level that finishes but has such a
        // place exits with status 3.
        out.lint.findings.push_back(
            {true, a.started ? "an autorun started " + from + " fails at x " + fixed(a.end.x, 0) + " (" +
                                   howItEnded(a.end) + "): autorun markers are missing there"
                             : "an autorun tapped " + from + " does not start"});
        // j is at least i + 1, so the loop moves on even when a group has one member.
        i = j;
    }
    // The route must not depend on the random draws: a player's --seed is any.
    if (out.finished() && !finishesWithSeed(out, options, options.seed + 1))
        out.lint.findings.push_back({true, "the route finishes with seed " + std::to_string(options.seed) +
                                               " but not with seed " + std::to_string(options.seed + 1) +
                                               ": the level plays differently with the random draws"});
    // The time covers the lint, the search and the replay with the second seed.
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

// There is no single level file to lint here, so `lint` stays empty and missing() is false through
// the `jungle` flag. The levels passed through are read back from the route's trace afterwards.
CheckResult checkJungle(unsigned seed, int stages, const CheckOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    CheckResult out;
    out.jungle = true;
    out.seed = seed;
    out.stagesWanted = stages;
    useResources(options.resources);
    // search takes its seed from the options, so a copy carries the requested one and the caller's
    // options stay untouched.
    CheckOptions withSeed = options;
    withSeed.seed = seed;
    search(Goal{true, 0, stages}, withSeed, out);
    // The route ends as the runner enters the stage after the last one asked for.
    for (const Probe& p : out.search.trace)
        if (p.endlessLevel > 0 && p.stages < stages &&
            (out.stageLevels.empty() || out.stageLevels.back() != p.endlessLevel))
            out.stageLevels.push_back(p.endlessLevel);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

std::string describe(const CheckResult& r, bool everyMargin) {
    std::string s;
    const std::string name = r.jungle ? "jungle run (seed " + std::to_string(r.seed) + ", " +
                                            std::to_string(r.stagesWanted) + " stages)"
                                      : r.lint.file;
    // This return comes first because the texts below describe a search, and none was run for a
    // missing level.
    if (r.missing()) return name + ": missing (no such level file in the resource folders)\n";
    const SearchResult& f = r.search;
    const std::string cost = std::to_string(f.attempts) + " attempts, " + std::to_string(f.framesPlayed) +
                             " frames played, " + fixed(r.seconds, 1) + " s";
    if (f.finished) {
        // Frames become seconds of play at 60 a second: 1830 frames read as 30.5 s. The time in
        // `cost` is how long the check itself took.
        s += name + ": finished after " + std::to_string(f.end.frame) + " frames (" +
             fixed(double(f.end.frame) / 60.0, 1) + " s of play); " + cost + "\n";
        s += "  route: " + std::to_string(f.route.size()) + " presses";
        if (!r.jungle) {
            s += "; stars " + std::to_string(f.end.stars) + " of " + std::to_string(r.lint.facts.stars) +
                 "; checkpoints " + std::to_string(f.end.flags) + " of " + std::to_string(r.lint.facts.checkpoints);
        } else {
            s += "; stages";
            for (int level : r.stageLevels) s += " " + std::to_string(level);
        }
        s += "\n";
        if (const int t = r.tightest(); t >= 0) {
            const Press& p = f.route[size_t(t)];
            // The runner's place is taken from the trace entry one before the press. The clamp
            // makes a press at frame 0 read entry 0 instead of index -1.
            const Probe& at = f.trace[size_t(std::max(0L, p.down - 1))];
            s += "  slack: " + marginText(r.margins[size_t(t)]) + " frames (the " + pressName(p) + " at frame " +
                 std::to_string(p.down) + ", x " + fixed(at.x, 0) + ")\n";
        }
        // Nothing was tried when autoruns are switched off, in the jungle, or when no route was
        // found; the line is then left out instead of claiming success.
        if (r.autoruns.tried > 0)
            s += "  autorun: started " + std::to_string(r.autoruns.tried) + " times along the route, " +
                 (r.autoruns.failures.empty() ? std::string("each runs its 10 s")
                                              : std::to_string(r.autoruns.failures.size()) + " fail") + "\n";
        // Margins and presses are matched by index, so `margins` must hold one entry per press in
        // the route's order, or be empty as with --no-margins.
        if (everyMargin && !r.margins.empty()) {
            s += "  frame      x  press            margin (earlier/later)\n";
            for (size_t i = 0; i < f.route.size(); ++i) {
                const Press& p = f.route[i];
                const Margin& m = r.margins[i];
                const Probe& at = f.trace[size_t(std::max(0L, p.down - 1))];
                char line[160];
                std::snprintf(line, sizeof line, "  %5ld  %5.0f  %-15s  %s (-%ld/+%ld)\n", p.down, double(at.x),
                              pressName(p).c_str(), marginText(m).c_str(), m.earlier, m.later);
                s += line;
            }
        }
    } else {
        // With no route to show, the report gives the furthest ending, which tells a designer
        // where to look.
        const Ending& e = f.furthest;
        s += name + ": cannot be finished: every attempt ended by x " + fixed(e.x, 0) + " (y " + fixed(e.y, 0) +
             ", frame " + std::to_string(e.frame) + ", " + e.how + ")";
        if (f.outOfBudget) s += ", the search's budget spent";
        s += "; " + cost + "\n";
    }
    // Findings are listed for finished and unfinished levels alike, so a failed search still shows
    // the lint errors that may explain it.
    for (const Finding& finding : r.lint.findings)
        s += std::string("  ") + (finding.error ? "error: " : "warning: ") + finding.text + "\n";
    return s;
}

std::string tableHeader() {
    return "level  length  frames  time(s)    stars  checkpoints  presses  slack  autorun  lint      check(s)\n";
}

// The widths in the formats below have to match the words in tableHeader, or the columns drift
// apart. A missing or unfinished level gets a shorter row of its own.
std::string tableRow(const CheckResult& r) {
    char line[256];
    if (r.missing()) {
        std::snprintf(line, sizeof line, "%5d  missing: %s not found\n", r.level, r.lint.file.c_str());
        return line;
    }
    const LevelFacts& facts = r.lint.facts;
    const SearchResult& f = r.search;
    const std::string length = facts.endFlag ? fixed(facts.endFlagX, 0) : "-";
    // Warnings are what remains after the errors: three findings with two errors read "2e 1w".
    const std::string lint = std::to_string(r.lint.errors()) + "e " +
                             std::to_string(int(r.lint.findings.size()) - r.lint.errors()) + "w";
    if (!f.finished) {
        // "%*s" takes its width from the arguments, so 21 with an empty string prints 21 blanks
        // between the failure text and the lint column.
        std::snprintf(line, sizeof line, "%5d  %6s  FAILS at x %.0f (frame %ld)%*s%-8s  %8.1f\n", r.level,
                      length.c_str(), double(f.furthest.x), f.furthest.frame, 21, "", lint.c_str(), r.seconds);
        return line;
    }
    const int t = r.tightest();
    const std::string slack = t >= 0 ? marginText(r.margins[size_t(t)]) : "-";
    const std::string stars = std::to_string(f.end.stars) + "/" + std::to_string(facts.stars);
    const std::string flags = std::to_string(f.end.flags) + "/" + std::to_string(facts.checkpoints);
    // "-" means no autorun was tried, "ok" that none failed, and "3/40" that 3 of 40 failed.
    const std::string autorun = r.autoruns.tried == 0 ? "-"
                                : r.autoruns.failures.empty()
                                    ? "ok"
                                    : std::to_string(r.autoruns.failures.size()) + "/" + std::to_string(r.autoruns.tried);
    std::snprintf(line, sizeof line, "%5d  %6s  %6ld  %7.1f  %7s  %11s  %7zu  %5s  %7s  %-8s  %8.1f\n", r.level,
                  length.c_str(), f.end.frame, double(f.end.frame) / 60.0, stars.c_str(), flags.c_str(),
                  f.route.size(), slack.c_str(), autorun.c_str(), lint.c_str(), r.seconds);
    return line;
}

// The text serves both the files saved for the user and the replay with a second seed, so a change
// here also affects the check's verdict.
std::string routeScript(const CheckResult& r) {
    std::vector<std::string> header;
    if (r.jungle) {
        header.push_back("The endless jungle run, seed " + std::to_string(r.seed) + ": " +
                         std::to_string(r.stagesWanted) + " chained stages, found by levelcheck.");
        // The replay command repeats what the search was run with: the same isFirstLaunch setting
        // and, in the jungle, the seed, because the order of stages depends on it.
        header.push_back("Replay: mirelock3 --jungle --seed " + std::to_string(r.seed) +
                         " --set isFirstLaunch=true --input FILE");
    } else {
        header.push_back(r.lint.file + ": a route to the finish found by levelcheck.");
        header.push_back("Replay: mirelock3 --level " + std::to_string(r.level) +
                         " --set isFirstLaunch=true --input FILE (any --seed)");
    }
    const SearchResult& f = r.search;
    std::string numbers = "Goal after " + std::to_string(f.end.frame) + " frames; " + std::to_string(f.route.size()) +
                          " presses";
    if (!r.jungle) numbers += "; stars " + std::to_string(f.end.stars) + " of " + std::to_string(r.lint.facts.stars);
    if (const int t = r.tightest(); t >= 0) numbers += "; slack " + marginText(r.margins[size_t(t)]) + " frames";
    header.push_back(numbers + ".");
    return scriptText(f.route, header);
}

namespace {

// Printed to stdout for --help and to stderr after a usage error.
const char* kUsage =
    "usage: levelcheck [options] N                       check city level N (1 to 24)\n"
    "       levelcheck [options] --all                   check every level, print a table\n"
    "       levelcheck [options] --jungle --seed S --stages K   run K chained jungle stages\n"
    "\n"
    "Plays the level with the game's own code, headless, searches for presses that reach\n"
    "the finish, measures how much each press's timing may vary, and lints the file.\n"
    "Exit status: 0 finished and clean, 1 not finished (or a level missing), 2 usage,\n"
    "3 finished but the file has errors.\n"
    "\n"
    "  --script FILE      write the route found as an input script for mirelock3 --input\n"
    "  --replays DIR      write each finished level's route as DIR/levelN.txt\n"
    "  --plot FILE.png    with --all: draw slack and hazards per level\n"
    "  --resources DIR    a resource folder searched before the game's own (repeatable)\n"
    "  --margins          list the margin of every press\n"
    "  --no-margins       do not measure margins (quicker)\n"
    "  --no-autoruns      do not try autoruns along the route (quicker)\n"
    "  --budget N         frames the search may play per level (default 5000000)\n"
    "  --help             this text\n";

// Accepts a decimal number only if the whole text is used and it lies within lo to hi; "12x" fails
// because `end` stops at the x. A null text, as from an option with no value after it, is refused
// too. On failure `out` keeps its old value.
bool parseNumber(const char* text, long lo, long hi, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // The error code is not looked at here: if the folder cannot be made, opening the file fails
    // and the return value reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// An unfinished level gives 1 even if its file has errors as well. Warnings alone leave the status
// at 0.
int statusOf(const CheckResult& r) {
    if (r.missing() || !r.finished()) return 1;
    return r.lint.errors() > 0 ? 3 : 0;
}

} // namespace

int runCommandLine(int argc, const char* const* argv) {
    // What the game logs reaches the report as findings; copies of the game would repeat it.
    eng::Log::setEcho(false);
    // The destructor turns the echo back on at every return below, including the early ones for
    // usage errors.
    struct EchoAgain {
        ~EchoAgain() { eng::Log::setEcho(true); }
    } echoAgain;
    CheckOptions options;
    int level = 0;
    bool all = false, jungle = false, everyMargin = false;
    // The starting values mean "not given". Seed 0 is a valid seed, so -1 stands for its absence;
    // stages start at 1, so 0 will do.
    long seed = -1, stages = 0;
    std::string scriptFile, replaysDir, plotFile;
    // Returns the usage status 2, so a caller can report and leave with a single `return
    // usage(...)`.
    auto usage = [](const std::string& why) {
        std::fprintf(stderr, "levelcheck: %s\n\n%s", why.c_str(), kUsage);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves `i` past it, so the loop does not read it again as an
        // option. It gives null when the option is the last argument.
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
            // The upper limit is the largest 32-bit unsigned value, so the later cast to unsigned
            // keeps the seed as typed.
            if (!parseNumber(value("--seed"), 0, 0xffffffffL, seed)) return usage("--seed needs a whole number >= 0");
        } else if (a == "--stages") {
            if (!parseNumber(value("--stages"), 1, 1000, stages)) return usage("--stages needs a number from 1 to 1000");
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
            // The folder is tested while parsing, so a mistyped path ends with status 2 before any
            // level is played.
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
            // Only a number from 1 to kLevels gets here; 25 fails the test above and is reported
            // as an unknown argument.
            level = int(n);
        } else {
            return usage("unknown argument '" + a + "'");
        }
    }
    if ((level > 0) + all + jungle != 1) return usage("give one of: a level number, --all, --jungle");
    if (jungle && (seed < 0 || stages <= 0)) return usage("--jungle needs --seed S and --stages K");
    if (!jungle && (seed >= 0 || stages > 0)) return usage("--seed and --stages go with --jungle");
    if (!plotFile.empty() && !all) return usage("--plot goes with --all");
    if (!scriptFile.empty() && all) return usage("--script writes one route; with --all use --replays DIR");

    // A result without a finished route has nothing to write and returns true, since that already
    // shows in the status. False means only that writing failed.
    auto saveRoute = [&](const CheckResult& r, const std::string& path) {
        if (!r.finished()) return true;
        if (writeFile(path, routeScript(r))) return true;
        std::fprintf(stderr, "levelcheck: %s: cannot be written\n", path.c_str());
        return false;
    };

    if (!all) {
        const CheckResult r = jungle ? checkJungle(unsigned(seed), int(stages), options) : checkLevel(level, options);
        std::fputs(describe(r, everyMargin).c_str(), stdout);
        int status = statusOf(r);
        if (!scriptFile.empty() && !saveRoute(r, scriptFile)) status = 1;
        // A jungle run has no level number to name a file by, so --replays does nothing for it;
        // --script saves its route.
        if (!replaysDir.empty() && !jungle && !saveRoute(r, replaysDir + "/level" + std::to_string(level) + ".txt"))
            status = 1;
        return status;
    }

    std::vector<CheckResult> results;
    int status = 0;
    std::string details;
    std::fputs(tableHeader().c_str(), stdout);
    for (int l = 1; l <= kLevels; ++l) {
        results.push_back(checkLevel(l, options));
        // The reference points into the vector and is good only until the next push_back, so it
        // must not be kept beyond this pass.
        const CheckResult& r = results.back();
        std::fputs(tableRow(r).c_str(), stdout);
        // The flush shows each row as soon as its level is done, even when stdout goes to a pipe
        // or a file.
        std::fflush(stdout);
        // The full texts are held back until the table is complete, so they do not break up its
        // rows. Missing levels are left out because the count below covers them.
        if (!r.missing() && (!r.finished() || !r.lint.findings.empty())) details += describe(r, false);
        // Not finishing outranks a file with errors.
        if (const int s = statusOf(r); s == 1 || (s == 3 && status == 0)) status = s;
        if (!replaysDir.empty() && !saveRoute(r, replaysDir + "/level" + std::to_string(l) + ".txt")) status = 1;
    }
    int missing = 0;
    for (const auto& r : results) missing += r.missing();
    if (missing) std::printf("\n%d of %d level files are missing.\n", missing, kLevels);
    if (!details.empty()) std::printf("\n%s", details.c_str());
    // The plot needs the results of all levels, so it comes last. If it fails the table has
    // already been printed, and only the status changes to 1.
    if (!plotFile.empty()) {
        std::string error;
        if (!drawPlot(results, plotFile, error)) {
            std::fprintf(stderr, "levelcheck: --plot %s: %s\n", plotFile.c_str(), error.c_str());
            status = 1;
        }
    }
    return status;
}

} // namespace levelcheck
