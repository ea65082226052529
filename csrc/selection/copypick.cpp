// copypick: duplication selection, the fittest first, in shuffled order.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "common/help.hpp"
#include "common/module.hpp"
#include "selection/frame.hpp"
#include "selection/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: the FitnV_N and Nsel texts of the selection frame
// (selection/frame.hpp).
const Err fail{"copypick"};

// result[k] = orders[k % nind]: the ranking repeated from its start until
// nsel indices are collected.
void _copypick_fill(const int32_t* orders, size_t nind, int32_t* result, size_t nsel) {
    for (size_t k = 0; k < nsel; k += nind) std::copy_n(orders, std::min(nind, nsel - k), result + k);
}

void _copypick(int32_t* result, size_t nsel, int32_t seed) {
    crand::Stream draws(static_cast<uint32_t>(seed));
    crand::shuffle(draws, result, nsel);
}

// The rows of a float64 column of n entries from the fittest down: a
// stable sort of the negated values, NaN last, -0.0 and 0.0 equal, as
// NumPy's merge sort orders them.
std::vector<int32_t> _copypick_order(const double* column, size_t n) {
    std::vector<double> neg(n);
    for (size_t i = 0; i < n; ++i) neg[i] = -column[i];
    std::vector<int32_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&neg](int32_t a, int32_t b) {
        return !std::isnan(neg[a]) && (std::isnan(neg[b]) || neg[a] < neg[b]);
    });
    return order;
}

py::object copypick(py::object FitnV_N, py::object Nsel, py::object /*params2*/, py::object /*params3*/) {
    py::object fitnV = pick::fitnessArg(FitnV_N, fail, pick::Rows::atLeastOne);
    py::int_ nsel = pick::nselArg(Nsel, fail);
    // Negated in its own element type and sorted stably: the fittest first,
    // ties in row order, NaN last.  A plain float64 column is sorted here.
    std::vector<int32_t> own;
    py::object sorted;
    const int32_t* orders;
    size_t nind;
    const auto column = plainBuffer<double>(fitnV);
    if (column && column->keep.ndim() == 2 && column->size <= INT32_MAX) {
        nind = column->size;
        own = _copypick_order(column->data, nind);
        orders = own.data();
    } else {
        sorted = numpy().attr("argsort")(-fitnV, py::arg("axis") = 0, py::arg("kind") = "mergesort");
        // A subclass's negation, argsort or reshape may give another number
        // of rows: the ranking must hold one per individual (the routine
        // repeats it until Nsel picks are filled).
        py::object ranks = astype<int32_t>(sorted).attr("reshape")(py::int_(shapeAt(fitnV, 0)));
        const size_t rows = static_cast<size_t>(py::reinterpret_borrow<py::array>(fitnV).shape(0));
        ReadBuf<int32_t> b = readVector<int32_t>(ranks, rows);
        sorted = b.keep;
        orders = b.data;
        nind = b.size;
    }
    const int32_t count = toInt32(nsel);
    py::array result = pick::indexVector(nsel);
    _copypick_fill(orders, nind, out<int32_t>(result), static_cast<size_t>(count));
    const int32_t seed = drawSeed();
    _copypick(out<int32_t>(result), static_cast<size_t>(count), seed);
    return result;
}

const std::string kHelp = help::text({R"(
copypick : function - 复制选择(Duplication selection)

描述:
    本函数按适应度从高到低的顺序依次选取个体(适应度相同时按序号从小到大，NaN排在最后)，
    选完整个种群后再从最优个体开始重复，直到选够Nsel个，最后把结果随机打乱后返回。
    因此每个个体被选中q或q + 1次(q = Nsel // 个体数)，多出的一次给予最优的(Nsel % 个体数)个个体。

语法:
    NewChrIx = copypick(FitnV_N, Nsel)
    NewChrIx = copypick(FitnV_N, Nsel, params2)
    NewChrIx = copypick(FitnV_N, Nsel, parmas2, params3)

输入参数:
)", pick::help::kFitnV_N, "\n", pick::help::kNsel, "\n", pick::help::kParams2, "\n", pick::help::kParams3, R"(
输出参数:
)", pick::help::kIndices});

}  // namespace

PYBIND11_MODULE(copypick, m) {
    defOperator(m, "copypick", &copypick, kHelp, py::arg("FitnV_N"), py::arg("Nsel"),
                py::arg("params2") = py::none(), py::arg("params3") = py::none());
}
