#pragma once
// The audio facade. Every request is recorded (frame, kind, file, loop) whether or not a
// device plays it; the backend (SDL_mixer, or none) does the playing. A sound file that
// cannot be found is logged once and skipped (still recorded). Only the newest
// kKeptRequests requests are kept; requestsDropped() counts the others.
#include <memory>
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
};

struct AudioRequest {
    long frame;
    std::string kind; // preload-effect | preload-music | effect | music | stop-music
    std::string file;
    bool loop = false; // asked to loop (music and effects)
};

class AudioEngine {
public:
    static AudioEngine& getInstance();

    // Not owned by the caller after the call; null means no device (requests only recorded).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return m_backend.get(); }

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
    std::string resolve(const std::string& file);
    void record(const char* kind, const std::string& file, bool loop = false);

    std::unique_ptr<AudioBackend> m_backend;
    RecentRecords<AudioRequest> m_requests{kKeptRequests};
    std::vector<std::string> m_reportedMissing;
    std::string m_currentMusic;
    bool m_musicPlaying = false;
    long m_frame = 0;
};

} // namespace eng
