// The levels of rows of two objectives, as each level's least second
// value: the structure the sweep of rowLevels (sorting/levels.cpp) runs
// over when m is 2.
//
// The rows arrive distinct and in ascending lexicographic order, so a row
// can only be dominated by a row before it, and a member of a level
// dominates it exactly when the member's second value is not above the
// row's, i.e. when the level's least second value is not above it.  Those
// least values do not decrease from level to level, so the row's level is
// the first whose least value exceeds the row's, and the row becomes that
// level's least value.
//
// The search is branch-free (a conditional move per halving), so that its
// time does not hang on how well the processor predicts where each row
// falls, which it does only for an input it has seen many times over.  To
// keep rows from waiting on each other, each row's search runs over the
// least values as they stood before the row just before it, whose own
// change (at_: was -> value_) is then applied to the result, with a select,
// and stored.
//
// The class is in an unnamed namespace, as the staircases are
// (sorting/staircases.hpp says why).
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "sorting/bisect.hpp"

namespace vemdar::sorting {
namespace {

class Least {
public:
    // x: the n x 2 row-major matrix whose rows are sorted.
    explicit Least(const double* x) : x_(x), least_{-std::numeric_limits<double>::infinity(), 0.0} {}

    // The level (from 1) of row i, which joins it.
    size_t add(size_t i) {
        const double y = x_[2 * i + 1];
        const size_t levels = least_.size() - 2;  // after the floor, before the spare entry
        // k: the number of levels whose least value is not above y.  A row
        // that the last level dominates (every row, where each dominates
        // the next) needs no search.
        const double* least = least_.data();
        size_t k = least[levels] <= y
                       ? levels
                       : static_cast<size_t>(detail::lastNotAbove(least, levels + 1, y, [](double t) { return t; }) -
                                             least);
        if (waiting_) {
            // The waiting row lowered least_[at_] from `was` to value_ (or
            // opened that level), which puts one more value not above y
            // there exactly when value_ is not above y and `was` was above
            // it (or the level is new).
            const double was = least_[at_];
            const bool opened = at_ == levels + 1;
            k += static_cast<size_t>((value_ <= y) & (opened | (y < was)));
            least_[at_] = value_;
            if (opened) least_.push_back(0.0);
        }
        at_ = k + 1;
        value_ = y;
        waiting_ = true;
        return k + 1;
    }

private:
    const double* x_;
    // least_[L]: level L's least second value, for L from 1; least_[0] is
    // -inf, the search's floor, below every row (so that with no level yet
    // the test of the last level gives no level); then one spare entry.
    std::vector<double> least_;
    size_t at_ = 0;       // the waiting row's level (its entry in least_)
    double value_ = 0.0;  // and its second value
    bool waiting_ = false;
};

}  // namespace
}  // namespace vemdar::sorting
