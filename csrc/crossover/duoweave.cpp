// duoweave: two-point crossover.
#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/weavecores.hpp"
#include "crossover/weaveframe.hpp"
#include "crossover/weavehelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::weave;

// Messages: the frame's (crossover/weaveframe.hpp), in its check order.

// Two cut draws a, b over the units; units min(a, b) .. max(a, b), both
// included, come from the other parent.  Without genes there is no cut: the
// children stay copies and nothing more is drawn.
struct TwoPoint {
    template <class Units, class K>
    static void cross(crand::Stream& draws, const Units& units, const K& kids, std::vector<size_t>&) {
        const size_t n = units.count();
        if (n == 0) return kids.keepAll();
        const size_t a = draws.below(n);
        const size_t b = draws.below(n);
        crossRun(units, kids, std::min(a, b), std::max(a, b) + 1);
    }
};

const Operator kOperator{Err{"duoweave"}, 0.7, msg::kXOVR, kParallelSpaced,
                         /*parallelFirst=*/false, /*skipGeneless=*/false,
                         &run<CrossOnce<TwoPoint>, double>, &run<CrossOnce<TwoPoint>, int32_t>};

py::object duoweave(py::object OldChrom, py::object XOVR, py::object Half_N, py::object GeneID, py::object Parallel) {
    return cross(kOperator, OldChrom, XOVR, Half_N, GeneID, Parallel);
}

const std::string kHelp = weave::help::text(
    R"(
duoweave : function - 两点交叉(Double-point crossover)

描述:
    本函数对种群染色体矩阵进行两点交叉: 每次交叉随机选取两个交叉点，两个交叉点之间(包括交叉点
    本身)的基因来自另一个亲代，其余基因来自自身的亲代。两个交叉点相同时只交换一个基因。
)",
    "duoweave", "XOVR", weave::help::pairedRate(weave::help::kXOVR));

}  // namespace

PYBIND11_MODULE(duoweave, m) {
    defOperator(m, "duoweave", &duoweave, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("GeneID") = py::none(), py::arg("Parallel") = false);
    m.attr("__test__") = py::dict();
}
