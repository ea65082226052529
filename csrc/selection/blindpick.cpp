// blindpick: uncommitted random selection with repetition, from NumPy's
// global generator.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "selection/frame.hpp"
#include "selection/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: the FitnV_N and Nsel texts of the selection frame
// (selection/frame.hpp).
const Err fail{"blindpick"};

py::object blindpick(py::object FitnV_N, py::object Nsel, py::object /*params2*/, py::object /*params3*/) {
    // A column without rows reaches randint, which refuses the empty range.
    py::int_ n = pick::individualsArg(FitnV_N, fail, pick::Rows::any).n;
    py::int_ nsel = pick::nselArg(Nsel, fail);
    return numpy().attr("random").attr("randint")(n, py::arg("size") = nsel);
}

const std::string kHelp = help::text({R"(
blindpick : function - 无约束随机选择(Uncommitted random selection)

描述:
    本函数不看适应度，只取FitnV_N所表示的个体数N，用Numpy的全局随机数发生器
    (numpy.random.randint)独立、均匀、有放回地抽取Nsel个0到N-1之间的下标；Nsel可以大于N。

语法:
    NewChrIx = blindpick(FitnV_N, Nsel)
    NewChrIx = blindpick(FitnV_N, Nsel, params2)
    NewChrIx = blindpick(FitnV_N, Nsel, params2, params3)

输入参数:
)", pick::help::kFitnV_NCount, "\n", pick::help::kNsel, "\n", pick::help::kParams2, "\n", pick::help::kParams3, R"(
输出参数:
    NewChrIx : array - 被选中个体的下标组成的一维数组，长度为Nsel，元素类型为Numpy的默认整数类型(int64)。
)"});

}  // namespace

PYBIND11_MODULE(blindpick, m) {
    defOperator(m, "blindpick", &blindpick, kHelp, py::arg("FitnV_N"), py::arg("Nsel"),
                py::arg("params2") = py::none(), py::arg("params3") = py::none());
}
