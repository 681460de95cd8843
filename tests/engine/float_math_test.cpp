// The engine's float trigonometry against long-double references rounded to float: the
// nearest float on a wide sample of inputs, and the C library's signed zeros, infinities
// and NaNs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/FloatMath.h"

namespace fm = eng::fmath;

namespace {

// Comparing bit patterns tells 0.0f from -0.0f, which == treats as equal. memcpy reads the
// representation without breaking the aliasing rules.
uint32_t bits(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
float fromBits(uint32_t u) {
    float x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// Every 97th float from 2^-14 to 2^28 of both signs (about 1.5 million inputs), plus
// integers and multiples of π/2 nudged by a unit, where argument reduction is hardest.
std::vector<float> sample() {
    std::vector<float> xs;
    // For positive floats, increasing bit patterns are increasing values, so adding to u walks up
    // through the exponents with the same density in each. The step is odd, so the low mantissa
    // bits vary instead of repeating one pattern.
    for (uint32_t u = bits(0x1p-14f); u < bits(0x1p28f); u += 97) {
        xs.push_back(fromBits(u));
        xs.push_back(-fromBits(u));
    }
    // A step of 7 takes k through the remainders 1, 0, 3, 2 modulo 4, so all four quadrants are
    // met. Close to these multiples either the sine or the cosine is almost zero, and a small
    // error in the reduced argument becomes a large relative one.
    for (int k = 1; k < 200000; k += 7) {
        const float m = float(k * 1.5707963267948966);
        xs.push_back(m);
        xs.push_back(std::nextafter(m, 0.0f));
        xs.push_back(std::nextafter(m, 1e30f));
        xs.push_back(float(k));
    }
    return xs;
}

// The references are lambdas without captures, which convert to plain function pointers.
struct Unary {
    const char* name;
    float (*ours)(float);
    long double (*reference)(long double);
};

TEST(FloatMath, RoundsToTheNearestFloatAcrossTheRange) {
    const Unary fns[] = {
        {"sin", fm::sin, [](long double x) { return sinl(x); }},
        {"cos", fm::cos, [](long double x) { return cosl(x); }},
        {"atan", fm::atan, [](long double x) { return atanl(x); }},
    };
    const std::vector<float> xs = sample();
    for (const Unary& f : fns) {
        size_t wrong = 0;
        std::string first;
        for (float x : xs) {
            const float got = f.ours(x), want = float(f.reference(x));
            // A result one unit off is counted and the loop goes on, so the final message can give
            // the total and the first example. Anything further off ends the test at once,
            // including a wrong sign, whose bits lie about 2^31 away.
            if (bits(got) == bits(want)) continue;
            if (first.empty()) first = std::to_string(x) + " gave " + std::to_string(got);
            ++wrong;
            // Never more than one unit in the last place away.
            ASSERT_LE(std::abs(int64_t(bits(got)) - int64_t(bits(want))), 1) << f.name << "(" << x << ")";
        }
        EXPECT_EQ(wrong, 0u) << f.name << ": " << wrong << " of " << xs.size() << " inputs not the nearest float, first "
                             << first;
    }
}

TEST(FloatMath, TwoArgumentFunctionsRoundToTheNearestFloat) {
    size_t wrong = 0;
    uint32_t state = 12345;
    // The generator wraps modulo 2^32 and starts from a fixed seed, so a failure repeats on the
    // next run.
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 1000000; ++i) {
        // Mantissas and exponents at random, signs too: quotients from 2^-40 to 2^40.
        const float y = std::ldexp(float(next() >> 8) / 16777216.0f, int(next() % 40) - 20) * (next() & 1 ? 1 : -1);
        // Shifting by 8 leaves 24 bits, which a float holds exactly, and dividing by 2^24 gives a
        // value in [0, 1). The exponent runs from -20 to 19: a fraction of 0.5 with exponent 3
        // gives 4.
        const float x = std::ldexp(float(next() >> 8) / 16777216.0f, int(next() % 40) - 20) * (next() & 1 ? 1 : -1);
        if (bits(fm::atan2(y, x)) != bits(float(atan2l(y, x)))) ++wrong;
        if (bits(fm::hypot(y, x)) != bits(float(hypotl(y, x)))) ++wrong;
        float s, c;
        // sincos must match the separate functions bit for bit, so callers can switch between them
        // without changing a result.
        fm::sincos(x, s, c);
        if (bits(s) != bits(fm::sin(x)) || bits(c) != bits(fm::cos(x))) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(FloatMath, SpecialValuesAsTheCLibrary) {
    const float inf = INFINITY, nan = NAN, pi = float(M_PI), halfPi = float(M_PI_2);
    struct Case {
        float y, x, want;
    };
    const Case atan2Cases[] = {
        {0.0f, 0.0f, 0.0f},       {-0.0f, 0.0f, -0.0f},   {0.0f, -0.0f, pi},        {-0.0f, -0.0f, -pi},
        {0.0f, -1.0f, pi},        {-0.0f, -1.0f, -pi},    {0.0f, 1.0f, 0.0f},       {-0.0f, 1.0f, -0.0f},
        {1.0f, 0.0f, halfPi},     {-1.0f, -0.0f, -halfPi}, {1.0f, -inf, pi},         {-1.0f, -inf, -pi},
        {1.0f, inf, 0.0f},        {-1.0f, inf, -0.0f},    {inf, 5.0f, halfPi},      {-inf, -5.0f, -halfPi},
        {inf, inf, float(M_PI_4)}, {-inf, -inf, float(-3 * M_PI_4)},
    };
    // Bits again, because the sign of a zero is part of the answer: with x = -1, y = 0.0f gives π
    // and y = -0.0f gives -π.
    for (const Case& c : atan2Cases)
        EXPECT_EQ(bits(fm::atan2(c.y, c.x)), bits(c.want)) << "atan2(" << c.y << ", " << c.x << ")";
    EXPECT_TRUE(std::isnan(fm::atan2(nan, 1.0f)));
    EXPECT_TRUE(std::isnan(fm::atan2(1.0f, nan)));

    // For inputs this small the cubic term is far below half a unit, so sine and arctangent return
    // the input itself. -1e-40f is subnormal and would show a flush to zero.
    for (float z : {0.0f, -0.0f, 1e-30f, -1e-40f}) {
        EXPECT_EQ(bits(fm::sin(z)), bits(z));
        EXPECT_EQ(bits(fm::atan(z)), bits(z));
        EXPECT_EQ(fm::cos(z), 1.0f);
    }
    EXPECT_EQ(fm::atan(inf), halfPi);
    EXPECT_EQ(fm::atan(-inf), -halfPi);
    for (float bad : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(fm::sin(bad)));
        EXPECT_TRUE(std::isnan(fm::cos(bad)));
        // Starting at 0 makes the check fail if sincos leaves either output unwritten.
        float s = 0, c = 0;
        fm::sincos(bad, s, c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    }
    EXPECT_TRUE(std::isnan(fm::atan(nan)));
    // An infinite side wins over a NaN, in either position and with either sign; a NaN beside a
    // finite side stays NaN.
    EXPECT_EQ(fm::hypot(inf, nan), inf);
    EXPECT_EQ(fm::hypot(nan, -inf), inf);
    EXPECT_TRUE(std::isnan(fm::hypot(nan, 1.0f)));
    EXPECT_EQ(fm::hypot(-3.0f, 4.0f), 5.0f);
    // Far beyond any body's turn the result is still a sine: within [-1, 1] and a float.
    for (float huge : {1e30f, -3e38f, 0x1p29f}) {
        // A NaN would fail here too, since it compares false with everything.
        EXPECT_LE(std::abs(fm::sin(huge)), 1.0f);
        EXPECT_LE(std::abs(fm::cos(huge)), 1.0f);
    }
}

} // namespace
