#include "platform/sdl/SdlPlatform.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "base/Log.h"
#include "base/OutputFile.h"
#include "director/Director.h"
#include "platform/sdl/SdlBackends.h"
#include "render/Letterbox.h"
#include "render/sdl/SdlRenderer.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace eng {

namespace {

// Off-screen frames are always drawn at the design size.
constexpr int kDesignWidth = 1024, kDesignHeight = 768;

// An SDL stream that writes into a byte vector: a PNG is encoded in memory and then
// written with every write and the close checked (SDL's file stream does not report a
// failed close, which is where a full disk shows). The stream state is the caller's and
// must outlive the SDL stream.
struct MemoryStream {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    static MemoryStream& of(SDL_RWops* rw) { return *static_cast<MemoryStream*>(rw->hidden.unknown.data1); }
};

SDL_RWops* memoryWriter(MemoryStream& stream) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = &stream;
    rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(MemoryStream::of(c).bytes.size()); };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        MemoryStream& m = MemoryStream::of(c);
        const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(m.at) : Sint64(m.bytes.size());
        if (base + offset < 0) return SDL_SetError("seek before the start");
        m.at = size_t(base + offset);
        return Sint64(m.at);
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* data, size_t size, size_t num) -> size_t {
        MemoryStream& m = MemoryStream::of(c);
        const size_t n = size * num;
        if (m.bytes.size() < m.at + n) m.bytes.resize(m.at + n);
        if (n) std::memcpy(m.bytes.data() + m.at, data, n);
        m.at += n;
        return num;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

// The GPU render driver: desktop GL, or in a browser WebGL (SDL's GLES2 driver).
#ifdef __EMSCRIPTEN__
constexpr const char* kGpuDriver = "opengles2";
#else
constexpr const char* kGpuDriver = "opengl";
#endif

int renderDriverIndex(const char* name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::string(info.name) == name) return i;
    }
    return -1;
}

// Whether a window placed at (x, y) would show at least a corner of its title bar on one
// of the displays now attached (a remembered place on a monitor since unplugged is not).
bool onSomeDisplay(int x, int y, int w, int h) {
    const SDL_Rect window{x, y, std::min(w, 64), std::min(h, 32)};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{}, overlap{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&window, &bounds, &overlap)) return true;
    }
    return false;
}

KeyCode mapKey(const SDL_Keysym& key) {
    if (key.scancode == SDL_SCANCODE_AC_BACK) return KeyCode::KEY_BACK;
    switch (key.sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return KeyCode::KEY_BACK;
    case SDLK_MENU:
    case SDLK_APPLICATION: return KeyCode::KEY_MENU;
    case SDLK_SPACE: return KeyCode::KEY_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::KEY_ENTER;
    case SDLK_TAB: return KeyCode::KEY_TAB;
    case SDLK_LEFT: return KeyCode::KEY_LEFT_ARROW;
    case SDLK_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
    case SDLK_UP: return KeyCode::KEY_UP_ARROW;
    case SDLK_DOWN: return KeyCode::KEY_DOWN_ARROW;
    case SDLK_F2: return KeyCode::KEY_F2;
    case SDLK_F3: return KeyCode::KEY_F3;
    case SDLK_F11: return KeyCode::KEY_F11;
    case SDLK_p: return KeyCode::KEY_P;
    case SDLK_y: return KeyCode::KEY_Y;
    case SDLK_n: return KeyCode::KEY_N;
    case SDLK_a: return KeyCode::KEY_A;
    default: return KeyCode::KEY_NONE;
    }
}

} // namespace

KeyCode gamepadKey(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::KEY_SPACE;         // jump; presses the focused button
    case SDL_CONTROLLER_BUTTON_B: return KeyCode::KEY_DOWN_ARROW;    // roll while held
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::KEY_P;         // pause and resume
    case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::KEY_BACK;
    case SDL_CONTROLLER_BUTTON_Y: return KeyCode::KEY_A;             // the autorun button
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::KEY_UP_ARROW;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::KEY_DOWN_ARROW;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::KEY_LEFT_ARROW;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
    default: return KeyCode::KEY_NONE;
    }
}

