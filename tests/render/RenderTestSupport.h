#pragma once
// Helpers for the off-screen render tests: an SDL platform on a chosen backend, test
// images written as PNG files, and frames read back for sampling.
//
// Backend::Gl uses SDL's "offscreen" video driver (EGL + Mesa GL); Backend::Software
// the "dummy" video driver and SDL's software renderer (what sanitizer runs use).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/Types.h"
#include "director/Director.h"
#include "platform/sdl/SdlPlatform.h"
#include "render/sdl/SdlHandles.h"
#include "render/sdl/SdlRenderer.h"

namespace rt {

enum class Backend { Gl, Software };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Gl ? "Gl" : "Software";
}

// Starts a headless SDL platform drawing with `backend`. Null with the reason in `why`
// when that backend cannot run here (the caller skips).
inline std::unique_ptr<eng::SdlPlatform> startOffscreen(Backend backend, std::string* why,
                                                        int windowWidth = 1024, int windowHeight = 768) {
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer reports allocations inside Mesa's EGL that it frees only at unload;
    // sanitizer runs cover the software renderer.
    if (backend == Backend::Gl) {
        *why = "GL off-screen is not run under AddressSanitizer (leaks inside Mesa's EGL)";
        return nullptr;
    }
#endif
    // The test main sets SDL_VIDEODRIVER=dummy unless set; GL needs "offscreen".
    setenv("SDL_VIDEODRIVER", backend == Backend::Gl ? "offscreen" : "dummy", 1);
    eng::PlatformConfig config;
    config.headless = true;
    config.softwareRender = backend == Backend::Software;
    config.windowWidth = windowWidth;
    config.windowHeight = windowHeight;
    auto platform = std::make_unique<eng::SdlPlatform>();
    std::string error;
    if (!platform->init(config, &error)) {
        *why = "SDL platform did not start: " + error;
        return nullptr;
    }
    const std::string driver = platform->renderDriver();
    if (backend == Backend::Gl && driver != "opengl") {
        *why = "no OpenGL off-screen here (got " + driver + ")";
        return nullptr;
    }
    if (backend == Backend::Software && driver != "software") {
        *why = "expected the software renderer, got " + driver;
        return nullptr;
    }
    return platform;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline bool near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A frame read back at the design size (1024 x 768), sampled in design points.
struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    // The pixel that covers design point p (origin bottom-left, y up).
    Rgb at(eng::Vec2 p) const {
        const int x = int(p.x), y = int(float(height) - p.y);
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Pixels (in the design rectangle) for which `pred` holds.
    int count(const eng::Rect& area, const std::function<bool(const Rgb&)>& pred) const {
        int n = 0;
        for (int y = int(area.getMinY()); y < int(area.getMaxY()); ++y)
            for (int x = int(area.getMinX()); x < int(area.getMaxX()); ++x) {
                const Rgb c = at(eng::Vec2(float(x) + 0.5f, float(y) + 0.5f));
                if (c.r >= 0 && pred(c)) ++n;
            }
        return n;
    }
};

// Runs one director frame (so a new scene is entered) and draws it.
inline Frame drawFrame(eng::SdlPlatform& platform, float dt = 1.0f / 60.0f) {
    auto* director = eng::Director::getInstance();
    platform.pollEvents(*director);
    director->mainLoop(dt);
    platform.beginFrame();
    director->drawScene(*platform.renderer());
    platform.endFrame();
    Frame f;
    std::string error;
    EXPECT_TRUE(platform.sdlRenderer()->readFrame(f.rgba, f.width, f.height, &error)) << error;
    return f;
}

// Writes a w x h PNG whose pixel (x, y) (y down, as in the file) is pixel(x, y).
inline void writePng(const std::string& path, int w, int h, const std::function<eng::Color4B(int, int)>& pixel) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    eng::sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(s) << SDL_GetError();
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            const eng::Color4B c = pixel(x, y);
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    ASSERT_EQ(IMG_SavePNG(s.get(), path.c_str()), 0) << IMG_GetError();
}

inline void writeSolidPng(const std::string& path, int w, int h, eng::Color4B c) {
    writePng(path, w, h, [c](int, int) { return c; });
}

} // namespace rt
