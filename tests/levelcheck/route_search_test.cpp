// The level checker on small levels of its own: the route it finds plays through the
// launcher to the level-complete popup, the margins it reports are where the launcher's
// replays stop finishing, a level that cannot be finished says where every attempt
// ended, snapshots play on exactly as a run from the start does, and the endless run
// passes the stages it was asked for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Explorer.h"
#include "GameProbe.h"
#include "LevelCheck.h"
#include "Launcher.h"
#include "TempDir.h"

namespace {

using namespace levelcheck;
using nlohmann::json;

std::string level(const std::vector<std::string>& assets) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Level>\n";
    for (const auto& a : assets) xml += "  " + a + "\n";
    return xml + "</Level>\n";
}

std::string platform(float x1, float x2, float bottom, float top) {
    auto n = [](float v) { return std::to_string(v); };
    return "<Asset AssetType=\"Rectangle\" PosX1=\"" + n(x1) + "\" PosY1=\"" + n(bottom) + "\" PosX2=\"" + n(x2) +
           "\" PosY2=\"" + n(bottom) + "\" PosX3=\"" + n(x2) + "\" PosY3=\"" + n(top) + "\" PosX4=\"" + n(x1) +
           "\" PosY4=\"" + n(top) + "\"/>";
}

const std::string kFinish = R"(<Asset AssetType="Obstacle" PosX1="1400" PosY1="67.5" Type="13"/>)";

// A gap to jump (600 to 700) and a low platform to roll under (1000 to 1150), a star
// under it, the finish at 1400.
const std::string kJumpAndRoll = level({platform(-100, 600, 0, 50), platform(700, 1500, 0, 50),
                                        platform(1000, 1150, 75, 115),
                                        R"(<Asset AssetType="Obstacle" PosX1="1075" PosY1="62" Type="6"/>)", kFinish});
// The same with a gap no jump clears.
const std::string kTooWide = level({platform(-100, 600, 0, 50), platform(1100, 1500, 0, 50), kFinish});

// These small levels have no autorun markers: autoruns are tried only where a test asks.
CheckOptions fixtureOptions(const test::TempDir& dir, bool autoruns = false) {
    CheckOptions o;
    o.resources = {dir.path()};
    o.limits.budgetFrames = 2'000'000;
    o.autoruns = autoruns;
    return o;
}

// The launcher playing `script` on city level 1 of `dir` for `frames` frames: the end snapshot.
json launch(const test::TempDir& dir, const std::string& script, long frames, unsigned seed = 5) {
    desktop::Options o;
    o.headless = true;
    o.level = 1;
    o.seed = seed;
    o.resources = {dir.path()};
    o.settings = {{"isFirstLaunch", "true"}};
    o.dataDir = dir.file("data-" + std::to_string(seed));
    o.inputFile = dir.write("script.txt", script);
    o.dumpFile = dir.file("end.json");
    o.frames = frames;
    EXPECT_EQ(desktop::runGame(o), 0);
    std::ifstream in(o.dumpFile);
    return json::parse(in);
}

// Plays city level 1 from `resources` headless, with the explorer steering every frame
// (its drive runs inside, as levelcheck runs it).
void playWith(Explorer& explorer, const std::vector<std::string>& resources, bool firstLaunch = false) {
    desktop::Options o;
    o.headless = true;
    o.level = 1;
    o.resources = resources;
    if (firstLaunch) o.settings = {{"isFirstLaunch", "true"}};
    desktop::RunHooks hooks;
    hooks.memoryStore = true;
    hooks.beforeFrame = [&](long frame, std::vector<desktop::ScriptEvent>& events) {
        return explorer.onFrame(frame, events);
    };
    desktop::runGame(o, &hooks);
}

bool completes(const test::TempDir& dir, const std::vector<Press>& route, long frames) {
    const json end = launch(dir, scriptText(route, {}), frames);
    return end["settings"]["CurrentLevel"] == 2;
}

