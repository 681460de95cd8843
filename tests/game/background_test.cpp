// The scenery layer: its bands per theme and layout, the effect timer, the city's trains
// and planes and the jungle's lightning and rain, driven frame by frame with a seeded
// random(). The expected draws come from replaying the same seed, so the tests check the
// order and number of draws as well as the timing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "scenery/Background.h"
#include "CoreFixtures.h"
#include "game/GameLayer.h"
#include "game/HudLayer.h"
#include "assets/FileUtils.h"
#include "audio/AudioEngine.h"
#include "scene/ParticleSystem.h"
#include "storage/SettingsStore.h"

namespace {

// Checks the scenery layer by running it against a replay of its own random draws. UpdateCamera
// advances the scenery's effect counter, while the director's frames run the blinks and crossings
// already started, so a test that calls just frames moves actions without bringing an event
// nearer. cityEvents and jungleEvents seed random(), take the draws the scenery is expected to
// take and list the outcome; the test then seeds again with the same number and lets watchCity or
// watchJungle record what appears. One draw too many or too few in the scenery shifts what follows
// and breaks the comparison.
constexpr int kCityFirst = 300, kCityEvery = 299;
// First is the number of the UpdateCamera call, counted from 1, that brings the first event; Every
// is the distance to each later one. The jungle's events so fall on calls 500, 999, 1498 and the
// city's on 300, 599, 898.
constexpr int kJungleFirst = 500, kJungleEvery = 499;

// Positions are laid out on a 480 by 320 grid and scaled to a 1024 by 768 screen, the two axes by
// different factors: x by about 2.133, y by 2.4. An expected position therefore has to name the
// factor the scenery uses for it.
float fx() { return 1024.f / 480; }
float fy() { return 768.f / 320; }

// Holds one scenery layer, in the running scene and in bg, on small generated images and an
// in-memory store. The store is a member and outlives TearDown, which drops the scenery first and
// clears the UserDefault pointer before the store itself is destroyed with the fixture.
class BackgroundTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        mXOffsetFactor = xOff = fx();
        mYOffsetFactor = yOff = fy();
        store = eng::SettingsStore::openInMemory();
        eng::UserDefault::setInstance(store.get());
        store->setBoolForKey("sound", true);
        eng::AudioEngine::getInstance().clearRequests();
        // The width matters, since the bands place their tiles by it: 1024 wide, the second tile
        // of a stretched band is expected at 1.6 * 1024 * 1.5. The height is not checked by these
        // tests, so 16 keeps the files small.
        for (const char* tile : {"newCity1ax.png", "newCity1bx.png", "2-D.png", "2-E.png", "forest1ax.png",
                                 "forest1bx.png", "forest3aax.png", "forest3bbx.png"})
            image(tile, 1024, 16);
        for (int k = 1; k <= 4; ++k) image("lightening_" + std::to_string(k) + ".png", 40 + k, 30);
        image("newTrain.png", 300, 40);
        image("plane.png", 120, 40);
        image("Rain.png", 4, 16);
    }
    void TearDown() override {
        bg.reset();
        CoreTest::TearDown();
        eng::UserDefault::setInstance(nullptr);
    }

    // A scenery layer of `theme` in the running scene, bands built as the level-selection
    // screen or a game scene without a game layer would build them.
    Background& make(int theme, bool levelSelection = false) {
        // The theme goes into the store before create() and InitialiseGameLayer, so it is in place
        // whenever the scenery reads it. Assigning bg lets go of the fixture's previous layer, but
        // the scene keeps its own reference; tests that build several layers empty the scene
        // first, or the old one would go on running beside the new.
        store->setIntegerForKey("THEME_SELECTION", theme);
        bg = Background::create();
        scene().addChild(bg.get(), 0);
        bg->InitialiseGameLayer(nullptr, levelSelection);
        return *bg;
    }

    // One frame as the game runs it: the scenery hears of the movement, then the frame runs.
    void frame(eng::Point delta = eng::Point(4, 0)) {
        bg->UpdateCamera(delta);
        frames(1);
    }

    // Lists the files in request order since the last clearRequests, leaving out requests of other
    // kinds. A test that compares the whole list must clear the requests before its first event.
    std::vector<std::string> effectsPlayed() const {
        std::vector<std::string> files;
        for (auto& r : eng::AudioEngine::getInstance().requests())
            if (r.kind == "effect") files.push_back(r.file);
        return files;
    }

    std::unique_ptr<eng::SettingsStore> store;
    eng::RefPtr<Background> bg;
};

// ------------------------------------------------------------------ bands

