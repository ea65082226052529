#include "sorting/levels.hpp"

#include <algorithm>
#include <cstdint>

#include "common/keysort.hpp"
#include "sorting/growth.hpp"
#include "sorting/kdlevels.hpp"
#include "sorting/least.hpp"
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

namespace {

// The sweeps take the distinct rows of x (n x m) in ascending lexicographic
// order through add(i), i a row index, and return the row's level: Chain
// for one objective, Least (sorting/least.hpp) for two, LevelSearch over
// the staircases or the k-d levels for more.

// One objective: distinct rows, one level each.
class Chain {
public:
    size_t add(size_t) { return ++levels_; }

private:
    size_t levels_ = 0;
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

void unmarkedRowLevels(const double* x, size_t n, size_t m, const uint64_t* marked, double* level,
                       std::vector<size_t>& perLevel) {
    levelsOf(x, n, m, level, perLevel, [marked](size_t i) { return isMarked(marked, i); });
}

}  // namespace vemdar::sorting
