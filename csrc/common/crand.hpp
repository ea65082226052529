// The C library generator as every random numeric routine uses it: seeded
// with srand, drawn with rand (whose maximum is 2^31 - 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace vemdar::crand {

// 2^-31: rand() * kUnit lies in [0, 1).
constexpr double kUnit = 4.656612873077393e-10;

// One seeding for a whole call.
inline void seedOnce(int32_t seed) { srand(static_cast<unsigned>(seed)); }

// Seed for unit `i` under per-unit seeding: seed + i, wrapping modulo 2^32.
inline void seedUnit(int32_t seed, size_t i) {
    srand(static_cast<unsigned>(seed) + static_cast<unsigned>(i));
}

// A uniform number in [0, 1).
inline double unit() { return rand() * kUnit; }

// lb + u * span, evaluated as (rand() * span) * 2^-31 + lb.
inline double uniform(double lb, double span) { return (rand() * span) * kUnit + lb; }

// An index below n (n > 0): rand() % n.
inline size_t below(size_t n) { return static_cast<size_t>(rand()) % n; }

// Runs body(i) for i = 0 .. n-1.  perUnit false: srand(seed) once, even when
// n is 0.  perUnit true: srand(seed + i) before each unit.
template <class Body>
void forEachSeeded(size_t n, int32_t seed, bool perUnit, Body&& body) {
    if (!perUnit) {
        seedOnce(seed);
        for (size_t i = 0; i < n; ++i) body(i);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        seedUnit(seed, i);
        body(i);
    }
}

}  // namespace vemdar::crand
