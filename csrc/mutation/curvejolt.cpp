// curvejolt: polynomial mutation of real-integer populations.
#include <cmath>

#include "common/crand.hpp"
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
// kFieldDR, real::msg::kFieldRows, kFieldColumnsChrom, the Pm messages
// (real::kPmMessages), DisI's, then real::msg::kFixType.
const Err fail{"curvejolt"};
// Applies bounded polynomial mutation to a real-integer population: every gene first goes through
// fixValue according to FixType. Then, with probability Pm, the gene moves by a polynomial step
// whose spread narrows as DisI grows. curvejolt checks the arguments and builds the Pm and DisI
// rows; real::mutateCall then passes the chromosome, bounds and seed to one of two drivers. Both
// drivers build one Columns and call Columns::gene for each gene. They differ only in what gets
// its own seed: rows for a population of many rows, genes for a single row. kFieldDR is the
// message when FieldDR is not an array.
constexpr const char* kFieldDR =
    "FieldDR must be a Numpy ndarray in 'curvejolt'. (译码矩阵FieldDR必须是numpy的array类型。)";
constexpr real::RowMessages kDisI{
    "DisI must be or bigger than 0. (当输入参数DisI为一个数时，它必须不小于0。)",
    "DisI must be a vector if DisI is an Numpy ndarray. (当DisI是Numpy ndarray类型时，DisI必须是一个一维数组。)",
    "DisI must be a vector which length is equal the length of chromosome. "
    "(当DisI是Numpy ndarray一维数组时，长度必须等于染色体长度。)",
    "Every element of DisI must be or bigger than 0 if DisI is an array. "
    "(当输入参数DisI是一个Numpy ndarray一维数组时，它的各个元素必须不小于0。)",
    "The type of DisI must be int, float or Numpy ndarray. (输入参数DisI必须是float, int或者Numpy ndarray类型。)",
};

// Per-column values of a call: the widened bounds, their ranges, and the
// exponent eta + 1 of the polynomial step with its reciprocal.
struct Columns {
    const double* lbs;
    const double* ubs;
    const int32_t* varTypes;
    const double* pm;
    // Each vector has lind entries; the constructor fills them once, and gene only reads them.
    std::vector<double> range, expo, root;
    int32_t fixType;

    Columns(double* lb, double* ub, const int32_t* vt, const double* p, const double* disI, size_t lind, int32_t fix)
        : lbs(lb), ubs(ub), varTypes(vt), pm(p), range(real::widenedRanges(lb, ub, vt, lind)), expo(lind),
          root(lind), fixType(fix) {
        for (size_t j = 0; j < lind; ++j) {
            // Example: DisI 20 gives expo 21 and root 1/21; DisI 0 gives expo 1 and root 1, a
            // linear step.
            expo[j] = disI[j] + 1.0;
            root[j] = 1.0 / (disI[j] + 1.0);
        }
    }

    // One gene: a degenerate column gives lb and draws nothing; any other
    // gene is repaired first, then takes the mutation test draw and, when
    // it mutates, the draw u of the bounded polynomial step, which keeps
    // it inside the bounds (u <= 0.5 never moves it up, u > 0.5 never down).
    double gene(crand::Stream& draws, size_t j, double x) const {
        // A degenerate column skips fixValue and finishes lb, not x.
        if (real::isDegenerate(range[j])) return real::finish(lbs[j], varTypes[j]);
        const double lb = lbs[j], ub = ubs[j], r = range[j];
        // d1 and d2 below are computed from this v. If v lay outside lb..ub, 1 - d1 could turn
        // negative, and pow with a non-integer expo would yield NaN.
        double v = fixValue(range.data(), lbs, ubs, j, fixType, x, draws);
        if (pm[j] > draws.unit()) {
            const double u = draws.unit();
            // m = 2u, so the lower branch has m in [0, 1] and the upper branch has t = 2u - 1 in
            // (0, 1].
            const double m = u + u;
            if (u <= 0.5) {
                const double d1 = (v - lb) / r;
                // At v = lb (d1 0), s is 1 whatever u is, so v stays put. Example: u 0.25 (m 0.5)
                // with v at ub (d1 1) and DisI 0 gives s = 0.5, moving v to ub - 0.5 r.
                const double s = std::pow(1.0 - d1, expo[j]) * (1.0 - m) + m;
                v = v + (std::pow(s, root[j]) - 1.0) * r;
            } else {
                const double d2 = (ub - v) / r;
                const double t = m - 1.0;
                // This mirrors the lower branch. At v = ub (d2 0), s is 1 and the step is 0. s
                // never exceeds 1, so 1 - s^root is never negative and the move is upward.
                const double s = std::pow(1.0 - d2, expo[j]) * t + (1.0 - t);
                v = v + (1.0 - std::pow(s, root[j])) * r;
            }
        }
        // The column type is applied after the step.
        return real::finish(v, varTypes[j]);
    }
};

