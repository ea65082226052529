// flatweave: uniform crossover.
#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/weaveflat.hpp"
#include "crossover/weaveframe.hpp"
#include "crossover/weavehelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::weave;

// Messages: the frame's (crossover/weaveframe.hpp), in its check order.
// Routines: crossover/weaveflat.hpp (shared with the discrete crossover).

const Operator kOperator{Err{"flatweave"}, 0.5, msg::kXOVR, kParallelMessage,
                         /*parallelFirst=*/false, /*skipGeneless=*/false,
                         &run<Uniform, double>, &run<Uniform, int32_t>};

// The frame does the checks and routing; the routine is Uniform from weaveflat.hpp for both
// float64 and int32 genes.
py::object flatweave(py::object OldChrom, py::object XOVR, py::object Half_N, py::object GeneID, py::object Parallel) {
    return cross(kOperator, OldChrom, XOVR, Half_N, GeneID, Parallel);
}

// The XOVR line is written here rather than taken from the shared text so that it states this
// operator's 0.5 default; pairedRate wraps it.
const std::string kHelp = weave::help::text(
    R"(
flatweave : function - 均匀分布交叉(Uniform distribution crossover)

描述:
    本函数对种群染色体矩阵进行均匀分布交叉: 配对的两个亲代在每个基因(或基因段)上都以交叉概率
    XOVR独立地决定是否交换该基因，两个子代互为镜像。全局交叉模式下，子代的每个基因(基因段)
    分别来自从整个种群中随机选出的一个个体。
)",
    "flatweave", "XOVR",
    weave::help::pairedRate("    XOVR     : float - (可选参数)交叉概率，取值范围为[0, 1]，缺省或为None时默认为0.5。\n"));

}  // namespace

PYBIND11_MODULE(flatweave, m) {
    // The XOVR default of 0.5 must stay equal to the rate in kOperator, or calls without XOVR and
    // calls with XOVR=None could differ.
    defOperator(m, "flatweave", &flatweave, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.5,
                py::arg("Half_N") = false, py::arg("GeneID") = py::none(), py::arg("Parallel") = false);
    // An empty __test__ dict adds no extra doctests to the module.
    m.attr("__test__") = py::dict();
}
