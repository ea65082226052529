// unbitwhole: decodes a binary/Gray population into integers from lb to ub
// by integer arithmetic, whatever the borders and types say.
#include <cstdlib>
#include <string>
#include <vector>

#include "common/help.hpp"
#include "common/module.hpp"
#include "decode/frame.hpp"
#include "decode/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"unbitwhole"};  // texts: bits::decoderCall

// lb + (w * |ub - lb|) / (2^n - 1), truncated.  The product is 64-bit: w
// and |ub - lb| may each need 32 bits, and together they stay below 2^63.
// A variable of no genes has no step and decodes to lb.
template <class Gene>
void _unbitwhole(const Gene* chrom, size_t nind, size_t lind, const int32_t* lens, const int32_t* lbs,
                 const int32_t* ubs, const int32_t* codes, int32_t* phen, size_t nvar) {
    std::vector<int64_t> range(nvar), denom(nvar);
    for (size_t j = 0; j < nvar; ++j) {
        range[j] = std::llabs(static_cast<int64_t>(ubs[j]) - lbs[j]);
        denom[j] = bits::pow2(lens[j]) - 1;
    }
    bits::decodeRows(chrom, nind, lind, lens, codes, nvar, [&](size_t i, size_t j, int32_t w) {
        const int64_t step = denom[j] == 0 ? 0 : static_cast<int64_t>(w) * range[j] / denom[j];
        // Only genes other than 0 and 1, or bounds the wrong way round near
        // the int32 limits, leave int32 here; such values wrap.
        phen[i * nvar + j] = static_cast<int32_t>(static_cast<uint32_t>(lbs[j] + step));
    });
}

py::object unbitwhole(py::object Chrom, py::object FieldD, py::object Parallel) {
    bits::DecoderCall d = bits::decoderCall(Chrom, FieldD, Parallel, fail);
    auto lbs = d.field.row<int32_t>(1);
    auto ubs = d.field.row<int32_t>(2);
    auto codes = d.field.row<int32_t>(3);
    py::array phen = d.result<int32_t>();
    d.chrom.visit([&](const auto* genes) {
        _unbitwhole(genes, d.nind, d.lind, d.field.lens.data, lbs.data, ubs.data, codes.data, out<int32_t>(phen),
                    d.nvar);
    });
    return phen;
}

const std::string kHelp = help::text({R"(
unbitwhole : function - 二进制/格雷编码矩阵到整数值矩阵的转换(Binary strings to integers)

描述:
    本函数把二进制/格雷编码的种群染色体矩阵解码为由十进制整数组成的种群表现型矩阵。

语法:
    Phen = unbitwhole(Chrom, FieldD)
    Phen = unbitwhole(Chrom, FieldD, Parallel)

输入参数:
)", bits::help::kChrom, "\n", bits::help::kFieldD, bits::help::kScalesRow, bits::help::kBorderRows,
    bits::help::kVarTypesRow, R"(                       注意：
                       1. 与实数解码函数unbitfloat不同，本函数把编码串解码为整数，
                          因此scales、lbin、ubin和varTypes对本函数没有用处，
                          传入它们只是为了让所有函数都使用同一格式的FieldD。
                       2. 解码得到的范围是[lb, ub]，上下界都包含在内。

)", help::kParallelArg, R"(
输出参数:
)", bits::help::kPhen});

}  // namespace

PYBIND11_MODULE(unbitwhole, m) {
    defOperator(m, "unbitwhole", &unbitwhole, kHelp, py::arg("Chrom"), py::arg("FieldD"),
                py::arg("Parallel") = false);
}
