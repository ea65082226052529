// Small numeric helpers shared by the routines of many modules.
#pragma once

#include <cmath>
#include <cstddef>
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

// Nearest integer, halves away from zero, stored as int32 (see castInt32):
// castInt32(std::round(x)), without the library call.  Inside the int32 range
// x - trunc(x) is exact, so comparing it with one half rounds as round does.
inline int32_t roundInt32(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    const int64_t t = static_cast<int64_t>(x);
    const double frac = x - static_cast<double>(t);
    const int64_t r = t + (frac >= 0.5) - (frac <= -0.5);
    return (r >= INT32_MIN && r <= INT32_MAX) ? static_cast<int32_t>(r) : INT32_MIN;
}

// A double rounded to single precision as IEEE conversion does (nearest,
// ties to even), with the out-of-range case defined: a magnitude from the
// midpoint above the largest float on becomes an infinity, NaN stays NaN.
inline float toFloat32(double x) {
    constexpr double kOverflow = 0x1.ffffffp+127;  // largest float + half its step
    if (x >= kOverflow) return std::numeric_limits<float>::infinity();
    if (x <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

// Sum of squares of n values, added in order from +0.0 without
// compensation.
inline double sumSquares(const double* x, size_t n) {
    double s = 0.0;
    for (size_t j = 0; j < n; ++j) s += x[j] * x[j];
    return s;
}

// Row normalisation of the cosine functions and of spanmeter's cosine
// metrics, over row-major rows x cols buffers (dst apart from src): dst row
// i = src row i divided by its Euclidean norm, the square root of its
// sumSquares, one true division per element.  A row of zeros gives NaN
// (0 / 0), a row whose squares overflow gives zeros (NaN where an entry is
// infinite).  The norm of every row (0.0 without columns) goes to norms[i]
// unless norms is null.
inline void _matrix_normalize_and_get_norm(const double* src, double* dst, double* norms, size_t rows, size_t cols) {
    for (size_t i = 0; i < rows; ++i) {
        const double* s = src + i * cols;
        double* d = dst + i * cols;
        const double norm = std::sqrt(sumSquares(s, cols));
        if (norms != nullptr) norms[i] = norm;
        for (size_t j = 0; j < cols; ++j) d[j] = s[j] / norm;
    }
}

}  // namespace vemdar::num
