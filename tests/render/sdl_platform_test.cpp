// The SDL platform around the renderer: device events to director input and callbacks,
// frame pacing, the SDL_mixer device, screenshots, and whole headless runs. Tests whose
// suite name starts with "Display" need a real display (run them under xvfb-run) and
// skip without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "actions/Action.h"
#include "assets/FileUtils.h"
#include "assets/Font.h"
#include "audio/sdl/SdlAudioBackend.h"
#include "base/Log.h"
#include "director/Director.h"
#include "input/EventDispatcher.h"
#include "platform/sdl/FramePacer.h"
#include "scene/Label.h"
#include "scene/Layer.h"
#include "scene/ParticleSystem.h"
#include "scene/Sprite.h"

using eng::Color4B;
using eng::Vec2;
using rt::Rgb;

namespace {

// ---------------------------------------------------------------- input

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    // `which` is SDL's mouse id. The default 0 stands for an ordinary mouse, while
    // SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch; one case below sends that
    // id to see it left out.
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    // SDL gives finger positions as fractions of the window, y down, not as pixels. At the 1024 x
    // 768 design size (0.25, 0.5) is point (256, 384), and (0.5, 0.25) is (512, 576) once y is
    // turned upwards.
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    // SDL reports a held key as further key-down events with `repeat` set, so a repeat differs
    // from a fresh press in this field alone.
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
SDL_Event quitEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

const char* keyName(eng::KeyCode k) {
    switch (k) {
    case eng::KeyCode::KEY_BACK: return "BACK";
    case eng::KeyCode::KEY_ENTER: return "ENTER";
    case eng::KeyCode::KEY_P: return "P";
    case eng::KeyCode::KEY_F3: return "F3";
    case eng::KeyCode::KEY_TAB: return "TAB";
    case eng::KeyCode::KEY_SPACE: return "SPACE";
    case eng::KeyCode::KEY_UP_ARROW: return "UP";
    case eng::KeyCode::KEY_DOWN_ARROW: return "DOWN";
    case eng::KeyCode::KEY_LEFT_ARROW: return "LEFT";
    case eng::KeyCode::KEY_RIGHT_ARROW: return "RIGHT";
    // A key without a name here still writes a line, so an unexpected key shows up as a mismatch
    // in the log instead of passing unseen.
    default: return "other";
    }
}

// A layer in the running scene that claims every touch and hears every key, writing
// what arrives as lines like "began 1 512,576" and "key-down BACK".
eng::RefPtr<eng::Layer> recordingLayer(std::vector<std::string>& log) {
    // The listeners keep `log` by reference, so the caller's vector has to stay alive for as long
    // as events can reach the layer.
    auto layer = eng::Layer::create();
    auto where = [](const char* what, eng::Touch* t) {
        std::ostringstream os;
        // Positions come back as floats after scaling from window to design size; rounding them
        // lets a test compare whole strings.
        os << what << " " << t->getID() << " " << std::lround(t->getLocation().x) << ","
           << std::lround(t->getLocation().y);
        return os.str();
    };
    auto touch = eng::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&log, where](eng::Touch* t, eng::Event*) { log.push_back(where("began", t)); return true; };
    touch->onTouchMoved = [&log, where](eng::Touch* t, eng::Event*) { log.push_back(where("moved", t)); };
    touch->onTouchEnded = [&log, where](eng::Touch* t, eng::Event*) { log.push_back(where("ended", t)); };
    touch->onTouchCancelled = [&log](eng::Touch* t, eng::Event*) {
        log.push_back("cancelled " + std::to_string(t->getID()));
    };
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [&log](eng::KeyCode k, eng::Event*) { log.push_back(std::string("key-down ") + keyName(k)); };
    keys->onKeyReleased = [&log](eng::KeyCode k, eng::Event*) { log.push_back(std::string("key-up ") + keyName(k)); };
    auto& events = eng::Director::getInstance()->getEventDispatcher();
    events.addEventListenerWithSceneGraphPriority(touch.get(), layer.get());
    events.addEventListenerWithSceneGraphPriority(keys.get(), layer.get());
    return layer;
}

// Feeds made-up device events to a real SdlPlatform on the software renderer. What the platform
// passes to the director is written into m_log by the recording layer, and what it reports through
// its callbacks goes into m_calls, so a test compares two lists of strings. The scene and the
// callbacks have to be in place before deliver is used, which is why SetUp does both and then
// empties the lists.
class PlatformInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director is one shared instance, so a scene left by an earlier test would otherwise
        // still be running here.
        eng::Director::purge();
        std::string why;
        // A 512 x 384 window: window pixels are half a design point.
        m_platform = rt::startOffscreen(rt::Backend::Software, &why, 512, 384);
        ASSERT_TRUE(m_platform) << why;
        auto scene = eng::Scene::create();
        scene->addChild(recordingLayer(m_log));
        eng::Director::getInstance()->runWithScene(scene.get());
        eng::PlatformCallbacks cb;
        cb.onQuit = [this] { m_calls.push_back("quit"); };
        cb.onEnterBackground = [this] { m_calls.push_back("background"); };
        cb.onEnterForeground = [this] { m_calls.push_back("foreground"); };
        cb.onToggleDebugDraw = [this] { m_calls.push_back("debug-draw"); };
        cb.onFocusLost = [this] { m_calls.push_back("focus-lost"); };
        m_platform->setCallbacks(std::move(cb));
        // The director frame inside this call also enters the scene set above, so the layer is in
        // place before a test sends its first event.
        deliver({}); // whatever SDL queued on its own (window set-up)
        m_log.clear();
        m_calls.clear();
    }
    void TearDown() override {
        // The director and its scene go first, while the platform they ran on still exists.
        eng::Director::purge();
        m_platform.reset();
    }
    // Pushes the events through SDL's queue, polls them and runs one director frame.
    void deliver(const std::vector<SDL_Event>& events) {
        // SDL_PushEvent takes a pointer to a non-const event and copies it into the queue, hence
        // the loop's own copy. It returns 1 when the event was queued, 0 when a filter dropped it
        // and a negative number on error. A failed assertion leaves this helper, not the calling
        // test.
        for (auto e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        m_platform->pollEvents(*eng::Director::getInstance());
        eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
    }

    std::unique_ptr<eng::SdlPlatform> m_platform;
    // m_log holds touches and keys in order of arrival, m_calls the names of the platform
    // callbacks. They are separate lists, so a test cannot see the order between an input line and
    // a callback.
    std::vector<std::string> m_log, m_calls;
};

