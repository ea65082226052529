// mixsow: random initial population of the real-integer encoding.
#include "common/module.hpp"
#include "common/sow.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"mixsow"};

// Continuous columns draw reals, discrete ones (varTypes 1) widened integers.
void _mixsow(double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
             int32_t seed, bool perRow) {
    sow::uniformRows(chrom, nind, lind, lbs, ubs, [varTypes](size_t j) { return varTypes[j] == 1; }, seed, perRow);
}

py::object mixsow(py::object Nind, py::object FieldDR, py::object Parallel) {
    sow::Call c = sow::frame(Nind, FieldDR, Parallel, fail, sow::kMessages);
    auto lbs = rowCopy<double>(c.fieldDR, 0, c.nlind);
    auto ubs = rowCopy<double>(c.fieldDR, 1, c.nlind);
    auto varTypes = rowCopy<int32_t>(c.fieldDR, 2, c.nlind);
    py::array chrom = empty2<double>(Nind, c.lind);
    _mixsow(out<double>(chrom), static_cast<size_t>(chrom.shape(0)), c.nlind, lbs.data, ubs.data, varTypes.data,
            c.seed, c.parallel);
    for (size_t j = 0; j < c.nlind; ++j)
        if (varTypes.data[j] == 0) return chrom;
    return astype<int32_t>(chrom);
}

constexpr const char* kHelp = R"(
mixsow : function - 创建实数整数混合编码种群染色体矩阵(Create a mixed real-integer population chromosome matrix)

描述:
    本函数是实数值创建函数realsow与整数值创建函数intsow的混合，
    用于创建实数与整数混合的种群染色体矩阵。

语法:
    Chrom = mixsow(Nind, FieldDR)
    Chrom = mixsow(Nind, FieldDR, Parallel)

输入参数:
    Nind     : int   - 种群个体数。

    FieldDR  : array - 实值编码的译码矩阵，用于"RI"(实整数编码)和"P"(排列编码)，结构如下：
                       [lb;        - 决策变量的下界
                        ub;        - 决策变量的上界
                        varTypes]  - 决策变量的类型 (0:continued | 1:discrete)

    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。

输出参数:
    Chrom    : array - 种群染色体矩阵，每一行对应一个个体，每一列对应一个基因，
                       元素为随机的实数和整数。

Core version: 2.7)";

}  // namespace

PYBIND11_MODULE(mixsow, m) {
    defOperator(m, "mixsow", &mixsow, kHelp, py::arg("Nind"), py::arg("FieldDR"), py::arg("Parallel") = false);
}
