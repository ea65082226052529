// intsow: random initial population whose genes are all integers.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "field/frame.hpp"
#include "field/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"intsow"};  // texts: sow::frame

// Every column is discrete, whatever varTypes says.
void _intsow(int32_t* chrom, size_t nind, size_t lind, double* lbs, double* ubs, int32_t seed, bool perRow) {
    // The always-true test makes uniformRows widen every column's bounds before taking spans. With
    // int32_t output, each gene goes through roundInt32 regardless of the test.
    sow::uniformRows(chrom, nind, lind, lbs, ubs, [](size_t) { return true; }, seed, perRow);
}

py::object intsow(py::object Nind, py::object FieldDR, py::object Parallel) {
    // Only rows 0 and 1 of FieldDR are read, so its varTypes row never affects the int32 result of
    // shape (Nind, Lind).
    return sow::boundsCreator<int32_t>(Nind, FieldDR, Parallel, fail, _intsow);
}

const std::string kHelp = help::text({R"(
intsow : function - 创建一个整数值种群染色体矩阵(Create integer points)

描述:
    本函数根据给定的种群规模和译码矩阵，创建一个随机的整数值种群染色体矩阵。

语法:
    Chrom = intsow(Nind, FieldDR)
    Chrom = intsow(Nind, FieldDR, Parallel)

输入参数:
)", sow::help::kNind, "\n", sow::help::kFieldDR, sow::help::kVarTypesRow,
R"(                       注意：本函数只创建整数矩阵，因此不使用varTypes。

)", help::kParallelArg, R"(
输出参数:
)", sow::help::kChrom, R"(                       元素为随机整数。
)"});

}  // namespace

PYBIND11_MODULE(intsow, m) {
    // With the default Parallel = False, the whole matrix comes from one seeded stream; True
    // reseeds row i with seed + i.
    defOperator(m, "intsow", &intsow, kHelp, py::arg("Nind"), py::arg("FieldDR"), py::arg("Parallel") = false);
}
