// The levels of rows of four or more objectives, as k-d trees: the
// structure the level search of rowLevels (sorting/levels.cpp) runs over
// when m is above 3.
//
// The rows arrive distinct and in ascending lexicographic order, so a row
// can only be dominated by a row before it, and a member of a level
// dominates it when the member's values in the objectives 1 to m - 1 (d of
// them) are all at most its own.
//
// A level of up to kFew members keeps just their row numbers (a level of
// one, the row number alone), and a test against it reads their rows: rows
// each of which dominates the next, one level each, cost a few bytes a
// level.  A larger level is a k-d tree over those d
// objectives: a leaf holds fewer than kBucket members (row numbers, with a
// 16-bit key of each of their d values laid out objective by objective, so
// that one pass of vector comparisons per objective rules out almost every
// member that does not dominate without reading its row), an inner node
// splits its members by one objective at a value (below it to the left),
// and every node keeps the least value of each objective over its members.
// A search for a member that dominates the row skips every node whose least
// value in some objective exceeds the row's, and the right side of a split
// whose value exceeds the row's.  A subtree one of whose sides holds more
// than three quarters of its members is rebuilt (rows that arrive in a
// correlated order would otherwise grow a path).
//
// The keys: a value's key is that of its distance from its objective's
// origin (a low value of the column, lowValues), the high half of the bits
// of the nearest float ordered as the values are.  They never decrease as
// the value grows, so a member whose key in some objective exceeds the
// row's is greater there.  Like a float's own steps near 0, the keys'
// steps are finest near the origin and grow in proportion to the distance
// from it, wherever the values sit and however narrow their range: values
// in [1000, 1001), which would all share one key, spread over the keys as
// values in [0, 1) do once measured from a value near 1000.  The low
// origin gives the finest steps to the low values, where a member that
// does not dominate the row is most often told apart from one that does.
//
// The classes are in an unnamed namespace, as the staircases are
// (sorting/staircases.hpp says why).
//
// Index: the type of row, node and bucket numbers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "common/lanes.hpp"
#include "sorting/growth.hpp"

namespace vemdar::sorting {
namespace {

// Low values of the objectives 1 to m - 1 of x (n x m): for each, the
// second least finite value among the rows at a stride of n / 64 (64 to 127
// rows spread over x, or all of them when there are fewer), the least where
// only one is finite, -0.0 where none is.  Never infinite, so that a
// value's distance from it is never NaN, and never +0.0 (-0.0 instead), so
// that the distance is never -0.0; a single far outlier among those rows
// does not set it.
inline void lowValues(const double* x, size_t n, size_t m, double* low) {
    const size_t d = m - 1;
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> second(d, inf);
    std::fill(low, low + d, inf);
    const size_t step = std::max<size_t>(n / 64, 1);
    for (size_t i = 0; i < n; i += step) {
        const double* row = x + i * m + 1;
        for (size_t k = 0; k < d; ++k) {
            const double v = row[k];
            if (!(v < second[k]) || v == -inf) continue;  // +inf is never below
            if (v < low[k]) {
                second[k] = low[k];
                low[k] = v;
            } else {
                second[k] = v;
            }
        }
    }
    for (size_t k = 0; k < d; ++k) {
        low[k] = second[k] != inf ? second[k] : low[k] != inf ? low[k] : 0.0;
        if (low[k] == 0.0) low[k] = -0.0;  // v - (-0.0) is v + 0.0: 0.0 for both zeros
    }
}

// The last number of a free list, taken off it into `i`; false where the
// list is empty.
template <class Index>
bool takeFreed(std::vector<Index>& freed, Index& i) {
    if (freed.empty()) return false;
    i = freed.back();
    freed.pop_back();
    return true;
}

// The leaves' storage of KdLevels: buckets of `slots` members each, a
// bucket the members' keys (`vectors` per objective, for d objectives) and
// row numbers.  Buckets are cut from chunks that double in size up to
// kChunk buckets, so a small sort allocates little and a large one seldom;
// a released bucket is reused before a new one is cut.
template <class Index>
class BucketStore {
public:
    struct Bucket {
        Keys* keys;
        Index* rows;
    };

    BucketStore(size_t d, size_t slots, size_t vectors) : d_(d), slots_(slots), vectors_(vectors) {}

    const Bucket& operator[](Index b) const { return buckets_[b]; }

    // An empty bucket: every key `empty`.
    Index take(int16_t empty) {
        Index b;
        if (!takeFreed(freed_, b)) b = cut();
        std::fill(buckets_[b].keys, buckets_[b].keys + d_ * vectors_, Keys{} + empty);
        return b;
    }

