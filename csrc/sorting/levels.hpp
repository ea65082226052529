// The numeric side of the non-dominated sorts: grouping of equal rows in
// lexicographic order and the non-dominated levels of NaN-free rows by
// sort-based sweeps.
//
// Every routine works on raw row-major float64 buffers with size_t sizes
// and raises nothing but std::bad_alloc from its vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vemdar::sorting {

// Whether any of the n values is NaN.
bool hasNaN(const double* x, size_t n);

// An unsigned integer that orders like NumPy sorts doubles: -0.0 and 0.0
// alike, every NaN after every number and all NaN alike.
uint64_t orderBits(double v);

// A sort key: `bits` from orderBits, `row` what it belongs to.
struct Key {
    uint64_t bits;
    size_t row;
};

// Sorts keys given in ascending `row` order by `bits`; keys with equal bits
// stay in ascending row order (a stable sort).
void sortKeys(std::vector<Key>& keys);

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

// The non-dominated level (from 1) of each of u pairwise distinct NaN-free
// rows of m values given in ascending lexicographic order; returns the
// number of levels.  Row i is dominated by row j when j's values are all
// less than or equal to i's; such a j stands before i, so the levels come
// from one sweep: two objectives by the least second value of each level,
// three by the staircase of each level's last two values, more by a k-d
// tree of each level, a row's level found by binary search over the levels.
size_t paretoLevels(const double* rows, size_t u, size_t m, size_t* level);

}  // namespace vemdar::sorting
