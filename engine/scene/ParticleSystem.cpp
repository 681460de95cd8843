/*
 * Runs a particle emitter from birth to drawing. Each update turns elapsed time into new particles
 * at the emission rate, then ages and moves the living ones and drops the dead. Birth fixes a
 * particle's start values and per-second changes, so later frames only add those changes times dt.
 * Drawing reads the particles without altering them and builds one triangle list, or separate
 * squares when no texture is set. Every emitter draws from one shared generator, so the order in
 * which emitters update also affects the numbers each receives.
 */
#include "scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "director/Director.h"
#include "render/Renderer.h"
#include "base/FloatMath.h"

namespace eng {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr uint32_t kDefaultSeed = 0x6d69726cu;

// One generator for every particle system: the same run draws the same particles.
std::mt19937& generator() {
    static std::mt19937 gen(kDefaultSeed);
    return gen;
}

// Uniform in [-1, 1), computed here rather than by a distribution class so the
// sequence does not depend on the standard library's implementation.
float random11() { return float(double(generator()()) / 4294967296.0 * 2.0 - 1.0); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Each channel uses one draw even when its variance is 0, so changing a variance does not shift
// later draws. Separate statements fix the order as r, g, b, a.
Color4F varied(const Color4F& base, const Color4F& var) {
    const float r = clamp01(base.r + var.r * random11());
    const float g = clamp01(base.g + var.g * random11());
    const float b = clamp01(base.b + var.b * random11());
    const float a = clamp01(base.a + var.a * random11());
    return {r, g, b, a};
}

uint8_t toByte(float unit) { return uint8_t(std::lround(clamp01(unit) * 255.0f)); }

Size designSize() { return Director::getInstance()->getWinSize(); }

} // namespace

// Restarts the sequence for all emitters at once, including those already running; living
// particles keep the values they were born with.
void ParticleSystem::seedRandom(uint32_t seed) { generator().seed(seed); }

RefPtr<ParticleSystem> ParticleSystem::createWithTotalParticles(int totalParticles) {
    return makeRef<ParticleSystem>(totalParticles);
}

RefPtr<ParticleSystem> ParticleSystem::createExplosion(int totalParticles) {
    auto p = createWithTotalParticles(totalParticles);
    // A tenth of a second of sparks in every direction that cool and fade.
    p->m_duration = 0.1f;
    p->m_speed = 80;
    p->m_speedVar = 40;
    p->m_angle = 90;
    // 90 plus or minus 180 covers -90 to 270 degrees, a full circle.
    p->m_angleVar = 180;
    p->m_life = 1.5f;
    p->m_lifeVar = 0.5f;
    p->m_startSize = 14;
    p->m_startSizeVar = 8;
    p->m_endSize = 2;
    p->m_startColor = Color4F(1.0f, 0.6f, 0.2f, 1.0f);
    p->m_startColorVar = Color4F(0.0f, 0.2f, 0.1f, 0.0f);
    p->m_endColor = Color4F(0.6f, 0.1f, 0.05f, 0.0f);
    // The whole allowance is released within the duration: 700 particles over 0.1 s is 7000 per
    // second.
    p->m_emissionRate = float(totalParticles) / p->m_duration;
    p->m_additive = true;
    const Size win = designSize();
    p->setPosition(win.width / 2, win.height / 2);
    return p;
}

RefPtr<ParticleSystem> ParticleSystem::createSmoke(int totalParticles) {
    auto p = createWithTotalParticles(totalParticles);
    // A slow grey column rising from a 40-point-wide base, fading out as it goes.
    p->m_duration = kDurationInfinity;
    p->m_speed = 25;
    p->m_speedVar = 10;
    p->m_angle = 90;
    p->m_angleVar = 5;
    p->m_posVar = Vec2(20, 0);
    p->m_life = 4;
    p->m_lifeVar = 1;
    p->m_startSize = 60;
    p->m_startSizeVar = 10;
    p->m_endSize = kStartSizeEqualToEndSize;
    p->m_startColor = Color4F(0.8f, 0.8f, 0.8f, 1.0f);
    p->m_startColorVar = Color4F(0.02f, 0.02f, 0.02f, 0.0f);
    p->m_endColor = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    // Births balance deaths at the average life: 200 particles living 4 s need 50 births per
    // second, which keeps the count near the total.
    p->m_emissionRate = float(totalParticles) / p->m_life;
    const Size win = designSize();
    p->setPosition(win.width / 2, 0);
    return p;
}

// A negative count becomes 0, since the cast to size_t below would turn it into a huge
// reservation. With 0 the system always counts as full and emits nothing.
ParticleSystem::ParticleSystem(int totalParticles) : m_totalParticles(std::max(0, totalParticles)) {
    m_particles.reserve(size_t(m_totalParticles));
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Scheduled on entering (not once at construction) so a system removed with clean-up
    // and added again runs again.
    scheduleUpdate();
}

void ParticleSystem::setTotalParticles(int n) {
    m_totalParticles = std::max(0, n);
    // Lowering the limit cuts living particles off the end of the vector at once. They are not
    // necessarily the youngest, because update fills gaps with the last element.
    if (int(m_particles.size()) > m_totalParticles) m_particles.resize(size_t(m_totalParticles));
}

// update keeps ageing the remaining particles after this, and automatic removal waits until they
// are gone. Clearing the counter discards any partly earned birth.
void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

void ParticleSystem::addParticle(const Vec2& emitterWorld) {
    Particle p;
    // The order of the draws is part of what makes a run repeatable: keep it.
    p.timeToLive = std::max(0.0f, m_life + m_lifeVar * random11());
    p.pos = Vec2(m_posVar.x * random11(), m_posVar.y * random11());
    p.birthPlace = emitterWorld;

    const Color4F start = varied(m_startColor, m_startColorVar);
    const Color4F end = varied(m_endColor, m_endColorVar);
    const float startSize = std::max(0.0f, m_startSize + m_startSizeVar * random11());
    // Keeping the start size skips a draw, so this choice changes the random sequence for
    // everything drawn afterwards.
    const float endSize = m_endSize == kStartSizeEqualToEndSize
                              ? startSize
                              : std::max(0.0f, m_endSize + m_endSizeVar * random11());
    const float startSpin = m_startSpin + m_startSpinVar * random11();
    const float endSpin = m_endSpin + m_endSpinVar * random11();
    // A life of 0 gives zero rates instead of a division by zero; the particle is then dropped in
    // the same update. With a 2 s life, alpha going from 1 to 0 changes by -0.5 per second.
    const float perSecond = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    p.color = start;
    p.deltaColor = Color4F((end.r - start.r) * perSecond, (end.g - start.g) * perSecond,
                           (end.b - start.b) * perSecond, (end.a - start.a) * perSecond);
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * perSecond;
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * perSecond;

    const float angle = (m_angle + m_angleVar * random11()) * kDegToRad;
    const float speed = m_speed + m_speedVar * random11();
    p.velocity = Vec2(fmath::cos(angle), fmath::sin(angle)) * speed;
    p.radialAccel = m_radialAccel + m_radialAccelVar * random11();
    p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * random11();
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (m_active && m_emissionRate > 0) {
        const float interval = 1.0f / m_emissionRate;
        // Time does not build up while the system is full, so freed places are not met by a burst
        // for the whole wait. At 10 per second a dt of 0.25 emits two particles and carries about
        // 0.05 s over.
        if (!isFull()) m_emitCounter += dt;
        // Taken once per update, so all particles born in this frame share one birth place even if
        // the emitter is moving.
        const Vec2 origin = contentToWorldTransform().apply(Vec2::ZERO);
        while (!isFull() && m_emitCounter > interval) {
            addParticle(origin);
            m_emitCounter -= interval;
        }
        m_elapsed += dt;
        // Checked after emitting, so the frame that passes the duration still emits for its full
        // dt, up to the particle limit.
        if (m_duration != kDurationInfinity && m_duration < m_elapsed) stopSystem();
    }

    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        // Newborn particles are aged and moved in this same pass. Ageing comes first, so a
        // particle whose life runs out gets no further step beyond its end values.
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Order among particles does not matter: swap the last one in.
            p = m_particles.back();
            // The index stays put after a removal, so the particle moved into this slot is still
            // processed this frame.
            m_particles.pop_back();
            continue;
        }
        // Radial acceleration points away from the emitter, tangential a quarter turn
        // counter-clockwise from it.
        Vec2 radial;
        // A particle exactly on the emitter has no outward direction; radial and tangential then
        // stay zero, avoiding a division by zero.
        if (p.pos.x != 0 || p.pos.y != 0) radial = p.pos / p.pos.length();
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + m_gravity;
        // Velocity changes before position, so the move below already uses this frame's
        // acceleration.
        p.velocity += accel * dt;
        p.pos += p.velocity * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (!m_active && m_particles.empty() && m_autoRemoveOnFinish && m_parent) {
        // Removing ourselves may drop the last reference: stay alive until we return.
        RefPtr<ParticleSystem> keep(this);
        // Unscheduling happens while the node is still in the scene; onEnter schedules it again if
        // it is added back.
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::prepareForDrawing(Renderer& renderer) {
    if (m_texture) renderer.prepareTexture(*m_texture);
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) {
    if (m_particles.empty()) return;
    const BlendMode blend = m_additive ? BlendMode::Additive : BlendMode::Normal;
    // Linear part of toWorld: how a local offset looks on the design surface.
    auto linear = [&toWorld](Vec2 v) { return Vec2(toWorld.a * v.x + toWorld.c * v.y, toWorld.b * v.x + toWorld.d * v.y); };
    // Free particles ignore later movement of the emitter but still follow its current rotation
    // and scale, because only the translation is replaced by the birth place.
    auto place = [&](const Particle& p, Vec2 local) {
        return m_positionType == PositionType::Free ? p.birthPlace + linear(local) : toWorld.apply(local);
    };
    // The node's opacity scales alpha only: alpha 0.5 at opacity 200 gives 100.
    auto colorOf = [opacity](const Particle& p) {
        return Color4B(toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                       uint8_t(std::lround(clamp01(p.color.a) * float(opacity))));
    };

    if (!m_texture) {
        // Without a texture each particle is a plain square (slow; callers set a texture).
        for (const auto& p : m_particles) {
            const float rad = p.rotation * kDegToRad, cs = fmath::cos(rad), sn = fmath::sin(rad);
            const Vec2 centre = place(p, p.pos);
            AffineTransform t;
            // Combines the clockwise spin with the linear part of toWorld, spin applied first. The
            // translation comes from the particle's centre, so the square turns about its own
            // middle.
            t.a = toWorld.a * cs - toWorld.c * sn;
            t.b = toWorld.b * cs - toWorld.d * sn;
            t.c = toWorld.a * sn + toWorld.c * cs;
            t.d = toWorld.b * sn + toWorld.d * cs;
            t.tx = centre.x;
            t.ty = centre.y;
            const float h = p.size / 2;
            renderer.drawSolidRect(t, Rect(-h, -h, p.size, p.size), colorOf(p), blend);
        }
        return;
    }

    std::vector<Vertex> verts;
    verts.reserve(m_particles.size() * 6);
    // Two triangles per square, bl-br-tl and tl-br-tr, sharing the diagonal and winding the same
    // way. The indices refer to both the corners and the uvs, so those arrays must keep the same
    // order.
    static constexpr int kOrder[6] = {0, 1, 2, 2, 1, 3};
    static const Vec2 kUvs[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}}; // bl, br, tl, tr
    for (const auto& p : m_particles) {
        const float h = p.size / 2;
        const float rad = p.rotation * kDegToRad, cs = fmath::cos(rad), sn = fmath::sin(rad);
        // Square corners turned clockwise by the particle's spin.
        auto corner = [&](float x, float y) { return place(p, p.pos + Vec2(x * cs + y * sn, -x * sn + y * cs)); };
        const Vec2 corners[4] = {corner(-h, -h), corner(h, -h), corner(-h, h), corner(h, h)};
        const Color4B color = colorOf(p);
        for (int i : kOrder) verts.push_back(Vertex{corners[i], kUvs[i], color});
    }
    renderer.drawTriangles(*m_texture, verts.data(), verts.size(), blend);
}

} // namespace eng
