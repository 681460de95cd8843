#include "LevelLint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "assets/FileUtils.h"
#include "base/Log.h"
#include "game/HudLayer.h"
#include "levels/XmlParsing.h"
#include "levels/ObstacleTypes.h"
#include "xml/SaxReader.h"

namespace levelcheck {

namespace {

using namespace obstacletype;

constexpr float kYRaise = 30.0f; // the game shows everything 30 units higher than the file says
constexpr float kFlagDrop = 2.5f; // checkpoint flags stand this much lower than their record
constexpr float kPtm = 32.0f;
// The runner's running body (Player.h): its lowest point, the foot circle's bottom, lies
// 0.375 + 0.1578125 m below the body's centre, where a continue places him.
constexpr float kFeetBelowCentre = (0.375f + 0.1578125f) * kPtm;
constexpr float kHeadAboveCentre = 0.4f * kPtm; // the top of his chest box
constexpr float kTouching = 0.5f; // grid units a surface may lie above his feet
constexpr float kSameHeight = 1.0f;

// One "Asset" element as written.
struct Record {
    int index = 0; // 1-based, in document order
    long line = 0; // where its tag begins in the file
    std::string kind;
    float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}; // points 1 to 4, file coordinates
    int type = 0;
};

class Collect : public eng::SaxDelegate {
public:
    std::vector<Record> records;
    void startElement(const std::string& name, const Attributes& attributes) override {
        if (name != "Asset") return;
        std::map<std::string, std::string> values;
        for (const auto& [k, v] : attributes) values.emplace(k, v); // the first of a repeated name wins
        Record r;
        r.index = int(records.size()) + 1;
        r.line = currentLine();
        r.kind = valueForKey("AssetType", &values);
        static const char* const kNames[4][2] = {
            {"PosX1", "PosY1"}, {"PosX2", "PosY2"}, {"PosX3", "PosY3"}, {"PosX4", "PosY4"}};
        for (int i = 0; i < 4; ++i) {
            r.x[i] = float(std::atof(valueForKey(kNames[i][0], &values)));
            r.y[i] = float(std::atof(valueForKey(kNames[i][1], &values)));
        }
        r.type = std::atoi(valueForKey("Type", &values));
        records.push_back(r);
    }
};

class IgnoreRecords : public LevelSink {
public:
    void CreatingLevel(int, eng::Point, eng::Point, eng::Point, eng::Point, int) override {}
    void SaveAllLevels(int, int, eng::Point, eng::Point, eng::Point, eng::Point, int) override {}
};

std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string at(const Record& r) {
    return "line " + std::to_string(r.line) + ": record " + std::to_string(r.index) + " (" + r.kind + ")";
}

// A walkable surface, in the file's coordinates: a ground line or a platform's top.
struct Surface {
    float x0, y0, x1, y1;
    bool platform;
    std::optional<float> heightAt(float x) const {
        if (x < std::min(x0, x1) || x > std::max(x0, x1)) return std::nullopt;
        if (x1 == x0) return std::max(y0, y1);
        return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    }
};

// Twice the signed area of the quadrilateral 1-2-3-4 (positive: counter-clockwise).
float signedArea2(const Record& r) {
    float a = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        a += r.x[i] * r.y[j] - r.x[j] * r.y[i];
    }
    return a;
}

// Whether two edges of the quadrilateral cross (a twisted platform).
bool twisted(const Record& r) {
    auto cross = [](float ax, float ay, float bx, float by, float cx, float cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    auto crosses = [&](int a, int b, int c, int d) {
        const float d1 = cross(r.x[a], r.y[a], r.x[b], r.y[b], r.x[c], r.y[c]);
        const float d2 = cross(r.x[a], r.y[a], r.x[b], r.y[b], r.x[d], r.y[d]);
        const float d3 = cross(r.x[c], r.y[c], r.x[d], r.y[d], r.x[a], r.y[a]);
        const float d4 = cross(r.x[c], r.y[c], r.x[d], r.y[d], r.x[b], r.y[b]);
        return d1 * d2 < 0 && d3 * d4 < 0;
    };
    return crosses(0, 1, 2, 3) || crosses(1, 2, 3, 0);
}

bool hitsRunner(int type) {
    switch (type) {
    case kStar: case kCheckpointFlag: case kSpring: case kHeart: case kCityEndFlag: case kGlider: case kBike:
    case kBird1: case kBird2: case kBooster: case kForestEndFlag: case kJumpMarker: case kRollMarker:
    case kExitMarker: case kEmpty: case kMagnet: case kAutorun: return false;
    default: return true;
    }
}

} // namespace

