/*
 * Shows and edits two volume percentages on top of the running game. filter() sorts each press by
 * who received it, so that its release goes to the same side even when the panel opened or closed
 * in between. The presses it keeps become row picks, volume steps or closing. The player's changes
 * pass through setVolume(), which updates the audio backend and then the settings store. Drawing
 * and hit tests use the same rectangle functions, so a control is touched exactly where it is
 * seen.
 */
#include "OptionsOverlay.h"

#include <algorithm>
#include <string>

#include "LauncherSettings.h"
#include "assets/Font.h"

namespace desktop {
namespace {

using eng::InputEvent;
using eng::KeyCode;
using eng::Rect;

constexpr const char* kRowNames[2] = {"Music", "Effects"};
constexpr const char* kRowKeys[2] = {kMusicVolumeKey, kEffectsVolumeKey};
constexpr const char* kFont = "fonts/DejaVuSans.ttf";

constexpr float kPanelW = 560, kPanelH = 320;
// With y growing upwards, Music at 430 sits above Effects at 340, both inside the panel's span of
// 224 to 544.
constexpr float kRowY[2] = {430, 340}; // the rows' centre lines
constexpr float kButton = 52;

// Without a store or a remembered value the volume is full; a stored number outside 0 to 100 is
// pulled to the nearer end.
int stored(const eng::SettingsStore* store, const char* key) {
    if (!store || !store->hasKey(key)) return 100;
    return std::clamp(int(store->getIntegerForKey(key)), 0, 100);
}

void text(eng::Renderer& r, const std::string& s, float x, float y, float w, float h, float size, int align,
          eng::Color4B color) {
    eng::TextRun run;
    run.fontPath = eng::FontCache::getInstance().resolve(kFont);
    run.fontSize = size;
    run.text = s;
    run.size = eng::Size(w, h);
    run.hAlign = align;
    eng::AffineTransform at;
    at.tx = x;
    at.ty = y;
    r.drawText(at, run, color);
}

void rect(eng::Renderer& r, const Rect& box, eng::Color4B color) {
    r.drawSolidRect(eng::AffineTransform{}, box, color, eng::BlendMode::Normal);
}

} // namespace

Rect OptionsOverlay::panel() { return Rect((1024 - kPanelW) / 2, (768 - kPanelH) / 2, kPanelW, kPanelH); }
// Each control is placed from the one on its left. The panel starts at x 232, so minus covers 392
// to 444, the bar 458 to 638 and plus 652 to 704.
Rect OptionsOverlay::minusButton(int row) {
    return Rect(panel().getMinX() + 160, kRowY[row] - kButton / 2, kButton, kButton);
}
Rect OptionsOverlay::bar(int row) { return Rect(minusButton(row).getMaxX() + 14, kRowY[row] - 14, 180, 28); }
Rect OptionsOverlay::plusButton(int row) { return Rect(bar(row).getMaxX() + 14, kRowY[row] - kButton / 2, kButton, kButton); }

OptionsOverlay::OptionsOverlay(eng::SettingsStore* store, eng::AudioEngine& audio) : m_store(store), m_audio(audio) {
    for (int row = 0; row < 2; ++row) m_volume[row] = stored(store, kRowKeys[row]);
    apply();
}

void OptionsOverlay::apply() { m_audio.backend().setVolumes(m_volume[0] / 100.0f, m_volume[1] / 100.0f); }

// Clamping comes before the comparison, so a step past the end, such as 100 + 10, counts as no
// change and writes nothing to the store.
void OptionsOverlay::setVolume(int row, int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == m_volume[row]) return;
    m_volume[row] = percent;
    apply();
    if (m_store) m_store->setIntegerForKey(kRowKeys[row], percent);
}

