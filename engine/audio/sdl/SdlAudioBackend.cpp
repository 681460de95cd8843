/*
 * Plays effects and music through SDL_mixer. Opening starts SDL audio, then the decoders, then the
 * device, and the destructor undoes this in reverse after stopping playback. Effects and music are
 * loaded on first use and cached by path until the backend goes, so preloading is just an early
 * lookup.
 */
#include "audio/sdl/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/sdl/SdlBackends.h"

namespace eng {

namespace {
// The number of effects that can sound at once; one more is dropped until a channel frees up.
constexpr int kMixChannels = 16;
constexpr int kSampleRate = 44100;
constexpr int kChunkSamples = 1024; // ~23 ms of latency at 44.1 kHz
} // namespace

std::unique_ptr<AudioBackend> openSdlAudio(std::string* reason) { return SdlAudioBackend::open(reason); }

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string* reason) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the program's, as with the platform
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (reason) *reason = SDL_GetError();
        return nullptr;
    }
    // MP3 and OGG decoders load on demand; a missing one only fails those files.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, kChunkSamples) != 0) {
        // The error text is copied before the cleanup calls, which could replace it.
        if (reason) *reason = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kMixChannels);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::~SdlAudioBackend() {
    // Playback stops first, and the sounds are released while the device is still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    m_chunks.clear();
    m_music.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A file that fails to decode is cached as null, so it is logged once and not tried again.
Mix_Chunk* SdlAudioBackend::chunk(const std::string& path) {
    if (auto it = m_chunks.find(path); it != m_chunks.end()) return it->second.get();
    std::unique_ptr<Mix_Chunk, ChunkDeleter> c(Mix_LoadWAV(path.c_str()));
    if (!c) Log::write("audio: " + path + ": cannot be decoded (" + Mix_GetError() + ")");
    return (m_chunks[path] = std::move(c)).get();
}

Mix_Music* SdlAudioBackend::music(const std::string& path) {
    if (auto it = m_music.find(path); it != m_music.end()) return it->second.get();
    std::unique_ptr<Mix_Music, MusicDeleter> m(Mix_LoadMUS(path.c_str()));
    if (!m) Log::write("audio: " + path + ": cannot be decoded (" + Mix_GetError() + ")");
    return (m_music[path] = std::move(m)).get();
}

void SdlAudioBackend::preloadEffect(const std::string& path) { chunk(path); }

void SdlAudioBackend::preloadMusic(const std::string& path) { music(path); }

// The handle is the channel plus one, which leaves 0 to mean that nothing plays. Pitch is ignored.
unsigned SdlAudioBackend::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
    Mix_Chunk* c = chunk(path);
    if (!c) return 0;
    // The count is of extra repeats: 0 plays once and -1 loops without end.
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) return 0; // every channel busy: the effect is dropped
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    const float level = std::clamp(gain, 0.0f, 1.0f); // the master volume does the player's part
#else
    // Without a master volume the player's level is multiplied in here, so a later change reaches
    // only effects started after it.
    const float level = std::clamp(gain, 0.0f, 1.0f) * m_effectsVolume;
#endif
    // A channel keeps its volume from one effect to the next, so it is set on every play. A level
    // of 0.5 gives 64 of 128.
    Mix_Volume(channel, int(std::lround(level * MIX_MAX_VOLUME)));
    // A pan of 0.5 gives left 128 and right 255; -1 gives left 255 and right 0.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Equal at the centre, one side fading out towards the other.
    const auto left = Uint8(std::lround(255 * std::min(1.0f, 1.0f - p)));
    const auto right = Uint8(std::lround(255 * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    return unsigned(channel) + 1;
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop) {
    Mix_Music* m = music(path);
    if (!m) return;
    // Here the count is of plays, not repeats, so once is 1 rather than 0.
    if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) Log::write("audio: " + path + ": cannot be played (" + Mix_GetError() + ")");
}

void SdlAudioBackend::setVolumes(float music, float effects) {
    // The base class stores the clamped levels, and the lines below read them back from its
    // members.
    AudioBackend::setVolumes(std::clamp(music, 0.0f, 1.0f), std::clamp(effects, 0.0f, 1.0f));
    // The mixer keeps the music's level for every later piece of music.
    Mix_VolumeMusic(int(std::lround(m_musicVolume * MIX_MAX_VOLUME)));
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
    Mix_MasterVolume(int(std::lround(m_effectsVolume * MIX_MAX_VOLUME))); // effects playing now too
#endif
}

void SdlAudioBackend::stopMusic() { Mix_HaltMusic(); }
void SdlAudioBackend::stopAllEffects() { Mix_HaltChannel(-1); }
void SdlAudioBackend::pauseMusic() { Mix_PauseMusic(); }
void SdlAudioBackend::resumeMusic() { Mix_ResumeMusic(); }
// Paused music still counts as playing for SDL_mixer, so the pause has to be checked separately.
bool SdlAudioBackend::isMusicPlaying() const { return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0; }
int SdlAudioBackend::playingChannels() const { return Mix_Playing(-1); }

} // namespace eng