namespace {

double secondsNow() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

void sleepFor(double seconds) {
    // SDL_Delay may oversleep by a millisecond or so: sleep short, then yield to the tick.
    const double until = secondsNow() + seconds;
    if (seconds > 0.002) SDL_Delay(Uint32((seconds - 0.0015) * 1000.0));
    while (secondsNow() < until) SDL_Delay(0);
}

} // namespace

std::unique_ptr<Platform> createSdlPlatform() { return std::make_unique<SdlPlatform>(); }

SdlPlatform::SdlPlatform() = default;

SdlPlatform::~SdlPlatform() {
    // The director stops preparing scenes for the renderer; the renderer goes before its
    // window, the window before the video subsystem.
    if (Director::hasInstance() && Director::getInstance()->getRenderer() == m_renderer.get())
        Director::getInstance()->setRenderer(nullptr);
    m_renderer.reset();
    m_surface.reset();
    m_window.reset();
    m_pads.clear();
#ifdef __EMSCRIPTEN__
    if (m_watchingVisibility) emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
#endif
    if (m_padsInit) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Renderer* SdlPlatform::renderer() {
    if (m_renderer) return m_renderer.get();
    return &m_nullRenderer;
}

std::string SdlPlatform::renderDriver() const { return m_renderer ? m_renderer->driverName() : std::string(); }

// ---------------------------------------------------------------- start-up

bool SdlPlatform::init(const PlatformConfig& config, std::string* error) {
    m_config = config;
    // SDL batches render commands only when asked to once a driver has been chosen.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // The software renderer draws into the window's own surface. Left to itself SDL would
    // make that surface a GL texture, and to decide so it loads the GL stack (libGL, the
    // Mesa drivers: some 90 MB resident) even though nothing is drawn with GL.
    if (m_config.softwareRender) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    else SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    // Signals are the program's to handle (it ends a run at the end of a frame, in every
    // mode alike): SDL would turn SIGINT and SIGTERM into a quit event, windowed only.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    const char* envDriver = std::getenv("SDL_VIDEODRIVER");
    std::vector<std::string> videoDrivers{""}; // "": SDL's own choice (and SDL_VIDEODRIVER)
    if (m_config.headless && !(envDriver && *envDriver)) videoDrivers = {"offscreen", "dummy"};

    std::string why;
    for (const auto& driver : videoDrivers) {
        if (!driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (!driver.empty()) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!ok) {
            why += (driver.empty() ? std::string("video") : driver) + ": " + SDL_GetError() + "; ";
            continue;
        }
        m_videoInit = true;
        m_videoDriver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : driver;
        // With no display SDL falls back to a driver that shows nothing; a window asked
        // for must not run invisibly (the environment may still choose one on purpose).
        const bool invisible = m_videoDriver == "offscreen" || m_videoDriver == "dummy";
        if (!m_config.headless && invisible && !(envDriver && *envDriver)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            m_videoInit = false;
            if (error) *error = "no display found (DISPLAY and WAYLAND_DISPLAY lead to none)";
            return false;
        }
        if (createWindow(&why) && createRenderer(&why)) {
            openGamepads();
            watchPageVisibility();
            rendererReady();
            return true;
        }
        m_renderer.reset();
        m_window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_videoInit = false;
    }

    if (m_config.headless) {
        // Last resort off-screen: no video driver at all, a software renderer drawing
        // into a surface. Events still work (the launcher polls them).
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
            m_videoInit = false;
            m_surface.reset(SDL_CreateRGBSurfaceWithFormat(0, kDesignWidth, kDesignHeight, 32, SDL_PIXELFORMAT_ARGB8888));
            SDL_Renderer* r = m_surface ? SDL_CreateSoftwareRenderer(m_surface.get()) : nullptr;
            if (r) {
                m_renderer = std::make_unique<SdlRenderer>(sdl::RendererPtr(r));
                std::string frameError;
                if (m_renderer->setFrameSize(kDesignWidth, kDesignHeight, &frameError)) {
                    m_videoDriver = "surface";
                    Log::write("video: no off-screen video driver (" + why + "); drawing into a plain surface");
                    rendererReady();
                    return true;
                }
                why += frameError;
                m_renderer.reset();
            } else {
                why += std::string("surface: ") + SDL_GetError();
            }
            m_surface.reset();
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
        }
    }
    if (error) *error = "cannot start SDL video: " + why;
    return false;
}

