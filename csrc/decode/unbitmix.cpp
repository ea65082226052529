// unbitmix: decodes a binary/Gray population into real and integer values.
#include <string>

#include "common/bitframe.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: bits::kParallel, kEight, kLength, kBits, kNegative, in that order.
const Err fail{"unbitmix"};

// Continuous variables (varTypes 0) land on their grid, the others on whole
// steps above lb; an all-discrete result comes back as int32.
py::object unbitmix(py::object Chrom, py::object FieldD, py::object Parallel) {
    bits::RealDecode r = bits::decodeRealCall(Chrom, FieldD, Parallel, fail, true);
    const int32_t* varTypes = r.rows.varTypes->data;
    for (size_t j = 0; j < r.rows.varTypes->size; ++j)
        if (varTypes[j] == 0) return r.phen;
    return astype<int32_t>(r.phen);
}

const std::string kHelp = bits::helpText({
    "unbitmix",
    "二进制/格雷编码矩阵到实整数值矩阵的转换(Binary strings to reals & integers)",
    "    本函数根据译码矩阵FieldD把二进制/格雷编码的种群染色体矩阵解码为\n"
    "    由十进制实数和整数组成的种群表现型矩阵。",
});

}  // namespace

PYBIND11_MODULE(unbitmix, m) {
    defOperator(m, "unbitmix", &unbitmix, kHelp.c_str(), py::arg("Chrom"), py::arg("FieldD"),
                py::arg("Parallel") = false);
}
