// edgemend: boundary repair and rounding of real-integer populations.
#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "mutation/realframe.hpp"
#include "mutation/realhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::mutation;

// Messages, in check order: kParallelMessage, real::msg::kEncoding,
// kFieldRows, kFieldColumns, kFixType.
const Err fail{"edgemend"};

// Every gene of a degenerate column becomes lb; every other gene is
// repaired (random repair continues the C generator from where it stands:
// nothing here seeds it) and every gene of a discrete column is rounded,
// row by row.
void _edgemend(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
               double* newChrom, int32_t fixType) {
    const std::vector<double> range = real::widenedRanges(lbs, ubs, varTypes, lind);
    crand::Stream draws;
    for (size_t i = 0; i < nind; ++i) {
        const double* row = chrom + i * lind;
        double* out = newChrom + i * lind;
        for (size_t j = 0; j < lind; ++j)
            out[j] = real::repaired(range.data(), lbs, ubs, varTypes, j, fixType, row[j], draws);
    }
}

py::object edgemend(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object FixType,
                    py::object Parallel) {
    parallelArg(Parallel, fail);  // checked; both settings run the same loop
    real::checkEncoding(Encoding, fail);
    const auto [nind, lind] = real::chromSizes(OldChrom);
    real::checkFieldShape(FieldDR, lind, fail, real::msg::kFieldRows, real::msg::kFieldColumns);
    const int32_t fixType = real::fixTypeArg(FixType, fail);
    const size_t n = static_cast<size_t>(nind), l = static_cast<size_t>(lind);
    const ReadBuf<double> chrom = real::chromBuffer(OldChrom, n, l);
    py::array newChrom = empty2<double>(py::int_(nind), py::int_(lind));
    real::Bounds b = real::boundsOf(FieldDR, l);
    // A population without columns addresses the first entry of empty
    // bound rows: refused as the out-of-bounds index it is.
    if (l == 0) throw py::index_error("index 0 is out of bounds for axis 0 with size 0");
    _edgemend(chrom.data, n, l, b.lbs.data, b.ubs.data, b.varTypes.data, out<double>(newChrom), fixType);
    return real::typedResult(newChrom, b.varTypes.data, l);
}

const std::string kHelp = help::sections(
    {R"(
edgemend : function - 边界修复(Boundary repair)

描述:
    本函数先修复种群染色体矩阵中超出FieldDR所设范围的元素，再把表示离散型变量的元素四舍五入
    为整数，返回新的种群染色体矩阵。
)",
     real::help::kRepair, R"(    注意：各变异算子已经自行修复越界的值并对离散型变量取整，而重组(交叉)算子不会，
    因此本函数适用于只有重组而没有变异的算法，或使用自定义算子的情形。
)",
     real::help::kBoundsNote},
    help::callForms("NewChrom", "edgemend", {"Encoding", "OldChrom", "FieldDR"}, {"FixType", "Parallel"}),
    {real::help::kEncoding, real::help::kOldChrom, real::help::kFieldDR, real::help::kFixType,
     VEMDAR_HELP_PARALLEL_ARG "                       它不改变计算结果。\n"},
    {R"(    NewChrom : array - 修复后的种群染色体矩阵。当所有变量都是离散型时，其元素为int32类型。
)"});

}  // namespace

PYBIND11_MODULE(edgemend, m) {
    defOperator(m, "edgemend", &edgemend, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("FixType") = 1, py::arg("Parallel") = false);
}
