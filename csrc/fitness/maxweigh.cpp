// maxweigh: Chebyshev aggregation of several objectives against weight
// vectors and an ideal point.
#include <cmath>
#include <cstddef>

#include "common/fitframe.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"maxweigh"};
constexpr const char* kParallel = "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)";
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

// The largest weighted distance |x_j - z_j| * w_j over m >= 1 objectives.
// Only a strictly greater term replaces the running one, so a NaN first
// term stays and a later NaN term is passed over.
double _maxweigh(const double* x, const double* w, const double* z, size_t m) {
    double best = std::fabs(x[0] - z[0]) * w[0];
    for (size_t j = 1; j < m; ++j) {
        const double t = std::fabs(x[j] - z[j]) * w[j];
        if (t > best) best = t;
    }
    return best;
}

// ------------------------------------------------------------- Python part

// Parallel is checked and then has nothing to change: the routine is one
// pass on the caller's thread either way.
py::object maxweigh(py::object ObjV, py::object weights, py::object idealPoint, py::object CV, py::object maxormins,
                    py::object Parallel) {
    parallelArg(Parallel, fail, kParallel);
    fit::Prepared p = fit::vectorFrame(ObjV, weights, idealPoint, CV, maxormins, fail, kMsg);
    return fit::aggregate(p, _maxweigh);
}

constexpr const char* kHelp = R"(
maxweigh : function - 切比雪夫法多目标聚合(Chebyshev aggregation)

描述:
    本函数用切比雪夫法(Tchebycheff approach)把多目标的目标函数值矩阵ObjV聚合为单目标的
    列向量CombinObjV，遵循最小化约定(越小越好)，常用于基于分解的多目标进化算法(MOEA/D)。
    ObjV先经过maxormins的符号调整与违反约束程度矩阵CV的惩罚，得到工作矩阵X。
    第i个个体的聚合值为 max_j |X_ij - z_j| * w_ij，其中w为权重矩阵，z为理想点。
    当ObjV只有一行时，计算该个体对weights每一行权重向量的聚合值，结果的行数等于weights的行数。

语法:
    CombinObjV = maxweigh(ObjV, weights)
    CombinObjV = maxweigh(ObjV, weights, idealPoint)
    CombinObjV = maxweigh(ObjV, weights, idealPoint, CV)
    CombinObjV = maxweigh(ObjV, weights, idealPoint, CV, maxormins)
    CombinObjV = maxweigh(ObjV, weights, idealPoint, CV, maxormins, Parallel)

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

    Parallel   : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。

输出参数:
    CombinObjV : array - 聚合后的目标函数值列向量，越小越好；ObjV没有列时其元素为NaN。

参考文献:
    [1] Zhang Q, Li H. MOEA/D: A Multiobjective Evolutionary Algorithm Based on Decomposition[J].
        IEEE Transactions on Evolutionary Computation, 2007, 11(6): 712-731.

Core version: 2.7)";

}  // namespace

PYBIND11_MODULE(maxweigh, m) {
    defOperator(m, "maxweigh", &maxweigh, kHelp, py::arg("ObjV"), py::arg("weights"),
                py::arg("idealPoint") = py::none(), py::arg("CV") = py::none(), py::arg("maxormins") = py::none(),
                py::arg("Parallel") = false);
}
