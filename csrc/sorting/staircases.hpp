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
// Every level's entry, in one flat array, holds the two ends of its
// staircase: the first step (the least second value) and the last (the
// least third value), one step twice over where there is one.  A row that
// one of them dominates is dominated by the level, and a row below the
// first in its second value or below the last in its third is not: the
// ends decide most tests alike for every level, and only a row between
// them asks whether the level has more steps, so that a search whose
// levels mix staircases of two steps and of more seldom branches on which
// kind it meets (a branch that levels of a few members each would make a
// coin toss).  A staircase of one or two steps is its ends alone:
// rows each of which dominates the next, a level each, and levels of two
// members allocate nothing of their own.  A staircase of three steps or
// more also keeps all its steps as a list of short sorted blocks, which
// decides the rows between its ends: the test finds a step by binary search
// over the blocks' first steps (kept side by side) and then within one
// block, both without a branch on the comparisons.  A new step takes the
// place of the run of steps it dominates, which starts where it goes: the
// steps after the run within its block move; a run that goes on past the
// block's end also takes out whole blocks and the head of the next one,
// whose other steps move too, so that a new step moves the steps of at most
// two blocks.  A block that fills up is split in two.  A staircase that
// loses steps down to two goes back to its ends, its blocks released for
// another level's.
//
// The class is in an unnamed namespace: levels.cpp alone includes this
// header, and nothing else may use it.  With that internal linkage GCC
// inlines a function called from one place (insertStep) into the visit of
// the rows, up to its limits on such inlining; in a named namespace
// insertStep stays a call, which on this code costs no measurable time
// (CONTRIBUTING.md, "Growth and linkage").
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "sorting/bisect.hpp"
#include "sorting/growth.hpp"

namespace vemdar::sorting {
namespace {

class Staircases {
public:
    // x: the n x 3 row-major matrix whose rows are sorted.
    Staircases(const double* x, size_t n) : x_(x), n_(n) {}

    // The row a search is for: its last two values.
    struct Query {
        double y, z;
    };
    Query query(size_t i) const { return {x_[3 * i + 1], x_[3 * i + 2]}; }

    size_t count() const { return ends_.size(); }

    // Whether a member of level L (from 0) dominates the row.
    bool dominated(size_t L, const Query& q) const {
        const Ends& lv = ends_[L];
        // Every step's y is at least the first's and its z at least the
        // last's: a row below either is not dominated.
        if (!((lv.first.y <= q.y) & (lv.last.z <= q.z))) return false;
        // Otherwise one of the ends dominates the row where its other value
        // is not above the row's ...
        if ((lv.first.z <= q.z) | (lv.last.y <= q.y)) return true;
        // ... or a step between them, read only now.
        return steps_[L] != kNoSteps && stepsDominate(stairs_[steps_[L]], q);
    }

    // The row, which no member of level L dominates, joins it.
    void insert(size_t L, const Query& q) {
        Ends& lv = ends_[L];
        if (steps_[L] == kNoSteps) return joinEnds(lv, q, steps_[L]);
        Stair& s = stairs_[steps_[L]];
        insertStep(s, q.y, q.z);
        // The row is the first step where its y is not above the first's
        // (it dominates that step, or comes before it), and likewise the
        // last where its z is not above the last's.
        if (q.y <= lv.first.y) lv.first = q;
        if (q.z <= lv.last.z) lv.last = q;
        if (atMostTwo(s)) {
            // Down to its ends.
            s.blocks.clear();
            s.fence.clear();
            freeStairs_.push_back(steps_[L]);
            steps_[L] = kNoSteps;
        }
    }

    // The row opens a new level after the last.
    void open(const Query& q) {
        detail::roomForOne(ends_, n_);  // at most one level per row
        detail::roomForOne(steps_, n_);
        ends_.push_back({q, q});
        steps_.push_back(kNoSteps);
    }

private:
    using Step = Query;               // a member's last two values
    using Block = std::vector<Step>;  // never empty
    // A staircase of blocks, and where there are two blocks or more, the
    // first y of each block side by side (the fence), so that the search
    // for a block reads one array of numbers.  The first block's entry is
    // the search's floor, -inf, which it never reads: the first block is
    // where a y below every other block's goes.
    struct Stair {
        std::vector<double> fence;  // empty for one block
        std::vector<Block> blocks;
    };
    static constexpr size_t kBlock = 64;  // a block this long is split
    static constexpr size_t kNoSteps = std::numeric_limits<size_t>::max();

    // The ends of a level's staircase: the same step twice for one step.
    struct Ends {
        Step first, last;
    };