TEST_F(PlatformInputTest, DeviceEventsArriveAsTouchesAndKeysInDesignPoints) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> expected;
    };
    // The cases share one platform, so a touch left down by one would carry into the next. In the
    // drag, window pixel (256, 96) doubles to (512, 192), and y up from the bottom makes that 768
    // - 192 = 576. The second motion to the same pixel adds no line. Among the fingers, 79 goes
    // down after 77 was lifted and so takes over touch id 2, while 78 still holds 3.
    const Case cases[] = {
        {"a left-button drag is touch 1",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 256, 96), mouseMotion(266, 96), mouseMotion(266, 96),
          mouseButton(SDL_MOUSEBUTTONUP, 266, 100)},
         {"began 1 512,576", "moved 1 532,576", "ended 1 532,568"}},
        {"hovering, other buttons and mouse events made from touches are not touches",
         {mouseMotion(10, 10), mouseButton(SDL_MOUSEBUTTONDOWN, 20, 20, SDL_BUTTON_RIGHT),
          mouseButton(SDL_MOUSEBUTTONUP, 20, 20, SDL_BUTTON_RIGHT),
          mouseButton(SDL_MOUSEBUTTONDOWN, 30, 30, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
         {}},
        {"fingers are touches from 2, ids reused once lifted",
         {finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 78, 0.5f, 0.25f),
          finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), finger(SDL_FINGERUP, 77, 0.5f, 0.5f),
          finger(SDL_FINGERDOWN, 79, 0.75f, 0.75f), finger(SDL_FINGERUP, 78, 0.5f, 0.25f),
          finger(SDL_FINGERUP, 79, 0.75f, 0.75f)},
         {"began 2 256,384", "began 3 512,576", "moved 2 512,384", "ended 2 512,384", "began 2 768,192",
          "ended 3 512,576", "ended 2 768,192"}},
        {"Escape, Backspace and AC_BACK are the back key; held-key repeats are not presses",
         {key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYUP, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_BACKSPACE),
          key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_UNKNOWN, true), key(SDL_KEYUP, SDLK_BACKSPACE),
          key(SDL_KEYDOWN, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK), key(SDL_KEYUP, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK)},
         {"key-down BACK", "key-up BACK", "key-down BACK", "key-up BACK", "key-down BACK", "key-up BACK"}},
        {"other keys where the engine has them",
         {key(SDL_KEYDOWN, SDLK_p), key(SDL_KEYDOWN, SDLK_RETURN), key(SDL_KEYDOWN, SDLK_q), key(SDL_KEYDOWN, SDLK_TAB)},
         {"key-down P", "key-down ENTER", "key-down TAB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        deliver(c.events);
        EXPECT_EQ(m_log, c.expected);
    }
}

// No pad can be plugged in here: the buttons' events are made up, and go the way SDL's
// game controller events go.
TEST_F(PlatformInputTest, GamepadButtonsArriveAsTheKeysTheyStandFor) {
    // Builds a controller button event and keeps `state` in step with the type, as SDL does for a
    // real pad.
    auto button = [](Uint32 type, Uint8 which) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = which;
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        return e;
    };
    const std::vector<SDL_Event> events = {
        button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),     button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A),
        button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B),     button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B),
        button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START), button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_BACK),
        button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP),
        button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
        button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
        button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
        button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X), // not the game's
    };
    auto* director = eng::Director::getInstance();
    // Handed straight to the platform instead of through deliver, so SDL's queue and its list of
    // open controllers play no part.
    for (const auto& e : events) m_platform->handleEvent(e, *director);
    director->mainLoop(1.0f / 60.0f);
    // Eleven events make ten lines, since X adds none. DOWN is pressed twice because B and the
    // D-pad's down both stand for it; B was released in between.
    EXPECT_EQ(m_log, (std::vector<std::string>{"key-down SPACE", "key-up SPACE", "key-down DOWN", "key-up DOWN",
                                               "key-down P", "key-down BACK", "key-down UP", "key-down DOWN",
                                               "key-down LEFT", "key-down RIGHT"}));
}

