// Vector registers as the compiler's generic vector types: two doubles
// side by side (Lanes), and eight 16-bit integers (Keys), each in one
// register where the machine has them (SSE2 on x86-64); the compiler pairs
// scalar operations elsewhere.  Arithmetic and comparisons work lane by
// lane, each lane exactly as the scalar operation on it (no fused
// multiply-add: see CMakeLists.txt); a comparison gives a mask per lane,
// all ones where it holds (LaneBits for Lanes, -1 in a Keys lane).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vemdar {

using Lanes = double __attribute__((vector_size(16)));
using LaneBits = long long __attribute__((vector_size(16)));
using Keys = int16_t __attribute__((vector_size(16)));

// Two doubles from memory that need not be aligned for the vector, and back.
inline Lanes loadLanes(const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeLanes(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// The square root of each lane, correctly rounded as std::sqrt gives it:
// one instruction for both lanes where the machine has one (a scalar square
// root also sets errno for a negative number, which costs a test and a
// branch per value).
inline Lanes sqrtLanes(Lanes v) {
#if defined(__SSE2__)
    return reinterpret_cast<Lanes>(_mm_sqrt_pd(reinterpret_cast<__m128d>(v)));
#else
    return Lanes{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

}  // namespace vemdar
