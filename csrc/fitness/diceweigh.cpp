// diceweigh: random-weight aggregation of several objectives into one.
#include "common/fitframe.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"diceweigh"};
const fit::SumMessages kMsg{
    "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型。)",
    "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)",
    "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)",
};

// The weights are drawn only once every check has passed, so a refused call
// leaves NumPy's generator where it was.
py::object diceweigh(py::object ObjV, py::object CV, py::object maxormins) {
    py::object work = fit::sumWorking(ObjV, CV, maxormins, fail, kMsg);
    py::module_& np = numpy();
    py::object r = np.attr("random").attr("rand")(shapeAt(work, 1));
    py::object weight = r / np.attr("sum")(r);
    return np.attr("sum")(weight * work, py::arg("axis") = 1, py::arg("keepdims") = true);
}

constexpr const char* kHelp = R"(
diceweigh : function - 随机权重法多目标聚合(Random-weight aggregation)

描述:
    本函数用随机权重法(random weight approach，即加权和法weighted sum approach)把多目标的
    目标函数值矩阵ObjV聚合为单目标的列向量CombinObjV，遵循最小化约定(越小越好)。
    ObjV先经过maxormins的符号调整与违反约束程度矩阵CV的惩罚，得到工作矩阵X。
    权重由Numpy的全局随机数发生器生成M个[0, 1)之间的均匀随机数r，再归一化为
    weight = r / sum(r)；CombinObjV的第i个元素为 sum_j weight_j * X_ij。
    设定numpy.random.seed可使结果可重复。

语法:
    CombinObjV = diceweigh(ObjV)
    CombinObjV = diceweigh(ObjV, CV)
    CombinObjV = diceweigh(ObjV, CV, maxormins)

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

PYBIND11_MODULE(diceweigh, m) {
    defOperator(m, "diceweigh", &diceweigh, kHelp, py::arg("ObjV"), py::arg("CV") = py::none(),
                py::arg("maxormins") = py::none());
}
