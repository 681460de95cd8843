// Obstacles in a real game scene, frames driven: every type's image and body, the art
// covering the body, what a touch does (pickups counted once, flags, springs), the
// looping animations and the motions near the runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ObstacleTestFixture.h"
#include "audio/AudioEngine.h"
#include "terrain/BodyTags.h"
#include "terrain/RectangleManager.h"

namespace {

using gametest::kFx;
using gametest::kFy;

// An obstacle record of a level file, at (x, y) as the game shows it (the reader adds 30).
std::string obstacleXml(int type, float x, float y) {
    // The 30 is taken off here so that the reader's addition cancels it: y 280 is written as 250
    // and loaded as 280 again.
    return "<Asset AssetType=\"Obstacle\" PosX1=\"" + std::to_string(x) + "\" PosY1=\"" + std::to_string(y - 30) +
           "\" Type=\"" + std::to_string(type) + "\"/>\n";
}

// The size of a body's fixtures in its own frame (so a turned hinge measures the same),
// grid units: circles by radius, boxes by their corners (without Box2D's skin).
eng::Size bodySize(const b2Body* b) {
    // The bounds start inside out so that the first fixture replaces all four. A body without
    // fixtures would give a huge negative size, so callers need one that has some.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    auto take = [&](b2Vec2 lo, b2Vec2 hi) {
        x0 = std::min(x0, lo.x), y0 = std::min(y0, lo.y), x1 = std::max(x1, hi.x), y1 = std::max(y1, hi.y);
    };
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetShape()->GetType() == b2Shape::e_circle) {
            const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
            // A circle counts as its enclosing square, centre plus and minus radius. Leaving out
            // the centre would misplace a circle that sits off the body's origin, such as the
            // hinge's ball.
            take(c->m_p - b2Vec2(c->m_radius, c->m_radius), c->m_p + b2Vec2(c->m_radius, c->m_radius));
        } else {
            const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
            for (int i = 0; i < p->m_count; ++i) take(p->m_vertices[i], p->m_vertices[i]);
        }
    }
    // Box2D works in metres and the grid has 32 units to the metre: a roller 1.125 m across comes
    // out as 36.
    return {(x1 - x0) * 32, (y1 - y0) * 32};
}

// Asks that every fixture agree, since one solid fixture among sensors would still block the
// runner. A body with no fixtures passes.
bool allSensors(const b2Body* b, bool sensor) {
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (f->IsSensor() != sensor) return false;
    return true;
}

using ObstacleTest = gametest::ObstacleFixture;

// ------------------------------------------------------------------ the catalogue

