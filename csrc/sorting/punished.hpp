// The non-dominated levels of a matrix punished for its constraint
// violations (obj::modifyObjV), without forming the punished matrix: the
// sorts' path for CV without maxormins.
//
// Every routine works on raw row-major float64 buffers with size_t sizes
// and raises nothing but std::bad_alloc from its vectors.
#pragma once

#include <cstddef>
#include <vector>

namespace vemdar::sorting {

// What the punishment of x (n x m) for the violations cv (n x ncv, row-major)
// asks of a NaN-free sort: nothing (no row's violation is above 0, or x has
// no column: the punished matrix is x), a sort that ranks the punished rows
// itself (punishedLevels), or a punished copy of x to sort (x holds NaN, or
// a punished value would be NaN: a column maximum of -inf plus an infinite
// violation).
enum class Punishment { none, sort, copy };
Punishment punishment(const double* x, size_t n, size_t m, const double* cv, size_t ncv);

// rowLevels of the matrix that obj::modifyObjV makes of x for the
// violations cv, without making it (Punishment::sort).  A row whose
// violation v is above 0 becomes maxima + v, maxima x's column maxima: it
// is above or equal to every feasible row (those it leaves as they are) in
// every column, and equal to one only where both are the maxima, which
// leaves that feasible row alone on the last feasible level.  The feasible
// rows' levels are those among themselves; the punished rows follow in
// ascending v, a level for each distinct punished row, the first sharing
// the last feasible level where it equals a feasible row.
void punishedLevels(const double* x, size_t n, size_t m, const double* cv, size_t ncv, double* level,
                    std::vector<size_t>& perLevel);

}  // namespace vemdar::sorting
