// pickblend: discrete recombination.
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

// With both children, each child decides on its own: at every gene child 1
// draws u1 (takes the other parent's gene when pc > u1), then child 2 draws
// u2.  With first children only, and in the global mode, the discrete
// crossover is the uniform one.
struct Discrete {
    template <class T>
    static void choose(crand::Stream& draws, const Genes& units, const Kids<T, true>& kids, double pc,
                       std::vector<char>&, std::vector<char>&) {
        for (size_t j = 0; j < units.lind; ++j) {
            kids.c1[j] = pc > draws.unit() ? kids.b[j] : kids.a[j];
            kids.c2[j] = pc > draws.unit() ? kids.a[j] : kids.b[j];
        }
    }

    // Each child takes a segment whole from the other parent at the first
    // of its positions (in chromosome order) that draws pc > u; at one
    // position child 1's draw, when made, precedes child 2's.
    template <class T>
    static void choose(crand::Stream& draws, const Segments& units, const Kids<T, true>& kids, double pc,
                       std::vector<char>& done1, std::vector<char>& done2) {
        done1.assign(units.count(), 0);
        done2.assign(units.count(), 0);
        for (size_t j = 0; j < units.genes(); ++j) {
            const size_t k = units.unitOf(j);
            if (!done1[k]) {
                if (pc > draws.unit()) {
                    units.each(k, [&](size_t p) { kids.c1[p] = kids.b[p]; });
                    done1[k] = 1;
                } else {
                    kids.c1[j] = kids.a[j];
                }
            }
            if (!done2[k]) {
                if (pc > draws.unit()) {
                    units.each(k, [&](size_t p) { kids.c2[p] = kids.a[p]; });
                    done2[k] = 1;
                } else {
                    kids.c2[j] = kids.b[j];
                }
            }
        }
    }

    template <bool Both, class T, class Units>
    static void pairs(const T* src, T* dst, const Job& job, const Units& units) {
        if constexpr (!Both) {
            Uniform::pairs<false, T>(src, dst, job, units);
        } else {
            std::vector<char> done1, done2;
            forPairs<T, true>(src, dst, job, [&](crand::Stream& draws, const Kids<T, true>& kids) {
                choose(draws, units, kids, job.pc, done1, done2);
            });
        }
    }

    template <class T, class Units>
    static void global(const T* src, T* dst, const Job& job, const Units& units) {
        Uniform::global<T>(src, dst, job, units);
    }
};

const Operator kOperator{Err{"pickblend"}, 0.5, msg::kRecOpt, kParallelSpaced,
                         /*parallelFirst=*/false, /*skipGeneless=*/false,
                         &run<Discrete, double>, &run<Discrete, int32_t>};

py::object pickblend(py::object OldChrom, py::object RecOpt, py::object Half_N, py::object GeneID,
                     py::object Parallel) {
    return cross(kOperator, OldChrom, RecOpt, Half_N, GeneID, Parallel);
}

const std::string kHelp = weave::help::text(
    R"(
pickblend : function - 离散重组(Discrete recombination)

描述:
    本函数对种群染色体矩阵进行离散重组: 配对的两个亲代产生两个子代，每个子代在每个基因(或基因段)
    上都以重组概率RecOpt独立地决定是否取另一个亲代的基因，两个子代各自抽取随机数，互不影响。
    Half_N为True时只生成每对的第一个子代，此时与均匀分布交叉相同；全局交叉模式下也与均匀分布
    交叉相同: 子代的每个基因(基因段)分别来自从整个种群中随机选出的一个个体。
)",
    "pickblend", "RecOpt",
    weave::help::pairedRate("    RecOpt   : float - (可选参数)重组概率，取值范围为[0, 1]，缺省或为None时默认为0.5。\n"),
    {R"(    [1] Mühlenbein H, Schlierkamp-Voosen D. Predictive Models for the Breeder Genetic Algorithm I.
        Continuous Parameter Optimization[J]. Evolutionary Computation, 1993, 1(1): 25-49.
)"});

}  // namespace

PYBIND11_MODULE(pickblend, m) {
    defOperator(m, "pickblend", &pickblend, kHelp, py::arg("OldChrom"), py::arg("RecOpt") = 0.5,
                py::arg("Half_N") = false, py::arg("GeneID") = py::none(), py::arg("Parallel") = false);
    m.attr("__test__") = py::dict();
}
