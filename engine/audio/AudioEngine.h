#pragma once
// The audio facade. Every request is recorded (frame, kind, file, loop) whether or not a
// device plays it; the backend (SDL_mixer's device, or the null twin when there is none)
// does the playing. A sound file that cannot be found is logged once and skipped (still
// recorded, never handed to the backend). Only the newest kKeptRequests requests are
// kept; requestsDropped() counts the others.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/RecentRecords.h"

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Paths are full paths already resolved by the facade.
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void preloadMusic(const std::string& path) = 0;
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseMusic() {}
    virtual void resumeMusic() {}
    // The device's own levels, 0 (silent) to 1 (as recorded): music, and every effect on
    // top of its gain. The player sets them (the desktop's options); the game's sound
    // and music switches stay what decides whether anything plays at all.
    virtual void setVolumes(float music, float effects) {
        m_musicVolume = music;
        m_effectsVolume = effects;
    }
    float musicVolume() const { return m_musicVolume; }
    float effectsVolume() const { return m_effectsVolume; }

protected:
    float m_musicVolume = 1, m_effectsVolume = 1;
};

// No sound device: plays nothing, but keeps the state a device would have, so a run
// without sound behaves like one with it and a test can ask what is playing. Effect
// handles count up from 1 as a device's do; a looping effect plays until stopAllEffects.
class NullAudioBackend : public AudioBackend {
public:
    void preloadEffect(const std::string& path) override { m_preloaded.insert(path); }
    void preloadMusic(const std::string& path) override { m_preloaded.insert(path); }
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void stopAllEffects() override { m_loopingEffects.clear(); }

    // Full paths, as the facade hands them over.
    bool isPreloaded(const std::string& path) const { return m_preloaded.count(path) > 0; }
    const std::string& music() const { return m_music; } // "" when none plays
    bool musicLoops() const { return m_musicLoops; }
    // Looping effects still playing, by handle.
    const std::map<unsigned, std::string>& loopingEffects() const { return m_loopingEffects; }

private:
    std::set<std::string> m_preloaded;
    std::string m_music;
    bool m_musicLoops = false;
    std::map<unsigned, std::string> m_loopingEffects;
    unsigned m_lastHandle = 0;
};

struct AudioRequest {
    long frame;
    std::string kind; // preload-effect | preload-music | effect | music | stop-music
    std::string file;
    bool loop = false; // asked to loop (music and effects)
};

class AudioEngine {
public:
    // Sound effects are decoded whole into memory when loaded; a file larger than this
    // (bytes) under an effect's name is refused with one line. Music is streamed from its
    // file and has no such limit.
    static constexpr uintmax_t kMaxEffectBytes = 1024 * 1024;

    static AudioEngine& getInstance();

    // Takes the backend that plays from now on and hands back the one it replaces; null
    // puts a fresh NullAudioBackend in (no device: requests are recorded, nothing sounds).
    std::unique_ptr<AudioBackend> setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() const { return *m_backend; }

    void preloadEffect(const std::string& file);
    void preloadBackgroundMusic(const std::string& file);
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic();
    void stopAllEffects();
    bool isBackgroundMusicPlaying() const { return m_musicPlaying; }
    const std::string& currentMusic() const { return m_currentMusic; }

    static constexpr size_t kKeptRequests = 2000;
    const RecentRecords<AudioRequest>& requests() const { return m_requests; }
    size_t requestsDropped() const { return m_requests.dropped(); }
    void clearRequests() { m_requests.clear(); }
    // Frame number stamped on requests (the director sets it every frame).
    void setFrame(long frame) { m_frame = frame; }

private:
    AudioEngine();
    std::string resolve(const std::string& file);
    // resolve() for an effect, which the backend decodes whole: "" (one line per name)
    // for a file above kMaxEffectBytes.
    std::string resolveEffect(const std::string& file);
    void record(const char* kind, const std::string& file, bool loop = false);

    std::unique_ptr<AudioBackend> m_backend; // never null
    RecentRecords<AudioRequest> m_requests{kKeptRequests};
    std::vector<std::string> m_reportedMissing;
    std::vector<std::string> m_reportedTooLarge;
    std::string m_currentMusic;
    bool m_musicPlaying = false;
    long m_frame = 0;
};

} // namespace eng
