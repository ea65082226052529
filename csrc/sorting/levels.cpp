#include "sorting/levels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <iterator>
#include <memory>

#include "common/keysort.hpp"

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

// Three objectives: each level keeps the staircase of its members' (second,
// third) values, the pairs that no other member's pair is below in both, in
// ascending second and descending third value; a row is dominated by the
// level when the step with the largest second value not above the row's
// has a third value not above the row's.  A staircase is a list of short
// sorted blocks: a step is found by binary search over the blocks' first
// steps and then within one block, and inserting or erasing moves at most
// one block's steps (a block that fills up is split in two).  The ends are
// tried first: rows arriving in a correlated order meet the staircase
// there, in constant time.
class Staircases {
public:
    explicit Staircases(const double* x) : x_(x) {}

    size_t add(size_t i) {
        const double y = x_[3 * i + 1], z = x_[3 * i + 2];
        size_t lo = 0, hi = stairs_.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (dominates(stairs_[mid], y, z))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == stairs_.size()) stairs_.emplace_back();
        insert(stairs_[lo], y, z);
        return lo + 1;
    }

private:
    struct Step {
        double y, z;
    };
    using Block = std::vector<Step>;  // never empty
    using Stair = std::vector<Block>;
    static constexpr size_t kBlock = 64;  // a block this long is split

    // The block holding the last step whose y is not above `y` (s is not
    // empty and its first y is not above `y`).
    static size_t blockOf(const Stair& s, double y) {
        size_t lo = 0, hi = s.size();
        if (s.back().front().y <= y) return hi - 1;
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (s[mid].front().y <= y)
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    }

    // The first step of b whose y is not below `y` (b.size() if none).
    static size_t firstFrom(const Block& b, double y) {
        if (b.back().y < y) return b.size();
        return static_cast<size_t>(
            std::lower_bound(b.begin(), b.end(), y, [](const Step& t, double v) { return t.y < v; }) - b.begin());
    }

    static bool dominates(const Stair& s, double y, double z) {
        if (s.empty() || y < s.front().front().y) return false;
        const Block& b = s[blockOf(s, y)];
        if (b.back().y <= y) return b.back().z <= z;
        auto after = std::upper_bound(b.begin(), b.end(), y, [](double v, const Step& t) { return v < t.y; });
        return std::prev(after)->z <= z;
    }

    // (y, z), which no step dominates, joins s; the steps it dominates (y
    // and z not below its own: a run from its place on, as z descends)
    // leave.
    static void insert(Stair& s, double y, double z) {
        if (s.empty()) {
            s.emplace_back(1, Step{y, z});
            return;
        }
        const size_t b = y < s.front().front().y ? 0 : blockOf(s, y);
        Block& blk = s[b];
        const size_t p = firstFrom(blk, y);
        size_t e = p;
        while (e < blk.size() && blk[e].z >= z) ++e;
        if (e == blk.size()) {
            // The run may go on through later blocks: whole ones, then a
            // head of the next.
            size_t c = b + 1;
            while (c < s.size() && s[c].back().z >= z) ++c;
            if (c < s.size()) {
                Block& next = s[c];
                size_t f = 0;
                while (next[f].z >= z) ++f;
                next.erase(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(f));
            }
            s.erase(s.begin() + static_cast<std::ptrdiff_t>(b + 1), s.begin() + static_cast<std::ptrdiff_t>(c));
        }
        Block& at = s[b];
        if (e == p + 1) {
            at[p] = Step{y, z};
        } else {
            at.erase(at.begin() + static_cast<std::ptrdiff_t>(p), at.begin() + static_cast<std::ptrdiff_t>(e));
            at.insert(at.begin() + static_cast<std::ptrdiff_t>(p), Step{y, z});
        }
        if (at.size() >= kBlock) {
            Block upper(at.begin() + kBlock / 2, at.end());
            at.resize(kBlock / 2);
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(upper));
        }
    }

    const double* x_;
    std::vector<Stair> stairs_;
};

// Eight 16-bit keys side by side (a vector register where the machine has
// one); a comparison gives -1 in every lane where it holds, 0 elsewhere.
using Keys = int16_t __attribute__((vector_size(16)));

