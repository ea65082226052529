// selfweigh: adaptive-weight aggregation of several objectives into one.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "fitness/frame.hpp"
#include "fitness/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"selfweigh"};  // texts: fit::sumWorking

// Each objective weighs by how far the population lies above its minimum,
// relative to its spread (+0.1, so a column without spread weighs 0).
py::object selfweigh(py::object ObjV, py::object CV, py::object maxormins) {
    py::object work = fit::sumWorking(ObjV, CV, maxormins, fail);
    const py::int_ columns(0);
    py::object zp = fit::reduce("max", "maximum", work, columns);
    py::object zm = fit::reduce("min", "minimum", work, columns);
    py::object delta = zp - zm;
    py::object weight = fit::reduce("sum", "add", (work - zm) / (delta + py::float_(0.1)), columns);
    return fit::weightedRows(weight, work);
}

const std::string kHelp = help::text({R"(
selfweigh : function - 适应性权重法多目标聚合(Adaptive-weight aggregation)

描述:
    本函数用适应性权重法(adaptive weight approach)把多目标的目标函数值矩阵ObjV
    聚合为单目标的列向量CombinObjV，遵循最小化约定(越小越好)。
)", fit::help::kPrepared, R"(    设X为处理后的矩阵，zp和zm分别为X各列的最大值和最小值，则第j个目标的权重为
        weight_j = sum_i (X_ij - zm_j) / (zp_j - zm_j + 0.1)，
    CombinObjV的第i个元素为 sum_j weight_j * X_ij。权重不作归一化；
    各元素全相等的目标列权重为0。

语法:
    CombinObjV = selfweigh(ObjV)
    CombinObjV = selfweigh(ObjV, CV)
    CombinObjV = selfweigh(ObjV, CV, maxormins)

输入参数:
)", fit::help::kObjVMatrix, "\n", fit::help::kCV, "\n", fit::help::kMaxorminsEach, R"(
输出参数:
)", fit::help::kCombin});

}  // namespace

PYBIND11_MODULE(selfweigh, m) {
    defOperator(m, "selfweigh", &selfweigh, kHelp, py::arg("ObjV"), py::arg("CV") = py::none(),
                py::arg("maxormins") = py::none());
}
