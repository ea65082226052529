// The numeric side of the non-dominated sorts: grouping of equal rows in
// lexicographic order, the level tree of the tree-based sort, and the
// non-dominated levels of NaN-free rows by sort-based sweeps.
//
// Every routine works on raw row-major float64 buffers with size_t sizes
// and raises nothing but std::bad_alloc from its vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vemdar::sorting {

// "No row", "no slot": the end marker of the tree links.
inline constexpr size_t kNone = SIZE_MAX;

// Whether any of the n values is NaN.
bool hasNaN(const double* x, size_t n);

// The distinct rows of a NaN-free row-major n x m matrix, in ascending
// lexicographic order (first column, ties by the second, and so on).  Rows
// are equal when every pair of entries compares equal (so -0.0 equals 0.0);
// the order and the grouping are then those of numpy.unique along axis 0.
// With m = 0 every row equals every other.
struct Groups {
    std::vector<double> rows;    // u x m: one representative of each group
    std::vector<size_t> counts;  // u: rows in each group
    std::vector<size_t> of;      // n: the group of every row
    size_t u = 0;
};
void groupRows(const double* x, size_t n, size_t m, Groups& g);

// The trees of the tree-based sort over u rows of m >= 1 values: one tree
// per level, each node a row; node a keeps m - 1 child slots, numbered like
// the positions of its objective order (row a of `order`: the objectives 1
// to m - 1 from a's largest value to its smallest).  A child sits in slot k
// of its parent when position k is the first at which the child's value is
// smaller than the parent's (or does not compare with it).  Objective 0 is
// never compared: every member of a tree must stand before any row searched
// in it in ascending lexicographic order.
class LevelTree {
public:
    LevelTree(const double* rows, const int32_t* order, size_t u, size_t m);

    // Whether a member of the tree rooted at `root` dominates row p: p's
    // value is greater than or equal to the member's in every objective 1 to
    // m - 1.  The search goes depth first in ascending slot order and skips,
    // below every visited node, the slots after the first position at which
    // p is smaller; it records that position for the insertion.
    bool dominated(size_t p, size_t root);

    // Links p into the tree rooted at `root`; the last search of that tree
    // must have been for p and have found no dominating member.
    void insert(size_t p, size_t root);

private:
    size_t& child(size_t q, size_t slot) { return child_[q * slots_ + slot]; }

    const double* rows_;
    const int32_t* order_;
    size_t m_, slots_;
    std::vector<size_t> child_, first_, next_, parent_, prune_;
};

// The non-dominated level (from 1) of each of u pairwise distinct NaN-free
// rows of m values given in ascending lexicographic order; returns the
// number of levels.  Row i is dominated by row j when j's values are all
// less than or equal to i's; such a j stands before i, so the levels come
// from one sweep: two objectives by the least second value of each level,
// three by the staircase of each level's last two values, more by a k-d
// tree of each level, a row's level found by binary search over the levels.
size_t paretoLevels(const double* rows, size_t u, size_t m, size_t* level);

}  // namespace vemdar::sorting