// Pads plugged in and out through SDL's virtual joysticks, on a window of the dummy video
// driver: what their buttons and left stick say, the mapping sources, and an unplug.
class PadTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::purge();
        // SDL drops a pad's input while no window has the keyboard focus, and the dummy
        // driver's window never gets it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // The scene is set up without a platform. Each test calls startWindow itself, because the
        // mapping files and the environment have to be chosen before the platform starts.
        auto scene = eng::Scene::create();
        scene->addChild(recordingLayer(m_log));
        eng::Director::getInstance()->runWithScene(scene.get());
    }
    void TearDown() override {
        // A test may already have called stop; the second call finds m_opened empty and m_platform
        // null, and has nothing left to close.
        stop();
        eng::Director::purge();
        // SDL hints belong to the process, so this one is put back for the tests that run after
        // this fixture.
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    }
    // Pads go with the platform, which holds SDL's joysticks (a pad plugged in while it runs).
    void stop() {
        // The order matters: close the open handles, then detach the virtual pads, then drop the
        // platform that keeps SDL's joysticks running. Detaching moves the remaining device
        // indices down, so the loop below keeps taking index 0 until no virtual pad is there.
        for (SDL_Joystick* j : m_opened) SDL_JoystickClose(j);
        // Emptied so that a later stop does not close the same handles again.
        m_opened.clear();
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0)) SDL_JoystickDetachVirtual(0);
        m_platform.reset();
    }
    // Plugs in a pad of `type` with SDL's standard buttons and axes; its instance id.
    SDL_JoystickID attach(SDL_JoystickType type, const char* name) {
        // Needs SDL's joystick subsystem to be running, either through the platform or through the
        // explicit start in guid.
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = Uint16(type);
        // The raw axes and buttons are as many as SDL's standard controller ones, so the tests can
        // use constants such as SDL_CONTROLLER_AXIS_LEFTY directly as raw indices.
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.vendor_id = 0x1234;
        d.name = name;
        // The result is a device index, which shifts as pads come and go. It serves just to open
        // the pad; callers get the instance id, which stays with the pad while it is plugged in.
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        // SDL_JoystickFromInstanceID finds joysticks that are open, so stick depends on this
        // handle. It stays in m_opened until stop closes it, even if the pad is unplugged first.
        SDL_Joystick* j = SDL_JoystickOpen(index);
        m_opened.push_back(j);
        return SDL_JoystickInstanceID(j);
    }
    // The pad's GUID as mapping databases write it: without the name's checksum (SDL
    // matches such a line to the pad by its name).
    std::string guid(SDL_JoystickType type, const char* name) {
        // No platform is running yet, so the joystick subsystem is started here and ended again
        // below. A temporary pad is attached, its GUID read, and the pad removed. Call this before
        // startWindow, because the stop inside would also drop a running platform.
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        const SDL_JoystickID id = attach(type, name);
        char text[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(SDL_JoystickFromInstanceID(id)), text, sizeof text);
        stop();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        std::string out = text;
        // The text has two hex digits for each of the GUID's 16 bytes, and the name's checksum is
        // the third and fourth byte, so it sits at characters 4 to 7.
        out.replace(4, 4, "0000");
        return out;
    }
    void startWindow(const std::vector<std::string>& mappingFiles) {
        // `headless` is left at its default here, unlike in startOffscreen, so the platform opens
        // a window on whichever video driver the environment names.
        eng::PlatformConfig config;
        config.softwareRender = true;
        config.windowWidth = 512;
        config.windowHeight = 384;
        config.gamepadMappingFiles = mappingFiles;
        m_platform = std::make_unique<eng::SdlPlatform>();
        std::string error;
        ASSERT_TRUE(m_platform->init(config, &error)) << error;
        eng::PlatformCallbacks cb;
        cb.onFocusLost = [this] { m_calls.push_back("focus-lost"); };
        m_platform->setCallbacks(std::move(cb));
        // Enters the scene and takes whatever SDL queued during start-up. Only m_log is emptied
        // afterwards: a focus-lost call made this early stays in m_calls and would fail the first
        // comparison there.
        frame();
        m_log.clear();
    }
    void frame() {
        m_platform->pollEvents(*eng::Director::getInstance());
        eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
    }
    // Gives null once the pad's handle has been closed, so it is meant for the time between attach
    // and stop.
    SDL_Joystick* stick(SDL_JoystickID id) { return SDL_JoystickFromInstanceID(id); }
    void unplug(SDL_JoystickID id) {
        // SDL detaches by device index, so the index is looked up from the instance id at the
        // moment it is needed. An id that matches no device does nothing and reports nothing.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) != id) continue;
            ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
            return;
        }
    }

    std::unique_ptr<eng::SdlPlatform> m_platform;
    std::vector<SDL_Joystick*> m_opened;
    std::vector<std::string> m_log, m_calls;
};

