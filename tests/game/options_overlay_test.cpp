// The launcher's options overlay as the player works it: F2, the arrows, the mouse; what
// of the input reaches the game while it is up; the volumes at the sound device and in
// the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionsOverlay.h"
#include "audio/AudioEngine.h"
#include "storage/SettingsStore.h"

namespace {

using desktop::OptionsOverlay;
using eng::InputEvent;
using eng::KeyCode;
using T = InputEvent::Type;

// The four values are type, touch id, position and key. A key event leaves the id at 0 and the
// position empty, and a touch leaves the key at its default.
InputEvent down(KeyCode k) { return {T::KeyDown, 0, {}, k}; }
InputEvent up(KeyCode k) { return {T::KeyUp, 0, {}, k}; }
InputEvent touch(T type, int id, eng::Vec2 p = {}) { return {type, id, p}; }
std::vector<InputEvent> press(KeyCode k) { return {down(k), up(k)}; }
// Takes the left side by value, so a chain of presses grows one copy and the operands stay as they
// were.
std::vector<InputEvent> operator+(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Turns an event into text that gtest can compare and print. Positions are left out, so an
// expected list names only the kind of event and its key or touch id.
std::string describe(const InputEvent& e) {
    switch (e.type) {
    case T::KeyDown: return "key-down " + std::to_string(int(e.key));
    case T::KeyUp: return "key-up " + std::to_string(int(e.key));
    case T::TouchDown: return "touch-down " + std::to_string(e.id);
    case T::TouchMove: return "touch-move " + std::to_string(e.id);
    case T::TouchUp: return "touch-up " + std::to_string(e.id);
    case T::TouchCancel: return "touch-cancel " + std::to_string(e.id);
    }
    return "";
}

// The audio engine is one object for the whole process, so each test borrows it with a silent
// backend and gives the old one back. The store is new for each test.
class OptionsOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts empty, which the first test relies on when it expects full volume with nothing
        // remembered.
        m_store = eng::SettingsStore::openInMemory();
        // setBackend hands back the backend it replaces; the fixture owns that one until TearDown.
        m_previous = eng::AudioEngine::getInstance().setBackend(std::make_unique<eng::NullAudioBackend>());
    }
    void TearDown() override { eng::AudioEngine::getInstance().setBackend(std::move(m_previous)); }
    // What of `events` the game gets.
    std::vector<std::string> feed(OptionsOverlay& overlay, const std::vector<InputEvent>& events) {
        std::vector<std::string> game;
        // A true result from filter means the overlay kept the event; the rest are listed in the
        // order the game would see them.
        for (const auto& e : events)
            if (!overlay.filter(e)) game.push_back(describe(e));
        return game;
    }
    // Asks the engine on every call, because a test may swap the backend halfway and an older
    // reference would then point at the replaced one.
    const eng::AudioBackend& device() const { return eng::AudioEngine::getInstance().backend(); }

    std::unique_ptr<eng::SettingsStore> m_store;
    std::unique_ptr<eng::AudioBackend> m_previous;
};

