// selfweigh: adaptive-weight aggregation of several objectives into one.
#include "common/fitframe.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"selfweigh"};
const fit::SumMessages kMsg{
    "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型。)",
    "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
    "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
};

// Each objective weighs by how far the population lies above its minimum,
// relative to its spread (+0.1, so a column without spread weighs 0).
py::object selfweigh(py::object ObjV, py::object CV, py::object maxormins) {
    py::object work = fit::sumWorking(ObjV, CV, maxormins, fail, kMsg);
    py::module_& np = numpy();
    py::object zp = np.attr("max")(work, py::arg("axis") = 0);
    py::object zm = np.attr("min")(work, py::arg("axis") = 0);
    py::object delta = zp - zm;
    py::object weight = np.attr("sum")((work - zm) / (delta + py::float_(0.1)), py::arg("axis") = 0);
    return np.attr("sum")(weight * work, py::arg("axis") = 1, py::arg("keepdims") = true);
}

constexpr const char* kHelp = R"(
selfweigh : function - 适应性权重法多目标聚合(Adaptive-weight aggregation)

描述:
    本函数用适应性权重法(adaptive weight approach)把多目标的目标函数值矩阵ObjV
    聚合为单目标的列向量CombinObjV，遵循最小化约定(越小越好)。
    ObjV先经过maxormins的符号调整与违反约束程度矩阵CV的惩罚，得到工作矩阵X。
    设zp和zm分别为X各列的最大值和最小值，则第j个目标的权重为
        weight_j = sum_i (X_ij - zm_j) / (zp_j - zm_j + 0.1)，
    CombinObjV的第i个元素为 sum_j weight_j * X_ij。权重不作归一化；
    各元素全相等的目标列权重为0。

语法:
    CombinObjV = selfweigh(ObjV)
    CombinObjV = selfweigh(ObjV, CV)
    CombinObjV = selfweigh(ObjV, CV, maxormins)

输入参数:
    ObjV       : array - 目标函数值矩阵，每行对应一个个体，每列对应一个目标。

    CV         : array - (可选参数)违反约束程度矩阵(Constraint Violation)，每行对应一个个体，
                         每列对应一个约束；元素大于0表示违反约束，小于等于0表示满足约束。
                         缺省或为None时表示所有个体都是可行解。

    maxormins  : array - (可选参数)一维Numpy ndarray，元素个数等于目标个数，
                         1表示最小化该目标，-1表示最大化该目标。缺省或为None时全为最小化。

输出参数:
    CombinObjV : array - 聚合后的目标函数值列向量，n行1列，越小越好。

Core version: 2.7)";

}  // namespace

PYBIND11_MODULE(selfweigh, m) {
    defOperator(m, "selfweigh", &selfweigh, kHelp, py::arg("ObjV"), py::arg("CV") = py::none(),
                py::arg("maxormins") = py::none());
}