    void release(Index b) { freed_.push_back(b); }

private:
    static constexpr size_t kChunk = 256;  // buckets

    Index cut() {
        if (chunkLeft_ == 0) {
            const size_t size = std::min(kChunk, size_t{1} << std::min<size_t>(keyChunks_.size(), 8));
            // Each chunk is owned before it is stored, and both lists have
            // room before either is stored, so that a failure to grow them
            // loses nothing and leaves them alike.
            std::unique_ptr<Keys[]> keys(new Keys[size * d_ * vectors_]);
            std::unique_ptr<Index[]> rows(new Index[size * slots_]);
            if (keyChunks_.size() == keyChunks_.capacity()) keyChunks_.reserve(2 * keyChunks_.size() + 1);
            if (rowChunks_.size() == rowChunks_.capacity()) rowChunks_.reserve(2 * rowChunks_.size() + 1);
            keyChunks_.push_back(std::move(keys));
            rowChunks_.push_back(std::move(rows));
            chunkLeft_ = size;
            chunkUsed_ = 0;
        }
        const Index b = static_cast<Index>(buckets_.size());
        buckets_.push_back({keyChunks_.back().get() + chunkUsed_ * d_ * vectors_,
                            rowChunks_.back().get() + chunkUsed_ * slots_});
        ++chunkUsed_;
        --chunkLeft_;
        return b;
    }

    size_t d_, slots_, vectors_;
    std::vector<Bucket> buckets_;  // into the chunks
    std::vector<std::unique_ptr<Keys[]>> keyChunks_;
    std::vector<std::unique_ptr<Index[]>> rowChunks_;
    size_t chunkUsed_ = 0, chunkLeft_ = 0;
    std::vector<Index> freed_;
};

template <class Index>
class KdLevels {
public:
    // x: the n x m row-major matrix whose rows are sorted (m >= 2).
    KdLevels(const double* x, size_t n, size_t m);

    // The row a search is for: its number, its values in the objectives 1
    // to m - 1, and their keys, each in every lane (once there is a tree to
    // search), held in the levels' one buffer of query keys until the next
    // query.
    struct Query {
        Index row;
        const double* values;
        const Keys* keys;
    };
    Query query(size_t i) {
        const double* v = values(i);
        if (!origin_.empty())
            for (size_t k = 0; k < d_; ++k) queryKeys_[k] = Keys{} + key(k, v[k]);
        return {static_cast<Index>(i), v, queryKeys_.data()};
    }

    size_t count() const { return levels_.size(); }

    // Whether a member of level L (from 0) dominates the row.
    [[gnu::always_inline]] bool dominated(size_t L, const Query& q) {
        const Level& lv = levels_[L];
        if (lv.size > kFew) return treeDominates(lv.at, q);
        const Index* rows = lv.size == 1 ? &lv.at : &few_[lv.at * kFew];
        for (size_t t = 0; t < lv.size; ++t)
            if (below(values(rows[t]), q.values)) return true;
        return false;
    }

    // The row, which no member of level L dominates, joins it.
    [[gnu::always_inline]] void insert(size_t L, const Query& q) {
        Level& lv = levels_[L];
        if (lv.size > kFew) {
            treeInsert(lv.at, q.row);
            ++lv.size;
            return;
        }
        joinFew(lv, q);
    }

    // The row opens a new level after the last.
    void open(const Query& q) {
        detail::roomForOne(levels_, n_);  // at most one level per row
        levels_.push_back({1, q.row});
    }

private:
    static constexpr size_t kFew = 16;     // members kept without a tree
    static constexpr size_t kBucket = 32;  // a leaf this full is split
    static constexpr size_t kLanes = sizeof(Keys) / sizeof(int16_t);
    static constexpr size_t kVectors = kBucket / kLanes;  // per objective
    static constexpr Index kNoNode = std::numeric_limits<Index>::max();
    // Above every key: the key of a leaf's empty slots.
    static constexpr int16_t kEmptyKey = INT16_MAX;

    // A level: one member (`at` its row), up to kFew (`at` their block in
    // few_), or more (`at` the root of their tree).
    struct Level {
        Index size;
        Index at;
    };
    struct Node {
        Index left = kNoNode, right = kNoNode;
        Index bucket = kNoNode;
        Index size = 0;  // members in the subtree (in the bucket, for a leaf)
        Index dim = 0;
        double split = 0.0;
    };
    using Bucket = typename BucketStore<Index>::Bucket;

    const double* values(size_t i) const { return x_ + i * m_ + 1; }

