// tobitmix: encodes real and integer values into binary/Gray chromosomes,
// the inverse of unbitmix.
#include <string>
#include <vector>

#include "common/help.hpp"
#include "common/module.hpp"
#include "decode/frame.hpp"
#include "decode/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"tobitmix"};  // texts: bits::encoderCall

// The substring value that decodes to (or, truncated, just below) x.  A
// quotient int32 cannot hold, NaN and infinities included, gives INT32_MIN,
// whose genes are all 0.
int32_t substringOf(const bits::Span& s, double x, bool discrete) {
    const double d = x - s.lb;
    if (discrete) return num::castInt32(d * static_cast<double>(s.denomD) / s.range + 0.5);
    return num::castInt32(d * static_cast<double>(s.denomC) / s.range - static_cast<double>(s.off));
}

// Digits of w by 32-bit truncating division, so a negative w gives digits
// of 0 and -1 and a w of 2^n or more keeps its low n digits; Gray genes are
// the xor of neighbouring digits.
void writeSubstring(int32_t w, const int32_t* place, size_t n, bool gray, int32_t* genes) {
    int32_t prev = 0;
    for (size_t p = 0; p < n; ++p) {
        const int32_t b = (w / place[p]) % 2;
        genes[p] = gray ? (prev ^ b) : b;
        prev = b;
    }
}

void _tobitmix(const double* phen, size_t nind, size_t lind, const bits::Columns& c, int32_t* chrom, size_t nvar) {
    const std::vector<bits::Span> span = bits::spans(c, nvar);
    const std::vector<int32_t> place = bits::placeValues(c.lens, nvar, lind);
    for (size_t i = 0; i < nind; ++i) {
        int32_t* row = chrom + i * lind;
        size_t k = 0;
        for (size_t j = 0; j < nvar; ++j) {
            const size_t n = static_cast<size_t>(c.lens[j]);
            if (n == 0) continue;
            const int32_t w = substringOf(span[j], phen[i * nvar + j], c.varTypes[j] != 0);
            writeSubstring(w, place.data() + k, n, c.codes[j] != 0, row + k);
            k += n;
        }
    }
}

py::object tobitmix(py::object Phen, py::object FieldD, py::object Parallel) {
    bits::EncoderCall e = bits::encoderCall(Phen, FieldD, Parallel, fail);
    bits::RealRows rows = bits::realRows(e.field, true);
    py::array chrom = e.result();
    _tobitmix(e.phen.data, e.nind, static_cast<size_t>(chrom.shape(1)), rows.columns(e.field), out<int32_t>(chrom),
              e.nvar);
    return chrom;
}

const std::string kHelp = help::text({R"(
tobitmix : function - 实整数值矩阵到二进制/格雷编码矩阵的转换(Real-integer numbers to binary strings)

描述:
    本函数根据译码矩阵FieldD把种群表现型矩阵Phen编码为二进制/格雷编码的种群染色体矩阵。

语法:
    Chrom = tobitmix(Phen, FieldD)
    Chrom = tobitmix(Phen, FieldD, Parallel)

输入参数:
    Phen     : array - 种群表现型矩阵，每一行对应一个个体，每一列对应一个决策变量。

)", bits::help::kFieldD,
R"(                        scales;    - 采用对数刻度还是算术刻度 (0:arithmetic | 1:logarithmic)
)", bits::help::kBorderRows, bits::help::kVarTypesRow, "\n", help::kParallelArg, R"(
输出参数:
)", bits::help::kChrom});

}  // namespace

PYBIND11_MODULE(tobitmix, m) {
    defOperator(m, "tobitmix", &tobitmix, kHelp, py::arg("Phen"), py::arg("FieldD"),
                py::arg("Parallel") = false);
}
