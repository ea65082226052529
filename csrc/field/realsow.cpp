// realsow: random initial population whose genes are all real numbers.
#include "common/module.hpp"
#include "common/sow.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"realsow"};

// Every column is continuous: nothing widened, nothing rounded.
void _realsow(double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, int32_t seed, bool perRow) {
    sow::uniformRows(chrom, nind, lind, lbs, ubs, [](size_t) { return false; }, seed, perRow);
}

py::object realsow(py::object Nind, py::object FieldDR, py::object Parallel) {
    return sow::boundsCreator<double>(Nind, FieldDR, Parallel, fail, sow::kMessages, _realsow);
}

constexpr const char* kHelp = R"(
realsow : function - 创建一个实数值种群染色体矩阵(Create real-number points)

描述:
    本函数创建一个实数值种群染色体矩阵，其元素为在各变量范围内均匀分布的随机数。

语法:
    Chrom = realsow(Nind, FieldDR)
    Chrom = realsow(Nind, FieldDR, Parallel)

输入参数:
    Nind     : int   - 种群个体数。

    FieldDR  : array - 实值编码的译码矩阵，用于"RI"(实整数编码)和"P"(排列编码)，结构如下：
                       [lb;        - 决策变量的下界
                        ub;        - 决策变量的上界
                        varTypes]  - 决策变量的类型 (0:连续型 | 1:离散型)
                       注意：本函数不使用varTypes。

    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。

输出参数:
    Chrom    : array - 种群染色体矩阵，每一行对应一个个体，每一列对应一个基因，
                       元素为随机实数。

Core version: 2.7)";

}  // namespace

PYBIND11_MODULE(realsow, m) {
    defOperator(m, "realsow", &realsow, kHelp, py::arg("Nind"), py::arg("FieldDR"), py::arg("Parallel") = false);
}
