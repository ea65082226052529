// The levels of rows of three objectives, as staircases: the structure the
// level search of rowLevels (sorting/levels.cpp) runs over when m is 3.
//
// The rows arrive distinct and in ascending lexicographic order, so a row
// can only be dominated by a row before it, and a member of a level
// dominates it when the member's last two values are not above its own.
// Each level therefore keeps the staircase of its members' (second, third)
// values: the pairs that no other member's pair is below in both, in
// ascending second and descending third value.  The row is dominated by
// the level when the step with the largest second value not above the
// row's has a third value not above the row's.
//
// A staircase is a list of short sorted blocks: a step is found by binary
// search over the blocks' first steps and then within one block, and
// inserting or erasing moves at most one block's steps (a block that fills
// up is split in two).  A level of one step (one member, or one member
// dominating every other) has an empty list and its step in a flat array
// beside every level's: rows each of which dominates the next, a level
// each, cost a few bytes a level and no allocation.
//
// The class is in an unnamed namespace: levels.cpp alone includes this
// header, and its hot paths are inlined into its visit of the rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "sorting/levels.hpp"

namespace vemdar::sorting {
namespace {

class Staircases {
public:
    // x: the n x 3 row-major matrix whose rows are sorted.
    Staircases(const double* x, size_t n);

    // The row a search is for: its last two values.
    struct Query {
        double y, z;
    };
    Query query(size_t i) const { return {x_[3 * i + 1], x_[3 * i + 2]}; }

    size_t count() const { return stairs_.size(); }

    // Whether a member of level L (from 0) dominates the row.
    bool dominated(size_t L, const Query& q) const {
        const Stair& s = stairs_[L];
        if (s.empty()) return lone_[L].y <= q.y && lone_[L].z <= q.z;
        if (q.y < s.front().front().y) return false;
        const Block& b = s[blockOf(s, q.y)];
        if (b.back().y <= q.y) return b.back().z <= q.z;
        auto after = std::upper_bound(b.begin(), b.end(), q.y, [](double v, const Step& t) { return v < t.y; });
        return std::prev(after)->z <= q.z;
    }

    // The row, which no member of level L dominates, joins it.
    void insert(size_t L, const Query& q);

    // The row opens a new level after the last.
    void open(const Query& q);

private:
    struct Step {
        double y, z;
    };
    using Block = std::vector<Step>;  // never empty
    using Stair = std::vector<Block>;
    static constexpr size_t kBlock = 64;  // a block this long is split

    // The block of s holding the last step whose y is not above `y` (s's
    // first y is not above `y`).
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

    static void insertStep(Stair& s, double y, double z);

    const double* x_;
    size_t n_;
    std::vector<Stair> stairs_;  // every level's staircase, empty for one step
    std::vector<Step> lone_;     // the step of a level of one step
};

inline Staircases::Staircases(const double* x, size_t n) : x_(x), n_(n) {}

inline void Staircases::open(const Query& q) {
    // At most one level per row.
    roomForOne(stairs_, n_);
    roomForOne(lone_, n_);
    stairs_.emplace_back();
    lone_.push_back({q.y, q.z});
}

inline void Staircases::insert(size_t L, const Query& q) {
    Stair& s = stairs_[L];
    if (!s.empty()) return insertStep(s, q.y, q.z);
    // The row is not dominated by the lone step: it replaces the step it
    // dominates, or becomes a second step before or after it.
    Step& h = lone_[L];
    if (q.y <= h.y && q.z <= h.z) {
        h = {q.y, q.z};
        return;
    }
    const Step row{q.y, q.z};
    s.emplace_back(q.y < h.y ? Block{row, h} : Block{h, row});
}

// (y, z), which no step of s dominates, joins s; the steps it dominates (y
// and z not below its own: a run from its place on, as z descends) leave.
inline void Staircases::insertStep(Stair& s, double y, double z) {
    const size_t b = y < s.front().front().y ? 0 : blockOf(s, y);
    Block& blk = s[b];
    // The first step of the block whose y is not below the row's.
    const size_t p = blk.back().y < y
                         ? blk.size()
                         : static_cast<size_t>(std::lower_bound(blk.begin(), blk.end(), y,
                                                                [](const Step& t, double v) { return t.y < v; }) -
                                               blk.begin());
    size_t e = p;
    while (e < blk.size() && blk[e].z >= z) ++e;
    if (e == blk.size()) {
        // The run may go on through later blocks: whole ones, then a head
        // of the next.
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

}  // namespace
}  // namespace vemdar::sorting
