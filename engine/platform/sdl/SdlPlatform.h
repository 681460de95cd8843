#pragma once
// The SDL2 platform: a window (or an off-screen one when headless), the SDL renderer,
// device events turned into director input, frame pacing and screenshots. The sound
// device and the font metrics are backends of their own (audio/sdl, assets/sdl).
//
// Drivers: drawing prefers SDL's "opengl" render driver (Mesa's software GL needs no GPU)
// and falls back to "software" when GL cannot be created; config.softwareRender forces
// it. Headless, the video driver is "offscreen" (EGL + GL) unless the environment sets
// SDL_VIDEODRIVER, falling back to "dummy" (software), and last to a software renderer
// drawing into a plain surface. Either way frames are drawn into a 1024 x 768 target,
// so screenshots match what a 1024 x 768 window shows.
//
// Ownership: the platform owns the window, the renderer and its frame target.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/EventDispatcher.h"
#include "platform/Platform.h"
#include "platform/sdl/FramePacer.h"
#include "render/sdl/SdlHandles.h"

namespace eng {

class SdlRenderer;

// The key a gamepad button (SDL_GameControllerButton) stands for: A Space (jump, press the
// focused button), B Down (roll while held), Start P (pause), Back the back key, the
// D-pad the arrows (focus). KEY_NONE for the others. The left stick pushed past half-way
// is the D-pad too. Whatever a pad holds is released when it goes, and a pad that goes
// tells onFocusLost (the game pauses a level as when the window loses the focus).
KeyCode gamepadKey(int button);

class SdlPlatform : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool init(const PlatformConfig& config, std::string* error) override;
    void pollEvents(Director& director) override;
    bool canRender() const override { return m_renderer != nullptr; }
    Renderer* renderer() override;
    void beginFrame() override;
    void endFrame() override;
    bool saveScreenshot(const std::string& path, std::string* error) override;
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) override;
    bool savePicture(const std::string& path, std::vector<uint8_t>& rgba, int width, int height,
                     std::string* error) override {
        return savePng(rgba, width, height, path, error);
    }
    bool saveWindowScreenshot(const std::string& path, std::string* error) override;
    float waitForNextFrame(double interval) override;
    bool windowGeometry(WindowGeometry& out) const override;

    // Turns one SDL event into director input or a callback (pollEvents does this for
    // every pending event).
    void handleEvent(const SDL_Event& event, Director& director);

    void setFullscreen(bool on);
    bool isFullscreen() const { return m_fullscreen; }
    bool isHeadless() const { return m_config.headless; }
    // A browser page was hidden (another tab, the phone locked) or shown again.
    void pageVisibilityChanged(bool hidden);
    // The video driver ("x11", "offscreen", "dummy", or "surface" for the plain-surface
    // fallback) and the render driver ("opengl", "software") in use.
    const std::string& videoDriver() const { return m_videoDriver; }
    std::string renderDriver() const;
    // Whether presenting waits for the display's refresh.
    bool hasVsync() const { return m_vsync; }
    SdlRenderer* sdlRenderer() const { return m_renderer.get(); }
    SDL_Window* window() const { return m_window.get(); }

private:
    void watchPageVisibility(); // a browser page's hide and show; nothing elsewhere
    bool createWindow(std::string* error);
    bool createRenderer(std::string* error);
    // Lets the director prepare the scenes it is given for this renderer.
    void handRendererToDirector();
    // After the renderer and its frame target are made: warmed up and handed over.
    void rendererReady();
    bool updateFrameSize();
    // Window coordinates (points, top-left origin) to design points, through the same
    // letterbox the picture is drawn in.
    Vec2 windowToDesign(float x, float y, Size design) const;
    static bool savePng(std::vector<uint8_t>& rgba, int w, int h, const std::string& path, std::string* error);
    int touchIdFor(SDL_FingerID finger, bool create);
    void openGamepads();
    void openGamepad(int deviceIndex);
    void loadGamepadMappings();
    // A pad's key pressed or released, remembered so that it can be released when the pad goes.
    void padKey(SDL_JoystickID pad, KeyCode key, bool down, Director& director);
    void padStick(SDL_JoystickID pad, int axis, int value, Director& director);
    void padRemoved(SDL_JoystickID pad, Director& director);
    void cancelTouches(Director& director);

    PlatformConfig m_config;
    bool m_videoInit = false;
    bool m_imageInit = false;
    std::string m_videoDriver;
    sdl::WindowPtr m_window;
    sdl::SurfacePtr m_surface; // plain-surface fallback target (headless without a window)
    std::unique_ptr<SdlRenderer> m_renderer;
    NullRenderer m_nullRenderer; // answered by renderer() before init succeeds

    bool m_fullscreen = false;
    int m_windowedWidth = 0, m_windowedHeight = 0; // the window's size out of full screen
    int m_windowedX = 0, m_windowedY = 0;           // and its place
    bool m_vsync = false;
    bool m_background = false;
    bool m_mouseDown = false;
    Vec2 m_mouseLast;
    std::map<SDL_FingerID, int> m_fingers; // SDL finger → touch id (2, 3, ...)
    bool m_padsInit = false;
#ifdef __EMSCRIPTEN__
    bool m_watchingVisibility = false; // a browser page's visibility callback is ours
#endif
    std::map<SDL_JoystickID, sdl::GameControllerPtr> m_pads; // open gamepads by instance id
    std::map<SDL_JoystickID, std::vector<KeyCode>> m_padHeld; // keys each pad holds down
    struct Stick {
        int x = 0, y = 0; // -1, 0, 1: the left stick's direction on each axis
    };
    std::map<SDL_JoystickID, Stick> m_sticks;
    FramePacer m_pacer;
};

} // namespace eng