// A 16-bit key of v that never decreases as v grows: the high half of the
// bits of the nearest float, ordered as the values are (the float range is
// clamped first; -0.0 is 0.0).  A member whose key in some objective
// exceeds the row's is greater there; 128 keys cover every binade.
inline int16_t key16(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    const float f = static_cast<float>(v >= kMax ? kMax : v <= -kMax ? -kMax : v + 0.0);
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    b = (b >> 31) != 0 ? ~b : b | 0x80000000u;
    return static_cast<int16_t>(static_cast<uint16_t>((b >> 16) ^ 0x8000u));
}

// Above every key16: the key of a leaf's empty slots.
constexpr int16_t kEmptyKey = INT16_MAX;

// The members of every level in a k-d tree over the objectives 1 to m - 1
// (d of them) of the rows of x: a leaf holds fewer than kBucket members
// (row indices, with the key16 of each of their d values laid out objective
// by objective, so that one pass of vector comparisons per objective rules
// out almost every member that does not dominate without reading its row),
// an inner node splits its members by one objective at a value (below it to
// the left), and every node keeps the least value of each objective over
// its members.  A search for a member that dominates x (all values not
// above x's) skips every node whose least value in some objective exceeds
// x's, and the right side of a split whose value exceeds x's.  A subtree
// one of whose sides holds more than three quarters of its members is
// rebuilt (rows that arrive in a correlated order would otherwise grow a
// path).  Index: the type of row and node numbers.
template <class Index>
class KdLevels {
public:
    // n: the number of rows, which bounds the members; room for the nodes
    // they usually need is set aside (and taken from the system only when
    // used), so that the node arrays seldom move.
    KdLevels(const double* x, size_t m, size_t n) : x_(x), m_(m), d_(m - 1), query_(m - 1) {
        nodes_.reserve(n / 8 + 16);
        corner_.reserve((n / 8 + 16) * d_);
    }

    // The keys of row i, which the searches for it compare with.
    void keys(size_t i) {
        const double* q = values(i);
        for (size_t k = 0; k < d_; ++k) query_[k] = Keys{} + key16(q[k]);
    }

    // A new, empty level; returns its root.
    Index level() {
        const Index n = node();
        nodes_[n].bucket = bucket();
        return n;
    }

    // Whether a member of the level rooted at `root` dominates row i, whose
    // keys were the last taken.
    bool dominated(Index root, size_t i) {
        const double* q = values(i);
        stack_.clear();
        stack_.push_back(root);
        while (!stack_.empty()) {
            const Index n = stack_.back();
            stack_.pop_back();
            if (!below(&corner_[n * d_], q)) continue;
            const Node& nd = nodes_[n];
            if (nd.left == kNoNode) {
                if (nd.size > 0 && leafDominates(nd.bucket, nd.size, q)) return true;
            } else if (q[nd.dim] < nd.split) {
                stack_.push_back(nd.left);
            } else {
                stack_.push_back(nd.right);
                stack_.push_back(nd.left);
            }
        }
        return false;
    }

    // Row i joins the level rooted at `root`.
    void insert(Index root, size_t i) {
        const double* q = values(i);
        path_.clear();
        Index n = root;
        for (;;) {
            path_.push_back(n);
            double* c = &corner_[n * d_];
            for (size_t k = 0; k < d_; ++k) c[k] = std::min(c[k], q[k]);
            Node& nd = nodes_[n];
            ++nd.size;
            if (nd.left == kNoNode) break;
            n = q[nd.dim] < nd.split ? nd.left : nd.right;
        }
        place(nodes_[n].bucket, nodes_[n].size - 1, static_cast<Index>(i));
        for (Index a : path_) {
            const Node& nd = nodes_[a];
            const bool full = nd.left == kNoNode && nd.size == kBucket;
            const bool lopsided = nd.left != kNoNode && nd.size >= 4 * kBucket &&
                                  4 * std::max(nodes_[nd.left].size, nodes_[nd.right].size) > 3 * nd.size;
            if (full || lopsided) {
                rebuild(a);
                break;
            }
        }
    }

private:
    static constexpr size_t kBucket = 32;
    static constexpr size_t kChunk = 256;  // buckets
    static constexpr size_t kLanes = sizeof(Keys) / sizeof(int16_t);
    static constexpr size_t kVectors = kBucket / kLanes;  // per objective
    static constexpr Index kNoNode = std::numeric_limits<Index>::max();
    struct Node {
        Index left = kNoNode, right = kNoNode;
        Index bucket = kNoNode;
        Index size = 0;  // members in the subtree (in the bucket, for a leaf)
        Index dim = 0;
        double split = 0.0;
    };

