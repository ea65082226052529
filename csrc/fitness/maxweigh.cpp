// maxweigh: Chebyshev aggregation of several objectives against weight
// vectors and an ideal point.
#include <cmath>
#include <cstddef>
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "fitness/frame.hpp"
#include "fitness/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"maxweigh"};
// Checked in this order: the usual Parallel text, then those of fit::vectorFrame.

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
    parallelArg(Parallel, fail);
    fit::Prepared p = fit::vectorFrame(ObjV, weights, idealPoint, CV, maxormins, fail);
    return fit::aggregate(p, _maxweigh);
}

const std::string kHelp = help::text({R"(
maxweigh : function - 切比雪夫法多目标聚合(Chebyshev aggregation)

描述:
    本函数用切比雪夫法(Tchebycheff approach)把多目标的目标函数值矩阵ObjV聚合为单目标的
    列向量CombinObjV，遵循最小化约定(越小越好)，常用于基于分解的多目标进化算法(MOEA/D)。
)", fit::help::kPrepared, R"(    设X为处理后的矩阵，第i个个体的聚合值为 max_j |X_ij - z_j| * w_ij，
    其中w为权重矩阵，z为理想点。ObjV没有列时聚合值为NaN。
)", fit::help::kOneRow, R"(
语法:
    CombinObjV = maxweigh(ObjV, weights)
    CombinObjV = maxweigh(ObjV, weights, idealPoint)
    CombinObjV = maxweigh(ObjV, weights, idealPoint, CV)
    CombinObjV = maxweigh(ObjV, weights, idealPoint, CV, maxormins)
    CombinObjV = maxweigh(ObjV, weights, idealPoint, CV, maxormins, Parallel)

输入参数:
)", fit::help::kObjVMatrix, "\n", fit::help::kWeightsIdeal, "\n", fit::help::kCV, "\n",
    fit::help::kMaxorminsEach, fit::help::kMaxorminsInt32, "\n", fit::help::kParallel, R"(
输出参数:
)", fit::help::kCombin, R"(
参考文献:
)", fit::help::kMOEAD});

}  // namespace

PYBIND11_MODULE(maxweigh, m) {
    defOperator(m, "maxweigh", &maxweigh, kHelp, py::arg("ObjV"), py::arg("weights"),
                py::arg("idealPoint") = py::none(), py::arg("CV") = py::none(), py::arg("maxormins") = py::none(),
                py::arg("Parallel") = false);
}
