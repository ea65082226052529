// midblend: intermediate crossover of real-valued chromosomes.
#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/blendframe.hpp"
#include "crossover/blendhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using blend::AlphaForm;
using blend::lineGene;

const Err fail{"midblend"};
const blend::AlphaTexts kAlphaTexts{
    "The value of Alpha is illegal. (输入参数Alpha的值不合法，详见midblend帮助文档。)",
    "Alpha illegal. (输入参数Alpha不合法，详见midblend帮助文档。)",
    "Some elements of Alpha are illegal. (输入参数Alpha的数据不合法，详见midblend帮助文档。)",
};

// Pairing modes, one factor per gene: drawn (child 1's, then child 2's,
// gene by gene), the number Alpha, or Alpha[r][k] for gene k of the child
// written to row r.
void _midblend(const double* src, size_t nind, size_t lind, double* dst, bool both, const blend::Alpha& alpha,
               int32_t seed, double pc, bool perPair) {
    // Child 2 of pair j is written to row j + h, so its Alpha factors come from row j + h; with
    // nind 5, h is 2, and pair 1's second child reads Alpha row 3.
    const size_t h = nind / 2;
    blend::pairs(src, nind, lind, dst, both, pc, seed, perPair,
                 [&](crand::Stream& draws, size_t j, const double* p1, const double* p2, double* c1, double* c2) {
                     switch (alpha.form) {
                         case AlphaForm::Drawn:
                             for (size_t k = 0; k < lind; ++k) {
                                 // Draws alternate per gene, child 1's factor then child 2's, so
                                 // keeping only first children shortens the stream and changes
                                 // later factors.
                                 c1[k] = lineGene(blend::factorDraw(draws), p1[k], p2[k]);
                                 // c2 is null when only first children are kept.
                                 if (c2 != nullptr) c2[k] = lineGene(blend::factorDraw(draws), p1[k], p2[k]);
                             }
                             break;
                         case AlphaForm::Number:
                             // With one factor for every gene, both children are identical, so
                             // child 2 is a copy of child 1.
                             for (size_t k = 0; k < lind; ++k) c1[k] = lineGene(alpha.value, p1[k], p2[k]);
                             if (c2 != nullptr) blend::copyRow(c1, c2, lind);
                             break;
                         case AlphaForm::Array: {
                             // Child 1 is written to row j, so it reads Alpha row j.
                             const double* a1 = alpha.array.data + j * lind;
                             for (size_t k = 0; k < lind; ++k) c1[k] = lineGene(a1[k], p1[k], p2[k]);
                             if (c2 != nullptr) {
                                 const double* a2 = alpha.array.data + (j + h) * lind;
                                 for (size_t k = 0; k < lind; ++k) c2[k] = lineGene(a2[k], p1[k], p2[k]);
                             }
                             break;
                         }
                     }
                 });
}

// Global mode: the two parent rows drawn afresh for every gene, then its
// factor: drawn after them, the number Alpha, or Alpha[r1][k] of the first
// parent's row.
void _midblend_gb(const double* src, size_t nind, size_t lind, double* dst, size_t num, const blend::Alpha& alpha,
                  int32_t seed, bool perOffspring) {
    blend::offspring(num, seed, perOffspring, blend::Discard::None, [&](crand::Stream& draws, size_t i) {
        double* c = dst + i * lind;
        for (size_t k = 0; k < lind; ++k) {
            // The parents are redrawn for each gene, so one child can mix genes from many rows; r2
            // comes from distinctSecond given r1.
            const size_t r1 = draws.below(nind);
            const size_t r2 = crand::distinctSecond(draws, r1, nind);
            double a = alpha.value;
            // In the drawn form, each gene consumes draws in the order r1, r2, then factor; the
            // number form keeps alpha.value.
            if (alpha.form == AlphaForm::Drawn) a = blend::factorDraw(draws);
            // The array form indexes by the first parent's row r1, not by the child's row i.
            if (alpha.form == AlphaForm::Array) a = alpha.array.data[r1 * lind + k];
            c[k] = lineGene(a, src[r1 * lind + k], src[r2 * lind + k]);
        }
    });
}

const blend::RealMember kMember{fail, kParallelSpaced, blend::msg::kRecOpt,
                                 blend::Small::OneRowItself};

py::object midblend(py::object OldChrom, py::object RecOpt, py::object Half_N, py::object Alpha,
                    py::object Parallel) {
    // Alpha is parsed through a callback that receives the matrix sizes, so alphaArg can check an
    // array form against nind by lind.
    return blend::crossReal(
        kMember, OldChrom, RecOpt, Half_N, Parallel,
        [&](const ChromDims& s) { return blend::alphaArg(Alpha, s.nind, s.lind, fail, kAlphaTexts); }, _midblend,
        _midblend_gb);
}

const std::string kHelp = help::sections(
    {R"(
midblend : function - 中间重组(Intermediate recombination)

描述:
    本函数对实数值染色体矩阵OldChrom中配对的个体进行中间重组，返回新的种群染色体矩阵。
    子代为 OldChrom1 + a * (OldChrom2 - OldChrom1)，其中a是长度等于染色体长度的向量，
    元素在[-0.25, 1.25)之间，不同交配个体的a各不相同，由Alpha决定。
)",
     blend::help::kPairing},
    help::callForms("NewChrom", "midblend", {"OldChrom"}, {"RecOpt", "Half_N", "Alpha", "Parallel"}),
    {blend::help::kOldChromReal, blend::help::kRecOpt, blend::help::kHalfNRecOpt,
     R"(    Alpha    : float/array - (可选参数)一个[-0.25, 1.25)之间的数，作为a的所有元素；或与
                       OldChrom大小相同、元素均在[-0.25, 1.25)之间的Numpy ndarray矩阵，
                       每行是一个子代的a。缺省或为None时a为[-0.25, 1.25)之间的随机数矩阵。
)",
     blend::help::kParallel},
    {blend::help::kNewChromReal},
    {blend::help::kBreederReference});

}  // namespace

PYBIND11_MODULE(midblend, m) {
    // With Alpha None, the factors are drawn per gene, as the help text describes for the default;
    // RecOpt defaults to 0.7.
    defOperator(m, "midblend", &midblend, kHelp, py::arg("OldChrom"), py::arg("RecOpt") = 0.7,
                py::arg("Half_N") = false, py::arg("Alpha") = py::none(), py::arg("Parallel") = false);
}
