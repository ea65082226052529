// deckrunweave: shuffled exponential crossover of differential evolution.
#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/weaveframe.hpp"
#include "crossover/weavehelp.hpp"
#include "crossover/weaverun.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::weave;

// Messages: the frame's (crossover/weaveframe.hpp); Parallel is checked
// before the rate.

const Operator kOperator{Err{"deckrunweave"}, 0.7, msg::kXOVR, kParallelMessage,
                         /*parallelFirst=*/true, /*skipGeneless=*/true,
                         &run<ExponentialRuns<true>, double>, &run<ExponentialRuns<true>, int32_t>};

// Everything, including argument checks, runs in the shared frame `cross` with kOperator, which
// checks Parallel before XOVR and uses the same exponential-run routine as its shuffled form for
// both float64 and int32 genes.
py::object deckrunweave(py::object OldChrom, py::object XOVR, py::object Half_N, py::object GeneID,
                        py::object Parallel) {
    return cross(kOperator, OldChrom, XOVR, Half_N, GeneID, Parallel);
}

// The description text is joined with the shared XOVR parameter line and the
// differential-evolution reference.
const std::string kHelp = weave::help::text(
    R"(
deckrunweave : function - 洗牌指数交叉(Shuffled exponential crossover)

描述:
    本函数对种群染色体矩阵进行差分进化的洗牌指数交叉: 每个子代先把各个基因(或基因段)随机打乱
    顺序，再在打乱后的顺序上像指数交叉那样，从随机的起始位置开始循环地连续取另一个亲代的若干个
    基因(基因段)，因此被交换的基因分散在整条染色体上。被交换的个数服从以交叉概率XOVR为参数的
    几何分布。全局交叉模式下，每个子代以随机选出的一个个体为基础，从另一个随机个体取基因。
)",
    "deckrunweave", "XOVR", weave::help::kXOVR, {weave::help::kDEReference}, "  ");

}  // namespace

PYBIND11_MODULE(deckrunweave, m) {
    // The XOVR default of 0.7 matches the rate held in kOperator; GeneID defaults to None.
    defOperator(m, "deckrunweave", &deckrunweave, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("GeneID") = py::none(), py::arg("Parallel") = false);
}
