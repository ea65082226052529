// The random repair of the rearranging mutations: a real-integer gene moved
// into a column whose bounds it violates is redrawn uniformly inside that
// column's range; a discrete column's value is rounded.
//
// Not the FixType repair of the value mutations: this one always repairs by
// one random draw and has no method to choose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/crand.hpp"
#include "mutation/realframe.hpp"

namespace vemdar::permjolt {

// The value x written into column j.  Draws once, and only for an x outside
// [lb[j], ub[j]] of a non-degenerate column (NaN fails both comparisons and
// stays); a degenerate column gives its lb, no draw.  varTypes 1 rounds
// halves away from zero; any other value is continuous.
inline double fixValue(const double* range, const double* lb, const double* ub, const int32_t* varTypes, size_t j,
                       double x, crand::Stream& draws) {
    double v;
    if (mutation::real::isDegenerate(range[j]))
        v = lb[j];
    else if (x > ub[j] || x < lb[j])
        v = draws.uniform(lb[j], range[j]);
    else
        v = x;
    return mutation::real::finish(v, varTypes[j]);
}

// The working bounds of one call: the caller's private copies of lb and ub,
// widened in place for the discrete columns, and the range of every column.
class RandomRepair {
public:
    RandomRepair(double* lb, double* ub, const int32_t* varTypes, size_t lind)
        : lb_(lb), ub_(ub), varTypes_(varTypes), range_(mutation::real::widenedRanges(lb, ub, varTypes, lind)) {}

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
