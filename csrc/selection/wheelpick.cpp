// wheelpick: roulette-wheel selection with replacement.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "selection/frame.hpp"
#include "selection/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: those of the selection frame (selection/frame.hpp).
const Err fail{"wheelpick"};

// Each pick spins the wheel anew: x = (rand() * total) * 2^-31 lands in the
// sector of the first running sum that reaches it.  (uniform adds the lower
// end 0, which can only turn a -0 pointer into +0: the same sector.)
// Over monotone sums the sectors are found by bisection, a batch of picks
// at a time once their pointers are drawn; otherwise by the scan.
void _wheelpick(const double* cum, int32_t* result, size_t nind, size_t nsel, int32_t seed, bool perPick) {
    if (!pick::isMonotone(cum, nind)) {
        crand::forEachSeeded(nsel, seed, perPick, [&](crand::Stream& draws, size_t i) {
            result[i] = static_cast<int32_t>(pick::firstReaching(cum, nind, draws.uniform(0.0, cum[nind - 1])));
        });
        return;
    }
    double x[pick::kBatch];
    size_t filled = 0;
    crand::forEachSeeded(nsel, seed, perPick, [&](crand::Stream& draws, size_t i) {
        x[filled++] = draws.uniform(0.0, cum[nind - 1]);
        if (filled == pick::kBatch || i + 1 == nsel) {
            pick::firstReachingBatch(cum, nind, x, filled, result + (i + 1 - filled));
            filled = 0;
        }
    });
}

py::object wheelpick(py::object FitnV_N, py::object Nsel, py::object /*params2*/, py::object Parallel) {
    return pick::cumulativePick(FitnV_N, Nsel, Parallel, fail, &_wheelpick);
}

const std::string kHelp = help::text({R"(
wheelpick : function - 轮盘赌选择(Roulette wheel selection)

描述:
    本函数按轮盘赌方式进行有放回的选择：每次选择时，个体被选中的概率与其适应度成正比。
    它在适应度的累加和(cumsum)上从头线性扫描，选出累加和首次不小于随机指针的个体，
    返回被选中个体在种群中的下标(从0开始)。

语法:
    NewChrIx = wheelpick(FitnV_N, Nsel)
    NewChrIx = wheelpick(FitnV_N, Nsel, params2)
    NewChrIx = wheelpick(FitnV_N, Nsel, params2, Parallel)

输入参数:
)", pick::help::kFitnV_N, "\n", pick::help::kNsel, "\n", pick::help::kParams2, "\n", help::kParallelArg, pick::help::kPerPick, R"(
输出参数:
)", pick::help::kIndices});

}  // namespace

PYBIND11_MODULE(wheelpick, m) {
    defOperator(m, "wheelpick", &wheelpick, kHelp, py::arg("FitnV_N"), py::arg("Nsel"),
                py::arg("params2") = py::none(), py::arg("Parallel") = false);
}