TEST_F(ObstacleTest, ALevelWithEveryTypeShowsEachImageAndGivesEachItsBodyOnTheFirstShowing) {
    // type, image (prefix for the random spikes), body kind (S static, D dynamic, K
    // kinematic, - none), sensor, body size in grid units.
    struct Row {
        int type;
        const char* image;
        char kind;
        bool sensor;
        float w, h;
    };
    const Row rows[] = {
        {1, "newRoller1.png", 'D', false, 36, 36},     {2, "newRoller1.png", 'D', false, 36, 36},
        {3, "newRoller3.png", 'D', false, 36, 36},     {4, "newRoller4.png", 'D', false, 36, 36},
        {5, "hinge.png", 'K', false, 36, 128},         {6, "str_1.png", 'S', true, 20, 20},
        {7, "flag_2.png", 'S', true, 1.28f, 64},       {8, "Anchor_a.png", 'S', false, 30, 30},
        {9, "spring2_edit.png", 'S', false, 32, 48},   {10, "spike_", 'S', false, 34, 30},
        {11, "spike_", 'S', false, 34, 30},            {12, "life2.png", 'S', true, 20, 20},
        {13, "1fg_1.png", 'S', true, 30, 30},          {14, "newCone.png", 'S', false, 34, 34},
        {15, "obs_deadBreaker.png", 'S', true, 64, 16}, {16, "obs_deadBreaker.png", 'S', true, 64, 16},
        {17, "obs_deadBreaker.png", 'S', true, 16, 64}, {18, "glider.png", 'S', false, 3.2f, 16},
        {19, "bike.png", 'S', true, 86.4f, 22.4f},     {20, "hurdleFire.png", 'S', false, 33.92f, 8},
        {21, "forest1.png", 'S', false, 70.4f, 19.2f}, {22, "forest2.png", 'S', false, 19.2f, 32},
        {23, "forest3.png", 'S', false, 30, 30},       {24, "newHalfRoller1.png", 'S', false, 60, 60},
        {25, "newHalfRoller2.png", 'S', false, 60, 60}, {26, "newHalfRoller3.png", 'S', false, 60, 60},
        {27, "", '-', false, 0, 0},                    {28, "", '-', false, 0, 0},
        {29, "booster.png", 'S', true, 64, 2.56f},     {30, "spike_", 'S', false, 20, 40},
        {31, "hurdleNormalBlade.png", 'K', false, 40, 40}, {32, "forest4.png", 'S', true, 44.8f, 16},
        {33, "forest5.png", 'S', true, 44.8f, 19.2f},  {34, "forest6.png", 'S', true, 44.8f, 16},
        {35, "forest7.png", 'S', true, 44.8f, 16},     {36, "forestAnchor.png", 'S', false, 30, 30},
        {37, "forestRoller.png", 'K', false, 60, 60},  {38, "forestEndFlag.png", 'S', false, 2, 60},
        {39, "hurdleFire.png", 'S', false, 8, 33.92f}, {40, "hurdleFire.png", 'S', false, 33.92f, 8},
        {41, "jumpPlayer.png", 'S', true, 12.8f, 12.8f}, {42, "jumpPlayer.png", 'S', true, 12.8f, 12.8f},
        {43, "jumpPlayer.png", 'S', true, 12.8f, 12.8f}, {44, "", '-', false, 0, 0},
        {45, "Magnet.png", 'S', true, 25.6f, 25.6f},   {46, "autorun.png", 'S', true, 25.6f, 25.6f},
        {47, "hingerotate.png", 'K', false, 36, 128},  {48, "crate.png", 'D', false, 32, 30.72f},
    };
    // The city (birds are the jungle's), beyond the first showing's reach of the runner's
    // spawn, high above the ground; and three codes outside the catalogue.
    std::string level;
    // Type 1 lands at 1320 and type 48 at 2260. Once the runner is put at 1250 they are 70 to 1010
    // ahead of him: none behind, and all near enough to be shown in a single frame.
    for (const Row& r : rows) level += obstacleXml(r.type, 1300.0f + 20.0f * float(r.type), 280);
    for (int code : {0, 49, -3}) level += obstacleXml(code, 1500, 280);
    writeLevel(1, level);
    open(kCity, 1);
    frames(2);
    // The 48 rows of the table and the three unknown codes; nothing is dropped on loading.
    ASSERT_EQ(obstacles().getObstacleArray().size(), 51u);
    ASSERT_NE(runner().getPlayerBody(), nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        Obstacle* o = find(r.type);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getObstacleBody(), nullptr) << "no body before the first showing";
        if (!*r.image) {
            EXPECT_EQ(o->getObsSprite(), nullptr);
            continue;
        }
        ASSERT_NE(o->getObsSprite(), nullptr);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The spikes need it because their image is picked at random.
        EXPECT_EQ(o->getObsSprite()->describeImage().rfind(r.image, 0), 0u) << o->getObsSprite()->describeImage();
        EXPECT_EQ(o->getObsSprite()->getParent(), layer().getUnScalelayer());
        EXPECT_EQ(o->getObsSprite()->getLocalZOrder(), 5);
        EXPECT_FALSE(o->getObsSprite()->isVisible()) << "hidden far ahead";
    }

    // Without gravity the dynamic bodies and the runner keep their height, so what moves during
    // the frames below is moved by the obstacles' own code.
    world().SetGravity(b2Vec2(0, 0));
    placeRunner({1250, 200});
    // One frame is enough for the first showing, which creates the bodies; the motions are checked
    // only after the later frames.
    frames(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        Obstacle* o = find(r.type);
        ASSERT_NE(o, nullptr);
        b2Body* b = o->getObstacleBody();
        // Types 27, 28 and 44 get no body in the city even when near, so there is nothing further
        // to measure for them.
        if (r.kind == '-') {
            EXPECT_EQ(b, nullptr);
            continue;
        }
        ASSERT_NE(b, nullptr);
        const b2BodyType kind = r.kind == 'D' ? b2_dynamicBody : r.kind == 'K' ? b2_kinematicBody : b2_staticBody;
        EXPECT_EQ(b->GetType(), kind);
        EXPECT_TRUE(allSensors(b, r.sensor));
        const eng::Size size = bodySize(b);
        EXPECT_NEAR(size.width, r.w, 0.01f);
        EXPECT_NEAR(size.height, r.h, 0.01f);
        // Compares the characters, not the pointers, so the tag may be stored in more than one
        // place.
        EXPECT_STREQ(getClassName(b), bodytag::kObstacle);
        EXPECT_EQ(bodyOwner<ObstacleContact>(b), o) << "the dispatcher finds the obstacle through its body";
    }
    for (int code : {0, 49, -3}) {
        SCOPED_TRACE(code);
        Obstacle* o = find(code);
        ASSERT_NE(o, nullptr) << "an unknown code stays in the array, inert";
        EXPECT_EQ(o->getObsSprite(), nullptr);
        EXPECT_EQ(o->getObstacleBody(), nullptr);
    }

    // Half a second on, the moving ones move and the looping ones loop.
    frames(30);
    for (int type : {1, 2, 3, 4})
        EXPECT_FLOAT_EQ(find(type)->getObstacleBody()->GetLinearVelocity().x, -3.0f) << type;
    EXPECT_NE(find(5)->getObstacleBody()->GetAngle(), 0.0f) << "the hinge swings";
    // Its record has no second point, so its path leads to x 0 and the drawn blade must already be
    // left of its starting place.
    EXPECT_LT(find(31)->getObsSprite()->getPositionX(), find(31)->getObsPosition().x * kFx) << "the blade travels";
    for (int type : {24, 25, 26, 37}) EXPECT_NE(find(type)->getObsSprite()->getRotation(), 0.0f) << type;
    // The scale is sampled in the middle of a looping beat; another number of frames could catch
    // the heart back at full size.
    EXPECT_LT(find(12)->getObsSprite()->getScale(), 1.0f) << "the heart beats";
    EXPECT_NE(find(6)->getObsSprite()->describeImage(), "str_1.png") << "the star turns";
    EXPECT_NE(find(13)->getObsSprite()->describeImage(), "1fg_1.png") << "the finish flag waves";
}

