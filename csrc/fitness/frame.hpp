// The argument frames shared by the fitness and aggregation operators: the
// one-column objective test and scalar options (ranking, scaling, expofit,
// slantweigh), the weighted-sum frame (selfweigh, diceweigh) and the
// weight-vector frame with its driver (maxweigh, slantweigh).
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "common/objprep.hpp"
#include "common/pyargs.hpp"

namespace vemdar::fit {

// Message texts that several of these operators raise word for word (Err
// puts each module's own name in front).
namespace msg {
// The weighted-sum frame's ObjV text.
inline constexpr const char* kSumObjV = "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型。)";
// The weight-vector frame's texts besides kMaxormins and kCVrows.
inline constexpr const char* kVectorObjV = "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型矩阵。)";
inline constexpr const char* kWeights = "weights must be a Numpy ndarray. (weights必须是numpy的array类型矩阵。)";
inline constexpr const char* kWeightsObjV = "weights and ObjV disagree. (weights和ObjV不匹配，详见help()帮助文档。)";
inline constexpr const char* kIdealNdim =
    "idealPoint must be a 1-D Numpy ndarray. (输入参数idealPoint必须是一个numpy ndarray类型的一维数组。)";
inline constexpr const char* kIdealLen =
    "The length of idealPoint must be equal to the column number of ObjV. "
    "(输入参数idealPoint的长度必须等于ObjV的列数。)";
}  // namespace msg

// ------------------------------------------------------ single-column tools

// An ndarray with two dimensions and exactly one column.
bool isColumn(py::handle a);

// A scalar option: None gives `dflt`; an int (bool included) or a float,
// subclasses included, gives its value as Python's float() makes it (a huge
// int raises OverflowError); anything else, NumPy's own integer and float32
// scalars included, raises `msg`.
double scalarArg(py::handle v, double dflt, const Err& fail, const char* msg);

// The flat-column rule: every entry equals the first one (NumPy's
// comparison, so a NaN anywhere defeats it; no first row raises IndexError).
bool isFlatColumn(py::handle work);

// numpy.<function>(a, axis, keepdims=...) of a reduction (max, min, sum).
// For a plain ndarray NumPy's function is its ufunc's reduce (maximum,
// minimum, add), which is called directly; any other object goes through
// the function, which defers to the object's own method.
py::object reduce(const char* function, const char* ufunc, py::handle a, py::handle axis, bool keepdims = false);

// ------------------------------------------------------ weighted-sum frame

// The working matrix of selfweigh and diceweigh: ObjV (a 2-D ndarray) times
// `maxormins` as NumPy multiplies them, then punished by CV into a float64
// matrix of the call's own; ObjV itself, only read, when neither is given.
// Texts, in check order: msg::kSumObjV, obj::msg::kMaxormins, obj::msg::kCVrows (for
// both CV tests).
py::object sumWorking(py::handle ObjV, py::handle CV, py::handle maxormins, const Err& fail);

// numpy.sum(weight * work, axis=1, keepdims=True): the (Nind, 1) column of
// weighted row sums.
py::object weightedRows(py::handle weight, py::handle work);

// ----------------------------------------------------- weight-vector frame

// What the frame hands to the driver: exact float64 buffers of the working
// matrix, the weights and the ideal point.
struct Prepared {
    ReadBuf<double> objv;     // nind x m
    ReadBuf<double> weights;  // rows x m
    ReadBuf<double> ideal;    // m
    size_t m;
    size_t rows;  // output rows: nind, or the weight count in one-row mode
    bool oneRow;  // a single individual against every weight row
};

// ObjV, weights, maxormins (int32 sign adjustment), CV (punishment) and the
// ideal point (column minima of the working matrix when None), tested and
// converted in that order, with the texts msg::kVectorObjV, kWeights,
// kWeightsObjV, kMaxormins, kCVrows (both CV tests), kIdealNdim, kIdealLen.
// Parallel and options are the caller's.
Prepared vectorFrame(py::handle ObjV, py::handle weights, py::handle idealPoint, py::handle CV,
                     py::handle maxormins, const Err& fail);

// A new (rows, 1) float64 column whose entry i is value(x, w_i, z, m), x
// being row i of the working matrix (row 0 in one-row mode).  With no
// objectives there is no term to aggregate: every entry is NaN and `value`
// is never called.
template <class Value>
py::array aggregate(const Prepared& p, Value value) {
    py::array result = empty2<double>(py::int_(p.rows), py::int_(1));
    double* col = out<double>(result);
    for (size_t i = 0; i < p.rows; ++i) {
        if (p.m == 0) {
            col[i] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        const double* x = p.objv.data + (p.oneRow ? 0 : i * p.m);
        col[i] = value(x, p.weights.data + i * p.m, p.ideal.data, p.m);
    }
    return result;
}

}  // namespace vemdar::fit
