#include "sorting/punished.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/keysort.hpp"
#include "common/objprep.hpp"
#include "sorting/growth.hpp"
#include "sorting/levels.hpp"

namespace vemdar::sorting {

Punishment punishment(const double* x, size_t n, size_t m, const double* cv, size_t ncv) {
    bool infeasible = false, infinite = false;
    for (size_t i = 0; i < n; ++i) {
        const double v = obj::rowViolation(cv + i * ncv, ncv);
        infeasible |= v > 0;
        infinite |= std::isinf(v);
    }
    if (!infeasible || m == 0) return Punishment::none;
    if (hasNaN(x, n * m)) return Punishment::copy;
    if (infinite) {
        // -inf + inf: a column whose maximum is -inf punishes into NaN.
        std::vector<double> maxima(m);
        obj::columnMaxima(x, n, m, maxima.data());
        for (double top : maxima)
            if (top == -std::numeric_limits<double>::infinity()) return Punishment::copy;
    }
    return Punishment::sort;
}

namespace {

// punishedLevels with the punished rows' numbers of type Index.
template <class Index>
void punishedLevelsOf(const double* x, size_t n, size_t m, const double* cv, size_t ncv, double* level,
                      std::vector<size_t>& perLevel) {
    auto violation = [cv, ncv](size_t i) { return obj::rowViolation(cv + i * ncv, ncv); };
    std::vector<uint64_t> infeasible((n + 63) / 64, 0);
    std::vector<Index> punished;
    for (size_t i = 0; i < n; ++i)
        if (violation(i) > 0) {
            infeasible[i / 64] |= uint64_t{1} << (i % 64);
            punished.push_back(static_cast<Index>(i));
        }

    // The feasible rows among themselves: no punished row dominates one.
    unmarkedRowLevels(x, n, m, infeasible.data(), level, perLevel);
    const size_t feasibleLevels = perLevel.size();

    // The punished rows maxima + v, v ascending: each is above or equal to
    // the one before it in every column, and to every feasible row.
    std::vector<double> maxima(m), row(m), before(m);
    obj::columnMaxima(x, n, m, maxima.data());
    size_t L = feasibleLevels;
    bool first = true;
    keysort::equalRuns(
        punished.size(), [&](size_t j) { return keysort::orderBits(violation(punished[j])); },
        [&](auto* at, size_t count) {
            const double v = violation(punished[at[0]]);
            for (size_t k = 0; k < m; ++k) row[k] = maxima[k] + v;
            if (first) {
                // Equal to a feasible row only where both are the column
                // maxima: that row is alone on the last feasible level.
                bool shares = false;
                if (feasibleLevels > 0 && row == maxima)
                    for (size_t i = 0; i < n && !shares; ++i)
                        shares = !isMarked(infeasible.data(), i) &&
                                 std::equal(maxima.begin(), maxima.end(), x + i * m);
                if (!shares) ++L;
                first = false;
            } else if (row != before) {
                ++L;
            }
            before.swap(row);
            for (size_t t = 0; t < count; ++t) level[punished[at[t]]] = static_cast<double>(L);
            if (L > perLevel.size()) {
                detail::roomForOne(perLevel, n);
                perLevel.push_back(0);
            }
            perLevel[L - 1] += count;
        });
}

}  // namespace

void punishedLevels(const double* x, size_t n, size_t m, const double* cv, size_t ncv, double* level,
                    std::vector<size_t>& perLevel) {
    if (n <= UINT32_MAX) return punishedLevelsOf<uint32_t>(x, n, m, cv, ncv, level, perLevel);
    punishedLevelsOf<size_t>(x, n, m, cv, ncv, level, perLevel);
}

}  // namespace vemdar::sorting