TEST_F(ObstacleTest, TheArtCoversItsBody) {
    // Where the runner can die, the player must see it: every body lies inside its
    // sprite's box, give or take 3 points. Not measured: the hinges (their arm's box
    // reaches past the pivot, where the arm is not drawn), the spring (the lower half of
    // its box stands in the ground under the coil), the blade (it moves off its body
    // beyond 500 units) and the markers (never seen).
    std::string level;
    // From 150 to 1090, close enough to the start of the run that the bodies exist after two
    // frames without moving the runner.
    for (int type = 1; type <= 48; ++type) level += obstacleXml(type, 130.0f + 20.0f * float(type), 280);
    writeLevel(1, level);
    store->setIntegerForKey("StoredLevel", 1);
    open(kJungle, 1); // the birds too
    frames(2);
    int measured = 0;
    for (const auto& o : obstacles().getObstacleArray()) {
        const int t = o->getObstacleType();
        if (t == 5 || t == 47 || t == 9 || t == 31 || (t >= 41 && t <= 43) || !o->getObstacleBody()) continue;
        SCOPED_TRACE(t);
        const b2Body* b = o->getObstacleBody();
        b2AABB box;
        // Lower above upper, so the first Combine takes over the fixture's box unchanged instead
        // of stretching it to the origin.
        box.lowerBound.Set(1e9f, 1e9f);
        box.upperBound.Set(-1e9f, -1e9f);
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2AABB a;
            // Uses the body's present transform, so a turned or moved body is measured where it
            // really is. For polygons Box2D includes its thin skin here, which bodySize leaves
            // out; the 3 points allowed below absorb it.
            f->GetShape()->ComputeAABB(&a, b->GetTransform(), 0);
            box.Combine(a);
        }
        const eng::Rect art = o->getObsSprite()->getBoundingBox(); // points of the unscaled layer
        // Metres times 32 give grid units, and the axis factor turns those into points, the unit
        // of the sprite's box. The two axes have separate factors, so they must not be mixed.
        EXPECT_GE(box.lowerBound.x * 32 * kFx, art.getMinX() - 3);
        EXPECT_LE(box.upperBound.x * 32 * kFx, art.getMaxX() + 3);
        EXPECT_GE(box.lowerBound.y * 32 * kFy, art.getMinY() - 3);
        EXPECT_LE(box.upperBound.y * 32 * kFy, art.getMaxY() + 3);
        ++measured;
    }
    // Keeps the test from passing because hardly anything had a body. With seven types left out by
    // number, at most 41 of the 48 can be measured.
    EXPECT_GE(measured, 35);
}