bool SdlPlatform::createWindow(std::string* why) {
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (m_config.headless) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        flags |= SDL_WINDOW_SHOWN;
        if (m_config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifdef __EMSCRIPTEN__
        // The page's canvas has the screen's own pixels (a phone's device pixel ratio),
        // while sizes and positions stay in CSS points.
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    }
    const int w = m_config.windowWidth > 0 ? m_config.windowWidth : kDesignWidth;
    const int h = m_config.windowHeight > 0 ? m_config.windowHeight : kDesignHeight;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (m_config.windowPlaced && !m_config.headless && onSomeDisplay(m_config.windowX, m_config.windowY, w, h)) {
        x = m_config.windowX;
        y = m_config.windowY;
    }
    m_window.reset(SDL_CreateWindow(m_config.title.c_str(), x, y, w, h, flags));
    if (!m_window) {
        *why += m_videoDriver + " window: " + SDL_GetError() + "; ";
        return false;
    }
    if (!m_config.headless && !m_config.icon.empty()) {
        // SDL copies the pixels: the surface is freed once the icon is set.
        if (sdl::SurfacePtr icon{IMG_Load(m_config.icon.c_str())})
            SDL_SetWindowIcon(m_window.get(), icon.get());
        else
            Log::write("video: window icon " + m_config.icon + ": " + IMG_GetError());
    }
    m_fullscreen = !m_config.headless && m_config.fullscreen;
    m_windowedWidth = w; // what leaving full screen returns to
    m_windowedHeight = h;
    // Out of full screen the window goes where it was asked to (centred, unless placed).
    SDL_GetWindowPosition(m_window.get(), &m_windowedX, &m_windowedY);
    if (m_fullscreen) {
        m_windowedX = x;
        m_windowedY = y;
    }
    return true;
}

bool SdlPlatform::createRenderer(std::string* why) {
    std::vector<const char*> drivers{kGpuDriver, "software"};
    if (m_config.softwareRender) drivers = {"software"};
    std::string glFailure;
    // Vsync only where a window shows the frames; a driver that cannot wait for the
    // refresh gets the renderer without it (frames are paced by the clock either way).
    const Uint32 vsync = m_config.vsync && !m_config.headless ? SDL_RENDERER_PRESENTVSYNC : 0;
    for (const char* name : drivers) {
        const int index = renderDriverIndex(name);
        SDL_Renderer* r = nullptr;
        if (index >= 0) r = SDL_CreateRenderer(m_window.get(), index, SDL_RENDERER_TARGETTEXTURE | vsync);
        if (!r && index >= 0 && vsync) r = SDL_CreateRenderer(m_window.get(), index, SDL_RENDERER_TARGETTEXTURE);
        if (!r) {
            const std::string reason = index < 0 ? "not in this SDL" : SDL_GetError();
            if (std::string(name) == kGpuDriver) glFailure = reason;
            *why += m_videoDriver + " " + name + ": " + reason + "; ";
            continue;
        }
        if (vsync) {
            SDL_RendererInfo info{};
            m_vsync = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
            if (!m_vsync) Log::debug(std::string("video: the ") + name + " renderer cannot wait for the refresh (no vsync)");
        }
        m_renderer = std::make_unique<SdlRenderer>(sdl::RendererPtr(r));
        if (!updateFrameSize()) {
            *why += std::string(name) + ": no frame target; ";
            m_renderer.reset();
            continue;
        }
        // The dummy video driver has no GL by design (sanitizer runs); say so elsewhere.
        if (!glFailure.empty() && m_videoDriver != "dummy")
            Log::write(std::string("video: ") + kGpuDriver + " renderer unavailable (" + glFailure +
                       "); using the software renderer");
        return true;
    }
    return false;
}

