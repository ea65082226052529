// unbitfloat: decodes a binary/Gray population into reals, every variable
// on its continuous grid whatever its type.
#include "common/bitframe.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: bits::kParallel, kEight, kLength, kBits, kNegative, in that order.
const Err fail{"unbitfloat"};

// The continuous decoding of unbitmix, so both agree bit for bit.
void _unbitfloat(const int32_t* chrom, size_t nind, size_t lind, const int32_t* lens, const double* lbs,
                 const double* ubs, const int32_t* codes, const int32_t* lbins, const int32_t* ubins, double* phen,
                 size_t nvar) {
    bits::decodeReals(chrom, nind, lind, lens, lbs, ubs, codes, lbins, ubins, nullptr, phen, nvar);
}

py::object unbitfloat(py::object Chrom, py::object FieldD, py::object Parallel) {
    bits::Decoding d = bits::decoding(Chrom, FieldD, Parallel, fail);
    auto lbs = d.field.row<double>(1);
    auto ubs = d.field.row<double>(2);
    auto codes = d.field.row<int32_t>(3);
    auto lbins = d.field.row<int32_t>(5);
    auto ubins = d.field.row<int32_t>(6);
    py::array phen = d.result<double>();
    _unbitfloat(d.chrom.data, d.nind, d.lind, d.field.lens.data, lbs.data, ubs.data, codes.data, lbins.data,
                ubins.data, out<double>(phen), d.nvar);
    return phen;
}

constexpr const char* kHelp = R"(
unbitfloat : function - 二进制/格雷编码矩阵到实数值矩阵的转换(Binary strings to reals)

描述:
    本函数把二进制/格雷编码的种群染色体矩阵解码为由十进制实数组成的种群表现型矩阵。

语法:
    Phen = unbitfloat(Chrom, FieldD)
    Phen = unbitfloat(Chrom, FieldD, Parallel)

输入参数:
    Chrom    : array - 种群染色体矩阵，每一行对应一个个体的二进制/格雷编码串。

    FieldD   : array - 二进制/格雷编码("BG")种群的译码矩阵，结构如下：
                       [lens;      - 每个决策变量编码后在染色体中所占的长度
                        lb;        - 决策变量的下界
                        ub;        - 决策变量的上界
                        codes;     - 决策变量的编码方式 (0:binary | 1:gray)
                        scales;    - 本函数不使用，将在以后的版本中移除
                        lbin;      - 是否包含下界 (0:excluded | 1:included)
                        ubin;      - 是否包含上界 (0:excluded | 1:included)
                        varTypes]  - 本函数不使用，传入它只是为了让所有函数
                                     都使用同一格式的FieldD

    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。

输出参数:
    Phen     : array - 种群表现型矩阵。

Core version: 2.7)";

}  // namespace

PYBIND11_MODULE(unbitfloat, m) {
    defOperator(m, "unbitfloat", &unbitfloat, kHelp, py::arg("Chrom"), py::arg("FieldD"),
                py::arg("Parallel") = false);
}