TEST_F(BackgroundTest, EachThemeBuildsItsTwoBandsAndThreeEmptyLayersAtTheirDepths) {
    struct Case {
        int theme;
        std::vector<std::string> far, near;
        float nearY;
    };
    // The near band's height differs by theme: 160.2 * 2.4 = 384.48 in the city against 160 * 2.4
    // = 384 in the jungle.
    for (const Case& c : {Case{kCity, {"newCity1ax.png", "newCity1bx.png"}, {"2-D.png", "2-E.png"}, 160.2f},
                          Case{kJungle, {"forest1ax.png", "forest1bx.png"}, {"forest3aax.png", "forest3bbx.png"}, 160}}) {
        SCOPED_TRACE(c.theme);
        scene().removeAllChildren();
        Background& b = make(c.theme);
        auto names = [](ScrollingLayer* l) {
            std::vector<std::string> n;
            for (auto& s : l->getSpriteVector()) n.push_back(s->imageName());
            return n;
        };
        EXPECT_EQ(names(b.getLayer1()), c.far);
        EXPECT_EQ(names(b.getLayer2()), c.near);
        EXPECT_FLOAT_EQ(b.getLayer1()->getStartPos().y, 160 * fy());
        EXPECT_FLOAT_EQ(b.getLayer2()->getStartPos().y, c.nearY * fy());
        EXPECT_FLOAT_EQ(b.getLayer1()->getScrollSpeed(), 0.25f);
        EXPECT_FLOAT_EQ(b.getLayer2()->getScrollSpeed(), 0.75f);
        EXPECT_EQ(b.getLayer1()->getSpriteVector()[0]->getScaleX(), 1.0f) << "not stretched in a game scene";

        EXPECT_EQ(b.getLayer1()->getLocalZOrder(), 1);
        EXPECT_EQ(b.getEffectsLayer()->getLocalZOrder(), 2);
        EXPECT_EQ(b.getLayer2()->getLocalZOrder(), 3);
        EXPECT_EQ(b.getLayer4()->getLocalZOrder(), 4);
        EXPECT_EQ(b.getLayer3()->getLocalZOrder(), 5);
        for (ScrollingLayer* l : {b.getLayer3(), b.getLayer4(), b.getEffectsLayer()}) {
            EXPECT_EQ(l->getParent(), &b);
            EXPECT_TRUE(l->getSpriteVector().empty());
        }
        EXPECT_EQ(b.getScale(), 1.0f);
        EXPECT_EQ(b.getPosition(), eng::Vec2(0, 0));
    }
}

TEST_F(BackgroundTest, TheLevelSelectionLayoutStretchesTilesShrinksTheSceneryAndScrollsAtAConstantPace) {
    Background& b = make(kCity, true);
    for (ScrollingLayer* l : {b.getLayer1(), b.getLayer2()})
        for (auto& s : l->getSpriteVector()) EXPECT_FLOAT_EQ(s->getScaleX(), 1.6f);
    // A stretched tile is 1.6 * 1024 = 1638.4 wide, and the second one's centre lies one and a
    // half widths in, at 2457.6. Stretching the sprites without moving them apart would make them
    // overlap.
    EXPECT_FLOAT_EQ(b.getLayer1()->getSpriteVector()[1]->getPositionX(), 1.6f * 1024 * 1.5f);
    EXPECT_FLOAT_EQ(b.getScaleX(), 0.79f);
    EXPECT_FLOAT_EQ(b.getScaleY(), 0.79f);
    EXPECT_EQ(b.getPosition(), eng::Vec2(-140, 79));

    for (int i = 0; i < 10; ++i) frame(eng::Point(3, 0));
    // Each band moves by its speed times the movement handed in: ten frames of 3 give 30, of which
    // the far band takes 0.25 (7.5) and the near band 0.75 (22.5).
    EXPECT_NEAR(b.getLayer1()->getViewOffset().x, 7.5f, 1e-4);
    EXPECT_NEAR(b.getLayer2()->getViewOffset().x, 22.5f, 1e-4);
}

TEST_F(BackgroundTest, TheBandsFollowTheRunnerInBothThemes) {
    for (int theme : {kCity, kJungle}) {
        SCOPED_TRACE(theme);
        scene().removeAllChildren();
        Background& b = make(theme);
        for (int i = 0; i < 100; ++i) frame(eng::Point(8, 3));
        EXPECT_NEAR(b.getLayer1()->getViewOffset().x, 200, 1e-3);
        EXPECT_NEAR(b.getLayer2()->getViewOffset().x, 600, 1e-3);
        // The movement had a y of 3 on each frame, so a zero here shows that the bands ignore
        // vertical movement.
        EXPECT_EQ(b.getLayer1()->getViewOffset().y, 0);
        for (ScrollingLayer* l : {b.getLayer3(), b.getLayer4(), b.getEffectsLayer()})
            EXPECT_EQ(l->getViewOffset(), eng::Vec2(0, 0)) << "never scrolled";
    }
}

