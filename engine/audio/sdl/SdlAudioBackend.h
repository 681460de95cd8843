#pragma once
// The SDL_mixer audio device: effects as cached chunks on mixer channels, music as a
// stream. Opened by the launcher when a run has sound (openSdlAudio); owned by the
// AudioEngine, which resolves file names to full paths and records every request. It
// holds SDL's audio subsystem, independent of the window.
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>

#include "audio/AudioEngine.h"

namespace eng {

class SdlAudioBackend : public AudioBackend {
public:
    // Opens the default sound device (SDL's audio subsystem and the mixer). Null, with
    // the reason in `reason`, when there is none (no sound card, SDL_AUDIODRIVER wrong).
    static std::unique_ptr<SdlAudioBackend> open(std::string* reason);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void preloadEffect(const std::string& path) override;
    void preloadMusic(const std::string& path) override;
    // Returns a handle > 0, or 0 when the effect could not be played. SDL_mixer cannot
    // change pitch: `pitch` is ignored. `pan` is −1 (left) … 1 (right), `gain` 0 … 1.
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void stopAllEffects() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setVolumes(float music, float effects) override;

    // What the mixer is doing (tests).
    bool isMusicPlaying() const;
    int playingChannels() const;
    size_t cachedEffects() const { return m_chunks.size(); }

private:
    SdlAudioBackend() = default;
    struct ChunkDeleter {
        void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
    };
    struct MusicDeleter {
        void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
    };
    Mix_Chunk* chunk(const std::string& path);
    Mix_Music* music(const std::string& path);

    // Null entries remember files that failed to load (logged once).
    std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> m_chunks;
    std::map<std::string, std::unique_ptr<Mix_Music, MusicDeleter>> m_music;
};

} // namespace eng
