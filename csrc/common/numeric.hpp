// Small numeric helpers shared by the routines of many modules.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vemdar::num {

// Discrete widening: a discrete column draws or repairs over
// [lb - 0.499999, ub + 0.499999] and rounds, so both end values stay reachable.
constexpr double kWiden = 0.499999;

inline void widen(double& lb, double& ub) {
    lb -= kWiden;
    ub += kWiden;
}

// A double as int32 with truncation toward zero.  Values that int32 cannot
// hold (NaN, infinities, out of range) give INT32_MIN, as NumPy's cast does
// on x86, instead of undefined behaviour.
inline int32_t castInt32(double x) {
    return (x > -2147483649.0 && x < 2147483648.0) ? static_cast<int32_t>(x) : INT32_MIN;
}

// Nearest integer, halves away from zero, stored as int32 (see castInt32).
inline int32_t roundInt32(double x) { return castInt32(std::round(x)); }

// A double rounded to single precision as IEEE conversion does (nearest,
// ties to even), with the out-of-range case defined: a magnitude from the
// midpoint above the largest float on becomes an infinity, NaN stays NaN.
inline float toFloat32(double x) {
    constexpr double kOverflow = 0x1.ffffffp+127;  // largest float + half its step
    if (x >= kOverflow) return std::numeric_limits<float>::infinity();
    if (x <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

}  // namespace vemdar::num
