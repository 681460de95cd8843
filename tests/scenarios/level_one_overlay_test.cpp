// Level 1's instruction overlay, shown at the level's load and again after a restart or
// a continue from either flag, on the shipped level and art: in every frame it is up, its
// drawn part covers no hazard on the screen: no obstacle the runner must get past (all
// but the pickups, the autorun markers and the flags) and no end of a floor (a gap's edge
// or a wall).
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <set>
#include <sstream>
#include <string>

#include "../game/GameTestFixture.h"
#include "game/HudLayer.h"
#include "obstacles/Obstacle.h"
#include "obstacles/ObstacleManager.h"
#include "terrain/Rectangle.h"
#include "terrain/RectangleManager.h"

namespace {

using gametest::kFx;
using gametest::kFy;

// The part of an image that is drawn (alpha above 16), as fractions of its size, x from
// the left and y from the bottom.
eng::Rect drawnFraction(const std::string& image) {
    SDL_Surface* raw = IMG_Load((std::string(MIRELOCK_SOURCE_DIR) + "/Resources/" + image).c_str());
    EXPECT_TRUE(raw) << image;
    if (!raw) return eng::Rect(0, 0, 1, 1);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    int minX = s->w, minY = s->h, maxX = -1, maxY = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3] > 16) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    const eng::Rect part(float(minX) / s->w, 1 - float(maxY + 1) / s->h, float(maxX + 1 - minX) / s->w,
                         float(maxY + 1 - minY) / s->h);
    SDL_FreeSurface(s);
    return part;
}

// Pickups, the invisible autorun markers and the flags: nothing to get past.
const std::set<int> kHarmless = {6, 7, 12, 13, 18, 19, 29, 41, 42, 43, 44, 45, 46};

class LevelOneOverlay : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::FileUtils::getInstance().setSearchRoots({MIRELOCK_SOURCE_DIR "/Resources"}); // the shipped level 1
        eng::FileUtils::getInstance().purgeCachedEntries();
        store->setIntegerForKey("Life", 9); // a continue from every flag
        store->setIntegerForKey("AutoRunCount", 9);
    }

    eng::Node* overlay() const {
        for (const auto& c : layer().getHudLayer()->getChildren())
            if (c->describeImage() == "Instruct.png") return c.get();
        return nullptr;
    }

    // Frames until the overlay has gone, checking each; how many it was up. An autorun
    // plays the attempt meanwhile, so that he meets what comes while it is up.
    int watchOverlay(const std::string& attempt) {
        static const eng::Rect part = drawnFraction("Instruct.png");
        layer().AutoRunClicked(true);
        int shown = 0;
        for (; overlay() && shown < 600; ++shown) {
            eng::Node* image = overlay();
            if (image->getOpacity() > 0) {
                const eng::Rect box = image->getWorldBoundingBox();
                const eng::Rect drawn(box.getMinX() + part.getMinX() * box.size.width,
                                      box.getMinY() + part.getMinY() * box.size.height,
                                      part.size.width * box.size.width, part.size.height * box.size.height);
                checkFrame(drawn, attempt + ", frame " + std::to_string(shown));
            }
            frames(1);
        }
        EXPECT_EQ(overlay(), nullptr) << attempt << ": the overlay goes after 7.5 s";

        return shown;
    }

    void checkFrame(const eng::Rect& drawn, const std::string& when) const {
        if (HasFailure()) return; // the first frame that covers something says enough
        const eng::Point cam = layer().getCameraPos();
        const eng::Rect screen(0, 0, 1024, 768);
        for (const auto& o : layer().getObstacleManager()->getObstacleArray()) {
            eng::Sprite* sprite = o->getObsSprite();
            if (kHarmless.count(o->getObstacleType()) || !sprite || !sprite->isVisible()) continue;
            const eng::Rect box = sprite->getWorldBoundingBox();
            if (!box.intersectsRect(screen)) continue;
            EXPECT_FALSE(box.intersectsRect(drawn))
                << when << ": obstacle " << o->getObstacleType() << " at " << o->getObsPosition().x << " covered";
        }
        for (const auto& r : layer().GetRectangleManager()->getRectangles())
            for (eng::Point corner : {r->getStart1Position(), r->getEnd1Position()}) {
                const eng::Point p((corner.x - cam.x) * kFx, (corner.y - cam.y) * kFy);
                if (!screen.containsPoint(p)) continue;
                    EXPECT_FALSE(drawn.containsPoint(p))
                    << when << ": the floor's end at " << corner.x << ", " << corner.y << " covered (on screen " << p.x
                    << ", " << p.y << ")";
            }
    }
};

TEST_F(LevelOneOverlay, CoversNoHazardAfterTheLoadARestartOrAContinueFromEitherFlag) {
    open(kCity, 1);
    frames(1);
    std::vector<eng::Point> flags;
    for (const auto& o : layer().getObstacleManager()->getObstacleArray())
        if (o->getObstacleType() == 7) flags.push_back(o->getObsPosition());
    ASSERT_GE(flags.size(), 2u);
    EXPECT_GE(watchOverlay("level load"), 449);

    layer().LoadPopUp();
    layer().RestartBtnClicked(nullptr);
    frames(1);
    EXPECT_GE(watchOverlay("restart"), 449);

    // Each flag as the last one passed (from a fresh attempt, he is put just before it),
    // then a continue.
    for (eng::Point at : flags) {
        std::ostringstream attempt;
        attempt << "continue from the flag at " << at.x;
        SCOPED_TRACE(attempt.str());
        layer().LoadPopUp();
        layer().RestartBtnClicked(nullptr);
        frames(12); // past the first frames of an attempt, in which no flag counts
        bool passed = false;
        for (const auto& o : layer().getObstacleManager()->getObstacleArray())
            if (o->getObstacleType() == 7 && o->getObsPosition().x == at.x) {
                o->onCollisionWithPlayer();
                passed = true;
            }
        ASSERT_TRUE(passed);
        layer().LoadPopUp();
        layer().onContinueBtnClicked(nullptr);
        frames(1);
        ASSERT_NE(runner().getPlayerBody(), nullptr);
        EXPECT_NEAR(runner().getPlayerPos().x, at.x, 60.0f) << "the attempt starts at the flag";
        EXPECT_GE(watchOverlay(attempt.str()), 449);
    }
}

} // namespace

namespace {

// A new player reads the overlay before anything can hurt him: left to run on his own
// from the level's load, he meets no hazard and falls into no gap until it has gone.
TEST_F(LevelOneOverlay, NothingHurtsHimUntilTheOverlayHasGone) {
    open(kCity, 1);
    frames(1);
    ASSERT_NE(overlay(), nullptr);
    int f = 0;
    for (; !layer().getFirstTouch() && f < 120; ++f) frames(1); // he drops onto the floor
    ASSERT_TRUE(layer().getFirstTouch());
    const float ground = runner().getPlayerPos().y, start = runner().getPlayerPos().x;
    for (; overlay() && f < 600; ++f) {
        frames(1);
        ASSERT_FALSE(runner().getTouchObstacle()) << "frame " << f << ": a hazard while the overlay is up";
        ASSERT_FALSE(layer().getIsPaused()) << "frame " << f;
        ASSERT_GT(runner().getPlayerPos().y, ground - 40.0f) << "frame " << f << ": falling while the overlay is up";
    }
    EXPECT_GE(f, 449) << "the overlay stays its 7.5 s";
    EXPECT_GT(runner().getPlayerPos().x - start, 1000.0f) << "he ran all the while";
}

} // namespace
