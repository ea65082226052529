#include "sorting/levels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <iterator>
#include <map>
#include <memory_resource>

namespace vemdar::sorting {

bool hasNaN(const double* x, size_t n) {
    bool nan = false;
    for (size_t i = 0; i < n; ++i) nan |= std::isnan(x[i]);
    return nan;
}

// ------------------------------------------------------------- grouping

uint64_t orderBits(double v) {
    if (std::isnan(v)) return UINT64_MAX;
    v += 0.0;
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return (b >> 63) != 0 ? ~b : b | (uint64_t{1} << 63);
}

void sortKeys(std::vector<Key>& keys) {
    if (keys.size() < 2048) {
        // The keys come in row order: breaking ties by row keeps it.
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.bits != b.bits ? a.bits < b.bits : a.row < b.row; });
        return;
    }
    // Least-significant-digit radix sort, 11 bits per pass (stable); a pass
    // whose digit is the same for every key is skipped.
    constexpr unsigned kDigit = 11;
    constexpr size_t kRadix = size_t{1} << kDigit;
    std::vector<Key> other(keys.size());
    std::vector<size_t> count(kRadix + 1);
    for (unsigned shift = 0; shift < 64; shift += kDigit) {
        std::fill(count.begin(), count.end(), 0);
        for (const Key& k : keys) ++count[((k.bits >> shift) & (kRadix - 1)) + 1];
        if (count[((keys[0].bits >> shift) & (kRadix - 1)) + 1] == keys.size()) continue;
        for (size_t d = 1; d <= kRadix; ++d) count[d] += count[d - 1];
        for (const Key& k : keys) other[count[(k.bits >> shift) & (kRadix - 1)]++] = k;
        keys.swap(other);
    }
}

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
    for (size_t i = 0; i < n; ++i) keys[i] = {orderBits(x[i * m]), i};
    // The rest of a row decides between equal first values.
    auto tailLess = [x, m](const Key& a, const Key& b) {
        const double* ra = x + a.row * m;
        const double* rb = x + b.row * m;
        for (size_t j = 1; j < m; ++j) {
            if (ra[j] < rb[j]) return true;
            if (rb[j] < ra[j]) return false;
        }
        return false;
    };
    auto less = [&tailLess](const Key& a, const Key& b) {
        return a.bits != b.bits ? a.bits < b.bits : tailLess(a, b);
    };
    sortKeys(keys);
    for (size_t a = 0; a < n;) {
        size_t b = a + 1;
        while (b < n && keys[b].bits == keys[a].bits) ++b;
        if (b - a > 1 && m > 1)
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(a), keys.begin() + static_cast<std::ptrdiff_t>(b),
                      tailLess);
        a = b;
    }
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

// --------------------------------------------------------------- levels

namespace {

constexpr size_t kNone = SIZE_MAX;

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
    // Every row enters one staircase once: the nodes come from one arena,
    // released with it.
    using Stair = std::pmr::map<double, double>;
    std::pmr::monotonic_buffer_resource arena;
    std::vector<Stair> stairs;
    // The ends are tried first: rows arriving in a correlated order meet
    // the staircase there, in constant time.
    auto dominates = [](const Stair& s, double y, double z) {
        if (s.empty() || y < s.begin()->first) return false;
        auto it = std::prev(s.end());
        if (y < it->first) it = std::prev(s.upper_bound(y));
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
        if (lo == stairs.size()) stairs.emplace_back(&arena);
        Stair& s = stairs[lo];
        auto it = s.empty() || y < s.begin()->first ? s.begin()
                  : y > std::prev(s.end())->first   ? s.end()
                                                     : s.lower_bound(y);
        while (it != s.end() && it->second >= z) it = s.erase(it);
        s.emplace_hint(it, y, z);
        level[i] = lo + 1;
    }
    return stairs.size();
}

