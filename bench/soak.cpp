// The soak: a long endless run through the launcher, as a player who jumps, falls,
// continues, pauses, resumes and restarts over and over, to show that nothing grows
// without end. Built in the sanitizer tree by `make soak`, which runs it under
// AddressSanitizer and LeakSanitizer; any report fails it, and so does memory that grows
// by the limit or more after the warm-up: the live heap (what the program holds, as the
// sanitizer counts it) and the floor of resident memory (the lowest of the last ten
// readings, one per 1000 frames; single readings swing by a megabyte or two with the
// allocator's caches, a leak raises the floor).
//
//   soak [FRAMES [WARMUP_FRAMES]]      (defaults 100000 and 40000)
//
// The stages are the game's own 24 levels, chained in the order the seed draws. The run
// opens with a stored route through seven of them (bench/soak-route-seed2026.txt, written
// by `levelcheck --jungle --seed 2026 --stages 7 --script ...`), so stages are chained,
// built and torn down after the warm-up too; where the route ends the scripted player
// takes over.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define MIRELOCK_LIVE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRELOCK_LIVE_HEAP 1
#endif
#endif
#ifdef MIRELOCK_LIVE_HEAP
// The sanitizer runtime's count of bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "InputScript.h"
#include "Launcher.h"
#include "director/Director.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "scene/Menu.h"