// Seeded once, or per row with seed + row.
void _curvejolt(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
                double* newChrom, const double* pm, const double* disI, int32_t fixType, int32_t seed, bool perRow) {
    // This is built once per call and shared read-only by all rows.
    const Columns c(lbs, ubs, varTypes, pm, disI, lind, fixType);
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        const double* row = chrom + i * lind;
        double* out = newChrom + i * lind;
        // All genes of a row draw from one stream in column order, so a gene's result depends on
        // how many draws the earlier genes in its row took.
        for (size_t j = 0; j < lind; ++j) out[j] = c.gene(draws, j, row[j]);
    });
}

// A population of one row: seeded once, or per gene with seed + column
// (degenerate columns included).
void _curvejolt_1D(const double* chrom, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
                   double* newChrom, const double* pm, const double* disI, int32_t fixType, int32_t seed,
                   bool perGene) {
    const Columns c(lbs, ubs, varTypes, pm, disI, lind, fixType);
    crand::forEachSeeded(lind, seed, perGene,
                         [&](crand::Stream& draws, size_t j) { newChrom[j] = c.gene(draws, j, chrom[j]); });
}

// The eighth parameter is unnamed and ignored; it is bound as params7 with default None.
py::object curvejolt(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object Pm, py::object DisI,
                     py::object FixType, py::object Parallel, py::object) {
    real::checkEncoding(Encoding, fail);
    const bool parallel = parallelArg(Parallel, fail);
    if (!isArray(FieldDR)) fail(kFieldDR);
    const auto [nind, lind] = real::chromSizes(OldChrom);
    real::checkFieldShape(FieldDR, lind, fail, real::msg::kFieldRows, real::msg::kFieldColumnsChrom);
    const size_t n = static_cast<size_t>(nind), l = static_cast<size_t>(lind);
    const ReadBuf<double> pm = real::pmRow(Pm, l, fail);
    // DisI defaults to 20.0 when None.
    const ReadBuf<double> disI = real::columnRow(DisI, l, 20.0, false, kDisI, fail);
    const int32_t fixType = real::fixTypeArg(FixType, fail);
    return real::mutateCall(
        OldChrom, FieldDR, nind, lind, [&](const double* chrom, double* out, real::Bounds& b, int32_t seed) {
            // With one row, per-row seeding would give a single seed anyway. The 1D driver makes
            // Parallel seed per gene instead, as the Parallel help entry states.
            if (n == 1)
                _curvejolt_1D(chrom, l, b.lbs.data, b.ubs.data, b.varTypes.data, out, pm.data, disI.data, fixType, seed,
                              parallel);
            else
                _curvejolt(chrom, n, l, b.lbs.data, b.ubs.data, b.varTypes.data, out, pm.data, disI.data, fixType, seed,
                           parallel);
        });
}

const std::string kHelp = help::sections(
    {R"(
curvejolt : function - 多项式变异(Polynomial mutation)

描述:
    本函数对实整数编码(Encoding为'RI')种群染色体矩阵的每个决策变量按变异概率进行多项式变异，
    返回新的种群染色体矩阵。分布指数DisI越大，变异的步长越小。
    本函数先按实数进行变异：每个基因(不论是否发生变异)先经过越界修复，发生变异的基因再按
    有界多项式分布移动，移动后仍在变量的范围之内。
)",
     real::help::kRepair, real::help::kBoundsNote},
    help::callForms("NewChrom", "curvejolt", {"Encoding", "OldChrom", "FieldDR"},
                    {"Pm", "DisI", "FixType", "Parallel", "params7"}),
    {real::help::kEncoding, real::help::kOldChrom, real::help::kFieldDR, real::help::kPm,
     R"(    DisI     : float / array - (可选参数)分布指数，为一个非负实数，或长度等于染色体长度、
                       元素均为非负实数的一维数组。缺省或为None时默认为20。
)",
     real::help::kFixType,
     R"(    Parallel : bool  - (可选参数)表示是否采用并行计算，为True时逐个个体设置随机数种子
                       (种群只有一个个体时逐个基因设置)，缺省或为None时默认为False。
)",
     R"(    params7  : 无用参数，仅为与其他变异函数的参数格式保持一致。
)"},
    {real::help::kNewChrom},
    {R"(    [1] Deb K, Goyal M. A combined genetic adaptive search (GeneAS) for engineering
        design[J]. Computer Science and Informatics, 1996, 26(4): 30-45.
)"});

}  // namespace

PYBIND11_MODULE(curvejolt, m) {
    // These defaults are DisI 20, FixType 1, Parallel False and params7 None; unlike the other two
    // modules, no __test__ attribute is set.
    defOperator(m, "curvejolt", &curvejolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("Pm") = py::none(), py::arg("DisI") = 20, py::arg("FixType") = 1,
                py::arg("Parallel") = false, py::arg("params7") = py::none());
}
