// deckweave: shuffle crossover.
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

// A crossing shuffles the n units (n draws), then cuts the order at
// c = rand() % (n - 1): the units at places c + 1 .. n - 1 come from the
// other parent.  A single unit leaves no cut: the children stay copies and
// nothing more is drawn.  Without genes the cut is still drawn (its
// remainder modulo -1 is 0) and there is nothing to write.
struct Shuffle {
    template <class Units, class K>
    static void cross(crand::Stream& draws, const Units& units, const K& kids, std::vector<size_t>& order) {
        const size_t n = units.count();
        if (n == 1) return kids.keepAll();
        shuffleUnits(draws, order, n);
        if (n == 0) {
            draws.next();
            return;
        }
        const size_t c = draws.below(n - 1);
        kids.keepAll();
        for (size_t place = c + 1; place < n; ++place) swapUnit(units, kids, order[place]);
    }
};

const Operator kOperator{Err{"deckweave"}, 0.7, msg::kXOVR, kParallelMessage,
                         /*parallelFirst=*/false, /*skipGeneless=*/false,
                         &run<CrossOnce<Shuffle>, double>, &run<CrossOnce<Shuffle>, int32_t>};

py::object deckweave(py::object OldChrom, py::object XOVR, py::object Half_N, py::object GeneID, py::object Parallel) {
    return cross(kOperator, OldChrom, XOVR, Half_N, GeneID, Parallel);
}

const std::string kHelp = weave::help::text(
    R"(
deckweave : function - 洗牌交叉(Shuffle crossover)

描述:
    本函数对种群染色体矩阵进行洗牌交叉: 每次交叉先把染色体的各个基因(或基因段)随机打乱顺序，
    再在打乱后的顺序上随机选取一个交叉点，排在交叉点之后的基因来自另一个亲代，其余基因来自
    自身的亲代。因此被交换的基因不必相邻，且交叉后的子代总含有两个亲代各至少一个基因(基因段)。
)",
    "deckweave", "XOVR", weave::help::pairedRate(weave::help::kXOVR),
    {R"(    [1] Eshelman L J, Caruana R A, Schaffer J D. Biases in the crossover landscape[C].
        Proceedings of the Third International Conference on Genetic Algorithms, 1989: 10-19.
)"});

}  // namespace

PYBIND11_MODULE(deckweave, m) {
    defOperator(m, "deckweave", &deckweave, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("GeneID") = py::none(), py::arg("Parallel") = false);
    m.attr("__test__") = py::dict();
}