TEST_F(PadTest, TheLeftStickIsTheDpadAndAnUnpluggedPadLetsGoAndPauses) {
    startWindow({});
    // Attached after the window has started, so the platform hears of the pad through an event in
    // the next frame, as when a player plugs one in.
    const SDL_JoystickID pad = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "test pad");
    frame(); // plugged in: opened
    m_log.clear();
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> input;
    };
    // The steps build on each other, as the stick and the button stay where the last one left
    // them. SDL axes run from -32768 to 32767 with up negative. At -30000 the stick presses UP,
    // and easing back to -12000 keeps it held. Going from there to 30000 without stopping in the
    // middle must release UP before pressing DOWN. The last two steps leave A and LEFT held for
    // the unplugging below.
    const Step steps[] = {
        {"the stick up", [&] { SDL_JoystickSetVirtualAxis(stick(pad), SDL_CONTROLLER_AXIS_LEFTY, -30000); }, {"key-down UP"}},
        {"eased back, not yet let go", [&] { SDL_JoystickSetVirtualAxis(stick(pad), SDL_CONTROLLER_AXIS_LEFTY, -12000); }, {}},
        {"straight across to down",
         [&] { SDL_JoystickSetVirtualAxis(stick(pad), SDL_CONTROLLER_AXIS_LEFTY, 30000); },
         {"key-up UP", "key-down DOWN"}},
        {"back to the centre", [&] { SDL_JoystickSetVirtualAxis(stick(pad), SDL_CONTROLLER_AXIS_LEFTY, 0); }, {"key-up DOWN"}},
        {"A held", [&] { SDL_JoystickSetVirtualButton(stick(pad), SDL_CONTROLLER_BUTTON_A, SDL_PRESSED); },
         {"key-down SPACE"}},
        {"and the stick left", [&] { SDL_JoystickSetVirtualAxis(stick(pad), SDL_CONTROLLER_AXIS_LEFTX, -32000); },
         {"key-down LEFT"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        m_log.clear();
        step.act();
        frame();
        EXPECT_EQ(m_log, step.input);
        EXPECT_EQ(m_calls, std::vector<std::string>{});
    }
    m_log.clear();
    unplug(pad);
    frame();
    // Sorted because the order in which held keys are released is not part of what is checked.
    std::sort(m_log.begin(), m_log.end());
    EXPECT_EQ(m_log, (std::vector<std::string>{"key-up LEFT", "key-up SPACE"})) << "nothing stays held";
    EXPECT_EQ(m_calls, std::vector<std::string>{"focus-lost"}) << "the level pauses as when the focus goes";
}

TEST_F(PadTest, APadSdlDoesNotKnowPlaysWithTheMappingFileOrTheEnvironmentsMapping) {
    test::TempDir dir;
    // Taken before any window starts, since guid ends with stop. The mapping line must carry the
    // same type and name as the pad attached in the loop, or it would not apply to it.
    const std::string id = guid(SDL_JOYSTICK_TYPE_UNKNOWN, "odd pad");
    // The file makes button 5 "b" (roll); the environment makes it "a" (jump) and wins.
    dir.write("gamecontrollerdb.txt", "# a comment\n" + id + ",odd pad,b:b5,start:b6,platform:Linux,\n");
    struct Case {
        const char* name;
        const char* env;
        std::vector<std::string> files;
        std::vector<std::string> input;
    };
    // Each case presses raw buttons 5 and 6. With the file they are "b" and "start", which arrive
    // as DOWN and P. The environment's line names button 5 alone and takes the place of the file's
    // whole line, so 5 arrives as SPACE and 6 as nothing. The second case lists a missing file
    // first to show that it does not keep the next one from being read.
    const Case cases[] = {
        {"no mapping: not a gamepad", nullptr, {dir.file("missing.txt")}, {}},
        {"the file's", nullptr, {dir.file("missing.txt"), dir.file("gamecontrollerdb.txt")}, {"key-down DOWN", "key-down P"}},
        {"the environment's over the file's", "a:b5", {dir.file("gamecontrollerdb.txt")}, {"key-down SPACE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SDL reads this variable when its controller support starts, so it has to be set before
        // startWindow. The optional is declared outside the `if` so that the setting lasts for the
        // whole pass.
        std::optional<test::ScopedEnv> env;
        if (c.env) env.emplace("SDL_GAMECONTROLLERCONFIG", (id + ",odd pad," + c.env + ",platform:Linux,").c_str());
        startWindow(c.files);
        // A virtual pad of unknown type gets no mapping of its own from SDL, unlike one of the
        // game controller type, so what arrives depends on the mapping lines alone.
        const SDL_JoystickID pad = attach(SDL_JOYSTICK_TYPE_UNKNOWN, "odd pad");
        frame();
        m_log.clear();
        SDL_JoystickSetVirtualButton(stick(pad), 5, SDL_PRESSED);
        SDL_JoystickSetVirtualButton(stick(pad), 6, SDL_PRESSED);
        frame();
        EXPECT_EQ(m_log, c.input);
        // Both buttons are let go and a frame is run before the pad is removed, so the case ends
        // with nothing held.
        SDL_JoystickSetVirtualButton(stick(pad), 5, SDL_RELEASED);
        SDL_JoystickSetVirtualButton(stick(pad), 6, SDL_RELEASED);
        frame();
        // The next case needs a new platform, because the mapping files are handed over in its
        // configuration at start.
        stop();
        m_log.clear();
    }
}

TEST_F(PlatformInputTest, WindowEventsReachTheCallbacks) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> calls, input;
    };
    // The cases run in order on one platform, so a case that minimises also restores; otherwise
    // the lone restore in the third case would not be one that follows no minimise. Where a touch
    // is cancelled, the later button-up must add no "ended" line. Pixel (100, 100) is point (200,
    // 568), since 768 - 200 = 568. F3 reaches the callback and is still passed on as a key.
    const Case cases[] = {
        {"closing the window quits", {quitEvent()}, {"quit"}, {}},
        {"minimise and restore", {windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)},
         {"background", "foreground"}, {}},
        {"a restore that follows no minimise", {windowEvent(SDL_WINDOWEVENT_RESTORED)}, {}, {}},
        {"minimising cancels a held touch",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), windowEvent(SDL_WINDOWEVENT_MINIMIZED),
          mouseButton(SDL_MOUSEBUTTONUP, 100, 100), windowEvent(SDL_WINDOWEVENT_RESTORED)},
         {"background", "foreground"},
         {"began 1 200,568", "cancelled 1"}},
        {"losing the focus is said once and cancels a held touch; getting it back is not",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
          windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), mouseButton(SDL_MOUSEBUTTONUP, 100, 100)},
         {"focus-lost"},
         {"began 1 200,568", "cancelled 1"}},
        {"F3 toggles the debug overlay", {key(SDL_KEYDOWN, SDLK_F3), key(SDL_KEYUP, SDLK_F3)}, {"debug-draw"},
         {"key-down F3", "key-up F3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.clear();
        m_log.clear();
        deliver(c.events);
        EXPECT_EQ(m_calls, c.calls);
        EXPECT_EQ(m_log, c.input);
    }
}

// ---------------------------------------------------------------- pacing

