// The numeric side of the non-dominated sorts: the non-dominated levels of
// NaN-free rows by one sort-based sweep.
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

// The non-dominated level (from 1) of every row of a NaN-free row-major
// n x m matrix x, written to level[i] as a double; perLevel[L - 1] becomes
// the number of rows on level L.  Row i is dominated by row j when j's
// values are all less than or equal to i's and the rows differ; equal rows
// share a level (with m = 0 every row equals every other).
//
// The rows are visited once, in ascending lexicographic order (first
// column, ties by the second, and so on; -0.0 equals 0.0), which is the
// order of numpy.unique along axis 0: a row can only be dominated by rows
// before it, so each distinct row's level follows from the levels built so
// far.  Two objectives keep the least second value of each level
// (sorting/least.hpp), three the staircase of each level's last two values
// (sorting/staircases.hpp), more the row numbers of each level's few
// members or a k-d tree of its many (sorting/kdlevels.hpp), a row's level
// found by binary search over the levels.  Besides `level` and the
// per-level structures the visit holds 8 bytes per row and a bucket-sized
// scratch (common/keysort.hpp).
void rowLevels(const double* x, size_t n, size_t m, double* level, std::vector<size_t>& perLevel);

// Whether row i is marked in `marked`: bit i % 64 of marked[i / 64].
inline bool isMarked(const uint64_t* marked, size_t i) { return ((marked[i / 64] >> (i % 64)) & 1) != 0; }

// rowLevels of the unmarked rows of x (isMarked), as for a matrix of those
// rows alone; the marked rows' entries of `level` are not written.
void unmarkedRowLevels(const double* x, size_t n, size_t m, const uint64_t* marked, double* level,
                       std::vector<size_t>& perLevel);

}  // namespace vemdar::sorting