TEST_F(ObstacleTest, BirdsFlyOnlyInTheJungle) {
    for (int theme : {kCity, kJungle}) {
        SCOPED_TRACE(theme);
        openStill({100, 200}, theme);
        // With the runner at 100 this bird is 200 ahead, inside the 400 where birds start flying,
        // and the other is 500 ahead: shown, but still waiting.
        Obstacle& low = add(27, {300, 150});
        Obstacle& small = add(28, {600, 150});
        frames(1);
        if (theme == kCity) {
            EXPECT_EQ(low.getObsSprite(), nullptr);
            EXPECT_EQ(low.getObstacleBody(), nullptr);
            // The scene goes before the director is purged, so that the jungle pass opens on a
            // fresh one instead of the city's leftovers.
            scene.reset();
            eng::Director::purge();
            continue;
        }
        ASSERT_NE(low.getObsSprite(), nullptr);
        EXPECT_EQ(low.getObsSprite()->describeImage(), "2Bird1.png");
        EXPECT_FLOAT_EQ(low.getObsSprite()->getScale(), 0.63f);
        EXPECT_FLOAT_EQ(small.getObsSprite()->getScale(), 0.5f);
        ASSERT_NE(low.getObstacleBody(), nullptr);
        // The frame before only made the body; the bird is driven from this one on.
        frames(1);
        // Within 400 ahead: up and back at 3, 4 or 5 m/s; the sprite goes with the body.
        const b2Vec2 v = low.getObstacleBody()->GetLinearVelocity();
        // One speed is used for both axes, so the bird climbs at 45 degrees. The speed is one of
        // three, hence the choice of values in the next check.
        EXPECT_EQ(v.x, -v.y);
        EXPECT_TRUE(v.y == 3 || v.y == 4 || v.y == 5) << v.y;
        EXPECT_NEAR(low.getObsSprite()->getPositionX(), low.getObsPosition().x * kFx, 1e-2);
        EXPECT_EQ(small.getObstacleBody()->GetLinearVelocity().x, 0.0f) << "500 ahead: not flying yet";
        EXPECT_EQ(low.getObsSprite()->describeImage().rfind("2Bird", 0), 0u);
    }
}

// ------------------------------------------------------------------ construction

TEST_F(ObstacleTest, ACheckpointFlagWithin20OfTheResetPositionShowsAsReached) {
    openStill({100, 200});
    // Has to come before the flags are added: they choose their image while being built, and no
    // frame is run here that could change it later.
    layer().setResetGamePosition({500, 200});
    Obstacle& at20 = add(7, {520, 200});
    // Just over the limit, 20.01 from the reset position, while a distance of exactly 20 still
    // counts as reached.
    Obstacle& beyond = add(7, {520.01f, 200});
    EXPECT_EQ(at20.getObsSprite()->describeImage(), "flag_1.png");
    EXPECT_EQ(beyond.getObsSprite()->describeImage(), "flag_2.png");
    EXPECT_FLOAT_EQ(at20.getObsPosition().y, 197.5f) << "flags stand 2.5 lower than their record";
    EXPECT_FLOAT_EQ(at20.getObsSprite()->getPositionY(), 197.5f * kFy);
    EXPECT_FLOAT_EQ(add(13, {600, 200}).getObsPosition().y, 197.5f);
}

TEST_F(ObstacleTest, APickupTakenBeforeTheLastCheckpointIsGoneOnItsFirstShowing) {
    openStill({100, 200});
    for (int type : {12, 46}) {
        SCOPED_TRACE(type);
        const size_t before = obstacles().getObstacleArray().size();
        // The place is entered as collected before the pickup exists, as it would be when a level
        // is built again after a continue.
        layer().AddCollectedPostoArray({400, 150});
        Obstacle& taken = add(type, {400, 150});
        // One unit higher, to show that the comparison is by position and not by type: this one
        // must survive.
        add(type, {400, 151}); // not the same place
        frames(1);
        EXPECT_NE(taken.getObstacleBody(), nullptr) << "it gets its body, asking to be removed";
        EXPECT_TRUE(taken.getIsRemove());
        frames(1);
        // Of the two added, one is left. The heart that stayed from the first pass is still there
        // in the second, so the count goes from 1 to 2, not back to 1.
        ASSERT_EQ(obstacles().getObstacleArray().size(), before + 1);
        EXPECT_EQ(obstacles().getObstacleArray().back()->getObsPosition(), eng::Point(400, 151));
    }
}

