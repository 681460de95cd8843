#include "audio/AudioEngine.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "assets/FileUtils.h"
#include "base/Log.h"

namespace eng {

// ---------------------------------------------------------------- no device

unsigned NullAudioBackend::playEffect(const std::string& path, bool loop, float, float, float) {
    ++m_lastHandle;
    if (loop) m_loopingEffects[m_lastHandle] = path;
    return m_lastHandle;
}

void NullAudioBackend::playMusic(const std::string& path, bool loop) {
    m_music = path;
    m_musicLoops = loop;
}

void NullAudioBackend::stopMusic() {
    m_music.clear();
    m_musicLoops = false;
}

// ---------------------------------------------------------------- the facade

AudioEngine& AudioEngine::getInstance() {
    static AudioEngine instance;
    return instance;
}

AudioEngine::AudioEngine() : m_backend(std::make_unique<NullAudioBackend>()) {}

std::unique_ptr<AudioBackend> AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    std::unique_ptr<AudioBackend> previous = std::move(m_backend);
    m_backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    return previous;
}

// Full path of a sound, or "" when it is missing. The game asks for the same sounds
// over and over (every button click), so a missing one is reported only the first time.
std::string AudioEngine::resolve(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty() && std::find(m_reportedMissing.begin(), m_reportedMissing.end(), file) == m_reportedMissing.end()) {
        m_reportedMissing.push_back(file);
        const std::string line = "audio: " + file + " not found; skipped";
        if (FileUtils::getInstance().wasReportedMissing(file))
            Log::debug(line);
        else
            Log::write(line);
    }
    return path;
}

std::string AudioEngine::resolveEffect(const std::string& file) {
    std::string path = resolve(file);
    if (path.empty()) return path;
    std::error_code ec;
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec || bytes <= kMaxEffectBytes) return path;
    if (std::find(m_reportedTooLarge.begin(), m_reportedTooLarge.end(), file) == m_reportedTooLarge.end()) {
        m_reportedTooLarge.push_back(file);
        Log::writef("audio: %s is %ju bytes, more than the %ju a sound effect may be (it would be decoded whole); "
                    "skipped",
                    file.c_str(), bytes, kMaxEffectBytes);
    }
    return {};
}

// Requests carry the name the game used, not the resolved path, so dumps and tests read
// the same with any resource folder.
void AudioEngine::record(const char* kind, const std::string& file, bool loop) {
    m_requests.push_back({m_frame, kind, file, loop});
}

void AudioEngine::preloadEffect(const std::string& file) {
    record("preload-effect", file);
    std::string path = resolveEffect(file);
    if (!path.empty()) m_backend->preloadEffect(path);
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    record("preload-music", file);
    std::string path = resolve(file);
    if (!path.empty()) m_backend->preloadMusic(path);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    record("effect", file, loop);
    std::string path = resolveEffect(file);
    if (!path.empty()) return m_backend->playEffect(path, loop, pitch, pan, gain);
    return 0;
}

// The playing state follows what the game asked for, even when the file is missing or
// there is no device: the game's own logic (menus toggling music) must not depend on
// whether a sound card exists.
void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record("music", file, loop);
    m_currentMusic = file;
    m_musicPlaying = true;
    std::string path = resolve(file);
    if (!path.empty()) m_backend->playMusic(path, loop);
}

// Recorded with the name of the music being stopped ("" when none was playing).
void AudioEngine::stopBackgroundMusic() {
    record("stop-music", m_currentMusic);
    m_currentMusic.clear();
    m_musicPlaying = false;
    m_backend->stopMusic();
}

void AudioEngine::stopAllEffects() {
    m_backend->stopAllEffects();
}

} // namespace eng
