// mixsow: random initial population of the real-integer encoding.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "field/frame.hpp"
#include "field/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"mixsow"};  // texts: sow::frame

// Continuous columns draw reals, discrete ones (varTypes 1) widened integers.
void _mixsow(double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
             int32_t seed, bool perRow) {
    // A gene counts as discrete only when its varTypes entry is exactly 1. Any other value, 0 or
    // not, draws a real within the original bounds, without widening or rounding.
    sow::uniformRows(chrom, nind, lind, lbs, ubs, [varTypes](size_t j) { return varTypes[j] == 1; }, seed, perRow);
}

py::object mixsow(py::object Nind, py::object FieldDR, py::object Parallel) {
    sow::Call c = sow::frame(Nind, FieldDR, Parallel, fail);
    auto lbs = rowCopy<double>(c.fieldDR, 0, c.nlind);
    auto ubs = rowCopy<double>(c.fieldDR, 1, c.nlind);
    auto varTypes = rowCopy<int32_t>(c.fieldDR, 2, c.nlind);
    // Filled as float64 whatever varTypes says, since continuous and discrete columns share one
    // buffer; any integer conversion happens only afterwards.
    py::array chrom = empty2<double>(Nind, c.lind);
    _mixsow(out<double>(chrom), static_cast<size_t>(chrom.shape(0)), c.nlind, lbs.data, ubs.data, varTypes.data,
            c.seed, c.parallel);
    // A single varTypes 0 column keeps the float64 result: [0, 1] returns floats whose column 1
    // holds rounded whole numbers, while [1, 1] reaches the int32 conversion below.
    for (size_t j = 0; j < c.nlind; ++j)
        if (varTypes.data[j] == 0) return chrom;
    // Reached when no column is marked 0, including when the entries are values other than 0 and
    // 1.
    return astype<int32_t>(chrom);
}

const std::string kHelp = help::text({R"(
mixsow : function - 创建实数整数混合编码种群染色体矩阵(Create a mixed real-integer population chromosome matrix)

描述:
    本函数是实数值创建函数realsow与整数值创建函数intsow的混合，
    用于创建实数与整数混合的种群染色体矩阵。

语法:
    Chrom = mixsow(Nind, FieldDR)
    Chrom = mixsow(Nind, FieldDR, Parallel)

输入参数:
)", sow::help::kNind, "\n", sow::help::kFieldDR,
R"(                        varTypes]  - 决策变量的类型 (0:continued | 1:discrete)

)", help::kParallelArg, R"(
输出参数:
)", sow::help::kChrom, R"(                       元素为随机的实数和整数。
)"});

}  // namespace

PYBIND11_MODULE(mixsow, m) {
    defOperator(m, "mixsow", &mixsow, kHelp, py::arg("Nind"), py::arg("FieldDR"), py::arg("Parallel") = false);
}
