// The FixType repair of one gene value of the real-integer mutations and
// the boundary repair.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/crand.hpp"

namespace vemdar::mutation {

// Brings x back into [lb[j], ub[j]] of a column of range[j] = |ub - lb|
// (the caller's widened bounds; never called for a degenerate column, so
// the divisor of fmod is never 0):
//   1 truncation: the nearer bound (x < lb tested first);
//   2 cyclic:     lb + fmod(x - ub, r) above, ub - fmod(lb - x, r) below;
//   3 reflection: ub - fmod(x - ub, r) above, lb + fmod(lb - x, r) below;
//   4 random:     lb + u * r, one unit draw from `draws` (not seeded here).
// A value inside the bounds, bounds included, comes back unchanged and
// costs no draw; so does NaN (every comparison with it is false), and so
// does any value under another FixType.
inline double fixValue(const double* range, const double* lb, const double* ub, size_t j, int32_t fixType, double x,
                       crand::Stream& draws) {
    const double lo = lb[j];
    const double hi = ub[j];
    switch (fixType) {
        case 1:
            if (x < lo) return lo;
            if (x > hi) return hi;
            return x;
        case 2:
            if (x > hi) return lo + std::fmod(x - hi, range[j]);
            if (x < lo) return hi - std::fmod(lo - x, range[j]);
            return x;
        case 3:
            if (x > hi) return hi - std::fmod(x - hi, range[j]);
            if (x < lo) return lo + std::fmod(lo - x, range[j]);
            return x;
        case 4:
            if (x > hi || x < lo) return draws.uniform(lo, range[j]);
            return x;
        default:
            return x;
    }
}

}  // namespace vemdar::mutation
