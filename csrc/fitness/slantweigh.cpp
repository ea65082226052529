// slantweigh: penalty-based boundary intersection aggregation of several
// objectives against weight vectors and an ideal point.
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "common/numeric.hpp"
#include "fitness/frame.hpp"
#include "fitness/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"slantweigh"};
// Checked in this order: the usual Parallel text, kThetaType, kThetaRange, then
// those of fit::vectorFrame.
constexpr const char* kThetaType = "Theta must be a scalar. (Theta必须是一个标量。)";
constexpr const char* kThetaRange = "Theta must be bigger than 0. (Theta必须是大于0。)";

// ------------------------------------------------------------ numeric part

// d1 + theta * d2 over m >= 1 objectives: d1 the signed projection of x - z
// on w, d2 the distance of x from the line through z along w.  A point on
// the ideal point has neither (value d1, that is 0); only a weight row of
// zeros, which has no direction, leaves the value undefined (NaN).
double _slantweigh(const double* x, const double* w, const double* z, size_t m, double theta) {
    double sw = 0.0, p = 0.0, sd = 0.0;
    for (size_t j = 0; j < m; ++j) {
        const double d = x[j] - z[j];
        sw += w[j] * w[j];
        p += d * w[j];
        sd += d * d;
    }
    const double nw = std::sqrt(std::fabs(sw));
    const double nd = std::sqrt(std::fabs(sd));
    if (nd == 0) return nw == 0 ? std::numeric_limits<double>::quiet_NaN() : p / nw;
    const double d1 = p / nw;
    const double r = d1 / nd;
    const double q = 1.0 - r * r;
    const double d2 = std::sqrt(std::fabs(q)) * nd;
    return d2 * theta + d1;
}

// ------------------------------------------------------------- Python part

// Parallel is checked and then has nothing to change: the routine is one
// pass on the caller's thread either way.
py::object slantweigh(py::object ObjV, py::object weights, py::object idealPoint, py::object CV,
                      py::object maxormins, py::object Theta, py::object Parallel) {
    parallelArg(Parallel, fail);
    const double theta = fit::scalarArg(Theta, 5.0, fail, kThetaType);
    if (theta <= 0) fail(kThetaRange);
    fit::Prepared p = fit::vectorFrame(ObjV, weights, idealPoint, CV, maxormins, fail);
    // The penalty acts in single precision: 0.1 weighs as the float nearest 0.1.
    const double single = static_cast<double>(num::toFloat32(theta));
    return fit::aggregate(p, [single](const double* x, const double* w, const double* z, size_t m) {
        return _slantweigh(x, w, z, m, single);
    });
}

const std::string kHelp = help::text({R"(
slantweigh : function - 基于惩罚的边界交叉法多目标聚合(Penalty-based boundary intersection aggregation)

描述:
    本函数用基于惩罚的边界交叉法(penalty-based boundary intersection, PBI)把多目标的
    目标函数值矩阵ObjV聚合为单目标的列向量CombinObjV，遵循最小化约定(越小越好)，
    常用于基于分解的多目标进化算法(MOEA/D)。
)", fit::help::kPrepared, R"(    对处理后的个体f、权重向量w和理想点z，d1为f - z在w方向上的有符号投影长度，
    d2为f到经过z、方向为w的直线的距离，聚合值为 d1 + Theta * d2。
    与理想点重合的个体的聚合值为0；全为0的权重向量没有方向，ObjV没有列时也无从聚合，
    此时聚合值为NaN。
)", fit::help::kOneRow, R"(
语法:
    CombinObjV = slantweigh(ObjV, weights)
    CombinObjV = slantweigh(ObjV, weights, idealPoint)
    CombinObjV = slantweigh(ObjV, weights, idealPoint, CV)
    CombinObjV = slantweigh(ObjV, weights, idealPoint, CV, maxormins)
    CombinObjV = slantweigh(ObjV, weights, idealPoint, CV, maxormins, Theta)
    CombinObjV = slantweigh(ObjV, weights, idealPoint, CV, maxormins, Theta, Parallel)

输入参数:
)", fit::help::kObjVMatrix, "\n", fit::help::kWeightsIdeal, "\n", fit::help::kCV, "\n",
    fit::help::kMaxorminsEach, fit::help::kMaxorminsInt32, R"(
    Theta      : float - (可选参数)惩罚因子(penalty factor)，必须大于0，按单精度浮点数参与计算。
                         缺省或为None时为5。

)", fit::help::kParallel, R"(
输出参数:
)", fit::help::kCombin, R"(
参考文献:
)", fit::help::kMOEAD});

}  // namespace

PYBIND11_MODULE(slantweigh, m) {
    defOperator(m, "slantweigh", &slantweigh, kHelp, py::arg("ObjV"), py::arg("weights"),
                py::arg("idealPoint") = py::none(), py::arg("CV") = py::none(), py::arg("maxormins") = py::none(),
                py::arg("Theta") = 5, py::arg("Parallel") = false);
}