    // The key of value v of objective k: a 16-bit key of its distance from
    // the objective's origin that never decreases as v grows: the high half
    // of the bits of the nearest float (infinite beyond the float range),
    // ordered as the values are.  The distance is never NaN (the origin is
    // finite), nor -0.0 (the origin is never +0.0), which would key below
    // 0.0.  128 keys cover every binade; the infinities key below
    // kEmptyKey.
    [[gnu::always_inline]] int16_t key(size_t k, double v) const {
        const float f = static_cast<float>(v - origin_[k]);
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        b = (b >> 31) != 0 ? ~b : b | 0x80000000u;
        return static_cast<int16_t>(static_cast<uint16_t>((b >> 16) ^ 0x8000u));
    }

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
    // dominates the row of values q and keys qk: the keys leave the members
    // that may (a vector of keys per objective for every kLanes members),
    // whose rows then decide.
    template <size_t NV>
    [[gnu::always_inline]] bool leafDominates(const Bucket& b, const double* q, const Keys* qk) const {
        const Keys* key = b.keys;
        Keys mask[NV];
        for (size_t v = 0; v < NV; ++v) mask[v] = key[v] <= qk[0];
        for (size_t k = 1; k < d_; ++k) {
            if ((k & 1) == 0 && none<NV>(mask)) return false;
            key += kVectors;
            for (size_t v = 0; v < NV; ++v) mask[v] &= key[v] <= qk[k];
        }
        if (none<NV>(mask)) return false;
        for (size_t v = 0; v < NV; ++v)
            for (size_t l = 0; l < kLanes; ++l)
                if (mask[v][l] != 0 && below(values(b.rows[v * kLanes + l]), q)) return true;
        return false;
    }

    // The scan of a leaf of `size` members, over as few vectors as hold them.
    [[gnu::always_inline]] bool leafDominates(Index b, size_t size, const double* q, const Keys* qk) const {
        if (size <= kLanes) return leafDominates<1>(buckets_[b], q, qk);
        if (size <= 2 * kLanes) return leafDominates<2>(buckets_[b], q, qk);
        return leafDominates<kVectors>(buckets_[b], q, qk);
    }

    [[gnu::always_inline]] bool treeDominates(Index root, const Query& query) {
        const double* q = query.values;
        const Keys* qk = query.keys;
        stack_.clear();
        stack_.push_back(root);
        while (!stack_.empty()) {
            const Index n = stack_.back();
            stack_.pop_back();
            if (!below(&corner_[n * d_], q)) continue;
            const Node& nd = nodes_[n];
            if (nd.left == kNoNode) {
                if (nd.size > 0 && leafDominates(nd.bucket, nd.size, q, qk)) return true;
            } else if (q[nd.dim] < nd.split) {
                stack_.push_back(nd.left);
            } else {
                stack_.push_back(nd.right);
                stack_.push_back(nd.left);
            }
        }
        return false;
    }

    [[gnu::always_inline]] inline void treeInsert(Index root, Index i);
    [[gnu::always_inline]] inline void place(Index b, size_t s, Index i);
    void joinFew(Level& lv, const Query& q);
    Index newNode();
    // Node n empty, its corner at +inf: what build() fills.
    void clear(Index n) {
        nodes_[n] = Node();
        std::fill(&corner_[n * d_], &corner_[n * d_] + d_, std::numeric_limits<double>::infinity());
    }
    void rebuild(Index n);
    void build(Index n, Index* rows, size_t count);

