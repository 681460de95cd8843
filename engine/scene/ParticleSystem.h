#pragma once
// A point-particle emitter (gravity mode): particles are born at the emitter, fly off at
// an angle and speed, are pulled by gravity and by radial/tangential accelerations, and
// change size, colour and spin linearly over their life. Each particle is drawn as a
// textured square (the whole texture) centred on it; all of them in one geometry call.
//
// Units: positions, sizes and speeds in the emitter's own points (per second), angles in
// degrees — the emission angle counter-clockwise from +x (90 is straight up), spin
// clockwise like node rotation — times in seconds. Colours are 0..1 per channel.
//
// Randomness comes from an engine-private generator (fixed seed), never from the C
// library's random(), whose sequence belongs to the game's own draws.
//
// The system updates itself every frame while it is in the running scene. With
// setAutoRemoveOnFinish(true) it removes itself from its parent once it has stopped
// emitting (its duration is over) and its last particle has died.
#include <cstdint>
#include <vector>

#include "assets/Texture.h"
#include "scene/Node.h"

namespace eng {

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static const Color4F WHITE, BLACK;
};
inline constexpr Color4F Color4F::WHITE{1, 1, 1, 1};
inline constexpr Color4F Color4F::BLACK{0, 0, 0, 1};

class ParticleSystem : public Node {
public:
    // Emits for ever.
    static constexpr float kDurationInfinity = -1;
    // As an end size: keep the start size.
    static constexpr float kStartSizeEqualToEndSize = -1;

    enum class Mode { Gravity };
    // Free: particles stay where they were born when the emitter moves. Grouped: they
    // move with it.
    enum class PositionType { Free, Grouped };

    // An emitter with room for `totalParticles` and every parameter neutral (emits
    // nothing until given a rate and a life).
    static RefPtr<ParticleSystem> createWithTotalParticles(int totalParticles);
    // Ready-made effects: a short burst flying out in every direction, and a rising
    // column of smoke. Placed like a node the caller then positions.
    static RefPtr<ParticleSystem> createExplosion(int totalParticles = 700);
    static RefPtr<ParticleSystem> createSmoke(int totalParticles = 200);

    explicit ParticleSystem(int totalParticles);

    // --- emission ---
    void setTotalParticles(int n);
    int getTotalParticles() const { return m_totalParticles; }
    // Particles per second; 0 emits nothing.
    void setEmissionRate(float perSecond) { m_emissionRate = perSecond; }
    float getEmissionRate() const { return m_emissionRate; }
    // Seconds of emission, or kDurationInfinity.
    void setDuration(float seconds) { m_duration = seconds; }
    float getDuration() const { return m_duration; }
    void setLife(float s) { m_life = s; }
    void setLifeVar(float s) { m_lifeVar = s; }
    float getLife() const { return m_life; }
    float getLifeVar() const { return m_lifeVar; }
    // Where particles are born: within ±posVar of the emitter's origin.
    void setPosVar(const Vec2& v) { m_posVar = v; }
    const Vec2& getPosVar() const { return m_posVar; }
    void setPositionType(PositionType t) { m_positionType = t; }
    PositionType getPositionType() const { return m_positionType; }

    // --- motion (gravity mode) ---
    void setEmitterMode(Mode m) { m_mode = m; }
    Mode getEmitterMode() const { return m_mode; }
    void setGravity(const Vec2& g) { m_gravity = g; }
    const Vec2& getGravity() const { return m_gravity; }
    void setSpeed(float s) { m_speed = s; }
    void setSpeedVar(float s) { m_speedVar = s; }
    float getSpeed() const { return m_speed; }
    float getSpeedVar() const { return m_speedVar; }
    void setAngle(float degrees) { m_angle = degrees; }
    void setAngleVar(float degrees) { m_angleVar = degrees; }
    float getAngle() const { return m_angle; }
    float getAngleVar() const { return m_angleVar; }
    void setRadialAccel(float a) { m_radialAccel = a; }
    void setRadialAccelVar(float a) { m_radialAccelVar = a; }
    void setTangentialAccel(float a) { m_tangentialAccel = a; }
    void setTangentialAccelVar(float a) { m_tangentialAccelVar = a; }
    float getRadialAccel() const { return m_radialAccel; }
    float getTangentialAccel() const { return m_tangentialAccel; }