    const double* values(size_t i) const { return x_ + i * m_ + 1; }
    // A bucket's keys (kVectors per objective) and row numbers.
    Keys* keysOf(Index b) { return buckets_[b].keys; }
    Index* rowsOf(Index b) { return buckets_[b].rows; }

    // Whether every value of p is at most q's.
    bool below(const double* p, const double* q) const {
        for (size_t k = 0; k < d_; ++k)
            if (p[k] > q[k]) return false;
        return true;
    }

    // Whether no lane of mask[0, NV) is set.
    template <size_t NV>
    static bool none(const Keys* mask) {
        Keys any = mask[0];
        for (size_t v = 1; v < NV; ++v) any |= mask[v];
        uint64_t w[2];
        std::memcpy(w, &any, sizeof w);
        return (w[0] | w[1]) == 0;
    }

    // Whether one of the members of bucket b, all in its first NV vectors,
    // dominates the row of values q: the keys leave the members that may (a
    // vector of keys per objective for every kLanes members), whose rows
    // then decide.
    template <size_t NV>
    bool leafDominates(Index b, const double* q) {
        const Keys* key = keysOf(b);
        Keys mask[NV];
        for (size_t v = 0; v < NV; ++v) mask[v] = key[v] <= query_[0];
        for (size_t k = 1; k < d_; ++k) {
            if ((k & 1) == 0 && none<NV>(mask)) return false;
            key += kVectors;
            for (size_t v = 0; v < NV; ++v) mask[v] &= key[v] <= query_[k];
        }
        if (none<NV>(mask)) return false;
        const Index* rows = rowsOf(b);
        for (size_t v = 0; v < NV; ++v)
            for (size_t l = 0; l < kLanes; ++l)
                if (mask[v][l] != 0 && below(values(rows[v * kLanes + l]), q)) return true;
        return false;
    }

    // The scan of a leaf of `size` members, over as few vectors as hold them.
    bool leafDominates(Index b, size_t size, const double* q) {
        if (size <= kLanes) return leafDominates<1>(b, q);
        if (size <= 2 * kLanes) return leafDominates<2>(b, q);
        return leafDominates<kVectors>(b, q);
    }

    // Row i into slot s of bucket b.
    void place(Index b, size_t s, Index i) {
        rowsOf(b)[s] = i;
        const double* q = values(i);
        Keys* key = keysOf(b);
        for (size_t k = 0; k < d_; ++k) key[k * kVectors + s / kLanes][s % kLanes] = key16(q[k]);
    }

    Index node() {
        Index n;
        if (!freeNodes_.empty()) {
            n = freeNodes_.back();
            freeNodes_.pop_back();
        } else {
            n = static_cast<Index>(nodes_.size());
            nodes_.emplace_back();
            corner_.resize(nodes_.size() * d_);
        }
        nodes_[n] = Node();
        std::fill(&corner_[n * d_], &corner_[n * d_] + d_, std::numeric_limits<double>::infinity());
        return n;
    }

    // An empty bucket: every slot keyed above every row.  New buckets are
    // cut from chunks that double in size up to kChunk buckets, so a small
    // sort allocates little and a large one seldom.
    Index bucket() {
        Index b;
        if (!freeBuckets_.empty()) {
            b = freeBuckets_.back();
            freeBuckets_.pop_back();
        } else {
            if (chunkLeft_ == 0) {
                chunkLeft_ = std::min(kChunk, size_t{1} << std::min<size_t>(keyChunks_.size(), 8));
                keyChunks_.emplace_back(new Keys[chunkLeft_ * d_ * kVectors]);
                rowChunks_.emplace_back(new Index[chunkLeft_ * kBucket]);
                chunkUsed_ = 0;
            }
            b = static_cast<Index>(buckets_.size());
            buckets_.push_back({keyChunks_.back().get() + chunkUsed_ * d_ * kVectors,
                                rowChunks_.back().get() + chunkUsed_ * kBucket});
            ++chunkUsed_;
            --chunkLeft_;
        }
        std::fill(keysOf(b), keysOf(b) + d_ * kVectors, Keys{} + kEmptyKey);
        return b;
    }

