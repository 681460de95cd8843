/*
 * Draws a whole level, with its stored route, into one picture by running the game twice, one run
 * after the other. The first run replays the route's input script and notes the runner's position
 * frame by frame; the second opens the level afresh, lets it run two frames and then draws it.
 * Drawing measures the level, makes its objects visible, lays ruler, title, blade paths and route
 * over them, and moves the view across in tiles that are averaged down into the picture. Both runs
 * are headless, with the same seed and a settings store in memory, so the player's own settings
 * are neither read nor changed.
 */
#include "LevelPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "InputScript.h"
#include "PictureNodes.h"
#include "Launcher.h"
#include "app/AppGlobals.h"
#include "assets/FileUtils.h"
#include "director/Director.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "obstacles/ObstacleManager.h"
#include "levels/ObstacleTypes.h"
#include "platform/Platform.h"
#include "runner/Player.h"
#include "storage/SettingsStore.h"
#include "terrain/LineManager.h"
#include "terrain/RectangleManager.h"
#include "terrain/Rope.h"
#include "terrain/RopeManager.h"

namespace desktop {

namespace {

namespace fs = std::filesystem;

constexpr int kTileWidth = 1024, kTileHeight = 768; // design points drawn at a time
// Both tile sides must stay multiples of this, so that the points averaged into one picture pixel
// come from the same tile.
constexpr int kShrink = 2;                          // design points per picture pixel
constexpr float kMargin = 60.0f;                    // grid units of sky around the level
constexpr float kRulerStep = 500.0f;                // grid units between the ruler's marks
constexpr float kBodyAboveFeet = 17.0f;             // grid units: the route follows his middle
// In frames: 36000, ten minutes of play at 60 frames a second, after which a route that neither
// finishes nor fails is cut off.
constexpr long kPlayLimit = 60L * 60 * 10;
constexpr int kOverlayZ = 1000;

const eng::Color4B kSky{214, 232, 244, 255};
const eng::Color4B kRouteColour{230, 40, 40, 255};
const eng::Color4B kHoldColour{30, 110, 235, 255};
const eng::Color4B kTapColour{250, 205, 20, 255};
const eng::Color4B kRulerColour{60, 60, 70, 255};
const eng::Color4B kGuideColour{60, 60, 70, 45};
const eng::Color4B kPathColour{90, 90, 100, 120};

struct Route {
    bool found = false;
    bool finished = false;
    std::map<long, eng::Point> at; // frame -> the runner's feet (grid units) when it began
    std::vector<ScriptEvent> events;
    long end = 0;
};

// Null when no scene is running or the running one is not a GameScene, so callers test the result
// before going on to its layers.
GameScene* runningGameScene() { return dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()); }

// Plays the level's stored route, if it has one, and notes where the runner was.
Route playRoute(const Options& base) {
    Route route;
    Options o;
    o.headless = true;
    o.level = base.previewLevel;
    o.levelFile = base.levelFile;
    o.resources = base.resources;
    o.seed = 1;
    o.settings = {{"isFirstLaunch", "true"}};
    o.frames = kPlayLimit;
    // The first script event not yet delivered. It only moves forward, so an event is handed to
    // the run once, and one whose frame has already passed still goes out at the next chance.
    size_t next = 0;
    RunHooks hooks;
    hooks.memoryStore = true;
    hooks.beforeFrame = [&](long frame, std::vector<ScriptEvent>& events) {
        if (frame == 0) {
            // The route stored beside the level file, in the same resource folder.
            const std::string level = "LevelData" + std::to_string(base.previewLevel) + ".xml";
            // Looked up here rather than before runGame, because the run sets up the resource
            // folders that the search goes through.
            const fs::path found = eng::FileUtils::getInstance().fullPathForFilename(level);
            // A level file's route is its input script beside it (FILE.txt for FILE.xml).
            const fs::path path = !base.levelFile.empty()
                                      ? fs::path(base.levelFile).replace_extension(".txt")
                                      : found.parent_path() / "replays" / ("level" + std::to_string(base.previewLevel) + ".txt");
            std::error_code ec;
            if (found.empty() || !fs::is_regular_file(path, ec)) return false;
            std::string error;
            if (!loadInputScript(path.string(), route.events, error)) {
                std::fprintf(stderr, "mirelock3: --preview: %s; the picture shows no route\n", error.c_str());
                return false;
            }
            route.found = true;
        }
        GameScene* scene = runningGameScene();
        GameLayer* layer = scene ? scene->getGameLayer() : nullptr;
        // Noted before this frame's input and update, so a tap at frame 100 is later drawn where
        // the runner stood when frame 100 began. Frames without a runner leave no entry.
        if (layer && layer->getPlayerObject()) route.at[frame] = layer->getPlayerPos();
        route.end = frame;
        // The finish shows as the stored current level moving away from the one being played. This
        // is tested before the failure check below, and a failed run ends with `finished` still
        // false, which the title then reports.
        if (auto* store = eng::UserDefault::getInstance(); store && store->getIntegerForKey("CurrentLevel") != o.level) {
            route.finished = true;
            return false;
        }
        if (layer && layer->isLevelFailed()) return false;
        while (next < route.events.size() && route.events[next].frame <= frame) events.push_back(route.events[next++]);
        return true;
    };
    runGame(o, &hooks);
    return route;
}

// The level's extent in grid units: x0, x1, y1 (y0 is 0).
struct Extent {
    // Starting values keep an area of 480 by 320 in the picture even for an empty level; take can
    // only widen it, so x0 never rises above 0.
    float x0 = 0, x1 = 480, y1 = 320;
    void take(eng::Point p) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
};

// Goes by the stored positions of lines, rectangles, ropes and obstacles, not by the size of their
// sprites; the margin leaves room for what sticks out. The top gets it twice, since the ruler's
// numbers and the title stand there: a level that stays within the starting values ends up with x
// from -60 to 540 and y up to 440.
Extent measure(GameLayer& layer) {
    Extent e;
    for (const auto& l : layer.getLineManager()->getLineArray()) {
        e.take(l->getStartPos());
        e.take(l->getEndPos());
    }
    for (const auto& r : layer.GetRectangleManager()->getRectangles()) {
        e.take(r->getStart1Position());
        e.take(r->getEnd1Position());
    }
    for (const auto& r : layer.GetRopeManager()->getRopes()) {
        e.take(r->getStartPillarPos());
        e.take(r->getEndPillarPos());
    }
    for (const auto& o : layer.getObstacleManager()->getObstacleArray()) e.take(o->getObsPosition());
    e.x0 -= kMargin;
    e.x1 += kMargin;
    e.y1 += 2 * kMargin;
    return e;
}

// Every object drawn whatever the distance to the runner; the runner himself left out.
void showEverything(GameLayer& layer) {
    for (const auto& r : layer.GetRectangleManager()->getRectangles()) {
        r->UnHideRectangle(eng::Point());
        r->realizeAllTiles();
    }
    for (const auto& line : layer.getLineManager()->getLineArray()) {
        line->ShowLine();
        line->realizeAllTiles();
    }
    // A rope's slices appear only after repeated position updates, so these are run here without
    // waiting for frames. The bound of 1000 ends the loop for a rope that never gets any.
    for (const auto& rope : layer.GetRopeManager()->getRopes()) {
        rope->UnHideRopeSlices();
        // One segment a call, the slices with the last one.
        for (int i = 0; i < 1000 && rope->getSlices().empty(); ++i) rope->upDateRopeSpritePos();
    }
    for (const auto& o : layer.getObstacleManager()->getObstacleArray()) {
        eng::Sprite* sprite = o->getObsSprite();
        if (!sprite) continue;
        sprite->setVisible(true);
        // The autorun's markers, never seen in play: faint, in the colours of the route's
        // taps (jump) and holds (roll); the one that ends a roll grey.
        const int type = o->getObstacleType();
        if (obstacletype::isMarker(type)) {
            sprite->setOpacity(170);
            const eng::Color4B c = type == obstacletype::kJumpMarker ? kTapColour
                                   : type == obstacletype::kRollMarker ? kHoldColour
                                                                       : kRulerColour;
            sprite->setColor(eng::Color3B{c.r, c.g, c.b});
        }
    }
    if (Player* runner = layer.getPlayerObject()) {
        for (eng::Node* n : {static_cast<eng::Node*>(runner->getPlayerSprite()),
                             static_cast<eng::Node*>(runner->getRollSprite()), static_cast<eng::Node*>(runner->getDust())})
            if (n) n->setVisible(false);
    }
}

// Grid units to the design points in which the unscaled layer's children are placed.
eng::Point points(eng::Point grid) { return {grid.x * xOff, grid.y * yOff}; }

void addLabel(eng::Node& into, const std::string& text, eng::Point at, float size) {
    addText(into, text, "LithosPro-Regular.ttf", size, at, eng::Vec2(0.0f, 0.0f), kRulerColour);
}

// The ruler, the title, the blades' paths and the route, in the unscaled layer's points so
// they move with it.
// `paths`: the moving blades' paths (grid units).
eng::RefPtr<eng::Layer> makeOverlay(const Extent& e, const Route& route, int level, const std::string& levelFile,
                                    const std::vector<std::pair<eng::Point, eng::Point>>& paths) {
    auto overlay = eng::Layer::create();
    // Faint guides across the whole height, numbered along the top.
    const float top = e.y1 - 55.0f;
    // Starts at the first multiple of the step inside the picture: with x0 at -60 and x1 at 1540
    // the marks are 0, 500, 1000 and 1500.
    for (float x = std::ceil(e.x0 / kRulerStep) * kRulerStep; x <= e.x1; x += kRulerStep) {
        addStroke(*overlay, points({x, 0.0f}), points({x, top}), 2.0f, kGuideColour);
        addLabel(*overlay, "x " + std::to_string(int(x)), points({x, top}) + eng::Point(6.0f, -4.0f), 24.0f);
    }
    std::string title = levelFile.empty() ? "LevelData" + std::to_string(level) + ".xml"
                                          : fs::path(levelFile).filename().string();
    if (!route.found)
        title += levelFile.empty() ? ": no stored route (replays/level" + std::to_string(level) + ".txt)"
                                   : ": no route beside it (" + fs::path(levelFile).replace_extension(".txt").filename().string() + ")";
    else if (route.finished) title += ": the stored route reaches the finish after " + std::to_string(route.end) + " frames";
    else title += ": the stored route does not reach the finish (it ends at frame " + std::to_string(route.end) + ")";
    addLabel(*overlay, title, points({e.x0 + 10.0f, e.y1 - 30.0f}), 30.0f);
    for (const auto& [from, to] : paths) addStroke(*overlay, points(from), points(to), 4.0f, kPathColour);

    // Presses: which frames a hold of the right part covers, where taps begin.
    std::vector<std::pair<long, long>> holds;
    std::vector<long> taps;
    // The frame of the latest press for each pointer id, so that a release can be paired with it.
    // A tap is judged by where the press lands, a hold by where the release happens; a press
    // without a release gives no hold, and the strip between the two limits counts as neither.
    std::map<uint32_t, long> down;
    for (const ScriptEvent& ev : route.events) {
        if (ev.kind == ScriptEvent::Kind::Down) {
            down[ev.id] = ev.frame;
            if (ev.x <= 230.0f * mXOffsetFactor) taps.push_back(ev.frame);
        } else if (ev.kind == ScriptEvent::Kind::Up && down.count(ev.id) && ev.x > 240.0f * mXOffsetFactor) {
            holds.emplace_back(down[ev.id], ev.frame);
        }
    }
    // The release frame itself is outside the hold: pressed at 100 and released at 130 covers
    // frames 100 to 129.
    auto held = [&](long f) {
        return std::any_of(holds.begin(), holds.end(), [f](auto h) { return f >= h.first && f < h.second; });
    };
    auto middle = [](eng::Point feet) { return points({feet.x, feet.y + kBodyAboveFeet}); };
    // Points into route.at, whose entries stay where they are while the overlay is built.
    const eng::Point* last = nullptr;
    long lastFrame = 0;
    for (const auto& [frame, feet] : route.at) {
        // One stroke for at least three frames keeps the number of nodes down, and the last frame
        // is taken whatever the gap: positions noted from 0 to 100 give points at 0, 3, 6 and so
        // on to 99, then 100. A stroke's colour is decided by its later frame.
        if (last && (frame - lastFrame >= 3 || frame == route.end)) {
            const bool hold = held(frame);
            addStroke(*overlay, middle(*last), middle(feet), hold ? 9.0f : 5.0f, hold ? kHoldColour : kRouteColour);
            last = &feet;
            lastFrame = frame;
        } else if (!last) {
            last = &feet;
            lastFrame = frame;
        }
    }
    for (long f : taps) {
        auto it = route.at.find(f);
        // Script events may lie beyond the frame at which the run ended, or fall where no runner
        // was noted; such taps have no place to be drawn.
        if (it == route.at.end()) continue;
        const eng::Point c = middle(it->second);
        addBox(*overlay, c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f, kTapColour)->setRotation(45.0f); // a diamond
    }
    return overlay;
}

// Draws the level tile by tile into one picture at 1 / kShrink size and writes it.
bool drawPicture(eng::Platform& platform, const Options& o, const Route& route, std::string& error) {
    GameScene* scene = runningGameScene();
    GameLayer* layer = scene ? scene->getGameLayer() : nullptr;
    eng::Layer* unscaled = scene ? scene->getUnscaledLayer() : nullptr;
    if (!layer || !unscaled) {
        error = "the level did not open";
        return false;
    }
    const Extent e = measure(*layer);
    showEverything(*layer);
    std::vector<std::pair<eng::Point, eng::Point>> paths;
    for (const auto& ob : layer->getObstacleManager()->getObstacleArray())
        if (ob->getObstacleType() == obstacletype::kBlade) paths.emplace_back(ob->getObsPosition(), ob->getPathEnd());
    auto overlay = makeOverlay(e, route, o.previewLevel, o.levelFile, paths);
    unscaled->addChild(overlay.get(), kOverlayZ);
    // Visited separately from the unscaled layer, so the view offset does not move it and it lies
    // behind each tile alike.
    auto sky = eng::LayerColor::create(kSky);

    const int width = int(std::ceil((e.x1 - e.x0) * xOff));
    const int height = int(std::ceil(e.y1 * yOff));
    // Rounded down, so an odd last column or row is dropped instead of being averaged from too few
    // points: a width of 2501 gives 1250 pixels, and column 2500 is skipped by the break below.
    const int outW = width / kShrink, outH = height / kShrink;
    // Sums need more than 8 bits: four points of 255 add up to 1020 before the division.
    std::vector<uint32_t> sum(size_t(outW) * size_t(outH) * 4, 0);
    std::vector<uint8_t> frame;
    for (int top = 0; top < height; top += kTileHeight) {
        for (int left = 0; left < width; left += kTileWidth) {
            // The tile whose top-left corner is (left, top) of the picture.
            const float bottom = float(height - top - kTileHeight);
            // The picture counts rows from the top, the view from the bottom. At a height of 880
            // the first row of tiles has its lower edge at 112 and the second at -656; of the
            // second, only the top 112 rows are inside the picture and get copied.
            unscaled->setViewOffset(eng::Vec2(e.x0 * xOff + float(left), bottom));
            platform.beginFrame();
            sky->visit(*platform.renderer(), eng::AffineTransform(), 255);
            unscaled->visit(*platform.renderer(), eng::AffineTransform(), 255);
            platform.endFrame();
            int fw = 0, fh = 0;
            if (!platform.readFrame(frame, fw, fh, &error)) return false;
            for (int y = 0; y < fh && top + y < height; ++y) {
                const int oy = (top + y) / kShrink;
                if (oy >= outH) break;
                for (int x = 0; x < fw && left + x < width; ++x) {
                    const int ox = (left + x) / kShrink;
                    if (ox >= outW) break;
                    const uint8_t* px = &frame[(size_t(y) * size_t(fw) + size_t(x)) * 4];
                    uint32_t* out = &sum[(size_t(oy) * size_t(outW) + size_t(ox)) * 4];
                    for (int c = 0; c < 4; ++c) out[c] += px[c];
                }
            }
        }
    }
    std::vector<uint8_t> picture(sum.size());
    // Each channel becomes the mean of its 2 by 2 block: 200, 200, 100 and 100 give 150.
    for (size_t i = 0; i < sum.size(); ++i) picture[i] = uint8_t(sum[i] / (kShrink * kShrink));
    return platform.savePicture(o.previewFile, picture, outW, outH, &error);
}

} // namespace

