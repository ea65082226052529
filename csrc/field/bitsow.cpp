// bitsow: random initial population of the binary/Gray encoding, drawn from
// NumPy's global generator (no seed, no C generator).
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"bitsow"};
constexpr const char* kNind = "Nind must be a int number > 0. (种群个体数Nind必须是大于0的int类型数。)";
constexpr const char* kLind = "Lind must be a int number > 0. (染色体长度Lind必须是大于0的int类型数。)";

// params2 only keeps the dispatcher's (count, length, Parallel) call form.
py::object bitsow(py::object Nind, py::object Lind, py::object /*params2*/) {
    if (!isPositiveInt(Nind)) fail(kNind);
    if (!isPositiveInt(Lind)) fail(kLind);
    return numpy().attr("random").attr("randint")(2, py::arg("size") = py::make_tuple(Nind, Lind));
}

const std::string kHelp = help::text({R"(
bitsow : function - 创建一个二进制种群染色体矩阵(Create a binary population chromosome matrix)

描述:
    本函数创建一个二进制种群染色体矩阵，其元素全为0或1。

语法:
    Chrom = bitsow(Nind, Lind)
    Chrom = bitsow(Nind, Lind, params2)

输入参数:
    Nind    : int   - 种群个体数。

    Lind    : int   - 染色体长度。

    params2 : 无用的参数，仅为了与mixsow、permsow等同类创建函数保持兼容而设置。

输出参数:
    Chrom   : array - 种群染色体矩阵，每一行对应一个个体，每一列对应一个基因，
                      元素为0或1。
)"});

}  // namespace

PYBIND11_MODULE(bitsow, m) {
    defOperator(m, "bitsow", &bitsow, kHelp, py::arg("Nind"), py::arg("Lind"), py::arg("params2") = py::none());
}
