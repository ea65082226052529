// crownpick: elite-copy selection, Nsel copies of the fittest row.
#include <algorithm>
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
const Err fail{"crownpick"};

py::object crownpick(py::object FitnV_N, py::object Nsel, py::object /*params2*/, py::object /*params3*/) {
    // A column without rows reaches argmax, which refuses it itself.
    py::object fitnV = pick::fitnessArg(FitnV_N, fail, pick::Rows::any);
    py::int_ nsel = pick::nselArg(Nsel, fail);
    // numpy.tile(numpy.argmax(FitnV), Nsel).  For a plain array argmax is
    // its own method, and the Nsel copies of the index are made here when
    // Nsel is a plain size.
    const py::ssize_t count = plainSize(nsel);
    if (isPlainArray(fitnV) && count >= 0) {
        const py::ssize_t best = fitnV.attr("argmax")().cast<py::ssize_t>();
        py::array_t<py::ssize_t> copies(count);
        std::fill_n(copies.mutable_data(), count, best);
        return copies;
    }
    return numpy().attr("tile")(numpy().attr("argmax")(fitnV), nsel);
}

const std::string kHelp = help::text({R"(
crownpick : function - 精英复制选择(Elite-copy selection)

描述:
    本函数返回Nsel个适应度最高个体的下标(第一个最大值所在的行；含NaN时为第一个NaN所在的行)。
    它不抽取随机数。

语法:
    NewChrIx = crownpick(FitnV_N, Nsel)
    NewChrIx = crownpick(FitnV_N, Nsel, params2)
    NewChrIx = crownpick(FitnV_N, Nsel, params2, params3)

输入参数:
)", pick::help::kFitnV_N, "\n", pick::help::kNsel, "\n", pick::help::kParams2, "\n", pick::help::kParams3, R"(
输出参数:
    NewChrIx : array - Nsel个相同下标组成的一维数组，元素类型为Numpy的默认整数类型(int64)。
)"});

}  // namespace

PYBIND11_MODULE(crownpick, m) {
    defOperator(m, "crownpick", &crownpick, kHelp, py::arg("FitnV_N"), py::arg("Nsel"),
                py::arg("params2") = py::none(), py::arg("params3") = py::none());
}
