// shiftpick: random compensation selection, all indices rotated by one
// random offset.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "selection/frame.hpp"
#include "selection/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages, in check order: the Parallel text and the first two FitnV_N
// texts of the selection frame (selection/frame.hpp), its no-rows text,
// then this module's own text for anything else.
const Err fail{"shiftpick"};
constexpr pick::FitnVMessages kFitnV{
    pick::msg::kFitnVNonPositive,
    pick::msg::kFitnVShape,
    "FitnV_N must be a n*1 Numpy ndarray while n > 0 or FitnV_N is an integer that bigger than 0. "
    "(输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)",
};

// result[i] = (rg + i) mod n with rg in 1 .. n-1 (0 for n = 1), in 64-bit
// so that no n that int32 indices can hold overflows.
void _shiftpick(int32_t* result, size_t n, int32_t seed, bool) {
    crand::Stream draws(static_cast<uint32_t>(seed));
    const size_t rg = n == 1 ? 0 : draws.below(n - 1) + 1;
    // (rg + i) mod n without a division: rg .. n-1, then 0 .. rg-1.
    for (size_t i = 0; i < n - rg; ++i) result[i] = static_cast<int32_t>(rg + i);
    for (size_t i = n - rg; i < n; ++i) result[i] = static_cast<int32_t>(rg + i - n);
}

py::object shiftpick(py::object FitnV_N, py::object /*params1*/, py::object /*params2*/, py::object Parallel) {
    const bool parallel = parallelArg(Parallel, fail);
    py::int_ n = pick::individualsArg(FitnV_N, fail, pick::Rows::atLeastOne, kFitnV).n;
    const int32_t seed = drawSeed();
    py::array result = pick::indexVector(n);
    const int32_t count = toInt32(n);
    _shiftpick(out<int32_t>(result), static_cast<size_t>(count), seed, parallel);
    return result;
}

const std::string kHelp = help::text({R"(
shiftpick : function - 随机补偿选择(Random compensation selection)

描述:
    本函数不看适应度，只取FitnV_N所表示的个体数N，返回全部N个下标按一个随机偏移量rg循环移位的结果：
    第i个位置为(i + rg) mod N。N ≥ 2时1 ≤ rg ≤ N-1，因此没有位置等于它自己的下标；N为1时返回[0]。
    它常用于在差分进化变异前为每个个体i选择基向量r0 = (i + rg) mod N。
    第二个位置的参数被忽略：结果总是包含全部N个个体。

语法:
    NewChrIx = shiftpick(FitnV_N)
    NewChrIx = shiftpick(FitnV_N, params1)
    NewChrIx = shiftpick(FitnV_N, params1, params2)
    NewChrIx = shiftpick(FitnV_N, params1, params2, Parallel)

输入参数:
    FitnV_N  : array - 种群个体的适应度列向量(n行1列的Numpy ndarray，n > 0)，此时N = n，其值不被读取；
                       或为一个正整数N(int)，表示种群个体数。

    params1  : any   - (可选参数)占位参数(选择分派函数在此传入要选择的个体数)，不被使用。

    params2  : any   - (可选参数)占位参数，不被使用。

)", pick::help::kParallelNoEffect, R"(
输出参数:
    NewChrIx : array - 长度为N的一维int32数组，是0到N-1的一个循环移位。
)"});

}  // namespace

PYBIND11_MODULE(shiftpick, m) {
    defOperator(m, "shiftpick", &shiftpick, kHelp, py::arg("FitnV_N"), py::arg("params1") = py::none(),
                py::arg("params2") = py::none(), py::arg("Parallel") = false);
}
