// monoweave: single-point crossover.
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

// One cut c = rand() % (n - 1) over the n units: units 0 .. c stay, the tail
// c + 1 .. n - 1 comes from the other parent.  Fewer than two units leave no
// cut: the children stay copies and nothing more is drawn.
struct SinglePoint {
    template <class Units, class K>
    static void cross(crand::Stream& draws, const Units& units, const K& kids, std::vector<size_t>&) {
        const size_t n = units.count();
        if (n < 2) return kids.keepAll();
        crossRun(units, kids, draws.below(n - 1) + 1, n);
    }
};

const Operator kOperator{Err{"monoweave"}, 0.7, msg::kXOVR, kParallelMessage,
                         /*parallelFirst=*/false, /*skipGeneless=*/false,
                         &run<CrossOnce<SinglePoint>, double>, &run<CrossOnce<SinglePoint>, int32_t>};

py::object monoweave(py::object OldChrom, py::object XOVR, py::object Half_N, py::object GeneID, py::object Parallel) {
    return cross(kOperator, OldChrom, XOVR, Half_N, GeneID, Parallel);
}

const std::string kHelp = weave::help::text(
    R"(
monoweave : function - 单点交叉(Single-point crossover)

描述:
    本函数对种群染色体矩阵进行单点交叉: 每次交叉随机选取一个交叉点，交叉点之后的全部基因来自
    另一个亲代，交叉点及其之前的基因来自自身的亲代。第一个基因(基因段)从不交换，最后一个基因
    (基因段)总被交换。按基因段交叉时，基因段按标识从小到大排列。
)",
    "monoweave", "XOVR", weave::help::pairedRate(weave::help::kXOVR));

}  // namespace

PYBIND11_MODULE(monoweave, m) {
    defOperator(m, "monoweave", &monoweave, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("GeneID") = py::none(), py::arg("Parallel") = false);
    m.attr("__test__") = py::dict();
}
