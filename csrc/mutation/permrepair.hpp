// The random repair of the rearranging mutations: a real-integer gene moved
// into a column whose bounds it violates is redrawn uniformly inside that
// column's range; a discrete column's value is rounded.  It is the FixType 4
// repair of the value mutations, with no other method to choose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/crand.hpp"
#include "mutation/realframe.hpp"

namespace vemdar::permjolt {

// The working bounds of one call: the caller's private copies of lb and ub,
// widened in place for the discrete columns, and the range of every column.
// repair(draws, j, x) is the value x written into column j: one draw, and
// only for an x outside [lb[j], ub[j]] of a non-degenerate column (NaN fails
// both comparisons and stays); a degenerate column gives its lb, no draw.
class RandomRepair {
public:
    RandomRepair(double* lb, double* ub, const int32_t* varTypes, size_t lind)
        : lb_(lb), ub_(ub), varTypes_(varTypes), range_(mutation::real::widenedRanges(lb, ub, varTypes, lind)) {}

    double operator()(crand::Stream& draws, size_t j, double x) const {
        return mutation::real::repaired(range_.data(), lb_, ub_, varTypes_, j, kRandomFix, x, draws);
    }

private:
    static constexpr int32_t kRandomFix = 4;

    const double* lb_;
    const double* ub_;
    const int32_t* varTypes_;
    std::vector<double> range_;
};

}  // namespace vemdar::permjolt
