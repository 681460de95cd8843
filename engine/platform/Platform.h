#pragma once
// A platform backend: the window (or none), turning device events into the director's
// input queue, frame pacing, drawing through a Renderer and screenshots. The launcher
// picks one (SDL2 windowed, SDL2 off-screen, or the null platform) together with the
// audio and font backends; the game never sees which.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/Renderer.h"

namespace eng {

class Director;

struct PlatformConfig {
    std::string title;         // the window's title, given by the launcher
    int windowWidth = 1024, windowHeight = 768; // window size in pixels (the picture keeps its shape in it)
    bool fullscreen = false;
    bool headless = false;     // no window; draw off-screen (if at all)
    bool softwareRender = false; // force the software renderer; no GL library is loaded then
    std::string icon;          // an image file for the window's icon; empty: the system's default
    bool vsync = true;         // wait for the display's refresh when presenting, where the driver can
    // Where the window's top-left corner goes on the desktop, in screen points; centred
    // when not placed (and wherever a window manager puts it, in the end).
    bool windowPlaced = false;
    int windowX = 0, windowY = 0;
    // Gamepad mapping databases (SDL's gamecontrollerdb.txt format) read in this order, a
    // later mapping of a pad replacing an earlier one; files that do not exist are skipped.
    std::vector<std::string> gamepadMappingFiles;
};

// The window as the player left it: its size and place out of full screen, and whether
// it is full screen.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};

// What the platform reports besides input: the window closing, the app going to the
// background (minimised) and coming back, the window losing the focus.
struct PlatformCallbacks {
    std::function<void()> onQuit;
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;
    std::function<void()> onFocusLost; // the window stays shown but no longer gets the keys
    std::function<void()> onToggleDebugDraw; // F3
};

class Platform {
public:
    virtual ~Platform() = default;
    // False (with the reason in `error`) when the backend cannot start.
    virtual bool init(const PlatformConfig& config, std::string* error) = 0;
    void setCallbacks(PlatformCallbacks cb) { m_callbacks = std::move(cb); }
    // Turns pending device events into director input (touches in design points, the back
    // key) and callbacks. Called once per frame before the director's frame.
    virtual void pollEvents(Director& director) = 0;
    // Whether this platform draws (windowed or off-screen). The null platform does not.
    virtual bool canRender() const = 0;
    virtual Renderer* renderer() = 0;
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0; // present (windowed) or finish the off-screen frame
    // Saves the last drawn frame as a PNG at the design size (1024 x 768), whatever the
    // window's size or shape.
    virtual bool saveScreenshot(const std::string& path, std::string* error) = 0;
    // Saves the window as it shows the last frame, bars included, at its own pixel size.
    virtual bool saveWindowScreenshot(const std::string& path, std::string* error) {
        (void)path;
        if (error) *error = "there is no window";
        return false;
    }
    // The last drawn frame at the design size: RGBA bytes, row 0 at the top, opaque. False,
    // with the reason, where nothing is drawn.
    virtual bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) {
        (void)rgba, (void)width, (void)height;
        if (error) *error = "this platform does not draw";
        return false;
    }
    // Writes a picture of any size (RGBA, row 0 at the top) as a PNG file.
    virtual bool savePicture(const std::string& path, std::vector<uint8_t>& rgba, int width, int height,
                             std::string* error) {
        (void)path, (void)rgba, (void)width, (void)height;
        if (error) *error = "this platform cannot write pictures";
        return false;
    }
    // The window's geometry now; false when there is no window (headless, null platform).
    virtual bool windowGeometry(WindowGeometry& out) const {
        (void)out;
        return false;
    }
    // Blocks until the next frame is due (windowed pacing at `interval` seconds) and
    // returns the measured dt, clamped; headless returns `interval` at once.
    virtual float waitForNextFrame(double interval) = 0;

protected:
    PlatformCallbacks m_callbacks;
};

// No window, fixed 1/60 s frames, nothing drawn.
class NullPlatform : public Platform {
public:
    bool init(const PlatformConfig&, std::string*) override { return true; }
    void pollEvents(Director&) override {}
    bool canRender() const override { return false; }
    Renderer* renderer() override { return &m_renderer; }
    void beginFrame() override {}
    void endFrame() override {}
    bool saveScreenshot(const std::string&, std::string* error) override {
        if (error) *error = "this build has no renderer for screenshots";
        return false;
    }
    float waitForNextFrame(double interval) override { return float(interval); }

private:
    NullRenderer m_renderer;
};

} // namespace eng