TEST_F(BackgroundTest, BuildingTheBandsAgainReplacesThemInsteadOfStackingThem) {
    Background& b = make(kCity);
    srandom(6);
    b.showRunningTrain();
    const size_t children = b.getChildrenCount();
    // The old band and train are held by reference so that they can still be asked for their
    // parent after the rebuild has dropped them. The train hangs in the effects layer, not
    // directly in the scenery, so the child count compares the layers and flashes alone.
    eng::RefPtr<ScrollingLayer> oldFar = b.getLayer1();
    eng::RefPtr<eng::Sprite> oldTrain = b.getTrain();
    b.InitialiseGameLayer(nullptr, false);
    EXPECT_EQ(b.getChildrenCount(), children);
    EXPECT_EQ(oldFar->getParent(), nullptr);
    EXPECT_EQ(oldTrain->getParent(), nullptr);
    EXPECT_EQ(b.getTrain(), nullptr);
    EXPECT_EQ(b.getLayer1()->getSpriteVector().size(), 2u);
}

TEST_F(BackgroundTest, UpdatesBeforeTheBandsAreBuiltOnlyCount) {
    store->setIntegerForKey("THEME_SELECTION", kCity);
    bg = Background::create();
    scene().addChild(bg.get());
    srandom(3);
    // 600 calls take in the event calls 300 and 599. A vehicle lives for 360 frames, so one sent
    // off on call 300 would stay until about call 660 and still be there for the checks after the
    // loop.
    for (int i = 0; i < 2 * kCityFirst; ++i) frame();
    EXPECT_EQ(bg->getTrain(), nullptr);
    EXPECT_EQ(bg->getPlane(), nullptr);
}

// ------------------------------------------------------------------ opening flash

TEST_F(BackgroundTest, TheOpeningFlashShowsOnceInTheTopLeftCornerAndThenHides) {
    Background& b = make(kJungle);
    eng::Sprite* sky = b.getSkyFlash();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getParent(), &b);
    EXPECT_EQ(sky->getLocalZOrder(), 3);
    EXPECT_EQ(sky->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_FALSE(sky->isVisible());
    EXPECT_EQ(sky->imageName(), "lightening_1.png");
    // Off screen means far to the left: -3200 * 2.133 is about -6827, so the -1000 used in the
    // loop below separates the two places with plenty of room. With the anchor at the image's top
    // left, a position of (0, 768) puts it exactly in the screen's corner.
    EXPECT_TRUE(Near(sky->getPosition(), eng::Vec2(-3200 * fx(), 320 * fy())));

    std::vector<std::string> imagesSeenOffScreen;
    int firstOnScreen = -1, lastOnScreen = -1;
    for (int f = 1; f <= 120; ++f) {
        frames(1); // no scrolling: the opening flash runs on its own
        if (!sky->isVisible()) continue;
        if (sky->getPositionX() < -1000) {
            // An image stays up for several frames, so it is noted just when it differs from the
            // last one; the list then gives the order of images, not a count of frames.
            if (imagesSeenOffScreen.empty() || imagesSeenOffScreen.back() != sky->imageName())
                imagesSeenOffScreen.push_back(sky->imageName());
        } else {
            EXPECT_TRUE(Near(sky->getPosition(), eng::Vec2(0, 320 * fy())));
            EXPECT_EQ(sky->imageName(), "lightening_4.png");
            if (firstOnScreen < 0) firstOnScreen = f;
            lastOnScreen = f;
        }
    }
    EXPECT_EQ(imagesSeenOffScreen, (std::vector<std::string>{"lightening_1.png", "lightening_2.png", "lightening_3.png"}));
    // Three blinks of 0.2 s off screen, then the fourth in the corner.
    EXPECT_GE(firstOnScreen, 36);
    // A blink of 0.2 s is 12 frames at 60 a second. Three of them end at frame 36 and the fourth
    // at 48, which gives the two bounds; the loop runs on to 120 to catch a flash that would light
    // again.
    EXPECT_LE(lastOnScreen, 48);
    EXPECT_FALSE(sky->isVisible());
}

// ------------------------------------------------------------------ city

// One city event as replayed from the seed: what random() says it shows.
struct CityEvent {
    int call;
    char kind; // 'T' train, 'P' plane
    // 1 sets off from the right and moves left, 2 sets off from the left and moves right.
    int direction; // 1 or 2
    bool operator==(const CityEvent&) const = default;
};

// Leaves random() advanced by its own draws, so the caller must seed again before it runs the
// scenery. With calls = 300 + 299 * 30 = 9270 the loop replays 31 events.
std::vector<CityEvent> cityEvents(unsigned seed, int calls, int first = kCityFirst) {
    srandom(seed);
    std::vector<CityEvent> out;
    for (int call = first; call <= calls; call += kCityEvery) {
        const int n = int(random() % 3) + 1;
        // An empty event takes one draw, a vehicle two. Drawing a direction before this test would
        // shift the kinds of all later events away from what the scenery shows.
        if (n == 2) continue; // an empty event
        const int d = int(random() % 2) + 1;
        out.push_back({call, n == 1 ? 'T' : 'P', d});
    }
    return out;
}

// Lets gtest print the events of a failed comparison in readable form.
std::ostream& operator<<(std::ostream& os, const CityEvent& e) {
    return os << "{call " << e.call << " " << e.kind << " d" << e.direction << "}";
}

