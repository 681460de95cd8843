// Float trigonometry computed in double and rounded once (see FloatMath.h for why).
//
// Only IEEE 754's exactly specified operations appear here (+, -, *, / and sqrt on
// doubles, conversions), and the file is built without contraction into fused
// multiply-adds, so every target computes the same bits. The polynomials are truncated
// Taylor series: their truncation error (under 1e-16 relative on the reduced ranges) is
// far below a float's half unit in the last place (3e-8).
#include "base/FloatMath.h"

#include <cstdint>
#include <cstring>

namespace eng::fmath {
namespace {

// π/2 in three parts: the first two carry 24 significant bits each, so k times either is
// exact for k < 2^28 and the first two subtractions of the reduction lose nothing.
constexpr double kPio2Part1 = 0x1.921fb6p+0;
constexpr double kPio2Part2 = -0x1.777a5cp-25;
constexpr double kPio2Part3 = -0x1.ee59d9cceba40p-50;
constexpr double kPio2 = 0x1.921fb54442d18p+0;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Adding and subtracting 1.5 · 2^52 rounds a double below 2^51 to an integer (ties to even).
constexpr double kRoundToInteger = 0x1.8p52;
// Below this |x| the nearest float to sin x and atan x is x itself (x³/6 and x³/3 are under
// a quarter of x's unit in the last place), which also keeps the sign of a zero.
constexpr float kTiny = 0x1p-12f;
// Up to here the three-part reduction is exact enough; beyond it the argument is first
// brought under 2π by fmod, which is exact, with the double nearest 2π.
constexpr double kReductionLimit = 0x1p28;

uint32_t bitsOf(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
bool isNan(float x) { return (bitsOf(x) & 0x7fffffffu) > 0x7f800000u; }
bool isInf(float x) { return (bitsOf(x) & 0x7fffffffu) == 0x7f800000u; }
bool signBit(float x) { return (bitsOf(x) >> 31) != 0; }
float quietNan() { return __builtin_nanf(""); }
double absd(double x) { return x < 0 ? -x : x; }

// 1/n! for the Taylor series, computed by the compiler in IEEE double.
constexpr double inverseFactorial(int n) {
    double f = 1;
    for (int i = 2; i <= n; ++i) f /= i;
    return f;
}

// sin r for |r| <= π/4 (a hair more after rounding), through r^17.
double sinKernel(double r) {
    const double z = r * r;
    double p = inverseFactorial(17);
    p = p * z - inverseFactorial(15);
    p = p * z + inverseFactorial(13);
    p = p * z - inverseFactorial(11);
    p = p * z + inverseFactorial(9);
    p = p * z - inverseFactorial(7);
    p = p * z + inverseFactorial(5);
    p = p * z - inverseFactorial(3);
    return r + r * z * p;
}

// cos r for |r| <= π/4, through r^18.
double cosKernel(double r) {
    const double z = r * r;
    double q = -inverseFactorial(18);
    q = q * z + inverseFactorial(16);
    q = q * z - inverseFactorial(14);
    q = q * z + inverseFactorial(12);
    q = q * z - inverseFactorial(10);
    q = q * z + inverseFactorial(8);
    q = q * z - inverseFactorial(6);
    q = q * z + inverseFactorial(4);
    q = q * z - inverseFactorial(2);
    return 1 + z * q;
}

struct Reduced {
    double r;     // x - quadrant · π/2, in about [-π/4, π/4]
    int quadrant; // 0 to 3
};

// x, finite, as r + k·π/2.
Reduced reduce(float x) {
    double d = x;
    if (absd(d) >= kReductionLimit) d = __builtin_fmod(d, kTwoPi);
    const double k = (d * kTwoOverPi + kRoundToInteger) - kRoundToInteger;
    double r = d - k * kPio2Part1;
    r -= k * kPio2Part2;
    r -= k * kPio2Part3;
    return {r, int(int64_t(k) & 3)};
}

// atan a for 0 <= a <= 1: two halvings of the angle (tan θ/2 = t / (1 + sqrt(1 + t²)))
// bring a under tan(π/16) ≈ 0.199, where the series through a^25 is exact to 1e-20.
double atanUnit(double a) {
    for (int i = 0; i < 2; ++i) a = a / (1 + __builtin_sqrt(1 + a * a));
    const double z = a * a;
    // Σ (-1)^n a^(2n+1) / (2n+1), n = 0..12, by Horner's rule in a².
    double p = 1.0 / 25;
    for (int n = 11; n >= 0; --n) p = (n % 2 ? -1.0 : 1.0) / (2 * n + 1) + z * p;
    return 4 * (a * p);
}

float fromQuadrant(const Reduced& x, bool cosine) {
    // sin(r + kπ/2) by quadrant: sin, cos, -sin, -cos; cos is sin a quadrant on.
    const int q = (x.quadrant + (cosine ? 1 : 0)) & 3;
    const double v = (q & 1) ? cosKernel(x.r) : sinKernel(x.r);
    return float((q & 2) ? -v : v);
}

} // namespace

float sin(float x) {
    if (isNan(x)) return x + x;
    if (isInf(x)) return quietNan();
    if (x > -kTiny && x < kTiny) return x;
    return fromQuadrant(reduce(x), false);
}

float cos(float x) {
    if (isNan(x)) return x + x;
    if (isInf(x)) return quietNan();
    return fromQuadrant(reduce(x), true);
}

void sincos(float x, float& s, float& c) {
    if (isNan(x) || isInf(x)) {
        s = c = isNan(x) ? x + x : quietNan();
        return;
    }
    const Reduced r = reduce(x);
    s = (x > -kTiny && x < kTiny) ? x : fromQuadrant(r, false);
    c = fromQuadrant(r, true);
}

float atan(float x) {
    if (isNan(x)) return x + x;
    if (x > -kTiny && x < kTiny) return x;
    const double a = absd(x);
    // Above 1, atan a = π/2 - atan(1/a); an infinity gives 1/a = 0, so π/2.
    const double v = a <= 1 ? atanUnit(a) : kPio2 - atanUnit(1 / a);
    return float(signBit(x) ? -v : v);
}

float atan2(float y, float x) {
    if (isNan(x) || isNan(y)) return x + y;
    const bool negY = signBit(y), negX = signBit(x);
    double v;
    if (y == 0) {
        v = negX ? kPi : 0; // atan2(±0, -0 or negative) = ±π, (±0, +0 or positive) = ±0
    } else if (x == 0) {
        v = kPio2;
    } else if (isInf(x)) {
        v = isInf(y) ? (negX ? 3 * kPi / 4 : kPi / 4) : (negX ? kPi : 0);
    } else if (isInf(y)) {
        v = kPio2;
    } else {
        const double ay = absd(y), ax = absd(x);
        v = ay <= ax ? atanUnit(ay / ax) : kPio2 - atanUnit(ax / ay);
        if (negX) v = kPi - v;
    }
    return float(negY ? -v : v);
}

float hypot(float x, float y) {
    if (isInf(x) || isInf(y)) return __builtin_inff();
    if (isNan(x) || isNan(y)) return x + y;
    const double dx = x, dy = y;
    return float(__builtin_sqrt(dx * dx + dy * dy));
}

} // namespace eng::fmath