    // Gathers the members of subtree n, releases its nodes (n itself kept)
    // and buckets, and builds it anew, balanced.
    void rebuild(Index n) {
        gathered_.clear();
        stack_.clear();
        stack_.push_back(n);
        while (!stack_.empty()) {
            const Index a = stack_.back();
            stack_.pop_back();
            const Node nd = nodes_[a];
            if (nd.left == kNoNode) {
                const Index* r = rowsOf(nd.bucket);
                gathered_.insert(gathered_.end(), r, r + nd.size);
                freeBuckets_.push_back(nd.bucket);
            } else {
                stack_.push_back(nd.left);
                stack_.push_back(nd.right);
            }
            if (a != n) freeNodes_.push_back(a);
        }
        build(n, gathered_.data(), gathered_.size());
    }

    // Subtree n over `count` members (rows, reordered): a leaf below kBucket
    // members, else a split at the median of the objective of widest spread
    // (or just above its least value, so that both sides get members;
    // members of one level never agree in every objective 1 to m - 1, so
    // some objective has a spread).
    void build(Index n, Index* rows, size_t count) {
        nodes_[n] = Node();
        nodes_[n].size = static_cast<Index>(count);
        double* c = &corner_[n * d_];
        std::fill(c, c + d_, std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < count; ++i) {
            const double* q = values(rows[i]);
            for (size_t k = 0; k < d_; ++k) c[k] = std::min(c[k], q[k]);
        }
        if (count < kBucket) {
            const Index b = bucket();
            nodes_[n].bucket = b;
            for (size_t i = 0; i < count; ++i) place(b, i, rows[i]);
            return;
        }
        size_t dim = 0;
        double widest = -1.0;
        for (size_t k = 0; k < d_; ++k) {
            double lo = values(rows[0])[k], hi = lo;
            for (size_t i = 1; i < count; ++i) {
                lo = std::min(lo, values(rows[i])[k]);
                hi = std::max(hi, values(rows[i])[k]);
            }
            if (hi - lo > widest) {
                widest = hi - lo;
                dim = k;
            }
        }
        values_.resize(count);
        for (size_t i = 0; i < count; ++i) values_[i] = values(rows[i])[dim];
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
            if (values(rows[lo])[dim] < at) {
                ++lo;
            } else {
                --hi;
                std::swap(rows[lo], rows[hi]);
            }
        }
        const Index left = node(), right = node();
        build(left, rows, lo);
        build(right, rows + lo, count - lo);
        Node& nd = nodes_[n];
        nd.left = left;
        nd.right = right;
        nd.dim = static_cast<Index>(dim);
        nd.split = at;
    }

    const double* x_;
    size_t m_, d_;
    std::vector<Keys> query_;  // the searched row's keys, each in every lane
    std::vector<Node> nodes_;
    std::vector<double> corner_;  // d per node
    struct Bucket {
        Keys* keys;
        Index* rows;
    };
    std::vector<Bucket> buckets_;  // into the chunks
    std::vector<std::unique_ptr<Keys[]>> keyChunks_;
    std::vector<std::unique_ptr<Index[]>> rowChunks_;
    size_t chunkUsed_ = 0, chunkLeft_ = 0;
    std::vector<double> values_;
    std::vector<Index> gathered_, stack_, path_, freeNodes_, freeBuckets_;
};

// More objectives: the members of each level in a k-d tree; a row's level
// by binary search over the levels (a row dominated by a member of level
// k + 1 is dominated by a member of level k too).
template <class Index>
class KdSweep {
public:
    KdSweep(const double* x, size_t m, size_t n) : kd_(x, m, n) {}

    size_t add(size_t i) {
        kd_.keys(i);
        size_t lo = 0, hi = roots_.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (kd_.dominated(roots_[mid], i))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == roots_.size()) roots_.push_back(kd_.level());
        kd_.insert(roots_[lo], i);
        return lo + 1;
    }

private:
    KdLevels<Index> kd_;
    std::vector<Index> roots_;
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
    if (m == 0) {
        std::fill(level, level + n, 1.0);
        perLevel.assign(1, n);
        return;
    }
    if (m == 1) return visitRows(x, n, m, level, perLevel, Chain());
    if (m == 2) return visitRows(x, n, m, level, perLevel, Least(x));
    if (m == 3) return visitRows(x, n, m, level, perLevel, Staircases(x));
    // Row, node and bucket numbers in 32 bits where they fit (a level has a
    // non-empty leaf per bucket and fewer inner nodes than leaves, so every
    // number stays below four times the rows).
    if (n < (size_t{1} << 30)) return visitRows(x, n, m, level, perLevel, KdSweep<uint32_t>(x, m, n));
    visitRows(x, n, m, level, perLevel, KdSweep<size_t>(x, m, n));
}

}  // namespace vemdar::sorting
