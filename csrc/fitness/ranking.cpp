// ranking: rank-based fitness of a single-objective column, linear or
// non-linear in the rank, or per position from a caller's mask.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/help.hpp"
#include "common/keysort.hpp"
#include "common/module.hpp"
#include "common/objprep.hpp"
#include "fitness/frame.hpp"
#include "fitness/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"ranking"};
// Checked in this order: kObjV, obj::msg::kMaxormins, the module's own,
// obj::msg::kCVndim, obj::msg::kCVrows.
constexpr const char* kObjV = "ObjV must be a n*1 Numpy ndarray. (目标函数矩阵ObjV必须是n行1列的Numpy ndarray类型矩阵。)";
constexpr const char* kMask =
    "Mask must be a vector and its length must be the same as the number of individuals. "
    "(Mask必须是一个Numpy ndarray一维数组，且其长度必须等于种群规模，详见ranking帮助文档。)";
constexpr const char* kLinearSP =
    "SP must be in [1,2] when PM = 0. (当PM为0时，SP必须在[1,2]范围内，详见ranking帮助文档。)";
constexpr const char* kNonlinearSP =
    "SP must be in [1,Nind] when PM = 1, Nind is the number of individuals. "
    "(当PM为1时，SP必须在[1,Nind]范围内，Nind为种群规模，详见ranking帮助文档。)";
constexpr const char* kRM = "PM must be in 0 or 1. (PM必须是0或1。)";

// ------------------------------------------------------------ numeric part

// Fitness per sorted position k (position 0 the worst individual).
struct RFun {
    bool linear;
    size_t n;
    double sp;
    double y = 0.0;    // non-linear: the inverse base
    double sum = 0.0;  // non-linear: sum of y^(n-1-k) over every k, in order of k

    double operator()(size_t k) const;
};

// Linear ranking: from 2 - sp at the worst position to sp at the best in
// equal steps, summing to n.  A single individual has no step: its whole
// share, 1, is its fitness.
RFun _ranking_linear(size_t n, double sp) { return {true, n, sp}; }

// y + y^2 + ... + y^terms for 0 <= y <= 1, stopping once the terms no longer
// change the sum.
double powerSum(double y, size_t terms) {
    double term = 1.0, sum = 0.0;
    for (size_t j = 0; j < terms; ++j) {
        term *= y;
        const double next = sum + term;
        if (next == sum) break;
        sum = next;
    }
    return sum;
}

