/*
 * Starts effects and music through the audio engine after checking the matching stored setting;
 * without a settings store, both calls do nothing.
 */
#include "app/AudioCatalogue.h"

#include "audio/AudioEngine.h"
#include "storage/SettingsStore.h"

void playGameEffect(const char* file) {
    auto* store = eng::UserDefault::getInstance();
    if (store && store->getBoolForKey("sound")) eng::AudioEngine::getInstance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void playGameMusic(const char* file) {
    auto* store = eng::UserDefault::getInstance();
    if (store && store->getBoolForKey("music")) eng::AudioEngine::getInstance().playBackgroundMusic(file, true);
}
