// coinweave: binomial crossover of differential evolution.
#include <type_traits>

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

// A child takes the forced position j = rand() % lind from the other parent,
// then every other unit with probability pc, independently.  The frame never
// hands over a matrix without genes and two or more rows; with no gene there
// is nothing to write and nothing is drawn.
struct Binomial {
    // By gene: unit draws for the positions after j, then before j.
    template <class K>
    static void cross(crand::Stream& draws, const Genes& units, const K& kids, double pc, std::vector<char>&) {
        const size_t lind = units.lind;
        if (lind == 0) return;
        const size_t forced = draws.below(lind);
        kids.swap(forced);
        auto test = [&](size_t k) {
            if (pc > draws.unit())
                kids.swap(k);
            else
                kids.keep(k);
        };
        for (size_t k = forced + 1; k < lind; ++k) test(k);
        for (size_t k = 0; k < forced; ++k) test(k);
    }

    // By segment: positions in chromosome order, each whose segment is not
    // yet taken draws (the forced position too); the segment is taken whole
    // when the position is the forced one or pc > u.
    template <class K>
    static void cross(crand::Stream& draws, const Segments& units, const K& kids, double pc,
                      std::vector<char>& done) {
        const size_t lind = units.genes();
        if (lind == 0) return;
        done.assign(units.count(), 0);
        const size_t forced = draws.below(lind);
        for (size_t k = 0; k < lind; ++k) {
            const size_t g = units.unitOf(k);
            if (done[g]) continue;
            const double u = draws.unit();
            if (k == forced || pc > u) {
                swapUnit(units, kids, g);
                done[g] = 1;
            } else {
                kids.keep(k);
            }
        }
    }

    // Per-pair seeds: seed * (i + 2) for float64 genes, seed + i for int32
    // genes (both modulo 2^32).
    struct SeedTimesIndex {
        int32_t seed;
        uint32_t operator()(size_t i) const {
            return static_cast<uint32_t>(seed) * static_cast<uint32_t>(i + 2);
        }
    };

    template <bool Both, class T, class Units>
    static void pairs(const T* src, T* dst, const Job& job, const Units& units) {
        std::vector<char> done;
        auto body = [&](crand::Stream& draws, const auto& kids) { cross(draws, units, kids, job.pc, done); };
        if constexpr (std::is_same_v<T, double>)
            forPairs<T, Both>(src, dst, job, SeedTimesIndex{job.seed}, body);
        else
            forPairs<T, Both>(src, dst, job, SeedPlusIndex{job.seed}, body);
    }

    template <class T, class Units>
    static void global(const T* src, T* dst, const Job& job, const Units& units) {
        std::vector<char> done;
        forOffspring(dst, job, [&](crand::Stream& draws, T* row) {
            if (job.lind == 0) return;
            cross(draws, units, drawParents(draws, src, job, row), job.pc, done);
        });
    }
};

const Operator kOperator{Err{"coinweave"}, 0.7, msg::kXOVR, kParallelMessage,
                         /*parallelFirst=*/false, /*skipGeneless=*/true,
                         &run<Binomial, double>, &run<Binomial, int32_t>};

py::object coinweave(py::object OldChrom, py::object XOVR, py::object Half_N, py::object GeneID, py::object Parallel) {
    return cross(kOperator, OldChrom, XOVR, Half_N, GeneID, Parallel);
}

const std::string kHelp = weave::help::text(
    R"(
coinweave : function - 二项式分布交叉(Binomial distribution crossover)

描述:
    本函数对种群染色体矩阵进行差分进化的二项式分布交叉: 每个子代先随机选定一个必定交换的基因
    (或该基因所在的基因段)，取另一个亲代的该基因；其余每个基因(基因段)以交叉概率XOVR独立地
    决定是否取另一个亲代的基因。因此每个子代至少含有另一个亲代的一个基因(基因段)。
    全局交叉模式下，每个子代以随机选出的一个个体为基础，从另一个随机个体取基因。
)",
    "coinweave", "XOVR", weave::help::kXOVR, {weave::help::kDEReference}, "  ");

}  // namespace

PYBIND11_MODULE(coinweave, m) {
    defOperator(m, "coinweave", &coinweave, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("GeneID") = py::none(), py::arg("Parallel") = false);
}
