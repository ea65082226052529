// The frame shared by the real-integer mutation and repair operators
// (belljolt, breedjolt, flatjolt, curvejolt, edgemend, diffjolt): the column
// preparation of their routines, and the argument handling around OldChrom,
// FieldDR, FixType and the per-column parameter rows.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/crand.hpp"
#include "common/numeric.hpp"
#include "common/pyargs.hpp"
#include "mutation/fixtype.hpp"

namespace vemdar::mutation::real {

// ------------------------------------------------------------ numeric part

// A column whose (widened) range is at most this is degenerate: its genes
// take the lower bound, with no draw and no repair.  NaN is not degenerate.
inline bool isDegenerate(double range) { return range <= 1e-15; }

// Widens the discrete columns (varTypes 1) of lbs and ubs in place and
// returns the column ranges |ub - lb| of the widened bounds.
std::vector<double> widenedRanges(double* lbs, double* ubs, const int32_t* varTypes, size_t lind);

// A gene's final value: a discrete column rounds it half away from zero.
inline double finish(double v, int32_t varType) { return varType == 1 ? std::round(v) : v; }

// A gene's value x in column j after the FixType repair, rounded in a
// discrete column; a degenerate column gives its lb, with no repair and no
// draw.
inline double repaired(const double* range, const double* lbs, const double* ubs, const int32_t* varTypes, size_t j,
                       int32_t fixType, double x, crand::Stream& draws) {
    const double v = isDegenerate(range[j]) ? lbs[j] : fixValue(range, lbs, ubs, j, fixType, x, draws);
    return finish(v, varTypes[j]);
}

// The centre of a column's widened bounds.
inline double midpoint(double lb, double ub) { return (lb + ub) * 0.5; }

// The gene loop of the Gaussian and the uniform mutation, after widening the
// discrete columns of lbs and ubs.  Per non-degenerate gene: one unit draw
// for the mutation test; a mutating gene takes step(draws, j, x, c) around
// the centre c (the old value x or, with `middle`, the midpoint of the
// widened bounds); every such gene is then repaired by `fixType` and, in a
// discrete column, rounded.  A degenerate column takes lb and no draw.
// rowStart() runs before each row, once the row's seeding is done.
template <class RowStart, class Step>
void mutateGenes(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
                 double* newChrom, const double* pm, bool middle, int32_t fixType, int32_t seed, bool perRow,
                 RowStart&& rowStart, Step&& step) {
    const std::vector<double> range = widenedRanges(lbs, ubs, varTypes, lind);
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        rowStart();
        const double* row = chrom + i * lind;
        double* out = newChrom + i * lind;
        for (size_t j = 0; j < lind; ++j) {
            double v;
            if (isDegenerate(range[j])) {
                v = lbs[j];
            } else {
                const double x = row[j];
                v = x;
                if (pm[j] > draws.unit()) v = step(draws, j, x, middle ? midpoint(lbs[j], ubs[j]) : x);
                v = fixValue(range.data(), lbs, ubs, j, fixType, v, draws);
            }
            out[j] = finish(v, varTypes[j]);
        }
    });
}

// ------------------------------------------------------------- Python part

// Texts that several of the operators share word for word.
namespace msg {
inline constexpr const char* kEncoding = "Encoding must be RI. (染色体编码必须是实整数值编码。)";
inline constexpr const char* kFixType =
    "FixType must be an integer that is 1, 2, 3 or 4. (传入参数FixType必须是1,2,3或4。)";
inline constexpr const char* kFieldArray =
    "FieldDR must be an array. (区域描述器FieldDR必须是Numpy ndarray类型矩阵。)";
inline constexpr const char* kFieldRows = "FieldDR must be a matrix with 3 rows. (译码矩阵FieldDR必须有3行。)";
inline constexpr const char* kFieldColumns =
    "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群的列数。)";
inline constexpr const char* kFieldColumnsChrom =
    "FieldDR and OldChrom disagree. (译码矩阵FieldDR的列数必须等于旧种群染色体矩阵的列数。)";
}  // namespace msg

// The checks of a per-column parameter (Pm, MutShrink, DisI), in the
// order they run: a number out of range, an array that is not a vector,
// a vector of the wrong length, an element out of range, another type.
struct RowMessages {
    const char* number;
    const char* vector;
    const char* length;
    const char* elements;
    const char* type;
};

inline constexpr RowMessages kPmMessages{
    "Pm must be in [0, 1]. (变异概率Pm必须在[0, 1]之间。)",
    "Pm must be a vector if Pm is an Numpy ndarray. (当Pm是Numpy ndarray类型时，Pm必须是一个一维数组。)",
    "Pm must be a vector which length is equal the length of chromosome. "
    "(当Pm是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "Every element in Pm must be in [0, 1] if Pm is an array. (各变异概率Pm必须在[0, 1]之间。)",
    "The type of Pm must be int, float or Numpy ndarray. (变异概率Pm必须是float, int或者Numpy ndarray类型。)",
};