// Simulated clock: each frame's work takes `work` seconds, every sleep overshoots by
// `overshoot`; the pacer decides how long to sleep.
struct PacedRun {
    int frames = 0;
    // Times are in seconds. minDt starts at 1, far above the frame times expected here, so that
    // ordinary frames replace it.
    double sumDt = 0, minDt = 1, maxDt = 0;
};
// A negative stallAt means no stall. Otherwise the first frame whose work ends at or after stallAt
// takes `stall` seconds longer, once. No real time passes: `now` moves forward only by the amounts
// added here, so the results do not depend on how busy the machine is.
PacedRun runPaced(double seconds, double work, double overshoot, double stallAt = -1, double stall = 0) {
    eng::FramePacer pacer;
    const double interval = 1.0 / 60.0;
    double now = 0;
    // Gives the pacer its starting time. The returned step is dropped because no frame has been
    // worked on yet.
    pacer.startFrame(now, interval);
    PacedRun run;
    bool stalled = false;
    while (now < seconds) {
        now += work;
        if (!stalled && stallAt >= 0 && now >= stallAt) {
            now += stall;
            stalled = true;
        }
        const double wait = pacer.waitTime(now);
        // The overshoot is added only when there was a sleep. A frame whose work already fills the
        // interval goes straight on to the next.
        if (wait > 0) now += wait + overshoot;
        const double dt = pacer.startFrame(now, interval);
        ++run.frames;
        run.sumDt += dt;
        run.minDt = std::min(run.minDt, dt);
        run.maxDt = std::max(run.maxDt, dt);
    }
    return run;
}

TEST(FramePacer, FramesComeAtSixtyPerSecondWhateverTheRefreshRate) {
    struct Case {
        const char* name;
        double work, overshoot;
        int frames; // in 10 s
        double dt;
    };
    // Ten seconds at 60 a second is 600 frames. With sleeps 0.7 ms too long, a pacer that just
    // waited out each interval would take about 17.4 ms a frame and reach some 576, so 600 shows
    // that the lateness is made up. At 1/40 s of work there is nothing left to wait for: 400
    // frames of 25 ms.
    const Case cases[] = {
        {"144 Hz presents", 1.0 / 144, 0, 600, 1.0 / 60},
        {"sleeps overshoot by 0.7 ms", 1.0 / 144, 0.0007, 600, 1.0 / 60},
        {"no vsync at all", 0.0005, 0.0002, 600, 1.0 / 60},
        {"a machine too slow for 60", 1.0 / 40, 0, 400, 1.0 / 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PacedRun run = runPaced(10.0, c.work, c.overshoot);
        // One frame of slack, because the loop finishes the frame in which `now` passes the end.
        EXPECT_NEAR(run.frames, c.frames, 1);
        EXPECT_NEAR(run.sumDt / run.frames, c.dt, 0.0005);
    }
}

TEST(FramePacer, AStallIsClampedAndNotCaughtUpWithABurst) {
    const PacedRun run = runPaced(3.0, 1.0 / 144, 0, 1.0, 0.5);
    EXPECT_FLOAT_EQ(float(run.maxDt), float(eng::FramePacer::kMaxDt));
    // The limit is about 15.7 ms. Frames run back to back to make up for the stall would last only
    // their 1/144 s of work, about 6.9 ms, and fall below it.
    EXPECT_GT(run.minDt, 1.0 / 60 - 0.001) << "no zero-length frames after the stall";
    EXPECT_NEAR(run.frames, 150, 2); // 3 s at 60, minus the 0.5 s lost
}

TEST(SdlPlatform, HeadlessFramesAreExactlyTheIntervalWithoutWaiting) {
    std::string why;
    auto platform = rt::startOffscreen(rt::Backend::Software, &why);
    ASSERT_TRUE(platform) << why;
    // Compared for exact equality: a step that took in measured time would almost surely differ.
    // Headless runs rely on this, since their frame count alone then decides how much game time
    // passes.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(platform->waitForNextFrame(1.0 / 60.0), float(1.0 / 60.0));
}

// ---------------------------------------------------------------- audio

// 0.1 s of a quiet 440 Hz tone, 16-bit mono.
void writeWav(const std::string& path) {
    const int rate = 22050, samples = rate / 10;
    std::ofstream out(path, std::ios::binary);
    // Numbers are written as they lie in memory, which matches WAV's little-endian layout on a
    // little-endian machine.
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: 36 bytes of headers plus the samples. For
    // 2205 samples of 2 bytes that is 36 + 4410 = 4446.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: PCM, one channel, the sample rate, bytes per second,
    // bytes per sample frame and bits per sample. The two rates have to agree: 22050 samples of 2
    // bytes are 44100 bytes a second.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // The peak of 8000 is about a quarter of the 16-bit range. The cast to uint16_t keeps the bits
    // of negative samples as they are.
    for (int i = 0; i < samples; ++i) u16(uint16_t(int16_t(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate))));
}

TEST(SdlAudioBackend, PlaysCachedEffectsAndLoopingMusic) {
    test::TempDir dir;
    const std::string wav = dir.file("beep.wav");
    writeWav(wav);
    std::string reason;
    auto audio = eng::SdlAudioBackend::open(&reason); // the test main picks the dummy audio driver
    ASSERT_TRUE(audio) << reason;
    audio->preloadEffect(wav);
    // A second preload of the same path must find the first one, so the cache still counts one
    // effect.
    audio->preloadEffect(wav);
    EXPECT_EQ(audio->cachedEffects(), 1u);
    EXPECT_GT(audio->playEffect(wav, false, 1.0f, -0.5f, 0.5f), 0u);
    // Checked straight after the start, because the tone lasts a tenth of a second.
    EXPECT_GE(audio->playingChannels(), 1);
    audio->stopAllEffects();
    EXPECT_EQ(audio->playingChannels(), 0);

    // Looped, so that the short tone cannot run out between the checks on pausing and resuming.
    audio->playMusic(wav, true);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->pauseMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->resumeMusic();
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());

    // Set up just before the failing calls, so that their messages are the ones counted. Each call
    // returns 0 for "not playing", yet the log must mention the file once.
    eng::LogCapture log;
    EXPECT_EQ(audio->playEffect(dir.file("missing.wav"), false, 1, 0, 1), 0u);
    EXPECT_EQ(audio->playEffect(dir.file("missing.wav"), false, 1, 0, 1), 0u);
    EXPECT_EQ(log.count("missing.wav"), 1u) << "a file that cannot be read is reported once";
}

