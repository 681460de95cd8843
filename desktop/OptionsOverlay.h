#pragma once
// The launcher's options overlay: the music and effects volumes, opened and closed by F2
// and drawn over whatever screen the game shows. It is none of the game's: no node of the
// scenes, nothing the game hears. While it is up it takes the input (as the director's
// input filter), except the releases of keys and touches the game saw pressed before it
// opened, which go on to the game so nothing stays held. The game runs on beneath it.
//
// Keys: Up/Down pick a row, Left/Right lower or raise it by a step, F2 or the back key
// (Escape; a pad's Back) close. Touches and the mouse: the - and + buttons, a touch in a
// bar sets the level there, a touch outside the panel closes. Every change goes to the
// sound device at once and into the settings store (LauncherSettings.h).
#include <set>

#include "audio/AudioEngine.h"
#include "base/Types.h"
#include "director/Director.h"
#include "render/Renderer.h"
#include "storage/SettingsStore.h"

namespace desktop {

class OptionsOverlay {
public:
    static constexpr int kStep = 10; // percent per key press or button

    // Reads the remembered volumes from `store` (may be null: nothing is remembered) and
    // hands them to the sound device. Neither is owned; both outlive the overlay.
    OptionsOverlay(eng::SettingsStore* store, eng::AudioEngine& audio);

    // The director's input filter: true for an event the overlay takes.
    bool filter(const eng::InputEvent& e);
    // Over the frame the game drew, when open.
    void draw(eng::Renderer& renderer) const;

    bool isOpen() const { return m_open; }
    int musicVolume() const { return m_volume[0]; }
    int effectsVolume() const { return m_volume[1]; }
    int selectedRow() const { return m_row; }

    // Where things are on the design surface (origin bottom-left), for drawing and hits.
    static eng::Rect panel();
    static eng::Rect bar(int row);
    static eng::Rect minusButton(int row);
    static eng::Rect plusButton(int row);

private:
    void setVolume(int row, int percent);
    void apply();
    void touchAt(eng::Vec2 p);

    eng::SettingsStore* m_store;
    eng::AudioEngine& m_audio;
    bool m_open = false;
    int m_row = 0;            // 0 music, 1 effects
    int m_volume[2] = {100, 100};
    // What the game saw pressed and not yet released: its releases still go to it.
    std::set<eng::KeyCode> m_gameKeys;
    std::set<int> m_gameTouches;
    // What was pressed while it was up: its releases are the overlay's, closed or not.
    std::set<eng::KeyCode> m_ownKeys;
    std::set<int> m_ownTouches;
};

} // namespace desktop
