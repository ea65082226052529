// unbitfloat: decodes a binary/Gray population into reals, every variable
// on its continuous grid whatever its type.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "decode/frame.hpp"
#include "decode/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"unbitfloat"};  // texts: bits::decoderCall

// varTypes is not read, so every variable decodes as unbitmix decodes a
// continuous one, bit for bit.
py::object unbitfloat(py::object Chrom, py::object FieldD, py::object Parallel) {
    return bits::decodeRealCall(Chrom, FieldD, Parallel, fail, false).phen;
}

const std::string kHelp = help::text({R"(
unbitfloat : function - 二进制/格雷编码矩阵到实数值矩阵的转换(Binary strings to reals)

描述:
    本函数把二进制/格雷编码的种群染色体矩阵解码为由十进制实数组成的种群表现型矩阵。

语法:
    Phen = unbitfloat(Chrom, FieldD)
    Phen = unbitfloat(Chrom, FieldD, Parallel)

输入参数:
)", bits::help::kChrom, "\n", bits::help::kFieldD,
R"(                        scales;    - 本函数不使用，将在以后的版本中移除
)", bits::help::kBorderRows,
R"(                        varTypes]  - 本函数不使用，传入它只是为了让所有函数
                                     都使用同一格式的FieldD

)", help::kParallelArg, R"(
输出参数:
)", bits::help::kPhen});

}  // namespace

PYBIND11_MODULE(unbitfloat, m) {
    defOperator(m, "unbitfloat", &unbitfloat, kHelp, py::arg("Chrom"), py::arg("FieldD"),
                py::arg("Parallel") = false);
}
