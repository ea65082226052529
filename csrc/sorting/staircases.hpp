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
// A staircase of one or two steps (one member, two, or one whose pair is
// below every other member's) sits in the level's own entry of a flat
// array beside every level's: rows each of which dominates the next, a
// level each, and levels of two members allocate nothing of their own.  A
// staircase of three steps or more, in the same entry instead, is a list of
// short sorted blocks: a step is found by binary search over the blocks'
// first steps and then within one block, and inserting or erasing moves at
// most one block's steps (a block that fills up is split in two).
//
// The class is in an unnamed namespace, and levels.cpp alone includes this
// header: with internal linkage GCC inlines a function called from one
// place whatever its size (insertStep) into the visit of the rows, as it does
// not for an inline function of a named namespace, which other files could
// share (there insertStep stayed a call, and the sort of one level of
// 1 000 rows ran 5% more instructions).
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <variant>
#include <vector>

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

    size_t count() const { return levels_.size(); }

    // Whether a member of level L (from 0) dominates the row.
    bool dominated(size_t L, const Query& q) const {
        const Level& lv = levels_[L];
        if (const Few* f = std::get_if<Few>(&lv)) return below(f->first, q) || below(f->second, q);
        const Stair& s = *std::get_if<Stair>(&lv);
        if (q.y < s.front().front().y) return false;
        const Block& b = s[blockOf(s, q.y)];
        if (b.back().y <= q.y) return b.back().z <= q.z;
        auto after = std::upper_bound(b.begin(), b.end(), q.y, [](double v, const Step& t) { return v < t.y; });
        return std::prev(after)->z <= q.z;
    }

    // The row, which no member of level L dominates, joins it.
    void insert(size_t L, const Query& q) {
        Level& lv = levels_[L];
        if (Few* f = std::get_if<Few>(&lv)) return insertFew(lv, *f, q);
        insertStep(*std::get_if<Stair>(&lv), q.y, q.z);
    }

    // The row opens a new level after the last.
    void open(const Query& q) {
        detail::roomForOne(levels_, n_);  // at most one level per row
        levels_.emplace_back(std::in_place_type<Few>, Few{q, kNoStep});
    }

private:
    using Step = Query;               // a member's last two values
    using Block = std::vector<Step>;  // never empty
    using Stair = std::vector<Block>;
    static constexpr size_t kBlock = 64;  // a block this long is split

    // A staircase of one or two steps, in ascending y; the second of one
    // step is kNoStep.
    struct Few {
        Step first, second;
    };
    // No step: NaN, which the sorted rows never hold, is below nothing.
    static constexpr Step kNoStep{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    static bool isNoStep(const Step& t) { return t.y != t.y; }
    using Level = std::variant<Few, Stair>;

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

    static void insertFew(Level& lv, Few& f, const Step& row);
    static void insertStep(Stair& s, double y, double z);

    const double* x_;
    size_t n_;
    std::vector<Level> levels_;
};

// The row joins the level lv of one or two steps f, none of which
// dominates it: it takes the place of the steps it dominates, or becomes a
// step between, before or after them (its y differs from theirs: an equal
// one would leave one of the two dominating the other); a third step turns
// the level into a staircase of blocks.
inline void Staircases::insertFew(Level& lv, Few& f, const Step& row) {
    const bool overFirst = below(row, f.first), overSecond = below(row, f.second);
    if (overFirst) {
        // Where it dominates the second step too, the level is left one step.
        f.first = row;
        if (overSecond) f.second = kNoStep;
        return;
    }
    if (overSecond) {
        f.second = row;
        return;
    }
    if (isNoStep(f.second)) {
        if (row.y < f.first.y) {
            f.second = f.first;
            f.first = row;
        } else {
            f.second = row;
        }
        return;
    }
    Block steps = row.y < f.first.y    ? Block{row, f.first, f.second}
                  : row.y < f.second.y ? Block{f.first, row, f.second}
                                       : Block{f.first, f.second, row};
    lv.emplace<Stair>().push_back(std::move(steps));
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