    // Whether t is not above q in either value.
    static bool below(const Step& t, const Step& q) { return (t.y <= q.y) & (t.z <= q.z); }

    // Whether a step of s dominates the row, whose y is not below s's
    // first step's: the last step whose y is not above the row's, found
    // without a branch on the comparisons, so that a search through a level
    // of many steps costs no mispredictions.  It is in the block that
    // blockOf picks, whose first step, not above the row's y, is the
    // search's floor.
    static bool stepsDominate(const Stair& s, const Query& q) {
        const Block& b = s.blocks[blockOf(s, q.y)];
        return detail::lastNotAbove(b.data(), b.size(), q.y, [](const Step& t) { return t.y; })->z <= q.z;
    }

    // Whether s is down to one or two steps (blocks are never empty).
    static bool atMostTwo(const Stair& s) {
        const std::vector<Block>& b = s.blocks;
        return b.size() == 1 ? b.front().size() <= 2 : b.size() == 2 && b.front().size() + b.back().size() == 2;
    }

    // The block of s holding the last step whose y is not above `y`: the
    // last block whose first y is not above it, the first block where `y`
    // is below every step.
    static size_t blockOf(const Stair& s, double y) {
        if (s.fence.empty()) return 0;
        const double* fence = s.fence.data();
        return static_cast<size_t>(detail::lastNotAbove(fence, s.fence.size(), y, [](double v) { return v; }) - fence);
    }

    void joinEnds(Ends& lv, const Step& row, size_t& steps);
    static void insertStep(Stair& stair, double y, double z);

    const double* x_;
    size_t n_;
    // Every level's ends, and apart from them (a test reads one 32-byte
    // entry, two to a cache line, and the second array only between the
    // ends), the number of its staircase of blocks in stairs_ where it has
    // three steps or more, else kNoSteps.
    std::vector<Ends> ends_;
    std::vector<size_t> steps_;
    std::vector<Stair> stairs_;       // the staircases of three steps or more
    std::vector<size_t> freeStairs_;  // released ones, empty, to reuse
};

// The row joins a level of one or two steps (its ends lv), none of which
// dominates it: it takes the place of the steps it dominates, or becomes a
// step between, before or after them (its y differs from theirs: an equal
// one would leave one of the two dominating the other); a third step makes
// the level a staircase of blocks, whose number goes to `steps`.
inline void Staircases::joinEnds(Ends& lv, const Step& row, size_t& steps) {
    Step kept[3];
    size_t k = 0;
    const bool one = lv.first.y == lv.last.y;
    if (!below(row, lv.first)) kept[k++] = lv.first;
    if (!one && !below(row, lv.last)) kept[k++] = lv.last;
    // Where the row goes among the k steps left, in ascending y.
    size_t at = k;
    while (at > 0 && row.y < kept[at - 1].y) {
        kept[at] = kept[at - 1];
        --at;
    }
    kept[at] = row;
    ++k;
    lv.first = kept[0];
    lv.last = kept[k - 1];
    if (k < 3) return;
    if (!freeStairs_.empty()) {
        steps = freeStairs_.back();
        freeStairs_.pop_back();
    } else {
        steps = stairs_.size();
        stairs_.emplace_back();
    }
    stairs_[steps].blocks.emplace_back(kept, kept + 3);
}

// (y, z), which no step of `stair` dominates, joins it; the steps it dominates (y
// and z not below its own: a run from its place on, as z descends) leave.
inline void Staircases::insertStep(Stair& stair, double y, double z) {
    std::vector<Block>& s = stair.blocks;
    std::vector<double>& fence = stair.fence;
    const size_t b = blockOf(stair, y);  // 0 where y is below the first step
    Block& blk = s[b];
    // The first step of the block whose y is not below the row's.  Where
    // that is the first step of a block after the first, its y equals the
    // row's (the block's first y is not above the row's), so the step the
    // row replaces leaves the fence as it is (the first block's entry is
    // the floor).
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
            fence[c] = next.front().y;  // the block's first y has risen
        }
        if (c > b + 1) {
            s.erase(s.begin() + static_cast<std::ptrdiff_t>(b + 1), s.begin() + static_cast<std::ptrdiff_t>(c));
            fence.erase(fence.begin() + static_cast<std::ptrdiff_t>(b + 1),
                        fence.begin() + static_cast<std::ptrdiff_t>(c));
            if (s.size() == 1) fence.clear();
        }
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
        if (fence.empty()) fence.push_back(-std::numeric_limits<double>::infinity());
        fence.insert(fence.begin() + static_cast<std::ptrdiff_t>(b + 1), upper.front().y);
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(upper));
    }
}

}  // namespace
}  // namespace vemdar::sorting