// ---------------------------------------------------------------- screenshots and whole runs

// A resource root with a font and two images, a small scene and the launcher's loop.
class RunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::purge();
        // The temporary folder becomes the one search root, so the tests find just the files made
        // here. The font cache is emptied because an earlier test used a folder of its own.
        eng::FileUtils::getInstance().setSearchRoots({m_dir.path()});
        eng::FontCache::getInstance().clear();
        std::filesystem::create_directories(m_dir.file("fonts"));
        // Needs DejaVu Sans at this path; copy_file throws when it is missing, and the test then
        // fails in set-up. The folder has to be made first, as copy_file does not create it.
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   m_dir.file("fonts/DejaVuSans.ttf"));
        rt::writePng(m_dir.file("box.png"), 64, 64, [](int x, int y) {
            const bool border = x < 4 || y < 4 || x >= 60 || y >= 60;
            return border ? Color4B(255, 255, 255, 255) : Color4B(220, 60, 30, 255);
        });
        rt::writePng(m_dir.file("puff.png"), 16, 16, [](int x, int y) {
            // Distance from the image's centre, which lies between pixels 7 and 8, over a radius
            // of 8. Pixel (7, 7) gives about 0.09 and an alpha of 232. The corner gives about
            // 1.33, and the clamp brings the negative result to 0 before it is turned into a byte.
            const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f) / 8.0f;
            return Color4B(255, 255, 255, uint8_t(std::clamp(1.0f - d, 0.0f, 1.0f) * 255));
        });
    }
    void TearDown() override { eng::Director::purge(); }

    // A small scene: a sky, a box that moves 200 points right in the first second and
    // turns, a caption and smoke. Returns the box.
    eng::RefPtr<eng::Sprite> buildScene() {
        auto scene = eng::Scene::create();
        scene->addChild(eng::LayerColor::create(Color4B(40, 60, 120, 255)));
        auto box = eng::Sprite::create("box.png");
        box->setPosition(300, 400);
        box->setScale(2);
        // The move ends at (500, 400) after one second. The runs below last 90 or 120 frames, so
        // their pictures show the box at rest and do not depend on the exact time of the last
        // frame.
        box->runAction(eng::MoveBy::create(1.0f, Vec2(200, 0)));
        scene->addChild(box);
        auto caption = eng::Label::createWithTTF("Mirelock3 off-screen", "DejaVuSans.ttf", 36);
        caption->setPosition(512, 650);
        scene->addChild(caption);
        auto smoke = eng::ParticleSystem::createSmoke(80);
        smoke->setTexture(eng::Director::getInstance()->getTextureCache().addImage("puff.png").get());
        smoke->setPosition(800, 150);
        scene->addChild(smoke);
        eng::Director::getInstance()->runWithScene(scene.get());
        return box;
    }

    // The launcher's loop, headless.
    static void run(eng::Platform& platform, int frames) {
        auto* director = eng::Director::getInstance();
        for (int i = 0; i < frames; ++i) {
            platform.pollEvents(*director);
            // waitForNextFrame gives the step for the frame. Headless it is exactly the interval,
            // so 120 frames are two seconds of the scene. The display tests use this loop with a
            // real window, where the clock decides.
            director->mainLoop(platform.waitForNextFrame(director->getAnimationInterval()));
            platform.beginFrame();
            director->drawScene(*platform.renderer());
            platform.endFrame();
        }
    }

    static rt::Frame loadPng(const std::string& path) {
        rt::Frame f;
        eng::sdl::SurfacePtr raw(IMG_Load(path.c_str()));
        EXPECT_TRUE(raw) << IMG_GetError();
        // EXPECT_TRUE does not end the function, so a failed load stops here. The empty frame has
        // no size, and sampling it gives (-1, -1, -1), which matches no colour.
        if (!raw) return f;
        eng::sdl::SurfacePtr rgba(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
        f.width = rgba->w;
        f.height = rgba->h;
        f.rgba.resize(size_t(f.width) * size_t(f.height) * 4);
        // Copied row by row because an SDL surface may pad its rows (`pitch`), while Frame::at
        // expects them packed at width * 4 bytes.
        for (int y = 0; y < f.height; ++y)
            std::memcpy(&f.rgba[size_t(y) * size_t(f.width) * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                        size_t(f.width) * 4);
        return f;
    }

    test::TempDir m_dir;
};

// A window of another shape, on SDL's dummy video driver (a window without a display):
// the picture keeps its shape between black bars, screenshots stay at the design size,
// the mouse lands where the picture shows, and switching full screen on and off any
// number of times leaves the same picture.
TEST_F(RunFixture, AWindowOfAnotherShapeShowsThePictureBetweenBlackBarsAndMapsTheMouseThroughIt) {
    // Set again because other tests in this process choose the "offscreen" or "x11" driver.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    eng::PlatformConfig config;
    config.windowWidth = 1600;
    config.windowHeight = 900;
    config.softwareRender = true;
    eng::SdlPlatform platform;
    std::string error;
    ASSERT_TRUE(platform.init(config, &error)) << error;
    auto scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create(Color4B(40, 60, 120, 255))); // the whole design surface
    rt::writeSolidPng(m_dir.file("square.png"), 100, 100, Color4B(255, 255, 255, 255));
    auto square = eng::Sprite::create("square.png");
    square->setPosition(512, 384);
    scene->addChild(square);
    std::vector<std::string> log;
    scene->addChild(recordingLayer(log));
    eng::Director::getInstance()->runWithScene(scene.get());

    auto picture = [&](const char* name) {
        // Frames are drawn before the picture is taken so that it shows the window as it is after
        // the switches.
        run(platform, 2);
        EXPECT_TRUE(platform.saveWindowScreenshot(m_dir.file(name), &error)) << error;
        return loadPng(m_dir.file(name));
    };
    // Pixel (x, y) of a window picture, y down from the top.
    auto px = [](const rt::Frame& f, int x, int y) { return f.at(Vec2(float(x) + 0.5f, float(f.height - y) - 0.5f)); };
    // The design surface is scaled by the height, 900 / 768 = 1.171875, which makes it 1200 pixels
    // wide. That leaves (1600 - 1200) / 2 = 200 pixels of black on each side, so the picture spans
    // x from 200 to 1400.
    const Rgb sky{40, 60, 120}, white{255, 255, 255}, black{0, 0, 0};
    for (int toggles : {0, 1, 3, 4}) {
        SCOPED_TRACE(std::to_string(toggles) + " switches to and from full screen");
        for (int i = 0; i < toggles; ++i) platform.setFullscreen(!platform.isFullscreen());
        // An odd number of switches ends in full screen (three go on, off, on), so one more brings
        // the window back. The picture is thus compared in the window each time.
        if (platform.isFullscreen()) platform.setFullscreen(false);
        const rt::Frame win = picture("window.png");
        ASSERT_EQ(win.width, 1600);
        ASSERT_EQ(win.height, 900);
        EXPECT_EQ(px(win, 100, 450), black) << "left bar";
        EXPECT_EQ(px(win, 1500, 450), black) << "right bar";
        // This pixel and the next lie just inside the picture's top left and bottom right corners,
        // so a shift or a wrong scale of more than a few pixels would put black there.
        EXPECT_EQ(px(win, 205, 5), sky) << "the picture starts 200 pixels in";
        EXPECT_EQ(px(win, 1394, 894), sky);
        // The 100-point square is as wide as it is tall: 100 · 900/768 pixels each way.
        int wide = 0, tall = 0;
        for (int x = 0; x < 1600; ++x) wide += px(win, x, 450) == white;
        for (int y = 0; y < 900; ++y) tall += px(win, 800, y) == white;
        // 100 * 1.171875 is about 117. Only pure white pixels are counted, and the slack of 2
        // allows for blended edges.
        EXPECT_NEAR(wide, 117, 2);
        EXPECT_NEAR(tall, 117, 2);
    }
    ASSERT_TRUE(platform.saveScreenshot(m_dir.file("shot.png"), &error)) << error;
    const rt::Frame shot = loadPng(m_dir.file("shot.png"));
    EXPECT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.height, 768);
    EXPECT_EQ(shot.at(Vec2(2, 384)), sky) << "no bars in a screenshot";

    log.clear();
    // The mouse is mapped back through bars and scale: (800 - 200) / 1.171875 = 512, and y 450 is
    // 384 from the top, so 384 from the bottom too. Pixel (200, 0) is the picture's top left
    // corner, point (0, 768).
    std::vector<SDL_Event> clicks = {mouseButton(SDL_MOUSEBUTTONDOWN, 800, 450), mouseButton(SDL_MOUSEBUTTONUP, 200, 0)};
    for (auto& e : clicks) platform.handleEvent(e, *eng::Director::getInstance());
    eng::Director::getInstance()->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"began 1 512,384", "ended 1 0,768"}));
}

