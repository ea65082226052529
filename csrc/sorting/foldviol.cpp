// foldviol: merges a constraint-violation matrix into one column.
#include <cstddef>
#include <cstdint>

#include "common/help.hpp"
#include "common/module.hpp"
#include "common/objprep.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"foldviol"};
// Checked in this order: kParallelMessage, then these.
constexpr const char* kCV = "CV cannot be None. (传入参数CV必须不为None。)";
constexpr const char* kThresholdElement =
    "The elementtype of Threshold must be int or float when Threshold is a Numpy ndarray. "
    "(当传入参数Threshold是个Numpy ndarray一维数组时，其元素的类型必须是int或float。)";
constexpr const char* kThresholdDimension =
    "The dimension of Threshold must be 1 when Threshold is a Numpy ndarray. "
    "(当传入参数Threshold是个Numpy ndarray类型数组时，它必须是个一维数组。)";
constexpr const char* kThresholdLength =
    "The length of Threshold must be equal to the column number of CV. "
    "(当传入参数Threshold是个Numpy ndarray类型一维数组时，它的长度必须等于CV的列数。)";
constexpr const char* kThresholdType = "Type of Threshold error. (当传入参数Threshold的类型不合法，详见API文档。)";
constexpr const char* kReturnCount = "Type of return_count error. (当传入参数return_count的类型不合法，详见API文档。)";

// ------------------------------------------------------------ numeric part

// Both routines: each row's sum starts from 0.0 and adds, in column order,
// the entries above the threshold (a comparison with NaN fails, so NaN adds
// nothing).  They return -1 without `count`, else the number of acceptable
// rows.

// Scalar threshold: entries above 0 are summed (the row violation of the
// objective preparation); a row is acceptable when its sum is at most t.
int64_t _foldviol_type1(const double* cv, size_t nind, size_t col, double* violation, bool count, double t) {
    for (size_t i = 0; i < nind; ++i) violation[i] = obj::rowViolation(cv + i * col, col);
    if (!count) return -1;
    int64_t n = 0;
    for (size_t i = 0; i < nind; ++i) n += violation[i] <= t;
    return n;
}

// One threshold per column: entries above their column's threshold are
// summed; a row is acceptable when its sum is at most 0.
int64_t _foldviol_type2(const double* cv, size_t nind, size_t col, double* violation, const double* t, bool count) {
    for (size_t i = 0; i < nind; ++i) {
        const double* row = cv + i * col;
        double v = 0.0;
        for (size_t j = 0; j < col; ++j)
            if (row[j] > t[j]) v += row[j];
        violation[i] = v;
    }
    if (!count) return -1;
    int64_t n = 0;
    for (size_t i = 0; i < nind; ++i) n += violation[i] <= 0;
    return n;
}

// ------------------------------------------------------------- Python part

bool isThresholdElement(py::handle dtype) {
    return dtype.equal(dtypeOf<int32_t>()) || dtype.equal(dtypeOf<int64_t>()) || dtype.equal(dtypeOf<float>()) ||
           dtype.equal(dtypeOf<double>());
}

py::object foldviol(py::object CV, py::object Threshold, py::object return_count, py::object Parallel) {
    parallelArg(Parallel, fail);
    if (CV.is_none()) fail(kCV);
    py::object nindObj = shapeAt(CV, 0), colObj = shapeAt(CV, 1);

    const bool scalar = Threshold.is_none() || PyLong_Check(Threshold.ptr()) || PyFloat_Check(Threshold.ptr());
    if (!scalar) {
        if (!isArray(Threshold)) fail(kThresholdType);
        auto t = py::reinterpret_borrow<py::array>(Threshold);
        if (!isThresholdElement(Threshold.attr("dtype"))) fail(kThresholdElement);
        if (t.ndim() != 1) fail(kThresholdDimension);
        if (!py::int_(t.shape(0)).equal(colObj)) fail(kThresholdLength);
    }
    if (!return_count.is_none() && !PyBool_Check(return_count.ptr())) fail(kReturnCount);
    const bool count = return_count.ptr() == Py_True;

    py::array violation = empty2<double>(nindObj, py::int_(1));
    // The routines read CV as a C-contiguous float64 matrix of exactly the
    // shape the checks saw.
    if (!isArray(CV)) throw py::type_error("CV must be a numpy.ndarray");
    ReadBuf<double> cv = readBuffer<double>(CV);
    const size_t nind = toSize(nindObj), col = toSize(colObj);
    requireMatrix(cv.keep, nind, col);
    double* v = out<double>(violation);
    int64_t n;
    if (scalar) {
        const double t = Threshold.is_none() ? 0.0 : py::float_(Threshold).cast<double>();
        n = _foldviol_type1(cv.data, nind, col, v, count, t);
    } else {
        ReadBuf<double> t = readVector<double>(Threshold, col);
        n = _foldviol_type2(cv.data, nind, col, v, t.data, count);
    }
    if (!count) return violation;
    return py::make_tuple(violation, py::int_(n));
}

const std::string kHelp = help::text({R"(
foldviol : function - 合并违反约束条件程度矩阵(foldviol)

描述:
    本函数把违反约束程度矩阵CV的各列合并为一列：每个个体的合并值是它在各约束上大于阈值的
    违反约束程度之和。

语法:
    Violation = foldviol(CV)
    Violation = foldviol(CV, Threshold)
    Violation = foldviol(CV, Threshold, return_count)
    Violation = foldviol(CV, Threshold, return_count, Parallel)
    Violation, count = foldviol(CV, Threshold, True)
    Violation, count = foldviol(CV, Threshold, True, Parallel)

输入参数:
    CV           : array - 违反约束程度矩阵，每行对应一个个体，每列对应一个约束，不能为None。

    Threshold    : float - (可选参数)阈值。为浮点数时，合并值不大于Threshold的个体满足约束；
                   array   为一维Numpy ndarray时，其长度必须等于CV的列数，每个元素是对应约束
                           的阈值，不大于该阈值的元素表示满足该约束。缺省或为None时为0.0。

    return_count : bool  - (可选参数)是否同时返回满足约束的个体数，缺省或为None时为False。

    Parallel     : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。

输出参数:
    Violation    : array - 合并后的违反约束程度列向量(Nind行1列)。

    count        : int   - 满足约束的个体数。
)"});

}  // namespace

PYBIND11_MODULE(foldviol, m) {
    defOperator(m, "foldviol", &foldviol, kHelp, py::arg("CV"), py::arg("Threshold") = py::none(),
                py::arg("return_count") = false, py::arg("Parallel") = false);
}