bool SdlPlatform::updateFrameSize() {
    if (!m_renderer) return false;
    int w = kDesignWidth, h = kDesignHeight;
    if (!m_config.headless && !m_renderer->windowPixelSize(w, h)) return true; // minimised: keep the old target
    // The picture keeps the design's shape in any window: a target of that shape, copied
    // into the middle of the window between black bars. This holds whatever resolution
    // policy the game names (it asks for exact fit, a phone's whole screen): stretched
    // over a desktop window of another shape every circle would turn into an ellipse.
    const Viewport v = letterbox(w, h, Size(kDesignWidth, kDesignHeight));
    std::string error;
    if (!m_renderer->setFrameSize(v.w, v.h, &error)) {
        Log::write("video: " + error);
        return false;
    }
    m_renderer->setPresentArea(SDL_Rect{v.x, v.y, v.w, v.h});
    return true;
}

// ---------------------------------------------------------------- frames

void SdlPlatform::handRendererToDirector() {
    if (m_renderer) Director::getInstance()->setRenderer(m_renderer.get());
}

void SdlPlatform::rendererReady() {
    if (!m_renderer) return;
    m_renderer->warmUp();
    handRendererToDirector();
}

void SdlPlatform::beginFrame() {
    // A director made anew (after a purge) gets the renderer back.
    if (m_renderer && Director::getInstance()->getRenderer() != m_renderer.get()) handRendererToDirector();
    if (m_renderer) m_renderer->beginFrame();
}

void SdlPlatform::endFrame() {
    if (m_renderer) m_renderer->endFrame(!m_config.headless && m_window);
}

float SdlPlatform::waitForNextFrame(double interval) {
    if (m_config.headless) return float(interval);
    const double wait = m_pacer.waitTime(secondsNow());
    if (wait > 0) sleepFor(wait);
    return m_pacer.startFrame(secondsNow(), interval);
}

bool SdlPlatform::readFrame(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) {
    if (!m_renderer) {
        if (error) *error = "the platform has no renderer";
        return false;
    }
    return m_renderer->readFrame(rgba, width, height, error);
}

bool SdlPlatform::saveScreenshot(const std::string& path, std::string* error) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readFrame(rgba, w, h, error)) return false;
    return savePng(rgba, w, h, path, error);
}

bool SdlPlatform::saveWindowScreenshot(const std::string& path, std::string* error) {
    if (!m_renderer || !m_window || m_config.headless) {
        if (error) *error = "there is no window (headless runs draw off-screen only)";
        return false;
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!m_renderer->readWindow(rgba, w, h, error)) return false;
    return savePng(rgba, w, h, path, error);
}