TEST_F(OptionsOverlayTest, KeysAndTheMouseSetTheVolumesAtTheDeviceAndInTheStore) {
    auto centre = [](const eng::Rect& r) { return eng::Vec2(r.getMidX(), r.getMidY()); };
    // Row 0 is the music, row 1 the effects.
    const eng::Rect musicBar = OptionsOverlay::bar(0);
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
        int music, effects;
        bool open;
    };
    // The cases run in order on one overlay, each going on from the state the last one left. The
    // effects go 100, 90, 80, then back to 90; the row stays picked, so the next case's two Rights
    // move the effects too, to 100 and no further.
    const Case cases[] = {
        {"F2 opens; Left lowers the music a step", press(KeyCode::KEY_F2) + press(KeyCode::KEY_LEFT_ARROW), 90, 100,
         true},
        {"Down picks the effects; Left twice, Right once",
         press(KeyCode::KEY_DOWN_ARROW) + press(KeyCode::KEY_LEFT_ARROW) + press(KeyCode::KEY_LEFT_ARROW) +
             press(KeyCode::KEY_RIGHT_ARROW),
         90, 90, true},
        {"never above 100", press(KeyCode::KEY_RIGHT_ARROW) + press(KeyCode::KEY_RIGHT_ARROW), 90, 100, true},
        {"the music's - button",
         {touch(T::TouchDown, 1, centre(OptionsOverlay::minusButton(0))), touch(T::TouchUp, 1)}, 80, 100, true},
        {"a touch in the bar's first tenth is 0, never below",
         {touch(T::TouchDown, 1, {musicBar.getMinX() + 2, musicBar.getMidY()}), touch(T::TouchUp, 1),
          touch(T::TouchDown, 1, centre(OptionsOverlay::minusButton(0))), touch(T::TouchUp, 1)},
         0, 100, true},
        {"Escape closes", press(KeyCode::KEY_BACK), 0, 100, false},
        {"closed, the arrows are the game's again", press(KeyCode::KEY_RIGHT_ARROW), 0, 100, false},
        {"F2 again, a touch outside the panel closes",
         press(KeyCode::KEY_F2) + std::vector<InputEvent>{touch(T::TouchDown, 1, {10, 10}), touch(T::TouchUp, 1)}, 0,
         100, false},
    };
    OptionsOverlay overlay(m_store.get(), eng::AudioEngine::getInstance());
    EXPECT_FLOAT_EQ(device().musicVolume(), 1.0f) << "nothing remembered: full volume";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The events left for the game are ignored here; the next test checks them.
        feed(overlay, c.events);
        EXPECT_EQ(overlay.isOpen(), c.open);
        EXPECT_EQ(overlay.musicVolume(), c.music);
        EXPECT_EQ(overlay.effectsVolume(), c.effects);
        // The overlay counts in percent, the device from 0 to 1: 90 becomes 0.9.
        EXPECT_FLOAT_EQ(device().musicVolume(), c.music / 100.0f);
        EXPECT_FLOAT_EQ(device().effectsVolume(), c.effects / 100.0f);
    }
    EXPECT_EQ(m_store->getIntegerForKey("launcher.volume.music"), 0);
    EXPECT_EQ(m_store->getIntegerForKey("launcher.volume.effects"), 100);

    // The next run's overlay starts from what is stored, and gives it to the device.
    eng::AudioEngine::getInstance().setBackend(std::make_unique<eng::NullAudioBackend>());
    m_store->setIntegerForKey("launcher.volume.effects", 250); // out of range: the nearest end
    // The constructor reads the store: 250 comes out as 100, and a stored 0 stays 0 instead of
    // being taken for a missing value, which would give 100.
    OptionsOverlay next(m_store.get(), eng::AudioEngine::getInstance());
    EXPECT_EQ(next.musicVolume(), 0);
    EXPECT_EQ(next.effectsVolume(), 100);
    EXPECT_FLOAT_EQ(device().musicVolume(), 0.0f);
}

TEST_F(OptionsOverlayTest, WhileItIsUpTheGameGetsOnlyTheReleasesOfWhatItHeld) {
    const auto F2 = KeyCode::KEY_F2, Down = KeyCode::KEY_DOWN_ARROW, Space = KeyCode::KEY_SPACE,
               Back = KeyCode::KEY_BACK;
    const std::string downName = std::to_string(int(Down)), spaceName = std::to_string(int(Space)),
                      backName = std::to_string(int(Back));
    // The middle of the panel, so that this touch does not count as one outside, which would close
    // the overlay.
    const eng::Vec2 inside(OptionsOverlay::panel().getMidX(), OptionsOverlay::panel().getMidY());
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
        std::vector<std::string> game;
    };
    // In the second case the Down key and touch 2 start while the overlay is closed, so the game
    // has seen them begin and must see them end. Touch 2's move in between is kept back, and so
    // are Space and touch 1, which start while it is open.
    const Case cases[] = {
        {"F2 is never the game's; closed, everything else is",
         {down(F2), up(F2), down(F2), up(F2), down(Space), up(Space)},
         {"key-down " + spaceName, "key-up " + spaceName}},
        {"a roll held into the overlay is released to the game; other keys and touches are not its",
         {down(Down), touch(T::TouchDown, 2), down(F2), up(F2), down(Space), up(Space), touch(T::TouchMove, 2),
          touch(T::TouchUp, 2), up(Down), touch(T::TouchDown, 1, inside), touch(T::TouchUp, 1), down(F2), up(F2)},
         {"key-down " + downName, "touch-down 2", "touch-up 2", "key-up " + downName}},
        {"the release of the Escape that closed it is not the game's back key",
         {down(F2), up(F2), down(Back), up(Back), down(Back), up(Back)},
         {"key-down " + backName, "key-up " + backName}},
        {"a touch that closed it stays the overlay's to its end",
         {down(F2), up(F2), touch(T::TouchDown, 1, {5, 5}), touch(T::TouchMove, 1, {6, 6}), touch(T::TouchUp, 1)},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new overlay for each case, so no held key or touch carries over from the one before.
        OptionsOverlay overlay(m_store.get(), eng::AudioEngine::getInstance());
        // Compares the whole list, so an extra event, a lost one or a changed order fails.
        EXPECT_EQ(feed(overlay, c.events), c.game);
        EXPECT_FALSE(overlay.isOpen());
    }
}

} // namespace