int runPreview(const Options& options) {
    // Played to its end first, since runGame tears its run down before returning and the second
    // run needs the finished route for the overlay.
    const Route route = playRoute(options);
    Options o;
    o.headless = true;
    o.level = options.previewLevel;
    o.levelFile = options.levelFile;
    o.previewLevel = options.previewLevel;
    o.previewFile = options.previewFile;
    o.resources = options.resources;
    o.seed = 1;
    o.settings = {{"isFirstLaunch", "true"}};
    bool written = false;
    // Stays as the message if the run ends before the frame that draws.
    std::string error = "the level did not open";
    RunHooks hooks;
    hooks.memoryStore = true;
    hooks.pictures = true;
    // Frames 0 and 1 are played and the run stops before frame 2; the picture is made after the
    // update of frame 1.
    hooks.beforeFrame = [](long frame, std::vector<ScriptEvent>&) { return frame < 2; };
    hooks.afterFrame = [&](long frame, eng::Platform& platform) {
        if (frame == 1) written = drawPicture(platform, o, route, error);
    };
    // A run that failed returns its own status; a run that went well but left no picture is
    // reported below with status 1.
    if (const int status = runGame(o, &hooks)) return status;
    if (!written) {
        std::fprintf(stderr, "mirelock3: --preview %s: %s\n", options.previewFile.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

} // namespace desktop
