// breedjolt: breeder-GA mutation of real-integer populations.
#include <climits>
#include <cmath>
#include <stdexcept>

#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "mutation/realframe.hpp"
#include "mutation/realhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::mutation;

// Messages, in check order: real::msg::kEncoding, kFieldDR,
// kParallelMessage, real::msg::kFieldRows, kFieldColumnsChrom, the Pm
// messages (real::kPmMessages), MutShrink's, Gradient's, then
// real::msg::kFixType.
const Err fail{"breedjolt"};
// Applies breeder-GA mutation to a real-integer population: a mutating gene moves by a
// random-signed step equal to MutShrink times the column's widened range times a sum of powers of
// one half. breedjolt checks the arguments in the order listed above and builds per-column rows
// for Pm, MutShrink and Gradient. real::mutateCall then runs _breedjolt with the bounds and a
// seed. _breedjolt precomputes the per-column constants, then walks the rows through
// crand::forEachSeeded and passes every gene, moved or not, to real::repaired. kFieldDR is the
// message when FieldDR is not an array.
constexpr const char* kFieldDR =
    "FieldDR must be a Numpy ndarray in 'breedjolt'. (译码矩阵FieldDR必须是numpy的array类型。)";
constexpr real::RowMessages kMutShrink{
    "MutShrink must be in [0, 1]. (当输入参数MutShrink为一个数时，它必须在[0, 1]之间。)",
    "MutShrink must be a vector if MutShrink is an Numpy ndarray. "
    "(当MutShrink是Numpy ndarray类型时，MutShrink必须是一个一维数组。)",
    "MutShrink must be a vector which length is equal the length of chromosome. "
    "(当MutShrink是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "Every element of MutShrink must be or bigger than 0 if MutShrink is an array. "
    "(当输入参数MutShrink是一个Numpy ndarray一维数组时，它的各个元素必须在[0, 1]之间。)",
    "The type of MutShrink must be int, float or Numpy ndarray. "
    "(输入参数MutShrink必须是float, int或者Numpy ndarray类型。)",
};
constexpr const char* kGradientNumber =
    "Gradient must be or bigger than 0. (当输入参数Gradient为一个数时，它必须不小于0。)";
constexpr const char* kGradientVector =
    "Gradient must be a vector if Gradient is an Numpy ndarray. "
    "(当Gradient是Numpy ndarray类型时，Gradient必须是一个一维数组。)";
constexpr const char* kGradientLength =
    "Gradient must be a vector which length is equal the length of chromosome. "
    "(当Gradient是Numpy ndarray一维数组时，长度必须等于染色体长度。)";
constexpr const char* kGradientElements =
    "Every element of Gradient must be or bigger than 0 if Gradient is an array. "
    "(当输入参数Gradient是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)";
constexpr const char* kGradientType =
    "The type of Gradient must be int or Numpy ndarray. (输入参数Gradient必须是int或者Numpy ndarray类型。)";

// The gradient-count check: true at the first entry below 0.
bool _checkG(const int32_t* values, size_t n) {
    // Returns at the first negative entry; zero counts pass this check.
    for (size_t i = 0; i < n; ++i)
        if (values[i] < 0) return true;
    return false;
}

