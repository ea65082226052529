// tradejolt: two-point swap mutation of binary/Gray, real-integer and
// permutation populations.
#include <utility>

#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "mutation/permframe.hpp"
#include "mutation/permhelp.hpp"
#include "mutation/permrepair.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"tradejolt"};
// Parallel: kParallelSpaced; Encoding: permjolt::msg::kEncoding
const permjolt::FieldMessages kFieldDR{
    "FieldDR must be an array. (区域描述器FieldDR必须是Numpy ndarray类型矩阵。)",
    "FieldDR must be a matrix with 3 rows. (区域描述器必须有3行。)",
    "FieldDR and OldChrom disagree. (区域描述器的列数必须等于种群的列数。)",
};

// ------------------------------------------------------------------ routines

// "BG" and "P", in place: a row draws u, and a mutated row its two positions.
void _tradejolt_p(int32_t* chrom, size_t nind, size_t lind, int32_t seed, bool perRow, double pm) {
    // a and b are distinct positions, so a swap keeps a permutation row a permutation; rows that
    // do not mutate are left untouched in place.
    permjolt::mutateRows(chrom, nind, lind, seed, perRow, pm,
                         [](int32_t* row, crand::Pair p) { std::swap(row[p.a], row[p.b]); });
}

// "RI": every gene is first repaired into its own column, then a mutated
// row writes the two source values repaired for their new columns (the
// first writes are overwritten, their draws stay taken).
void _tradejolt_ri(const double* src, size_t nind, size_t lind, double* lb, double* ub, const int32_t* varTypes,
                   double pm, double* dst, int32_t seed, bool perRow) {
    // One repair object serves every row and is built from the FieldDR rows that rearrangeRows
    // passes in.
    const permjolt::RandomRepair repair(lb, ub, varTypes, lind);
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        const double* x = src + i * lind;
        double* y = dst + i * lind;
        // Every gene is repaired before the mutation test, so every row consumes these repair
        // draws whether it mutates or not. Reordering these steps shifts every later draw in the
        // stream.
        for (size_t j = 0; j < lind; ++j) y[j] = repair(draws, j, x[j]);
        // With pm 0 the test 0 > u is never true, so no row mutates; a NaN pm also fails the test.
        if (!(pm > draws.unit())) return;
        const auto [a, b] = crand::distinctPair(draws, lind);
        // The values come from the source row x, not from y, so each swapped gene is the original
        // value repaired for its destination column. Example: lind 3, a 0, b 2 gives y[0] =
        // repair(0, x[2]) and y[2] = repair(2, x[0]).
        y[a] = repair(draws, a, x[b]);
        y[b] = repair(draws, b, x[a]);
    });
}

// ------------------------------------------------------------------ function

const permjolt::RearrangeTexts kTexts{kParallelSpaced, permjolt::msg::kEncoding, kFieldDR,
                                      permjolt::FieldShape::Index};

// params5 to params7 are accepted only for the call form and are never read.
py::object tradejolt(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object Pm, py::object Parallel,
                     py::object /*params5*/, py::object /*params6*/, py::object /*params7*/) {
    const auto call = permjolt::rearrangeArgs(Encoding, OldChrom, FieldDR, Parallel, fail, kTexts);
    // When rearrangeArgs yields nothing, OldChrom itself is returned and Pm is never converted.
    if (!call) return OldChrom;
    // Unlike turnjolt, Pm goes through floatOf alone, with no type or range message; None gives
    // 1.0.
    const double pm = Pm.is_none() ? 1.0 : floatOf(Pm);
    // rearrangeRows chooses between the in-place integer routine and the real-integer routine that
    // writes NewChrom.
    return permjolt::rearrangeRows(OldChrom, FieldDR, *call, pm, _tradejolt_p, _tradejolt_ri);
}

const std::string kHelp = help::sections(
    {R"(
tradejolt : function - 两点互换变异(Two-point swap mutation)

描述:
    本函数对种群染色体进行两点互换变异：每条染色体以概率Pm发生变异，变异时随机选出
    染色体上两个不同的位置，交换这两个位置上的元素。'BG'与'P'编码只交换元素，
    因此排列编码的染色体变异后仍是排列。
)",
     permjolt::help::kRepair},
    help::callForms("NewChrom", "tradejolt", {"Encoding", "OldChrom", "FieldDR"},
                    {"Pm", "Parallel", "params5", "params6", "params7"}),
    {permjolt::help::encodings("本函数只允许'RI'、'BG'和'P'三种编码。"),
     permjolt::help::kOldChrom, permjolt::help::kFieldDR,
     R"(    Pm       : float - (可选参数)变异概率，即变异算子作用的最小单元(此处为整条染色体)
                       发生变异的概率，取值范围为[0, 1]，按Python的float转换。
                       缺省或为None时为1。
)",
     permjolt::help::kParallel, permjolt::help::unused({"params5", "params6", "params7"})},
    {permjolt::help::kNewChrom},
    {R"(    [1] Oliver I M, Smith D J, Holland J R C. A study of permutation crossover operators
        on the traveling salesman problem[C]// Proceedings of the Second International
        Conference on Genetic Algorithms. 1987: 224-230.
)"});

}  // namespace

PYBIND11_MODULE(tradejolt, m) {
    // The defaults are Pm None (read as 1.0), Parallel False, and None for the unused parameters.
    defOperator(m, "tradejolt", &tradejolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("Pm") = py::none(), py::arg("Parallel") = false, py::arg("params5") = py::none(),
                py::arg("params6") = py::none(), py::arg("params7") = py::none());
}