// Encoding must equal "RI".
void checkEncoding(py::handle Encoding, const Err& fail);

// FixType: None is 1; otherwise an int (bool included) from 1 to 4.
int32_t fixTypeArg(py::handle FixType, const Err& fail);

// 1 / lind as Python divides: ZeroDivisionError "float division" for 0.
double inverseLength(size_t lind);

// float(v): OverflowError for an int beyond float64, TypeError without a
// float conversion.
double asDouble(py::handle v);

struct Sizes {
    int32_t nind;
    int32_t lind;
};

// Entries 0 and 1 of OldChrom's shape as 32-bit ints: AttributeError
// without a shape, IndexError (the shape is never read past its end) with
// fewer than two entries, ValueError with more than two, OverflowError
// beyond 32 bits.
Sizes chromSizes(py::handle OldChrom);

// FieldDR's shape unpacked into two values (ValueError otherwise), then
// 3 rows (`rows`) and lind columns (`columns`).
void checkFieldShape(py::handle FieldDR, int32_t lind, const Err& fail, const char* rows, const char* columns);

// A new row of lind values of T, each `value`.
template <class T>
ReadBuf<T> filledRow(size_t lind, T value) {
    py::array_t<T> a(static_cast<py::ssize_t>(lind));
    std::fill_n(a.mutable_data(), lind, value);
    return {a, a.data(), lind};
}

// A per-column parameter as a row of lind float64 values: None gives
// `fallback`; a number must pass the range test and is repeated; an array
// must be a vector of lind entries, converted to float64, every element
// passing the range test; anything else raises `m.type`.  The range test
// is [0, 1] when `unit`, else >= 0; NaN passes both.  A C-contiguous
// float64 vector is used where it is.
ReadBuf<double> columnRow(py::handle v, size_t lind, double fallback, bool unit, const RowMessages& m,
                          const Err& fail);

// Pm: None gives 1/Lind (ZeroDivisionError "float division" for Lind 0).
ReadBuf<double> pmRow(py::handle Pm, size_t lind, const Err& fail);

// The forms of a spread argument (belljolt's Sigma3, flatjolt's Alpha).
enum class Spread { Flag, Number, Array };

struct SpreadMessages {
    const char* scalar;    // a number below 0
    const char* illegal;   // an array of the wrong shape, or another type
    const char* elements;  // an array element below 0
};

// Sorts a spread argument (None already replaced): a bool is a flag, a
// number must not be below 0, an array must be a vector of lind entries
// none of which is below 0 (NumPy's any of the comparison; NaN passes).
Spread spreadKind(py::handle v, size_t lind, const SpreadMessages& m, const Err& fail);

// A private float64 copy of a vector of n entries, which a routine may
// change (ValueError unless it comes out one-dimensional of n entries).
Buf<double> ownedRow(py::handle v, size_t n);

// OldChrom as the routines read it: C-contiguous float64 (the caller's
// own array when it already is one), of exactly nind x lind elements.
ReadBuf<double> chromBuffer(py::handle OldChrom, size_t nind, size_t lind);

// The private rows of FieldDR, which the routines widen in place: lbs
// (row 0) and ubs (row 1) as new float64 vectors, varTypes (row 2) as a new
// int32 vector (astype: fractions truncate), each of lind entries.
struct Bounds {
    Buf<double> lbs;
    Buf<double> ubs;
    Buf<int32_t> varTypes;
};

Bounds fieldRows(py::handle FieldDR, size_t lind);

// fieldRows of FieldDR made C-contiguous first.
Bounds boundsOf(py::handle FieldDR, size_t lind);

// NewChrom itself when some varTypes entry is 0, else its int32
// conversion.
py::object typedResult(const py::array& newChrom, const int32_t* varTypes, size_t lind);

// The end of a mutation call, after its checks: OldChrom as the routines
// read it, NewChrom, the seed, the private rows of FieldDR;
// routine(chrom, newChrom, bounds, seed) writes every element of NewChrom;
// then the int32 result rule (typedResult).
template <class Routine>
py::object mutateCall(py::handle OldChrom, py::handle FieldDR, int32_t nind, int32_t lind, Routine&& routine) {
    const size_t n = static_cast<size_t>(nind), l = static_cast<size_t>(lind);
    const ReadBuf<double> chrom = chromBuffer(OldChrom, n, l);
    py::array newChrom = empty2<double>(py::int_(nind), py::int_(lind));
    const int32_t seed = drawSeed();
    Bounds b = boundsOf(FieldDR, l);
    routine(chrom.data, out<double>(newChrom), b, seed);
    return typedResult(newChrom, b.varTypes.data, l);
}

}  // namespace vemdar::mutation::real