TEST_F(ObstacleTest, TheSpringsPadIsItsChildAndSquashesWithIt) {
    openStill({100, 200});
    store->setBoolForKey("sound", true);
    // Requests made while the scene was opening are dropped, so the count at the end is the
    // spring's alone.
    eng::AudioEngine::getInstance().clearRequests();
    Obstacle& spring = add(9, {300, 80});
    eng::Sprite* coil = spring.getObsSprite();
    ASSERT_EQ(coil->getChildren().size(), 1u);
    eng::Node* pad = coil->getChildren()[0].get();
    EXPECT_EQ(pad->describeImage(), "base.png");
    // The height in world space is taken, because the squash scales the coil and reaches the pad
    // only through its parent; the pad's own scale would show nothing.
    const float padHeight = pad->getWorldBoundingBox().size.height;

    spring.VibrateSpring();
    frames(3); // the first squash, 0.05 s
    EXPECT_NEAR(coil->getScaleY(), 0.4f, 0.02f);
    EXPECT_FLOAT_EQ(coil->getScaleX(), 1.0f);
    EXPECT_NEAR(pad->getWorldBoundingBox().size.height, padHeight * 0.4f, 0.5f);
    // Thirteen frames in all, about 0.217 s at 60 a second, just past the 0.2 s that the squash
    // and return take.
    frames(10);
    EXPECT_FLOAT_EQ(coil->getScaleY(), 1.0f) << "back after 0.2 s";
    EXPECT_EQ(effects("sfx-spring.mp3"), 1u);
}

TEST_F(ObstacleTest, ABladeWhosePathEndIsMissingGoesTowardsTheReadersDefault) {
    // The reader turns a missing point 2 into (0, 0) and adds 30 on y.
    writeLevel(1, obstacleXml(31, 400, 150));
    open(kCity, 1);
    frames(2);
    world().SetGravity(b2Vec2(0, 0));
    placeRunner({100, 250});
    Obstacle& blade = *find(31);
    EXPECT_EQ(blade.getPathEnd(), eng::Point(0, 30));
    ASSERT_NE(blade.getObstacleBody(), nullptr);
    // From (400, 150) to (0, 30) the middle is (200, 90). The blade covers about 6.7 units of x a
    // frame, so the tolerance of 8 allows for being one frame early or late.
    frames(30); // half of the 1 s way there
    const eng::Vec2 at = blade.getObsSprite()->getPosition();
    EXPECT_NEAR(at.x, 200 * kFx, 8 * kFx);
    EXPECT_NEAR(at.y, 90 * kFy, 5 * kFy);
    // Within 500 of the runner the body follows the drawn blade.
    const b2Vec2 b = blade.getObstacleBody()->GetPosition();
    EXPECT_NEAR(b.x * 32 * kFx, at.x, 12.0f);
    EXPECT_NEAR(b.y * 32 * kFy, at.y, 12.0f);
}

// ------------------------------------------------------------------ touches