// The ranking base is the one positive root x of
//   (sp - n) x^(n-1) + sp (x^(n-2) + ... + x + 1) = 0,
// which lies at x >= 1 for 1 <= sp < n.  In y = 1/x the equation reads
//   y + y^2 + ... + y^(n-1) = (n - sp) / sp,
// whose left side rises from 0 to n - 1 on (0, 1]: a bisection there finds
// the root without a polynomial solver, and powers of y <= 1 never overflow.
double inverseBase(size_t n, double sp) {
    const double target = (static_cast<double>(n) - sp) / sp;
    if (powerSum(1.0, n - 1) <= target) return 1.0;
    double lo = 0.0, hi = 1.0;
    for (int it = 0; it < 2000; ++it) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        (powerSum(mid, n - 1) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// Non-linear ranking: fitness grows by the factor x = 1/y per position,
// normalised to sum n.  Written as y^(n-1-k), the best position holds 1
// before normalisation and the worst the smallest power, so no term
// overflows for any accepted sp.  n >= 3 (the caller's range test).
RFun _ranking_nonlinear(size_t n, double sp) {
    RFun r{false, n, sp};
    if (std::isnan(sp)) return r;
    r.y = inverseBase(n, sp);
    for (size_t k = 0; k < n; ++k) r.sum += std::pow(r.y, static_cast<double>(n - 1 - k));
    return r;
}

double RFun::operator()(size_t k) const {
    if (linear) {
        if (n == 1) return 1.0;
        const double step = 2.0 * (sp - 1.0);
        const double denom = static_cast<double>(n) - 1.0;
        return (2.0 - sp) + (step * static_cast<double>(k)) / denom;
    }
    if (std::isnan(sp)) return std::numeric_limits<double>::quiet_NaN();
    return std::pow(y, static_cast<double>(n - 1 - k)) / sum * static_cast<double>(n);
}

// The sort key of a prepared value v: an unsigned integer that orders as -v
// does, with -0.0 and 0.0 sharing one key and every NaN the one largest
// key (NumPy sorts NaN last and counts all of them as one value).
inline uint64_t rankKey(double v) { return keysort::orderBits(-v); }

// The prepared column when CV is given: a copy of the working values with
// the infeasible rows punished (column maximum plus the row's violation).
std::vector<double> punishedColumn(const double* values, size_t n, const double* cv, size_t ncv) {
    std::vector<double> prepared(values, values + n);
    obj::modifyObjV(prepared.data(), cv, n, 1, ncv);
    return prepared;
}

// The tie floor: out[i] = value(start) for every individual i, start being
// the first sorted position of its group of equal keys (the group's worst
// position).  The fitness column's own storage is the scratch in which
// groupStarts deals its (start, position) items before it writes the
// values, so the column costs no memory beside it.
template <class T, class Value>
void _ranking(const double* prepared, size_t n, T* out, Value&& value) {
    keysort::groupStarts(n, [prepared](size_t i) { return rankKey(prepared[i]); }, out, value);
}

// ------------------------------------------------------------- Python part

bool isOutside(py::handle sp, py::handle lo, py::handle hi) {
    return truth(compare(sp, lo, Py_LT)) || truth(compare(sp, hi, Py_GT));
}

// An ndarray itself (no subclass) of native float64.
bool isPlainFloat64(py::handle a) { return isPlainArray(a) && py::isinstance<py::array_t<double>>(a); }

// The fallback for a working column that NumPy's product left in another
// element type (a complex or object maxormins): the tie floor computed with
// NumPy, as sorting by the negated values and grouping them with unique.
py::object numpyRanking(py::object work, py::handle CV, const py::object& rfun, const py::object& nindObj) {
    // work is NumPy's product with maxormins, which may be any array (the
    // caller's ObjV included): punished in a copy.
    if (!CV.is_none()) work = obj::punish(work, CV);
    py::module_& np = numpy();
    py::object neg = -np.attr("ravel")(work);
    py::object order = np.attr("argsort")(neg, py::arg("kind") = "mergesort");
    py::object reIdx = np.attr("argsort")(order, py::arg("kind") = "mergesort");
    py::object sorted = neg[order];
    py::tuple groups = np.attr("unique")(sorted, py::arg("return_index") = true, py::arg("return_inverse") = true);
    py::object uniIdx = groups[1], loc = groups[2];
    py::object groupOf = loc[reIdx];
    py::object position = uniIdx[groupOf];
    py::object fitness = rfun[position];
    return np.attr("reshape")(fitness, py::make_tuple(nindObj, 1));
}

py::object ranking(py::object ObjV, py::object CV, py::object maxormins, py::object RM, py::object SP,
                   py::object Mask) {
    if (!fit::isColumn(ObjV)) fail(kObjV);
    const py::object nindObj = shapeAt(ObjV, 0);
    const size_t nind = toSize(nindObj);
    // The working column is a float64 copy of ObjV (NumPy's conversion, which
    // raises what cannot convert), or ObjV itself when it already is a plain
    // float64 array that nothing below writes.
    py::object work = maxormins.is_none() && isPlainFloat64(ObjV) ? ObjV : py::object(obj::float64Copy(ObjV));
    if (!maxormins.is_none()) {
        if (!obj::isVector(maxormins, py::int_(1))) fail(obj::msg::kMaxormins);
        work = maxormins * work;
    }

    py::object mask;
    std::optional<RFun> rfun;
    if (!Mask.is_none()) {
        py::object shape = Mask.attr("shape");
        if (py::len(shape) != 1 || !py::object(shape[py::int_(0)]).equal(nindObj)) fail(kMask);
        mask = Mask;
    } else if (equalsInt(RM, 0)) {
        if (isOutside(SP, py::int_(1), py::int_(2))) fail(kLinearSP);
        rfun = _ranking_linear(nind, py::float_(SP).cast<double>());
    } else if (equalsInt(RM, 1)) {
        if (isOutside(SP, py::int_(1), py::int_(static_cast<long long>(nind) - 2))) fail(kNonlinearSP);
        rfun = _ranking_nonlinear(nind, py::float_(SP).cast<double>());
    } else {
        fail(kRM);
    }
    if (!CV.is_none()) obj::checkCV(CV, nindObj, fail, obj::msg::kCVndim, obj::msg::kCVrows);

    if (!isPlainFloat64(work)) {
        if (!mask) {
            py::array_t<double> values(static_cast<py::ssize_t>(nind));
            for (size_t k = 0; k < nind; ++k) values.mutable_data()[k] = (*rfun)(k);
            mask = values;
        }
        return numpyRanking(work, CV, mask, nindObj);
    }

    auto values = readBuffer<double>(work);
    if (values.size != nind) throw py::value_error("ObjV must have Nind values");
    std::vector<double> punished;
    const double* prepared = values.data;
    if (!CV.is_none()) {
        auto cv = obj::violations(CV, nind);
        punished = punishedColumn(values.data, nind, cv.data, static_cast<size_t>(cv.keep.shape(1)));
        prepared = punished.data();
    }

    if (mask) {
        // Each individual's worst position of its group, then the Mask's
        // entries at those positions (NumPy indexing: any element type).
        py::array_t<int64_t> position(static_cast<py::ssize_t>(nind));
        _ranking(prepared, nind, position.mutable_data(), [](size_t start) { return static_cast<int64_t>(start); });
        py::object fitness = mask[position];
        return numpy().attr("reshape")(fitness, py::make_tuple(nindObj, 1));
    }
    py::array_t<double> fitness({static_cast<py::ssize_t>(nind), py::ssize_t{1}});
    _ranking(prepared, nind, fitness.mutable_data(), [&rfun](size_t start) { return (*rfun)(start); });
    return fitness;
}

const std::string kHelp = help::text({R"(
ranking : function - 基于等级划分的适应度分配(Rank-based fitness assignment)

描述:
    本函数对单目标的目标函数值列向量ObjV进行等级划分，并据此为每个个体分配适应度。
)", fit::help::kPrepared, R"(    然后把个体按目标值从差到好排序，位置k的个体得到适应度RFun[k]：
    RFun由线性排序(RM = 0)或非线性排序(RM = 1)在选择压力SP下生成，
    也可以由用户通过Mask直接给出。目标值相同的个体得到其中最差位置的适应度。
    适应度越大表示个体越好。

语法:
    FitnV = ranking(ObjV)
    FitnV = ranking(ObjV, CV)
    FitnV = ranking(ObjV, CV, maxormins)
    FitnV = ranking(ObjV, CV, maxormins, RM)
    FitnV = ranking(ObjV, CV, maxormins, RM, SP)
    FitnV = ranking(ObjV, CV, maxormins, RM, SP, Mask)

输入参数:
)", fit::help::kObjVColumn, "\n", fit::help::kCV, "\n", fit::help::kMaxorminsOne, R"(
    RM         : int   - (可选参数)排序方式(ranking method)，缺省时为0，不能为None。
                         0:线性排序，RFun从最差个体的2-SP等差递增到最好个体的SP；
                         1:非线性排序，RFun按比例递增，其公比为多项式
                         (SP-Nind)*x^(Nind-1) + SP*x^(Nind-2) + ... + SP*x + SP
                         唯一的正实根，最好的个体得到SP。

    SP         : float - (可选参数)选择压力(selective pressure)，缺省时为2。
                         线性排序时SP必须在[1,2]范围内；非线性排序时必须在[1,Nind-2]范围内。

    Mask       : array - (可选参数)长度为Nind的一维数组，给出按目标值从差到好排序后
                         每个位置的适应度，此时不使用RM和SP；结果的元素类型与Mask相同。

输出参数:
    FitnV      : array - 种群个体的适应度列向量，n行1列。由RM生成时其元素之和为Nind。
)"});

}  // namespace

PYBIND11_MODULE(ranking, m) {
    defOperator(m, "ranking", &ranking, kHelp, py::arg("ObjV"), py::arg("CV") = py::none(),
                py::arg("maxormins") = py::none(), py::arg("RM") = 0, py::arg("SP") = 2,
                py::arg("Mask") = py::none());
}
