#pragma once
// What the SDL2 backends offer the launcher, in engine types only (no SDL header): the
// launcher chooses between these and the null twins (NullPlatform, NullAudioBackend,
// NullFontBackend). Only builds that link engine_sdl have them.
#include <memory>
#include <string>

#include "assets/Font.h"
#include "audio/AudioEngine.h"
#include "platform/Platform.h"

namespace eng {

// The SDL window or off-screen platform, not started yet (Platform::init).
std::unique_ptr<Platform> createSdlPlatform();
// The default sound device through SDL_mixer; null, with the reason in `reason`, when
// there is none (no sound card, SDL_AUDIODRIVER naming no usable driver).
std::unique_ptr<AudioBackend> openSdlAudio(std::string* reason);
// SDL_ttf's text metrics (works without a window).
std::unique_ptr<FontBackend> createSdlFontBackend();

} // namespace eng
