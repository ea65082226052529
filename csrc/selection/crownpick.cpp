// crownpick: elite-copy selection, Nsel copies of the fittest row.
#include <algorithm>
#include <cmath>
#include <cstring>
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

// The first row of the largest value, or of the first NaN (NumPy's argmax).
size_t _crownpick(const char* column, size_t n, py::ssize_t stride) {
    size_t best = 0;
    double top = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double x;
        std::memcpy(&x, column + static_cast<py::ssize_t>(i) * stride, sizeof x);
        if (std::isnan(x)) return i;
        if (i == 0 || x > top) {
            best = i;
            top = x;
        }
    }
    return best;
}

py::object crownpick(py::object FitnV_N, py::object Nsel, py::object /*params2*/, py::object /*params3*/) {
    // A column without rows reaches argmax, which refuses it itself.
    py::object fitnV = pick::fitnessArg(FitnV_N, fail, pick::Rows::any);
    py::int_ nsel = pick::nselArg(Nsel, fail);
    // numpy.tile(numpy.argmax(FitnV), Nsel): made here for a plain float64
    // column with rows and a count that is a plain size.
    auto column = py::reinterpret_borrow<py::array>(fitnV);
    const py::ssize_t count = plainSize(nsel);
    if (isPlainArray(fitnV) && py::isinstance<py::array_t<double>>(fitnV) && column.ndim() == 2 &&
        column.shape(0) > 0 && count >= 0) {
        const size_t best =
            _crownpick(static_cast<const char*>(column.data()), static_cast<size_t>(column.shape(0)), column.strides(0));
        py::array_t<py::ssize_t> copies(count);
        std::fill_n(copies.mutable_data(), count, static_cast<py::ssize_t>(best));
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
