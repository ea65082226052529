#include "sorting/levels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/keysort.hpp"
#include "common/objprep.hpp"
#include "sorting/bisect.hpp"
#include "sorting/growth.hpp"
#include "sorting/kdlevels.hpp"
#include "sorting/staircases.hpp"

namespace vemdar::sorting {

using detail::roomForOne;

bool hasNaN(const double* x, size_t n) {
    // v != v only for NaN; eight comparisons at a time vectorise.
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        unsigned any = 0;
        for (size_t j = 0; j < 8; ++j) any |= static_cast<unsigned>(x[i + j] != x[i + j]);
        if (any != 0) return true;
    }
    bool nan = false;
    for (; i < n; ++i) nan |= x[i] != x[i];
    return nan;
}

// --------------------------------------------------------------- levels

namespace {

// The sweeps below take the distinct rows of x (n x m) in ascending
// lexicographic order through add(i), i a row index, and return the row's
// level.

// One objective: distinct rows, one level each.
class Chain {
public:
    size_t add(size_t) { return ++levels_; }

private:
    size_t levels_ = 0;
};

// Two objectives: a row is dominated by a level exactly when some member
// has a second value not above its own, i.e. when the level's least second
// value is not above it.  Those least values do not decrease from level to
// level, so the row's level is the first whose least value exceeds the
// row's, and the row becomes that level's least value.
//
// The search is branch-free (a conditional move per halving), so that its
// time does not hang on how well the processor predicts where each row
// falls, which it does only for an input it has seen many times over.  To
// keep rows from waiting on each other, each row's search runs over the
// least values as they stood before the row just before it, whose own
// change (at_: was -> value_) is then applied to the result, with a select,
// and stored.
class Least {
public:
    explicit Least(const double* x) : x_(x), least_(1, 0.0) {}

    size_t add(size_t i) {
        const double y = x_[2 * i + 1];
        const size_t levels = least_.size() - 1;  // the last entry is room for one more
        // A row that the last level dominates (every row, where each
        // dominates the next) needs no search.
        size_t k = levels > 0 && least_[levels - 1] <= y ? levels : firstAbove(least_.data(), levels, y);
        if (waiting_) {
            // The waiting row lowered level at_ from `was` to value_ (or
            // opened it), which puts one more value not above y there
            // exactly when value_ is not above y and `was` was.
            const double was = least_[at_];
            const bool opened = at_ == levels;
            k += static_cast<size_t>((value_ <= y) & (opened | (y < was)));
            least_[at_] = value_;
            if (opened) least_.push_back(0.0);
        }
        at_ = k;
        value_ = y;
        waiting_ = true;
        return k + 1;
    }

private:
    // The number of the ascending values v[0, n) not above y: the first
    // above it, as std::upper_bound finds it, without its branches.
    static size_t firstAbove(const double* v, size_t n, double y) {
        if (n == 0) return 0;
        const double* last = detail::lastNotAbove(v, n, y, [](double t) { return t; });
        return static_cast<size_t>(last - v) + (*last <= y);
    }

    const double* x_;
    std::vector<double> least_;  // each level's least second value, then one spare entry
    size_t at_ = 0;              // the waiting row's level (from 0)
    double value_ = 0.0;         // and its second value
    bool waiting_ = false;
};

// Three or more objectives: the members of every level in `Levels` (the
// staircases, the k-d levels), and a row's level by binary search over the
// levels: the first that does not dominate it (a row dominated by a member
// of level k + 1 is dominated by a member of level k too).  Once a row has
// opened a level, each next row is first tried against the last level,
// and opens a level after it when that dominates it: rows each of which
// dominates the next (a level per row) take one test each; otherwise the
// search runs over the levels before the last.
template <class Levels>
class LevelSearch {
public:
    template <class... Args>
    explicit LevelSearch(Args... args) : levels_(args...) {}

    size_t add(size_t i) {
        auto q = levels_.query(i);
        const size_t count = levels_.count();
        size_t lo = 0, hi = count;
        if (opened_) {
            if (levels_.dominated(count - 1, q)) {
                levels_.open(q);
                return count + 1;
            }
            hi = count - 1;
        }
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (levels_.dominated(mid, q))
                lo = mid + 1;
            else
                hi = mid;
        }
        opened_ = lo == count;
        if (opened_)
            levels_.open(q);
        else
            levels_.insert(lo, q);
        return lo + 1;
    }

private:
    Levels levels_;
    bool opened_ = false;
};

// Values of a matrix and its levels (8 bytes each) that the processor's
// second-level cache holds beside the sort's own items.
constexpr size_t kInCacheValues = size_t{1} << 15;