TEST(RouteSearch, FindsARouteTheLauncherPlaysToTheFinish) {
    test::TempDir dir;
    dir.write("LevelData1.xml", kJumpAndRoll);
    const CheckResult r = checkLevel(1, fixtureOptions(dir));
    ASSERT_TRUE(r.finished()) << describe(r, true);
    EXPECT_EQ(r.lint.errors(), 0) << describe(r, true);
    bool tap = false, hold = false;
    for (const Press& p : r.search.route) (p.part == Part::Left ? tap : hold) = true;
    EXPECT_TRUE(tap && hold) << "the gap needs a jump, the low platform a roll: " << routeScript(r);

    // The script as written, on two seeds: the popup, the next level open, the star taken.
    for (unsigned seed : {5u, 99u}) {
        const json end = launch(dir, routeScript(r), r.search.end.frame + 90, seed);
        EXPECT_EQ(end["settings"]["CurrentLevel"], 2) << "seed " << seed;
        EXPECT_EQ(end["settings"]["level"], 2) << "seed " << seed;
        EXPECT_EQ(end["settings"]["NewStarCount"], r.search.end.stars) << "seed " << seed;
        bool popup = false;
        for (const auto& n : end["nodes"]) popup |= n["image"] == "levelcomplete.png" && n["visible"].get<bool>();
        EXPECT_TRUE(popup) << "seed " << seed;
    }
    EXPECT_EQ(r.search.end.stars, 1) << "the star under the platform is on the way";
}

TEST(RouteSearch, AJumpThatEndsInAHitIsNoWayPastHoweverFarTheHitFlingsHim) {
    // Spikes side by side: a jump taken early comes down on the second one, and the hit
    // flings him on beyond where the first one stopped him; only a jump that clears both
    // gets him to the finish.
    const std::string spikes = R"(<Asset AssetType="Obstacle" PosX1="1030" PosY1="62" Type="10"/>)"
                               R"(<Asset AssetType="Obstacle" PosX1="1070" PosY1="62" Type="10"/>)";
    const std::string finish = R"(<Asset AssetType="Obstacle" PosX1="2400" PosY1="67.5" Type="13"/>)";
    test::TempDir dir;
    dir.write("LevelData1.xml", level({platform(-100, 2500, 0, 50), spikes, finish}));
    const CheckResult r = checkLevel(1, fixtureOptions(dir));
    ASSERT_TRUE(r.finished()) << describe(r, false);
    EXPECT_EQ(r.search.route.size(), 1u) << routeScript(r);
}

TEST(RouteSearch, AMarginEndsWhereTheLaunchersReplayStopsFinishing) {
    test::TempDir dir;
    dir.write("LevelData1.xml", kJumpAndRoll);
    const CheckResult r = checkLevel(1, fixtureOptions(dir));
    ASSERT_TRUE(r.finished()) << describe(r, true);
    ASSERT_EQ(r.margins.size(), r.search.route.size());
    const long frames = r.search.end.frame + 400;
    size_t checked = 0;
    for (size_t i = 0; i < r.search.route.size(); ++i) {
        const Margin& m = r.margins[i];
        auto moved = [&](long shift) {
            std::vector<Press> route = r.search.route;
            route[i].down += shift;
            route[i].up += shift;
            return route;
        };
        SCOPED_TRACE("press " + std::to_string(i) + " at frame " + std::to_string(r.search.route[i].down));
        EXPECT_TRUE(completes(dir, moved(-m.earlier), frames));
        EXPECT_TRUE(completes(dir, moved(m.later), frames));
        const bool roomBefore = i == 0 || r.search.route[i - 1].up < r.search.route[i].down - m.earlier - 1;
        const bool roomAfter = i + 1 == r.search.route.size() || r.search.route[i].up + m.later + 1 < r.search.route[i + 1].down;
        if (!m.cappedEarlier && roomBefore) {
            EXPECT_FALSE(completes(dir, moved(-m.earlier - 1), frames));
            ++checked;
        }
        if (!m.cappedLater && roomAfter) {
            EXPECT_FALSE(completes(dir, moved(m.later + 1), frames));
            ++checked;
        }
    }
    EXPECT_GE(checked, 2u) << "the jump over the gap has an edge on both sides";
}

TEST(RouteSearch, ALevelThatCannotBeFinishedSaysWhereEveryAttemptEnded) {
    test::TempDir dir;
    dir.write("LevelData1.xml", kTooWide);
    CheckOptions options = fixtureOptions(dir);
    options.limits.budgetFrames = 300'000;
    const CheckResult r = checkLevel(1, options);
    EXPECT_FALSE(r.finished());
    EXPECT_GT(r.search.furthest.x, 600.0f);
    EXPECT_LT(r.search.furthest.x, 1100.0f) << "in the gap";
    EXPECT_LT(r.search.furthest.y, 0.0f) << "fallen";
    EXPECT_NE(describe(r, false).find("cannot be finished: every attempt ended by x"), std::string::npos);

    const std::vector<std::string> args{"levelcheck", "1", "--resources", dir.path(), "--budget", "300000"};
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    EXPECT_EQ(levelcheck::runCommandLine(int(argv.size()), argv.data()), 1);
}

