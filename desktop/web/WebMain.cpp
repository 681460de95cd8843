// The launcher in a browser page: the settings folder kept in IndexedDB, then the game
// one frame per animation tick of the browser.
//
// Start-up: the folder's last saved copy is read from IndexedDB (asynchronously), then
// the run starts. From then on every change the store makes to its files is copied to
// IndexedDB within half a second, and at once when the page is hidden or closed (page.js).
// A browser that refuses the storage (a private window, no quota) leaves the folder in
// memory: the game runs with its progress kept for this visit and says so in one line.
#include <emscripten.h>

#include <memory>
#include <string>

#include "Launcher.h"
#include "Snapshot.h"
#include "base/Log.h"
#include "director/Director.h"
#include "platform/sdl/FramePacer.h"
#include "storage/SettingsStore.h"

namespace {

// Mounted by the page's script before main runs the game.
constexpr const char* kDataDir = "/data/mirelock3";
constexpr const char* kResources = "/Resources";
constexpr const char* kTouchResources = "/Resources/touch";

struct WebGame {
    std::unique_ptr<desktop::SteppedRun> run;
    eng::FramePacer pacer;
    bool ended = false;
};

WebGame& game() {
    static WebGame g;
    return g;
}

// One animation tick. The browser calls at the display's rate; the game plays a frame
// when its 1/60 s turn has come (a 120 Hz display runs every other tick), as a desktop
// window paces. Up to 0.4 of an interval early still counts, as ticks jitter: the turns
// stay on their grid, so early frames never add up to more than 60 a second, and a tick
// of a 120 Hz display (half an interval early) waits for the next.
void tick() {
    WebGame& g = game();
    if (g.ended || !g.run) return;
    const double now = emscripten_get_now() / 1000.0;
    const double interval = eng::Director::getInstance()->getAnimationInterval();
    if (g.pacer.waitTime(now) > 0.4 * interval) return;
    g.pacer.startFrame(now, interval);
    if (g.run->step()) return;
    g.ended = true;
    g.run->finish();
    g.run.reset(); // the store flushed and closed
    emscripten_cancel_main_loop();
    EM_ASM(Module.mirelockEnded && Module.mirelockEnded());
}

} // namespace

extern "C" {

// Called by the page once the settings folder is ready; `reason` is empty, or why the
// browser keeps no storage for the page. On a touch device (`touch` not 0) the pictures
// that say how to play come from the touch folder: they name taps, not keys and clicks.
// The page's address may ask, as the launcher's options do, for a seed (`seed` 0 or
// more; else the time of day), a level (1 to 24), the jungle run or the software renderer.
EMSCRIPTEN_KEEPALIVE void mirelock_web_start(const char* reason, int touch, double seed, int level, int jungle,
                                             int software) {
    WebGame& g = game();
    if (g.run) return;
    desktop::Options options;
    if (seed >= 0 && seed <= 4294967295.0) options.seed = unsigned(seed);
    if (level >= 1 && level <= 24) options.level = level;
    options.jungle = jungle != 0;
    options.software = software != 0;
    if (touch) options.resources.emplace_back(kTouchResources);
    options.resources.emplace_back(kResources);
    options.dataDir = kDataDir;
    g.run = std::make_unique<desktop::SteppedRun>(options);
    const int status = g.run->start();
    if (reason && *reason)
        eng::Log::write(std::string("settings: the browser keeps no storage for this page (") + reason +
                        "); progress is kept for this run only");
    if (status != 0) {
        g.run.reset();
        EM_ASM({ Module.mirelockEnded && Module.mirelockEnded($0); }, status);
        return;
    }
    // 0 frames a second: one call per animation tick (requestAnimationFrame).
    emscripten_set_main_loop(tick, 0, false);
    EM_ASM(Module.mirelockStarted());
}

// What the game shows and holds now, as the launcher's --dump writes it (for the page's
// tests and for a look from the browser's console). Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* mirelock_web_snapshot() {
    static std::string text;
    if (!game().run || !eng::Director::hasInstance()) return "null";
    const long frame = eng::Director::getInstance()->getCurrentFrame();
    text = desktop::makeSnapshot(frame, eng::UserDefault::getInstance())
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.c_str();
}

// A later copy to IndexedDB failed (the quota reached, the storage cleared under us).
EMSCRIPTEN_KEEPALIVE void mirelock_web_store_refused(const char* reason) {
    eng::Log::write(std::string("settings: the browser refused to keep the settings (") + (reason ? reason : "") +
                    "); changes are kept for this run only");
}
}

int main() {
    // The page's script mounts the folder, reads it back and calls mirelock_web_start.
    EM_ASM(Module.mirelockMountStore());
    return 0;
}
