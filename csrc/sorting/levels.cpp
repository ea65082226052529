#include "sorting/levels.hpp"

#include <algorithm>
#include <cmath>

#include "common/keysort.hpp"
#include "sorting/kdlevels.hpp"
#include "sorting/staircases.hpp"

namespace vemdar::sorting {

bool hasNaN(const double* x, size_t n) {
    bool nan = false;
    for (size_t i = 0; i < n; ++i) nan |= std::isnan(x[i]);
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
// level, so the first level whose least value exceeds the row's is found by
// binary search.
class Least {
public:
    explicit Least(const double* x) : x_(x) {}

    size_t add(size_t i) {
        const double y = x_[2 * i + 1];
        const size_t k = static_cast<size_t>(std::upper_bound(least_.begin(), least_.end(), y) - least_.begin());
        if (k == least_.size())
            least_.push_back(y);
        else
            least_[k] = y;
        return k + 1;
    }

private:
    const double* x_;
    std::vector<double> least_;
};

// Three or more objectives: the members of every level in `Levels` (the
// staircases, the k-d levels), and a row's level by binary search over the
// levels: the first that does not dominate it (a row dominated by a member
// of level k + 1 is dominated by a member of level k too).  Once a row has
// opened a level, each next row is first tried against the last level,
// and opens a level after it when that dominates it: rows each of which
// dominates the next (a level per row) take one test each.
template <class Levels>
class LevelSearch {
public:
    template <class... Args>
    explicit LevelSearch(Args... args) : levels_(args...) {}

    size_t add(size_t i) {
        auto q = levels_.query(i);
        const size_t count = levels_.count();
        if (opened_ && levels_.dominated(count - 1, q)) {
            levels_.open(q);
            return count + 1;
        }
        size_t lo = 0, hi = count;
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

// Every row's level from `sweep`, the rows visited in ascending
// lexicographic order: by the key of the first value, then each group of
// equal first values sorted by the rest; a row equal to the one before it
// shares its level.  The rows come in that order from all over x: each
// waits in a delay line while it and its place in `level` are fetched.
template <class Sweep>
void visitRows(const double* x, size_t n, size_t m, double* level, std::vector<size_t>& perLevel, Sweep&& sweep) {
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
        if (L > perLevel.size()) perLevel.resize(L, 0);
        ++perLevel[L - 1];
    };
    keysort::Delay<Visit> line;
    keysort::equalRuns(
        n, [x, m](size_t i) { return keysort::orderBits(x[i * m]); },
        [&](auto* at, size_t count) {
            if (count > 1) std::sort(at, at + count, tailLess);
            for (size_t t = 0; t < count; ++t) {
                keysort::prefetch(x + static_cast<size_t>(at[t]) * m);
                keysort::prefetch(level + at[t]);
                line.push({static_cast<size_t>(at[t]), t > 0 && !tailLess(at[t - 1], at[t])}, visit);
            }
        });
    line.flush(visit);
}

}  // namespace

void rowLevels(const double* x, size_t n, size_t m, double* level, std::vector<size_t>& perLevel) {
    perLevel.clear();
    if (n == 0) return;
    // At most a level per row: room for the counts is set aside (and taken
    // from the system only as levels open), so that they never move.
    perLevel.reserve(n);
    if (m == 0) {
        std::fill(level, level + n, 1.0);
        perLevel.assign(1, n);
        return;
    }
    if (m == 1) return visitRows(x, n, m, level, perLevel, Chain());
    if (m == 2) return visitRows(x, n, m, level, perLevel, Least(x));
    if (m == 3) return visitRows(x, n, m, level, perLevel, LevelSearch<Staircases>(x, n));
    // Row, node and bucket numbers in 32 bits where they fit (a level has a
    // non-empty leaf per bucket and fewer inner nodes than leaves, so every
    // number stays below four times the rows).
    if (n < (size_t{1} << 30)) return visitRows(x, n, m, level, perLevel, LevelSearch<KdLevels<uint32_t>>(x, n, m));
    visitRows(x, n, m, level, perLevel, LevelSearch<KdLevels<size_t>>(x, n, m));
}

}  // namespace vemdar::sorting
