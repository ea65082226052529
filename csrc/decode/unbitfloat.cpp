// unbitfloat: decodes a binary/Gray population into reals, every variable
// on its continuous grid whatever its type.
#include <string>

#include "common/bitframe.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: bits::kParallel, kEight, kLength, kBits, kNegative, in that order.
const Err fail{"unbitfloat"};

// varTypes is not read, so every variable decodes as unbitmix decodes a
// continuous one, bit for bit.
py::object unbitfloat(py::object Chrom, py::object FieldD, py::object Parallel) {
    return bits::decodeRealCall(Chrom, FieldD, Parallel, fail, false).phen;
}

const std::string kHelp = bits::helpText({
    "unbitfloat",
    "二进制/格雷编码矩阵到实数值矩阵的转换(Binary strings to reals)",
    "    本函数把二进制/格雷编码的种群染色体矩阵解码为由十进制实数组成的种群表现型矩阵。",
    "",
    "本函数不使用，将在以后的版本中移除",
    "本函数不使用，传入它只是为了让所有函数\n"
    "                                     都使用同一格式的FieldD",
});

}  // namespace

PYBIND11_MODULE(unbitfloat, m) {
    defOperator(m, "unbitfloat", &unbitfloat, kHelp.c_str(), py::arg("Chrom"), py::arg("FieldD"),
                py::arg("Parallel") = false);
}