bool SdlPlatform::savePng(std::vector<uint8_t>& rgba, int w, int h, const std::string& path, std::string* error) {
    sdl::SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    MemoryStream png;
    SDL_RWops* out = memoryWriter(png);
    if (!out || IMG_SavePNG_RW(surface.get(), out, 1) != 0) {
        if (error) *error = IMG_GetError();
        return false;
    }
    std::string why;
    if (!OutputFile::writeWhole(path, std::string_view(reinterpret_cast<const char*>(png.bytes.data()), png.bytes.size()), &why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- input

void SdlPlatform::watchPageVisibility() {
#ifdef __EMSCRIPTEN__
    // A hidden tab plays no frames, so the browser's own events would reach the game only
    // when the tab is back: the hide is acted on at once instead.
    if (m_config.headless) return;
    auto changed = [](int, const EmscriptenVisibilityChangeEvent* e, void* self) -> EM_BOOL {
        static_cast<SdlPlatform*>(self)->pageVisibilityChanged(e->hidden != 0);
        return EM_FALSE;
    };
    m_watchingVisibility = emscripten_set_visibilitychange_callback(this, EM_FALSE, changed) == EMSCRIPTEN_RESULT_SUCCESS;
#endif
}

void SdlPlatform::pageVisibilityChanged(bool hidden) {
    // Hidden: the desktop's focus loss (the pause screen) and then the background (the
    // settings put on disk), as a phone may end a hidden page without notice. Shown again:
    // the foreground, when SDL's own "shown" event comes with the next frame.
    if (!hidden || m_background || !Director::hasInstance()) return;
    Director& director = *Director::getInstance();
    cancelTouches(director);
    if (m_callbacks.onFocusLost) m_callbacks.onFocusLost();
    m_background = true;
    if (m_callbacks.onEnterBackground) m_callbacks.onEnterBackground();
}

void SdlPlatform::openGamepads() {
    // A window's game only: headless runs take their input from scripts.
    if (m_config.headless || m_padsInit) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::write(std::string("input: no gamepad support (") + SDL_GetError() + "); keyboard and mouse only");
        return;
    }
    m_padsInit = true;
    loadGamepadMappings();
    // Pads present now arrive as SDL_CONTROLLERDEVICEADDED events too; opening is idempotent.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openGamepad(i);
}

void SdlPlatform::loadGamepadMappings() {
    for (const auto& file : m_config.gamepadMappingFiles) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        if (SDL_GameControllerAddMappingsFromFile(file.c_str()) < 0)
            Log::write("input: gamepad mappings " + file + ": " + SDL_GetError());
    }
    // SDL read SDL_GAMECONTROLLERCONFIG when the subsystem started, before the files: read
    // again, a mapping the player gave there wins over a file's for the same pad.
    if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG"); env && *env) {
        std::istringstream lines(env);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] != '#' && SDL_GameControllerAddMapping(line.c_str()) < 0)
                Log::write("input: SDL_GAMECONTROLLERCONFIG: " + std::string(SDL_GetError()));
    }
}

void SdlPlatform::padKey(SDL_JoystickID pad, KeyCode key, bool down, Director& director) {
    auto& held = m_padHeld[pad];
    if (down) {
        held.push_back(key);
    } else {
        const auto it = std::find(held.begin(), held.end(), key);
        if (it == held.end()) return; // released already (the pad went, a stick let go)
        held.erase(it);
    }
    director.queueInput({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, 0, Vec2::ZERO, key});
}

void SdlPlatform::padStick(SDL_JoystickID pad, int axis, int value, Director& director) {
    // Past half-way the stick is pushed; back under a quarter it is let go, so that a
    // stick resting near the edge does not chatter.
    constexpr int kPush = 16384, kLetGo = 8192;
    int& direction = axis == SDL_CONTROLLER_AXIS_LEFTX ? m_sticks[pad].x : m_sticks[pad].y;
    int now = direction;
    if (value >= kPush) now = 1;
    else if (value <= -kPush) now = -1;
    else if (value > -kLetGo && value < kLetGo) now = 0;
    if (now == direction) return;
    // SDL's y axis points down: -1 is up.
    auto keyOf = [axis](int d) {
        if (axis == SDL_CONTROLLER_AXIS_LEFTX) return d < 0 ? KeyCode::KEY_LEFT_ARROW : KeyCode::KEY_RIGHT_ARROW;
        return d < 0 ? KeyCode::KEY_UP_ARROW : KeyCode::KEY_DOWN_ARROW;
    };
    if (direction != 0) padKey(pad, keyOf(direction), false, director);
    direction = now;
    if (now != 0) padKey(pad, keyOf(now), true, director);
}