// The members of every level in a k-d tree over the objectives 1 to m - 1
// (d of them): a leaf holds fewer than kBucket members' values, an inner
// node splits its members by one objective at a value (below it to the
// left), and every node keeps the least value of each objective over its
// members.  A search for a member that dominates x (all values not above
// x's) skips every node whose least value in some objective exceeds x's,
// and the right side of a split whose value exceeds x's.  A subtree one of
// whose sides holds more than three quarters of its members is rebuilt
// (rows that arrive in a correlated order would otherwise grow a path).
class KdLevels {
public:
    explicit KdLevels(size_t d) : d_(d) {}

    // A new, empty level; returns its root.
    size_t level() {
        const size_t n = node();
        nodes_[n].bucket = bucket();
        return n;
    }

    bool dominated(size_t root, const double* x) {
        stack_.clear();
        stack_.push_back(root);
        while (!stack_.empty()) {
            const size_t n = stack_.back();
            stack_.pop_back();
            if (!below(&corner_[n * d_], x)) continue;
            const Node& nd = nodes_[n];
            if (nd.left == kNone) {
                const double* q = &pool_[nd.bucket * kBucket * d_];
                for (size_t i = 0; i < nd.size; ++i, q += d_)
                    if (below(q, x)) return true;
            } else if (x[nd.dim] < nd.split) {
                stack_.push_back(nd.left);
            } else {
                stack_.push_back(nd.right);
                stack_.push_back(nd.left);
            }
        }
        return false;
    }

    void insert(size_t root, const double* x) {
        path_.clear();
        size_t n = root;
        for (;;) {
            path_.push_back(n);
            double* c = &corner_[n * d_];
            for (size_t k = 0; k < d_; ++k) c[k] = std::min(c[k], x[k]);
            ++nodes_[n].size;
            if (nodes_[n].left == kNone) break;
            n = x[nodes_[n].dim] < nodes_[n].split ? nodes_[n].left : nodes_[n].right;
        }
        std::copy(x, x + d_, &pool_[(nodes_[n].bucket * kBucket + nodes_[n].size - 1) * d_]);
        for (size_t a : path_) {
            const Node& nd = nodes_[a];
            const bool full = nd.left == kNone && nd.size == kBucket;
            const bool lopsided = nd.left != kNone && nd.size >= 4 * kBucket &&
                                  4 * std::max(nodes_[nd.left].size, nodes_[nd.right].size) > 3 * nd.size;
            if (full || lopsided) {
                rebuild(a);
                break;
            }
        }
    }

private:
    static constexpr size_t kBucket = 32;
    struct Node {
        size_t left = kNone, right = kNone;
        size_t bucket = kNone;
        size_t size = 0;  // members in the subtree (in the bucket, for a leaf)
        size_t dim = 0;
        double split = 0.0;
    };

    // Whether every value of q is at most x's.
    bool below(const double* q, const double* x) const {
        for (size_t k = 0; k < d_; ++k)
            if (q[k] > x[k]) return false;
        return true;
    }

    size_t node() {
        size_t n;
        if (!freeNodes_.empty()) {
            n = freeNodes_.back();
            freeNodes_.pop_back();
            nodes_[n] = Node();
        } else {
            n = nodes_.size();
            nodes_.emplace_back();
            corner_.resize(nodes_.size() * d_);
        }
        std::fill(&corner_[n * d_], &corner_[n * d_] + d_, std::numeric_limits<double>::infinity());
        return n;
    }

    size_t bucket() {
        if (!freeBuckets_.empty()) {
            const size_t b = freeBuckets_.back();
            freeBuckets_.pop_back();
            return b;
        }
        pool_.resize((buckets_ + 1) * kBucket * d_);
        return buckets_++;
    }