TEST_F(ObstacleTest, APickupTouchedByTwoOfTheRunnersFixturesInOneStepCountsOnce) {
    // The pickup overlaps his foot circle and his chest box at once: two contacts begin
    // in the same step.
    struct Case {
        int type;
        bool sound;
        const char* effect;
    } cases[] = {{6, true, "sfx-star collection.mp3"},
                 {6, false, "sfx-star collection.mp3"}, // counted and removed, silently
                 {12, true, "sfx-life (heart).mp3"},
                 {46, true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        openStill({200, 200});
        store->setBoolForKey("sound", c.sound);
        // Every counter starts from a different value, so a pickup that raised the wrong one would
        // show up in the checks below.
        store->setIntegerForKey("NewStarCount", 40);
        store->setIntegerForKey("Star", 7);
        store->setIntegerForKey("Life", 2);
        store->setIntegerForKey("AutoRunCount", 1);
        eng::AudioEngine::getInstance().clearRequests();
        const int starStatus = layer().getStarStatus();
        add(c.type, {200, 209});
        // Enough frames for the pickup to get its body, for the step to report the contacts, and
        // for a later update to take it out of the array. Removal waits for an update because
        // Box2D forbids destroying bodies during a step.
        frames(3);
        EXPECT_TRUE(obstacles().getObstacleArray().empty()) << "taken and removed";
        switch (c.type) {
        case 6:
            EXPECT_EQ(store->getIntegerForKey("NewStarCount"), 41);
            EXPECT_EQ(store->getIntegerForKey("Star"), 8);
            EXPECT_EQ(text(layer().getStarLabel()), "41") << "the HUD shows the wallet";
            EXPECT_EQ(layer().getStarStatus(), starStatus + 1);
            break;
        case 12:
            EXPECT_EQ(store->getIntegerForKey("Life"), 3);
            EXPECT_EQ(text(layer().getLifeLabel()), "3");
            // Hearts and autorun pickups leave their position behind, which is what keeps them
            // from coming back when the level is rebuilt. The two contacts of one touch must still
            // record it once.
            EXPECT_EQ(layer().getCollectedPositions().size(), 1u);
            break;
        case 46:
            // The pickup raises the count from 1 to 2 and the run it starts takes one off again,
            // so an unchanged number here means both happened.
            EXPECT_EQ(store->getIntegerForKey("AutoRunCount"), 1) << "granted and spent at once";
            EXPECT_EQ(layer().getCollectedPositions().size(), 1u);
            EXPECT_TRUE(layer().isInputBlocked()) << "an autorun runs";
            break;
        }
        if (c.effect) {
            EXPECT_EQ(effects(c.effect), c.sound ? 1u : 0u);
        }
        scene.reset();
        eng::Director::purge();
    }
}

TEST_F(ObstacleTest, AnAutorunPickupOverADamagedCountGivesNothingAndOpensNoPauseInsideTheStep) {
    openStill({200, 200});
    store->setIntegerForKey("AutoRunCount", -3);
    // Capturing begins before the pickup is touched, so the warning about the negative count is
    // caught and can be counted.
    eng::LogCapture log;
    add(46, {200, 209});
    frames(3);
    EXPECT_TRUE(obstacles().getObstacleArray().empty()) << "taken and removed";
    // Touches are handled while the physics world is stepping, so a pickup with nothing to spend
    // must not bring up the pause screen or the shop from there.
    EXPECT_FALSE(layer().getIsPaused());
    EXPECT_EQ(layer().getShopOverlay(), nullptr);
    EXPECT_FALSE(runner().isAutorunOn());
    EXPECT_EQ(log.count("\"AutoRunCount\" was below zero"), 1u);
}

TEST_F(ObstacleTest, ACheckpointFlagRecordsTheCheckpointOnEveryTouch) {
    openStill({100, 200});
    store->setBoolForKey("sound", true);
    store->setIntegerForKey("Star", 12);
    eng::AudioEngine::getInstance().clearRequests();
    Obstacle& flag = add(7, {700, 112.5f});
    EXPECT_EQ(flag.getObsSprite()->describeImage(), "flag_2.png");
    for (int touch = 1; touch <= 2; ++touch) {
        // Called directly, without a physics contact, so that each pass is exactly one touch. The
        // second shows that a flag already reached records and sounds again.
        flag.onCollisionWithPlayer();
        EXPECT_EQ(effects("sfx-checkpost.mp3"), size_t(touch));
    }
    EXPECT_EQ(flag.getObsSprite()->describeImage(), "flag_1.png");
    // The record's y of 112.5 less the 2.5 by which flags are lowered gives 110. This position is
    // in points, while the layer's reset position below is in grid units.
    EXPECT_EQ(flag.getCheckpointPosition(), eng::Point(700 * kFx, 110 * kFy));
    // The tolerance is for rounding, as the value has been converted to points and back.
    EXPECT_NEAR(layer().getResetGamePos().x, 700, 1e-3);
    EXPECT_NEAR(layer().getResetGamePos().y, 110, 1e-3);
    EXPECT_EQ(store->getIntegerForKey("PrevStars"), 12);
    EXPECT_FALSE(flag.getIsRemove()) << "flags stay";
}

TEST_F(ObstacleTest, WhichTouchesAskForRemovalAndTheCityEndFlagTurnsGreen) {
    openStill({100, 200});
    for (int type : {18, 19, 41, 42, 43, 44, 45, 46, 1, 9, 10, 13, 29, 38}) {
        SCOPED_TRACE(type);
        Obstacle& o = add(type, {900, 250});
        // No frame runs after the touch, so the removal request can be read before an update acts
        // on it and the reference stays valid.
        o.onCollisionWithPlayer();
        const bool goes = (type >= 41 && type <= 46) || type == 18 || type == 19;
        EXPECT_EQ(o.getIsRemove(), goes);
        if (type == 13) {
            EXPECT_EQ(o.getObsSprite()->getColor(), eng::Color3B::GREEN);
        }
    }
    // A fresh flag that nobody has touched, which proves that the green above came from the touch
    // and not from the way the flag is built.
    EXPECT_EQ(add(13, {900, 250}).getObsSprite()->getColor(), eng::Color3B::RED);
}

TEST_F(ObstacleTest, MarkersActUnseen) {
    openStill({100, 200});
    for (int type : {41, 42, 43}) {
        SCOPED_TRACE(type);
        Obstacle& marker = add(type, {400, 150});
        EXPECT_FALSE(marker.getObsSprite()->isVisible());
        frames(1);
        EXPECT_NE(marker.getObstacleBody(), nullptr) << "shown, so it acts";
        // Hiding and showing again is what a pause and resume do; a marker must come out of it
        // still undrawn.
        marker.HideObstacle();
        marker.UnHideObstacle();
        frames(1);
        EXPECT_FALSE(marker.getObsSprite()->isVisible());
    }
}

// ------------------------------------------------------------------ driven near the runner

TEST_F(ObstacleTest, RollersWithin500RollAtTheRunnerThoseFartherAreLeftAlone) {
    openStill({100, 250});
    // The distances are taken from where the runner really is, since 499 and 501 lie only one unit
    // either side of the limit.
    const float x = runner().getPlayerPos().x;
    Obstacle& near1 = add(1, {x + 499, 150});
    Obstacle& near2 = add(2, {x + 450, 150});
    Obstacle& far = add(3, {x + 501, 150});
    // The first frame creates the bodies and the second drives them.
    frames(2);
    for (Obstacle* roller : {&near1, &near2}) {
        const b2Body* b = roller->getObstacleBody();
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->GetLinearVelocity().x, -3.0f);
        EXPECT_FLOAT_EQ(b->GetLinearVelocity().y, 0.0f);
        EXPECT_FLOAT_EQ(b->GetAngularVelocity(), 4.0f);
        // Sprites turn clockwise in degrees and Box2D turns counter-clockwise in radians, hence
        // the minus sign and the 57.29578 degrees to a radian.
        EXPECT_NEAR(roller->getObsSprite()->getRotation(), -b->GetAngle() * 57.29578f, 1e-3);
        EXPECT_NEAR(roller->getObsSprite()->getPositionX(), b->GetPosition().x * 32 * kFx, 1e-2);
    }
    // At 501 the roller is near enough to be shown and so has a body, but one unit too far to be
    // driven: showing and driving have separate limits.
    ASSERT_NE(far.getObstacleBody(), nullptr);
    EXPECT_EQ(far.getObstacleBody()->GetLinearVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(far.getObsSprite()->getPositionX(), (x + 501) * kFx) << "its sprite stays where it was placed";
}

TEST_F(ObstacleTest, TheHangingHingesBodyFollowsItsSwingTheStandingOnesDoesNot) {
    openStill({100, 250});
    Obstacle& hanging = add(5, {300, 300});
    Obstacle& standing = add(47, {400, 100});
    frames(61); // a second into the first 2 s swing to 45 degrees
    const float drawn = hanging.getObsSprite()->getRotation();
    EXPECT_GT(drawn, 15.0f);
    EXPECT_NEAR(hanging.getObstacleBody()->GetAngle(), -drawn * 0.017453292f, 1e-3);
    EXPECT_GT(standing.getObsSprite()->getRotation(), 15.0f);
    // Only the drawing of the standing hinge swings; its body stays upright, so what the runner
    // can touch does not move with the picture.
    EXPECT_EQ(standing.getObstacleBody()->GetAngle(), 0.0f);
    // The ball at the end of the arm is 70 units from the pivot.
    const b2Fixture* ball = hanging.getObstacleBody()->GetFixtureList();
    ASSERT_EQ(ball->GetShape()->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(static_cast<const b2CircleShape*>(ball->GetShape())->m_p.y * 32, -70.0f);
}

TEST_F(ObstacleTest, TheCrateHangsUntilTheRunnerIsWithin300ThenFallsWithItsSoundOnce) {
    openStill({100, 250});
    world().SetGravity(b2Vec2(0, -15));
    b2Body* runnerBody = runner().getPlayerBody();
    // The runner floats at his height, so the distances to the crates change only when the test
    // moves him.
    runnerBody->SetGravityScale(0);
    store->setBoolForKey("sound", true);
    eng::AudioEngine::getInstance().clearRequests();
    const float x = runner().getPlayerPos().x;
    Obstacle& crate = add(48, {x + 320, 250});
    Obstacle& close = add(48, {x + 200, 250}); // first shown within 300
    frames(30);
    ASSERT_NE(crate.getObstacleBody(), nullptr);
    // The mass is already set while the crate hangs disabled, so it falls properly from the moment
    // it is enabled.
    EXPECT_FLOAT_EQ(crate.getObstacleBody()->GetMass(), 1.0f);
    EXPECT_FALSE(crate.getObstacleBody()->IsEnabled());
    EXPECT_NEAR(crate.getObstacleBody()->GetPosition().y * 32, 250, 0.5f) << "hangs still";
    // Half a second at 15 m/s² is about 1.9 m, or 60 units, so a falling crate is far below 240 by
    // now.
    EXPECT_LT(close.getObstacleBody()->GetPosition().y * 32, 240) << "falls at once";
    EXPECT_EQ(effects("Boxfallnew.mp3"), 0u) << "never held, so no sound";

    // Thirty units nearer, written in metres: the crate that was 320 ahead is now 290 ahead,
    // inside the 300 that releases it.
    runnerBody->SetTransform(runnerBody->GetPosition() + b2Vec2(30.0f / 32, 0), 0);
    frames(30);
    EXPECT_TRUE(crate.getObstacleBody()->IsEnabled());
    const float y = crate.getObstacleBody()->GetPosition().y * 32;
    EXPECT_LT(y, 240) << "with its 1 kg it falls";
    EXPECT_NEAR(crate.getObsSprite()->getPositionY(), y * kFy, 0.5f) << "the sprite follows";
    // One sound for two fallen crates: only the one that had been held and then released plays it.
    EXPECT_EQ(effects("Boxfallnew.mp3"), 1u);
}

// Crates or rollers piled in one spot (a level may) pass through one another: each lands on
// the floor under it as one alone would, instead of the pile bursting apart.
TEST_F(ObstacleTest, CratesAndRollersPiledInOneSpotEachLandAsAlone) {
    openStill({100, 300});
    world().SetGravity(b2Vec2(0, -15));
    runner().getPlayerBody()->SetGravityScale(0);
    const float x = runner().getPlayerPos().x;
    // A floor platform under the pile, its top at 150.
    layer().GetRectangleManager()->createRectangleBody({x + 100, 120}, {x + 100, 150}, {x + 400, 120},
                                                       {x + 400, 150}, false);
    for (int type : {48, 1}) {
        SCOPED_TRACE(type);
        std::vector<Obstacle*> pile;
        for (int i = 0; i < 4; ++i) pile.push_back(&add(type, {x + 250, 200}));
        // A second and a half is ample for the drop of less than 50 units. Rollers driven at 3 m/s
        // cover at most 144 units in that time, so they are still over the floor; many more frames
        // would take them off its edge.
        frames(90);
        const b2Vec2 first = pile.front()->getObstacleBody()->GetPosition();
        EXPECT_LT(first.y * 32, 200 - 10) << "it fell";
        EXPECT_GT(first.y * 32, 150) << "onto the floor";
        for (const Obstacle* o : pile) {
            ASSERT_NE(o->getObstacleBody(), nullptr);
            // Bodies that collided would be pushed apart sideways or stacked. Equal positions to a
            // ten-thousandth of a metre show that all four moved as if the others were not there.
            EXPECT_NEAR(o->getObstacleBody()->GetPosition().x, first.x, 1e-4) << "nothing pushed it aside";
            EXPECT_NEAR(o->getObstacleBody()->GetPosition().y, first.y, 1e-4) << "nothing holds it up";
        }
        // Clears the crates so that the rollers of the next pass start in an empty spot and meet
        // only each other.
        obstacles().RemoveAllObstcales();
    }
}

} // namespace
