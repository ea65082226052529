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
// A level's first step sits in a flat array beside every level's, with a
// number that says where the rest is: nothing more (a staircase of one
// step: one member, or one whose pair is below every other member's), a
// second step in a flat array of its own, or a staircase of three steps or
// more.  Rows each of which dominates the next, a level each, and levels
// of two members cost a few bytes a level and no allocation of their own.
//
// A staircase of three steps or more is a list of short sorted blocks: a
// step is found by binary search over the blocks' first steps and then
// within one block, and inserting or erasing moves at most one block's
// steps (a block that fills up is split in two).
//
// Index: the type of the numbers of second steps and staircases.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <vector>

#include "sorting/growth.hpp"

namespace vemdar::sorting::detail {

template <class Index>
class Staircases {
public:
    // x: the n x 3 row-major matrix whose rows are sorted.
    Staircases(const double* x, size_t n) : x_(x), n_(n) {}

    // The row a search is for: its last two values.
    struct Query {
        double y, z;
    };
    Query query(size_t i) const { return {x_[3 * i + 1], x_[3 * i + 2]}; }

    size_t count() const { return first_.size(); }

    // Whether a member of level L (from 0) dominates the row.
    bool dominated(size_t L, const Query& q) const {
        const Index rest = rest_[L];
        if (rest == kAlone) return below(first_[L], q);
        if (isSecond(rest)) return below(first_[L], q) || below(seconds_[rest >> 1], q);
        const Stair& s = stairs_[rest >> 1];
        if (q.y < s.front().front().y) return false;
        const Block& b = s[blockOf(s, q.y)];
        if (b.back().y <= q.y) return b.back().z <= q.z;
        auto after = std::upper_bound(b.begin(), b.end(), q.y, [](double v, const Step& t) { return v < t.y; });
        return std::prev(after)->z <= q.z;
    }

    // The row, which no member of level L dominates, joins it.
    void insert(size_t L, const Query& q);

    // The row opens a new level after the last.
    void open(const Query& q) {
        // At most one level per row.
        roomForOne(first_, n_);
        roomForOne(rest_, n_);
        first_.push_back({q.y, q.z});
        rest_.push_back(kAlone);
    }

private:
    using Step = Query;  // a member's last two values
    using Block = std::vector<Step>;  // never empty
    using Stair = std::vector<Block>;
    static constexpr size_t kBlock = 64;  // a block this long is split

    // What follows a level's first step: nothing (kAlone), second step k
    // (2k), or staircase k (2k + 1), which holds every step of the level.
    static constexpr Index kAlone = std::numeric_limits<Index>::max();
    static bool isSecond(Index rest) { return (rest & 1) == 0; }

    // Whether t is not above q in either value.
    static bool below(const Step& t, const Step& q) { return t.y <= q.y && t.z <= q.z; }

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

    void insertSecond(Index& rest, Step& first, const Step& row);
    static void insertStep(Stair& s, double y, double z);

    const double* x_;
    size_t n_;
    std::vector<Step> first_;    // every level's step of least y
    std::vector<Index> rest_;    // every level's rest: kAlone, 2k or 2k + 1
    std::vector<Step> seconds_;  // the second step of a level of two
    std::vector<Index> freeSeconds_;
    std::vector<Stair> stairs_;  // every step of a level of three or more
};

template <class Index>
void Staircases<Index>::insert(size_t L, const Query& q) {
    Index& rest = rest_[L];
    if (rest != kAlone && !isSecond(rest)) return insertStep(stairs_[rest >> 1], q.y, q.z);
    Step& first = first_[L];
    if (rest != kAlone) return insertSecond(rest, first, q);
    // The row replaces the step it dominates, or becomes a second step
    // before or after it (their second values differ: equal ones would
    // leave one of the two dominating the other).
    if (below(q, first)) {
        first = q;
        return;
    }
    Index k;
    if (!takeFreed(freeSeconds_, k)) {
        k = static_cast<Index>(seconds_.size());
        roomForOne(seconds_, n_ / 2);  // a level of two steps has two members
        seconds_.emplace_back();
    }
    seconds_[k] = q.y < first.y ? first : q;
    if (q.y < first.y) first = q;
    rest = static_cast<Index>(2 * k);
}

// The row joins a level of two steps, first and second (rest), that
// neither dominates it.
template <class Index>
void Staircases<Index>::insertSecond(Index& rest, Step& first, const Step& row) {
    Step& second = seconds_[rest >> 1];
    const bool overFirst = below(row, first), overSecond = below(row, second);
    if (overFirst && overSecond) {
        first = row;
        freeSeconds_.push_back(rest >> 1);
        rest = kAlone;
        return;
    }
    // A row that dominates one of the two steps takes its place, in order:
    // its second value lies on the same side of the other step's.
    if (overFirst) {
        first = row;
        return;
    }
    if (overSecond) {
        second = row;
        return;
    }
    Block steps = row.y < first.y    ? Block{row, first, second}
                  : row.y < second.y ? Block{first, row, second}
                                     : Block{first, second, row};
    freeSeconds_.push_back(rest >> 1);
    stairs_.emplace_back();
    stairs_.back().push_back(std::move(steps));
    rest = static_cast<Index>(2 * (stairs_.size() - 1) + 1);
}

// (y, z), which no step of s dominates, joins s; the steps it dominates (y
// and z not below its own: a run from its place on, as z descends) leave.
template <class Index>
void Staircases<Index>::insertStep(Stair& s, double y, double z) {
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

}  // namespace vemdar::sorting::detail
