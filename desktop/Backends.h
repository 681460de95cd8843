#pragma once
// The one place that picks the engine's backends for a run. A build with the SDL2
// backends (engine_sdl) uses SDL for the window and drawing, the sound device and the
// font metrics; each has a null twin (NullPlatform, NullAudioBackend, NullFontBackend)
// that a build without SDL, a headless run or a run without a sound device gets instead:
//
//                 windowed            headless        headless with screenshots
//   video/render  SDL window          null            SDL off-screen
//   audio         SDL_mixer device    null            null
//                 (null after one log line with --mute or when there is no device)
//   fonts         SDL_ttf             SDL_ttf         SDL_ttf
//
// Fonts are measured by the rasteriser in every run, so layout, hit tests and game logic
// are the same with or without a window. Every null twin keeps the state a caller can
// ask about; requests to all of them are recorded by the engine as with a device.
#include <memory>
#include <string>

#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "platform/Platform.h"

namespace desktop {

struct BackendChoice {
    eng::PlatformConfig platform; // title, window size, full screen, headless, software
    bool pictures = false;        // a headless run that saves frames: draw off-screen
    bool mute = false;            // no sound device, even with a window
};

struct Backends {
    std::unique_ptr<eng::Platform> platform; // started
    std::unique_ptr<eng::AudioBackend> audio;
    std::unique_ptr<eng::FontBackend> fonts;
};

// Picks and starts the backends into `out`. False, with a message for the user in
// `error`, when a windowed run has no window backend in this build or the window (or
// the off-screen renderer) cannot start. A headless run that wants screenshots from a
// build that cannot draw goes on without them, after one line on stderr.
bool startBackends(const BackendChoice& choice, Backends& out, std::string& error);

// The font metrics every run uses; the game's tests measure with them too.
std::unique_ptr<eng::FontBackend> createFontBackend();

// Gives the audio and font backends to the engine for this object's lifetime and puts
// back the ones they replaced when it goes (a run inside a test leaves the test's own).
class EngineServices {
public:
    explicit EngineServices(Backends& backends);
    ~EngineServices();
    EngineServices(const EngineServices&) = delete;
    EngineServices& operator=(const EngineServices&) = delete;

private:
    std::unique_ptr<eng::AudioBackend> m_previousAudio;
    std::unique_ptr<eng::FontBackend> m_previousFonts;
};

} // namespace desktop