// Every row's level from `sweep`, the rows visited in ascending
// lexicographic order: by the key of the first value, then each group of
// equal first values sorted by the rest; a row equal to the one before it
// shares its level.  The rows come in that order from all over x: each
// waits in a delay line while it and its place in `level` are fetched.
// Rows for which skipped(i) holds are left out (keyed after every other
// row, and their group passed over): their `level` is not written.
template <class Sweep, class Skipped>
void visitRows(const double* x, size_t n, size_t m, double* level, std::vector<size_t>& perLevel, Sweep&& sweep,
               Skipped&& skipped) {
    auto tailLess = [x, m](size_t a, size_t b) {
        const double* ra = x + a * m;
        const double* rb = x + b * m;
        for (size_t j = 1; j < m; ++j) {
            if (ra[j] < rb[j]) return true;
            if (rb[j] < ra[j]) return false;
        }
        return false;
    };
    struct Visit {
        size_t row;
        bool repeat;  // equal to the row visited before it
    };
    size_t L = 0;
    auto visit = [&](const Visit& v) {
        if (!v.repeat) L = sweep.add(v.row);
        level[v.row] = static_cast<double>(L);
        if (L > perLevel.size()) {
            roomForOne(perLevel, n);
            perLevel.push_back(0);
        }
        ++perLevel[L - 1];
    };
    // A matrix that fits the processor's second-level cache with its levels
    // is read where it lies, without the delay line.
    const bool inCache = n * (m + 1) <= kInCacheValues;
    keysort::Delay<Visit> line;
    keysort::equalRuns(
        n, [x, m, &skipped](size_t i) { return skipped(i) ? UINT64_MAX : keysort::orderBits(x[i * m]); },
        [&](auto* at, size_t count) {
            if (skipped(at[0])) return;
            if (count > 1) std::sort(at, at + count, tailLess);
            for (size_t t = 0; t < count; ++t) {
                const Visit v{static_cast<size_t>(at[t]), t > 0 && !tailLess(at[t - 1], at[t])};
                if (inCache) {
                    visit(v);
                    continue;
                }
                keysort::prefetch(x + v.row * m);
                keysort::prefetch(level + v.row);
                line.push(v, visit);
            }
        });
    line.flush(visit);
}

// The levels of the rows of x (n x m, NaN-free) that skipped(i) does not
// mark, as rowLevels gives them for a matrix of those rows alone.
template <class Skipped>
void levelsOf(const double* x, size_t n, size_t m, double* level, std::vector<size_t>& perLevel, Skipped&& skipped) {
    perLevel.clear();
    if (n == 0) return;
    if (m == 0) {
        size_t count = 0;
        for (size_t i = 0; i < n; ++i)
            if (!skipped(i)) {
                level[i] = 1.0;
                ++count;
            }
        if (count > 0) perLevel.assign(1, count);
        return;
    }
    if (m == 1) return visitRows(x, n, m, level, perLevel, Chain(), skipped);
    if (m == 2) return visitRows(x, n, m, level, perLevel, Least(x), skipped);
    if (m == 3) return visitRows(x, n, m, level, perLevel, LevelSearch<Staircases>(x, n), skipped);
    // Row, node and bucket numbers in 32 bits where they fit (a level has a
    // non-empty leaf per bucket and fewer inner nodes than leaves, so every
    // number stays below four times the rows).
    if (n < (size_t{1} << 30))
        return visitRows(x, n, m, level, perLevel, LevelSearch<KdLevels<uint32_t>>(x, n, m), skipped);
    visitRows(x, n, m, level, perLevel, LevelSearch<KdLevels<size_t>>(x, n, m), skipped);
}

}  // namespace

void rowLevels(const double* x, size_t n, size_t m, double* level, std::vector<size_t>& perLevel) {
    levelsOf(x, n, m, level, perLevel, [](size_t) { return false; });
}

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
    auto isInfeasible = [&infeasible](size_t i) { return ((infeasible[i / 64] >> (i % 64)) & 1) != 0; };

    // The feasible rows among themselves: no punished row dominates one.
    levelsOf(x, n, m, level, perLevel, isInfeasible);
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
                        shares = !isInfeasible(i) && std::equal(maxima.begin(), maxima.end(), x + i * m);
                if (!shares) ++L;
                first = false;
            } else if (row != before) {
                ++L;
            }
            before.swap(row);
            for (size_t t = 0; t < count; ++t) level[punished[at[t]]] = static_cast<double>(L);
            if (L > perLevel.size()) {
                roomForOne(perLevel, n);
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