TEST(RouteSearch, AutorunsStartedAlongTheRouteFailWhereTheLevelHasNoMarkers) {
    // A gap at 1000 to 1100; with a jump marker just before it, an autorun jumps it.
    const std::string marker = R"(<Asset AssetType="Obstacle" PosX1="960" PosY1="67" Type="41"/>)";
    const std::string finish = R"(<Asset AssetType="Obstacle" PosX1="2400" PosY1="67.5" Type="13"/>)";
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "with the marker" : "without");
        test::TempDir dir;
        std::vector<std::string> assets{platform(-100, 1000, 0, 50), platform(1100, 2500, 0, 50), finish};
        if (marked) assets.push_back(marker);
        dir.write("LevelData1.xml", level(assets));
        const CheckResult r = checkLevel(1, fixtureOptions(dir, true));
        ASSERT_TRUE(r.finished()) << describe(r, false);
        EXPECT_GE(r.autoruns.tried, 8) << "about one a second";
        if (marked) {
            EXPECT_TRUE(r.autoruns.failures.empty()) << describe(r, false);
            continue;
        }
        ASSERT_FALSE(r.autoruns.failures.empty()) << describe(r, false);
        for (const AutorunStart& a : r.autoruns.failures) {
            EXPECT_TRUE(a.started);
            EXPECT_LT(a.x, 1000.0f) << "only autoruns started before the gap";
            EXPECT_NEAR(a.end.x, 1050.0f, 60.0f) << "they end in it";
        }
        EXPECT_NE(describe(r, false).find("autorun markers are missing"), std::string::npos);
    }
}

// The explorer alone: a run from a snapshot ends exactly where a run from the start does.
TEST(Explorer, ASnapshotPlaysOnAsTheRunFromTheStart) {
    test::TempDir dir;
    dir.write("LevelData1.xml", kJumpAndRoll);
    // Short of the gap: a roll, then a jump.
    const std::vector<Press> route{holdFrom(80, 100), tapAt(110)};
    RunResult whole, fromFirst, fromSecond;
    Explorer explorer(makeObserver(Goal{false, 1, 0}), [&](Explorer& ex) {
        whole = ex.run({0, route, 130, INFINITY, {50, 90}, true});
        ASSERT_EQ(whole.snapshots.size(), 2u);
        EXPECT_EQ(ex.frameOf(whole.snapshots[0]), 50);
        EXPECT_EQ(ex.frameOf(whole.snapshots[1]), 90) << "in the middle of the hold";
        fromSecond = ex.run({whole.snapshots[1], route, 130, INFINITY, {}, true});
        fromFirst = ex.run({whole.snapshots[0], route, 130, INFINITY, {}, true});
    });
    playWith(explorer, {dir.path()});

    ASSERT_EQ(whole.end.outcome, Outcome::Stopped);
    ASSERT_EQ(whole.trace.size(), 130u) << "one probe per frame played";
    for (const RunResult* part : {&fromFirst, &fromSecond}) {
        ASSERT_EQ(part->end.outcome, Outcome::Stopped);
        ASSERT_FALSE(part->trace.empty());
        const size_t offset = whole.trace.size() - part->trace.size();
        for (size_t i = 0; i < part->trace.size(); ++i) {
            const Probe& a = whole.trace[offset + i];
            const Probe& b = part->trace[i];
            ASSERT_EQ(a.frame, b.frame);
            ASSERT_EQ(a.x, b.x) << "frame " << a.frame;
            ASSERT_EQ(a.y, b.y) << "frame " << a.frame;
            ASSERT_EQ(a.vy, b.vy) << "frame " << a.frame;
            ASSERT_EQ(a.rolling, b.rolling) << "frame " << a.frame;
        }
    }
    EXPECT_TRUE(fromSecond.trace.front().rolling) << "the snapshot was taken during the roll";
    EXPECT_FALSE(whole.trace.back().rolling);
}

// A copy that dies before it reports, once (as the machine can make it), plays its run
// again and ends as the run does; one that dies every time (the game's own fault) is a crash.
TEST(Explorer, ACopyThatDiesOnceIsPlayedAgainOneThatAlwaysDiesIsACrash) {
    test::TempDir dir;
    dir.write("LevelData1.xml", kJumpAndRoll);
    const std::string diedOnce = dir.path() + "/died-once";
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "dies every time" : "dies once");
        RunResult r;
        const Explorer::Observe observe = makeObserver(Goal{false, 1, 0});
        Explorer explorer(
            [&](long frame) {
                if (frame == 60 && (always || access(diedOnce.c_str(), F_OK) != 0)) {
                    std::ofstream(diedOnce) << "x";
                    _exit(0); // gone without a report
                }
                return observe(frame);
            },
            [&](Explorer& ex) { r = ex.run({0, {}, 100, INFINITY, {}, false}); });
        playWith(explorer, {dir.path()});
        if (always) {
            EXPECT_EQ(r.end.outcome, Outcome::Crashed);
        } else {
            EXPECT_EQ(r.end.outcome, Outcome::Stopped) << outcomeName(r.end.outcome);
            EXPECT_EQ(r.end.frame, 100);
        }
    }
}

