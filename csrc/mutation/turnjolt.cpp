// turnjolt: inversion mutation of binary/Gray, real-integer and permutation
// populations: a mutated row has the genes between two distinct positions,
// both included, put in reverse order.
#include <algorithm>

#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "mutation/permframe.hpp"
#include "mutation/permhelp.hpp"
#include "mutation/permrepair.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages, in the order checked: vemdar::kParallelMessage,
// permjolt::msg::kEncoding, permjolt::msg::kFieldDR (type, rows, columns),
// permjolt::msg::kPmType, permjolt::msg::kPmRange.
const Err fail{"turnjolt"};

// ------------------------------------------------------------------ routines

// The inverted stretch [lo, hi] of a mutated row of lind >= 2 genes: two
// distinct positions (a, then the distinct second pick), so every stretch of
// two or more genes is equally likely.
struct Stretch {
    size_t lo, hi;
};

Stretch stretchOf(crand::Pair p) { return {std::min(p.a, p.b), std::max(p.a, p.b)}; }

// "BG" and "P", in place: a row draws u, and a mutated row its two ends.
void _turnjolt_p(int32_t* chrom, size_t nind, size_t lind, int32_t seed, bool perRow, double pm) {
    permjolt::mutateRows(chrom, nind, lind, seed, perRow, pm, [](int32_t* row, crand::Pair p) {
        const Stretch s = stretchOf(p);
        std::reverse(row + s.lo, row + s.hi + 1);
    });
}

// "RI": the row's draws for the mutation come first; then every gene is
// written once, in column order, repaired for the column it lands in.
void _turnjolt_ri(const double* src, size_t nind, size_t lind, double* lb, double* ub, const int32_t* varTypes,
                  double pm, double* dst, int32_t seed, bool perRow) {
    const permjolt::RandomRepair repair(lb, ub, varTypes, lind);
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        const double* x = src + i * lind;
        double* y = dst + i * lind;
        Stretch s{lind, 0};  // empty: nothing inverted
        if (pm > draws.unit()) s = stretchOf(crand::distinctPair(draws, lind));
        for (size_t j = 0; j < lind; ++j) y[j] = repair(draws, j, x[j >= s.lo && j <= s.hi ? s.lo + s.hi - j : j]);
    });
}

// ------------------------------------------------------------------ function

const permjolt::RearrangeTexts kTexts{kParallelMessage, permjolt::msg::kEncoding, permjolt::msg::kFieldDR,
                                      permjolt::FieldShape::Unpack};

py::object turnjolt(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object Pm, py::object Parallel,
                    py::object /*params5*/, py::object /*params6*/, py::object /*params7*/) {
    const auto call = permjolt::rearrangeArgs(Encoding, OldChrom, FieldDR, Parallel, fail, kTexts);
    if (!call) return OldChrom;
    const double pm = permjolt::probabilityArg(Pm, 1.0, fail, permjolt::msg::kPmType, permjolt::msg::kPmRange);
    return permjolt::rearrangeRows(OldChrom, FieldDR, *call, pm, _turnjolt_p, _turnjolt_ri);
}

const std::string kHelp = help::sections(
    {R"(
turnjolt : function - 逆转变异(Inversion mutation)

描述:
    本函数对种群染色体进行逆转变异：每条染色体以概率Pm发生变异，变异时随机选出
    染色体上两个不同的位置，把这两个位置之间(含这两个位置)的元素按相反的顺序重新排列。
    所有包含至少两个元素的连续片段被选中的概率相等。'BG'与'P'编码只改变元素的顺序，
    因此排列编码的染色体变异后仍是排列。
)",
     permjolt::help::kRepair},
    help::callForms("NewChrom", "turnjolt", {"Encoding", "OldChrom", "FieldDR"},
                    {"Pm", "Parallel", "params5", "params6", "params7"}),
    {permjolt::help::encodings("本函数支持以上三种编码。"),
     permjolt::help::kOldChrom, permjolt::help::kFieldDR,
     R"(    Pm       : float - (可选参数)变异概率，即变异算子作用的最小单元(此处为整条染色体)
                       发生变异的概率，int或float类型，取值范围为[0, 1]。
                       缺省或为None时为1。
)",
     permjolt::help::kParallel, permjolt::help::unused({"params5", "params6", "params7"})},
    {permjolt::help::kNewChrom},
    {R"(    [1] Holland J H. Adaptation in Natural and Artificial Systems[M]. Ann Arbor:
        University of Michigan Press, 1975.
)"});

}  // namespace

PYBIND11_MODULE(turnjolt, m) {
    defOperator(m, "turnjolt", &turnjolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("Pm") = py::none(), py::arg("Parallel") = false, py::arg("params5") = py::none(),
                py::arg("params6") = py::none(), py::arg("params7") = py::none());
}
