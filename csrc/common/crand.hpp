// The C library generator as every random numeric routine uses it: seeded
// with srand, drawn with rand (whose maximum is 2^31 - 1).
//
// A routine draws only through a `Stream`: one per call of the routine,
// created where the routine starts drawing and destroyed when it is done.
// The process-wide generator is left exactly as srand/rand would leave it,
// so an unseeded draw after the call (or a caller's own rand()) continues
// the same sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace vemdar::crand {

// 2^-31: rand() * kUnit lies in [0, 1).
constexpr double kUnit = 4.656612873077393e-10;

class Stream {
public:
    // Continues the generator from where it stands, without seeding it.
    Stream() = default;
    // Seeds the generator with `seed` (srand).
    explicit Stream(uint32_t seed) { reseed(seed); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // srand(seed): per-unit seeding within one call.
    void reseed(uint32_t seed) { srand(seed); }

    // rand(): an integer in [0, 2^31 - 1].
    int32_t next() { return static_cast<int32_t>(rand()); }

    // A uniform number in [0, 1).
    double unit() { return next() * kUnit; }

    // lb + u * span, evaluated as (rand() * span) * 2^-31 + lb.
    double uniform(double lb, double span) { return (next() * span) * kUnit + lb; }

    // An index below n (n > 0): rand() % n.
    size_t below(size_t n) { return static_cast<size_t>(next()) % n; }
};

// Seed of unit `i` under per-unit seeding: seed + i, wrapping modulo 2^32.
inline uint32_t unitSeed(int32_t seed, size_t i) {
    return static_cast<uint32_t>(seed) + static_cast<uint32_t>(i);
}

// Runs body(stream, i) for i = 0 .. n-1.  perUnit false: seeded once with
// `seed`, even when n is 0.  perUnit true: reseeded with seed + i before each
// unit (nothing is seeded when n is 0).
template <class Body>
void forEachSeeded(size_t n, int32_t seed, bool perUnit, Body&& body) {
    if (!perUnit) {
        Stream s(static_cast<uint32_t>(seed));
        for (size_t i = 0; i < n; ++i) body(s, i);
        return;
    }
    Stream s;
    for (size_t i = 0; i < n; ++i) {
        s.reseed(unitSeed(seed, i));
        body(s, i);
    }
}

}  // namespace vemdar::crand