class HeadlessRunTest : public RunFixture, public ::testing::WithParamInterface<rt::Backend> {};

TEST_P(HeadlessRunTest, SavesTheLastFrameAsADesignSizedPng) {
    std::string why;
    auto platform = rt::startOffscreen(GetParam(), &why);
    if (!platform) GTEST_SKIP() << why;
    std::string error;
    // Before a first frame a screenshot must fail and give a reason, not write an empty picture.
    EXPECT_FALSE(platform->saveScreenshot(m_dir.file("early.png"), &error)) << "nothing drawn yet";
    EXPECT_FALSE(error.empty());

    buildScene();
    run(*platform, 120);
    const std::string shot = m_dir.file("shots/run.png"); // the folder is made on demand
    ASSERT_TRUE(platform->saveScreenshot(shot, &error)) << error;
    // When this variable names a folder, the picture is also copied there to be looked at, under
    // the backend's name. The temporary folder's copy is the one checked.
    if (const char* keep = std::getenv("MIRELOCK_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(keep);
        std::filesystem::copy_file(shot, std::string(keep) + "/headless-" + rt::backendName({GetParam(), 0}) + ".png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const rt::Frame f = loadPng(shot);
    ASSERT_EQ(f.width, 1024);
    ASSERT_EQ(f.height, 768);
    EXPECT_EQ(f.at(Vec2(500, 400)), (Rgb{220, 60, 30})) << "the box where the move left it";
    EXPECT_EQ(f.at(Vec2(300, 400)), (Rgb{40, 60, 120})) << "sky where it started";
    // The image's 4-pixel border is 8 points wide at scale 2. The box reaches from 500 - 64 = 436
    // to 564, so x = 438 lies within the border at 436 to 444.
    EXPECT_EQ(f.at(Vec2(500 - 62, 400)), (Rgb{255, 255, 255})) << "its border, scaled twice";
    // The sky's red is 40, so the limits of 200 here and 90 for the smoke leave it out. The counts
    // stay low so that the exact shape of letters and puffs does not matter.
    EXPECT_GT(f.count(eng::Rect(312, 630, 400, 40), [](const Rgb& p) { return p.r > 200 && p.g > 200; }), 200)
        << "the caption";
    EXPECT_GT(f.count(eng::Rect(740, 150, 120, 200), [](const Rgb& p) { return p.r > 90; }), 100) << "the smoke";
}

INSTANTIATE_TEST_SUITE_P(Backends, HeadlessRunTest, ::testing::Values(rt::Backend::Gl, rt::Backend::Software),
                         rt::backendName);

// ---------------------------------------------------------------- with a display

class DisplayWindow : public RunFixture {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // Skipping returns before the base set-up makes its files, and GoogleTest then leaves out
        // the test body.
        if (!display || !*display) GTEST_SKIP() << "needs a display (run under xvfb-run)";
        RunFixture::SetUp();
    }
    std::unique_ptr<eng::SdlPlatform> openWindow(int w, int h) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        eng::PlatformConfig config;
        config.windowWidth = w;
        config.windowHeight = h;
        auto platform = std::make_unique<eng::SdlPlatform>();
        std::string error;
        // A failed start is recorded but the platform is returned all the same, so callers check
        // canRender before drawing.
        EXPECT_TRUE(platform->init(config, &error)) << error;
        return platform;
    }
};

TEST_F(DisplayWindow, AWindowOfAnySizeScreenshotsWhatOffscreenDraws) {
    std::string why;
    rt::Frame offscreen;
    {
        // The reference picture is made in a scope of its own, so that this platform is gone
        // before a window opens. The director is emptied inside the scope, while the renderer its
        // scene was drawn with still exists.
        auto platform = rt::startOffscreen(rt::Backend::Gl, &why);
        if (!platform) GTEST_SKIP() << why;
        buildScene();
        run(*platform, 90);
        ASSERT_TRUE(platform->saveScreenshot(m_dir.file("offscreen.png"), &why)) << why;
        offscreen = loadPng(m_dir.file("offscreen.png"));
        eng::Director::purge();
    }
    // The scene is built anew for each platform, so fonts loaded under the one before are dropped
    // first.
    eng::FontCache::getInstance().clear();
    const int sizes[][2] = {{1024, 768}, {800, 600}, {1600, 900}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        auto platform = openWindow(size[0], size[1]);
        ASSERT_TRUE(platform && platform->canRender());
        EXPECT_EQ(platform->renderDriver(), "opengl");
        buildScene();
        run(*platform, 90);
        const std::string shot = m_dir.file("window.png");
        ASSERT_TRUE(platform->saveScreenshot(shot, &why)) << why;
        const rt::Frame windowed = loadPng(shot);
        ASSERT_EQ(windowed.width, 1024);
        ASSERT_EQ(windowed.height, 768);
        // The points are the inside of the box (twice) and sky (twice), away from smoke and
        // caption. A window is paced by the clock, so moving parts need not match the off-screen
        // run.
        for (Vec2 p : {Vec2(500, 400), Vec2(300, 400), Vec2(450, 420), Vec2(100, 700)}) {
            // A window of the design size must match exactly; in the others each colour channel
            // may differ by up to 6.
            EXPECT_TRUE(rt::near(windowed.at(p), offscreen.at(p), size[0] == 1024 ? 0 : 6))
                << "at (" << p.x << ", " << p.y << "): " << windowed.at(p) << " vs " << offscreen.at(p);
        }
        eng::Director::purge();
        eng::FontCache::getInstance().clear();
    }
}

// Vsync is asked for unless turned off; frames are paced by the clock either way, one
// 1/60 s interval a frame (FramePacer above).
TEST_F(DisplayWindow, VsyncIsOnUnlessTurnedOff) {
    for (bool vsync : {true, false}) {
        SCOPED_TRACE(vsync ? "default" : "--no-vsync");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        eng::PlatformConfig config;
        config.vsync = vsync;
        eng::SdlPlatform platform;
        std::string error;
        ASSERT_TRUE(platform.init(config, &error)) << error;
        SDL_RendererInfo info{};
        // SDL's own renderer is asked as well, so that the platform's answer is checked against
        // what was really set up.
        ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(platform.window()), &info), 0) << SDL_GetError();
        EXPECT_EQ(platform.hasVsync(), vsync);
        EXPECT_EQ((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0, vsync);
        eng::Director::purge();
    }
}

