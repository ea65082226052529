// The frame shared by the seeded creators of uniform populations (mixsow,
// intsow, realsow) and their one numeric routine, and the message texts that
// several field modules raise.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "common/crand.hpp"
#include "common/numeric.hpp"
#include "common/pyargs.hpp"

namespace vemdar::sow {

// ------------------------------------------------------------ numeric part

// Fills `out` (nind x lind, row-major) with lbs[j] + u * |ubs[j] - lbs[j]|,
// one rand() per gene, row by row.  Columns for which discrete(j) holds are
// widened first (on lbs/ubs, which the routine owns) and their genes rounded
// half away from zero.  Seeds once, or per row with seed + row.
template <class T, class IsDiscrete>
void uniformRows(T* out, size_t nind, size_t lind, double* lbs, double* ubs, IsDiscrete discrete, int32_t seed,
                 bool perRow) {
    std::vector<double> span(lind);
    for (size_t j = 0; j < lind; ++j) {
        if (discrete(j)) num::widen(lbs[j], ubs[j]);
        span[j] = std::fabs(ubs[j] - lbs[j]);
    }
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        T* row = out + i * lind;
        for (size_t j = 0; j < lind; ++j) {
            const double x = draws.uniform(lbs[j], span[j]);
            if constexpr (std::is_same_v<T, int32_t>) {
                row[j] = num::roundInt32(x);
            } else {
                row[j] = discrete(j) ? std::round(x) : x;
            }
        }
    });
}

// ------------------------------------------------------------- Python part

// Texts that several field modules raise word for word (each under its own
// module name): the creators, permsow and popsow.
namespace msg {
inline constexpr const char* kNind = "Nind must be an integer > 0. (种群规模Nind必须为一个大于0的整数。)";
inline constexpr const char* kFieldDR =
    "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须是3行的Numpy ndarray类型矩阵。)";
}  // namespace msg

// What the frame hands on once its checks have passed.
struct Call {
    bool parallel;
    py::object fieldDR;  // C-contiguous (a copy when the caller's was not)
    py::object lind;     // column count, as NumPy reports it
    size_t nlind;        // the same as size_t
    int32_t seed;
};

// Checks Parallel (kParallelMessage), the shape of FieldDR, Nind
// (msg::kNind) and the row count 3 (msg::kFieldDR) in that order, then draws
// the seed and makes FieldDR C-contiguous.
Call frame(py::handle Nind, py::handle FieldDR, py::handle Parallel, const Err& fail);

// The routine of a creator that reads only the bound rows lb and ub.
template <class T>
using BoundsRoutine = void (*)(T* chrom, size_t nind, size_t lind, double* lbs, double* ubs, int32_t seed,
                               bool perRow);

// A whole call of such a creator: frame, float64 copies of rows 0 and 1, a
// new (Nind, Lind) result of T filled by `routine`.
template <class T>
py::object boundsCreator(py::handle Nind, py::handle FieldDR, py::handle Parallel, const Err& fail,
                         BoundsRoutine<T> routine) {
    Call c = frame(Nind, FieldDR, Parallel, fail);
    auto lbs = rowCopy<double>(c.fieldDR, 0, c.nlind);
    auto ubs = rowCopy<double>(c.fieldDR, 1, c.nlind);
    py::array chrom = empty2<T>(Nind, c.lind);
    routine(out<T>(chrom), static_cast<size_t>(chrom.shape(0)), c.nlind, lbs.data, ubs.data, c.seed, c.parallel);
    return chrom;
}

}  // namespace vemdar::sow
