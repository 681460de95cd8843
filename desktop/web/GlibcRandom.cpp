// random() and srandom() with the GNU C library's algorithm, for the browser builds,
// whose C library draws another sequence from the same seed. Scenery and the jungle's
// stage order come from random(): with this generator a seed gives the same run in a
// browser as on the desktop.
//
// The algorithm is glibc's default state of random_r (TYPE_3): an additive lagged
// Fibonacci generator over 31 words, r[i] = r[i-3] + r[i-31] (mod 2^32), seeded by
// r[i] = 16807 * r[i-1] mod (2^31 - 1), the first 310 outputs thrown away, each draw the
// sum's top 31 bits. One process-wide state, as the C library's; the game draws only on
// its one thread.
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kDegree = 31, kSeparation = 3;

struct GlibcRandom {
    int32_t r[kDegree];
    int front = kSeparation, rear = 0;

    explicit GlibcRandom(unsigned seed) { reseed(seed); }

    void reseed(unsigned seed) {
        if (seed == 0) seed = 1;
        r[0] = int32_t(seed);
        for (int i = 1; i < kDegree; ++i) {
            // 16807 * r[i-1] % 2147483647 without overflow (Schrage's method), as glibc does it.
            // In 64 bits and then cut to 32, as glibc's long arithmetic does (a seed of 2^31
            // or more starts from a negative word).
            const int64_t hi = r[i - 1] / 127773, lo = r[i - 1] % 127773;
            int32_t word = int32_t(uint32_t(uint64_t(16807 * lo - 2836 * hi)));
            if (word < 0) word += 2147483647;
            r[i] = word;
        }
        front = kSeparation;
        rear = 0;
        for (int i = 0; i < 10 * kDegree; ++i) next();
    }

    long next() {
        uint32_t& f = reinterpret_cast<uint32_t&>(r[front]);
        f += uint32_t(r[rear]);
        const long result = long(f >> 1);
        if (++front >= kDegree) front = 0;
        if (++rear >= kDegree) rear = 0;
        return result;
    }
};

// glibc starts as if srandom(1) had been called.
GlibcRandom& generator() {
    static GlibcRandom g(1);
    return g;
}

} // namespace

extern "C" {
long random(void) { return generator().next(); }
void srandom(unsigned seed) { generator().reseed(seed); }
}