    const double* x_;
    size_t n_, m_, d_;
    std::vector<double> origin_;  // d: the keys' origins, set with the first tree
    std::vector<Keys> queryKeys_;  // d
    std::vector<Level> levels_;
    std::vector<Index> few_;      // kFew per block
    std::vector<Index> freeFew_;  // blocks of few_ to reuse
    std::vector<Node> nodes_;
    std::vector<double> corner_;  // d per node
    std::vector<Index> freeNodes_;
    BucketStore<Index> buckets_;
    // Scratch of build, rebuild and the tree walks.
    std::vector<double> splitValues_;
    std::vector<Index> gathered_, stack_, path_;
};

template <class Index>
KdLevels<Index>::KdLevels(const double* x, size_t n, size_t m)
    : x_(x), n_(n), m_(m), d_(m - 1), queryKeys_(m - 1), buckets_(m - 1, kBucket, kVectors) {
    // Room for the nodes that levels usually need: set aside (and taken
    // from the system only when used), so that the node arrays seldom move.
    nodes_.reserve(n / 8 + 16);
    corner_.reserve((n / 8 + 16) * d_);
}

template <class Index>
void KdLevels<Index>::joinFew(Level& lv, const Query& q) {
    if (lv.size < kFew) {
        if (lv.size == 1) {
            // A second member: the two move into a block of their own.
            Index b;
            if (!takeFreed(freeFew_, b)) {
                b = static_cast<Index>(few_.size() / kFew);
                few_.resize(few_.size() + kFew);
            }
            few_[b * kFew] = lv.at;
            lv.at = b;
        }
        few_[lv.at * kFew + lv.size] = q.row;
        ++lv.size;
        return;
    }
    if (lv.size == kFew) {
        // One member more than the few: the level becomes a tree, the first
        // fixing the keys' origins.
        if (origin_.empty()) {
            origin_.resize(d_);
            lowValues(x_, n_, m_, origin_.data());
        }
        gathered_.assign(&few_[lv.at * kFew], &few_[lv.at * kFew] + kFew);
        gathered_.push_back(q.row);
        const Index root = newNode();
        build(root, gathered_.data(), gathered_.size());
        freeFew_.push_back(lv.at);
        lv.at = root;
        ++lv.size;
    }
}

// Row i joins the tree rooted at `root`.
template <class Index>
void KdLevels<Index>::treeInsert(Index root, Index i) {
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
    place(nodes_[n].bucket, nodes_[n].size - 1, i);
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

// Row i into slot s of bucket b.
template <class Index>
void KdLevels<Index>::place(Index b, size_t s, Index i) {
    buckets_[b].rows[s] = i;
    const double* q = values(i);
    Keys* k = buckets_[b].keys;
    for (size_t j = 0; j < d_; ++j) k[j * kVectors + s / kLanes][s % kLanes] = key(j, q[j]);
}

// A node for build() to fill: empty, its corner at +inf in every objective.
template <class Index>
Index KdLevels<Index>::newNode() {
    Index n;
    if (!takeFreed(freeNodes_, n)) {
        n = static_cast<Index>(nodes_.size());
        nodes_.emplace_back();
        corner_.resize(nodes_.size() * d_);
    }
    clear(n);
    return n;
}

// Gathers the members of subtree n, releases its nodes (n itself kept) and
// buckets, and builds it anew, balanced.
template <class Index>
void KdLevels<Index>::rebuild(Index n) {
    gathered_.clear();
    stack_.clear();
    stack_.push_back(n);
    while (!stack_.empty()) {
        const Index a = stack_.back();
        stack_.pop_back();
        const Node nd = nodes_[a];
        if (nd.left == kNoNode) {
            const Index* r = buckets_[nd.bucket].rows;
            gathered_.insert(gathered_.end(), r, r + nd.size);
            buckets_.release(nd.bucket);
        } else {
            stack_.push_back(nd.left);
            stack_.push_back(nd.right);
        }
        if (a != n) freeNodes_.push_back(a);
    }
    // build() fills a cleared node, as newNode() gives it.  The rebuilt node
    // would come out the same uncleared (it keeps its members, so its least
    // values, and with kBucket members or more it is never a leaf), but
    // build() asks the same of every node it fills.
    clear(n);
    build(n, gathered_.data(), gathered_.size());
}

// Subtree n, a cleared node, over `count` members (rows, reordered): a
// leaf below kBucket members, else a split at the median of the objective
// of widest spread (or just above its least value, so that both sides get
// members; members of one level never agree in every objective 1 to m - 1,
// so some objective has a spread).
template <class Index>
void KdLevels<Index>::build(Index n, Index* rows, size_t count) {
    nodes_[n].size = static_cast<Index>(count);
    double* c = &corner_[n * d_];
    for (size_t i = 0; i < count; ++i) {
        const double* q = values(rows[i]);
        for (size_t k = 0; k < d_; ++k) c[k] = std::min(c[k], q[k]);
    }
    if (count < kBucket) {
        const Index b = buckets_.take(kEmptyKey);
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
    splitValues_.resize(count);
    for (size_t i = 0; i < count; ++i) splitValues_[i] = values(rows[i])[dim];
    auto mid = splitValues_.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(splitValues_.begin(), mid, splitValues_.end());
    double at = *mid;
    const double least = *std::min_element(splitValues_.begin(), splitValues_.end());
    if (!(least < at)) {
        at = std::numeric_limits<double>::infinity();
        for (double v : splitValues_)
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
    const Index left = newNode(), right = newNode();
    build(left, rows, lo);
    build(right, rows + lo, count - lo);
    Node& nd = nodes_[n];
    nd.left = left;
    nd.right = right;
    nd.dim = static_cast<Index>(dim);
    nd.split = at;
}

}  // namespace
}  // namespace vemdar::sorting