int LintReport::errors() const {
    return int(std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.error; }));
}

LintReport lintLevel(int level) {
    LintReport out;
    char name[32];
    std::snprintf(name, sizeof name, "LevelData%d.xml", level);
    out.file = name;
    const std::string path = eng::FileUtils::getInstance().fullPathForFilename(out.file);
    if (path.empty()) return out;
    out.found = true;
    auto error = [&](std::string text) { out.findings.push_back({true, std::move(text)}); };
    std::set<int> named; // records with an error of their own
    auto recordError = [&](const Record& r, std::string text) {
        named.insert(r.index);
        error(at(r) + ": " + text);
    };
    auto warning = [&](std::string text) { out.findings.push_back({false, std::move(text)}); };

    Collect collect;
    std::string parseError;
    eng::SaxReader::parseFile(path, collect, &parseError);
    LevelFacts& facts = out.facts;
    facts.records = int(collect.records.size());

    std::vector<Surface> floors;
    float left = 0, right = 0; // the endless run's bounds: platforms only, both from 0
    for (const Record& r : collect.records) {
        if (r.kind == "Line") {
            floors.push_back({r.x[0], r.y[0], r.x[1], r.y[1], false});
            facts.extent = std::max({facts.extent, r.x[0], r.x[1]});
        } else if (r.kind == "Rectangle") {
            const float area2 = signedArea2(r);
            if (std::fabs(area2) < 2.0f)
                recordError(r, "a platform with no area");
            else if (area2 < 0)
                recordError(r, "the corners run clockwise; write them counter-clockwise from the lower left "
                               "(1 lower left, 2 lower right, 3 upper right, 4 upper left)");
            else if (twisted(r))
                recordError(r, "two sides of the platform cross");
            else if (r.x[1] <= r.x[0] || r.y[3] <= r.y[0])
                recordError(r, "corner 2 must lie right of corner 1 and corner 4 above it");
            floors.push_back({r.x[3], r.y[3], r.x[2], r.y[2], true}); // the top: corner 4 to corner 3
            left = std::min(left, r.x[0]);
            right = std::max(right, r.x[2]);
            facts.extent = std::max({facts.extent, r.x[1], r.x[2]});
        } else if (r.kind == "RopePillar") {
            facts.extent = std::max({facts.extent, r.x[0], r.x[1]});
        } else if (r.kind == "Obstacle") {
            facts.extent = std::max(facts.extent, r.x[0]);
            if (r.type < kFirst || r.type > kLast) {
                recordError(r, "obstacle type " + std::to_string(r.type) + " is not in the catalogue (1 to 48)");
                continue;
            }
            facts.stars += r.type == kStar;
            facts.hearts += r.type == kHeart;
            facts.checkpoints += r.type == kCheckpointFlag;
            facts.hazards += hitsRunner(r.type);
            if (r.type == kCityEndFlag && (!facts.endFlag || r.x[0] < facts.endFlagX)) {
                facts.endFlag = true;
                facts.endFlagX = r.x[0];
            }
            if (r.type == kBlade && r.x[1] == 0 && r.y[1] == 0)
                warning(at(r) + ": the blade's path ends at (0, 0); give its far end as point 2");
        } else {
            recordError(r, "unknown AssetType \"" + r.kind +
                               "\" (the game knows Line, Obstacle, RopePillar and Rectangle, written exactly so)");
        }
    }
    facts.stageWidth = right - left;

    if (!facts.endFlag) error("no city end flag (obstacle type 13): the level cannot be finished");

    // The floor under the start: the runner drops from the start point to the highest floor below it.
    const eng::Point start = HudLayer::kStartPoint;
    bool startFloor = false;
    for (const Surface& s : floors)
        if (auto h = s.heightAt(start.x); h && *h + kYRaise < start.y) startFloor = true;
    if (!startFloor)
        error("no floor under the start: the runner appears at x " + num(start.x) + " and falls out of the level");

    // Checkpoint flags: a continue puts the runner's body centre where the flag stands.
    for (const Record& r : collect.records) {
        if (r.kind != "Obstacle" || r.type != kCheckpointFlag) continue;
        const float centre = r.y[0] - kFlagDrop; // file coordinates
        const float feet = centre - kFeetBelowCentre;
        bool tooLow = false;
        std::optional<float> below;
        for (const Surface& s : floors) {
            auto h = s.heightAt(r.x[0]);
            if (!h) continue;
            if (*h > feet + kTouching && *h < centre + kHeadAboveCentre) {
                recordError(r, "the checkpoint flag at x " + num(r.x[0]) + " is too low: a continue puts the runner's "
                               "feet " + num(*h - feet) + " units inside the floor at y " + num(*h) + "; give it PosY1 " +
                               num(std::ceil(*h + kFeetBelowCentre + kFlagDrop)) + " or more");
                tooLow = true;
                break;
            }
            if (*h <= feet + kTouching && (!below || *h > *below)) below = *h;
        }
        if (!tooLow && !below)
            warning(at(r) + ": no floor under the checkpoint flag at x " + num(r.x[0]) + ": a continue there falls");
    }

    // The endless run chains the next stage where the platforms end.
    if (facts.extent > right + kSameHeight)
        error("the platforms end at x " + num(right) + " (the stage width the endless run measures is " +
              num(facts.stageWidth) + ") but the level reaches x " + num(facts.extent) +
              ": a chained stage starts on top of the rest; let platforms reach the level's end");

    // Ground lines are not part of a chained stage: a floor there must be a platform too.
    for (const Record& r : collect.records) {
        if (r.kind != "Line") continue;
        const float a = std::min(r.x[0], r.x[1]), b = std::max(r.x[0], r.x[1]);
        // Covered where some platform's top runs at the line's height.
        float covered = 0;
        std::vector<std::pair<float, float>> spans;
        for (const Surface& s : floors) {
            if (!s.platform) continue;
            const float s0 = std::max(a, std::min(s.x0, s.x1)), s1 = std::min(b, std::max(s.x0, s.x1));
            if (s1 <= s0) continue;
            const auto ha = s.heightAt(s0), hb = s.heightAt(s1);
            const Surface line{r.x[0], r.y[0], r.x[1], r.y[1], false};
            if (ha && hb && std::fabs(*ha - *line.heightAt(s0)) <= kSameHeight &&
                std::fabs(*hb - *line.heightAt(s1)) <= kSameHeight)
                spans.emplace_back(s0, s1);
        }
        std::sort(spans.begin(), spans.end());
        float reach = a;
        for (const auto& [s0, s1] : spans) {
            if (s0 > reach) continue;
            covered += std::max(0.0f, s1 - reach);
            reach = std::max(reach, s1);
        }
        if (covered < (b - a) - kSameHeight)
            warning(at(r) + ": ground from x " + num(a) + " to " + num(b) +
                    " is a line only; a chained jungle stage brings no ground lines, so this floor must be a platform");
    }
    // What the game's own reader says (records it skips, a broken document), unless the
    // record has been named above already.
    eng::LogCapture capture;
    IgnoreRecords sink;
    eng::makeRef<XmlParsing>(level, &sink, true);
    for (const auto& line : capture.lines()) {
        int index = 0;
        const size_t at = line.find(": record ");
        if (at != std::string::npos) index = std::atoi(line.c_str() + at + 9);
        if (named.count(index)) continue;
        const bool known = index > 0 && size_t(index) <= collect.records.size();
        error((known ? "line " + std::to_string(collect.records[size_t(index) - 1].line) + ": " : std::string()) +
              "the game's reader: " + line);
    }
    return out;
}

} // namespace levelcheck
