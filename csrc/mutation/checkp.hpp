// The probability-vector check of the mutation operators.
#pragma once

#include <cstddef>

namespace vemdar::mutation {

// True when some entry of values[0 .. n-1] lies below 0 or above 1; scans
// from the start and stops at the first such entry.  Both comparisons are
// strict, so 0, 1 and NaN pass.
inline bool _checkP(const double* values, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (values[i] < 0 || values[i] > 1) return true;
    return false;
}

}  // namespace vemdar::mutation
