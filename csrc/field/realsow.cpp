// realsow: random initial population whose genes are all real numbers.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "field/frame.hpp"
#include "field/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"realsow"};  // texts: sow::frame

// Every column is continuous: nothing widened, nothing rounded.
void _realsow(double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, int32_t seed, bool perRow) {
    // The predicate answers false for every column index, so no column is marked for widening or
    // rounding; seed and perRow pass through unchanged.
    sow::uniformRows(chrom, nind, lind, lbs, ubs, [](size_t) { return false; }, seed, perRow);
}

py::object realsow(py::object Nind, py::object FieldDR, py::object Parallel) {
    // The shared bounds frame checks Nind, FieldDR and Parallel, raising through fail with this
    // module's name, then hands the float64 buffers to _realsow.
    return sow::boundsCreator<double>(Nind, FieldDR, Parallel, fail, _realsow);
}

// Shared argument paragraphs are spliced between local lines, including the note that varTypes is
// ignored.
const std::string kHelp = help::text({R"(
realsow : function - 创建一个实数值种群染色体矩阵(Create real-number points)

描述:
    本函数创建一个实数值种群染色体矩阵，其元素为在各变量范围内均匀分布的随机数。

语法:
    Chrom = realsow(Nind, FieldDR)
    Chrom = realsow(Nind, FieldDR, Parallel)

输入参数:
)", sow::help::kNind, "\n", sow::help::kFieldDR, sow::help::kVarTypesRow,
R"(                       注意：本函数不使用varTypes。

)", help::kParallelArg, R"(
输出参数:
)", sow::help::kChrom, R"(                       元素为随机实数。
)"});

}  // namespace

PYBIND11_MODULE(realsow, m) {
    // Parallel defaults to False, so the two-argument call form works.
    defOperator(m, "realsow", &realsow, kHelp, py::arg("Nind"), py::arg("FieldDR"), py::arg("Parallel") = false);
}