// Runs `calls` frames and reports every train or plane that set off, with its direction
// read off where it started.
std::vector<CityEvent> watchCity(Background& b, int calls, const std::function<void()>& frameFn, int callOffset = 0) {
    // A vehicle takes 360 frames to go and events are 299 calls apart, so a new train can replace
    // one still there. Comparing pointers notices that, where a test for null before and set after
    // would miss it.
    std::vector<CityEvent> seen;
    for (int call = 1; call <= calls; ++call) {
        eng::RefPtr<eng::Sprite> train = b.getTrain(), plane = b.getPlane(); // held: no address reuse
        frameFn();
        // The position is read after the frame has run, so the vehicle may already have moved by a
        // frame's step. That is under 20 units, while the nearest start is about 213 left of zero,
        // so the sign still tells the side it came from.
        if (b.getTrain() && b.getTrain() != train.get())
            seen.push_back({call + callOffset, 'T', b.getTrain()->getPositionX() > 0 ? 1 : 2});
        if (b.getPlane() && b.getPlane() != plane.get())
            seen.push_back({call + callOffset, 'P', b.getPlane()->getPositionX() > 0 ? 1 : 2});
    }
    return seen;
}

TEST_F(BackgroundTest, CityEventsComeOnThe300thCallAndThenEvery299WithOneInThreeEmpty) {
    for (unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        scene().removeAllChildren();
        Background& b = make(kCity);
        const int calls = kCityFirst + kCityEvery * 30;
        const auto expected = cityEvents(seed, calls);
        // cityEvents above has used up draws from this seed, so it is set again right before the
        // first call. Nothing that draws may come between this line and the loop in watchCity.
        srandom(seed);
        const auto seen = watchCity(b, calls, [&] { frame(); });
        EXPECT_EQ(seen, expected);
        // 31 events: with these seeds some are empty, so fewer vehicles than events.
        EXPECT_LT(seen.size(), 31u);
        EXPECT_GT(seen.size(), 10u);
    }
}

TEST_F(BackgroundTest, TrainsAndPlanesCrossIn3sWait3sAndGo) {
    struct Case {
        char kind;
        // Index 0 is filler, so that a direction of 1 or 2 can be used as the index directly.
        float startX[3], endX[3]; // by direction 1, 2
        bool flipped[3];
        float y;
    };
    const Case cases[] = {
        {'T', {0, 1024 * fx(), -550 * fx()}, {0, -550 * fx(), 1024 * fx()}, {false, false, true}, 193 * fy()},
        // The plane's height goes by the horizontal factor: high in the sky, about 618.7.
        {'P', {0, 600 * fx(), -100 * fx()}, {0, -130 * fx(), 600 * fx()}, {false, true, false}, 290 * fx()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        scene().removeAllChildren();
        Background& b = make(kCity);
        srandom(11);
        std::vector<int> dirs;
        // Calling the show methods directly skips the draw that picks the kind of event, which
        // leaves one draw per vehicle, its direction. The two asserts that follow make sure this
        // seed gives both directions, or half of the table would go untested.
        for (int i = 0; i < 6; ++i) dirs.push_back(int(random() % 2) + 1);
        ASSERT_NE(std::count(dirs.begin(), dirs.end(), 1), 0);
        ASSERT_NE(std::count(dirs.begin(), dirs.end(), 2), 0);
        srandom(11);
        for (int d : dirs) {
            c.kind == 'T' ? b.showRunningTrain() : b.showPlaneEffect();
            eng::RefPtr<eng::Sprite> v = c.kind == 'T' ? b.getTrain() : b.getPlane();
            ASSERT_TRUE(v);
            EXPECT_EQ(v->getParent(), b.getEffectsLayer());
            EXPECT_EQ(v->imageName(), c.kind == 'T' ? "newTrain.png" : "plane.png");
            EXPECT_EQ(v->isFlippedX(), c.flipped[d]) << "direction " << d;
            EXPECT_TRUE(Near(v->getPosition(), eng::Vec2(c.startX[d], c.y)));
            // 90 frames are half of the 3 s crossing, so an even pace puts the vehicle midway
            // between start and end. After 180 frames it has arrived, at 359 it must still be
            // waiting, and frame 360 takes it away.
            frames(90);
            EXPECT_TRUE(Near(v->getPosition(), eng::Vec2((c.startX[d] + c.endX[d]) / 2, c.y), 0.5f));
            frames(90);
            EXPECT_TRUE(Near(v->getPosition(), eng::Vec2(c.endX[d], c.y)));
            frames(179);
            EXPECT_EQ(v->getParent(), b.getEffectsLayer()) << "still waiting";
            frames(1);
            EXPECT_EQ(v->getParent(), nullptr) << "gone 6 s after it set off";
            EXPECT_EQ(c.kind == 'T' ? b.getTrain() : b.getPlane(), nullptr);
            EXPECT_EQ(b.getEffectsLayer()->getChildrenCount(), 0u);
        }
    }
}

TEST_F(BackgroundTest, ANewTrainOrPlaneReplacesOneStillCrossing) {
    Background& b = make(kCity);
    srandom(5);
    b.showRunningTrain();
    eng::RefPtr<eng::Sprite> first = b.getTrain();
    frames(30);
    b.showRunningTrain();
    EXPECT_NE(b.getTrain(), first.get());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(first->getNumberOfRunningActions(), 0u);
    b.showPlaneEffect();
    b.showPlaneEffect();
    EXPECT_EQ(b.getEffectsLayer()->getChildrenCount(), 2u) << "one train and one plane";
    // The train and the plane now there set off with no frame between them, so 360 frames see both
    // through. The replaced ones must not remove their successors early or leave anything behind.
    frames(360);
    EXPECT_EQ(b.getEffectsLayer()->getChildrenCount(), 0u);
}

TEST_F(BackgroundTest, TheCityNeverFlashesOrRains) {
    // The level selection's layout as well as a city level's: neither opens with a flash.
    for (bool levelSelection : {true, false}) {
        make(kCity, levelSelection);
        for (int f = 0; f < 60; ++f) {
            frames(1);
            EXPECT_FALSE(bg->getSkyFlash()->isVisible()) << "frame " << f << (levelSelection ? ", level selection" : "");
        }
        scene().removeChild(bg.get());
    }
    Background& b = make(kCity);
    srandom(99);
    int vehicles = 0;
    for (int call = 1; call <= kCityFirst + kCityEvery * 20; ++call) {
        frame();
        EXPECT_FALSE(b.getSkyFlash()->isVisible()) << "call " << call;
        // Counts the calls on which a vehicle is there, not the vehicles. It proves that city
        // events did come, without which the checks for no flash would say little.
        if (b.getTrain() || b.getPlane()) ++vehicles;
    }
    EXPECT_GT(vehicles, 0);
    EXPECT_FALSE(b.isRaining());
    EXPECT_EQ(b.getRain(), nullptr);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{}) << "no thunder in the city";
}

