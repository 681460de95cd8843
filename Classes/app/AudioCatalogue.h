#pragma once
// The game's sounds. Effects play once (pitch 1, pan 0, gain 1) and only while "sound"
// is true; music loops and only while "music" is true. The first kPreloadedCount rows are
// preloaded at launch, in this order.
#include <array>

struct AudioCatalogueEntry {
    const char* file;
    bool isMusic;
};

inline constexpr int kPreloadedCount = 20;

inline constexpr std::array<AudioCatalogueEntry, 23> kAudioCatalogue = {{
    {"ml2_Achment.mp3", false},
    {"ML2Jump_New.mp3", false},
    {"ML2Level_Fail_New.mp3", false},
    {"GT1.mp3", true},
    {"GT2.mp3", true},
    {"GT3.mp3", true},
    {"menu_tuneML2.mp3", true},
    {"sfx-checkpost.mp3", false},
    {"sfx-click.mp3", false},
    {"sfx-jump1.mp3", false},
    {"sfx-level_completed.mp3", false},
    {"sfx-level_failed1.mp3", false},
    {"sfx-life (heart).mp3", false},
    {"sfx-play_level.mp3", false},
    {"sfx-spring.mp3", false},
    {"sfx-star collection.mp3", false},
    {"PowerUp.mp3", false},
    {"Boxfallnew.mp3", false},
    {"Lighteningnew.mp3", false},
    {"Birdflying.mp3", false},
    {"Lightningsmall2.mp3", false},
    {"Lightningsmallnew.mp3", false},
    {"NewLightning.mp3", false},
}};

// Plays an effect when "sound" is true (the rule every caller follows).
void playGameEffect(const char* file);
// Starts looping music when "music" is true.
void playGameMusic(const char* file);
