#pragma once
// Float trigonometry that gives the same bits on every target.
//
// The C libraries round sinf, cosf, atanf, atan2f and hypotf differently: glibc and the
// browser build's musl disagree in the last bit on about one input in a hundred (atan2f:
// one in six), and Box2D turns every rotating body with them, so the same input and seed
// ended a level a few thousandths of a point apart in a browser. These are computed in
// double with our own argument reduction and polynomials (nothing but +, -, *, / and
// sqrt, which IEEE 754 defines exactly), then rounded once to float: the result is the
// correctly rounded value for all but a vanishing share of inputs, within one unit in the
// last place for every finite input, and bit-identical wherever doubles are IEEE doubles.
//
// FloatMath.cpp also defines the C library's names (sinf, cosf, sincosf, atanf, atan2f,
// hypotf) with these results. Every binary linking the engine carries them (the engine's
// link options pull the object in), so the desktop's shared Box2D binds to them ahead of
// libm, and the browser build's static link never takes musl's. Game code calls these
// functions by name; the C names are there for the libraries we do not compile.
//
// Arguments beyond 2^28 radians are reduced by the double nearest 2π: still the same on
// every target, no longer close to the true sine (no body turns that far).

namespace eng::fmath {

float sin(float x);
float cos(float x);
void sincos(float x, float& s, float& c);
float atan(float x);
// The angle of (x, y) in (-π, π], with the C library's signed zeros and infinities.
float atan2(float y, float x);
float hypot(float x, float y);

} // namespace eng::fmath
