// belljolt: Gaussian mutation of real-integer populations.
#include <cmath>

#include "common/crand.hpp"
#include "common/gauss.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "mutation/fixtype.hpp"
#include "mutation/realframe.hpp"
#include "mutation/realhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::mutation;

// Messages, in check order: real::msg::kEncoding, kParallelMessage,
// real::msg::kFixType, kFieldArray, kFieldRows, kFieldColumns, the Pm
// messages (real::kPmMessages), then Sigma3's.
const Err fail{"belljolt"};
// Mutates each gene of a real-integer population with probability Pm by drawing from a normal
// distribution around a centre, which is the old value or, with Middle set, the column's midpoint.
// belljolt checks the arguments and classifies Sigma3 as a flag, a number or an array.
// real::mutateCall then hands the chromosome, the bounds and a seed to one of three cores. Each
// core builds a step rule and passes it to mutateRows, which wraps real::mutateGenes and keeps one
// gauss::State for the whole call. kSigma3 holds Sigma3's three messages for real::spreadKind.
const real::SpreadMessages kSigma3{
    "Sigma3 must not be smaller than 0 when it is a scalar. (当输入参数Sigma3是个标量时，它必须不小于0。)",
    "Sigma3 illegal. (输入参数Sigma3不合法，详见belljolt帮助文档。)",
    "All elements of Sigma3 must not be smaller than 0 when it is a array. "
    "(当输入参数Sigma3是个Numpy ndarray一维数组时，它的所有元素必须不小于0。)",
};

// The shared loop of the three cores (real::mutateGenes): a mutating gene
// moves to step(j, x, c, g) around the centre c.  The Gaussian pair in
// progress carries over from row to row, or restarts with each row under
// per-row seeding.
template <class Step>
void mutateRows(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
                double* newChrom, const double* pm, bool middle, int32_t fixType, int32_t seed, bool perRow,
                Step&& step) {
    // Both lambdas below capture this state by reference: the reset lambda replaces it and the
    // step lambda hands it to step, so they share the same pair in progress.
    gauss::State g;
    real::mutateGenes(
        chrom, nind, lind, lbs, ubs, varTypes, newChrom, pm, middle, fixType, seed, perRow,
        [&] {
            // With per-row seeding, each row starts from an empty pair. A row's draws then depend
            // on its own stream alone, not on how many numbers earlier rows used up.
            if (perRow) g = gauss::State();
        },
        [&](crand::Stream& draws, size_t j, double x, double c) { return step(draws, g, j, x, c); });
}

// Sigma3 a bool: True measures the old value's distance to its nearer
// bound, False a sixth of the column's width; a number is drawn even for
// a zero deviation.
void _belljolt_bool(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
                    double* newChrom, const double* pm, int32_t sigmaFlag, int32_t middle, int32_t fixType,
                    int32_t seed, bool perRow) {
    mutateRows(chrom, nind, lind, lbs, ubs, varTypes, newChrom, pm, middle == 1, fixType, seed, perRow,
               [&](crand::Stream& draws, gauss::State& g, size_t j, double x, double c) {
                   // The deviation uses the old value x even when Middle makes the midpoint the
                   // centre. Example: lb 0, ub 10, x 2 with the flag set gives s = min(8, 2) / 3 ≈
                   // 0.667, so three deviations reach exactly the nearer bound. With the flag
                   // unset, s = 10 / 6 ≈ 1.667 whatever x is.
                   const double s = sigmaFlag == 1 ? std::fmin(std::fabs(ubs[j] - x), std::fabs(x - lbs[j])) / 3.0
                                                   : (ubs[j] - lbs[j]) / 6.0;
                   // This draw happens even when x sits on a bound and s is 0, so every mutating
                   // gene consumes Gaussian numbers in this core.
                   const double z = gauss::gaussrand(draws, g);
                   return c + s * z;
               });
}

// sd[j] per column: a deviation of at most 1e-15 keeps the centre and
// takes no number from the pair in progress.
void deviateRows(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
                 double* newChrom, const double* pm, const double* sd, int32_t middle, int32_t fixType, int32_t seed,
                 bool perRow) {
    mutateRows(chrom, nind, lind, lbs, ubs, varTypes, newChrom, pm, middle == 1, fixType, seed, perRow,
               [&](crand::Stream& draws, gauss::State& g, size_t j, double, double c) {
                   const double s = sd[j];
                   // The negated comparison also sends a NaN deviation to the centre. Because no
                   // number is drawn here, zero-deviation columns shift which Gaussian numbers
                   // later genes receive; the flag core always draws.
                   if (!(s > 1e-15)) return c;
                   const double z = gauss::gaussrand(draws, g);
                   return c + s * z;
               });
}

// Sigma3 a number: three deviations for every column, a discrete column
// adding 0.499999 first.
void _belljolt_scalar(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs,
                      const int32_t* varTypes, double sigma3, double* newChrom, const double* pm, int32_t middle,
                      int32_t fixType, int32_t seed, bool perRow) {
    std::vector<double> sd(lind);
    // Example: sigma3 3 gives sd 1 for a continuous column. For a discrete column (varTypes 1),
    // num::kWiden is added first, giving sd ≈ 1.167. Sigma3 0 gives sd 0 on a continuous column,
    // so those genes stay at the centre.
    for (size_t j = 0; j < lind; ++j) sd[j] = varTypes[j] == 1 ? (sigma3 + num::kWiden) / 3.0 : sigma3 / 3.0;
    deviateRows(chrom, nind, lind, lbs, ubs, varTypes, newChrom, pm, sd.data(), middle, fixType, seed, perRow);
}

