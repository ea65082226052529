// orderweave: order crossover (OX) of permutation chromosomes.
#include <algorithm>
#include <cstdint>

#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/blendframe.hpp"
#include "crossover/blendhelp.hpp"
#include "crossover/blendperm.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using blend::slot;

const Err fail{"orderweave"};

// Scratch of one call, allocated before the seed draw and reused by every
// child: a mark per value of the range (the values of the kept segment carry
// the child's stamp, so nothing is cleared between children) and the list
// of the other parent's genes that the child takes.
struct Scratch {
    std::vector<uint32_t> mark;
    std::vector<int32_t> fill;
    uint32_t stamp = 0;
    Scratch(const blend::PermChrom& c, size_t lind) : mark(c.range, 0), fill(lind) {}

    uint32_t nextStamp() {
        if (stamp == UINT32_MAX) {
            std::fill(mark.begin(), mark.end(), 0);
            stamp = 0;
        }
        return ++stamp;
    }
};

// One child: A's segment lo..hi stays in place; the other positions, from
// the first one on (0 .. lo-1, then hi+1 .. lind-1), take B's genes that are
// not in A's segment, in B's order.  B's genes left over (segment values of
// A that B lacks leave room for them) are dropped.
void orderChild(const int32_t* A, const int32_t* B, int32_t* child, size_t lind, blend::Cuts cut, int32_t lb,
                Scratch& s) {
    uint32_t* mark = s.mark.data();
    int32_t* fill = s.fill.data();
    const uint32_t stamp = s.nextStamp();
    for (size_t k = cut.lo; k <= cut.hi; ++k) mark[slot(A[k], lb)] = stamp;
    size_t n = 0;
    for (size_t k = 0; k < lind; ++k) {
        fill[n] = B[k];
        n += mark[slot(B[k], lb)] != stamp;
    }
    blend::copyRow(fill, child, cut.lo);
    blend::copyRow(fill + cut.lo, child + cut.hi + 1, lind - cut.hi - 1);
    blend::copyRow(A + cut.lo, child + cut.lo, cut.hi - cut.lo + 1);
}

// Pairing modes: one pair of cuts for both children (child 1 keeps P1's
// segment, child 2 P2's).  With one gene (first children only) a crossing
// pair's child is P2's gene.
void _orderweave(const int32_t* src, size_t nind, size_t lind, int32_t lb, Scratch& scratch, int32_t* dst, bool both,
                 double pc, int32_t seed, bool perPair) {
    blend::pairs(src, nind, lind, dst, both, pc, seed, perPair,
                 [&](crand::Stream& draws, size_t, const int32_t* p1, const int32_t* p2, int32_t* c1, int32_t* c2) {
                     if (lind < 2) {
                         c1[0] = p2[0];
                         return;
                     }
                     const blend::Cuts cut = blend::drawCuts(draws, lind);
                     orderChild(p1, p2, c1, lind, cut, lb, scratch);
                     if (c2 != nullptr) orderChild(p2, p1, c2, lind, cut, lb, scratch);
                 });
}

// Global mode: seeded once, the first draw is thrown away; per offspring the
// parents r1 and its second pick, then the cuts, and the child keeping
// r1's segment; with one gene, row r1's gene.
void _orderweave_gb(const int32_t* src, size_t nind, size_t lind, int32_t lb, Scratch& scratch, int32_t* dst,
                    size_t num, int32_t seed, bool perOffspring) {
    blend::offspring(num, seed, perOffspring, blend::Discard::AfterFirstSeed, [&](crand::Stream& draws, size_t i) {
        const size_t r1 = draws.below(nind);
        const size_t r2 = crand::distinctSecond(draws, r1, nind);
        int32_t* c = dst + i * lind;
        if (lind < 2) {
            c[0] = src[r1 * lind];
            return;
        }
        const blend::Cuts cut = blend::drawCuts(draws, lind);
        orderChild(src + r1 * lind, src + r2 * lind, c, lind, cut, lb, scratch);
    });
}

py::object orderweave(py::object OldChrom, py::object XOVR, py::object Half_N, py::object Parallel,
                      py::object /*params4*/) {
    const bool parallel = parallelArg(Parallel, fail);
    return blend::crossPermutation<Scratch>(
        OldChrom, Half_N, parallel, fail,
        [&] { return blend::toDouble(blend::probabilityArg(XOVR, fail, blend::msg::kXOVR)); }, _orderweave,
        _orderweave_gb);
}

const std::string kHelp = help::sections(
    {R"(
orderweave : function - 顺序交叉(Order crossover, OX)

描述:
    本函数对排列编码的种群染色体矩阵OldChrom进行顺序交叉，返回新的种群染色体矩阵。
    在两个随机切点之间，子代保留一个父代的片段(位置不变)，其余位置从第一个位置起，
    按另一个父代中的先后顺序依次填入该父代中不属于此片段的基因。
)",
     blend::help::kPairing},
    help::callForms("NewChrom", "orderweave", {"OldChrom"}, {"XOVR", "Half_N", "Parallel", "params4"}),
    {blend::help::kOldChromPerm, blend::help::kXOVR, blend::help::kHalfNXOVR, blend::help::kParallel,
     R"(    params4  : 无用参数，仅为与其他交叉算子保持参数位置一致而保留。
)"},
    {blend::help::kNewChromPerm},
    {R"(    [1] Davis L. Applying Adaptive Algorithms to Epistatic Domains[C]. Proceedings of the
        9th International Joint Conference on Artificial Intelligence, 1985: 162-164.
)"});

}  // namespace

PYBIND11_MODULE(orderweave, m) {
    defOperator(m, "orderweave", &orderweave, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("Parallel") = false, py::arg("params4") = py::none());
}
