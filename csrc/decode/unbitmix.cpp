// unbitmix: decodes a binary/Gray population into real and integer values.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "decode/frame.hpp"
#include "decode/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"unbitmix"};  // texts: bits::decoderCall

// Continuous variables (varTypes 0) land on their grid, the others on whole
// steps above lb; an all-discrete result comes back as int32.
py::object unbitmix(py::object Chrom, py::object FieldD, py::object Parallel) {
    bits::RealDecode r = bits::decodeRealCall(Chrom, FieldD, Parallel, fail, true);
    const int32_t* varTypes = r.rows.varTypes->data;
    for (size_t j = 0; j < r.rows.varTypes->size; ++j)
        if (varTypes[j] == 0) return r.phen;
    return astype<int32_t>(r.phen);
}

const std::string kHelp = help::text({R"(
unbitmix : function - 二进制/格雷编码矩阵到实整数值矩阵的转换(Binary strings to reals & integers)

描述:
    本函数根据译码矩阵FieldD把二进制/格雷编码的种群染色体矩阵解码为
    由十进制实数和整数组成的种群表现型矩阵。

语法:
    Phen = unbitmix(Chrom, FieldD)
    Phen = unbitmix(Chrom, FieldD, Parallel)

输入参数:
)", bits::help::kChrom, "\n", bits::help::kFieldD, bits::help::kScalesRow, bits::help::kBorderRows,
    bits::help::kVarTypesRow, "\n", help::kParallelArg, R"(
输出参数:
)", bits::help::kPhen});

}  // namespace

PYBIND11_MODULE(unbitmix, m) {
    defOperator(m, "unbitmix", &unbitmix, kHelp, py::arg("Chrom"), py::arg("FieldD"),
                py::arg("Parallel") = false);
}
