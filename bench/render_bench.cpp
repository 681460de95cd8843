// One frame of 1,000 rotated, scaled sprites on the 1024 x 768 design surface, drawn
// off-screen with SDL's opengl driver (Mesa) and with its software renderer. A frame
// is begin, draw the scene, end, and wait until the pixels are in the frame target.
#include <benchmark/benchmark.h>

#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/FileUtils.h"
#include "director/Director.h"
#include "platform/sdl/SdlPlatform.h"
#include "render/sdl/SdlHandles.h"
#include "render/sdl/SdlRenderer.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

namespace {

constexpr int kSprites = 1000;

// Draws a 48 x 48 image with an opaque border three pixels wide around a translucent gradient, so
// drawing it needs blending, and returns its directory for use as a search root.
std::string writeSpriteImage() {
    const std::string dir = std::filesystem::temp_directory_path() / "mirelock3-render-bench";
    std::filesystem::create_directories(dir);
    eng::sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 48, 48, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // Rows are stepped by pitch, not 48 * 4, because SDL may pad them.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            const bool edge = x < 3 || y < 3 || x > 44 || y > 44;
            // Inside the border x is at most 44, so the product peaks at 220 and fits a byte.
            p[0] = edge ? 255 : uint8_t(x * 5);
            p[1] = edge ? 255 : uint8_t(y * 5);
            p[2] = 160;
            p[3] = edge ? 255 : 200;
        }
    IMG_SavePNG(s.get(), (dir + "/bench_sprite.png").c_str());
    return dir;
}

void renderFrame(benchmark::State& state, bool software) {
    // SDL reads this when video starts, so it must precede platform.init; the 1 overwrites the
    // value left by the other benchmark in this process.
    setenv("SDL_VIDEODRIVER", software ? "dummy" : "offscreen", 1);
    eng::Director::purge();
    eng::FileUtils::getInstance().setSearchRoots({writeSpriteImage()});
    eng::PlatformConfig config;
    config.headless = true;
    config.softwareRender = software;
    eng::SdlPlatform platform;
    std::string error;
    if (!platform.init(config, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A fallback driver would otherwise be timed under the wrong benchmark's name.
    if (platform.renderDriver() != (software ? "software" : "opengl")) {
        state.SkipWithError(("wanted another driver, got " + platform.renderDriver()).c_str());
        return;
    }
    auto scene = eng::Scene::create();
    // A fixed scatter (no clock, no random()): the same frame every run.
    uint32_t lcg = 12345;
    auto next = [&lcg] {
        // Unsigned arithmetic wraps at 32 bits by definition. The top 24 bits over 2^24 give a
        // float from 0 up to but not including 1, with no rounding.
        lcg = lcg * 1664525u + 1013904223u;
        return float(lcg >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kSprites; ++i) {
        auto s = eng::Sprite::create("bench_sprite.png");
        s->setPosition(next() * 1024, next() * 768);
        s->setRotation(next() * 360);
        // Each axis scales from 0.5 to just under 2, so the 48-pixel image spans 24 to 96 units.
        s->setScale(0.5f + next() * 1.5f, 0.5f + next() * 1.5f);
        scene->addChild(s);
    }
    auto* director = eng::Director::getInstance();
    director->runWithScene(scene.get());
    // One untimed pass of the main loop comes first; the timed loop below only draws, with no
    // updates.
    director->mainLoop(1.0f / 60.0f);
    auto* renderer = platform.sdlRenderer();
    for (auto _ : state) {
        platform.beginFrame();
        director->drawScene(*renderer);
        platform.endFrame();
        // Waiting inside the loop charges each frame for its own rendering, not just for queuing
        // it.
        renderer->finish();
    }
    // kIsRate divides by the elapsed time: 100 iterations in 0.5 s report 200.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(platform.renderDriver());
    // Runs while the platform still exists; the local scene, declared after it, is also released
    // before it.
    eng::Director::purge();
}

void BM_Frame1000Sprites_Gl(benchmark::State& state) { renderFrame(state, false); }
void BM_Frame1000Sprites_Software(benchmark::State& state) { renderFrame(state, true); }

// Wall time counts work done outside the calling thread, which CPU time would miss.
BENCHMARK(BM_Frame1000Sprites_Gl)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame1000Sprites_Software)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