void SdlPlatform::padRemoved(SDL_JoystickID pad, Director& director) {
    const bool wasOpen = m_pads.erase(pad) > 0;
    // What the pad held is let go, as its buttons can no longer say so.
    const std::vector<KeyCode> held = std::move(m_padHeld[pad]);
    m_padHeld.erase(pad);
    m_sticks.erase(pad);
    for (KeyCode key : held) director.queueInput({InputEvent::Type::KeyUp, 0, Vec2::ZERO, key});
    // A pad pulled out (or out of battery) mid-level pauses the game, as losing the window's
    // focus does: the player cannot steer any more.
    if (wasOpen && m_callbacks.onFocusLost) m_callbacks.onFocusLost();
}

bool SdlPlatform::windowGeometry(WindowGeometry& out) const {
    if (!m_window || m_config.headless) return false;
    out.fullscreen = m_fullscreen;
    if (m_fullscreen) {
        out.width = m_windowedWidth;
        out.height = m_windowedHeight;
        out.x = m_windowedX;
        out.y = m_windowedY;
    } else {
        SDL_GetWindowSize(m_window.get(), &out.width, &out.height);
        SDL_GetWindowPosition(m_window.get(), &out.x, &out.y);
    }
    return true;
}

void SdlPlatform::openGamepad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || m_pads.count(id)) return;
    sdl::GameControllerPtr pad(SDL_GameControllerOpen(deviceIndex));
    if (!pad) {
        Log::write(std::string("input: gamepad ") + std::to_string(deviceIndex) + ": " + SDL_GetError());
        return;
    }
    m_pads[id] = std::move(pad);
}

void SdlPlatform::setFullscreen(bool on) {
    if (!m_window || m_config.headless || on == m_fullscreen) return;
    if (on) {
        SDL_GetWindowSize(m_window.get(), &m_windowedWidth, &m_windowedHeight);
        SDL_GetWindowPosition(m_window.get(), &m_windowedX, &m_windowedY);
    }
    if (SDL_SetWindowFullscreen(m_window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::write(std::string("video: cannot switch fullscreen: ") + SDL_GetError());
        return;
    }
    m_fullscreen = on;
    // Without a window manager SDL leaves the window at the screen's size: back to the
    // size it had, so any number of switches ends where it began.
    if (!on && m_windowedWidth > 0 && m_windowedHeight > 0) {
        SDL_SetWindowSize(m_window.get(), m_windowedWidth, m_windowedHeight);
        SDL_SetWindowPosition(m_window.get(), m_windowedX, m_windowedY);
    }
    updateFrameSize();
}

Vec2 SdlPlatform::windowToDesign(float x, float y, Size design) const {
    int w = kDesignWidth, h = kDesignHeight;
    if (m_window) SDL_GetWindowSize(m_window.get(), &w, &h);
    // Mouse positions are in window points; the letterbox is the same in any unit.
    return outputToDesign(Vec2(x, y), letterbox(w, h, design), design);
}

int SdlPlatform::touchIdFor(SDL_FingerID finger, bool create) {
    if (auto it = m_fingers.find(finger); it != m_fingers.end()) return it->second;
    if (!create) return 0;
    // Touch 1 is the mouse; fingers take the lowest free id from 2.
    std::set<int> used;
    for (const auto& [f, id] : m_fingers) used.insert(id);
    int id = 2;
    while (used.count(id)) ++id;
    m_fingers[finger] = id;
    return id;
}

void SdlPlatform::cancelTouches(Director& director) {
    if (m_mouseDown) {
        director.queueInput({InputEvent::Type::TouchCancel, 1, m_mouseLast, KeyCode::KEY_NONE});
        m_mouseDown = false;
    }
    // Where a finger was last is not kept; a cancel only needs the id.
    for (const auto& [finger, id] : m_fingers)
        director.queueInput({InputEvent::Type::TouchCancel, id, Vec2::ZERO, KeyCode::KEY_NONE});
    m_fingers.clear();
}

void SdlPlatform::pollEvents(Director& director) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event, director);
}

