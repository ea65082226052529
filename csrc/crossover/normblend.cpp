// normblend: normal-distribution crossover of real-valued chromosomes.
#include <cmath>

#include "common/gauss.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/blendframe.hpp"
#include "crossover/blendhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"normblend"};
const blend::GeneValueTexts kScaleTexts{
    "A must be or bigger than 0. (当输入参数A为一个数时，它必须不小于0。)",
    "A must be a vector if A is an Numpy ndarray. (当A是Numpy ndarray类型时，A必须是一个一维数组。)",
    "A must be a vector which length is equal the length of chromosome. "
    "(当A是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "Every element of A must be or bigger than 0 if A is an array. "
    "(当输入参数A是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)",
    "The type of A must be int, float or Numpy ndarray. (输入参数A必须是float, int或者Numpy ndarray类型。)",
};

// A crossed gene: the sign draw s, then the next normal number g.  Parents
// closer than 2e-15 both give their mean (the draws are taken all the
// same); otherwise the children lie at M +- L * f, f = scale * g with its
// sign flipped when s * 2^-31 > 0.5.
void crossGene(crand::Stream& draws, gauss::State& normal, double scale, double x1, double x2, double& c1,
               double& c2) {
    const int32_t s = draws.next();
    const double g = gauss::gaussrand(draws, normal);
    const double L = (x1 - x2) * 0.5;
    const double M = (x1 + x2) * 0.5;
    if (std::fabs(L) <= 1e-15) {
        c1 = c2 = M;
        return;
    }
    double f = scale * g;
    if (s * crand::kUnit > 0.5) f = -f;
    c1 = M + L * f;
    c2 = M - L * f;
}

// Pairing modes: a gene is crossed when its draw u >= 0.5.  Every crossing
// pair starts a fresh normal state.  The first-children mode makes the same
// draws and keeps child 1.
void _normblend(const double* src, size_t nind, size_t lind, double* dst, bool both, const double* A, int32_t seed,
                double pc, bool perPair) {
    blend::pairs(src, nind, lind, dst, both, pc, seed, perPair,
                 [&](crand::Stream& draws, size_t, const double* p1, const double* p2, double* c1, double* c2) {
                     gauss::State normal;
                     for (size_t k = 0; k < lind; ++k) {
                         double y1 = p1[k], y2 = p2[k];
                         if (draws.unit() >= 0.5) crossGene(draws, normal, A[k], p1[k], p2[k], y1, y2);
                         c1[k] = y1;
                         if (c2 != nullptr) c2[k] = y2;
                     }
                 });
}

// Global mode, fresh normal state per offspring.  Per gene: r1, the draw l
// of the second pick (taken whether used or not), then u; u >= 0.5 crosses
// rows r1 and its second pick and keeps child 1, else row r1's gene.
void _normblend_gb(const double* src, size_t nind, size_t lind, double* dst, size_t num, const double* A,
                   int32_t seed, bool perOffspring) {
    blend::offspring(num, seed, perOffspring, blend::Discard::None, [&](crand::Stream& draws, size_t i) {
        gauss::State normal;
        double* c = dst + i * lind;
        for (size_t k = 0; k < lind; ++k) {
            const size_t r1 = draws.below(nind);
            const int32_t l = draws.next();
            const double x1 = src[r1 * lind + k];
            if (draws.unit() < 0.5) {
                c[k] = x1;
            } else {
                const size_t r2 = crand::distinctSecond(l, r1, nind);
                double unused;
                crossGene(draws, normal, A[k], x1, src[r2 * lind + k], c[k], unused);
            }
        }
    });
}

// Fewer than two rows give the argument itself, before anything else is read.
const blend::RealMember kMember{fail, kParallelMessage, blend::msg::kXOVR, blend::Small::FewRowsItself};

py::object normblend(py::object OldChrom, py::object XOVR, py::object Half_N, py::object A, py::object Parallel) {
    return blend::crossReal(
        kMember, OldChrom, XOVR, Half_N, Parallel,
        [&](const ChromDims& s) { return blend::geneValuesArg(A, 1.4826, s, fail, kScaleTexts); }, _normblend,
        _normblend_gb);
}

const std::string kHelp = help::sections(
    {R"(
normblend : function - 正态分布交叉(Normal distribution crossover)

描述:
    本函数对实数值染色体矩阵OldChrom进行正态分布交叉，返回新的种群染色体矩阵。
    配对的两个个体每个基因以0.5的概率交叉，交叉时两个子代关于父代均值对称，与均值的
    距离为父代差值的一半乘以一个正态分布的因子，该因子再乘以A。A越大子代越远离父代；
    A为1.4826时子代落在两个父代之间的概率为一半，A在(0, 1.4826]之间更利于局部搜索。
)",
     blend::help::kPairing},
    help::callForms("NewChrom", "normblend", {"OldChrom"}, {"XOVR", "Half_N", "A", "Parallel"}),
    {R"(    OldChrom : array - 种群染色体矩阵，每行对应一个个体，按float64处理。少于两行时原样返回。
)",
     blend::help::kXOVR, blend::help::kHalfNXOVR,
     R"(    A        : float/array - (可选参数)正态分布因子的缩放系数，一个不小于0的数或长度等于
                       染色体长度、元素均不小于0的一维Numpy ndarray，缺省或为None时默认为1.4826。
)",
     blend::help::kParallel},
    {blend::help::kNewChromReal},
    {R"(    [1] Ono I, Kobayashi S. A Real-coded Genetic Algorithm for Function Optimization Using
        Unimodal Normal Distribution Crossover[C]. Proceedings of the 7th International
        Conference on Genetic Algorithms, 1997: 246-253.
)"});

}  // namespace

PYBIND11_MODULE(normblend, m) {
    defOperator(m, "normblend", &normblend, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("A") = 1.4826, py::arg("Parallel") = py::none());
}