    // Gathers the members of subtree n, releases its nodes (n itself kept)
    // and buckets, and builds it anew, balanced.
    void rebuild(size_t n) {
        gathered_.clear();
        stack_.clear();
        stack_.push_back(n);
        while (!stack_.empty()) {
            const size_t a = stack_.back();
            stack_.pop_back();
            const Node nd = nodes_[a];
            if (nd.left == kNone) {
                const double* q = &pool_[nd.bucket * kBucket * d_];
                gathered_.insert(gathered_.end(), q, q + nd.size * d_);
                freeBuckets_.push_back(nd.bucket);
            } else {
                stack_.push_back(nd.left);
                stack_.push_back(nd.right);
            }
            if (a != n) freeNodes_.push_back(a);
        }
        build(n, gathered_.data(), gathered_.size() / d_);
    }

    // Subtree n over `count` members (rows of d values at pts, reordered):
    // a leaf below kBucket members, else a split at the median of the
    // objective of widest spread (or just above its least value, so that
    // both sides get members; members of one level never agree in every
    // objective 1 to m - 1, so some objective has a spread).
    void build(size_t n, double* pts, size_t count) {
        nodes_[n] = Node();
        nodes_[n].size = count;
        double* c = &corner_[n * d_];
        std::fill(c, c + d_, std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < count; ++i)
            for (size_t k = 0; k < d_; ++k) c[k] = std::min(c[k], pts[i * d_ + k]);
        if (count < kBucket) {
            const size_t b = bucket();
            nodes_[n].bucket = b;
            std::copy(pts, pts + count * d_, &pool_[b * kBucket * d_]);
            return;
        }
        size_t dim = 0;
        double widest = -1.0;
        for (size_t k = 0; k < d_; ++k) {
            double lo = pts[k], hi = pts[k];
            for (size_t i = 1; i < count; ++i) {
                lo = std::min(lo, pts[i * d_ + k]);
                hi = std::max(hi, pts[i * d_ + k]);
            }
            if (hi - lo > widest) {
                widest = hi - lo;
                dim = k;
            }
        }
        values_.resize(count);
        for (size_t i = 0; i < count; ++i) values_[i] = pts[i * d_ + dim];
        auto mid = values_.begin() + static_cast<std::ptrdiff_t>(count / 2);
        std::nth_element(values_.begin(), mid, values_.end());
        double at = *mid;
        const double least = *std::min_element(values_.begin(), values_.end());
        if (!(least < at)) {
            at = std::numeric_limits<double>::infinity();
            for (double v : values_)
                if (v > least && v < at) at = v;
        }
        size_t lo = 0, hi = count;
        while (lo < hi) {
            if (pts[lo * d_ + dim] < at) {
                ++lo;
            } else {
                --hi;
                std::swap_ranges(pts + lo * d_, pts + lo * d_ + d_, pts + hi * d_);
            }
        }
        const size_t left = node(), right = node();
        build(left, pts, lo);
        build(right, pts + lo * d_, count - lo);
        Node& nd = nodes_[n];
        nd.left = left;
        nd.right = right;
        nd.dim = dim;
        nd.split = at;
    }

    size_t d_;
    size_t buckets_ = 0;
    std::vector<Node> nodes_;
    std::vector<double> corner_, pool_, gathered_, values_;
    std::vector<size_t> stack_, path_, freeNodes_, freeBuckets_;
};

// More objectives: the members of each level in a k-d tree; a row's level
// by binary search over the levels (a row dominated by a member of level
// k + 1 is dominated by a member of level k too).
size_t levelsKd(const double* rows, size_t u, size_t m, size_t* level) {
    const size_t d = m - 1;
    std::vector<double> tail(u * d);
    for (size_t i = 0; i < u; ++i) std::copy(rows + i * m + 1, rows + i * m + m, tail.begin() + static_cast<std::ptrdiff_t>(i * d));
    KdLevels kd(d);
    std::vector<size_t> roots;
    for (size_t i = 0; i < u; ++i) {
        const double* x = &tail[i * d];
        size_t lo = 0, hi = roots.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (kd.dominated(roots[mid], x))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == roots.size()) roots.push_back(kd.level());
        kd.insert(roots[lo], x);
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
    return levelsKd(rows, u, m, level);
}

}  // namespace vemdar::sorting
