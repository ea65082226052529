// intsow: random initial population whose genes are all integers.
#include "common/module.hpp"
#include "common/sow.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"intsow"};

// Every column is discrete, whatever varTypes says.
void _intsow(int32_t* chrom, size_t nind, size_t lind, double* lbs, double* ubs, int32_t seed, bool perRow) {
    sow::uniformRows(chrom, nind, lind, lbs, ubs, [](size_t) { return true; }, seed, perRow);
}

py::object intsow(py::object Nind, py::object FieldDR, py::object Parallel) {
    return sow::boundsCreator<int32_t>(Nind, FieldDR, Parallel, fail, sow::kMessages, _intsow);
}

constexpr const char* kHelp = R"(
intsow : function - 创建一个整数值种群染色体矩阵(Create integer points)

描述:
    本函数根据给定的种群规模和译码矩阵，创建一个随机的整数值种群染色体矩阵。

语法:
    Chrom = intsow(Nind, FieldDR)
    Chrom = intsow(Nind, FieldDR, Parallel)

输入参数:
    Nind     : int   - 种群个体数。

    FieldDR  : array - 实值编码的译码矩阵，用于"RI"(实整数编码)和"P"(排列编码)，结构如下：
                       [lb;        - 决策变量的下界
                        ub;        - 决策变量的上界
                        varTypes]  - 决策变量的类型 (0:连续型 | 1:离散型)
                       注意：本函数只创建整数矩阵，因此不使用varTypes。

    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。

输出参数:
    Chrom    : array - 种群染色体矩阵，每一行对应一个个体，每一列对应一个基因，
                       元素为随机整数。

Core version: 2.7)";

}  // namespace

PYBIND11_MODULE(intsow, m) {
    defOperator(m, "intsow", &intsow, kHelp, py::arg("Nind"), py::arg("FieldDR"), py::arg("Parallel") = false);
}
