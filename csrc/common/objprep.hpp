// Objective preparation shared by every operator that applies `maxormins`
// and punishes infeasible rows: the two numeric routines, and the
// Python-facing steps that hand them exact buffers.
//
// Order of use in an operator: check ObjV, convert it; sign adjustment into
// a new matrix (signAdjust, or NumPy's product where the operator multiplies
// by the whole `maxormins` array); then, with CV, checkCV and the punishment:
// punishInPlace on a matrix the call made itself, punish (a copy) on any
// other.  The caller's ObjV and CV are never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pyargs.hpp"

namespace vemdar::obj {

namespace msg {
// The usual texts for a `maxormins` that does not match ObjV's columns, a
// CV that is not a matrix, and a CV whose rows are not ObjV's.
inline constexpr const char* kMaxormins =
    "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)";
inline constexpr const char* kCVndim =
    "CV must be a 2-D Numpy ndarray. (违反约束程度矩阵必须是一个2维的Numpy ndarray类型矩阵。)";
inline constexpr const char* kCVrows =
    "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)";
}  // namespace msg

// ------------------------------------------------------------ numeric part

// Sign adjustment: dst[i*cols + j] = double(sign[j]) * src[i*cols + j] for
// every row below `rows`.  src and dst are row-major; they may not overlap
// unless they are the same buffer.
void m_mul_row_int(const double* src, const int32_t* sign, double* dst, size_t rows, size_t cols);

// The violation of one row of cv: the sum of its entries above 0, in column
// order (entries of 0 or less and NaN count as satisfied).
inline double rowViolation(const double* cvRow, size_t ncv) {
    double v = 0.0;
    for (size_t j = 0; j < ncv; ++j)
        if (cvRow[j] > 0) v += cvRow[j];
    return v;
}

// The column maxima that the punishment uses (nind >= 1): row 0, then each
// later entry that is strictly greater, so NaN in row 0 stays and NaN
// further down is passed over.
void columnMaxima(const double* objv, size_t nind, size_t m, double* maxima);

// Infeasible-row punishment, in place on the row-major objective matrix
// objv (nind x m), reading the row-major violations cv (nind x ncv).
// The column maxima (columnMaxima) are fixed before any row changes; then
// every row whose violation (rowViolation) v is above 0 becomes maximum + v
// in every column.
void modifyObjV(double* objv, const double* cv, size_t nind, size_t m, size_t ncv);

// ------------------------------------------------------------- Python part

// An ndarray with two dimensions.
bool isMatrix(py::handle a);

// An ndarray with one dimension of `n` entries; the three tests in this
// order (`n` is compared as Python compares it with the length).
bool isVector(py::handle a, py::handle n);

// A new C-contiguous float64 ndarray holding a's values (always a copy, so
// the call may write it: also where `a` is no ndarray and its __array__
// hands back an array of someone else's).
py::array float64Copy(py::handle a);

// CV's tests, in order: `CV.ndim` is 2 (else ndimMsg), `CV.shape[0]` equals
// nind (else rowsMsg).  An object without those attributes fails with the
// interpreter's AttributeError.  Both messages may be the same.
void checkCV(py::handle CV, py::handle nind, const Err& fail, const char* ndimMsg, const char* rowsMsg);

// Sign adjustment in its int32 form: `maxormins` (already checked: one
// entry per column) converted to a C-contiguous int32 array (fractions
// truncate toward zero; NumPy raises for what cannot convert), multiplied
// into a new float64 matrix of objv's shape.  objv: a 2-D float64 ndarray.
py::array signAdjust(py::handle objv, py::handle maxormins);

// CV as the punishment reads it: C-contiguous float64 (NumPy's conversion,
// the caller's array itself when it already is one), two-dimensional with
// `nind` rows (else ValueError).  CV must have passed checkCV.
ReadBuf<double> violations(py::handle CV, size_t nind);

// Infeasible-row punishment written into `fresh` itself, which this call
// has just made and nobody else holds: a float64Copy, a signAdjust result,
// a new empty2.  Nothing about an array tells whose it is (a product that an
// argument's own arithmetic returned may be the caller's ObjV, a plain
// float64 array owning its data like any copy), so only a caller that made
// `fresh` itself uses this form.  CV is converted without writing the
// caller's array; the punished matrix (`fresh`) is returned.  CV must have
// passed checkCV.
py::array punishInPlace(py::array fresh, py::handle CV);
// The same with CV already converted by violations().
py::array punishInPlace(py::array fresh, const ReadBuf<double>& cv);

// The same punishment on a new C-contiguous float64 copy of `work` (NumPy's
// conversion), for a matrix the call did not make itself (a product of an
// argument's arithmetic): `work` is never written.
py::array punish(py::handle work, py::handle CV);

// The usual steps on a converted 2-D float64 ObjV (`objv`, nind x m): with
// `maxormins`, its check (msg::kMaxormins) and signAdjust; then with `CV`,
// checkCV (msg::kCVrows for both tests) and punishInPlace on the sign
// adjustment or a float64Copy of objv.  objv itself when neither is given.
py::object adjusted(py::handle objv, py::handle maxormins, py::handle CV, const py::int_& nind, const py::int_& m,
                    const Err& fail);

}  // namespace vemdar::obj