// A mutating gene moves by shrunk range x step factor, with a random sign.
// The step factor sums 0.5^k over the hits of Gradient halving draws (a
// hit with probability 1/Gradient), and is 0.5^(Gradient-1) when nothing
// hits.  The shrunk range sets only the step: the degenerate test and the
// repair use the column's own (widened) range, and a column whose shrunk
// range is at most 1e-15 (MutShrink 0) takes no step and no draw, its
// genes only repaired and rounded.
void _breedjolt(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
                double* newChrom, const double* pm, const double* mutShrink, const int32_t* gradient,
                int32_t fixType, int32_t seed, bool perRow) {
    // Discrete columns use widened ranges here. These ranges drive the step size and are also what
    // real::repaired receives.
    const std::vector<double> range = real::widenedRanges(lbs, ubs, varTypes, lind);
    std::vector<double> shrunk(lind), minStep(lind), hit(lind);
    for (size_t j = 0; j < lind; ++j) {
        // Example: range 10, MutShrink 0.5 and Gradient 4 give shrunk 5, minStep 0.5^3 = 0.125 and
        // hit 0.25.
        shrunk[j] = range[j] * mutShrink[j];
        minStep[j] = std::pow(0.5, static_cast<double>(static_cast<int64_t>(gradient[j]) - 1));
        hit[j] = 1.0 / static_cast<double>(gradient[j]);
    }
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        const double* row = chrom + i * lind;
        double* out = newChrom + i * lind;
        for (size_t j = 0; j < lind; ++j) {
            const double x = row[j];
            double v = x;
            // A shrunk range of 0 skips even the Pm draw. Every other column takes one Pm draw per
            // gene, and a mutating gene takes gradient[j] more draws plus a sign draw, so the
            // stream position depends on which genes mutated.
            if (!real::isDegenerate(shrunk[j])) {
                if (pm[j] > draws.unit()) {
                    double sum = 0.0;
                    for (int32_t k = 0; k < gradient[j]; ++k)
                        if (hit[j] > draws.unit()) sum += std::ldexp(1.0, -k);
                    // The floor takes effect only when nothing hit, because any single hit adds at
                    // least 0.5^(gradient-1), which equals minStep.
                    const double d = minStep[j] > sum ? minStep[j] : sum;
                    // The sign draw steps down when it is below 0.5. Example: x 3, shrunk 5 and d
                    // 1.25 give -3.25 or 9.25, and real::repaired then applies FixType to the
                    // result.
                    v = draws.unit() < 0.5 ? x + shrunk[j] * (-d) : x + shrunk[j] * d;
                }
            }
            // This runs for every gene and receives the same draw stream that the mutation used.
            out[j] = real::repaired(range.data(), lbs, ubs, varTypes, j, fixType, v, draws);
        }
    });
}

// Gradient as a vector of lind int32 counts.  Values beyond 32 bits are
// refused before any conversion could wrap them: above 2^31 - 1 (after
// truncation) with OverflowError, far below 0 as negative.
ReadBuf<int32_t> gradientRow(py::handle G, size_t lind) {
    // None gives 20 for every column, matching the keyword default.
    if (G.is_none()) return real::filledRow<int32_t>(lind, 20);
    if (PyLong_Check(G.ptr())) {
        // The value is compared as a Python int before narrowing, so a huge negative reports
        // kGradientNumber instead of wrapping.
        if (truth(compare(G, py::int_(0), Py_LT))) fail(kGradientNumber);
        return real::filledRow<int32_t>(lind, toInt32(G));
    }
    if (!isArray(G)) fail(kGradientType);
    auto a = py::reinterpret_borrow<py::array>(G);
    if (a.ndim() != 1) fail(kGradientVector);
    if (static_cast<size_t>(a.shape(0)) != lind) fail(kGradientLength);
    py::object g = contiguous(a);
    // Example for a float array: 2147483647.5 passes and truncates to 2^31 - 1, while 2147483648.0
    // raises OverflowError. -2147483649 fails here; -2147483648.9 passes this step and is caught
    // as negative by _checkG after the cast.
    if (!py::isinstance<py::array_t<int32_t>>(g)) {
        py::object any = numpy().attr("any");
        if (truth(any(compare(g, py::int_(2147483648LL), Py_GE))))
            throw std::overflow_error("value too large to convert to int");
        if (truth(any(compare(g, py::int_(-2147483649LL), Py_LE)))) fail(kGradientElements);
        g = astype<int32_t>(g);
    }
    ReadBuf<int32_t> row = readVector<int32_t>(g, lind);
    // This catches negatives that fit in int32, including arrays already of int32 dtype that
    // skipped the range checks above.
    if (_checkG(row.data, lind)) fail(kGradientElements);
    return row;
}

