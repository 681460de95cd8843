// The C library's float trigonometry, answered by FloatMath so that code we do not
// compile (the desktop's shared Box2D; the browser build's Box2D, built from source)
// turns bodies with the same bits everywhere. A definition in the executable comes before
// libm's for the shared libraries too; in the browser's static link musl's objects are
// then never taken.
//
// No math header here: C libraries declare these names differently (glibc marks them
// noexcept, musl does not), and a definition must match the declaration it follows.
#include "base/FloatMath.h"

extern "C" {

// Referenced by the engine's link options, so that every binary linking the engine
// carries this object even when nothing of its own calls a sine.
extern const int eng_float_math_linked;
const int eng_float_math_linked = 1;

float sinf(float x) { return eng::fmath::sin(x); }
float cosf(float x) { return eng::fmath::cos(x); }
void sincosf(float x, float* s, float* c) { eng::fmath::sincos(x, *s, *c); }
float atanf(float x) { return eng::fmath::atan(x); }
float atan2f(float y, float x) { return eng::fmath::atan2(y, x); }
float hypotf(float x, float y) { return eng::fmath::hypot(x, y); }

} // extern "C"