TEST_F(DisplayWindow, F11TogglesFullscreen) {
    auto platform = openWindow(1024, 768);
    ASSERT_TRUE(platform && platform->canRender());
    auto* director = eng::Director::getInstance();
    for (bool expected : {true, false}) {
        // Press and release are both sent. If the release switched too, the pair would cancel out
        // and the first pass would still find a window.
        SDL_Event down = key(SDL_KEYDOWN, SDLK_F11), up = key(SDL_KEYUP, SDLK_F11);
        SDL_PushEvent(&down);
        SDL_PushEvent(&up);
        platform->pollEvents(*director);
        EXPECT_EQ(platform->isFullscreen(), expected);
    }
}

// The software renderer draws into the window's own memory: no GL library comes into
// the process (SDL would otherwise load the whole GL stack to decide how to show it).
TEST(DisplaySoftwareWindow, LoadsNoGlLibrary) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs a display (ctest runs it under Xvfb)";
    // Looks through the process's memory map, a Linux file, for GL libraries or drivers. It
    // returns the first matching line, or an empty string, so a failure prints which library came
    // in.
    auto glMapped = [] {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find("libGL") != std::string::npos || line.find("libEGL") != std::string::npos ||
                line.find("_dri.so") != std::string::npos)
                return line;
        return std::string();
    };
    // A library that an earlier test loaded may stay mapped, and this test could not tell it from
    // one loaded here.
    if (!glMapped().empty()) GTEST_SKIP() << "an earlier test of this process loaded GL";
    test::ScopedEnv x11("SDL_VIDEODRIVER", "x11");
    eng::Director::purge();
    eng::PlatformConfig config;
    config.softwareRender = true;
    eng::SdlPlatform platform;
    std::string error;
    ASSERT_TRUE(platform.init(config, &error)) << error;
    EXPECT_EQ(platform.renderDriver(), "software");
    // One whole frame is shown before the second look, because SDL may settle how to bring the
    // picture to the window no earlier than that.
    platform.beginFrame();
    platform.endFrame();
    EXPECT_EQ(glMapped(), "");
    eng::Director::purge();
}

} // namespace
