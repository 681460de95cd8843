// The particle emitter as the game uses it: emission over time, motion in gravity mode,
// interpolation over a particle's life, removal when finished, repeatability, and what
// it hands the renderer. No window: a recording renderer stands in.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <vector>

#include "director/Director.h"
#include "render/Renderer.h"
#include "scene/Layer.h"
#include "scene/ParticleSystem.h"

using eng::Color4F;
using eng::ParticleSystem;
using eng::Vec2;

namespace {

// With this fixed step, frame counts read as time: 60 frames are 1 s, 30 are half a second.
constexpr float kDt = 1.0f / 60.0f;

// Keeps what a scene visit hands the renderer so that a test can inspect it without drawing; text
// is dropped.
class RecordingRenderer : public eng::Renderer {
public:
    struct Call {
        const eng::Texture* texture;
        std::vector<eng::Vertex> vertices;
        eng::BlendMode blend;
    };
    void drawTriangles(const eng::Texture& t, const eng::Vertex* v, size_t n, eng::BlendMode b) override {
        // The vertices are copied, because the array behind v is only known to be valid during the
        // call. The texture is kept as an address, good for comparing while the test still holds
        // the texture.
        calls.push_back({&t, std::vector<eng::Vertex>(v, v + n), b});
    }
    void drawSolidRect(const eng::AffineTransform&, const eng::Rect&, const eng::Color4B&, eng::BlendMode) override {
        ++rects;
    }
    void drawText(const eng::AffineTransform&, const eng::TextRun&, const eng::Color4B&) override {}
    std::vector<Call> calls;
    int rects = 0;
};

// The director is one shared instance and the particle random source is shared too, so both are
// reset around each test; otherwise one test's scene or random draws would reach the next.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::purge();
        ParticleSystem::seedRandom(1234);
        m_scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(m_scene.get());
        // One frame is run before a test adds an emitter, so that the scene is already entered and
        // frames(n) then steps the emitter exactly n times.
        eng::Director::getInstance()->mainLoop(kDt);
    }
    void TearDown() override {
        // The fixture lets go of its scene first, so that no reference held here outlives the
        // purged director.
        m_scene.reset();
        eng::Director::purge();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(kDt);
    }
    // An emitter with no randomness: every particle identical.
    eng::RefPtr<ParticleSystem> exact(int total, float rate, float life) {
        auto p = ParticleSystem::createWithTotalParticles(total);
        p->setEmissionRate(rate);
        p->setLife(life);
        // The drawing tests below measure against this point, so a change here must be carried
        // into their expected 500 and 300.
        p->setPosition(500, 300);
        m_scene->addChild(p);
        return p;
    }
    eng::RefPtr<eng::Scene> m_scene;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateForItsDurationUpToItsTotal) {
    struct Case {
        const char* name;
        int total;
        float rate, duration;
        int frames, expected;
    };
    // The expected count is rate times emitting time, limited by the total: 30 a second for 2 s
    // gives 60, while 1000 a second for 1 s would give 1000 but stops at 50.
    const Case cases[] = {
        {"30 a second for 1 s", 1000, 30, 1, 120, 30},
        {"for ever", 1000, 30, ParticleSystem::kDurationInfinity, 120, 60},
        {"capped by the total", 50, 1000, ParticleSystem::kDurationInfinity, 60, 50},
        {"rate 0 emits nothing", 100, 0, ParticleSystem::kDurationInfinity, 60, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_scene->removeAllChildren();
        // A life of 100 s outlasts the longest case, 2 s, so no particle dies and the count equals
        // the number emitted.
        auto p = exact(c.total, c.rate, 100);
        p->setDuration(c.duration);
        frames(c.frames);
        EXPECT_NEAR(p->getParticleCount(), c.expected, 1);
        // Being active is about emitting, not about living particles: in the first case the system
        // is inactive after its 1 s although about 30 particles are still there.
        EXPECT_EQ(p->isActive(), c.duration == ParticleSystem::kDurationInfinity);
    }
}

TEST_F(ParticleSystemTest, GravityModeMovesParticlesByAngleSpeedAndAccelerations) {
    struct Case {
        const char* name;
        float angle;
        Vec2 gravity;
        float radial, tangential;
        Vec2 velocityAfterOneSecond; // the first particle, about 1 s after its birth
    };
    // Without accelerations the velocity is speed times the angle's cosine and sine: 100 at 253
    // degrees is (-29.2, -95.6). Gravity of -60 acting for 1 s takes the vertical velocity from 0
    // to -60.
    const Case cases[] = {
        {"straight along the angle", 90, {0, 0}, 0, 0, {0, 100}},
        {"angles turn anticlockwise from +x", 253, {0, 0}, 0, 0, {-29.2f, -95.6f}},
        {"gravity", 0, {0, -60}, 0, 0, {100, -60}},
        {"radial pushes away from the emitter", 0, {0, 0}, 60, 0, {159, 0}},
        {"tangential turns anticlockwise", 0, {0, 0}, 0, 60, {91.2f, 59.1f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_scene->removeAllChildren();
        // At 1000 a second about 16 particles are due in the first frame, so the single slot is
        // filled at once and the particle's age is known from the frame count.
        auto p = exact(1, 1000, 100);
        p->setSpeed(100);
        p->setAngle(c.angle);
        p->setGravity(c.gravity);
        p->setRadialAccel(c.radial);
        p->setTangentialAccel(c.tangential);
        // One frame more than a second. At an acceleration of 60 a frame changes the velocity by
        // 1, which the tolerance of 2.5 absorbs.
        frames(61);
        ASSERT_EQ(p->getParticleCount(), 1);
        const auto& q = p->particles()[0];
        EXPECT_NEAR(q.velocity.x, c.velocityAfterOneSecond.x, 2.5f);
        EXPECT_NEAR(q.velocity.y, c.velocityAfterOneSecond.y, 2.5f);
    }
}

TEST_F(ParticleSystemTest, SizeColourAndSpinChangeLinearlyOverALife) {
    auto p = exact(1, 1000, 1.0f);
    p->setStartSize(10);
    p->setEndSize(30);
    p->setStartColor(Color4F(1, 0, 0, 1));
    p->setEndColor(Color4F(0, 0, 1, 0));
    p->setStartSpin(0);
    p->setEndSpin(90);
    frames(30); // born and first moved in the first of these: half its life
    ASSERT_EQ(p->getParticleCount(), 1);
    const auto& q = p->particles()[0];
    // Half way through the life each value is the mean of its two ends: size (10 + 30) / 2 = 20,
    // red and blue 0.5, rotation 45.
    EXPECT_NEAR(q.size, 20, 0.5f);
    EXPECT_NEAR(q.color.r, 0.5f, 0.02f);
    EXPECT_NEAR(q.color.b, 0.5f, 0.02f);
    EXPECT_NEAR(q.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(q.rotation, 45, 1);

    m_scene->removeAllChildren();
    auto same = exact(1, 1000, 1.0f);
    same->setStartSize(12);
    // This special end size means that the size stays at its start value, so past half the life it
    // must still be exactly 12.
    same->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
    frames(31);
    ASSERT_EQ(same->getParticleCount(), 1);
    EXPECT_FLOAT_EQ(same->particles()[0].size, 12);
}

TEST_F(ParticleSystemTest, AFinishedSystemRemovesItselfWhenAsked) {
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "auto-remove" : "kept");
        m_scene->removeAllChildren();
        ParticleSystem* raw = nullptr;
        {
            auto p = ParticleSystem::createExplosion(100);
            p->setLife(0.5f);
            // With no variation every particle lives exactly 0.5 s, which fixes the time at which
            // the system has finished.
            p->setLifeVar(0);
            p->setAutoRemoveOnFinish(autoRemove);
            m_scene->addChild(p);
            raw = p.get(); // from here the scene holds the only reference
        }
        frames(10);
        EXPECT_EQ(raw->getParticleCount(), 100) << "the whole burst in its 0.1 s";
        EXPECT_FALSE(raw->isActive());
        frames(40); // the last particles die at 0.6 s
        // Only the child count is looked at here: with auto-remove the scene has dropped its
        // reference, the last one, so raw must not be used after these 40 frames.
        EXPECT_EQ(m_scene->getChildrenCount(), autoRemove ? 0u : 1u);
    }
}

TEST_F(ParticleSystemTest, RandomnessIsRepeatableAndNeverTouchesTheGamesRandom) {
    auto positions = [this](uint32_t seed) {
        m_scene->removeAllChildren();
        ParticleSystem::seedRandom(seed);
        auto p = ParticleSystem::createExplosion(50);
        m_scene->addChild(p);
        frames(20);
        std::vector<float> out;
        // Both coordinates are folded into one number per particle, so two runs can be compared as
        // plain vectors, in particle order.
        for (const auto& q : p->particles()) out.push_back(q.pos.x + 1000 * q.pos.y);
        return out;
    };
    srandom(42);
    const std::vector<float> first = positions(7);
    const long gameDraw = random();
    // The same seed is set again and one number drawn with no emitter run before it. It equals
    // gameDraw only if the emitter run took nothing from random().
    srandom(42);
    EXPECT_EQ(gameDraw, random()) << "the game's random() sequence is untouched";
    EXPECT_EQ(first, positions(7));
    EXPECT_NE(first, positions(8));
}

TEST_F(ParticleSystemTest, DrawsOneTexturedQuadPerParticleWithItsColourAndBlend) {
    // Only the address of this texture is compared, so its path needs no file behind it.
    auto tex = eng::makeRef<eng::Texture>("spark.png", "/nowhere/spark.png", 8, 8);
    auto p = exact(3, 1000, 100);
    p->setTexture(tex.get());
    p->setStartSize(10);
    p->setStartColor(Color4F(1, 0.5f, 0, 0.5f));
    // Start and end colour are equal, so the expected vertex colour does not depend on the
    // particles' age.
    p->setEndColor(Color4F(1, 0.5f, 0, 0.5f));
    p->setBlendAdditive(true);
    frames(5);
    ASSERT_EQ(p->getParticleCount(), 3);
    RecordingRenderer r;
    m_scene->visit(r, eng::AffineTransform::IDENTITY, 255);
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& call = r.calls[0];
    EXPECT_EQ(call.texture, tex.get());
    EXPECT_EQ(call.blend, eng::BlendMode::Additive);
    // Three particles, each a square of two triangles with three vertices: 3 x 2 x 3 = 18, all in
    // a single call.
    ASSERT_EQ(call.vertices.size(), 18u);
    for (const auto& v : call.vertices) {
        // Speed 0: every square sits on the emitter, 10 points wide.
        EXPECT_NEAR(std::fabs(v.pos.x - 500), 5, 1e-3f);
        EXPECT_NEAR(std::fabs(v.pos.y - 300), 5, 1e-3f);
        EXPECT_EQ(v.color.r, 255);
        // A half is 127.5 of 255 and is rounded up, not cut off to 127.
        EXPECT_EQ(v.color.g, 128);
        EXPECT_EQ(v.color.a, 128);
    }

    p->setTexture(nullptr);
    // A fresh recorder, so that the textured call recorded above does not count here.
    RecordingRenderer plain;
    m_scene->visit(plain, eng::AffineTransform::IDENTITY, 255);
    EXPECT_TRUE(plain.calls.empty());
    EXPECT_EQ(plain.rects, 3) << "without a texture, plain squares";
}

TEST_F(ParticleSystemTest, FreeParticlesStayWhereBornWhenTheEmitterMovesGroupedOnesFollow) {
    struct Case {
        ParticleSystem::PositionType type;
        float expectedX; // of the particles after the emitter moved 100 right
    };
    const Case cases[] = {{ParticleSystem::PositionType::Free, 500}, {ParticleSystem::PositionType::Grouped, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type == ParticleSystem::PositionType::Free ? "free" : "grouped");
        m_scene->removeAllChildren();
        auto tex = eng::makeRef<eng::Texture>("spark.png", "/nowhere/spark.png", 8, 8);
        auto p = exact(2, 1000, 100);
        p->setTexture(tex.get());
        p->setStartSize(4);
        p->setPositionType(c.type);
        frames(3);
        // Emission ends before the move, so no particle can be born at the new position and blur
        // the difference between the two types.
        p->stopSystem();
        p->setPosition(600, 300);
        RecordingRenderer r;
        m_scene->visit(r, eng::AffineTransform::IDENTITY, 255);
        ASSERT_EQ(r.calls.size(), 1u);
        float sumX = 0;
        for (const auto& v : r.calls[0].vertices) sumX += v.pos.x;
        // The mean of a square's six triangle vertices is its centre, and at speed 0 that centre
        // is the place of birth: 500, or 600 when the particles follow the emitter's move of 100.
        EXPECT_NEAR(sumX / float(r.calls[0].vertices.size()), c.expectedX, 1e-3f);
    }
}

} // namespace
