// spreadblend: simulated binary crossover (SBX) of real-valued chromosomes.
#include <cmath>

#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/blendframe.hpp"
#include "crossover/blendhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"spreadblend"};
// These are geneValuesArg's messages for n, in the order of its cases: a negative number, a
// non-vector array, a wrong length, a negative element, and a wrong type.
const blend::GeneValueTexts kIndexTexts{
    "n must be or bigger than 0. (当输入参数n为一个数时，它必须不小于0。)",
    "n must be a vector if n is an Numpy ndarray. (当n是Numpy ndarray类型时，n必须是一个一维数组。)",
    "n must be a vector which length is equal the length of chromosome. "
    "(当n是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "Every element of n must be or bigger than 0 if n is an array. "
    "(当输入参数n是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)",
    "The type of n must be int, float or Numpy ndarray. (输入参数n必须是float, int或者Numpy ndarray类型。)",
};

// The spread factor of a crossed gene: u2 gives the base, n the exponent,
// u3 the sign.
double spread(crand::Stream& draws, double n) {
    // u2 <= 0.5 gives a base of at most 1, so beta <= 1 (contracting); a larger u2 gives beta > 1.
    // With n = 20, u2 = 0.25 gives beta = 0.5^(1/21) ≈ 0.968, and u2 = 0.75 gives 2^(1/21) ≈
    // 1.034.
    const double u2 = draws.unit();
    const double base = u2 <= 0.5 ? 2.0 * u2 : 1.0 / (2.0 * (1.0 - u2));
    const double beta = std::pow(base, 1.0 / (n + 1.0));
    // The sign draw always follows the base draw, so each crossed gene takes exactly two draws
    // after its crossing draw.
    return draws.unit() < 0.5 ? -beta : beta;
}

// near + far = x1 + x2, so the two children sit symmetrically about the parents' mean. With beta =
// 1 they are the parents themselves. With x1 = 1, x2 = 3 and beta = 0.968, near ≈ 1.032 and far ≈
// 2.968.
double near(double beta, double x1, double x2) { return ((1.0 + beta) * x1 + (1.0 - beta) * x2) * 0.5; }
double far(double beta, double x1, double x2) { return ((1.0 - beta) * x1 + (1.0 + beta) * x2) * 0.5; }

// Pairing modes.  Both children: a gene is crossed when its draw u1 < 0.5;
// first children only: when u1 >= 0.5.
void _spreadblend(const double* src, size_t nind, size_t lind, double* dst, bool both, const double* n, int32_t seed,
                  double pc, bool perPair) {
    blend::pairs(src, nind, lind, dst, both, pc, seed, perPair,
                 [&](crand::Stream& draws, size_t, const double* p1, const double* p2, double* c1, double* c2) {
                     // With both children, each gene takes one crossing draw and then, only when
                     // crossing, the two spread draws. Both children share one beta, so the stream
                     // position depends on how many genes crossed.
                     if (c2 != nullptr) {
                         for (size_t k = 0; k < lind; ++k) {
                             if (draws.unit() < 0.5) {
                                 const double beta = spread(draws, n[k]);
                                 c1[k] = near(beta, p1[k], p2[k]);
                                 c2[k] = far(beta, p1[k], p2[k]);
                             } else {
                                 c1[k] = p1[k];
                                 c2[k] = p2[k];
                             }
                         }
                     } else {
                         // With first children only, the crossing test is reversed (u1 >= 0.5),
                         // and only the near child of P1 and P2 is kept.
                         for (size_t k = 0; k < lind; ++k)
                             c1[k] = draws.unit() >= 0.5 ? near(spread(draws, n[k]), p1[k], p2[k]) : p1[k];
                     }
                 });
}

// Global mode: every gene from freshly drawn rows r1 and r2; crossed when
// its draw u1 < 0.5, else a copy of row r1's gene.
void _spreadblend_gb(const double* src, size_t nind, size_t lind, double* dst, size_t num, const double* n,
                     int32_t seed, bool perOffspring) {
    blend::offspring(num, seed, perOffspring, blend::Discard::None, [&](crand::Stream& draws, size_t i) {
        double* c = dst + i * lind;
        for (size_t k = 0; k < lind; ++k) {
            // Each gene picks its own rows, so one offspring mixes genes from many individuals.
            const size_t r1 = draws.below(nind);
            const int32_t d = draws.next();  // drawn for every gene, used or not
            const double x1 = src[r1 * lind + k];
            if (draws.unit() >= 0.5) {
                c[k] = x1;
            } else {
                // d is consumed for every gene, so the stream advances the same way whether the
                // gene is copied or crossed.
                const size_t r2 = crand::distinctSecond(d, r1, nind);
                c[k] = near(spread(draws, n[k]), x1, src[r2 * lind + k]);
            }
        }
    });
}

const blend::RealMember kMember{fail, kParallelSpaced, blend::msg::kXOVR, blend::Small::OneRowCopy};

// The lambda gets the chromosome dimensions, so an array n is checked against the chromosome
// length. When n is omitted, 20.0 is used, the same as the keyword default below.
py::object spreadblend(py::object OldChrom, py::object XOVR, py::object Half_N, py::object n, py::object Parallel) {
    return blend::crossReal(
        kMember, OldChrom, XOVR, Half_N, Parallel,
        [&](const ChromDims& s) { return blend::geneValuesArg(n, 20.0, s, fail, kIndexTexts); }, _spreadblend,
        _spreadblend_gb);
}

const std::string kHelp = help::sections(
    {R"(
spreadblend : function - 模拟二进制交叉(Simulated binary crossover, SBX)

描述:
    本函数对实数值染色体矩阵OldChrom进行模拟二进制交叉，返回新的种群染色体矩阵。
    配对的两个个体每个基因以0.5的概率交叉，交叉时两个子代位于父代均值的两侧，
    与均值的距离由分布指数n控制的扩展因子决定，n越大子代越靠近父代。
)",
     blend::help::kPairing},
    help::callForms("NewChrom", "spreadblend", {"OldChrom"}, {"XOVR", "Half_N", "n", "Parallel"}),
    {blend::help::kOldChromReal, blend::help::kXOVR, blend::help::kHalfNXOVR,
     R"(    n        : float/array - (可选参数)分布指数，一个不小于0的数或长度等于染色体长度、
                       元素均不小于0的一维Numpy ndarray，缺省或为None时默认为20。
)",
     blend::help::kParallel},
    {blend::help::kNewChromReal},
    {R"(    [1] Deb K, Agrawal R B. Simulated Binary Crossover for Continuous Search Space[J].
        Complex Systems, 1995, 9(3): 115-148.
)"});

}  // namespace

PYBIND11_MODULE(spreadblend, m) {
    // XOVR defaults to 0.7 and n to 20. Parallel defaults to False here, whereas normblend uses
    // None.
    defOperator(m, "spreadblend", &spreadblend, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("n") = 20, py::arg("Parallel") = false);
}