void SdlPlatform::handleEvent(const SDL_Event& e, Director& director) {
    auto queue = [&director](InputEvent::Type type, int id, Vec2 p, KeyCode key = KeyCode::KEY_NONE) {
        director.queueInput(InputEvent{type, id, p, key});
    };
    auto toBackground = [&] {
        if (m_background) return;
        m_background = true;
        cancelTouches(director);
        if (m_callbacks.onEnterBackground) m_callbacks.onEnterBackground();
    };
    auto toForeground = [&] {
        if (!m_background) return;
        m_background = false;
        if (m_callbacks.onEnterForeground) m_callbacks.onEnterForeground();
    };
    switch (e.type) {
    case SDL_QUIT:
        if (m_callbacks.onQuit) m_callbacks.onQuit();
        break;
    case SDL_APP_WILLENTERBACKGROUND: toBackground(); break;
    case SDL_APP_DIDENTERFOREGROUND: toForeground(); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: toBackground(); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: toForeground(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: updateFrameSize(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            cancelTouches(director); // a button held while the focus went is never released
            if (m_callbacks.onFocusLost) m_callbacks.onFocusLost();
            break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events SDL makes up from touches arrive again as finger events.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m_mouseDown) break;
        m_mouseDown = true;
        m_mouseLast = windowToDesign(float(e.button.x), float(e.button.y), director.getWinSize());
        queue(InputEvent::Type::TouchDown, 1, m_mouseLast);
        break;
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
        const Vec2 p = windowToDesign(float(e.motion.x), float(e.motion.y), director.getWinSize());
        if (p == m_mouseLast) break;
        m_mouseLast = p;
        queue(InputEvent::Type::TouchMove, 1, p);
        break;
    }
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
        m_mouseDown = false;
        m_mouseLast = windowToDesign(float(e.button.x), float(e.button.y), director.getWinSize());
        queue(InputEvent::Type::TouchUp, 1, m_mouseLast);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break; // made up from the mouse
        // Finger positions are fractions of the window, top-left origin.
        int w = kDesignWidth, h = kDesignHeight;
        if (m_window) SDL_GetWindowSize(m_window.get(), &w, &h);
        const Vec2 p = windowToDesign(e.tfinger.x * float(w), e.tfinger.y * float(h), director.getWinSize());
        if (e.type == SDL_FINGERDOWN) {
            if (m_fingers.count(e.tfinger.fingerId)) break;
            queue(InputEvent::Type::TouchDown, touchIdFor(e.tfinger.fingerId, true), p);
        } else if (const int id = touchIdFor(e.tfinger.fingerId, false); id != 0) {
            if (e.type == SDL_FINGERMOTION) {
                queue(InputEvent::Type::TouchMove, id, p);
            } else {
                queue(InputEvent::Type::TouchUp, id, p);
                m_fingers.erase(e.tfinger.fingerId);
            }
        }
        break;
    }
    case SDL_KEYDOWN: {
        if (e.key.repeat) break;
        const KeyCode key = mapKey(e.key.keysym);
        if (key == KeyCode::KEY_F11) setFullscreen(!m_fullscreen);
        if (key == KeyCode::KEY_F3 && m_callbacks.onToggleDebugDraw) m_callbacks.onToggleDebugDraw();
        if (key != KeyCode::KEY_NONE) queue(InputEvent::Type::KeyDown, 0, Vec2::ZERO, key);
        break;
    }
    case SDL_KEYUP: {
        const KeyCode key = mapKey(e.key.keysym);
        if (key != KeyCode::KEY_NONE) queue(InputEvent::Type::KeyUp, 0, Vec2::ZERO, key);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (m_padsInit) openGamepad(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED: padRemoved(e.cdevice.which, director); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        // A gamepad's buttons are the keys they stand for, so they play and work the
        // menus exactly as those keys do.
        const KeyCode key = gamepadKey(e.cbutton.button);
        if (key == KeyCode::KEY_NONE) break;
        padKey(e.cbutton.which, key, e.type == SDL_CONTROLLERBUTTONDOWN, director);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        // The left stick is a second D-pad.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            padStick(e.caxis.which, e.caxis.axis, e.caxis.value, director);
        break;
    default: break;
    }
}

} // namespace eng