// ------------------------------------------------------------------ jungle

// A jungle event replayed from the seed.
struct JungleEvent {
    int n;              // 1, 2 small flashes; 3 the double flash
    std::string sound;  // what it plays when sound is on
    int first = 0, second = 0; // double flash images
};

// Replays the jungle's draws: one for the kind, then one for the sound of a small flash, or two
// for the images of a double one. Like cityEvents it leaves random() advanced, so seed again
// before running the scenery.
std::vector<JungleEvent> jungleEvents(unsigned seed, int events) {
    srandom(seed);
    std::vector<JungleEvent> out;
    for (int i = 0; i < events; ++i) {
        JungleEvent e;
        e.n = int(random() % 3) + 1;
        if (e.n < 3) {
            e.sound = random() % 2 ? "Lightningsmall2.mp3" : "Lightningsmallnew.mp3";
        } else {
            e.sound = "NewLightning.mp3";
            e.first = int(random() % 3) + 1;
            e.second = int(random() % 3) + 1;
            // Moves a repeated image on to the next, wrapping at 3: 2 and 2 become 2 and 3, 3 and
            // 3 become 3 and 1. The two images thus always differ, and no extra draw is taken.
            if (e.second == e.first) e.second = e.second % 3 + 1;
        }
        out.push_back(e);
    }
    return out;
}

// One event as seen from outside. The image and the rain are read straight after the UpdateCamera
// call that lit the sky, so raining already includes a change made by that same event.
struct SeenFlash {
    int call;
    std::string skyImage;
    bool raining;
};

// Runs `calls` frames and reports each call on which the sky flash lit up. The event
// lights it in the UpdateCamera call itself; the blink that follows toggles it during
// frames, so it is looked at between the call and the frame.
std::vector<SeenFlash> watchJungle(Background& b, int calls) {
    std::vector<SeenFlash> seen;
    for (int call = 1; call <= calls; ++call) {
        // The sky must be dark before the call for an event to count. Callers therefore run past
        // the opening flash first, as an event arriving while it is lit would be missed.
        const bool before = b.getSkyFlash()->isVisible();
        b.UpdateCamera(eng::Point(4, 0));
        if (!before && b.getSkyFlash()->isVisible()) seen.push_back({call, b.getSkyFlash()->imageName(), b.isRaining()});
        eng::Director::getInstance()->mainLoop(test::kFrame);
    }
    return seen;
}

