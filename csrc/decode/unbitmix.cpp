// unbitmix: decodes a binary/Gray population into real and integer values.
#include "common/bitframe.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: bits::kParallel, kEight, kLength, kBits, kNegative, in that order.
const Err fail{"unbitmix"};

// Continuous variables (varTypes 0) on their grid, the others on whole steps.
void _unbitmix(const int32_t* chrom, size_t nind, size_t lind, const int32_t* lens, const double* lbs,
               const double* ubs, const int32_t* codes, const int32_t* lbins, const int32_t* ubins,
               const int32_t* varTypes, double* phen, size_t nvar) {
    bits::decodeReals(chrom, nind, lind, lens, lbs, ubs, codes, lbins, ubins, varTypes, phen, nvar);
}

py::object unbitmix(py::object Chrom, py::object FieldD, py::object Parallel) {
    bits::Decoding d = bits::decoding(Chrom, FieldD, Parallel, fail);
    auto lbs = d.field.row<double>(1);
    auto ubs = d.field.row<double>(2);
    auto codes = d.field.row<int32_t>(3);
    auto lbins = d.field.row<int32_t>(5);
    auto ubins = d.field.row<int32_t>(6);
    auto varTypes = d.field.row<int32_t>(7);
    py::array phen = d.result<double>();
    _unbitmix(d.chrom.data, d.nind, d.lind, d.field.lens.data, lbs.data, ubs.data, codes.data, lbins.data,
              ubins.data, varTypes.data, out<double>(phen), d.nvar);
    for (size_t j = 0; j < d.nvar; ++j)
        if (varTypes.data[j] == 0) return phen;
    return astype<int32_t>(phen);
}

constexpr const char* kHelp = R"(
unbitmix : function - 二进制/格雷编码矩阵到实整数值矩阵的转换(Binary strings to reals & integers)

描述:
    本函数根据译码矩阵FieldD把二进制/格雷编码的种群染色体矩阵解码为
    由十进制实数和整数组成的种群表现型矩阵。

语法:
    Phen = unbitmix(Chrom, FieldD)
    Phen = unbitmix(Chrom, FieldD, Parallel)

输入参数:
    Chrom    : array - 种群染色体矩阵，每一行对应一个个体的二进制/格雷编码串。

    FieldD   : array - 二进制/格雷编码("BG")种群的译码矩阵，结构如下：
                       [lens;      - 每个决策变量编码后在染色体中所占的长度
                        lb;        - 决策变量的下界
                        ub;        - 决策变量的上界
                        codes;     - 决策变量的编码方式 (0:binary | 1:gray)
                        scales;    - 是否采用对数刻度 (0:arithmetic | 1:logarithmic)
                        lbin;      - 是否包含下界 (0:excluded | 1:included)
                        ubin;      - 是否包含上界 (0:excluded | 1:included)
                        varTypes]  - 决策变量的类型 (0:continuous | 1:discrete)

    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。

输出参数:
    Phen     : array - 种群表现型矩阵。

Core version: 2.7)";

}  // namespace

PYBIND11_MODULE(unbitmix, m) {
    defOperator(m, "unbitmix", &unbitmix, kHelp, py::arg("Chrom"), py::arg("FieldD"), py::arg("Parallel") = false);
}
