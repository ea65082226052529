// slantweigh: penalty-based boundary intersection aggregation of several
// objectives against weight vectors and an ideal point.
#include <cmath>
#include <cstddef>
#include <limits>

#include "common/fitframe.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"slantweigh"};
constexpr const char* kParallel = "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)";
constexpr const char* kThetaType = "Theta must be a scalar. (Theta必须是一个标量。)";
constexpr const char* kThetaRange = "Theta must be bigger than 0. (Theta必须是大于0。)";
const fit::VectorMessages kMsg{
    "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型矩阵。)",
    "weights must be a Numpy ndarray. (weights必须是numpy的array类型矩阵。)",
    "weights and ObjV disagree. (weights和ObjV不匹配，详见help()帮助文档。)",
    "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
    "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
    "idealPoint must be a 1-D Numpy ndarray. (输入参数idealPoint必须是一个numpy ndarray类型的一维数组。)",
    "The length of idealPoint must be equal to the column number of ObjV. "
    "(输入参数idealPoint的长度必须等于ObjV的列数。)",
};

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
    parallelArg(Parallel, fail, kParallel);
    const double theta = fit::scalarArg(Theta, 5.0, fail, kThetaType);
    if (theta <= 0) fail(kThetaRange);
    fit::Prepared p = fit::vectorFrame(ObjV, weights, idealPoint, CV, maxormins, fail, kMsg);
    // The penalty acts in single precision: 0.1 weighs as the float nearest 0.1.
    const double single = static_cast<double>(static_cast<float>(theta));
    return fit::aggregate(p, [single](const double* x, const double* w, const double* z, size_t m) {
        return _slantweigh(x, w, z, m, single);
    });
}

constexpr const char* kHelp = R"(
slantweigh : function - 基于惩罚的边界交叉法多目标聚合(Penalty-based boundary intersection aggregation)

描述:
    本函数用基于惩罚的边界交叉法(penalty-based boundary intersection, PBI)把多目标的
    目标函数值矩阵ObjV聚合为单目标的列向量CombinObjV，遵循最小化约定(越小越好)，
    常用于基于分解的多目标进化算法(MOEA/D)。ObjV先经过maxormins的符号调整与
    违反约束程度矩阵CV的惩罚，得到工作矩阵X。对个体f、权重向量w和理想点z，
    d1为f - z在w方向上的有符号投影长度，d2为f到经过z、方向为w的直线的距离，
    聚合值为 d1 + Theta * d2。与理想点重合的个体的聚合值为0；全为0的权重向量没有方向，
    其聚合值为NaN。当ObjV只有一行时，计算该个体对weights每一行权重向量的聚合值。

语法:
    CombinObjV = slantweigh(ObjV, weights)
    CombinObjV = slantweigh(ObjV, weights, idealPoint)
    CombinObjV = slantweigh(ObjV, weights, idealPoint, CV)
    CombinObjV = slantweigh(ObjV, weights, idealPoint, CV, maxormins)
    CombinObjV = slantweigh(ObjV, weights, idealPoint, CV, maxormins, Theta)
    CombinObjV = slantweigh(ObjV, weights, idealPoint, CV, maxormins, Theta, Parallel)

输入参数:
    ObjV       : array - 目标函数值矩阵，每行对应一个个体，每列对应一个目标。

    weights    : array - 权重矩阵，每行为一个权重向量，列数等于目标个数；行数等于个体数，
                         ObjV只有一行时可为任意行数。权重不作归一化。

    idealPoint : array - (可选参数)理想点，一维Numpy ndarray，长度等于目标个数，
                         须已处于符号调整后(全部最小化)的空间。缺省或为None时取X各列的最小值。

    CV         : array - (可选参数)违反约束程度矩阵(Constraint Violation)，每行对应一个个体，
                         每列对应一个约束；元素大于0表示违反约束，小于等于0表示满足约束。
                         缺省或为None时表示所有个体都是可行解。

    maxormins  : array - (可选参数)一维Numpy ndarray，元素个数等于目标个数，
                         1表示最小化该目标，-1表示最大化该目标，会被转换为int32。
                         缺省或为None时全为最小化。

    Theta      : float - (可选参数)惩罚因子(penalty factor)，必须大于0，按单精度浮点数参与计算。
                         缺省或为None时为5。

    Parallel   : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。

输出参数:
    CombinObjV : array - 聚合后的目标函数值列向量，越小越好；ObjV没有列时其元素为NaN。

参考文献:
    [1] Zhang Q, Li H. MOEA/D: A Multiobjective Evolutionary Algorithm Based on Decomposition[J].
        IEEE Transactions on Evolutionary Computation, 2007, 11(6): 712-731.

Core version: 2.7)";

}  // namespace

PYBIND11_MODULE(slantweigh, m) {
    defOperator(m, "slantweigh", &slantweigh, kHelp, py::arg("ObjV"), py::arg("weights"),
                py::arg("idealPoint") = py::none(), py::arg("CV") = py::none(), py::arg("maxormins") = py::none(),
                py::arg("Theta") = 5, py::arg("Parallel") = false);
}
