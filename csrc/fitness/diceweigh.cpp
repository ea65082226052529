// diceweigh: random-weight aggregation of several objectives into one.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "fitness/frame.hpp"
#include "fitness/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"diceweigh"};  // texts: fit::sumWorking

// The weights are drawn only once every check has passed, so a refused call
// leaves NumPy's generator where it was.
py::object diceweigh(py::object ObjV, py::object CV, py::object maxormins) {
    py::object work = fit::sumWorking(ObjV, CV, maxormins, fail);
    py::module_& np = numpy();
    py::object r = np.attr("random").attr("rand")(shapeAt(work, 1));
    py::object weight = r / fit::reduce("sum", "add", r, py::none());
    return fit::weightedRows(weight, work);
}

const std::string kHelp = help::text({R"(
diceweigh : function - 随机权重法多目标聚合(Random-weight aggregation)

描述:
    本函数用随机权重法(random weight approach，即加权和法weighted sum approach)把多目标的
    目标函数值矩阵ObjV聚合为单目标的列向量CombinObjV，遵循最小化约定(越小越好)。
)", fit::help::kPrepared, R"(    设X为处理后的矩阵。权重由Numpy的全局随机数发生器生成M个[0, 1)之间的均匀随机数r，
    再归一化为weight = r / sum(r)；CombinObjV的第i个元素为 sum_j weight_j * X_ij。
    设定numpy.random.seed可使结果可重复。

语法:
    CombinObjV = diceweigh(ObjV)
    CombinObjV = diceweigh(ObjV, CV)
    CombinObjV = diceweigh(ObjV, CV, maxormins)

输入参数:
)", fit::help::kObjVMatrix, "\n", fit::help::kCV, "\n", fit::help::kMaxorminsEach, R"(
输出参数:
)", fit::help::kCombin});

}  // namespace

PYBIND11_MODULE(diceweigh, m) {
    defOperator(m, "diceweigh", &diceweigh, kHelp, py::arg("ObjV"), py::arg("CV") = py::none(),
                py::arg("maxormins") = py::none());
}