TEST_F(BackgroundTest, JungleLightningComesOnThe500thCallThenEvery499AndRainAlternatesTwoEventsEach) {
    for (unsigned seed : {3u, 42u}) {
        SCOPED_TRACE(seed);
        scene().removeAllChildren();
        Background& b = make(kJungle);
        frames(60); // past the opening flash, which is not an event
        const int events = 12;
        const auto expected = jungleEvents(seed, events);
        eng::AudioEngine::getInstance().clearRequests();
        srandom(seed);
        const auto seen = watchJungle(b, kJungleFirst + kJungleEvery * (events - 1));
        frames(10); // a double flash thunders 0.05 s after it lights
        ASSERT_EQ(seen.size(), size_t(events));
        for (int i = 0; i < events; ++i) {
            SCOPED_TRACE("event " + std::to_string(i + 1));
            EXPECT_EQ(seen[i].call, kJungleFirst + kJungleEvery * i);
            // Events 4, 5 rain; 6, 7 dry; 8, 9 rain; 10, 11 dry; 12 rain.
            const int e = i + 1;
            // Integer division pairs the events off from the 4th: 4 and 5 give 0, 6 and 7 give 1,
            // and even results rain. The e >= 4 is needed because -1 / 2 is 0 as well, which would
            // make event 3 a rainy one.
            const bool rains = e >= 4 && ((e - 4) / 2) % 2 == 0;
            EXPECT_EQ(seen[i].raining, rains);
            if (expected[i].n == 1) {
                EXPECT_EQ(seen[i].skyImage, "lightening_4.png");
            } else if (expected[i].n == 2) {
                EXPECT_EQ(seen[i].skyImage, "lightening_2.png");
            }
        }
        std::vector<std::string> sounds;
        for (auto& e : expected) sounds.push_back(e.sound);
        // Compares the sounds of all events, the double flashes included, whose sky image is not
        // checked above. A wrong number of draws in one event would show up here in those after
        // it.
        EXPECT_EQ(effectsPlayed(), sounds);
    }
}

TEST_F(BackgroundTest, RainStartsWithItsEmitterAndStopsByDroppingIt) {
    Background& b = make(kJungle);
    srandom(8);
    std::vector<eng::RefPtr<eng::Node>> emitters; // held, so a new one cannot take an old one's address
    // 500 + 499 * 7 = 3993 calls, so the loop ends on the 8th event itself. Rain has started on
    // the 4th, stopped on the 6th and just begun again, which is why the count checked below is
    // read at 0.
    for (int call = 1; call <= kJungleFirst + kJungleEvery * 7; ++call) {
        frame();
        if (b.getRain() && (emitters.empty() || emitters.back() != b.getRain())) emitters.emplace_back(b.getRain());
        EXPECT_EQ(b.isRaining(), b.getRain() != nullptr) << "call " << call;
    }
    EXPECT_EQ(emitters.size(), 2u) << "rain began on the 4th and the 8th event";
    EXPECT_TRUE(b.isRaining());
    EXPECT_EQ(b.getRainCount(), 0);
}

TEST_F(BackgroundTest, TheRainEmitterHasEveryParameterOfTheRain) {
    Background& b = make(kJungle);
    b.RainEffect();
    auto* rain = dynamic_cast<eng::ParticleSystem*>(b.getRain());
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->getTotalParticles(), 100);
    ASSERT_NE(rain->getTexture(), nullptr);
    EXPECT_EQ(rain->getTexture()->name(), "Rain.png");
    EXPECT_FLOAT_EQ(rain->getEmissionRate(), 166);
    EXPECT_FLOAT_EQ(rain->getAngle(), 253);
    EXPECT_FLOAT_EQ(rain->getAngleVar(), 0);
    EXPECT_EQ(rain->getDuration(), eng::ParticleSystem::kDurationInfinity);
    EXPECT_EQ(rain->getEmitterMode(), eng::ParticleSystem::Mode::Gravity);
    EXPECT_EQ(rain->getGravity(), eng::Vec2(0, -162));
    EXPECT_FLOAT_EQ(rain->getSpeed(), 813);
    EXPECT_FLOAT_EQ(rain->getSpeedVar(), 400);
    EXPECT_FLOAT_EQ(rain->getRadialAccel(), 0);
    EXPECT_FLOAT_EQ(rain->getTangentialAccel(), 0);
    EXPECT_TRUE(rain->getStartColor() == eng::Color4F(1, 1, 1, 0.56f));
    EXPECT_TRUE(rain->getEndColor() == eng::Color4F(1, 1, 1, 0.6f));
    EXPECT_FLOAT_EQ(rain->getStartSize(), 37);
    EXPECT_FLOAT_EQ(rain->getStartSizeVar(), 6);
    EXPECT_FLOAT_EQ(rain->getEndSize(), 26);
    EXPECT_FLOAT_EQ(rain->getLife(), 2.039f);
    EXPECT_FLOAT_EQ(rain->getLifeVar(), 1.118f);
    EXPECT_FLOAT_EQ(rain->getStartSpin(), 27);
    EXPECT_FLOAT_EQ(rain->getEndSpin(), 27);
    // The emitter sits above the visible area: 384 * 2.4 = 921.6 against a screen height of 768,
    // so drops enter from the top instead of appearing in view.
    EXPECT_TRUE(Near(rain->getPosition(), eng::Vec2(322 * fx(), 384 * fy())));
    EXPECT_TRUE(Near(rain->getPosVar(), eng::Vec2(302 * fx(), 0)));
    EXPECT_EQ(rain->getTag(), 99);
    EXPECT_TRUE(rain->isAutoRemoveOnFinish());
    EXPECT_TRUE(rain->isBlendAdditive());
    EXPECT_EQ(rain->getParent(), nullptr) << "no game layer, so no heads-up layer to rain on";
}

