// permpick: random permutation selection, Nsel distinct indices.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "common/restpool.hpp"
#include "selection/frame.hpp"
#include "selection/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: the FitnV_N texts of the selection frame (selection/frame.hpp),
// then:
const Err fail{"permpick"};
constexpr const char* kNsel =
    "Nsel must be an integer bigger than 0 and not bigger than N. (Nsel必须是一个大于0且不大于N的正整数。)";

// nsel <= n distinct indices below n, one draw each, from a rest pool.  When
// n is far larger than nsel the pool keeps only the slots it has touched
// (same draws), so a huge population costs memory per pick.
void _permpick(uint64_t n, size_t nsel, int32_t* result, int32_t seed) {
    crand::Stream draws(static_cast<uint32_t>(seed));
    auto put = [result](size_t i, uint64_t k) { result[i] = static_cast<int32_t>(k); };
    if (n <= 4 * static_cast<uint64_t>(nsel) + 65536) {
        pool::DensePool pool(n);
        pool::drawDistinct(draws, pool, n, nsel, put);
    } else {
        pool::SparsePool pool(nsel);
        pool::drawDistinct(draws, pool, n, nsel, put);
    }
}

py::object permpick(py::object FitnV_N, py::object Nsel, py::object /*params2*/, py::object /*params3*/) {
    py::int_ n = pick::individualsArg(FitnV_N, fail, pick::Rows::any).n;
    py::int_ nsel = n;
    if (!Nsel.is_none()) {
        if (!isPositiveInt(Nsel) || truth(compare(Nsel, n, Py_GT))) fail(kNsel);
        nsel = pick::exactInt(Nsel);
    }
    const int32_t seed = drawSeed();
    py::array result = pick::indexVector(nsel);
    const int32_t count = toInt32(n);
    const int32_t picks = toInt32(nsel);
    _permpick(static_cast<uint64_t>(count), static_cast<size_t>(picks), out<int32_t>(result), seed);
    return result;
}

const std::string kHelp = help::text({R"(
permpick : function - 随机排列选择(Random permutation selection)

描述:
    本函数不看适应度，只取FitnV_N所表示的个体数N，用C库随机数发生器无放回地抽取
    Nsel个互不相同的下标，即0到N-1的一个随机排列的前Nsel个元素；省略Nsel时返回整个随机排列。
    它使用“剩余池”(rest pool)逐个抽取，每个下标只需一次抽取。

语法:
    NewChrIx = permpick(FitnV_N)
    NewChrIx = permpick(FitnV_N, Nsel)
    NewChrIx = permpick(FitnV_N, Nsel, params2)
    NewChrIx = permpick(FitnV_N, Nsel, params2, params3)

输入参数:
)", pick::help::kFitnV_NCount, R"(
    Nsel     : int   - (可选参数)要选择的个体数，0 < Nsel ≤ N，缺省或为None时为N。

)", pick::help::kParams2, "\n", pick::help::kParams3, R"(
输出参数:
    NewChrIx : array - 被选中个体的下标组成的一维int32数组，长度为Nsel，元素互不相同。
)"});

}  // namespace

PYBIND11_MODULE(permpick, m) {
    defOperator(m, "permpick", &permpick, kHelp, py::arg("FitnV_N"), py::arg("Nsel") = py::none(),
                py::arg("params2") = py::none(), py::arg("params3") = py::none());
}