// A thin bar at head height (the bar of the jungle's floating bars): a jump clears it
// from a few frames only, a roll passes under it from many. A route that jumps it is
// widened: every press may then start in six neighbouring frames, and the launcher
// plays the widened route through.
TEST(RouteSearch, ANarrowPressIsWidenedByASearchAroundIt) {
    test::TempDir dir;
    dir.write("LevelData1.xml", level({platform(-100, 1500, 0, 50), platform(700, 740, 75, 98), kFinish}));
    const CheckOptions options = fixtureOptions(dir);
    SearchResult narrow, widened;
    std::vector<Margin> before, after;
    int repairs = 0;
    Explorer explorer(makeObserver(Goal{false, 1, 0}), [&](Explorer& ex) {
        // The jumps over the bar that reach the finish (a runner stopped by it and
        // jumping from a standstill does not get over it), by their frame.
        std::vector<long> jumps;
        for (long t = 1; t < 400; ++t)
            if (ex.run({0, {tapAt(t)}, 800, INFINITY, {}, false}).end.outcome == Outcome::Finished) jumps.push_back(t);
        ASSERT_FALSE(jumps.empty()) << "a jump clears the bar";
        narrow.route = {tapAt(jumps[jumps.size() / 2])};
        RunResult played = ex.run({0, narrow.route, options.limits.maxFrames, INFINITY, {}, true});
        ASSERT_EQ(played.end.outcome, Outcome::Finished);
        narrow.finished = true;
        narrow.end = played.end;
        narrow.trace = std::move(played.trace);
        before = measureMargins(ex, narrow, options.limits);
        widened = narrow;
        after = before;
        repairs = widenRoute(ex, widened, after, options.limits);
    });
    playWith(explorer, options.resources, true);

    ASSERT_EQ(before.size(), 1u);
    EXPECT_LT(before[0].window(), 6) << "the jump over the bar is narrow";
    EXPECT_GE(repairs, 1);
    ASSERT_TRUE(widened.finished);
    ASSERT_EQ(after.size(), widened.route.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_GE(after[i].window(), 6) << "press " << i << " at frame " << widened.route[i].down;
    EXPECT_TRUE(completes(dir, widened.route, widened.end.frame + 400));
}

// Every stage a floor with a gap to jump; platforms only, as chained stages need.
void writeGapStages(const test::TempDir& dir) {
    for (int n = 1; n <= 24; ++n)
        dir.write("LevelData" + std::to_string(n) + ".xml",
                  level({platform(0, 500, 0, 50), platform(600, 1000, 0, 50),
                         R"(<Asset AssetType="Obstacle" PosX1="300" PosY1="65" Type="6"/>)"}));
}

TEST(RouteSearch, TheEndlessRunPassesTheStagesAskedFor) {
    test::TempDir dir;
    writeGapStages(dir);
    CheckOptions o;
    o.resources = {dir.path()};
    const CheckResult r = checkJungle(7, 3, o);
    ASSERT_TRUE(r.finished()) << describe(r, false);
    ASSERT_EQ(r.stages.size(), 3u) << describe(r, false);
    EXPECT_EQ(r.stages[0].start, 0.0f) << "the first stage begins where the run does";
    for (size_t i = 1; i < r.stages.size(); ++i)
        EXPECT_FLOAT_EQ(r.stages[i].start - r.stages[i - 1].start, 1000.0f) << "each stage is 1000 wide";
    EXPECT_GE(r.search.route.size(), 3u) << "a jump a stage";

    // The script through the launcher, judged as the checker judges: three stages run
    // through, no attempt failed on the way.
    desktop::Options launch;
    launch.headless = true;
    launch.jungle = true;
    launch.seed = 7;
    launch.resources = o.resources;
    launch.settings = {{"isFirstLaunch", "true"}};
    launch.dataDir = dir.file("data");
    launch.inputFile = dir.write("jungle.txt", routeScript(r));
    launch.frames = r.search.end.frame + 60;
    Outcome outcome;
    const desktop::RunHooks hooks = watchOutcome(Goal{true, 0, 3}, outcome);
    ASSERT_EQ(desktop::runGame(launch, &hooks), 0);
    EXPECT_EQ(outcome, Outcome::Finished) << outcomeName(outcome);
}

} // namespace