TEST_F(BackgroundTest, MutedThunderChangesNothingThatIsSeen) {
    auto run = [&](bool sound) {
        scene().removeAllChildren();
        store->setBoolForKey("sound", sound);
        eng::AudioEngine::getInstance().clearRequests();
        Background& b = make(kJungle);
        frames(60);
        srandom(17);
        // 500 + 499 * 9 = 4991 calls make ten events. The seed is the same in both runs, so the
        // images can agree only if a muted event still takes the draw for its sound.
        auto seen = watchJungle(b, kJungleFirst + kJungleEvery * 9);
        frames(10);
        std::vector<std::string> images;
        for (auto& s : seen) images.push_back(std::to_string(s.call) + s.skyImage);
        return images;
    };
    const auto loud = run(true);
    // Must be read before the muted run, which clears the requests as it starts.
    EXPECT_EQ(effectsPlayed().size(), 10u);
    const auto muted = run(false);
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(muted, loud);
    EXPECT_EQ(loud.size(), 10u);
}

TEST_F(BackgroundTest, TheJungleNeverSendsTrainsOrPlanes) {
    Background& b = make(kJungle);
    srandom(4);
    for (int call = 1; call <= kJungleFirst + kJungleEvery * 12; ++call) {
        frame();
        ASSERT_EQ(b.getEffectsLayer()->getChildrenCount(), 0u) << "call " << call;
    }
    EXPECT_EQ(b.getTrain(), nullptr);
    EXPECT_EQ(b.getPlane(), nullptr);
}

// ------------------------------------------------------------------ the timer restarts

TEST_F(BackgroundTest, ALevelLoadRestartsTheEffectTimer) {
    // City: a seed whose first event shows a vehicle, so the event can be seen.
    unsigned seed = 1;
    while (cityEvents(seed, kCityFirst).empty()) ++seed;
    {
        Background& b = make(kCity);
        // The 250 calls below bring no event and so take no draw; the first event after the
        // restart uses the seed's first draw, the one the search above found to show a vehicle.
        srandom(seed);
        for (int call = 1; call <= 250; ++call) frame();
        b.setEffectsCount(37); // the value handed in does not matter
        EXPECT_EQ(b.getEffectsCount(), 1);
        // Without the restart the event would come 50 calls into this window, on call 300 in all,
        // and the next one after its end. One event would be seen either way, so it is the call
        // number checked below that proves the restart.
        const auto seen = watchCity(b, kCityFirst, [&] { frame(); });
        ASSERT_EQ(seen.size(), 1u) << "nothing 300 calls after construction, one 300 calls after the restart";
        EXPECT_EQ(seen[0].call, kCityFirst);
    }
    {
        scene().removeAllChildren();
        Background& b = make(kJungle);
        frames(60);
        srandom(seed);
        for (int call = 1; call <= 450; ++call) frame();
        b.setEffectsCount(1);
        // The same proof for the jungle: after 450 calls an event without a restart would come on
        // call 50 of this window instead of 500. The seed does not matter here, since each kind of
        // jungle event lights the sky.
        const auto seen = watchJungle(b, kJungleFirst);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].call, kJungleFirst);
    }
}

// ------------------------------------------------------------------ destruction

TEST_F(BackgroundTest, DestroyingTheSceneryTakesDownItsBandsAndAnyCrossingVehicle) {
    Background& b = make(kCity);
    srandom(2);
    b.showRunningTrain();
    b.showPlaneEffect();
    frames(20);
    eng::RefPtr<eng::Sprite> train = b.getTrain(), plane = b.getPlane();
    eng::RefPtr<ScrollingLayer> far = b.getLayer1(), near = b.getLayer2(), third = b.getLayer3(),
                                effects = b.getEffectsLayer();
    scene().removeChild(bg.get());
    // The scene and the fixture each hold a reference, so the scenery is destroyed only once both
    // have let go. The vehicles and bands are held above to be examined afterwards, and b must not
    // be used from here on.
    bg.reset();
    for (eng::Node* n : {static_cast<eng::Node*>(train.get()), static_cast<eng::Node*>(plane.get())}) {
        EXPECT_EQ(n->getParent(), nullptr);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
    for (ScrollingLayer* l : {far.get(), near.get(), third.get(), effects.get()}) EXPECT_EQ(l->getParent(), nullptr);
    // 400 frames outlast the 360 of a vehicle's life, so an action left running would come due
    // within them.
    frames(400); // nothing left to call back into the gone scenery
}

// ------------------------------------------------------------------ in a game scene

// The scenery with a real game layer and heads-up layer, on the game's own images.
class BackgroundInGameTest : public BackgroundTest {
protected:
    // Builds the scenery by hand, since make() passes no game layer. The roots are replaced so
    // that the game's images are found, the theme is stored before the layers are created, and the
    // heads-up layer exists before InitialiseGameLayer, which hangs the screen flash in it.
    void SetUp() override {
        BackgroundTest::SetUp();
        eng::FileUtils::getInstance().setSearchRoots({MIRELOCK_SOURCE_DIR "/Resources"});
        store->setIntegerForKey("THEME_SELECTION", kJungle);
        store->setBoolForKey("JungleFirstTime", true);
        hud = HudLayer::create();
        unscaled = eng::Layer::create();
        game = GameLayer::create(hud.get(), unscaled.get(), nullptr);
        bg = Background::create();
        scene().addChild(bg.get(), 0);
        scene().addChild(hud.get(), 5);
        bg->InitialiseGameLayer(game.get(), false);
        frames(60); // past the opening flash
    }
    // The scenery goes before the game layer it was given and the heads-up layer it draws into.
    // The base TearDown comes last, so the settings store stays in place while the layers are
    // destroyed.
    void TearDown() override {
        scene().removeAllChildren();
        bg.reset();
        game.reset();
        hud.reset();
        unscaled.reset();
        BackgroundTest::TearDown();
    }
    eng::RefPtr<HudLayer> hud;
    eng::RefPtr<eng::Layer> unscaled;
    eng::RefPtr<GameLayer> game;
};

TEST_F(BackgroundInGameTest, TheScreenFlashWaitsHiddenInTheHeadsUpLayer) {
    eng::Sprite* flash = bg->getScreenFlash();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getParent(), hud.get());
    EXPECT_FALSE(flash->isVisible());
    EXPECT_EQ(flash->imageName(), "lightening_1.png");
    EXPECT_TRUE(Near(flash->getPosition(), eng::Vec2(240 * fx(), 160 * fy())));
    EXPECT_EQ(bg->getGameLayer(), game.get());
}