bool OptionsOverlay::filter(const InputEvent& e) {
    using T = InputEvent::Type;
    const bool keyEvent = e.type == T::KeyDown || e.type == T::KeyUp;
    if (keyEvent && e.key == KeyCode::KEY_F2) {
        if (e.type == T::KeyDown) m_open = !m_open;
        return true; // the launcher's key, never the game's
    }
    if (!m_open) {
        // A key or touch the overlay took is its own to the end, after it closed too: the
        // release of the Escape that closed it is not the game's back key.
        switch (e.type) {
        case T::KeyUp:
            // erase() returns how many entries it removed, so one call both asks whether the press
            // was the overlay's and ends its record.
            if (m_ownKeys.erase(e.key)) return true;
            m_gameKeys.erase(e.key);
            break;
        case T::TouchUp:
        case T::TouchCancel:
            if (m_ownTouches.erase(e.id)) return true;
            m_gameTouches.erase(e.id);
            break;
        case T::TouchMove:
            if (m_ownTouches.count(e.id)) return true;
            break;
        // The game's presses are followed, for the time the overlay is up.
        case T::KeyDown: m_gameKeys.insert(e.key); break;
        case T::TouchDown: m_gameTouches.insert(e.id); break;
        }
        return false;
    }
    switch (e.type) {
    case T::KeyUp:
        // A key held when the overlay opened is still in m_gameKeys, so its release passes through
        // to the game. Other releases are kept here.
        if (m_gameKeys.erase(e.key)) return false;
        m_ownKeys.erase(e.key);
        return true;
    case T::TouchUp:
    case T::TouchCancel:
        if (m_gameTouches.erase(e.id)) return false;
        m_ownTouches.erase(e.id);
        return true;
    // Moves are held back even for touches the game saw begin; only the end of such a touch goes
    // through.
    case T::TouchMove: return true;
    case T::TouchDown:
        // A touch outside the panel closes the overlay at once, but its id stays recorded, so its
        // later moves and release are still kept from the game.
        m_ownTouches.insert(e.id);
        touchAt(e.point);
        return true;
    case T::KeyDown: m_ownKeys.insert(e.key); break;
    }
    // Only a key press gets this far; the other event types have returned above.
    switch (e.key) {
    case KeyCode::KEY_UP_ARROW: m_row = 0; break;
    case KeyCode::KEY_DOWN_ARROW: m_row = 1; break;
    case KeyCode::KEY_TAB: m_row = 1 - m_row; break;
    case KeyCode::KEY_LEFT_ARROW: setVolume(m_row, m_volume[m_row] - kStep); break;
    case KeyCode::KEY_RIGHT_ARROW: setVolume(m_row, m_volume[m_row] + kStep); break;
    case KeyCode::KEY_BACK: m_open = false; break;
    // Keys without a meaning here are still taken, so the game does not react to them beneath the
    // panel.
    default: break;
    }
    return true;
}

void OptionsOverlay::touchAt(eng::Vec2 p) {
    if (!panel().containsPoint(p)) {
        m_open = false;
        return;
    }
    for (int row = 0; row < 2; ++row) {
        if (minusButton(row).containsPoint(p)) {
            m_row = row;
            setVolume(row, m_volume[row] - kStep);
        } else if (plusButton(row).containsPoint(p)) {
            m_row = row;
            setVolume(row, m_volume[row] + kStep);
        } else if (bar(row).containsPoint(p)) {
            // The level under the finger, to the step: the bar's ends are 0 and 100.
            m_row = row;
            // For example, x 560 is 102 points into the 180 wide bar, about 0.567. That makes 5.67
            // steps, which adding 0.5 and cutting rounds to 6, so the volume becomes 60.
            const float at = (p.x - bar(row).getMinX()) / bar(row).size.width;
            setVolume(row, int(at * 100 / kStep + 0.5f) * kStep);
        }
    }
}

// Painted from back to front: the dimming sheet over the whole surface, the panel, the picked
// row's highlight, then the controls and their text. A box drawn later would cover what belongs on
// top of it.
void OptionsOverlay::draw(eng::Renderer& r) const {
    if (!m_open) return;
    const eng::Color4B white{255, 255, 255, 255}, dim{200, 200, 210, 255};
    rect(r, Rect(0, 0, 1024, 768), {0, 0, 0, 150});
    const Rect box = panel();
    rect(r, box, {24, 30, 48, 245});
    rect(r, Rect(box.getMinX(), box.getMaxY() - 4, box.size.width, 4), {255, 200, 60, 255});
    text(r, "Options", box.getMinX(), box.getMaxY() - 64, box.size.width, 48, 34, 0, white);
    for (int row = 0; row < 2; ++row) {
        const bool picked = row == m_row;
        if (picked) rect(r, Rect(box.getMinX() + 12, kRowY[row] - 38, box.size.width - 24, 76), {60, 72, 110, 255});
        text(r, kRowNames[row], box.getMinX() + 30, kRowY[row] - 20, 150, 40, 26, -1, picked ? white : dim);
        for (const Rect& b : {minusButton(row), plusButton(row)}) rect(r, b, {90, 104, 150, 255});
        text(r, "-", minusButton(row).getMinX(), minusButton(row).getMinY() + 4, kButton, kButton - 8, 32, 0, white);
        text(r, "+", plusButton(row).getMinX(), plusButton(row).getMinY() + 4, kButton, kButton - 8, 32, 0, white);
        const Rect full = bar(row);
        rect(r, full, {10, 12, 20, 255});
        // The fill grows from the left end in proportion: at 40 percent it is 72 of the bar's 180
        // points wide.
        rect(r, Rect(full.getMinX(), full.getMinY(), full.size.width * float(m_volume[row]) / 100.0f, full.size.height),
             {255, 200, 60, 255});
        text(r, std::to_string(m_volume[row]) + "%", plusButton(row).getMaxX() + 8, kRowY[row] - 16, 70, 32, 22, -1,
             picked ? white : dim);
    }
    text(r, "Up/Down pick   Left/Right change   F2 or Esc close", box.getMinX(), box.getMinY() + 22,
         box.size.width, 30, 18, 0, dim);
}

} // namespace desktop
