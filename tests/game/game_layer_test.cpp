// The play layer's frame loop and camera, driven frame by frame in a running game scene.
#include <gtest/gtest.h>

#include "scenery/Background.h"
#include "GameTestFixture.h"
#include "game/HudLayer.h"
#include "terrain/LineManager.h"
#include "render/Renderer.h"

namespace {

using gametest::GameTest;
using gametest::kFrame;
using gametest::kFx;
using gametest::kFy;

// Runs a whole game scene on a level with one long ground line and checks the state after a
// counted number of frames. Each test opens a scene, steps it with frames(), then reads the
// runner, camera, score or physics world through the layer. The runner has no body until a frame
// has run, so tests that move him or read his body step first. Positions come in three scales:
// metres in Box2D, 32 grid units to the metre, and screen points, which are grid units times kFx
// and kFy.
class FrameLoopTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A record at y 50 gives a surface at y 80, which is the height the landing checks expect.
        writeLevel(1, R"(<Asset AssetType="Line" PosX1="-100" PosY1="50" PosX2="3000" PosY2="50"/>)");
    }
};

TEST_F(FrameLoopTest, SceneStacksItsLayersAndTheLayerBuildsItsWorld) {
    GameScene& s = open(kCity, 1);
    std::vector<eng::Node*> order;
    for (const auto& child : s.getChildren()) order.push_back(child.get());
    // The fourth child is taken from the list itself, so the comparison fixes the other four
    // places and the total of five.
    const std::vector<eng::Node*> expected = {s.getBackground(), s.getGameLayer(), s.getUnscaledLayer(),
                                              order[3], s.getHudLayer()};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(s.getHudLayer()->getLocalZOrder(), 3);
    EXPECT_EQ(s.getBackground()->getGameLayer(), &layer());
    EXPECT_FALSE(store->getBoolForKey("JungleFirstTime"));
    EXPECT_TRUE(store->getBoolForKey("EnteredLevelFirstTime")) << "written by the level load";

    EXPECT_EQ(world().GetGravity().y, -15.0f);
    EXPECT_EQ(world().GetGravity().x, 0.0f);
    // With sleeping off, Box2D keeps simulating bodies that have come to rest. Continuous physics
    // keeps a fast body from passing through a thin ground edge between two steps.
    EXPECT_FALSE(world().GetAllowSleeping());
    EXPECT_TRUE(world().GetContinuousPhysics());
    EXPECT_EQ(layer().getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(layer().getScaleX(), kFx);
    EXPECT_FLOAT_EQ(layer().getScaleY(), kFy);
    EXPECT_EQ(layer().getResetGamePos(), eng::Point(80, 400));
    EXPECT_EQ(layer().getHudLayer()->getPlayerPosition(), eng::Point(80, 400));
    ASSERT_NE(s.getHudLayer()->getPlayerSprite(), nullptr);
    EXPECT_FALSE(s.getHudLayer()->getPlayerSprite()->isVisible());
    EXPECT_EQ(layer().getSpriteBatchNode()->getParent(), s.getUnscaledLayer());
    EXPECT_EQ(layer().GetGrassBatchNode()->getParent(), s.getUnscaledLayer());
    EXPECT_EQ(layer().GetGrassBatchNode()->getChildrenCount(), 0u);
}

TEST_F(FrameLoopTest, RunnerGetsHisBodyOnTheFirstFrameAndLandsOnTheGround) {
    open(kCity, 1);
    EXPECT_EQ(runner().getPlayerBody(), nullptr) << "the warm-up makes the body on the next action update";
    frames(1);
    ASSERT_NE(runner().getPlayerBody(), nullptr);
    EXPECT_FLOAT_EQ(runner().getPlayerBody()->GetMass(), 1.0f);
    // Zero rotational inertia means that contacts push the runner along but cannot turn him.
    EXPECT_FLOAT_EQ(runner().getPlayerBody()->GetInertia(), 0.0f);
    // A drop from 400 to 80 is 320 units, or 10 metres. From rest at 15 m/s² that takes about 1.15
    // seconds, roughly 70 frames, so 200 leave a wide margin.
    frames(200);
    EXPECT_TRUE(runner().isOnGround());
    EXPECT_NEAR(runner().getPlayerPos().y, 80.0f, 0.5f);
    EXPECT_NEAR(runner().getPlayerBody()->GetLinearVelocity().x, 8.0f, 1e-4);
    EXPECT_FLOAT_EQ(layer().getCameraPos().x, runner().getPlayerPos().x - 50.0f) << "50 units behind him";
    EXPECT_TRUE(layer().getFirstTouch());
}

TEST_F(FrameLoopTest, CameraHeightDriftsOnlyOutsideTheBand) {
    open(kCity, 1);
    frames(1);
    // Without gravity the runner stays at the height each case gives him, so the camera is judged
    // against a known distance.
    world().SetGravity(b2Vec2(0, 0));
    // The band runs from 100 to 180 units. Half a unit outside either edge still moves nothing,
    // while a whole unit does. The step is fixed however far out he is: 99 and -40 both give -2,
    // 181 and 400 both give 1.25.
    const struct {
        float above; // runner's foot above the view's bottom edge, grid units
        float dy;    // camera change in one frame
    } cases[] = {{120, 0}, {99.5f, 0}, {100, 0}, {99, -2}, {0, -2}, {-40, -2}, {180, 0}, {180.5f, 0}, {181, 1.25f},
                 {400, 1.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.above);
        // Each case starts from the same camera, since the one before may have moved it. With 99
        // above, the runner stands at 299 and the camera goes from 200 to 198, while x jumps from
        // 0 to 450 in the same frame.
        layer().setCameraPos({0, 200});
        placeRunner({500, 200 + c.above});
        frames(1);
        EXPECT_FLOAT_EQ(layer().getCameraPos().y, 200 + c.dy);
        EXPECT_FLOAT_EQ(layer().getCameraPos().x, 450);
    }
}

TEST_F(FrameLoopTest, CamerasShiftTheLayerInGridUnitsAndTheUnscaledLayerInPoints) {
    GameScene& s = open(kCity, 1);
    frames(120);
    const eng::Point cam = layer().getCameraPos();
    EXPECT_EQ(layer().getViewOffset(), eng::Vec2(cam.x, cam.y));
    // The sprite batches hang under this layer and their sprites are placed in points, so the
    // camera has to be converted too. An offset in grid units would let the pictures slide away
    // from their bodies.
    EXPECT_NEAR(s.getUnscaledLayer()->getViewOffset().x, cam.x * kFx, 1e-3);
    EXPECT_NEAR(s.getUnscaledLayer()->getViewOffset().y, cam.y * kFy, 1e-3);
    // The runner's sprite is drawn where his body is.
    const b2Vec2 p = runner().getPlayerBody()->GetPosition();
    EXPECT_NEAR(runner().getPlayerSprite()->getPositionX(), p.x * 32 * kFx, 1e-2);
    EXPECT_NEAR(runner().getPlayerSprite()->getPositionY(), p.y * 32 * kFy, 1e-2);
}

TEST_F(FrameLoopTest, WorldStepIsOneSixtiethWhateverTheFrameTime) {
    open(kCity, 1);
    frames(1);
    placeRunner({500, 300});
    // The runner may already be moving, so the test measures changes from this speed. He is at y
    // 300, well above the ground, and no contact disturbs the fall.
    const float vy0 = runner().getPlayerBody()->GetLinearVelocity().y;
    frames(1, 1.0f / 30);
    EXPECT_FLOAT_EQ(runner().getPlayerBody()->GetLinearVelocity().y - vy0, -15.0f / 60);
    // One step adds -15/60 = -0.25 m/s, so two frames give -0.5 in total. Scaling by the frame
    // time would add -3.75 for this quarter second alone. A long frame therefore slows the game
    // down instead of making it catch up.
    frames(1, 0.25f);
    EXPECT_FLOAT_EQ(runner().getPlayerBody()->GetLinearVelocity().y - vy0, -2 * 15.0f / 60);
}

TEST_F(FrameLoopTest, PausedNothingMoves) {
    open(kJungle, 1);
    // Enough frames for the runner to land and the score to start counting, so a frozen score
    // means something.
    frames(120);
    layer().setGamePause(true);
    const b2Vec2 p = runner().getPlayerBody()->GetPosition();
    const eng::Point cam = layer().getCameraPos();
    const float score = layer().getScoreValue();
    const int frameCount = layer().getFramesSinceRestart();
    const float trackEnd = layer().getTrackEnd();
    const size_t lines = layer().getLineManager()->getLineArray().size();
    frames(30);
    EXPECT_EQ(runner().getPlayerBody()->GetPosition(), p);
    EXPECT_EQ(layer().getCameraPos(), cam);
    EXPECT_EQ(layer().getScoreValue(), score);
    EXPECT_EQ(layer().getFramesSinceRestart(), frameCount);
    EXPECT_EQ(layer().getTrackEnd(), trackEnd);
    EXPECT_EQ(layer().getLineManager()->getLineArray().size(), lines);
    // Movement after resuming shows that the stillness came from the pause and not from a stuck
    // runner.
    layer().setGamePause(false);
    frames(1);
    EXPECT_NE(runner().getPlayerBody()->GetPosition(), p);
}

TEST_F(FrameLoopTest, BackFromTheBackgroundPausesOnceUnlessAPopupIsUp) {
    open(kCity, 1);
    frames(10);
    mifPopupExists = true;
    mEnteredBackGround = true;
    frames(1);
    EXPECT_FALSE(layer().getIsPaused()) << "a popup is already up";
    // The flag stays set while a popup is up, so the pause is postponed, not lost: the first frame
    // after the popup closes carries it out.
    EXPECT_TRUE(mEnteredBackGround);

    mifPopupExists = false;
    const int ads = m_iShowAd;
    frames(1);
    EXPECT_TRUE(layer().getIsPaused());
    EXPECT_FALSE(mEnteredBackGround);
    EXPECT_FALSE(mifPopupExists);
    EXPECT_EQ(m_iShowAd, ads + 1);
    EXPECT_FALSE(layer().getPauseButton()->isVisible());

    layer().onResumeBtnClicked(nullptr);
    EXPECT_FALSE(layer().getIsPaused());
    EXPECT_TRUE(layer().getPauseButton()->isVisible());
}

TEST_F(FrameLoopTest, ScoreCountsFramesFromTheFirstLandingInTheJungleOnly) {
    open(kCity, 1);
    frames(200);
    EXPECT_EQ(layer().getScoreValue(), 0.0f);
    EXPECT_EQ(layer().getHighScoreMarker(), nullptr);

    // The old scene is released before the director is purged, and the test's store is installed
    // again before anything is written, so the second scene reads the level number set here.
    scene.reset();
    eng::Director::purge();
    eng::UserDefault::setInstance(store.get());
    store->setIntegerForKey("StoredLevel", 1);
    open(kJungle, 1);
    int landed = -1;
    for (int f = 1; f <= 200; ++f) {
        frames(1);
        if (landed < 0 && layer().getFirstTouch()) landed = f;
    }
    ASSERT_GT(landed, 0);
    // The landing frame itself scores, hence the + 1: a landing on frame 70 would give 200 - 70 +
    // 1 = 131 points.
    EXPECT_EQ(layer().getScoreValue(), float(200 - landed + 1)) << "one point per frame from the landing frame on";
    EXPECT_EQ(layer().GetScore(), 200 - landed + 1);
    EXPECT_EQ(layer().getScoreDigits()->getString(), std::to_string(200 - landed + 1));
    ASSERT_NE(layer().getHighScoreMarker(), nullptr);
    EXPECT_TRUE(layer().getHighScoreMarker()->isVisible());
    EXPECT_NEAR(layer().getHighScoreMarker()->getPositionY(), (layer().getCameraPos().y + 160) * kFy, 1e-3);
}

TEST_F(FrameLoopTest, WithoutAnyImageOrFontTheLevelStillRuns) {
    // Only the per-test folder: every image, sheet, font and sound is missing.
    eng::FileUtils::getInstance().setSearchRoots({dir.path()});
    // Capturing starts before the scene opens, so messages logged while it is being built are
    // caught as well.
    eng::LogCapture log;
    store->setIntegerForKey("StoredLevel", 1);
    open(kJungle, 1);
    frames(200);
    EXPECT_EQ(layer().getPauseButton(), nullptr);
    EXPECT_EQ(layer().getAutorunButton(), nullptr);
    EXPECT_EQ(layer().getSpriteBatchNode(), nullptr);
    EXPECT_EQ(runner().getPlayerSprite(), nullptr);
    ASSERT_NE(runner().getPlayerBody(), nullptr) << "without a sprite the body comes at once";
    EXPECT_TRUE(runner().isOnGround());
    EXPECT_NEAR(runner().getPlayerPos().y, 80.0f, 0.5f);
    EXPECT_GT(layer().getScoreValue(), 0.0f);
    layer().setAutoRunCount(5); // no count label: nothing happens
    EXPECT_EQ(layer().getAutorunCountLabel(), nullptr);
    EXPECT_TRUE(log.contains("run_10-ipad.png")) << "the missing runner image is named";
}

// Records the debug overlay's lines.
class LineRecorder : public eng::NullRenderer {
public:
    // Lines pile up over successive draws, so each drawScene that is checked gets a fresh
    // recorder.
    void drawLine(eng::Vec2 a, eng::Vec2 b, const eng::Color4B&) override { lines.push_back({a, b}); }
    std::vector<std::pair<eng::Vec2, eng::Vec2>> lines;
};

TEST_F(FrameLoopTest, DebugOverlayDrawsTheWorldWhereTheLayerShowsItWhileTheLayerRuns) {
    open(kCity, 1);
    frames(200);
    auto* director = eng::Director::getInstance();
    director->setDebugDrawEnabled(true);
    LineRecorder r;
    director->drawScene(r);
    ASSERT_FALSE(r.lines.empty());
    // The ground surface, from (-100, 80) to (3000, 80) in grid units, through the layer's
    // scale and camera.
    const eng::Point cam = layer().getCameraPos();
    // Screen position is (grid - camera) times scale. With the camera at x 900 the left end lies
    // at -1000 * kFx, far off screen, so the overlay must pass on whole edges without clipping
    // them.
    const eng::Vec2 a((-100 - cam.x) * kFx, (80 - cam.y) * kFy), b((3000 - cam.x) * kFx, (80 - cam.y) * kFy);
    bool surface = false;
    for (const auto& [p, q] : r.lines)
        surface = surface || (std::fabs(p.x - a.x) < 0.05f && std::fabs(p.y - a.y) < 0.05f &&
                              std::fabs(q.x - b.x) < 0.05f && std::fabs(q.y - b.y) < 0.05f);
    EXPECT_TRUE(surface) << r.lines.size() << " lines";

    // A new game scene replacing this one (the next level) keeps the overlay for itself.
    auto next = GameScene::create();
    // The old scene is still held by the fixture here, so two game layers exist at once and the
    // old one's leaving must not switch off the overlay of the new one.
    director->replaceScene(next.get());
    frames(2);
    LineRecorder second;
    director->drawScene(second);
    EXPECT_FALSE(second.lines.empty());
    ASSERT_EQ(director->getRunningScene(), next.get());
    // This drops the fixture's hold on the first scene and keeps the new one for the last part.
    scene = next;

    // Once the scene is gone nothing is left to draw.
    director->replaceScene(eng::Scene::create().get());
    // The fixture's reference has to go too, or the layer and its world would outlive the switch
    // to the empty scene and the check would prove nothing about cleanup.
    scene.reset();
    frames(1);
    LineRecorder after;
    director->drawScene(after);
    EXPECT_TRUE(after.lines.empty());
}

} // namespace
