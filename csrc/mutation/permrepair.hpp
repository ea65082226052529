// The random repair of the rearranging mutations: a real-integer gene moved
// into a column whose bounds it violates is redrawn uniformly inside that
// column's range; a discrete column's value is rounded.
//
// Not the FixType repair of the value mutations: this one always repairs by
// one random draw and has no method to choose.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/crand.hpp"
#include "common/numeric.hpp"

namespace vemdar::permjolt {

// A range at most this wide is one value: the column gives its lb, no draw.
constexpr double kDegenerate = 1e-15;

// The value x written into column j.  Draws once, and only for an x outside
// [lb[j], ub[j]] of a non-degenerate column (NaN fails both comparisons and
// stays).  varTypes 1 rounds halves away from zero; any other value is
// continuous.
inline double fixValue(const double* range, const double* lb, const double* ub, const int32_t* varTypes, size_t j,
                       double x, crand::Stream& draws) {
    double v;
    if (range[j] <= kDegenerate)
        v = lb[j];
    else if (x > ub[j] || x < lb[j])
        v = draws.uniform(lb[j], range[j]);
    else
        v = x;
    return varTypes[j] == 1 ? std::round(v) : v;
}

// The working bounds of one call: the caller's private copies of lb and ub,
// widened in place for the discrete columns, and the range of every column.
class RandomRepair {
public:
    RandomRepair(double* lb, double* ub, const int32_t* varTypes, size_t lind)
        : lb_(lb), ub_(ub), varTypes_(varTypes), range_(lind) {
        for (size_t j = 0; j < lind; ++j) {
            if (varTypes[j] == 1) num::widen(lb[j], ub[j]);
            range_[j] = std::fabs(ub[j] - lb[j]);
        }
    }

    double operator()(crand::Stream& draws, size_t j, double x) const {
        return fixValue(range_.data(), lb_, ub_, varTypes_, j, x, draws);
    }

private:
    const double* lb_;
    const double* ub_;
    const int32_t* varTypes_;
    std::vector<double> range_;
};

}  // namespace vemdar::permjolt
