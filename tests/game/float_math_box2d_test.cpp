// The shared Box2D turns bodies with the engine's float trigonometry, not the C library's:
// on inputs where glibc's sinf, cosf and atan2f round the other way, a body's rotation
// holds the engine's bits, so the desktop and the browser build (musl) step alike.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <box2d/box2d.h>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/FloatMath.h"

namespace {

uint32_t bits(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

template <typename Fn> Fn libmFunction(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    return reinterpret_cast<Fn>(f);
}

TEST(FloatMathInBox2D, BodiesTurnWithTheEnginesSineNotTheCLibrarys) {
    using Unary = float (*)(float);
    const Unary libmSin = libmFunction<Unary>("sinf"), libmCos = libmFunction<Unary>("cosf");
    ASSERT_TRUE(libmSin && libmCos) << "no C library sinf/cosf behind the executable's";

    // Angles a rotating body reaches where the C library rounds differently.
    std::vector<float> angles;
    for (float a = 0.001f; a < 50 && angles.size() < 20; a = std::nextafter(a * 1.0001f, 100.0f))
        if (bits(libmSin(a)) != bits(eng::fmath::sin(a)) || bits(libmCos(a)) != bits(eng::fmath::cos(a)))
            angles.push_back(a);
    if (angles.empty()) GTEST_SKIP() << "this C library rounds sinf and cosf as the engine does";

    b2World world(b2Vec2(0, -10));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&def);
    for (float a : angles) {
        body->SetTransform(b2Vec2(1, 2), a); // the library's own code computes the rotation
        EXPECT_EQ(bits(body->GetTransform().q.s), bits(eng::fmath::sin(a))) << a;
        EXPECT_EQ(bits(body->GetTransform().q.c), bits(eng::fmath::cos(a))) << a;
    }
}

TEST(FloatMathInBox2D, TheCLibraryNamesInThisProgramAreTheEngines) {
    // A call through the C name (as libraries and the Box2D header make it) lands here too.
    volatile float a = 0.7853982f, y = -3.0f, x = -0.5f;
    EXPECT_EQ(bits(sinf(a)), bits(eng::fmath::sin(a)));
    EXPECT_EQ(bits(atan2f(y, x)), bits(eng::fmath::atan2(y, x)));
    EXPECT_EQ(bits(b2Rot(a).GetAngle()), bits(eng::fmath::atan2(eng::fmath::sin(a), eng::fmath::cos(a))));
}

} // namespace
