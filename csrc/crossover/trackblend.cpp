// trackblend: line crossover of real-valued chromosomes.
#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/blendframe.hpp"
#include "crossover/blendhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using blend::AlphaForm;

const Err fail{"trackblend"};
const blend::AlphaTexts kAlphaTexts{
    "The value of Alpha is illegal. (输入参数Alpha的值不合法，详见trackblend帮助文档。)",
    "Alpha illegal. (输入参数Alpha不合法，详见trackblend帮助文档。)",
    "Some elements of Alpha are illegal. (输入参数Alpha的数据不合法，详见trackblend帮助文档。)",
};

// Every gene of a child on the line through its parents, by one factor.
void line(double a, const double* p1, const double* p2, double* c, size_t lind) {
    for (size_t k = 0; k < lind; ++k) c[k] = blend::lineGene(a, p1[k], p2[k]);
}

// Pairing modes.  The factor of a child: drawn once per child right after
// the crossing draw (child 1's, then child 2's), the number Alpha, or
// Alpha[r] for the child written to row r.
void _trackblend(const double* src, size_t nind, size_t lind, double* dst, bool both, const blend::Alpha& alpha,
                 int32_t seed, double pc, bool perPair) {
    const size_t h = nind / 2;
    blend::pairs(src, nind, lind, dst, both, pc, seed, perPair,
                 [&](crand::Stream& draws, size_t j, const double* p1, const double* p2, double* c1, double* c2) {
                     double a1 = alpha.value, a2 = alpha.value;
                     if (alpha.form == AlphaForm::Drawn) {
                         a1 = blend::factorDraw(draws);
                         if (c2 != nullptr) a2 = blend::factorDraw(draws);
                     } else if (alpha.form == AlphaForm::Array) {
                         a1 = alpha.array.data[j];
                         if (c2 != nullptr) a2 = alpha.array.data[j + h];
                     }
                     line(a1, p1, p2, c1, lind);
                     if (c2 != nullptr) line(a2, p1, p2, c2, lind);
                 });
}

// Global mode: one factor per offspring (drawn first, the number Alpha, or
// Alpha[i]); the two parent rows are drawn afresh for every gene.  With a
// number Alpha the draw that would have been the factor is still taken and
// thrown away after every seeding.
void _trackblend_gb(const double* src, size_t nind, size_t lind, double* dst, size_t num, const blend::Alpha& alpha,
                    int32_t seed, bool perOffspring) {
    const auto discard = alpha.form == AlphaForm::Number ? blend::Discard::AfterEverySeed : blend::Discard::None;
    blend::offspring(num, seed, perOffspring, discard, [&](crand::Stream& draws, size_t i) {
        double a = alpha.value;
        if (alpha.form == AlphaForm::Drawn) a = blend::factorDraw(draws);
        if (alpha.form == AlphaForm::Array) a = alpha.array.data[i];
        double* c = dst + i * lind;
        for (size_t k = 0; k < lind; ++k) {
            const size_t r1 = draws.below(nind);
            const size_t r2 = crand::distinctSecond(draws, r1, nind);
            c[k] = blend::lineGene(a, src[r1 * lind + k], src[r2 * lind + k]);
        }
    });
}

const blend::RealMember kMember{fail, kParallelSpaced, blend::msg::kRecOpt, blend::Small::OneRowCopy};

py::object trackblend(py::object OldChrom, py::object RecOpt, py::object Half_N, py::object Alpha,
                      py::object Parallel) {
    return blend::crossReal(
        kMember, OldChrom, RecOpt, Half_N, Parallel,
        [&](const ChromDims& s) { return blend::alphaArg(Alpha, s.nind, -1, fail, kAlphaTexts); }, _trackblend,
        _trackblend_gb);
}

const std::string kHelp = help::sections(
    {R"(
trackblend : function - 线性重组(Line recombination)

描述:
    本函数对实数值染色体矩阵OldChrom中配对的个体进行线性重组，返回新的种群染色体矩阵。
    子代为 OldChrom1 + a * (OldChrom2 - OldChrom1)，其中a是[-0.25, 1.25)之间的随机数，
    同一子代的所有基因共用一个a，不同交配个体的a各不相同。线性重组是中间重组的特例。
)",
     blend::help::kPairing},
    help::callForms("NewChrom", "trackblend", {"OldChrom"}, {"RecOpt", "Half_N", "Alpha", "Parallel"}),
    {blend::help::kOldChromReal, blend::help::kRecOpt, blend::help::kHalfNRecOpt,
     R"(    Alpha    : float/array - (可选参数)线性重组的系数a：一个[-0.25, 1.25]之间的数(所有子代
                       共用)，或长度等于Nind、元素均在[-0.25, 1.25)之间的一维Numpy ndarray
                       (第r个元素用于结果第r行的子代)。缺省或为None时a为随机数。
)",
     blend::help::kParallel},
    {blend::help::kNewChromReal},
    {blend::help::kBreederReference});

}  // namespace

PYBIND11_MODULE(trackblend, m) {
    defOperator(m, "trackblend", &trackblend, kHelp, py::arg("OldChrom"), py::arg("RecOpt") = 0.7,
                py::arg("Half_N") = false, py::arg("Alpha") = py::none(), py::arg("Parallel") = false);
}