    // --- look ---
    void setStartSize(float s) { m_startSize = s; }
    void setStartSizeVar(float s) { m_startSizeVar = s; }
    void setEndSize(float s) { m_endSize = s; }
    void setEndSizeVar(float s) { m_endSizeVar = s; }
    float getStartSize() const { return m_startSize; }
    float getStartSizeVar() const { return m_startSizeVar; }
    float getEndSize() const { return m_endSize; }
    void setStartColor(const Color4F& c) { m_startColor = c; }
    void setStartColorVar(const Color4F& c) { m_startColorVar = c; }
    void setEndColor(const Color4F& c) { m_endColor = c; }
    void setEndColorVar(const Color4F& c) { m_endColorVar = c; }
    const Color4F& getStartColor() const { return m_startColor; }
    const Color4F& getEndColor() const { return m_endColor; }
    void setStartSpin(float degrees) { m_startSpin = degrees; }
    void setStartSpinVar(float degrees) { m_startSpinVar = degrees; }
    void setEndSpin(float degrees) { m_endSpin = degrees; }
    void setEndSpinVar(float degrees) { m_endSpinVar = degrees; }
    float getStartSpin() const { return m_startSpin; }
    float getEndSpin() const { return m_endSpin; }
    void setTexture(Texture* texture) { m_texture = texture; }
    Texture* getTexture() const { return m_texture.get(); }
    void setBlendAdditive(bool additive) { m_additive = additive; }
    bool isBlendAdditive() const { return m_additive; }

    // --- life cycle ---
    void setAutoRemoveOnFinish(bool on) { m_autoRemoveOnFinish = on; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    // Stops emitting; living particles live on.
    void stopSystem();
    // Starts over: no particles, emitting again from time 0.
    void resetSystem();
    bool isActive() const { return m_active; }
    bool isFull() const { return int(m_particles.size()) >= m_totalParticles; }
    int getParticleCount() const { return int(m_particles.size()); }

    // Reseeds the generator every particle system draws from (tests, replays).
    static void seedRandom(uint32_t seed);

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity) override;
    void prepareForDrawing(Renderer& renderer) override;
    const char* kindName() const override { return "ParticleSystem"; }
    std::string describeImage() const override { return m_texture ? m_texture->name() : std::string(); }

    // A living particle, as update leaves it (tests, dumps).
    struct Particle {
        Vec2 pos;       // relative to where the emitter was at birth (Free) or to the emitter
        Vec2 birthPlace; // the emitter's origin in world points at birth (Free only)
        Vec2 velocity;  // points per second
        float radialAccel = 0, tangentialAccel = 0;
        Color4F color, deltaColor; // per second
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0; // degrees clockwise
        float timeToLive = 0;
    };
    const std::vector<Particle>& particles() const { return m_particles; }

private:
    void addParticle(const Vec2& emitterWorld);

    std::vector<Particle> m_particles;
    int m_totalParticles;
    float m_emissionRate = 0;
    float m_emitCounter = 0;
    float m_elapsed = 0;
    float m_duration = kDurationInfinity;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    Mode m_mode = Mode::Gravity;
    PositionType m_positionType = PositionType::Free;

    float m_life = 0, m_lifeVar = 0;
    Vec2 m_posVar;
    Vec2 m_gravity;
    float m_speed = 0, m_speedVar = 0;
    float m_angle = 0, m_angleVar = 0;
    float m_radialAccel = 0, m_radialAccelVar = 0;
    float m_tangentialAccel = 0, m_tangentialAccelVar = 0;
    float m_startSize = 0, m_startSizeVar = 0;
    float m_endSize = kStartSizeEqualToEndSize, m_endSizeVar = 0;
    Color4F m_startColor, m_startColorVar{0, 0, 0, 0};
    Color4F m_endColor, m_endColorVar{0, 0, 0, 0};
    float m_startSpin = 0, m_startSpinVar = 0, m_endSpin = 0, m_endSpinVar = 0;
    RefPtr<Texture> m_texture;
    bool m_additive = false;
};

} // namespace eng
