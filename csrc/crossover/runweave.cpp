// runweave: exponential crossover of differential evolution.
#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/weaveframe.hpp"
#include "crossover/weavehelp.hpp"
#include "crossover/weaverun.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::weave;

// Messages: the frame's (crossover/weaveframe.hpp), in its check order.

const Operator kOperator{Err{"runweave"}, 0.7, msg::kXOVR, kParallelSpaced,
                         /*parallelFirst=*/false, /*skipGeneless=*/true,
                         &run<ExponentialRuns<false>, double>, &run<ExponentialRuns<false>, int32_t>};

// runweave passes its five Python arguments unchanged to the shared cross frame along with
// kOperator. kOperator carries the default rate 0.7, the XOVR message, the spaced parallel message
// and the skipGeneless flag set. It also holds the ExponentialRuns<false> routine, one instance
// for double and one for int32_t chromosomes.
py::object runweave(py::object OldChrom, py::object XOVR, py::object Half_N, py::object GeneID, py::object Parallel) {
    return cross(kOperator, OldChrom, XOVR, Half_N, GeneID, Parallel);
}

const std::string kHelp = weave::help::text(
    R"(
runweave : function - 指数交叉(Exponential crossover)

描述:
    本函数对种群染色体矩阵进行差分进化的指数交叉: 每个子代从随机的起始位置开始，循环地连续
    取另一个亲代的若干个基因(或基因段)，其余基因来自自身的亲代。连续段的长度服从以交叉概率
    XOVR为参数的几何分布: 起始基因总被交换，之后的每个基因以XOVR的概率继续加入。
    全局交叉模式下，每个子代以随机选出的一个个体为基础，从另一个随机个体取一个连续段。
)",
    "runweave", "XOVR", weave::help::kXOVR, {weave::help::kDEReference}, "  ");

}  // namespace

// The keyword defaults match kOperator: XOVR is 0.7, and Half_N, GeneID and Parallel start off, so
// plain calls pair genes and build both children.
PYBIND11_MODULE(runweave, m) {
    defOperator(m, "runweave", &runweave, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("GeneID") = py::none(), py::arg("Parallel") = false);
}