py::object breedjolt(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object Pm,
                     py::object MutShrink, py::object Gradient, py::object FixType, py::object Parallel) {
    real::checkEncoding(Encoding, fail);
    if (!isArray(FieldDR)) fail(kFieldDR);
    const bool parallel = parallelArg(Parallel, fail);
    const auto [nind, lind] = real::chromSizes(OldChrom);
    real::checkFieldShape(FieldDR, lind, fail, real::msg::kFieldRows, real::msg::kFieldColumnsChrom);
    const size_t n = static_cast<size_t>(nind), l = static_cast<size_t>(lind);
    const ReadBuf<double> pm = real::pmRow(Pm, l, fail);
    // MutShrink defaults to 0.5 and passes true here, where curvejolt's DisI passes false;
    // kMutShrink's messages require entries in [0, 1].
    const ReadBuf<double> shrink = real::columnRow(MutShrink, l, 0.5, true, kMutShrink, fail);
    const ReadBuf<int32_t> gradient = gradientRow(Gradient, l);
    // FixType is read last, after Gradient, which sets its place in the check order.
    const int32_t fixType = real::fixTypeArg(FixType, fail);
    return real::mutateCall(
        OldChrom, FieldDR, nind, lind, [&](const double* chrom, double* out, real::Bounds& b, int32_t seed) {
            _breedjolt(chrom, n, l, b.lbs.data, b.ubs.data, b.varTypes.data, out, pm.data, shrink.data, gradient.data,
                       fixType, seed, parallel);
        });
}

const std::string kHelp = help::sections(
    {R"(
breedjolt : function - Breeder GA算法变异算子(Mutation of Breeder Genetic Algorithm)

描述:
    本函数用Breeder GA算法(参考文献[1])的变异算子对实整数编码(Encoding为'RI')的种群染色体矩阵
    进行变异，返回新的种群染色体矩阵。变异距离由收缩率MutShrink和梯度划分数Gradient控制：
    发生变异的基因移动 MutShrink * (ub - lb) * d，方向随机，其中d是在1, 0.5, 0.25, ...,
    0.5^(Gradient-1)这Gradient个梯度中各以1 / Gradient的概率选中的梯度之和(都未选中时取
    0.5^(Gradient-1))。收缩率越小、梯度划分越多，变异步长越小，局部搜索能力越强。
    MutShrink为0的变量不发生移动。
)",
     real::help::kMutatesAsReal, real::help::kRepair, real::help::kBoundsNote},
    help::callForms("NewChrom", "breedjolt", {"Encoding", "OldChrom", "FieldDR"},
                    {"Pm", "MutShrink", "Gradient", "FixType", "Parallel"}),
    {real::help::kEncoding, real::help::kOldChrom, real::help::kFieldDR, real::help::kPm,
     R"(    MutShrink: float / array - (可选参数)收缩率，为[0, 1]之间的一个数，或长度等于染色体长度、
                       元素均在[0, 1]之间的一维数组。缺省或为None时默认为0.5。
)",
     R"(    Gradient : int / array - (可选参数)梯度划分数，为不小于0的整数，或长度等于染色体长度、
                       元素均不小于0的一维数组(浮点数元素向0取整)。例如Gradient = 4时，
                       梯度为1, 0.5, 0.25, 0.125。缺省或为None时默认为20。
)",
     real::help::kFixType, real::help::kParallel},
    {real::help::kNewChrom},
    {R"(    [1] Mühlenbein H, Schlierkamp-Voosen D. Predictive models for the breeder genetic
        algorithm I. Continuous parameter optimization[J]. Evolutionary Computation, 1993,
        1(1): 25-49.
)"});

}  // namespace

PYBIND11_MODULE(breedjolt, m) {
    // These defaults, MutShrink 0.5 and Gradient 20, are the same values that columnRow and
    // gradientRow substitute for None.
    defOperator(m, "breedjolt", &breedjolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("Pm") = py::none(), py::arg("MutShrink") = 0.5, py::arg("Gradient") = 20,
                py::arg("FixType") = 1, py::arg("Parallel") = false);
    m.attr("__test__") = py::dict();
}