TEST_F(BackgroundInGameTest, ADoubleFlashShowsTwoDifferentImagesThenEverythingGoesDark) {
    ASSERT_NE(bg->getScreenFlash(), nullptr);
    const int events = 45;
    const auto expected = jungleEvents(23, events);
    srandom(23);
    int doubles = 0;
    for (int i = 0; i < events; ++i) {
        SCOPED_TRACE("event " + std::to_string(i + 1));
        // Called directly, without the counter, so that each event can be followed to its end. The
        // 20 frames below, a third of a second, are enough for it to go dark again before the next
        // one.
        bg->LighteningEffect();
        std::vector<std::string> shown; // screen-flash images while it is lit, in order
        bool skyLitThroughout = true;
        for (int f = 0; f < 20; ++f) {
            eng::Sprite* screen = bg->getScreenFlash();
            if (screen->isVisible() && (shown.empty() || shown.back() != screen->imageName())) {
                shown.push_back(screen->imageName());
                // The sky is looked at when each new screen image is first seen, so this covers
                // both halves of a double flash, not every frame of it.
                skyLitThroughout = skyLitThroughout && bg->getSkyFlash()->isVisible();
            }
            frames(1);
        }
        EXPECT_FALSE(bg->getScreenFlash()->isVisible());
        EXPECT_FALSE(bg->getSkyFlash()->isVisible());
        if (expected[i].n != 3) {
            EXPECT_TRUE(shown.empty()) << "a small flash leaves the screen flash alone";
            continue;
        }
        ++doubles;
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NE(shown[0], shown[1]);
        EXPECT_EQ(shown[0], "lightening_" + std::to_string(expected[i].first) + ".png");
        EXPECT_EQ(shown[1], "lightening_" + std::to_string(expected[i].second) + ".png");
        EXPECT_EQ(bg->getLastFlashImage(), expected[i].first);
        EXPECT_TRUE(skyLitThroughout);
    }
    EXPECT_GE(doubles, 8) << "enough double flashes to cover each repeat case";
}

TEST_F(BackgroundInGameTest, RainFallsInTheHeadsUpLayerAndIsTakenAwayWhenItStops) {
    srandom(31);
    std::vector<eng::RefPtr<eng::Node>> emitters;
    // 500 + 499 * 5 = 2995 calls end the loop on the 6th event, the one that stops the rain.
    for (int call = 1; call <= kJungleFirst + kJungleEvery * 5; ++call) {
        frame();
        eng::Node* rain = bg->getRain();
        if (rain && (emitters.empty() || emitters.back() != rain)) {
            emitters.emplace_back(rain);
            EXPECT_EQ(rain->getParent(), hud.get());
            EXPECT_EQ(hud->getChildByTag(99), rain);
        }
    }
    // Rain fell from the 4th event and stopped on the 6th.
    ASSERT_EQ(emitters.size(), 1u);
    // The vector's reference keeps the emitter alive after the scenery has dropped it, so its
    // parent and its remaining particles can still be read.
    EXPECT_EQ(emitters[0]->getParent(), nullptr);
    EXPECT_EQ(hud->getChildByTag(99), nullptr);
    EXPECT_FALSE(bg->isRaining());
    // While it fell it really rained: particles came and went.
    auto* system = dynamic_cast<eng::ParticleSystem*>(emitters[0].get());
    ASSERT_NE(system, nullptr);
    EXPECT_GT(system->getParticleCount(), 0);
}

} // namespace
