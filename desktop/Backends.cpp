/*
 * Turns a BackendChoice into running backends. startBackends picks and initialises the platform,
 * then adds audio and fonts; an EngineServices object made afterwards moves those two into the
 * engine's singletons until it is destroyed. The build switch is confined to three small factories
 * that return null without SDL, so the code after them only tests pointers.
 */
#include "Backends.h"

#include <cstdio>

#include "base/Log.h"

#ifdef MIRELOCK_HAVE_SDL_BACKEND
#include "platform/sdl/SdlBackends.h"
#endif

namespace desktop {
namespace {

// The SDL factories where this build has them, nothing otherwise: the only switch on
// the build's backends.
#ifdef MIRELOCK_HAVE_SDL_BACKEND
std::unique_ptr<eng::Platform> sdlPlatform() { return eng::createSdlPlatform(); }
std::unique_ptr<eng::AudioBackend> sdlAudio(std::string* reason) { return eng::openSdlAudio(reason); }
std::unique_ptr<eng::FontBackend> sdlFonts() { return eng::createSdlFontBackend(); }
#else
std::unique_ptr<eng::Platform> sdlPlatform() { return nullptr; }
// The reason must be filled in on failure, since chooseAudio puts it into its log line.
std::unique_ptr<eng::AudioBackend> sdlAudio(std::string* reason) {
    *reason = "this build has no sound backend";
    return nullptr;
}
std::unique_ptr<eng::FontBackend> sdlFonts() { return nullptr; }
#endif

// Never returns null: each way of having no device ends in a NullAudioBackend. Headless is tested
// before mute, so a muted headless run logs nothing here.
std::unique_ptr<eng::AudioBackend> chooseAudio(const BackendChoice& choice) {
    // Headless runs have no sound device by design; requests are recorded all the same.
    if (choice.platform.headless) return std::make_unique<eng::NullAudioBackend>();
    if (choice.mute) {
        eng::Log::debug("audio: no sound device (muted); playing silently");
        return std::make_unique<eng::NullAudioBackend>();
    }
    std::string reason;
    if (auto device = sdlAudio(&reason)) return device;
    eng::Log::write("audio: no sound device (" + reason + "); playing silently");
    return std::make_unique<eng::NullAudioBackend>();
}

} // namespace

std::unique_ptr<eng::FontBackend> createFontBackend() {
    if (auto fonts = sdlFonts()) return fonts;
    return std::make_unique<eng::NullFontBackend>();
}

bool startBackends(const BackendChoice& choice, Backends& out, std::string& error) {
    const bool headless = choice.platform.headless;
    std::unique_ptr<eng::Platform> platform;
    // A headless run without pictures skips SDL video and falls through to NullPlatform below.
    if (!headless || choice.pictures) platform = sdlPlatform();
    if (!platform) {
        if (!headless) {
            error = "this build has no window backend";
            return false;
        }
        if (choice.pictures) std::fprintf(stderr, "mirelock3: this build cannot draw; screenshots will not be written\n");
        platform = std::make_unique<eng::NullPlatform>();
    }
    std::string why;
    // Nothing has been written to out yet, so a failed start leaves it as the caller passed it.
    if (!platform->init(choice.platform, &why)) {
        error = std::string("the ") + (headless ? "off-screen renderer" : "window") + " could not start: " + why;
        return false;
    }
    out.platform = std::move(platform);
    out.audio = chooseAudio(choice);
    out.fonts = createFontBackend();
    return true;
}

// Moves audio and fonts out of backends; the platform stays with the caller.
EngineServices::EngineServices(Backends& backends)
    : m_previousAudio(eng::AudioEngine::getInstance().setBackend(std::move(backends.audio))),
      m_previousFonts(eng::FontCache::getInstance().setBackend(std::move(backends.fonts))) {}

EngineServices::~EngineServices() {
    eng::FontCache::getInstance().setBackend(std::move(m_previousFonts));
    eng::AudioEngine::getInstance().setBackend(std::move(m_previousAudio));
}

} // namespace desktop
