#include "sorting/levels.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace vemdar::sorting {

bool hasNaN(const double* x, size_t n) {
    bool nan = false;
    for (size_t i = 0; i < n; ++i) nan |= std::isnan(x[i]);
    return nan;
}

// ------------------------------------------------------------- grouping

namespace {

struct Key {
    double first;
    size_t row;
};

}  // namespace

void groupRows(const double* x, size_t n, size_t m, Groups& g) {
    g.of.assign(n, 0);
    g.counts.clear();
    g.rows.clear();
    g.u = 0;
    if (n == 0) return;
    if (m == 0) {
        g.u = 1;
        g.counts.assign(1, n);
        return;
    }
    std::vector<Key> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = {x[i * m], i};
    // The first column decides most pairs from the key array alone.
    auto less = [x, m](const Key& a, const Key& b) {
        if (a.first < b.first) return true;
        if (b.first < a.first) return false;
        const double* ra = x + a.row * m;
        const double* rb = x + b.row * m;
        for (size_t j = 1; j < m; ++j) {
            if (ra[j] < rb[j]) return true;
            if (rb[j] < ra[j]) return false;
        }
        return false;
    };
    std::sort(keys.begin(), keys.end(), less);
    g.rows.reserve(n * m);
    g.counts.reserve(n);
    for (size_t t = 0; t < n; ++t) {
        if (t == 0 || less(keys[t - 1], keys[t])) {
            const double* r = x + keys[t].row * m;
            g.rows.insert(g.rows.end(), r, r + m);
            g.counts.push_back(0);
        }
        ++g.counts.back();
        g.of[keys[t].row] = g.counts.size() - 1;
    }
    g.u = g.counts.size();
}

// ---------------------------------------------------------------- trees

LevelTree::LevelTree(const double* rows, const int32_t* order, size_t u, size_t m)
    : rows_(rows),
      order_(order),
      m_(m),
      slots_(m - 1),
      child_(u * (m - 1), kNone),
      first_(u, m - 1),
      next_(u, m - 1),
      parent_(u, kNone),
      prune_(u, 0) {}

bool LevelTree::dominated(size_t p, size_t root) {
    const double* x = rows_ + p * m_;
    size_t q = root;
    for (;;) {
        const double* y = rows_ + q * m_;
        const int32_t* ord = order_ + q * slots_;
        size_t k = 0;
        while (k < slots_ && x[ord[k]] >= y[ord[k]]) ++k;
        if (k == slots_) return true;
        prune_[q] = k;
        if (first_[q] <= k) {
            q = child(q, first_[q]);
            continue;
        }
        // Climb to the nearest ancestor with a further child within its
        // pruning bound, and go on with that child.
        for (;;) {
            const size_t a = parent_[q];
            if (a == kNone) return false;
            if (next_[q] <= prune_[a]) {
                q = child(a, next_[q]);
                break;
            }
            q = a;
        }
    }
}

void LevelTree::insert(size_t p, size_t root) {
    size_t q = root;
    while (child(q, prune_[q]) != kNone) q = child(q, prune_[q]);
    const size_t s = prune_[q];
    child(q, s) = p;
    parent_[p] = q;
    if (first_[q] > s) {
        next_[p] = first_[q];
        first_[q] = s;
    } else {
        size_t b = child(q, first_[q]);
        while (next_[b] < s) b = child(q, next_[b]);
        next_[p] = next_[b];
        next_[b] = s;
    }
}

void objectiveOrder(const double* rows, size_t u, size_t m, int32_t* order) {
    const size_t s = m - 1;
    for (size_t q = 0; q < u; ++q) {
        const double* r = rows + q * m;
        int32_t* o = order + q * s;
        // Insertion sort: a row has few objectives.
        for (size_t k = 0; k < s; ++k) {
            const int32_t j = static_cast<int32_t>(k + 1);
            size_t t = k;
            while (t > 0 && r[o[t - 1]] < r[j]) {
                o[t] = o[t - 1];
                --t;
            }
            o[t] = j;
        }
    }
}

// --------------------------------------------------------------- levels

namespace {

// Two objectives: a row is dominated by a level exactly when some member
// has a second value not above its own, i.e. when the level's least second
// value is not above it.  Those least values do not decrease from level to
// level, so the first level whose least value exceeds the row's is found by
// binary search.
size_t levels2(const double* rows, size_t u, size_t* level) {
    std::vector<double> least;
    for (size_t i = 0; i < u; ++i) {
        const double y = rows[2 * i + 1];
        const size_t k = static_cast<size_t>(std::upper_bound(least.begin(), least.end(), y) - least.begin());
        if (k == least.size())
            least.push_back(y);
        else
            least[k] = y;
        level[i] = k + 1;
    }
    return least.size();
}

// Three objectives: each level keeps the staircase of its members' (second,
// third) values, the pairs that no other member's pair is below in both; a
// row is dominated by the level when the staircase entry with the largest
// second value not above the row's has a third value not above the row's.
size_t levels3(const double* rows, size_t u, size_t* level) {
    using Stair = std::map<double, double>;
    std::vector<Stair> stairs;
    auto dominates = [](const Stair& s, double y, double z) {
        auto it = s.upper_bound(y);
        if (it == s.begin()) return false;
        --it;
        return it->second <= z;
    };
    for (size_t i = 0; i < u; ++i) {
        const double y = rows[3 * i + 1], z = rows[3 * i + 2];
        size_t lo = 0, hi = stairs.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (dominates(stairs[mid], y, z))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == stairs.size()) stairs.emplace_back();
        Stair& s = stairs[lo];
        auto it = s.lower_bound(y);
        while (it != s.end() && it->second >= z) it = s.erase(it);
        s.emplace_hint(it, y, z);
        level[i] = lo + 1;
    }
    return stairs.size();
}

// More objectives: one level tree per level, searched by binary search over
// the levels (a row dominated by a member of level k + 1 is dominated by a
// member of level k too).  The trees are disjoint, so the pruning positions
// that the search of the chosen level left stay valid for the insertion.
size_t levelsTree(const double* rows, size_t u, size_t m, size_t* level) {
    std::vector<int32_t> order(u * (m - 1));
    objectiveOrder(rows, u, m, order.data());
    LevelTree tree(rows, order.data(), u, m);
    std::vector<size_t> roots;
    for (size_t i = 0; i < u; ++i) {
        size_t lo = 0, hi = roots.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (tree.dominated(i, roots[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == roots.size())
            roots.push_back(i);
        else
            tree.insert(i, roots[lo]);
        level[i] = lo + 1;
    }
    return roots.size();
}

}  // namespace

size_t paretoLevels(const double* rows, size_t u, size_t m, size_t* level) {
    if (u == 0) return 0;
    if (m <= 1) {
        // Distinct single values (or the one empty row): one level each.
        for (size_t i = 0; i < u; ++i) level[i] = i + 1;
        return u;
    }
    if (m == 2) return levels2(rows, u, level);
    if (m == 3) return levels3(rows, u, level);
    return levelsTree(rows, u, m, level);
}

}  // namespace vemdar::sorting