namespace {

namespace fs = std::filesystem;

constexpr long kMaxGrowthBytes = 2L * 1024 * 1024;
constexpr long kRouteStages = 7; // chained by the stored route

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Bytes the program holds on the heap right now, when the sanitizer can say (-1 if not):
// unlike resident memory it does not move with the allocator's caches.
long liveHeapBytes() {
#ifdef MIRELOCK_LIVE_HEAP
    return long(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

eng::MenuItem* itemShowing(eng::Node* menu, const char* image) {
    if (!menu) return nullptr;
    for (const auto& child : menu->getChildren())
        if (child->describeImage() == image && child->isEffectivelyVisible()) return dynamic_cast<eng::MenuItem*>(child.get());
    return nullptr;
}

void tapAt(eng::Point p) {
    auto* d = eng::Director::getInstance();
    d->queueInput({eng::InputEvent::Type::TouchDown, 1, p});
    d->queueInput({eng::InputEvent::Type::TouchUp, 1, p});
}

void tap(eng::Node* node) {
    const eng::Rect box = node->getWorldBoundingBox();
    tapAt({box.getMidX(), box.getMidY()});
}

// What the player does, frame by frame.
struct SoakPlayer {
    long pauses = 0, resumes = 0, continues = 0, restarts = 0, jumps = 0;
    long pausedAt = -1, failedAt = -1000, failures = 0;
    float farthest = 0.0f, lastTrackEnd = 0.0f;
    long stages = 0;
    long routeEnd = 0; // the stored route plays up to here; the player keeps still till then

    void afterFrame(long frame) {
        auto* scene = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
        GameLayer* layer = scene ? scene->getGameLayer() : nullptr;
        if (!layer) return; // a transition or a menu: the launch shortcut opened the run
        eng::Menu* popup = layer->getPopupMenu();
        farthest = std::max(farthest, layer->getPlayerPos().x);
        if (layer->getTrackEnd() > lastTrackEnd) ++stages;
        lastTrackEnd = layer->getTrackEnd();
        if (frame <= routeEnd) return;
        if (popup && mifPopupExists) {
            // The failed popup: continue three times out of four, else start from the beginning.
            auto* cont = itemShowing(popup, "Continue_147.png");
            auto* again = itemShowing(popup, "147_Fromstart_normal.1.png");
            if (cont || again) {
                if (frame - failedAt < 30) return; // one answer per popup
                failedAt = frame;
                if (cont && (++failures % 4 != 0 || !again)) {
                    ++continues;
                    return tap(cont);
                }
                ++restarts;
                return tap(again);
            }
            // The pause screen: resume, or replay every third time.
            if (layer->getIsPaused() && frame - pausedAt > 45) {
                if (auto* replay = itemShowing(popup, "replay_normal.png"); replay && pauses % 3 == 0) {
                    ++restarts;
                    return tap(replay);
                }
                if (auto* play = itemShowing(popup, "play_normal.png")) {
                    ++resumes;
                    return tap(play);
                }
            }
            return;
        }
        if (frame % 1500 == 700 && layer->getPauseButton() && layer->getPauseButton()->isEffectivelyVisible()) {
            ++pauses;
            pausedAt = frame;
            return tap(layer->getPauseButton());
        }
        if (frame % 45 == 0) {
            ++jumps;
            tapAt({200.0f, 300.0f}); // the left part of the screen: jump
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 100000;
    // Past the stored route (29,630 frames) and its new stages: from here on the player
    // meets the same stretch, popups and restarts over and over, so memory should stay put.
    const long warmUp = argc > 2 ? std::atol(argv[2]) : 40000;

    const fs::path root = fs::temp_directory_path() / ("mirelock3-soak-" + std::to_string(getpid()));
    fs::create_directories(root);

    SoakPlayer player;
    long atWarmUp = 0, peakAfter = 0, heapAtWarmUp = 0, heapAtEnd = 0;
    std::vector<long> tail; // the last readings, one per 1000 frames
    desktop::Options o;
    o.headless = true;
    o.frames = frames;
    o.jungle = true;
    o.seed = 2026;
    o.dataDir = (root / "data").string();
    o.settings = {{"isFirstLaunch", "true"}, {"Life", "1000000"}};
    o.inputFile = MIRELOCK_SOAK_ROUTE;
    std::vector<desktop::ScriptEvent> route;
    std::string error;
    if (!desktop::loadInputScript(o.inputFile, route, error) || route.empty()) {
        std::printf("soak: no stored route to open the run with: %s\n", error.empty() ? o.inputFile.c_str() : error.c_str());
        return 1;
    }
    player.routeEnd = route.back().frame; // events come sorted by frame
    desktop::RunHooks hooks;
    hooks.afterFrame = [&](long frame, eng::Platform&) {
        player.afterFrame(frame);
        if (frame + 1 == warmUp) {
            atWarmUp = residentBytes();
            heapAtWarmUp = liveHeapBytes();
        }
        if (frame + 1 > warmUp && (frame + 1) % 1000 == 0) {
            const long now = residentBytes();
            peakAfter = std::max(peakAfter, now);
            tail.push_back(now);
            if (tail.size() > 10) tail.erase(tail.begin());
        }
        if (frame + 1 == frames) heapAtEnd = liveHeapBytes();
        if ((frame + 1) % 10000 == 0)
            std::printf("soak: frame %ld, resident memory %.2f MB, live heap %.2f MB\n", frame + 1,
                        double(residentBytes()) / 1048576.0, double(liveHeapBytes()) / 1048576.0);
    };
    const int status = desktop::runGame(o, &hooks);
    std::error_code ec;
    fs::remove_all(root, ec);

    const long floorAtEnd = tail.empty() ? atWarmUp : *std::min_element(tail.begin(), tail.end());
    const long growth = floorAtEnd - atWarmUp;
    const long heapGrowth = heapAtEnd - heapAtWarmUp;
    std::printf("soak: %ld frames (warm-up %ld): %ld jumps, %ld pauses, %ld resumes, %ld continues, %ld restarts, "
                "%ld stages chained, farthest x %.0f\n",
                frames, warmUp, player.jumps, player.pauses, player.resumes, player.continues, player.restarts,
                player.stages, double(player.farthest));
    const double mb = 1048576.0;
    std::printf("soak: resident memory %.2f MB after the warm-up, floor %.2f MB at the end (highest %.2f MB): "
                "growth %.2f MB (limit %.0f MB)\n",
                double(atWarmUp) / mb, double(floorAtEnd) / mb, double(peakAfter) / mb, double(growth) / mb,
                double(kMaxGrowthBytes) / mb);
    if (heapAtWarmUp >= 0)
        std::printf("soak: live heap %.2f MB after the warm-up, %.2f MB at the end: growth %.2f MB\n",
                    double(heapAtWarmUp) / mb, double(heapAtEnd) / mb, double(heapGrowth) / mb);
    if (status != 0) {
        std::printf("soak: the run ended with status %d\n", status);
        return 1;
    }
    if (player.continues == 0 || player.pauses == 0 || player.restarts == 0 || player.stages < kRouteStages) {
        std::printf("soak: the player never continued, paused or restarted: the script no longer fits the game\n");
        return 1;
    }
    return growth < kMaxGrowthBytes && heapGrowth < kMaxGrowthBytes ? 0 : 1;
}