// Sigma3 a vector: rescaled in place to the deviations themselves.
void _belljolt_array(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs,
                     const int32_t* varTypes, double* newChrom, const double* pm, double* sigma3, int32_t middle,
                     int32_t fixType, int32_t seed, bool perRow) {
    // The buffer is overwritten, so after this loop sigma3 holds deviations rather than radii;
    // belljolt passes the Buf from real::ownedRow here.
    for (size_t j = 0; j < lind; ++j)
        sigma3[j] = varTypes[j] == 1 ? (sigma3[j] + num::kWiden) / 3.0 : sigma3[j] / 3.0;
    deviateRows(chrom, nind, lind, lbs, ubs, varTypes, newChrom, pm, sigma3, middle, fixType, seed, perRow);
}

py::object belljolt(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object Pm, py::object Sigma3,
                    py::object Middle, py::object FixType, py::object Parallel) {
    real::checkEncoding(Encoding, fail);
    const bool parallel = parallelArg(Parallel, fail);
    const int32_t fixType = real::fixTypeArg(FixType, fail);
    if (!isArray(FieldDR)) fail(real::msg::kFieldArray);
    const auto [nind, lind] = real::chromSizes(OldChrom);
    real::checkFieldShape(FieldDR, lind, fail, real::msg::kFieldRows, real::msg::kFieldColumns);
    const size_t n = static_cast<size_t>(nind), l = static_cast<size_t>(lind);
    const ReadBuf<double> pm = real::pmRow(Pm, l, fail);
    // Replacing None with False before classification makes a None argument behave like the
    // keyword default False.
    if (Middle.is_none()) Middle = py::bool_(false);
    if (Sigma3.is_none()) Sigma3 = py::bool_(false);
    // spreadKind receives l and kSigma3, so Sigma3's value and shape checks happen here, before
    // any mutation starts.
    const real::Spread kind = real::spreadKind(Sigma3, l, kSigma3, fail);
    return real::mutateCall(
        OldChrom, FieldDR, nind, lind, [&](const double* chrom, double* out, real::Bounds& b, int32_t seed) {
            switch (kind) {
                case real::Spread::Flag: {
                    // The flag and Middle are read as int32, and the cores treat only the value 1
                    // as set.
                    const int32_t flag = int32TimesOne(Sigma3);
                    const int32_t middle = int32TimesOne(Middle);
                    _belljolt_bool(chrom, n, l, b.lbs.data, b.ubs.data, b.varTypes.data, out, pm.data, flag, middle,
                                   fixType, seed, parallel);
                    break;
                }
                case real::Spread::Number: {
                    const double sigma3 = real::asDouble(Sigma3);
                    const int32_t middle = int32TimesOne(Middle);
                    _belljolt_scalar(chrom, n, l, b.lbs.data, b.ubs.data, b.varTypes.data, sigma3, out, pm.data, middle,
                                     fixType, seed, parallel);
                    break;
                }
                case real::Spread::Array: {
                    // This is a separate buffer because _belljolt_array rescales it in place.
                    Buf<double> sd = real::ownedRow(Sigma3, l);
                    const int32_t middle = int32TimesOne(Middle);
                    _belljolt_array(chrom, n, l, b.lbs.data, b.ubs.data, b.varTypes.data, out, pm.data, sd.data, middle,
                                    fixType, seed, parallel);
                    break;
                }
            }
        });
}

// The help text is assembled from sections: the description with shared notes, call forms built
// from the required and optional parameter names, parameter entries, the return value and the
// reference.
const std::string kHelp = help::sections(
    {R"(
belljolt : function - 高斯变异算子(Gaussian mutation)

描述:
    本函数对实整数编码(Encoding为'RI')种群染色体矩阵的每个决策变量按变异概率进行高斯变异，
    返回新的种群染色体矩阵。变异后的值服从以中心点为均值、以Sigma3 / 3为标准差的正态分布，
    绝大多数结果落在中心点加减Sigma3的范围之内。中心点由Middle决定：Middle为False时是变量
    变异前的值，为True时是该变量取值范围的中点(离散型变量取扩展后的范围)。
)",
     real::help::kMutatesAsReal, real::help::kRepair, real::help::kBoundsNote},
    help::callForms("NewChrom", "belljolt", {"Encoding", "OldChrom", "FieldDR"},
                    {"Pm", "Sigma3", "Middle", "FixType", "Parallel"}),
    {real::help::kEncoding, real::help::kOldChrom, real::help::kFieldDR, real::help::kPm,
     R"(    Sigma3   : int / float / array / bool - (可选参数)3倍的标准差，即变异的半径：
                       为int或float时(不小于0)对所有变量适用，离散型变量另加0.499999；
                       为一维数组时(长度等于染色体长度，元素均不小于0)每个元素对应一个变量；
                       为True时标准差为min(ub - x, x - lb) / 3，x为变异前的值；
                       为False时标准差为(ub - lb) / 6。
                       缺省或为None时默认为False。
)",
     real::help::kMiddle,
     real::help::kFixType, real::help::kParallel},
    {real::help::kNewChrom},
    {R"(    [1] Obuchowicz A. Multi-dimensional Gaussian and Cauchy mutations[C]// Intelligent
        Information Systems. Heidelberg: Physica, 2001: 133-142.
)"});

}  // namespace

PYBIND11_MODULE(belljolt, m) {
    // These defaults agree with the None handling in belljolt: Sigma3 and Middle default to False,
    // FixType to 1 and Pm to None.
    defOperator(m, "belljolt", &belljolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("Pm") = py::none(), py::arg("Sigma3") = false, py::arg("Middle") = false,
                py::arg("FixType") = 1, py::arg("Parallel") = false);
    // doctest reads __test__ for extra tests; an empty mapping adds none.
    m.attr("__test__") = py::dict();
}
